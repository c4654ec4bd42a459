/*
 * Finds the resources linked into the executable by scanning the embedded table for a name,
 * ignoring case, and hands out their bytes.
 */
#include "platform/rtl/Resources.h"

#include <strings.h>

#include "platform/rtl/EmbeddedTable.h"
#include "platform/rtl/Exception.h"

namespace qor {
namespace {

const detail::EmbeddedResource* Find(std::string_view name) {
    std::size_t count = 0;
    const detail::EmbeddedResource* table = detail::EmbeddedResources(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view n(table[i].name);
        // Equal lengths are required first, because strncasecmp over n.size() characters alone
        // would accept a longer name that merely starts with n.
        if (n.size() == name.size() && strncasecmp(n.data(), name.data(), n.size()) == 0) return &table[i];
    }
    return nullptr;
}

}  // namespace

bool ResourceExists(std::string_view name) { return Find(name) != nullptr; }

std::string_view ResourceBytes(std::string_view name) {
    const detail::EmbeddedResource* r = Find(name);
    if (!r) throw EResNotFound("Resource " + std::string(name) + " not found");
    // The end pointer is one past the last byte. The view refers to the table's own memory;
    // nothing is copied.
    return {reinterpret_cast<const char*>(r->begin), static_cast<std::size_t>(r->end - r->begin)};
}

std::vector<std::string> ResourceNames() {
    std::size_t count = 0;
    const detail::EmbeddedResource* table = detail::EmbeddedResources(count);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) names.emplace_back(table[i].name);
    return names;
}

}  // namespace qor
