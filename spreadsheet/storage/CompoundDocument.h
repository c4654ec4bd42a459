#pragma once
// The compound document (OLE2 structured storage) that holds a spreadsheet
// file: reading one stream of it, and rewriting the whole document with one
// stream replaced by new contents.
//
// Everything taken from a file is checked before use: sector numbers,
// chains (cycles, early ends, sectors beyond the end), directory entries and
// sizes. A malformed document raises EExcelException with the engine's
// messages; it never reads outside the data or allocates beyond what the
// document's own size allows.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Streams.h"
#include "spreadsheet/records/BaseRecord.h"
#include "spreadsheet/records/RecordBytes.h"
#include "spreadsheet/storage/ByteBuffer.h"

namespace qor {

// ---- Byte streams the container works on ----

// A seekable byte stream. The container never owns the streams it is given.
class TOle2Stream {
public:
    virtual ~TOle2Stream() = default;
    virtual std::int64_t Size() const = 0;
    virtual std::int64_t Position() const = 0;
    virtual void SetPosition(std::int64_t pos) = 0;
    // Reads up to count bytes; returns how many were read.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes at the position, growing the stream; a gap left by seeking past
    // the end reads as zeros.
    virtual void Write(const void* buffer, std::size_t count) = 0;
    // A hint that the stream will grow to size bytes.
    virtual void Reserve(std::int64_t /*size*/) {}
};

// A stream over bytes held in memory.
class TOle2MemoryStream : public TOle2Stream {
public:
    TOle2MemoryStream() = default;
    explicit TOle2MemoryStream(std::vector<std::uint8_t> bytes) : FBytes(std::move(bytes)) {}
    TOle2MemoryStream(const std::uint8_t* data, std::size_t size) : FBytes(data, data + size) {}

    std::int64_t Size() const override { return static_cast<std::int64_t>(FBytes.size()); }
    std::int64_t Position() const override { return FPos; }
    void SetPosition(std::int64_t pos) override;
    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;

    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }
    std::vector<std::uint8_t> TakeBytes() {
        FPos = 0;
        return std::move(FBytes);
    }
    void Reserve(std::int64_t size) override {
        if (size > 0) FBytes.reserve(static_cast<std::size_t>(size));
    }

private:
    std::vector<std::uint8_t> FBytes;
    std::int64_t FPos = 0;
};

// The same over a file image's buffer: what a save builds and an open reads.
class TOle2BufferStream : public TOle2Stream {
public:
    TOle2BufferStream() = default;
    explicit TOle2BufferStream(TByteBuffer bytes) : FBytes(std::move(bytes)) {}

    std::int64_t Size() const override { return static_cast<std::int64_t>(FBytes.Size()); }
    std::int64_t Position() const override { return FPos; }
    void SetPosition(std::int64_t pos) override;
    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    void Reserve(std::int64_t size) override {
        if (size > 0) FBytes.Reserve(static_cast<std::size_t>(size));
    }

    TByteBuffer TakeBytes() {
        FPos = 0;
        return std::move(FBytes);
    }

private:
    TByteBuffer FBytes;
    std::int64_t FPos = 0;
};

// A file read through a window of its bytes, so that opening a workbook
// does not hold the whole file in memory of its own: on a large file that
// memory, first touched, cost as much as reading the records. Read only.
// Anything but a regular file reads as empty.
class TOle2FileReader : public TOle2Stream {
public:
    // Raises "Can't find the file" naming Path when it cannot be opened.
    explicit TOle2FileReader(const std::string& Path);
    ~TOle2FileReader() override;
    TOle2FileReader(const TOle2FileReader&) = delete;
    TOle2FileReader& operator=(const TOle2FileReader&) = delete;

    std::int64_t Size() const override { return FSize; }
    std::int64_t Position() const override { return FPos; }
    void SetPosition(std::int64_t pos) override;
    // Raises "Can't find the file" when the system cannot read it; a file
    // cut short since it was opened reads short.
    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;

    static constexpr std::size_t WindowSize = 256 * 1024;

private:
    std::string FPath;
    int FFd = -1;
    std::int64_t FSize = 0;
    std::int64_t FPos = 0;
    std::vector<std::uint8_t> FWindow;
    std::int64_t FWindowStart = 0;
    std::size_t FWindowLength = 0;
};

// A file written through a buffer, at any position (a gap reads as zeros).
// Writes reach the file when the buffer fills, on a move elsewhere and on
// Flush; a failure raises "Can't write to file" naming Name. The caller
// owns the descriptor.
class TOle2FileWriter : public TOle2Stream {
public:
    TOle2FileWriter(int Fd, std::string Name);

    std::int64_t Size() const override { return std::max(FSize, Position()); }
    std::int64_t Position() const override { return FBufferStart + static_cast<std::int64_t>(FUsed); }
    void SetPosition(std::int64_t pos) override;
    std::size_t Read(void* buffer, std::size_t count) override;
    // Records come a few bytes at a time: those go straight into the buffer.
    void Write(const void* buffer, std::size_t count) override {
        if (count <= BufferSize - FUsed) {
            std::memcpy(FBuffer.get() + FUsed, buffer, count);
            FUsed += count;
        } else {
            WriteMore(buffer, count);
        }
    }
    void Flush();

    static constexpr std::size_t BufferSize = 256 * 1024;

private:
    void WriteMore(const void* buffer, std::size_t count);

    int FFd;
    std::string FName;
    // FUsed bytes from FBufferStart on, not yet in the file.
    std::unique_ptr<std::uint8_t[]> FBuffer;
    std::size_t FUsed = 0;
    std::int64_t FBufferStart = 0;
    std::int64_t FSize = 0;
};

// The run-time library's streams (memory, file, resource) as container
// streams.
class TOle2RtlStream : public TOle2Stream {
public:
    explicit TOle2RtlStream(TStream& stream) : FStream(stream) {}
    std::int64_t Size() const override { return FStream.Size(); }
    std::int64_t Position() const override { return FStream.Position(); }
    void SetPosition(std::int64_t pos) override { FStream.SetPosition(pos); }
    std::size_t Read(void* buffer, std::size_t count) override {
        return static_cast<std::size_t>(FStream.Read(buffer, static_cast<std::int64_t>(count)));
    }
    void Write(const void* buffer, std::size_t count) override {
        FStream.WriteBuffer(buffer, static_cast<std::int64_t>(count));
    }

private:
    TStream& FStream;
};

// ---- Format constants ----

inline constexpr std::uint32_t ENDOFCHAIN = 0xFFFFFFFE;
inline constexpr std::uint32_t DIFSECT = 0xFFFFFFFC;
inline constexpr std::uint32_t FATSECT = 0xFFFFFFFD;
inline constexpr std::uint32_t FREESECT = 0xFFFFFFFF;
inline constexpr std::size_t HeaderDifEntries = 109;
inline constexpr std::size_t HeaderDifBytes = 436;
inline constexpr std::size_t Ole2HeaderDataSize = 76;
inline constexpr std::size_t Ole2HeaderSize = 512;
inline constexpr std::size_t DirEntrySize = 128;
inline constexpr std::uint32_t MiniSectorCutoff = 4096;
inline constexpr std::uint8_t Ole2Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
inline constexpr std::uint16_t Ole2ByteOrderMark = 0xFFFE;

enum STGTY : std::uint8_t {
    STGTY_INVALID = 0,
    STGTY_STORAGE = 1,
    STGTY_STREAM = 2,
    STGTY_LOCKBYTES = 3,
    STGTY_PROPERTY = 4,
    STGTY_ROOT = 5
};
enum DECOLOR : std::uint8_t { DECOLOR_RED = 0, DECOLOR_BLACK = 1 };

// ---- Parts of the document ----

// The first 76 bytes of the header, kept as read and updated in place.
class TOle2Header {
public:
    // Reads and checks the header at the stream's position. Returns false
    // (leaving the stream where it was) when it is no compound document; a
    // damaged one raises "The file \"%s\" is invalid" with FileName.
    bool Load(TOle2Stream& stream, const std::string& FileName);
    void Save(TOle2Stream& stream) const;

    std::uint8_t* Data() { return FData; }
    const std::uint8_t* Data() const { return FData; }
    std::int64_t StartOfs() const { return FStartOfs; }
    void SetStartOfs(std::int64_t value) { FStartOfs = value; }
    std::uint32_t SectorSize() const { return FSectorSize; }
    std::uint32_t uSectorShift() const { return FSectorShift; }
    std::uint32_t uMiniSectorShift() const { return GetWord(FData, 32); }
    std::uint32_t MiniSectorSize() const { return 1u << uMiniSectorShift(); }
    std::uint32_t ulMiniSectorCutoff() const { return GetCardinal(FData, 56); }
    // Entries of a FAT sector, as a shift: sector shift minus 2.
    std::uint32_t uDIFEntryShift() const { return FSectorShift - 2; }

    std::uint32_t csectFat() const { return GetCardinal(FData, 44); }
    void SetcsectFat(std::uint32_t v) { SetCardinal(FData, 44, v); }
    std::uint32_t sectDirStart() const { return GetCardinal(FData, 48); }
    void SetsectDirStart(std::uint32_t v) { SetCardinal(FData, 48, v); }
    std::uint32_t sectMiniFatStart() const { return GetCardinal(FData, 60); }
    void SetsectMiniFatStart(std::uint32_t v) { SetCardinal(FData, 60, v); }
    std::uint32_t csectMiniFat() const { return GetCardinal(FData, 64); }
    void SetcsectMiniFat(std::uint32_t v) { SetCardinal(FData, 64, v); }
    std::uint32_t sectDifStart() const { return GetCardinal(FData, 68); }
    void SetsectDifStart(std::uint32_t v) { SetCardinal(FData, 68, v); }
    std::uint32_t csectDif() const { return GetCardinal(FData, 72); }
    void SetcsectDif(std::uint32_t v) { SetCardinal(FData, 72, v); }

    // Stream position of a sector. The header occupies the first sector's
    // worth of bytes (512, or 4096 in version 4 documents).
    std::int64_t SectToStPos(std::uint32_t sect) const { return SectToStPos(sect, FStartOfs); }
    std::int64_t SectToStPos(std::uint32_t sect, std::int64_t start) const {
        return start + (static_cast<std::int64_t>(sect) + 1) * FSectorSize;
    }

private:
    std::uint8_t FData[Ole2HeaderDataSize] = {};
    std::int64_t FStartOfs = 0;
    std::uint32_t FSectorSize = 512;
    std::uint32_t FSectorShift = 9;
};

// The sector allocation table: entry n is the sector after sector n.
class TOle2FAT {
public:
    std::vector<std::uint32_t>& Entries() { return FEntries; }
    const std::vector<std::uint32_t>& Entries() const { return FEntries; }
    std::size_t Count() const { return FEntries.size(); }
    // The sector after sect; raises "Error reading Excel records. File
    // invalid" for a sector outside the table.
    std::uint32_t GetNextSector(std::uint32_t sect) const;

private:
    std::vector<std::uint32_t> FEntries;
};

// One 128-byte directory entry, and the same fields read and written inside
// any sector buffer.
class TOle2Directory {
public:
    TOle2Directory() = default;
    TOle2Directory(const std::uint8_t* entry);

    std::uint8_t* Data() { return FData; }
    const std::uint8_t* Data() const { return FData; }
    std::u16string Name() const { return GetName(FData, 0); }
    // At most 31 characters; 32 or more raise "Too many entries ...".
    void SetName(std::u16string_view name);
    std::uint32_t NameSize() const { return GetNameSize(FData, 0); }
    STGTY ObjType() const { return GetType(FData, 0); }
    std::uint32_t SectStart() const { return GetSectStart(FData, 0); }
    void SetSectStart(std::uint32_t v) { SetSectStart(FData, 0, v); }
    std::uint64_t ulSize() const { return FSize; }
    void SetulSize(std::uint64_t v) { FSize = v; }
    // Writes the size back into the entry's bytes.
    void Save(std::uint8_t* dest) const;

    static std::uint32_t GetNameSize(const std::uint8_t* d, std::size_t ofs);
    static std::u16string GetName(const std::uint8_t* d, std::size_t ofs);
    static STGTY GetType(const std::uint8_t* d, std::size_t ofs) { return static_cast<STGTY>(d[ofs + 66]); }
    static DECOLOR GetColor(const std::uint8_t* d, std::size_t ofs) { return static_cast<DECOLOR>(d[ofs + 67]); }
    static void SetColor(std::uint8_t* d, std::size_t ofs, DECOLOR c) { d[ofs + 67] = c; }
    static std::uint32_t GetSectStart(const std::uint8_t* d, std::size_t ofs) { return GetCardinal(d, ofs + 116); }
    static void SetSectStart(std::uint8_t* d, std::size_t ofs, std::uint32_t v) { SetCardinal(d, ofs + 116, v); }
    static std::uint32_t GetSize(const std::uint8_t* d, std::size_t ofs) { return GetCardinal(d, ofs + 120); }
    static void SetSize(std::uint8_t* d, std::size_t ofs, std::uint32_t v) { SetCardinal(d, ofs + 120, v); }
    static std::int32_t GetLeftSid(const std::uint8_t* d, std::size_t ofs) {
        return static_cast<std::int32_t>(GetCardinal(d, ofs + 68));
    }
    static void SetLeftSid(std::uint8_t* d, std::size_t ofs, std::int32_t v) {
        SetCardinal(d, ofs + 68, static_cast<std::uint32_t>(v));
    }
    static std::int32_t GetRightSid(const std::uint8_t* d, std::size_t ofs) {
        return static_cast<std::int32_t>(GetCardinal(d, ofs + 72));
    }
    static void SetRightSid(std::uint8_t* d, std::size_t ofs, std::int32_t v) {
        SetCardinal(d, ofs + 72, static_cast<std::uint32_t>(v));
    }
    static std::int32_t GetChildSid(const std::uint8_t* d, std::size_t ofs) {
        return static_cast<std::int32_t>(GetCardinal(d, ofs + 76));
    }
    static void SetChildSid(std::uint8_t* d, std::size_t ofs, std::int32_t v) {
        SetCardinal(d, ofs + 76, static_cast<std::uint32_t>(v));
    }
    // Empties an entry: name, type and colour, and bytes 80 on become zero,
    // the three links none.
    static void Clear(std::uint8_t* d, std::size_t ofs);

private:
    std::uint8_t FData[DirEntrySize] = {};
    std::uint64_t FSize = 0;
};

// One entry of the directory as the storage deletion sees it.
struct TOneDirEntry {
    std::u16string Name;
    std::int32_t LeftSid = -1;
    std::int32_t RightSid = -1;
    std::int32_t ChildSid = -1;
    bool Deleted = false;
    DECOLOR Color = DECOLOR_BLACK;
};

// Holds the last sector read.
class TSectorBuffer {
public:
    TSectorBuffer(const TOle2Header& header, TOle2Stream& stream, std::uint64_t sectorCount);
    // Makes sect the current sector; a sector beyond the document raises,
    // and so does one the document ends inside of, unless Partial allows it
    // (the last sector of a stream's data: its missing bytes read as zeros).
    void Load(std::uint32_t sect, bool Partial = false);
    const std::uint8_t* Data() const { return FData.data(); }
    std::int64_t SectorId() const { return FSectorId; }

private:
    const TOle2Header& FHeader;
    TOle2Stream& FStream;
    std::uint64_t FSectorCount;
    std::vector<std::uint8_t> FData;
    std::int64_t FSectorId = -1;
    bool FShort = false;  // the document ends inside the current sector
};

// ---- The container ----

class TOle2File : public TXlsStream {
public:
    // Opens the compound document that starts at the stream's position.
    // When it is none: raises "The file \"%s\" is invalid" naming
    // aFileName, or with avoidExceptions marks NotXls97 and puts the stream
    // back. A directory whose sectors the document ends inside of, or whose
    // entries link to entries it does not hold, is refused.
    explicit TOle2File(TOle2Stream& aStream, bool avoidExceptions = false, std::string aFileName = {});
    // Finishes the rewritten document when prepared for writing. Errors
    // while finishing are swallowed here; call Close to see them.
    ~TOle2File() override;
    TOle2File(const TOle2File&) = delete;
    TOle2File& operator=(const TOle2File&) = delete;

    // Finishes a rewrite (tables, entry, header); raises on failure.
    void Close();

    bool NotXls97() const { return FNotXls97; }
    const TOle2Header& Header() const { return FHeader; }

    // The names of the directory's entries in directory order (entry 0, the
    // root, first), with their types and sizes, for tools.
    struct TEntryInfo {
        std::uint32_t Index;
        std::u16string Name;
        STGTY Type;
        std::uint64_t Size;
        std::uint32_t SectStart;
        std::int32_t LeftSid, RightSid, ChildSid;
    };
    std::vector<TEntryInfo> Entries();

    // Positions on the stream of that name (compared without regard to
    // case) for reading: the one in the root storage, else the first the
    // tree holds.
    void SelectStream(std::u16string_view streamName);
    // The name of the workbook's stream: "Workbook", else "Book" as older
    // files name it ("Workbook" when neither is there).
    std::u16string WorkbookStreamName();
    // The whole selected stream.
    std::vector<std::uint8_t> ReadAll();

    // TXlsStream
    void ReadMem(void* buffer, std::size_t count) override;
    bool NextEof(std::int64_t count) override;
    void WriteMem(const void* buffer, std::size_t count) override;
    std::int64_t Position() override;
    void Reserve(std::size_t count) override;

    void Read(std::vector<std::uint8_t>& buffer, std::size_t count);
    bool Eof();
    std::int64_t Length() const;
    const std::string& FileName() const { return FFileName; }
    void SeekForward(std::int64_t offset);

    // Copies the document into outStream except the data of the stream
    // oStreamName and the listed storages, then takes that stream's new
    // contents through the write operations.
    void PrepareForWrite(TOle2Stream& outStream, std::u16string_view oStreamName,
                         const std::vector<std::u16string>& deleteStorages = {});
    bool PreparedForWrite() const { return FPreparedForWrite; }

    // Writes of the replaced stream. No encryption engine exists, so the
    // hooked forms (Write, Write16, Write32) write the bytes as given.
    void WriteRawMem(const void* buffer, std::size_t count) { WriteMem(buffer, count); }
    void WriteRaw(const std::vector<std::uint8_t>& buffer, std::size_t count) { WriteRaw(buffer, 0, count); }
    void WriteRaw(const std::vector<std::uint8_t>& buffer, std::size_t startPos, std::size_t count);
    void Write(const std::vector<std::uint8_t>& buffer, std::size_t count) { WriteRaw(buffer, 0, count); }
    void Write(const std::vector<std::uint8_t>& buffer, std::size_t startPos, std::size_t count) {
        WriteRaw(buffer, startPos, count);
    }
    void WriteHeader(std::uint16_t id, std::uint16_t len);

    static bool FindString(std::u16string_view s, const std::vector<std::u16string>& list);

private:
    void LoadFAT();
    void LoadMiniFAT();
    std::vector<std::uint32_t> FollowChain(std::uint32_t start, std::uint64_t maxSectors,
                                           std::uint64_t neededSectors) const;
    std::vector<std::uint32_t> DirSectors() const;
    std::unique_ptr<TOle2Directory> FindRoot();
    static bool SameEntryName(std::u16string_view a, std::u16string_view b);
    // The first entry of that name along the directory chain; or the
    // stream of that name the tree holds, one in the root storage first.
    // The entry's number goes to index (-1 when there is none).
    std::unique_ptr<TOle2Directory> FindDir(std::u16string_view dirName, bool streamsOnly = false,
                                            std::int64_t* index = nullptr);
    void ReadSector(std::uint32_t sect, std::uint8_t* dest, bool Partial = false);
    // Every link of a used entry names an entry the directory holds, and the
    // links from the root form a tree; fills FParents.
    void CheckDirectory();
    // Entry k is a child of the root (streams are looked up there first).
    bool IsTopLevel(std::size_t k) const;
    bool InTree(std::size_t k) const;
    [[noreturn]] void FileInvalid() const;
    void CheckReading();
    std::vector<TOneDirEntry> LoadDirEntries(const std::vector<std::uint32_t>& dirSectors);
    bool MarkDeletedEntries(std::vector<TOneDirEntry>& entries, const std::vector<std::u16string>& deleteStorages);
    void FinishWrite();

    TOle2Stream* FStream;
    TOle2Header FHeader;
    TOle2FAT FAT;
    TOle2FAT MiniFAT;
    std::unique_ptr<TSectorBuffer> SectorBuffer;
    std::unique_ptr<TOle2Directory> ROOT;
    std::unique_ptr<TOle2Directory> DIR;
    std::u16string FDirName;
    // The storage of each directory entry by the tree (0 the root), NoParent
    // for entries the tree does not reach.
    static constexpr std::int32_t NoParent = -1;
    std::vector<std::int32_t> FParents;
    // The selected stream's sectors (or mini sectors), checked when selected.
    std::vector<std::uint32_t> FStreamChain;
    std::vector<std::uint32_t> FMiniStreamChain;
    bool FMiniStreamLoaded = false;
    std::uint64_t FStreamPos = 0;
    // The selected stream's bytes from FStreamPos on that the sector buffer
    // holds (none after anything that moves or reloads): most reads are a
    // record's few bytes, copied from there with no other step.
    const std::uint8_t* FNext = nullptr;
    std::size_t FNextLeft = 0;
    std::uint64_t FSectorCount = 0;  // sectors present in the source
    bool FPreparedForWrite = false;
    bool FFinished = false;
    std::int64_t FDIRStartPos = -1;
    std::uint64_t FWritten = 0;
    bool FNotXls97 = false;
    std::string FFileName;
};

}  // namespace qor
