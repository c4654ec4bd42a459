#pragma once
// A reply's part of a file: one range of it, as a "Range" header asks.
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/file.hpp>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qor {

// The part of a file that a reply sends: the whole file, or one range.
class THttpRangeFile {
public:
    using native_handle_type = boost::beast::file::native_handle_type;

    bool is_open() const { return inner_.is_open(); }
    void close(boost::beast::error_code& ec) { inner_.close(ec); }
    void open(char const* path, boost::beast::file_mode mode, boost::beast::error_code& ec) {
        inner_.open(path, mode, ec);
    }
    std::uint64_t size(boost::beast::error_code& ec) const {
        ec = {};
        return length_;
    }
    std::uint64_t pos(boost::beast::error_code& ec) const { return inner_.pos(ec) - start_; }
    void seek(std::uint64_t offset, boost::beast::error_code& ec) { inner_.seek(start_ + offset, ec); }
    std::size_t read(void* buffer, std::size_t n, boost::beast::error_code& ec) { return inner_.read(buffer, n, ec); }
    std::size_t write(void const*, std::size_t, boost::beast::error_code& ec) {
        ec = boost::beast::errc::make_error_code(boost::beast::errc::operation_not_supported);
        return 0;
    }
    std::uint64_t FileSize(boost::beast::error_code& ec) const { return inner_.size(ec); }
    void Select(std::uint64_t start, std::uint64_t length, boost::beast::error_code& ec) {
        start_ = start;
        length_ = length;
        inner_.seek(start, ec);
    }

private:
    boost::beast::file inner_;
    std::uint64_t start_ = 0, length_ = 0;
};

// One range "bytes=a-b", "bytes=a-" or "bytes=-n" of `size` bytes. Answers
// false when the header asks for the whole content (absent, malformed, or
// several ranges); `satisfiable` is false for a range past the end.
bool HttpSingleRange(std::string_view header, std::uint64_t size, std::uint64_t& start, std::uint64_t& length,
                     bool& satisfiable);

}  // namespace qor
