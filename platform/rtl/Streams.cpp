/*
 * Implements byte streams over memory, files and embedded resources, and a reader that turns a
 * stream into text. The typed reads and writes, CopyFrom and the string list methods rest on
 * ReadBuffer and WriteBuffer, which turn a short Read or Write into an exception. Memory and
 * resource streams keep their own position and share the seek arithmetic, while a file stream uses
 * the offset of its descriptor. TStreamReader fetches bytes in chunks and decodes them into a
 * buffer of UTF-16 units, so the stream's position runs ahead of the text handed out.
 */
#include "platform/rtl/Streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Resources.h"

namespace qor {

namespace {

constexpr int64_t kCopyChunk = 64 * 1024;

// The overflow test subtracts instead of adding, so it cannot overflow itself. With a size of 10,
// an offset of -3 from the end gives 7 and -11 throws. Positions past the end are allowed.
int64_t NewPosition(int64_t offset, TSeekOrigin origin, int64_t current, int64_t size) {
    int64_t base = origin == soBeginning ? 0 : (origin == soCurrent ? current : size);
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) throw EStreamError("Invalid stream position");
    return base + offset;
}

// Read of a stream over bytes held in memory: copies from `position` on and
// moves it past what was copied.
int64_t ReadHeldBytes(std::string_view data, int64_t& position, void* buffer, int64_t count) {
    const auto size = static_cast<int64_t>(data.size());
    // A position past the end reads as the end of the data, and the subtraction below stays
    // positive.
    if (count <= 0 || position >= size) return 0;
    int64_t n = std::min(count, size - position);
    std::memcpy(buffer, data.data() + position, static_cast<size_t>(n));
    position += n;
    return n;
}

// Puts the value together from the lowest byte up, so the stored form does not depend on the
// machine's byte order: bytes 34 12 (hex) read as uint16_t give 0x1234.
template <typename T>
T ReadLE(TStream& s) {
    unsigned char b[sizeof(T)];
    s.ReadBuffer(b, sizeof(T));
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(b[i]) << (8 * i);
    return static_cast<T>(v);
}

template <typename T>
void WriteLE(TStream& s, T value) {
    unsigned char b[sizeof(T)];
    auto v = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    s.WriteBuffer(b, sizeof(T));
}

}  // namespace

// ---------------------------------------------------------------------------
// TStream

int64_t TStream::Size() {
    // Measures by seeking to the end and back, so the stream must be able to seek.
    int64_t pos = Seek(0, soCurrent);
    int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

// Gives the whole count or throws. After a short read the bytes that were there have already been
// consumed. A count of zero never reaches Read.
void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count < 0 || (count > 0 && Read(buffer, count) != count)) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count < 0 || (count > 0 && Write(buffer, count) != count)) throw EWriteError("Stream write error");
}

// A count of zero or less means the whole source from its start; a positive count copies from the
// source's current position. 150000 bytes go in pieces of 65536, 65536 and 18928. The result is
// the number of bytes copied, also when the caller passed zero.
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count <= 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    std::string chunk(static_cast<size_t>(std::min(count, kCopyChunk)), '\0');
    int64_t left = count;
    while (left > 0) {
        int64_t n = std::min(left, kCopyChunk);
        source.ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.data(), n);
        left -= n;
    }
    return count;
}

uint8_t TStream::ReadU8() { return ReadLE<uint8_t>(*this); }
uint16_t TStream::ReadU16() { return ReadLE<uint16_t>(*this); }
int16_t TStream::ReadI16() { return static_cast<int16_t>(ReadLE<uint16_t>(*this)); }
uint32_t TStream::ReadU32() { return ReadLE<uint32_t>(*this); }
int32_t TStream::ReadI32() { return static_cast<int32_t>(ReadLE<uint32_t>(*this)); }
uint64_t TStream::ReadU64() { return ReadLE<uint64_t>(*this); }
int64_t TStream::ReadI64() { return static_cast<int64_t>(ReadLE<uint64_t>(*this)); }
double TStream::ReadDouble() {
    // The bits are copied with memcpy because reading an integer through a double pointer would
    // break the aliasing rules.
    uint64_t bits = ReadU64();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::string TStream::ReadBytes(int64_t count) {
    if (count < 0) throw EReadError("Stream read error");
    // Never allocate more than the stream can still give.
    int64_t left = Size() - Position();
    if (count > left) throw EReadError("Stream read error");
    std::string out(static_cast<size_t>(count), '\0');
    ReadBuffer(out.data(), count);
    return out;
}

void TStream::WriteU8(uint8_t v) { WriteLE(*this, v); }
void TStream::WriteU16(uint16_t v) { WriteLE(*this, v); }
void TStream::WriteI16(int16_t v) { WriteLE(*this, static_cast<uint16_t>(v)); }
void TStream::WriteU32(uint32_t v) { WriteLE(*this, v); }
void TStream::WriteI32(int32_t v) { WriteLE(*this, static_cast<uint32_t>(v)); }
void TStream::WriteU64(uint64_t v) { WriteLE(*this, v); }
void TStream::WriteI64(int64_t v) { WriteLE(*this, static_cast<uint64_t>(v)); }
void TStream::WriteDouble(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    WriteU64(bits);
}
void TStream::WriteBytes(std::string_view bytes) { WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size())); }

// ---------------------------------------------------------------------------
// TMemoryStream

int64_t TMemoryStream::Read(void* buffer, int64_t count) { return ReadHeldBytes(data_, position_, buffer, count); }

// Overwrites at the position and grows the data only when the write passes the end. A gap left by
// seeking is filled with zeros: writing 2 bytes at position 8 of a 5-byte stream gives 10 bytes,
// with 5 to 7 zero.
int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    // Returning 0 here makes WriteBuffer raise EWriteError.
    if (count > INT64_MAX - position_) return 0;
    if (position_ + count > Size()) data_.resize(static_cast<size_t>(position_ + count));
    std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
    position_ += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    position_ = NewPosition(offset, origin, position_, Size());
    return position_;
}

// Growing appends zero bytes; shrinking pulls the position back to the new end.
void TMemoryStream::SetSize(int64_t size) {
    if (size < 0) throw EStreamError("Invalid stream size");
    data_.resize(static_cast<size_t>(size));
    if (position_ > size) position_ = size;
}

void TMemoryStream::Clear() {
    data_.clear();
    position_ = 0;
}

// Rewinds the source and takes all of it. The bytes are collected in a local string first, so a
// failed read leaves the old contents in place.
void TMemoryStream::LoadFromStream(TStream& stream) {
    stream.SetPosition(0);
    int64_t size = stream.Size();
    std::string bytes(static_cast<size_t>(size), '\0');
    stream.ReadBuffer(bytes.data(), size);
    data_ = std::move(bytes);
    position_ = 0;
}

// Writes everything, whatever this stream's own position, at the current position of the target.
void TMemoryStream::SaveToStream(TStream& stream) const {
    stream.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

// Returns fewer bytes near the end and none for a negative count. The start is limited too,
// because substr throws when it lies beyond the size.
std::string TStringStream::ReadString(int64_t count) {
    int64_t n = std::max<int64_t>(0, std::min(count, Size() - position_));
    std::string out = data_.substr(static_cast<size_t>(std::min(position_, Size())), static_cast<size_t>(n));
    position_ += n;
    return out;
}

// ---------------------------------------------------------------------------
// TFileStream

TFileStream::TFileStream(const std::string& fileName, uint32_t mode) : fileName_(fileName) {
    // The mode packs three fields: creation in bits 8 to 15, sharing in bits 4 to 7 and access in
    // the lowest two bits.
    const bool create = (mode & 0xFF00) == fmCreate;
    const uint32_t access = mode & 0x3;
    const uint32_t share = mode & 0xF0;
    const bool writing = create || access != fmOpenRead;
    // Throws on both paths, so nothing after a call to it runs. An open descriptor must be closed
    // before the call, because the destructor does not run for an object whose constructor throws.
    auto fail = [&](int err) {
        std::string reason = err == EWOULDBLOCK ? "The file is in use by another process" : std::strerror(err);
        if (create) throw EFCreateError("Cannot create file \"" + fileName + "\". " + reason);
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
    };
    int flags = O_CLOEXEC;
    if (create)
        flags |= O_RDWR | O_CREAT;  // truncated only once the lock is held
    else if (access == fmOpenWrite)
        flags |= O_WRONLY;
    else if (access == fmOpenReadWrite)
        flags |= O_RDWR;
    else
        flags |= O_RDONLY;
    fd_ = ::open(fileName.c_str(), flags, 0644);
    if (fd_ < 0) fail(errno);
    struct stat st {};
    // Opening a directory for reading succeeds on POSIX systems, so it has to be refused
    // separately.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        fail(EISDIR);
    }
    // These locks are advisory and bind only programs that use flock too. Readers that deny
    // writing share the lock, while a writer in that mode needs it alone. Other sharing modes
    // leave the value 0 and take no lock.
    int lock = 0;
    if (share == fmShareExclusive || share == fmShareDenyRead)
        lock = LOCK_EX;
    else if (share == fmShareDenyWrite)
        lock = writing ? LOCK_EX : LOCK_SH;
    else if (share == fmShareCompat)
        lock = writing ? LOCK_EX : LOCK_SH;
    // LOCK_NB makes a conflict fail at once with EWOULDBLOCK instead of waiting for the other
    // holder.
    if (lock && ::flock(fd_, lock | LOCK_NB) != 0) {
        // Saved first, since close may change errno.
        int err = errno;
        ::close(fd_);
        fd_ = -1;
        fail(err);
    }
    // Emptying the file after the lock means that a refused create leaves the other holder's
    // contents intact.
    if (create && ::ftruncate(fd_, 0) != 0) {
        int err = errno;
        ::close(fd_);
        fd_ = -1;
        fail(err);
    }
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

// The system may return fewer bytes than asked, so the loop goes on until the count is reached,
// the file ends or an error occurs. Interrupted calls are repeated. An error looks like a short
// read, which ReadBuffer turns into an exception.
int64_t TFileStream::Read(void* buffer, int64_t count) {
    int64_t total = 0;
    auto* p = static_cast<char*>(buffer);
    while (total < count) {
        ssize_t n = ::read(fd_, p + total, static_cast<size_t>(count - total));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
    }
    return total;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    int64_t total = 0;
    auto* p = static_cast<const char*>(buffer);
    while (total < count) {
        ssize_t n = ::write(fd_, p + total, static_cast<size_t>(count - total));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
    }
    return total;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = origin == soBeginning ? SEEK_SET : (origin == soCurrent ? SEEK_CUR : SEEK_END);
    off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (pos < 0) throw EStreamError("Invalid stream position");
    return pos;
}

void TFileStream::SetSize(int64_t size) {
    if (size < 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0) throw EStreamError("Invalid stream size");
    // ftruncate does not move the file offset, so it is brought back to the new end here.
    if (Position() > size) SetPosition(size);
}

// ---------------------------------------------------------------------------
// TResourceStream

TResourceStream::TResourceStream(std::string_view resourceName) : data_(ResourceBytes(resourceName)) {}

int64_t TResourceStream::Read(void* buffer, int64_t count) { return ReadHeldBytes(data_, position_, buffer, count); }

int64_t TResourceStream::Write(const void*, int64_t) {
    throw EStreamError("Can't write to a read-only resource stream");
}

int64_t TResourceStream::Seek(int64_t offset, TSeekOrigin origin) {
    position_ = NewPosition(offset, origin, position_, Size());
    return position_;
}

void TResourceStream::SetSize(int64_t) { throw EStreamError("Can't write to a read-only resource stream"); }

// ---------------------------------------------------------------------------
// TStreamReader

namespace {
// Bytes requested per refill; bufferSize_ limits the decoded characters instead.
constexpr int64_t kReaderChunk = 4096;
}

// The buffer size is at least 1, because with 0 Fill would decode nothing and report the end at
// once. Nothing is read from the stream yet.
TStreamReader::TStreamReader(TStream& stream, TEncoding encoding, bool detectBOM, size_t bufferSize)
    : stream_(stream),
      encoding_(encoding == TEncoding::Default ? TEncoding::UTF8 : encoding),
      detectBOM_(detectBOM),
      bufferSize_(std::max<size_t>(bufferSize, 1)) {}

// Tries to have n undecoded bytes ready at bytePos_; false means the stream ended with fewer.
// Consumed bytes are dropped before a refill, which resets bytePos_ and moves the data, so views
// of bytes_ do not survive a call.
bool TStreamReader::EnsureBytes(size_t n) {
    while (bytes_.size() - bytePos_ < n && !streamEnded_) {
        if (bytePos_ > 0) {
            bytes_.erase(0, bytePos_);
            bytePos_ = 0;
        }
        size_t old = bytes_.size();
        bytes_.resize(old + kReaderChunk);
        int64_t got = stream_.Read(bytes_.data() + old, kReaderChunk);
        bytes_.resize(old + static_cast<size_t>(std::max<int64_t>(got, 0)));
        if (got <= 0) streamEnded_ = true;
    }
    return bytes_.size() - bytePos_ >= n;
}

// With detection on, a mark found at the start overrides the encoding that was asked for: FF FE 41
// 00 switches to UTF16LE and leaves 41 00 to decode. A stream shorter than a mark simply does not
// match it.
void TStreamReader::DetectBOM() {
    EnsureBytes(3);
    std::string_view head = std::string_view(bytes_).substr(bytePos_);
    auto skip = [&](std::string_view bom, TEncoding enc) {
        if (head.substr(0, bom.size()) != bom) return false;
        bytePos_ += bom.size();
        encoding_ = enc;
        return true;
    };
    if (detectBOM_) {
        skip("\xEF\xBB\xBF", TEncoding::UTF8) || skip("\xFF\xFE", TEncoding::UTF16LE) ||
            skip("\xFE\xFF", TEncoding::UTF16BE);
    } else if (encoding_ == TEncoding::UTF8WithBOM) {
        skip("\xEF\xBB\xBF", TEncoding::UTF8);
    }
}

// True means that chars_[charPos_] can be read; false means the end. A new batch is decoded only
// when the last one is used up.
bool TStreamReader::Fill() {
    if (charPos_ < chars_.size()) return true;
    // The mark is looked for once, so the same bytes further on are treated as text.
    if (!started_) {
        started_ = true;
        DetectBOM();
    }
    chars_.clear();
    charPos_ = 0;
    while (chars_.size() < bufferSize_ && EnsureBytes(1)) {
        auto byte = static_cast<unsigned char>(bytes_[bytePos_]);
        switch (encoding_) {
            case TEncoding::ASCII:
                chars_.push_back(byte < 0x80 ? byte : u'?');
                ++bytePos_;
                break;
            case TEncoding::ANSI:
                chars_.push_back(Cp1252Char(byte));
                ++bytePos_;
                break;
            case TEncoding::OEM:
                chars_.push_back(Cp437Char(byte));
                ++bytePos_;
                break;
            case TEncoding::UTF16LE:
            case TEncoding::UTF16BE:
                if (!EnsureBytes(2)) {  // a lone last byte is not a character
                    chars_.push_back(kReplacementChar);
                    // Consuming the lone byte lets the loop reach its end.
                    bytePos_ = bytes_.size();
                    break;
                } else {
                    auto b0 = static_cast<unsigned char>(bytes_[bytePos_]);
                    auto b1 = static_cast<unsigned char>(bytes_[bytePos_ + 1]);
                    // Units are stored as they come: 41 00 gives 0x0041 in UTF16LE. The halves of
                    // a surrogate pair may fall into different batches, which is why ReadLine and
                    // ReadToEnd convert to UTF-8 only after collecting the units.
                    chars_.push_back(
                        static_cast<char16_t>(encoding_ == TEncoding::UTF16LE ? b0 | (b1 << 8) : (b0 << 8) | b1));
                    bytePos_ += 2;
                }
                break;
            default: {
                EnsureBytes(4);  // a whole sequence, unless the stream ends first
                // The view is made after EnsureBytes, which may move the bytes. DecodeUtf8
                // advances bytePos_; this case has no step of its own.
                std::string_view view(bytes_);
                AppendUtf16(chars_, DecodeUtf8(view, bytePos_));
                break;
            }
        }
    }
    return !chars_.empty();
}

// Gives a UTF-16 unit, not a whole character, and leaves it for the next Read; -1 marks the end.
int TStreamReader::Peek() { return Fill() ? chars_[charPos_] : -1; }

int TStreamReader::Read() { return Fill() ? chars_[charPos_++] : -1; }

// A line ends at LF, CR or CR LF, and the ending is not returned. At the end of the stream the
// result is empty, just as for a blank line; Peek tells the two apart.
std::string TStreamReader::ReadLine() {
    std::u16string line;
    int c;
    while ((c = Read()) >= 0) {
        if (c == '\n') break;
        if (c == '\r') {
            if (Peek() == '\n') Read();
            break;
        }
        line.push_back(static_cast<char16_t>(c));
    }
    return Utf16ToUtf8(line);
}

// Starts with what is left in the current batch, so a character seen by Peek is included.
std::string TStreamReader::ReadToEnd() {
    std::u16string text;
    while (Fill()) {
        text.append(chars_, charPos_, std::u16string::npos);
        charPos_ = chars_.size();
    }
    return Utf16ToUtf8(text);
}

// ---------------------------------------------------------------------------
// String lists on streams

void TStringList::LoadFromStream(TStream& stream, TEncoding encoding) {
    // Reads from the current position to the end, unlike TMemoryStream::LoadFromStream, which
    // rewinds first.
    int64_t left = stream.Size() - stream.Position();
    std::string bytes = stream.ReadBytes(std::max<int64_t>(left, 0));
    SetText(DecodeText(bytes, encoding));
}

void TStringList::SaveToStream(TStream& stream, TEncoding encoding) const {
    stream.WriteBytes(EncodeText(Text(), encoding));
}

}  // namespace qor
