#include "platform/graphics/DrawingLibraries.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "platform/rtl/Exception.h"

namespace qor {
namespace {

// Sonames, colon-separated, found when the build was configured.
constexpr const char* kLibraries = QOR_DRAWING_LIBRARIES;

std::once_flag gOpened;
std::string gOpenError;

void OpenLibraries() {
    std::string list = kLibraries;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        const std::string name = list.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        // Kept open for the life of the process; global, so that the
        // libraries' own references to each other resolve as when linked.
        if (!dlopen(name.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
            const char* why = dlerror();
            gOpenError = "The drawing library " + name + " cannot be opened: " + (why ? why : "unknown error");
            return;
        }
    }
}

}  // namespace

void* DrawingSymbol(const char* name) {
    std::call_once(gOpened, OpenLibraries);
    if (!gOpenError.empty()) throw Exception(gOpenError);
    void* address = dlsym(RTLD_DEFAULT, name);
    if (!address) throw Exception(std::string("The drawing libraries have no function ") + name);
    return address;
}

}  // namespace qor
