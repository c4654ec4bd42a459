/*
 * Opens a compound document, reads streams out of it and can copy it to another stream with one
 * stream's contents replaced. Opening loads the header, FAT, mini FAT and root entry and then
 * checks the directory tree; SelectStream resolves a stream to a list of sectors that ReadMem
 * walks. Sector loads share one buffer, and the read-ahead pointer FNext points into it.
 * PrepareForWrite copies what is kept and turns the object from its source to the output; WriteMem
 * then appends data, and Close or the destructor writes the tables that make the result readable.
 * The classes in front supply the byte streams, in memory or on file.
 */
#include "spreadsheet/storage/CompoundDocument.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "spreadsheet/file/Messages.h"

namespace qor {

namespace {

[[noreturn]] void Corrupt() { throw EExcelException(ErrExcelInvalid); }
[[noreturn]] void BadOperation(std::u16string_view name) { RaiseExcel(ErrInvalidOleStreamOperation, name); }

constexpr char ErrNewStreamIO[] = "New Stream IO Error";
constexpr char ErrCantDeleteRoot[] = "Can't delete root";

// Largest stream size a directory entry can state (its size field is 32 bits
// wide here).
constexpr std::uint64_t MaxStreamSize = 0xFFFFFFFFull;

// Writes in pieces from one static block, so a long run needs no allocation: 10000 zeros go out as
// 4096, 4096 and 1808. A count of zero writes nothing.
void WriteZeros(TOle2Stream& s, std::uint64_t count) {
    static const std::uint8_t zeros[4096] = {};
    while (count > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof zeros));
        s.Write(zeros, n);
        count -= n;
    }
}

// Rounds up without floating point: 513 bytes in sectors of 512 give 2, 512 give 1 and 0 gives 0.
// The divisor must not be zero.
std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// For the streams over bytes held in memory.
std::int64_t CheckedPosition(std::int64_t pos) {
    // Only negative positions are refused. A position past the end is legal: a read there returns
    // nothing, and a write there fills the gap with zeros.
    if (pos < 0) throw EExcelException(ErrReadingRecord);
    return pos;
}

// Moves pos by what was really copied and reports a short read by its result, not by an exception:
// with size 10, pos 8 and count 5 it copies 2 bytes, returns 2 and leaves pos at 10. The caller
// must pass a pos that is not negative.
std::size_t ReadHeld(const std::uint8_t* data, std::int64_t size, std::int64_t& pos, void* buffer, std::size_t count) {
    if (pos >= size) return 0;
    const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(size - pos));
    if (n > 0) std::memcpy(buffer, data + pos, n);
    pos += static_cast<std::int64_t>(n);
    return n;
}

}  // namespace

// ---- TOle2MemoryStream ----

void TOle2MemoryStream::SetPosition(std::int64_t pos) { FPos = CheckedPosition(pos); }

std::size_t TOle2MemoryStream::Read(void* buffer, std::size_t count) {
    return ReadHeld(FBytes.data(), Size(), FPos, buffer, count);
}

void TOle2MemoryStream::Write(const void* buffer, std::size_t count) {
    const std::size_t end = static_cast<std::size_t>(FPos) + count;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    if (count > 0 && static_cast<std::size_t>(FPos) == FBytes.size()) {
        // Writing at the end, as a save does: append without zeroing first.
        FBytes.insert(FBytes.end(), bytes, bytes + count);
    } else {
        // Covers overwriting as well as writing past the end. With 10 bytes held and the position
        // at 15, writing 3 bytes grows the vector to 18, and bytes 10 to 14 become zeros.
        if (end > FBytes.size()) FBytes.resize(end, 0);
        if (count > 0) std::memcpy(FBytes.data() + FPos, buffer, count);
    }
    FPos = static_cast<std::int64_t>(end);
}

// ---- TOle2BufferStream ----

void TOle2BufferStream::SetPosition(std::int64_t pos) { FPos = CheckedPosition(pos); }

std::size_t TOle2BufferStream::Read(void* buffer, std::size_t count) {
    return ReadHeld(FBytes.Data(), Size(), FPos, buffer, count);
}

void TOle2BufferStream::Write(const void* buffer, std::size_t count) {
    const auto pos = static_cast<std::size_t>(FPos);
    // At the end there is no gap to fill, so the bytes are appended without any clearing.
    if (pos == FBytes.Size()) {
        FBytes.Append(buffer, count);
    } else {
        if (pos + count > FBytes.Size()) {
            // A gap left by seeking past the end reads as zeros.
            const std::size_t old = FBytes.Size();
            // Growing may move the block, so Data() has to be asked for again afterwards. The new
            // bytes are undefined at this point: the gap is cleared next and the rest is covered
            // by the copy. With size 10, position 15 and count 3, bytes 10 to 14 are cleared and
            // 15 to 17 copied.
            FBytes.ResizeUninitialized(pos + count);
            if (pos > old) std::memset(FBytes.Data() + old, 0, pos - old);
        }
        if (count > 0) std::memcpy(FBytes.Data() + pos, buffer, count);
    }
    FPos = static_cast<std::int64_t>(pos + count);
}

// ---- TOle2FileReader ----

TOle2FileReader::TOle2FileReader(const std::string& Path) : FPath(Path) {
    // The descriptor is closed on exec, so a child program does not inherit the open document.
    FFd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (FFd < 0) RaiseExcel(ErrCantFindFile, Path);
    struct stat st {};
    // A constructor that throws never reaches its destructor, so the descriptor has to be closed
    // by hand before raising.
    if (::fstat(FFd, &st) != 0) {
        ::close(FFd);
        RaiseExcel(ErrCantFindFile, Path);
    }
    // The size is taken once, here, and bounds later reads even if the file grows. Anything but a
    // regular file counts as empty.
    FSize = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

TOle2FileReader::~TOle2FileReader() { ::close(FFd); }

void TOle2FileReader::SetPosition(std::int64_t pos) { FPos = CheckedPosition(pos); }

// Serves the request from a window of the file held in memory and refills that window whenever the
// position leaves it, so many small reads cost few system calls. A result smaller than count means
// the end was reached.
std::size_t TOle2FileReader::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count && FPos < FSize) {
        // The window covers FWindowStart up to, but not including, FWindowStart + FWindowLength. A
        // seek back inside it needs no new read.
        if (FPos < FWindowStart || FPos >= FWindowStart + static_cast<std::int64_t>(FWindowLength)) {
            FWindow.resize(WindowSize);
            FWindowStart = FPos;
            // The length is cleared before reading and grows with the bytes that arrive, so if a
            // read fails halfway the window never claims bytes it does not hold.
            FWindowLength = 0;
            const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(WindowSize, FSize - FPos));
            while (FWindowLength < want) {
                // pread may return fewer bytes than asked, hence the loop. It takes its own
                // offset, so the descriptor's file position plays no part.
                const ssize_t n = ::pread(FFd, FWindow.data() + FWindowLength, want - FWindowLength,
                                          static_cast<off_t>(FWindowStart + static_cast<std::int64_t>(FWindowLength)));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) RaiseExcel(ErrCantFindFile, FPath);
                // The file ended before the size seen at opening. Bytes already in the window are
                // still handed out; the next refill then finds nothing and ends the read.
                if (n == 0) break;
                FWindowLength += static_cast<std::size_t>(n);
            }
            if (FWindowLength == 0) break;  // cut short since it was opened
        }
        const std::size_t at = static_cast<std::size_t>(FPos - FWindowStart);
        const std::size_t n = std::min(count - done, FWindowLength - at);
        std::memcpy(out + done, FWindow.data() + at, n);
        done += n;
        FPos += static_cast<std::int64_t>(n);
    }
    return done;
}

void TOle2FileReader::Write(const void*, std::size_t) { throw EExcelException(ErrInternal); }

// ---- TOle2FileWriter ----

TOle2FileWriter::TOle2FileWriter(int Fd, std::string Name)
    : FFd(Fd), FName(std::move(Name)), FBuffer(std::make_unique_for_overwrite<std::uint8_t[]>(BufferSize)) {}

// Writes the pending bytes at their place in the file. FBufferStart is the file offset of the
// buffer's first byte and FUsed the number of bytes waiting; after a flush the buffer is empty and
// starts where the last one stopped.
void TOle2FileWriter::Flush() {
    std::size_t done = 0;
    while (done < FUsed) {
        const ssize_t n = ::pwrite(FFd, FBuffer.get() + done, FUsed - done,
                                   static_cast<off_t>(FBufferStart + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        // A write that makes no progress counts as an error too, otherwise the loop would never
        // end.
        if (n <= 0) RaiseExcel(ErrCantWriteToFile, FName);
        done += static_cast<std::size_t>(n);
    }
    FBufferStart += static_cast<std::int64_t>(FUsed);
    // Finishing a document goes back to fill in a directory entry and the header. The maximum
    // keeps such a write from shrinking the recorded size.
    FSize = std::max(FSize, FBufferStart);
    FUsed = 0;
}

void TOle2FileWriter::SetPosition(std::int64_t pos) {
    pos = CheckedPosition(pos);
    // Seeking to the current position keeps the buffer filling. Any other target needs a flush
    // first, because the buffer can describe only one contiguous run of bytes.
    if (pos == Position()) return;
    Flush();
    FBufferStart = pos;
}

// The container only writes to its output.
std::size_t TOle2FileWriter::Read(void*, std::size_t) { throw EExcelException(ErrInternal); }

// Splits the data over as many buffers as it takes. A buffer that becomes exactly full is written
// out only when more bytes follow or something else flushes it.
void TOle2FileWriter::WriteMore(const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    while (count > 0) {
        if (FUsed == BufferSize) Flush();
        const std::size_t n = std::min(count, BufferSize - FUsed);
        std::memcpy(FBuffer.get() + FUsed, bytes, n);
        FUsed += n;
        bytes += n;
        count -= n;
    }
}

// ---- TOle2Header ----

bool TOle2Header::Load(TOle2Stream& stream, const std::string& FileName) {
    // Two outcomes are kept apart: false means these bytes are no compound document, while an
    // exception means the signature matched but the header is damaged.
    auto FileInvalid = [&] { RaiseExcel(ErrFileInvalid, FileName); };
    // The document may begin anywhere in the stream. Sector positions are counted from this
    // offset, so it must be taken before anything is read.
    FStartOfs = stream.Position();
    if (stream.Size() - FStartOfs < static_cast<std::int64_t>(Ole2HeaderDataSize)) return false;
    std::uint8_t data[Ole2HeaderDataSize];
    if (stream.Read(data, Ole2HeaderDataSize) != Ole2HeaderDataSize ||
        std::memcmp(data, Ole2Signature, sizeof Ole2Signature) != 0) {
        // Puts the position back so that the caller can try the same bytes as another format.
        stream.SetPosition(FStartOfs);
        return false;
    }
    std::memcpy(FData, data, Ole2HeaderDataSize);
    // 512-byte sectors (version 3) and 4096-byte sectors (version 4) are the
    // sizes the format knows; anything else is a damaged header.
    FSectorShift = GetWord(FData, 30);
    if (FSectorShift != 9 && FSectorShift != 12) FileInvalid();
    FSectorSize = 1u << FSectorShift;
    // ReadMem relies on the upper bound: a mini sector no larger than a sector lies wholly inside
    // one, so one sector load is enough for it.
    if (uMiniSectorShift() < 2 || uMiniSectorShift() > FSectorShift) FileInvalid();
    // The mini-stream cutoff is fixed by the format; trusting another value
    // would let a file decide how much padding a rewrite appends.
    if (ulMiniSectorCutoff() != MiniSectorCutoff) FileInvalid();
    // A rewrite keeps the header; other readers refuse a wrong byte order.
    if (GetWord(FData, 28) != Ole2ByteOrderMark) FileInvalid();
    return true;
}

// Leaves the position directly behind the fixed header fields, which is where FinishWrite goes on
// with the list of FAT sectors.
void TOle2Header::Save(TOle2Stream& stream) const {
    stream.SetPosition(FStartOfs);
    stream.Write(FData, Ole2HeaderDataSize);
}

// ---- TOle2FAT ----

std::uint32_t TOle2FAT::GetNextSector(std::uint32_t sect) const {
    // Serves the FAT and the mini FAT alike. The table can be shorter than the document has
    // sectors, so a valid sector number may still have no entry here.
    if (sect >= FEntries.size()) Corrupt();
    return FEntries[sect];
}

// ---- TOle2Directory ----

TOle2Directory::TOle2Directory(const std::uint8_t* entry) {
    std::memcpy(FData, entry, DirEntrySize);
    // The size is held apart from the raw entry bytes; Save puts it back into them.
    FSize = GetSize(FData, 0);
}

std::uint32_t TOle2Directory::GetNameSize(const std::uint8_t* d, std::size_t ofs) {
    // The length counts bytes and includes the terminating zero, so 2 is an empty name and 64
    // fills the field. Any other value is treated as no name.
    const std::uint32_t n = d[ofs + 64];
    return (n < 2 || n > 64) ? 0 : n;
}

std::u16string TOle2Directory::GetName(const std::uint8_t* d, std::size_t ofs) {
    const std::uint32_t size = GetNameSize(d, ofs);
    if (size < 2) return std::u16string();
    // A stored size of 18 bytes gives 8 characters: 18 / 2 is 9, less the zero at the end.
    const std::size_t chars = size / 2 - 1;  // without the terminating zero
    std::u16string name(chars, u'\0');
    for (std::size_t i = 0; i < chars; ++i) name[i] = static_cast<char16_t>(GetWord(d, ofs + 2 * i));
    return name;
}

void TOle2Directory::SetName(std::u16string_view name) {
    if (name.size() >= 32)  // 31 characters and the terminating zero fill the 64 bytes
        RaiseExcel(ErrTooManyEntries, 64, 62);
    // The whole field is cleared first, so no tail of a longer earlier name stays behind and the
    // terminating zero is already there.
    std::memset(FData, 0, 64);
    for (std::size_t i = 0; i < name.size(); ++i) SetWord(FData, 2 * i, name[i]);
    SetWord(FData, 64, static_cast<std::uint16_t>(name.size() * 2 + 2));
}

void TOle2Directory::Save(std::uint8_t* dest) const {
    std::memcpy(dest, FData, DirEntrySize);
    // The size field takes 32 bits. WriteMem refuses data beyond that, so nothing is lost for the
    // stream being written.
    SetSize(dest, 0, static_cast<std::uint32_t>(FSize));
}

void TOle2Directory::Clear(std::uint8_t* d, std::size_t ofs) {
    // Clears everything around the three links, which sit in bytes 68 to 79. The links are then
    // set to -1, because a zero would name entry 0, the root.
    std::memset(d + ofs, 0, 68);
    std::memset(d + ofs + 80, 0, DirEntrySize - 80);
    SetLeftSid(d, ofs, -1);
    SetRightSid(d, ofs, -1);
    SetChildSid(d, ofs, -1);
}

// ---- TSectorBuffer ----

TSectorBuffer::TSectorBuffer(const TOle2Header& header, TOle2Stream& stream, std::uint64_t sectorCount)
    : FHeader(header), FStream(stream), FSectorCount(sectorCount), FData(header.SectorSize()) {}

// Keeps the last loaded sector, so repeated small reads from one sector touch the stream once.
// Partial tells whether a sector cut off by the end of the document is acceptable.
void TSectorBuffer::Load(std::uint32_t sect, bool Partial) {
    if (static_cast<std::int64_t>(sect) == FSectorId) {
        // The sector may have been loaded earlier as stream data and been cut short. A caller that
        // needs it whole must still be refused, although it is already in the buffer.
        if (FShort && !Partial) Corrupt();
        return;
    }
    if (sect >= FSectorCount) Corrupt();
    FStream.SetPosition(FHeader.SectToStPos(sect));
    const std::size_t n = FStream.Read(FData.data(), FData.size());
    // A document cut inside the last sector of a stream's data reads the
    // missing part as zeros; tables and directory must be whole, or entries
    // would silently go missing.
    if (n < FData.size() && !Partial) {
        // The buffer now holds a mixture of two sectors, so it must not be found again under the
        // old number.
        FSectorId = -1;
        Corrupt();
    }
    // Without this the end of a short sector would show bytes of the one loaded before it.
    std::fill(FData.begin() + static_cast<std::ptrdiff_t>(n), FData.end(), 0);
    FSectorId = sect;
    FShort = n < FData.size();
}

// ---- TOle2File: opening ----

TOle2File::TOle2File(TOle2Stream& aStream, bool avoidExceptions, std::string aFileName)
    : FStream(&aStream), FFileName(std::move(aFileName)) {
    if (!FHeader.Load(aStream, FFileName)) {
        if (!avoidExceptions) FileInvalid();
        // The object stays usable as a mere answer that this is another format; selecting a
        // stream, reading or preparing to write raises the error later.
        FNotXls97 = true;
        return;
    }
    // The header takes up one whole sector whatever the sector size, and sector 0 follows it. A
    // file of 2000 bytes with 512-byte sectors has a body of 1488 bytes, which counts as 3
    // sectors, the last one cut short.
    const std::int64_t body = aStream.Size() - FHeader.StartOfs() - FHeader.SectorSize();
    FSectorCount = body > 0 ? CeilDiv(static_cast<std::uint64_t>(body), FHeader.SectorSize()) : 0;
    // Sector numbers are 32-bit and the top ones are markers.
    FSectorCount = std::min<std::uint64_t>(FSectorCount, DIFSECT);
    // The order from here on matters: loading needs the sector buffer, the mini FAT and the
    // directory are found by following FAT chains, and the check at the end fills FParents, on
    // which FindDir depends.
    SectorBuffer = std::make_unique<TSectorBuffer>(FHeader, aStream, FSectorCount);
    LoadFAT();
    LoadMiniFAT();
    ROOT = FindRoot();
    CheckDirectory();
}

void TOle2File::FileInvalid() const { RaiseExcel(ErrFileInvalid, FFileName); }

// Works in two passes: first it collects all entries and checks that their links stay inside the
// directory, then it walks the tree from the root and records for each entry reached the storage
// that holds it.
void TOle2File::CheckDirectory() {
    const std::vector<std::uint32_t> sectors = DirSectors();
    const std::int64_t count = static_cast<std::int64_t>(sectors.size()) * (FHeader.SectorSize() / DirEntrySize);
    struct TLinks {
        STGTY Type;
        std::int32_t Left, Right, Child;
    };
    std::vector<TLinks> entries;
    entries.reserve(static_cast<std::size_t>(count));
    std::vector<std::uint8_t> sector(FHeader.SectorSize());
    for (std::uint32_t s : sectors) {
        ReadSector(s, sector.data());
        for (std::size_t ofs = 0; ofs + DirEntrySize <= sector.size(); ofs += DirEntrySize) {
            const std::uint8_t* d = sector.data();
            entries.push_back({TOle2Directory::GetType(d, ofs), TOle2Directory::GetLeftSid(d, ofs),
                               TOle2Directory::GetRightSid(d, ofs), TOle2Directory::GetChildSid(d, ofs)});
            // Links of an unused entry are never followed, so whatever they contain does no harm.
            if (entries.back().Type == STGTY_INVALID) continue;
            for (const std::int32_t sid : {entries.back().Left, entries.back().Right, entries.back().Child})
                if (sid != -1 && (sid < 0 || sid >= count)) Corrupt();
        }
    }
    // Other readers find streams by walking the tree from the root, so the
    // tree must be one: every entry reached once (no entry linked to itself,
    // no cycle, the root nobody's child or sibling), never an unused entry.
    // Streams are looked up the same way, by their storage.
    FParents.assign(entries.size(), NoParent);
    std::vector<std::pair<std::int32_t, std::int32_t>> todo;  // entry, its storage
    // The root counts as its own parent. That marks it as visited, so a link leading back to it
    // fails the test in the loop.
    FParents[0] = 0;
    if (entries[0].Child != -1) todo.emplace_back(entries[0].Child, 0);
    // An explicit stack is used instead of recursion, so a long chain of siblings cannot exhaust
    // the call stack. The walk ends because an entry met a second time raises.
    while (!todo.empty()) {
        const auto [k, parent] = todo.back();
        todo.pop_back();
        const TLinks& e = entries[static_cast<std::size_t>(k)];
        if (FParents[static_cast<std::size_t>(k)] != NoParent || e.Type == STGTY_INVALID) Corrupt();
        FParents[static_cast<std::size_t>(k)] = parent;
        // Siblings lie in the same storage and so pass the parent on, while children of a storage
        // get that storage. If the root's child is 2 and entry 2 links to 1 and 3, all three have
        // parent 0.
        if (e.Left != -1) todo.emplace_back(e.Left, parent);
        if (e.Right != -1) todo.emplace_back(e.Right, parent);
        if (e.Type == STGTY_STORAGE && e.Child != -1) todo.emplace_back(e.Child, k);
    }
}

// The output stream must outlive this object, because finishing may still write to it here.
TOle2File::~TOle2File() {
    if (FPreparedForWrite && !FFinished) {
        try {
            FinishWrite();
        } catch (const Exception&) {
            // A destructor cannot report; Close() is the checked way to finish.
        }
    }
}

void TOle2File::Close() {
    if (FPreparedForWrite && !FFinished) FinishWrite();
}

void TOle2File::ReadSector(std::uint32_t sect, std::uint8_t* dest, bool Partial) {
    // Loading can replace the bytes FNext points at, so the read-ahead must be given up before the
    // buffer changes.
    FNextLeft = 0;
    SectorBuffer->Load(sect, Partial);
    std::memcpy(dest, SectorBuffer->Data(), FHeader.SectorSize());
}

// Joins the FAT from the sectors listed in the header and then in the DIFAT sectors. Entry i of
// the result describes sector i, so every piece has to land at its exact place.
void TOle2File::LoadFAT() {
    const std::uint32_t perSector = FHeader.SectorSize() / 4;
    // A FAT sector beyond the ones that describe present sectors describes
    // nothing; it is neither read nor kept.
    const std::uint64_t usefulFatSectors = CeilDiv(FSectorCount, perSector);
    auto& fat = FAT.Entries();
    // The count in the header is capped by what the document could need, so a false count cannot
    // cause a huge allocation.
    fat.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(FHeader.csectFat(), usefulFatSectors) * perSector));
    std::vector<std::uint8_t> sector(FHeader.SectorSize());
    std::uint64_t fatIndex = 0;  // position of the next FAT sector in the table
    bool ended = false;

    auto addFatSector = [&](std::uint32_t v) {
        if (v == ENDOFCHAIN) {
            ended = true;
            return;
        }
        if (v == FREESECT) {  // a hole: later FAT sectors keep their places
            ++fatIndex;
            return;
        }
        if (fatIndex < usefulFatSectors) {
            if (v >= FSectorCount) Corrupt();
            // Fills the places of skipped FAT sectors with free entries; without a hole the table
            // already has this length. With 128 entries a sector and a hole at index 1, the table
            // grows from 128 to 256 before sector 2 is added.
            fat.resize(static_cast<std::size_t>(fatIndex * perSector), FREESECT);
            ReadSector(v, sector.data());
            for (std::uint32_t i = 0; i < perSector; ++i) fat.push_back(GetCardinal(sector.data(), 4 * i));
        }
        ++fatIndex;
    };

    // The list is read completely before use, because addFatSector loads sectors from the same
    // stream and moves its position.
    std::uint8_t difat[HeaderDifBytes] = {};
    FStream->SetPosition(FHeader.StartOfs() + static_cast<std::int64_t>(Ole2HeaderDataSize));
    FStream->Read(difat, HeaderDifBytes);  // a short header reads as zeros
    for (std::size_t i = 0; i < HeaderDifEntries && !ended; ++i) addFatSector(GetCardinal(difat, 4 * i));

    const std::uint32_t difCount = FHeader.csectDif();
    if (difCount > FSectorCount) Corrupt();
    std::uint32_t difSect = FHeader.sectDifStart();
    // Needs a buffer of its own: addFatSector overwrites the other one while this list is still
    // being read.
    std::vector<std::uint8_t> difSector(FHeader.SectorSize());
    for (std::uint32_t j = 0; j < difCount; ++j) {
        if (difSect == ENDOFCHAIN || difSect >= FSectorCount) Corrupt();
        ReadSector(difSect, difSector.data());
        ended = false;
        // The last slot links to the next DIFAT sector and names no FAT sector, so a 512-byte
        // sector lists 127 of them.
        for (std::uint32_t i = 0; i + 1 < perSector && !ended; ++i) addFatSector(GetCardinal(difSector.data(), 4 * i));
        difSect = GetCardinal(difSector.data(), 4 * (perSector - 1));
    }
}

std::vector<std::uint32_t> TOle2File::FollowChain(std::uint32_t start, std::uint64_t maxSectors,
                                                  std::uint64_t neededSectors) const {
    // Walks a FAT chain until ENDOFCHAIN or neededSectors; a sector met twice
    // (a loop), a marker inside the chain or a sector beyond the document is
    // a damaged file.
    std::vector<std::uint32_t> chain;
    // One flag per sector makes the test for loops cheap on long chains.
    std::vector<bool> seen(static_cast<std::size_t>(FSectorCount), false);
    std::uint32_t cur = start;
    // Sectors beyond the needed ones are not looked at. A chain that ends early is returned short,
    // and callers for whom that matters compare its length.
    while (cur != ENDOFCHAIN && chain.size() < neededSectors) {
        // The sector count is capped below the marker values, so this one comparison catches
        // markers and numbers outside the document. It must come before the lookup in seen.
        if (cur >= FSectorCount || seen[cur] || chain.size() >= maxSectors) Corrupt();
        seen[cur] = true;
        chain.push_back(cur);
        cur = FAT.GetNextSector(cur);
    }
    return chain;
}

void TOle2File::LoadMiniFAT() {
    const std::uint32_t count = FHeader.csectMiniFat();
    if (count == 0) return;
    // A header may count more mini-FAT sectors than the chain holds: the
    // table is read as far as the chain goes, and a stream that needs more
    // of it is refused when selected.
    const std::vector<std::uint32_t> chain = FollowChain(FHeader.sectMiniFatStart(), FSectorCount, count);
    const std::uint32_t perSector = FHeader.SectorSize() / 4;
    auto& mini = MiniFAT.Entries();
    mini.reserve(chain.size() * perSector);
    std::vector<std::uint8_t> sector(FHeader.SectorSize());
    for (std::uint32_t s : chain) {
        ReadSector(s, sector.data());
        for (std::uint32_t i = 0; i < perSector; ++i) mini.push_back(GetCardinal(sector.data(), 4 * i));
    }
}

std::vector<std::uint32_t> TOle2File::DirSectors() const {
    if (FHeader.sectDirStart() == ENDOFCHAIN) Corrupt();
    // The directory's length is not taken from a size field, so its chain is followed to its end.
    // The result holds at least one sector.
    return FollowChain(FHeader.sectDirStart(), FSectorCount, FSectorCount);
}

std::unique_ptr<TOle2Directory> TOle2File::FindRoot() {
    std::vector<std::uint8_t> sector(FHeader.SectorSize());
    const std::uint32_t first = FHeader.sectDirStart();
    if (first == ENDOFCHAIN || first >= FSectorCount) Corrupt();
    ReadSector(first, sector.data());
    auto root = std::make_unique<TOle2Directory>(sector.data());
    // The first entry must be the root: a rewrite keeps the mini stream by
    // the root entry, so any other kind here would be written out unreadable.
    if (root->ObjType() != STGTY_ROOT || root->ulSize() > FSectorCount * FHeader.SectorSize()) Corrupt();
    return root;
}

bool TOle2File::SameEntryName(std::u16string_view a, std::u16string_view b) {
    // Other readers compare names without regard to case.
    return a.size() == b.size() && UpperCaseWide(a) == UpperCaseWide(b);
}

// If neither name exists the first one is returned all the same, and selecting it then raises the
// error for an invalid file.
std::u16string TOle2File::WorkbookStreamName() {
    CheckReading();
    if (FindDir(TxtWorkbookStream, true)) return std::u16string(TxtWorkbookStream);
    if (FindDir(TxtOlderWorkbookStream, true)) return std::u16string(TxtOlderWorkbookStream);
    return std::u16string(TxtWorkbookStream);
}

// A match directly under the root wins at once. One inside another storage is remembered and
// returned only if the search finds none at the top, so an embedded document's stream cannot hide
// the main one.
std::unique_ptr<TOle2Directory> TOle2File::FindDir(std::u16string_view dirName, bool streamsOnly, std::int64_t* index) {
    std::vector<std::uint8_t> sector(FHeader.SectorSize());
    std::unique_ptr<TOle2Directory> nested;
    std::int64_t nestedIndex = -1;
    // Counts entries across all directory sectors, because links and FParents use this number and
    // not the place within a sector.
    std::size_t k = 0;
    for (std::uint32_t s : DirSectors()) {
        ReadSector(s, sector.data());
        for (std::size_t ofs = 0; ofs + DirEntrySize <= sector.size(); ofs += DirEntrySize, ++k) {
            if (!SameEntryName(TOle2Directory::GetName(sector.data(), ofs), dirName)) continue;
            if (streamsOnly && (TOle2Directory::GetType(sector.data(), ofs) != STGTY_STREAM || !InTree(k))) continue;
            if (!streamsOnly || IsTopLevel(k)) {
                if (index) *index = static_cast<std::int64_t>(k);
                return std::make_unique<TOle2Directory>(sector.data() + ofs);
            }
            if (!nested) {
                nested = std::make_unique<TOle2Directory>(sector.data() + ofs);
                nestedIndex = static_cast<std::int64_t>(k);
            }
        }
    }
    if (index) *index = nestedIndex;
    return nested;
}

// The root has to be left out by its number, since its own recorded parent is 0 as well.
bool TOle2File::IsTopLevel(std::size_t k) const { return k > 0 && k < FParents.size() && FParents[k] == 0; }

bool TOle2File::InTree(std::size_t k) const { return k < FParents.size() && FParents[k] != NoParent; }

std::vector<TOle2File::TEntryInfo> TOle2File::Entries() {
    CheckReading();
    std::vector<TEntryInfo> out;
    std::vector<std::uint8_t> sector(FHeader.SectorSize());
    std::uint32_t k = 0;
    for (std::uint32_t s : DirSectors()) {
        ReadSector(s, sector.data());
        for (std::size_t ofs = 0; ofs + DirEntrySize <= sector.size(); ofs += DirEntrySize, ++k) {
            const std::uint8_t* d = sector.data();
            // Unused entries are listed too, so an entry's place in the result equals the number
            // the links refer to.
            out.push_back({k, TOle2Directory::GetName(d, ofs), TOle2Directory::GetType(d, ofs),
                           TOle2Directory::GetSize(d, ofs), TOle2Directory::GetSectStart(d, ofs),
                           TOle2Directory::GetLeftSid(d, ofs), TOle2Directory::GetRightSid(d, ofs),
                           TOle2Directory::GetChildSid(d, ofs)});
        }
    }
    return out;
}

// ---- TOle2File: reading ----

void TOle2File::CheckReading() {
    if (FNotXls97) FileInvalid();
    if (FPreparedForWrite) BadOperation(u"");
}

void TOle2File::SelectStream(std::u16string_view streamName) {
    if (FNotXls97) FileInvalid();
    if (FPreparedForWrite) BadOperation(streamName);
    std::unique_ptr<TOle2Directory> dir = FindDir(streamName, true);
    if (!dir) FileInvalid();
    const std::uint64_t size = dir->ulSize();
    const std::uint32_t sectorSize = FHeader.SectorSize();
    std::vector<std::uint32_t> chain;
    // The size alone decides where a stream lives: from the cutoff upwards it has sectors of its
    // own and FStreamChain holds sector numbers, below it the list holds mini sector numbers.
    if (size >= FHeader.ulMiniSectorCutoff()) {
        if (size > FSectorCount * sectorSize) Corrupt();
        // A stream of 5000 bytes in 512-byte sectors needs 10 of them. ReadMem indexes the list
        // without a check, so a shorter chain is refused here.
        const std::uint64_t needed = CeilDiv(size, sectorSize);
        chain = FollowChain(dir->SectStart(), FSectorCount, needed);
        if (chain.size() < needed) Corrupt();
    } else if (size > 0) {
        // A small stream lives in the root's mini stream.
        const std::uint64_t miniSize = ROOT->ulSize();
        // The chain of the mini stream is the same for every small stream, so it is resolved with
        // the first one and then kept.
        if (!FMiniStreamLoaded) {
            const std::uint64_t needed = CeilDiv(miniSize, sectorSize);
            FMiniStreamChain = FollowChain(ROOT->SectStart(), FSectorCount, needed);
            if (FMiniStreamChain.size() < needed) Corrupt();
            FMiniStreamLoaded = true;
        }
        const std::uint32_t miniSectorSize = FHeader.MiniSectorSize();
        const std::uint64_t needed = CeilDiv(size, miniSectorSize);
        const std::uint64_t miniSectors = CeilDiv(miniSize, miniSectorSize);
        // A mini sector must have both data in the mini stream and an entry in the mini FAT, so
        // the smaller count is the limit. An end marker met too early also falls outside it.
        std::vector<bool> seen(static_cast<std::size_t>(std::min<std::uint64_t>(miniSectors, MiniFAT.Count())), false);
        std::uint32_t cur = dir->SectStart();
        while (chain.size() < needed) {
            if (cur >= seen.size() || seen[cur]) Corrupt();
            seen[cur] = true;
            chain.push_back(cur);
            cur = MiniFAT.GetNextSector(cur);
        }
    }
    // The selection changes only after all checks have passed, so a failed call leaves the
    // previously selected stream in place.
    DIR = std::move(dir);
    FDirName = std::u16string(streamName);
    FStreamChain = std::move(chain);
    FStreamPos = 0;
    FNextLeft = 0;
}

void TOle2File::ReadMem(void* buffer, std::size_t count) {
    if (count == 0) {
        CheckReading();
        return;
    }
    // The fast path for small reads: the rest of the current sector is still in the buffer. The
    // usual checks can be skipped because FNextLeft is set to zero whenever the buffer, the
    // position or the mode changes.
    if (count <= FNextLeft) {
        std::memcpy(buffer, FNext, count);
        FNext += count;
        FNextLeft -= count;
        FStreamPos += count;
        return;
    }
    FNextLeft = 0;
    CheckReading();
    if (!DIR) return;
    const std::uint64_t size = DIR->ulSize();
    // A request that crosses the end is refused as a whole, before anything is copied. At position
    // 4090 of 4100 bytes, asking for 20 reports 10 missing.
    if (FStreamPos + count > size) RaiseExcel(ErrEofReached, static_cast<std::int64_t>(FStreamPos + count - size));
    auto* out = static_cast<std::uint8_t*>(buffer);
    const std::uint32_t sectorSize = FHeader.SectorSize();
    if (size >= FHeader.ulMiniSectorCutoff()) {
        while (count > 0) {
            // Position 5000 with 512-byte sectors is byte 392 of the tenth sector in the list,
            // index 9. The sector size is a power of two, so shift and mask do the division.
            const std::uint64_t index = FStreamPos >> FHeader.uSectorShift();
            const std::uint32_t within = static_cast<std::uint32_t>(FStreamPos & (sectorSize - 1));
            const std::size_t n = std::min<std::size_t>(count, sectorSize - within);
            SectorBuffer->Load(FStreamChain[static_cast<std::size_t>(index)], true);
            std::memcpy(out, SectorBuffer->Data() + within, n);
            out += n;
            count -= n;
            FStreamPos += n;
            if (count == 0) {
                // Offers the rest of this sector to the fast path, but never beyond the end of the
                // stream, as that path does not test the size itself.
                FNext = SectorBuffer->Data() + within + n;
                FNextLeft =
                    static_cast<std::size_t>(std::min<std::uint64_t>(sectorSize - within - n, size - FStreamPos));
            }
        }
    } else {
        const std::uint32_t miniShift = FHeader.uMiniSectorShift();
        const std::uint32_t miniSize = FHeader.MiniSectorSize();
        while (count > 0) {
            // Two steps lead to the data: the stream's list gives a mini sector, and its place in
            // the mini stream gives the real sector. With 64-byte mini sectors, number 19 starts
            // at byte 1216 of the mini stream, which is byte 192 of the third 512-byte sector in
            // its chain.
            const std::uint32_t mini = FStreamChain[static_cast<std::size_t>(FStreamPos >> miniShift)];
            const std::uint64_t miniPos = static_cast<std::uint64_t>(mini) << miniShift;
            const std::uint64_t sectIndex = miniPos >> FHeader.uSectorShift();
            if (sectIndex >= FMiniStreamChain.size()) Corrupt();
            const std::uint32_t within = static_cast<std::uint32_t>(FStreamPos & (miniSize - 1));
            const std::uint32_t inSector = static_cast<std::uint32_t>(miniPos & (sectorSize - 1)) + within;
            const std::size_t n = std::min<std::size_t>(count, miniSize - within);
            SectorBuffer->Load(FMiniStreamChain[static_cast<std::size_t>(sectIndex)], true);
            std::memcpy(out, SectorBuffer->Data() + inSector, n);
            out += n;
            count -= n;
            FStreamPos += n;
        }
    }
}

void TOle2File::Read(std::vector<std::uint8_t>& buffer, std::size_t count) {
    if (buffer.empty()) return;
    // Reads into the room the buffer already has; the vector is never enlarged.
    ReadMem(buffer.data(), std::min(count, buffer.size()));
}

std::vector<std::uint8_t> TOle2File::ReadAll() {
    CheckReading();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(Length()));
    // Starts from the beginning wherever earlier reads stopped, and leaves the position at the
    // end.
    FStreamPos = 0;
    FNextLeft = 0;
    ReadMem(out.data(), out.size());
    return out;
}

bool TOle2File::NextEof(std::int64_t count) {
    CheckReading();
    // True when count more bytes would reach or pass the end: at position 90 of 100, a count of 10
    // already gives true.
    return static_cast<std::int64_t>(FStreamPos) + count >= Length();
}

bool TOle2File::Eof() { return NextEof(0); }

std::int64_t TOle2File::Length() const { return DIR ? static_cast<std::int64_t>(DIR->ulSize()) : 0; }

std::int64_t TOle2File::Position() {
    return FPreparedForWrite ? static_cast<std::int64_t>(FWritten) : static_cast<std::int64_t>(FStreamPos);
}

void TOle2File::SeekForward(std::int64_t offset) {
    CheckReading();
    // The offset is counted from the start of the stream, not from the current position, and may
    // not lie behind it. Moving exactly to the end is allowed.
    if (offset < Position()) throw EExcelException(ErrCantReadProperties);
    const std::uint64_t target = static_cast<std::uint64_t>(offset);
    if (target > static_cast<std::uint64_t>(Length()))
        RaiseExcel(ErrEofReached, static_cast<std::int64_t>(target - Length()));
    FStreamPos = target;
    FNextLeft = 0;
}

bool TOle2File::FindString(std::u16string_view s, const std::vector<std::u16string>& list) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// ---- TOle2File: storage deletion ----

std::vector<TOneDirEntry> TOle2File::LoadDirEntries(const std::vector<std::uint32_t>& dirSectors) {
    // Entries are stored in directory order, so the place in the vector is the number by which
    // links refer to an entry.
    std::vector<TOneDirEntry> entries;
    std::vector<std::uint8_t> sector(FHeader.SectorSize());
    for (std::uint32_t s : dirSectors) {
        ReadSector(s, sector.data());
        for (std::size_t ofs = 0; ofs + DirEntrySize <= sector.size(); ofs += DirEntrySize) {
            TOneDirEntry e;
            e.Name = TOle2Directory::GetName(sector.data(), ofs);
            e.LeftSid = TOle2Directory::GetLeftSid(sector.data(), ofs);
            e.RightSid = TOle2Directory::GetRightSid(sector.data(), ofs);
            e.ChildSid = TOle2Directory::GetChildSid(sector.data(), ofs);
            e.Color = TOle2Directory::GetColor(sector.data(), ofs);
            entries.push_back(std::move(e));
        }
    }
    return entries;
}

namespace {

// Tests only that the link leads to an entry; -1 means no link. An entry marked as deleted still
// passes.
bool Live(const std::vector<TOneDirEntry>& e, std::int32_t k) {
    return k >= 0 && static_cast<std::size_t>(k) < e.size();
}

// Marks a storage with everything below it; its own siblings stay.
void MarkDeleted(std::vector<TOneDirEntry>& e, std::int32_t first) {
    // The second value is the depth below the storage being deleted. It is 0 only for the storage
    // itself, whose left and right links lead to entries that must stay.
    std::vector<std::pair<std::int32_t, int>> todo{{first, 0}};
    while (!todo.empty()) {
        const auto [k, depth] = todo.back();
        todo.pop_back();
        // An entry already marked is skipped, which also ends the walk if links run in a circle.
        if (!Live(e, k) || e[k].Deleted) continue;
        if (k == 0)  // links that lead back to the root
            throw EExcelException(ErrCantDeleteRoot);
        e[k].Deleted = true;
        todo.emplace_back(e[k].ChildSid, depth + 1);
        if (depth > 0) {
            todo.emplace_back(e[k].LeftSid, depth);
            todo.emplace_back(e[k].RightSid, depth);
        }
    }
}

// Removes a node from its binary search tree; returns what takes its place.
std::int32_t RemoveDirNode(std::vector<TOneDirEntry>& e, std::int32_t node) {
    // With one child or none, that child or -1 moves up. With two, the next entry in order, the
    // leftmost one in the right subtree, takes the place, which keeps the tree sorted. If node 5
    // has 2 on its left and 8 on its right, and 8 leads left to 6 with 7 to the right of it, then
    // 6 moves up and 8 gets 7 on its left.
    const std::int32_t left = e[node].LeftSid, right = e[node].RightSid;
    if (!Live(e, left) && !Live(e, right)) return -1;
    if (!Live(e, left)) return right;
    if (!Live(e, right)) return left;
    std::int32_t parent = -1, succ = right;
    std::size_t steps = 0;
    while (Live(e, e[succ].LeftSid)) {
        if (++steps > e.size()) Corrupt();
        parent = succ;
        succ = e[succ].LeftSid;
    }
    e[succ].LeftSid = left;
    if (succ != right) {
        // Must come before the next line, which overwrites the right link still needed here.
        e[parent].LeftSid = e[succ].RightSid;
        e[succ].RightSid = right;
    }
    return succ;
}

}  // namespace

bool TOle2File::MarkDeletedEntries(std::vector<TOneDirEntry>& entries,
                                   const std::vector<std::u16string>& deleteStorages) {
    bool allBlack = false;
    // Starts behind the root, so the root can never be chosen by its name.
    for (std::size_t k = 1; k < entries.size(); ++k) {
        if (entries[k].Deleted || !FindString(entries[k].Name, deleteStorages)) continue;
        MarkDeleted(entries, static_cast<std::int32_t>(k));
        // Taking a black node out of a red-black tree unbalances it; an
        // all-black tree stays valid.
        if (entries[k].Color == DECOLOR_BLACK) allBlack = true;
    }
    // Unlink deleted entries, starting from a slot that points to the root.
    std::int32_t rootSlot = 0;
    // Holds pointers to the links themselves so that each can be redirected in place. They stay
    // valid because the vector does not change its size during the walk.
    std::vector<std::int32_t*> slots{&rootSlot};
    std::vector<bool> visited(entries.size(), false);
    while (!slots.empty()) {
        std::int32_t* slot = slots.back();
        slots.pop_back();
        std::size_t removed = 0;
        // The entry that moves up may be deleted as well, so removal repeats until a surviving
        // entry or no link is left in the slot.
        while (Live(entries, *slot) && *slot > 0 && entries[*slot].Deleted) {
            if (++removed > entries.size()) Corrupt();
            *slot = RemoveDirNode(entries, *slot);
        }
        if (!Live(entries, *slot) || visited[*slot]) continue;
        visited[*slot] = true;
        TOneDirEntry& live = entries[*slot];
        // Only links of surviving entries are followed. What lay beneath a removed entry and stays
        // is reached through its replacement.
        slots.push_back(&live.LeftSid);
        slots.push_back(&live.RightSid);
        slots.push_back(&live.ChildSid);
    }
    if (rootSlot != 0) throw EExcelException(ErrCantDeleteRoot);
    return allBlack;
}

// ---- TOle2File: rewriting ----

void TOle2File::PrepareForWrite(TOle2Stream& outStream, std::u16string_view oStreamName,
                                const std::vector<std::u16string>& deleteStorages) {
    if (FNotXls97) FileInvalid();
    if (FPreparedForWrite) BadOperation(u"");
    const std::int64_t outStart = outStream.Position();
    const std::uint32_t sectorSize = FHeader.SectorSize();
    const std::uint32_t cutoff = FHeader.ulMiniSectorCutoff();
    std::vector<std::uint32_t> newFat;
    // Ends any reading in progress, since the stream selected so far belongs to the source.
    DIR.reset();
    FDirName.clear();
    FStreamChain.clear();
    FNextLeft = 0;

    const std::vector<std::uint32_t> dirSectors = DirSectors();
    // Stays at -1 when no such stream exists. No entry then counts as the replaced one, and the
    // call ends with an error.
    std::int64_t replacedIndex = -1;
    FindDir(oStreamName, true, &replacedIndex);
    std::vector<TOneDirEntry> entries;
    bool allBlack = false;
    if (!deleteStorages.empty()) {
        // The list is loaded only when something is to be deleted. While it is empty, the loop
        // below copies the links as they are.
        entries = LoadDirEntries(dirSectors);
        allBlack = MarkDeletedEntries(entries, deleteStorages);
    }

    // The header is written last; its sector is reserved as zeros.
    outStream.SetPosition(outStart);
    WriteZeros(outStream, sectorSize);
    // Changes go to a copy, because FHeader must go on describing the source as long as sectors
    // are read from it.
    TOle2Header outHeader = FHeader;
    outHeader.SetStartOfs(outStart);

    std::vector<std::uint8_t> dirBuf(sectorSize), data(sectorSize);
    // Shared by all streams, so it finds a sector used by two of them as well as a loop within
    // one.
    std::vector<bool> copiedSectors(static_cast<std::size_t>(FSectorCount), false);
    std::unique_ptr<TOle2Directory> replaced;
    std::size_t k = 0;
    std::int64_t prevDirFat = -1;
    for (std::uint32_t dirSect : dirSectors) {
        ReadSector(dirSect, dirBuf.data());
        std::int64_t replacedOfs = -1;
        for (std::size_t ofs = 0; ofs + DirEntrySize <= sectorSize; ofs += DirEntrySize, ++k) {
            std::uint8_t* d = dirBuf.data();
            if (allBlack) TOle2Directory::SetColor(d, ofs, DECOLOR_BLACK);
            if (!entries.empty()) {
                if (entries[k].Deleted) {
                    TOle2Directory::Clear(d, ofs);
                    continue;
                }
                TOle2Directory::SetLeftSid(d, ofs, entries[k].LeftSid);
                TOle2Directory::SetRightSid(d, ofs, entries[k].RightSid);
                TOle2Directory::SetChildSid(d, ofs, entries[k].ChildSid);
            }
            const STGTY type = TOle2Directory::GetType(d, ofs);
            if (type != STGTY_STREAM && type != STGTY_ROOT) continue;
            const std::uint64_t size = TOle2Directory::GetSize(d, ofs);
            const bool isReplaced = static_cast<std::int64_t>(k) == replacedIndex;
            if (type == STGTY_STREAM && size < cutoff && !isReplaced)
                continue;  // its bytes travel inside the root's mini stream
            // The old contents are not copied. The entry is written empty for now, and FinishWrite
            // fills in the final start and size.
            if (isReplaced) {
                TOle2Directory::SetSectStart(d, ofs, ENDOFCHAIN);
                TOle2Directory::SetSize(d, ofs, 0);
                replaced = std::make_unique<TOle2Directory>(d + ofs);
                replacedOfs = static_cast<std::int64_t>(ofs);
                continue;
            }
            if (size > FSectorCount * sectorSize) Corrupt();
            std::uint32_t cur = TOle2Directory::GetSectStart(d, ofs);
            if (size == 0) {
                TOle2Directory::SetSectStart(d, ofs, ENDOFCHAIN);
                continue;
            }
            // Sectors are written one after another and each adds one entry to newFat, so its
            // length is always the number of the next output sector.
            TOle2Directory::SetSectStart(d, ofs, static_cast<std::uint32_t>(newFat.size()));
            std::uint64_t copied = 0;
            while (copied < size) {
                // Each source sector belongs to one chain: a sector met again
                // is a loop or two streams sharing data.
                if (cur >= FSectorCount || copiedSectors[cur]) Corrupt();
                copiedSectors[cur] = true;
                ReadSector(cur, data.data(), true);
                outStream.Write(data.data(), sectorSize);
                // Guards that numbering: behind sector n the output must stand exactly at the
                // start of sector n + 1.
                if (outStream.Position() != outHeader.SectToStPos(static_cast<std::uint32_t>(newFat.size() + 1)))
                    throw EExcelException(ErrNewStreamIO);
                const std::uint32_t next = FAT.GetNextSector(cur);
                copied += sectorSize;
                // Copied chains become contiguous. A stream of 1000 bytes that starts at sector 7
                // with 512-byte sectors gets the entry 8 and then the end marker.
                newFat.push_back(copied >= size ? ENDOFCHAIN : static_cast<std::uint32_t>(newFat.size() + 1));
                cur = next;
            }
        }
        // The directory sector is written next, at the current position, so the entry's final
        // place in the output is already known.
        if (replacedOfs >= 0) FDIRStartPos = outStream.Position() + replacedOfs;
        // Copied stream data can lie between two directory sectors, so the previous one gets its
        // link only now that the number of this one is known.
        if (prevDirFat < 0)
            outHeader.SetsectDirStart(static_cast<std::uint32_t>(newFat.size()));
        else
            newFat[static_cast<std::size_t>(prevDirFat)] = static_cast<std::uint32_t>(newFat.size());
        prevDirFat = static_cast<std::int64_t>(newFat.size());
        outStream.Write(dirBuf.data(), sectorSize);
        newFat.push_back(ENDOFCHAIN);
    }
    if (!replaced) BadOperation(u"");

    // The mini FAT follows the directory.
    const std::uint32_t miniCount = FHeader.csectMiniFat();
    // The table can be copied unchanged: the mini stream was copied whole as the root entry's
    // data, so mini sector numbers keep their meaning.
    if (miniCount > 0) {
        const std::vector<std::uint32_t> chain = FollowChain(FHeader.sectMiniFatStart(), FSectorCount, miniCount);
        // The copy counts the sectors it holds.
        outHeader.SetcsectMiniFat(static_cast<std::uint32_t>(chain.size()));
        if (chain.empty()) outHeader.SetsectMiniFatStart(ENDOFCHAIN);
        std::int64_t prev = -1;
        for (std::uint32_t s : chain) {
            ReadSector(s, data.data());
            if (prev < 0)
                outHeader.SetsectMiniFatStart(static_cast<std::uint32_t>(newFat.size()));
            else
                newFat[static_cast<std::size_t>(prev)] = static_cast<std::uint32_t>(newFat.size());
            prev = static_cast<std::int64_t>(newFat.size());
            outStream.Write(data.data(), sectorSize);
            newFat.push_back(ENDOFCHAIN);
        }
    } else {
        outHeader.SetsectMiniFatStart(ENDOFCHAIN);
    }

    // Nothing more is read from the source. From here on the tables, the header and the stream
    // pointer all describe the output.
    FAT.Entries() = std::move(newFat);
    MiniFAT.Entries().clear();
    FHeader = outHeader;
    FStream = &outStream;
    // With a sector count of zero this buffer refuses every load, since the output is not a
    // readable document yet.
    SectorBuffer = std::make_unique<TSectorBuffer>(FHeader, outStream, 0);
    ROOT.reset();
    FMiniStreamChain.clear();
    FMiniStreamLoaded = false;
    DIR = std::move(replaced);
    // The new stream comes last, so it can grow to any permitted length without moving other
    // sectors.
    DIR->SetSectStart(static_cast<std::uint32_t>(FAT.Count()));
    DIR->SetulSize(0);
    FDirName = std::u16string(oStreamName);
    FWritten = 0;
    FPreparedForWrite = true;
    outStream.SetPosition(FHeader.SectToStPos(static_cast<std::uint32_t>(FAT.Count())));
}

void TOle2File::WriteMem(const void* buffer, std::size_t count) {
    // Without a selected stream the call is ignored; with one open for reading it is an error.
    if (!FPreparedForWrite) {
        if (DIR) BadOperation(FDirName);
        return;
    }
    if (FFinished) BadOperation(FDirName);
    // Tested before writing, so the size always fits the 32-bit field of the directory entry.
    if (FWritten + count > MaxStreamSize)
        RaiseExcel(ErrTooManyEntries, static_cast<std::int64_t>(FWritten + count),
                   static_cast<std::int64_t>(MaxStreamSize));
    FStream->Write(buffer, count);
    FWritten += count;
    DIR->SetulSize(FWritten);
}

// Room for the data, its share of the FAT (4 bytes a sector) and the
// sectors that finish the document.
void TOle2File::Reserve(std::size_t count) {
    if (!FPreparedForWrite || FFinished) return;
    const std::int64_t sectorSize = FHeader.SectorSize();
    const auto n = static_cast<std::int64_t>(std::min<std::uint64_t>(count, MaxStreamSize));
    // For 1000000 bytes and 512-byte sectors this gives 1954 sectors. With 15 for their FAT
    // entries and 4 to finish, room is asked for 1973 sectors.
    const std::int64_t sectors = n / sectorSize + 1;
    FStream->Reserve(FStream->Position() + (sectors + sectors / (sectorSize / 4) + 4) * sectorSize);
}

void TOle2File::WriteRaw(const std::vector<std::uint8_t>& buffer, std::size_t startPos, std::size_t count) {
    // Subtracting instead of adding startPos and count keeps the test from overflowing. The first
    // comparison makes the subtraction valid.
    if (startPos > buffer.size() || count > buffer.size() - startPos) throw EExcelException(ErrInternal);
    WriteMem(buffer.data() + startPos, count);
}

void TOle2File::WriteHeader(std::uint16_t id, std::uint16_t len) {
    Write16(id);
    Write16(len);
}

void TOle2File::FinishWrite() {
    // Set before any output, so that if finishing fails in Close() the destructor does not start
    // it again.
    FFinished = true;
    TOle2Stream& out = *FStream;
    const std::uint32_t sectorSize = FHeader.SectorSize();
    const std::uint64_t perSector = sectorSize / 4;
    std::uint64_t size = FWritten;
    // Never left in the mini stream: the rewrite keeps no mini-stream room.
    if (size < FHeader.ulMiniSectorCutoff()) {
        // These zeros count as contents, because the size decides where readers look for a stream.
        // With a cutoff of 4096, a stream of 100 bytes gets 3996 zeros and is recorded as 4096
        // bytes long.
        WriteZeros(out, FHeader.ulMiniSectorCutoff() - size);
        size = FHeader.ulMiniSectorCutoff();
    }
    if (size % sectorSize != 0) WriteZeros(out, sectorSize - size % sectorSize);  // padding, not contents

    // C is the number of sectors already written and so also the first sector of the new stream; N
    // is the number of sectors it fills. The size is at least the cutoff here, so subtracting one
    // cannot wrap.
    const std::uint64_t C = FAT.Count();
    const std::uint64_t N = ((size - 1) >> FHeader.uSectorShift()) + 1;
    // The sector after the stream (C + N) is kept free, so the stream's chain
    // holds exactly the sectors its size covers.
    std::uint64_t D = 0, F = 0;
    // The FAT also has to describe its own sectors and the DIFAT's, so both counts are raised
    // until they agree. If C + N is 127 with 128 entries a sector, T is 128 and one FAT sector
    // seems enough, but that sector is the 129th, so F becomes 2. The counts never shrink, so the
    // loop ends.
    for (;;) {
        const std::uint64_t T = C + N + 1 + D;
        F = CeilDiv(T, perSector);
        for (;;) {
            const std::uint64_t f = CeilDiv(T + F, perSector);
            if (f == F) break;
            F = f;
        }
        // The header lists 109 FAT sectors, and each DIFAT sector lists one less than its number
        // of slots because the last is a link. 110 FAT sectors therefore need one DIFAT sector.
        const std::uint64_t d = F <= HeaderDifEntries ? 0 : CeilDiv(F - HeaderDifEntries, perSector - 1);
        if (d == D) break;
        D = d;
    }
    // The first FAT sector. The end of the document is laid out as the stream, one free sector, D
    // DIFAT sectors and F FAT sectors.
    const std::uint64_t S = C + N + 1 + D;
    if (S + F >= DIFSECT) throw EExcelException(ErrInternal);
    FHeader.SetcsectFat(static_cast<std::uint32_t>(F));
    FHeader.SetcsectDif(static_cast<std::uint32_t>(D));
    FHeader.SetsectDifStart(D > 0 ? static_cast<std::uint32_t>(C + N + 1) : ENDOFCHAIN);

    // The stream's directory entry.
    DIR->SetSectStart(static_cast<std::uint32_t>(C));
    DIR->SetulSize(size);
    std::uint8_t entry[DirEntrySize];
    DIR->Save(entry);
    // Goes back into a directory sector already written and replaces this one entry; its tree
    // links were taken over when the sector was copied.
    out.SetPosition(FDIRStartPos);
    out.Write(entry, DirEntrySize);

    // Header with the first 109 FAT sector numbers.
    FHeader.Save(out);
    std::uint8_t difat[HeaderDifBytes];
    // Unused slots must read as free sectors, which is the value with all bits set.
    std::memset(difat, 0xFF, sizeof difat);
    for (std::uint64_t i = 0; i < std::min<std::uint64_t>(F, HeaderDifEntries); ++i)
        SetCardinal(difat, 4 * i, static_cast<std::uint32_t>(S + i));
    out.Write(difat, HeaderDifBytes);

    // The free sector after the stream, written as zeros.
    out.SetPosition(FHeader.SectToStPos(static_cast<std::uint32_t>(C + N)));
    // Ends exactly where the first DIFAT sector belongs. The DIFAT and FAT writes below rely on
    // this and follow on without another seek.
    WriteZeros(out, sectorSize);

    // DIFAT sectors: the FAT sector numbers beyond the header's 109.
    std::vector<std::uint8_t> sector(sectorSize);
    for (std::uint64_t j = 0; j < D; ++j) {
        std::fill(sector.begin(), sector.end(), 0xFF);
        // The first FAT sector this DIFAT sector lists: with 128 slots, DIFAT sector 0 starts at
        // 109 and sector 1 at 236.
        const std::uint64_t first = HeaderDifEntries + j * (perSector - 1);
        const std::uint64_t count = std::min<std::uint64_t>(perSector - 1, F - first);
        for (std::uint64_t i = 0; i < count; ++i)
            SetCardinal(sector.data(), 4 * i, static_cast<std::uint32_t>(S + first + i));
        // DIFAT sector j lies at C + N + 1 + j, so its successor is one further on.
        SetCardinal(sector.data(), 4 * (perSector - 1),
                    j + 1 < D ? static_cast<std::uint32_t>(C + N + 2 + j) : FREESECT);
        out.Write(sector.data(), sectorSize);
    }

    // The FAT itself.
    std::vector<std::uint32_t> fat = std::move(FAT.Entries());
    fat.reserve(static_cast<std::size_t>(F * perSector));
    // The entries are added in the order the sectors lie in the document, since an entry's index
    // is its sector number. With C = 20, N = 10 and 512-byte sectors, entries 20 to 28 link to 21
    // to 29, 29 ends the chain, 30 is free, 31 marks the FAT's own sector and the rest up to 127
    // are free.
    for (std::uint64_t i = 0; i + 1 < N; ++i) fat.push_back(static_cast<std::uint32_t>(C + i + 1));
    fat.push_back(ENDOFCHAIN);
    fat.push_back(FREESECT);
    fat.insert(fat.end(), static_cast<std::size_t>(D), DIFSECT);
    fat.insert(fat.end(), static_cast<std::size_t>(F), FATSECT);
    // Fills the last FAT sector, so the table takes up exactly F sectors when written.
    fat.resize(static_cast<std::size_t>(F * perSector), FREESECT);
    std::vector<std::uint8_t> bytes(fat.size() * 4);
    for (std::size_t i = 0; i < fat.size(); ++i) SetCardinal(bytes.data(), 4 * i, fat[i]);
    out.Write(bytes.data(), bytes.size());
}

}  // namespace qor
