#pragma once
// Scratch space for tests. ctest runs test programs side by side, so every
// folder and file here has a name no other process uses.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace qor::test {
// Apart from any helper of the same name a test folder keeps.
inline namespace scratch {

// A new empty folder under the system's temporary folder; removed, with all
// it holds, with the object.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& tag = "qor") {
        std::string tmpl = (std::filesystem::temp_directory_path() / (tag + "-XXXXXX")).string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a scratch folder from " + tmpl);
        path_ = tmpl;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Dir() const { return path_; }
    std::string Path() const { return path_.string(); }
    // The path of `name` inside the folder (nothing is made).
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // Writes `bytes` to `name` inside the folder; answers its path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string p = File(name);
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // The bytes of `name` inside the folder (or of a full path).
    std::string Read(const std::string& name) const {
        std::ifstream in(std::filesystem::path(name).is_absolute() ? name : File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path path_;
};

// Writes text to a new temporary file; removed with the object.
class TempFile {
public:
    explicit TempFile(const std::string& text, const char* suffix = "") {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qor-test-XXXXXX").string() + suffix;
        const int fd = mkstemps(tmpl.data(), static_cast<int>(std::char_traits<char>::length(suffix)));
        if (fd < 0) throw std::runtime_error("cannot make a temporary file from " + tmpl);
        close(fd);
        path_ = tmpl;
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~TempFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace scratch
}  // namespace qor::test
