#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Exception.h"
#include "platform/rtl/TextCodec.h"

namespace qor {

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// A sequence of bytes with a position. Read and Write move as far as they
// can and return the count; ReadBuffer and WriteBuffer insist on the whole
// count. Numbers are read and written little-endian.
class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // New position; raises EStreamError for a position before the start.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size();
    virtual void SetSize(int64_t size) = 0;

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t position) { Seek(position, soBeginning); }

    void ReadBuffer(void* buffer, int64_t count);         // EReadError "Stream read error"
    void WriteBuffer(const void* buffer, int64_t count);  // EWriteError "Stream write error"
    // Copies `count` bytes from the source's position; 0 (or less) copies the whole
    // source from its start. Returns the count copied.
    int64_t CopyFrom(TStream& source, int64_t count = 0);

    uint8_t ReadU8();
    uint16_t ReadU16();
    int16_t ReadI16();
    uint32_t ReadU32();
    int32_t ReadI32();
    uint64_t ReadU64();
    int64_t ReadI64();
    double ReadDouble();
    std::string ReadBytes(int64_t count);  // EReadError when fewer remain
    void WriteU8(uint8_t v);
    void WriteU16(uint16_t v);
    void WriteI16(int16_t v);
    void WriteU32(uint32_t v);
    void WriteI32(int32_t v);
    void WriteU64(uint64_t v);
    void WriteI64(int64_t v);
    void WriteDouble(double v);
    void WriteBytes(std::string_view bytes);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(data_.size()); }
    void SetSize(int64_t size) override;

    void Clear();
    const char* Memory() const { return data_.data(); }
    std::string_view Bytes() const { return data_; }
    void LoadFromStream(TStream& stream);  // the whole stream from its start
    void SaveToStream(TStream& stream) const;
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

protected:
    std::string data_;
    int64_t position_ = 0;
};

class TStringStream : public TMemoryStream {
public:
    explicit TStringStream(std::string_view data = {}) { data_ = std::string(data); }
    const std::string& DataString() const { return data_; }
    std::string ReadString(int64_t count);  // up to count bytes
    void WriteString(std::string_view s) { WriteBuffer(s.data(), static_cast<int64_t>(s.size())); }
};

// Open modes: one access mode, or fmCreate, combined with one share mode.
constexpr uint32_t fmOpenRead = 0x0000;
constexpr uint32_t fmOpenWrite = 0x0001;
constexpr uint32_t fmOpenReadWrite = 0x0002;
constexpr uint32_t fmCreate = 0xFF00;
constexpr uint32_t fmShareCompat = 0x0000;
constexpr uint32_t fmShareExclusive = 0x0010;
constexpr uint32_t fmShareDenyWrite = 0x0020;
constexpr uint32_t fmShareDenyRead = 0x0030;
constexpr uint32_t fmShareDenyNone = 0x0040;

// A file. Sharing is enforced among the program's own streams with
// advisory locks: exclusive and writing streams hold an exclusive lock,
// reading streams a shared one, fmShareDenyNone none; a conflicting open
// fails at once with EFOpenError/EFCreateError.
class TFileStream : public TStream {
public:
    TFileStream(const std::string& fileName, uint32_t mode);
    ~TFileStream() override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t size) override;
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
    int fd_ = -1;
};

// A read-only stream over a resource compiled into the program; a missing
// resource raises EResNotFound.
class TResourceStream : public TStream {
public:
    explicit TResourceStream(std::string_view resourceName);
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;  // raises EStreamError
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(data_.size()); }
    void SetSize(int64_t size) override;  // raises EStreamError
    std::string_view Bytes() const { return data_; }

private:
    std::string_view data_;
    int64_t position_ = 0;
};

// Reads characters (UTF-16 code units, as the platform counts them) from a
// stream in a given encoding, decoding a buffer of characters at a time.
// With detectBOM a byte-order mark at the start chooses the encoding and is
// skipped; without it the bytes are decoded as they are.
class TStreamReader {
public:
    static constexpr size_t kDefaultBufferSize = 1024;

    explicit TStreamReader(TStream& stream, TEncoding encoding = TEncoding::ASCII, bool detectBOM = false,
                           size_t bufferSize = kDefaultBufferSize);
    TStreamReader(const TStreamReader&) = delete;
    TStreamReader& operator=(const TStreamReader&) = delete;

    // The next character, or -1 at the end; Peek leaves it unread.
    int Peek();
    int Read();
    bool EndOfStream() { return Peek() < 0; }
    // Text up to the next CR, LF or CR LF (not included), as UTF-8.
    std::string ReadLine();
    std::string ReadToEnd();
    TEncoding CurrentEncoding() const { return encoding_; }

private:
    bool Fill();
    bool EnsureBytes(size_t n);
    void DetectBOM();

    TStream& stream_;
    TEncoding encoding_;
    bool detectBOM_;
    size_t bufferSize_;
    bool started_ = false;
    bool streamEnded_ = false;
    std::string bytes_;
    size_t bytePos_ = 0;
    std::u16string chars_;
    size_t charPos_ = 0;
};

}  // namespace qor
