/*
 * Holds one workbook in memory: reads it from a compound file, a template store or raw bytes,
 * edits its sheets, cells, pictures, comments and formats, and writes it back as a workbook or as
 * delimited text. Loading builds a separate TWorkbook and swaps it in on success, together with
 * FOtherStreams, the rest of the container, which saving wraps around the workbook stream again.
 * Edits fetch the sheet numbered FActiveSheet, check 1-based arguments and hand 0-based ones to
 * the sheet objects; with no worksheet active, many of them do nothing or give a neutral value. A
 * workbook must be loaded or connected first, since Book() throws without one.
 */
#include "spreadsheet/file/WorkbookFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/Resources.h"
#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/Messages.h"
#include "spreadsheet/file/NumberFormat.h"
#include "spreadsheet/storage/CompoundDocument.h"

namespace qor {

namespace {

// Key of the resource whose bytes NewFile loads as its starting workbook.
constexpr char TemplateResource[] = "ZUDORORIDODAZEROZO";

// Cuts units up to U+0020 from both ends, so tabs and line breaks go as well as spaces, while a
// no-break space (U+00A0) stays. The result is a view into the caller's text and must not outlive
// it; a text of blanks alone gives an empty view.
std::u16string_view Trim(std::u16string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] <= u' ') ++b;
    while (e > b && s[e - 1] <= u' ') --e;
    return s.substr(b, e - b);
}

// The checks below are cheap necessary conditions for the parsers' success,
// so most plain text skips them with no copies. Non-ASCII text is always
// handed on, as its UTF-8 bytes or case mappings could still match.

// The number reader wants a sign, a digit or the decimal separator first
// (a thousands separator never opens a number).
bool MayBeNumber(std::u16string_view t, char decimal) {
    // The text must not be empty, as its first unit is read without a test; StoreTyped makes sure
    // of that before the call.
    const char16_t c = t[0];
    // With ',' as the decimal separator ",5" passes on to the reader, while "(5)" is turned away
    // by its first unit.
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c >= 0x80 ||
           c == static_cast<char16_t>(static_cast<unsigned char>(decimal));
}

// TRUE or FALSE in any case; the wide upper-casing keeps the length in code
// units, so only 4 or 5 units can match.
bool IsBooleanWord(std::u16string_view t, bool& value) {
    // An empty text leaves here as well, so StoreTyped needs no emptiness test before this call.
    if (t.size() != 4 && t.size() != 5) return false;
    for (char16_t c : t)
        if (c >= 0x80) {
            // One non-ASCII unit sends the word through the full case mapping. The long s
            // (U+017F), for example, has S as its upper case, which the ASCII comparison below
            // would miss.
            const std::u16string upper = UpperCaseWide(t);
            value = upper == u"TRUE";
            return value || upper == u"FALSE";
        }
    // Compares without making a copy. Lower-case ASCII letters move down by 32, so 't' (0x74) is
    // compared as 'T' (0x54), and word has to be given in capitals.
    auto same = [&](std::u16string_view word) {
        if (t.size() != word.size()) return false;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const char16_t c = t[i] >= u'a' && t[i] <= u'z' ? static_cast<char16_t>(t[i] - 32) : t[i];
            if (c != word[i]) return false;
        }
        return true;
    };
    // The return value tells whether the text was a boolean at all; a false value alone means
    // either FALSE or no match.
    value = same(u"TRUE");
    return value || same(u"FALSE");
}

// Independent of the locale. Bytes from 128 up come back unchanged, so callers have to keep them
// away from the 128-bit set.
int AsciiUpper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : static_cast<int>(c); }

// The upper-cased ASCII first letters of the month names.
std::bitset<128> MonthInitials(const TFormatSettings& fs) {
    // English names give the set A, D, F, J, M, N, O and S. Names that are empty or start with a
    // non-ASCII byte add nothing; a text opening with a non-ASCII letter gets past MayBeDateTime
    // by its own test for units from 0x80 up.
    std::bitset<128> initials;
    for (const auto* names : {&fs.LongMonthNames, &fs.ShortMonthNames})
        for (const std::string& name : *names)
            if (!name.empty() && AsciiUpper(static_cast<unsigned char>(name[0])) < 128)
                initials.set(static_cast<std::size_t>(AsciiUpper(static_cast<unsigned char>(name[0]))));
    return initials;
}

// A date or time needs a digit and one of its separators, and opens with a
// digit or a month name.
bool MayBeDateTime(std::u16string_view t, const TFormatSettings& fs, const std::bitset<128>& Initials) {
    // A NUL separator means none is set, so it must not match a U+0000 in the text.
    auto is = [](char16_t c, char sep) {
        return sep != '\0' && c == static_cast<char16_t>(static_cast<unsigned char>(sep));
    };
    // Both marks may come in any order: "3/4" has them, "May" lacks a digit and "1234" lacks a
    // separator. The period, slash, hyphen and colon count whatever the settings say.
    bool digit = false, sep = false;
    for (char16_t c : t) {
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'.' || c == u'/' || c == u'-' || c == u':' || c >= 0x80 || is(c, fs.DateSeparator) ||
                 is(c, fs.TimeSeparator))
            sep = true;
    }
    if (!digit || !sep) return false;
    // A digit and a separator were found in different units, so the text holds at least two and
    // t[0] exists.
    const char16_t first = t[0];
    if ((first >= u'0' && first <= u'9') || first >= 0x80) return true;
    // The unit is below 0x80 here, so narrowing it loses nothing and the index stays within the
    // 128 bits.
    return Initials.test(static_cast<std::size_t>(AsciiUpper(static_cast<unsigned char>(first))));
}

// Saving to a file: the workbook goes into a new file beside the target,
// which then takes the target's name. A failure leaves the old file as it
// was, and the workbook is never held whole in memory. The file being
// replaced lends the new one its permissions (and its owner, where the
// system allows). Returns false, having written nothing, where that cannot
// be done: a target that is not a regular file (a device, a pipe) or a
// folder where no file can be made; the caller then writes in place.
class TReplacingFile {
public:
    // Order of use: Open, write through Fd(), then Commit. Destroying the object without a Commit
    // abandons the save.
    explicit TReplacingFile(const std::string& Name) : FName(Name) {}
    // After a successful Commit, FFd is -1 and FTemp is empty, so at most the lock's descriptor is
    // left to close, which lets the lock go. Otherwise the unfinished temporary file is closed and
    // unlinked here.
    ~TReplacingFile() {
        if (FFd >= 0) ::close(FFd);
        if (!FTemp.empty()) ::unlink(FTemp.c_str());
        if (FLocked >= 0) ::close(FLocked);
    }
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    // True means that Fd() is a new empty file in the target's folder. A file locked by another
    // holder raises instead of returning false, because false would send WriteFormat on to write
    // the target in place.
    bool Open() {
        std::error_code ec;
        std::filesystem::path target = FName;
        struct stat st {};
        const bool exists = ::stat(FName.c_str(), &st) == 0;
        // stat follows links, so a link to a device or a folder is judged by what it leads to.
        if (exists && !S_ISREG(st.st_mode)) return false;
        // A link to nothing yet: writing in place makes the file it names.
        struct stat link {};
        if (!exists && ::lstat(FName.c_str(), &link) == 0) return false;
        // Through a link, the file it names is replaced, not the link.
        if (exists && std::filesystem::is_symlink(target, ec)) {
            // Resolved so that the temporary file lands in the folder of the real file: rename
            // works only within one file system, and on the unresolved name it would replace the
            // link.
            target = std::filesystem::canonical(target, ec);
            if (ec) return false;
        }
        // A bare name such as "book.xls" has no parent path and means the current folder.
        const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
        std::random_device random;
        // A suffix already taken (EEXIST) gets another random one, up to eight tries. Any other
        // error ends the search at once, since a new name would not help in a folder that cannot
        // be written.
        for (int attempt = 0; attempt < 8 && FFd < 0; ++attempt) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, ".%08x.tmp", random());
            // For the target "book.xls" and a random value of 0x1a2b, the name is
            // ".book.xls.00001a2b.tmp".
            const std::string temp = (dir / ("." + target.filename().string() + suffix)).string();
            // O_EXCL makes the call fail when the name exists, even as a link, so a file already
            // there is not opened by chance. The mode 0666, less the umask, is what a target that
            // did not exist before ends up with.
            FFd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (FFd >= 0)
                FTemp = temp;
            else if (errno != EEXIST)
                return false;
        }
        if (FFd < 0) return false;
        if (exists) {
            // Held as writing it in place would hold it: a file another
            // holder has locked is in use.
            FLocked = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
            // LOCK_NB fails at once instead of waiting for the other holder. The descriptor stays
            // open until the destructor, so the lock on the old file lasts past the rename.
            if (FLocked >= 0 && ::flock(FLocked, LOCK_EX | LOCK_NB) != 0) RaiseExcel(ErrCantWriteToFile, FName);
            // Refused for another user's file: the new one then stays ours,
            // and takes no set-id bits (they would grant our rights).
            const bool owned = ::fchown(FFd, st.st_uid, st.st_gid) == 0;
            // Comes after fchown because a change of owner can clear the set-id bits. An old mode
            // of 04755 is kept whole when the ownership was taken over and becomes 0755 when it
            // was not. A failure here does not stop the save.
            const int mode = ::fchmod(FFd, st.st_mode & (owned ? 07777 : 0777));
            (void)mode;
        }
        // Commit renames onto this resolved path, while messages keep the name the caller gave.
        FTarget = target.string();
        return true;
    }
    int Fd() const { return FFd; }
    // The new file takes the target's name.
    void Commit() {
        // FFd is cleared before the close, so the destructor cannot close the same number twice.
        // The result of close counts because some write errors show up only there. FTemp is
        // cleared after the rename has worked; on failure the destructor still finds it and
        // removes the file. The rename swaps the files in one step, so a reader sees the old file
        // or the new one.
        const int fd = std::exchange(FFd, -1);
        if (::close(fd) != 0 || ::rename(FTemp.c_str(), FTarget.c_str()) != 0) RaiseExcel(ErrCantWriteToFile, FName);
        FTemp.clear();
    }

private:
    // A non-empty FTemp means there is a temporary file that the destructor must remove.
    std::string FName, FTarget, FTemp;
    int FFd = -1;
    int FLocked = -1;
};

// A setting's separator as the 16-bit unit it stands for (a byte past
// ASCII as its Latin-1 character); none when it is NUL.
char16_t SeparatorUnit(char sep) { return static_cast<char16_t>(static_cast<unsigned char>(sep)); }

// A number only where every separator stands where the settings put it: an
// optional sign; digits whose groups of three the thousands separator may
// part (the first group 1 to 3 digits, not opening with a 0); the decimal
// separator at most once, then digits; an optional exponent. Anything else
// (a separator out of place, a currency sign, a percent sign) is no number.
bool ReadPlainNumber(std::u16string_view t, const TFormatSettings& fs, double& value) {
    const char16_t decimal = SeparatorUnit(fs.DecimalSeparator);
    // The same character for both leaves no room for groups.
    const char16_t thousands = fs.ThousandSeparator == fs.DecimalSeparator ? 0 : SeparatorUnit(fs.ThousandSeparator);
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    // Collects the number in one fixed form for TryStrToFloat: no group separators, '.' for the
    // decimal separator, 'e' for the exponent. With ',' as decimal and '.' as thousands separator,
    // "-1.234,5E3" becomes "-1234.5e3".
    std::string plain;
    plain.reserve(t.size());
    std::size_t i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) plain += static_cast<char>(t[i++]);
    const std::size_t intStart = i;
    std::size_t group = 0;  // digits of the current group
    bool grouped = false;
    // With ',' as thousands separator, "1,234,567" passes. "1234,567" fails because its first
    // group has four digits, and "0,123" because of its leading 0. Text with no separators at all
    // may have any number of digits.
    while (i < t.size()) {
        if (isDigit(t[i])) {
            plain += static_cast<char>(t[i++]);
            ++group;
        } else if (thousands != 0 && t[i] == thousands) {
            // Between digits: the first group 1 to 3 digits (no leading 0),
            // every later one exactly 3.
            if (grouped ? group != 3 : (group == 0 || group > 3 || t[intStart] == u'0')) return false;
            grouped = true;
            group = 0;
            ++i;
        } else {
            break;
        }
    }
    // No separator follows the last group to trigger the test in the loop, so its length is
    // checked here: "1,23" fails.
    if (grouped && group != 3) return false;
    // Thousands separators are counted too; that is harmless because the sum is only compared with
    // 0.
    std::size_t digits = i - intStart;  // an integer part holds digits wherever it is not empty
    if (i < t.size() && decimal != 0 && t[i] == decimal) {
        plain += '.';
        ++i;
        const std::size_t fracStart = i;
        while (i < t.size() && isDigit(t[i])) plain += static_cast<char>(t[i++]);
        digits += i - fracStart;
    }
    // Digits on one side of the separator are enough: "5." and ".5" pass, while "-" and "." alone
    // do not.
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        plain += 'e';
        ++i;
        if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) plain += static_cast<char>(t[i++]);
        const std::size_t expStart = i;
        while (i < t.size() && isDigit(t[i])) plain += static_cast<char>(t[i++]);
        // "1e" and "1e+" are refused, not read as 1.
        if (i == expStart) return false;
    }
    // Any unit left over, such as the % of "5%", makes the text no number. The caller may use
    // value only when this returns true.
    return i == t.size() && TryStrToFloat(plain, value, DefaultFormatSettings());
}

// The run-time library writes minutes as "n"; sheets write them as "m".
std::u16string ToSheetDateFormat(std::u16string_view f) {
    // Letters inside double quotes are literal text and stay: h:nn "noon" becomes h:mm "noon".
    std::u16string r(f);
    bool quoted = false;
    for (char16_t& c : r) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'n' || c == u'N'))
            c = static_cast<char16_t>(c == u'n' ? u'm' : u'M');
    }
    return r;
}

}  // namespace

// aAdapter may be null; files are then opened by the name given and Save writes format 0 alone.
// FMonthInitials is computed from FFormatSettings, so the class has to declare FFormatSettings
// first: members are set in the order of declaration, not in the order of this list.
TXLSFile::TXLSFile(TXLSAdapter* aAdapter, bool aAllowOverwritingFiles)
    : FAdapter(aAdapter),
      FAllowOverwritingFiles(aAllowOverwritingFiles),
      FFormatSettings(CurrentFormatSettings()),
      FMonthInitials(MonthInitials(FFormatSettings)) {
    // The 0-based bounds that column offsets and CellCount work with: the whole sheet until
    // SetBounds narrows them to the columns of a name.
    FirstColumn = 0;
    LastColumn = MaxRecordColumn;
}

TXLSFile::~TXLSFile() = default;

void TXLSFile::SetFormatSettings(const TFormatSettings& fs) {
    // The month initials are derived from the settings and change with them; stale ones would make
    // MayBeDateTime turn away dates that open with a new month name.
    FFormatSettings = fs;
    FMonthInitials = MonthInitials(FFormatSettings);
}

// Replaces an open workbook with a bare one. The active sheet number and FOtherStreams are filled
// by LoadNamed, not here.
void TXLSFile::Connect() { FWorkbook = std::make_unique<TWorkbook>(); }

// From here on calls that go through Book() throw ErrNoOpenFile until the next load or Connect.
void TXLSFile::Disconnect() { FWorkbook.reset(); }

TWorkbook& TXLSFile::Book() const {
    if (!FWorkbook) throw EExcelException(ErrNoOpenFile);
    return *FWorkbook;
}

// Null when FActiveSheet lies outside the workbook or its sheet gives no TWorkSheet; callers take
// that as "no cells here". With no workbook open it throws through Book().
TWorkSheet* TXLSFile::Sheet() const {
    TWorkbook& b = Book();
    return FActiveSheet >= 1 && FActiveSheet <= b.SheetCount()
               ? b.Sheets()[static_cast<std::size_t>(FActiveSheet - 1)]->AsWorkSheet()
               : nullptr;
}

// ---- Arguments ----

void TXLSFile::CheckRow(std::int64_t Row) {
    // Callers count rows from 1 while MaxRecordRow is the last row counted from 0, hence the + 1.
    if (Row < 1 || Row > MaxRecordRow + 1) RaiseExcel(ErrInvalidRow, Row);
}

void TXLSFile::CheckCol(std::int64_t Col) {
    // The 64-bit parameter lets OffsetCol pass a sum that would not fit in 32 bits.
    if (Col < 1 || Col > MaxRecordColumn + 1) RaiseExcel(ErrInvalidCol, Col);
}

void TXLSFile::CheckArg(std::int64_t Value, const char* Name, std::int64_t First, std::int64_t Last) {
    // Both ends are allowed. Callers pass a count less one as Last, so an empty list gives the
    // range 0 to -1, which refuses all values.
    if (Value < First || Value > Last) RaiseExcel(ErrIndexOutBounds, Value, Name, First, Last);
}

// Both corners on the sheet, the second not before the first.
void TXLSFile::CheckRange(const TXlsCellRange& Range) {
    CheckRow(Range.Top);
    CheckCol(Range.Left);
    CheckRow(Range.Bottom);
    CheckCol(Range.Right);
    // Equal sides are fine: a range may be a single cell.
    if (Range.Bottom < Range.Top) RaiseExcel(ErrInvalidRow, Range.Bottom);
    if (Range.Right < Range.Left) RaiseExcel(ErrInvalidCol, Range.Right);
}

// Offsets count 1/1024 of a column's width and 1/256 of a row's height.
void TXLSFile::CheckPlace(const TImageProperties& Place) {
    CheckRange(TXlsCellRange{Place.Col1, Place.Row1, Place.Col2, Place.Row2});
    // A column offset runs from 0 to 1023, one short of the full width, while a row offset may
    // reach its full 256.
    CheckArg(Place.dx1, "dx1", 0, AnchorColUnits - 1);
    CheckArg(Place.dx2, "dx2", 0, AnchorColUnits - 1);
    CheckArg(Place.dy1, "dy1", 0, AnchorRowUnits);
    CheckArg(Place.dy2, "dy2", 0, AnchorRowUnits);
}

void TXLSFile::CheckSheetNo(std::int32_t SheetNo) const {
    const std::int32_t count = Book().SheetCount();
    if (SheetNo < 1 || SheetNo > count) RaiseExcel(ErrInvalidSheetNo, SheetNo, 1, count);
}

TWorkSheet* TXLSFile::SheetAt(std::int32_t Row, std::int32_t Col) const {
    TWorkSheet* s = Sheet();
    // Row and column are checked only when there is a worksheet. Without one the caller gets null,
    // and a bad position raises nothing.
    if (s) {
        CheckRow(Row);
        CheckCol(Col);
    }
    return s;
}

TWorkSheet* TXLSFile::SheetAtRow(std::int32_t Row) const {
    TWorkSheet* s = Sheet();
    if (s) CheckRow(Row);
    return s;
}

TWorkSheet* TXLSFile::SheetAtCol(std::int32_t Col) const {
    TWorkSheet* s = Sheet();
    if (s) CheckCol(Col);
    return s;
}

std::int32_t TXLSFile::ColOffset(std::int32_t aCol) const {
    // The inverse of OffsetCol. With FirstColumn 2, the third column, column 3 has offset 0 and
    // column 5 has offset 2; a column left of the bounds gives a negative offset.
    CheckCol(aCol);
    return aCol - FirstColumn - 1;
}

std::int32_t TXLSFile::OffsetCol(std::int32_t aColOffset) const {
    // Added in 64 bits, so a huge offset reaches CheckCol as it is and is refused instead of
    // overflowing.
    const std::int64_t col = static_cast<std::int64_t>(aColOffset) + FirstColumn + 1;
    CheckCol(col);
    return static_cast<std::int32_t>(col);
}

// ---- Loading and saving ----

void TXLSFile::LoadFromBytes(std::vector<std::uint8_t> Bytes) {
    TOle2MemoryStream mem(std::move(Bytes));
    // With no file name, LoadNamed passes its errors on unchanged.
    LoadNamed(mem, {}, false);
}

namespace {

// A file that is no compound document but starts with the BOF record of an
// older version (a bare record stream, as the oldest versions wrote) is of
// a version the engine does not read, not a damaged file.
void RefuseOlderRecordStream(TOle2Stream& Source) {
    const std::int64_t start = Source.Position();
    std::uint8_t head[4] = {};
    const std::size_t n = Source.Read(head, sizeof head);
    // The stream goes back to where it was before anything is decided, as the container reader
    // starts from the same place.
    Source.SetPosition(start);
    // Too short to hold a record header, so it is left for the container reader to judge.
    if (n < sizeof head) return;
    // A record starts with two little-endian words, its id and its size: the bytes 09 08 10 00
    // give id 0x0809 and size 16 and are refused below. A compound file starts with D0 CF, which
    // is none of the ids.
    const std::uint16_t id = GetWord(head, 0), size = GetWord(head, 2);
    const bool bof = id == 0x0009 || id == 0x0209 || id == 0x0409 || id == 0x0809;
    // The size limits narrow the match, so data that merely begins with one of these ids still
    // goes on to the container reader.
    if (bof && size >= 4 && size <= 16) throw EExcelVersionException(ErrInvalidVersion);
}

}  // namespace

// Loaded into a workbook of its own first: a file that fails leaves the
// open one as it was. Every refusal names the file it was opened by.
void TXLSFile::LoadNamed(TOle2Stream& Source, const std::string& FileName, bool Template) {
    // Declared before the container, which finishes writing into it.
    TOle2MemoryStream other;
    std::unique_ptr<TWorkbook> book;
    try {
        // Has to come before the container is opened, which would meet the bare record stream
        // first and fail with an error of its own.
        RefuseOlderRecordStream(Source);
        TOle2File ole(Source, false, FileName);
        const std::u16string stream = ole.WorkbookStreamName();
        ole.SelectStream(stream);
        book = std::make_unique<TWorkbook>();
        book->LoadFromStream(ole);
        // Copies the container into other with the workbook stream left empty, as nothing is
        // written to it before Close. What the file holds besides the workbook is thus carried
        // over to the next save, where WriteXlsTo fills the empty stream.
        ole.PrepareForWrite(other, stream, {});
        ole.Close();
    } catch (const EExcelVersionException&) {
        // Data without a name, and templates, keep the plain version message; a named file gets
        // its name added.
        if (Template || FileName.empty()) throw;
        throw EExcelVersionException(FormatMessage(ErrInFile, ErrInvalidVersion, FileName));
    } catch (Exception& e) {
        // A message that already quotes the name is left alone, so the name does not appear twice.
        const std::string quoted = "\"" + FileName + "\"";
        if (!FileName.empty() && e.Message().find(quoted) == std::string::npos)
            e.SetMessage(FormatMessage(ErrInFile, e.Message(), FileName));
        // Rethrows the caught exception itself, so its type stays and callers see the changed
        // message.
        throw;
    }
    // Reached only after the whole file was read. Workbook and leftover streams change together,
    // otherwise a save would put one file's sheets into another file's container.
    FWorkbook = std::move(book);
    FOtherStreams = other.TakeBytes();
    // A file may name an active sheet it does not have.
    const std::int32_t active = FWorkbook->ActiveSheet();
    // Turns the file's index, counted from 0, into a number counted from 1: with 5 sheets, 2
    // becomes 3, while -1 and 7 fall back to 1.
    FActiveSheet = active >= 0 && active < FWorkbook->SheetCount() ? active + 1 : 1;
    FIsFileModified = false;
}

void TXLSFile::LoadFromStream(TStream& Stream) {
    // Takes what lies between the stream's position and its end, not the whole stream. A position
    // past the end counts as nothing left.
    std::vector<std::uint8_t> bytes(
        static_cast<std::size_t>(std::max<std::int64_t>(Stream.Size() - Stream.Position(), 0)));
    if (!bytes.empty()) Stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    LoadFromBytes(std::move(bytes));
}

void TXLSFile::OpenFileAndOrSearch(const std::string& FileName, bool Search) {
    // A template store takes precedence over the disk; Search and the base path then play no part.
    if (FAdapter && FAdapter->TemplateStore()) {
        std::vector<std::uint8_t> data;
        FAdapter->TemplateStore()->GetFileData(FileName, data);
        TOle2MemoryStream mem(std::move(data));
        LoadNamed(mem, FileName, true);
        return;
    }
    // Messages get the located path, not the name as given, so they point at the file that was
    // really opened.
    const std::string path = Search && FAdapter ? LocateFile(FAdapter->BasePathToOpen(), FileName) : FileName;
    TOle2FileReader file(path);
    LoadNamed(file, path, false);
}

void TXLSFile::NewFile(std::int32_t SheetCount) {
    const std::string_view res = ResourceBytes(TemplateResource);
    TOle2MemoryStream mem(std::vector<std::uint8_t>(res.begin(), res.end()));
    LoadNamed(mem, {}, true);
    // Counts the template as one sheet and adds empty ones after it: NewFile(3) inserts two before
    // position 2. A count of 1 or less leaves the template as it is.
    if (SheetCount > 1) InsertAndCopySheets(-1, 2, SheetCount - 1);
    // Inserting sheets has set the flag, but a new file starts out as unmodified.
    FIsFileModified = false;
}

void TXLSFile::WriteXlsTo(TOle2Stream& Out) {
    // The container LoadNamed kept, with an empty workbook stream. Its contents are copied to Out,
    // and the workbook stream is written afresh.
    TOle2MemoryStream src(FOtherStreams);
    // Straight into the container: the stream starts empty there, so
    // record positions are the container stream's own.
    TOle2File ole(src);
    ole.PrepareForWrite(Out, ole.WorkbookStreamName(), {});
    // Saving passes the modified flag on but does not clear it; loading and NewFile do.
    Book().SaveToStream(ole, FIsFileModified);
    // Completes the container, so it must run before anyone takes the bytes from Out.
    ole.Close();
}

std::vector<std::uint8_t> TXLSFile::WriteXls() {
    TOle2MemoryStream out;
    WriteXlsTo(out);
    return out.TakeBytes();
}

TByteBuffer TXLSFile::WriteXlsBuffer() {
    TOle2BufferStream out;
    WriteXlsTo(out);
    return out.TakeBytes();
}

std::vector<std::uint8_t> TXLSFile::SaveToBytes() { return WriteXls(); }

void TXLSFile::WriteFormat(std::int32_t Format, const std::string& FileName, const TOnGetFileNameEvent& OnGetFileName,
                           const TOnGetOutStreamEvent& OnGetOutStream, TStream* DataStream) {
    // Indexed by Format: 0 is the workbook itself and has no delimiter, 1 to 3 are text with
    // comma, semicolon or tab. LastSaveFormat must not run past the end of this table.
    static constexpr char16_t Delims[] = {0, u',', u';', u'\t'};
    // The target is the caller's DataStream if there is one, else a stream set by OnGetOutStream,
    // else a file. A handler that leaves the stream null therefore falls through to the file.
    TStream* out = DataStream;
    std::string name = FileName;
    if (!out && OnGetOutStream) OnGetOutStream(*this, Format, out);
    auto write = [&](TStream& s) {
        if (Format == 0) {
            // Built completely before the first byte goes out, so an error while building writes
            // nothing to the stream.
            const TByteBuffer bytes = WriteXlsBuffer();
            s.WriteBuffer(bytes.Data(), static_cast<std::int64_t>(bytes.Size()));
        } else {
            SaveAsTextDelim(s, Delims[Format]);
        }
    };
    if (out) {
        write(*out);
        return;
    }
    if (OnGetFileName) OnGetFileName(*this, Format, name);
    std::error_code ec;
    // Tested after OnGetFileName, which may have changed the name. Streams have returned above and
    // are not subject to this test.
    if (!FAllowOverwritingFiles && std::filesystem::exists(name, ec)) RaiseExcel(ErrCantWriteToFile, name);
    if (Format == 0) {
        // The way a workbook normally reaches the disk. When Open returns false nothing has been
        // written, and control goes on to the in-memory path below.
        TReplacingFile file(name);
        if (file.Open()) {
            TOle2FileWriter out(file.Fd(), name);
            WriteXlsTo(out);
            // Must come before Commit, which closes the descriptor: bytes still held by the writer
            // would miss the file.
            out.Flush();
            file.Commit();
            return;
        }
    }
    // Built in memory first, so a failure leaves no half-written file.
    TByteBuffer bytes;
    // Reached by the text formats and by workbooks whose target cannot be replaced by a new file.
    if (Format == 0) {
        bytes = WriteXlsBuffer();
    } else {
        TMemoryStream m;
        write(m);
        bytes.ResizeUninitialized(static_cast<std::size_t>(m.Size()));
        // Writing left the position at the end, and reading back from there would find nothing.
        m.SetPosition(0);
        if (bytes.Size() > 0) m.ReadBuffer(bytes.Data(), static_cast<std::int64_t>(bytes.Size()));
    }
    try {
        TFileStream f(name, fmCreate);
        if (bytes.Size() > 0) f.WriteBuffer(bytes.Data(), static_cast<std::int64_t>(bytes.Size()));
    } catch (const Exception&) {
        std::filesystem::remove(name, ec);
        RaiseExcel(ErrCantWriteToFile, name);
    }
}

void TXLSFile::Save(bool, const std::string& FileName, const TOnGetFileNameEvent& OnGetFileName,
                    const TOnGetOutStreamEvent& OnGetOutStream, TStream* DataStream) {
    // Called for its check alone: with no workbook open it throws before a handler runs or a file
    // is made.
    Book();
    // Selected formats are written in ascending order; a given DataStream receives them one after
    // another.
    for (std::int32_t f = 0; f <= LastSaveFormat; ++f) {
        const bool selected =
            FAdapter ? FAdapter->SaveFormat().count(static_cast<TExcelSaveFormatNative>(f)) > 0 : f == 0;
        if (selected) WriteFormat(f, FileName, OnGetFileName, OnGetOutStream, DataStream);
    }
}

void TXLSFile::SaveAsTextDelim(TStream& Stream, char16_t Delim) {
    std::u16string text;
    // Without a worksheet both counts are 0 and nothing is written. Otherwise each line has
    // MaxCol() fields, empty cells included, so the columns line up on all rows.
    TWorkSheet* sheet = Sheet();
    const std::int32_t rows = sheet ? MaxRow() : 0;
    const std::int32_t cols = sheet ? MaxCol() : 0;
    const bool d1904 = Options1904Dates();
    for (std::int32_t r = 1; r <= rows; ++r) {
        for (std::int32_t c = 1; c <= cols; ++c) {
            if (c > 1) text += Delim;
            const TXlsCellValue v = sheet->Cells().CellList().GetValueX2(r - 1, c - 1);
            std::u16string field;
            if (v.Value.IsString()) {
                field = Utf8ToUtf16(v.Value.AsString());
            } else if (!v.Value.IsEmptyOrNull()) {
                // Numbers, dates and the like go out as their cell format shows them: 0.5 under
                // the format 0% becomes 50%. The colour the format may ask for has no place in
                // plain text and is dropped.
                const TBrvFormat fmt = GetFormatList(v.XF);
                std::uint32_t colour = 0;
                field = FormatValueText(v.Value, fmt.Format, d1904, colour, FFormatSettings);
            }
            // Quotes are needed only around a field with the delimiter, a quote or a line break in
            // it, and quotes inside are doubled: a"b becomes "a""b". A comma needs none in a
            // semicolon file.
            if (field.find_first_of(std::u16string{Delim, u'"', u'\r', u'\n'}) != std::u16string::npos) {
                std::u16string q = u"\"";
                for (char16_t ch : field) {
                    if (ch == u'"') q += u'"';
                    q += ch;
                }
                field = q + u"\"";
            }
            text += field;
        }
        text += u"\r\n";
    }
    // The text goes out as UTF-8 in a single write, with no byte order mark added here.
    const std::string utf8 = Utf16ToUtf8(text);
    if (!utf8.empty()) Stream.WriteBuffer(utf8.data(), static_cast<std::int64_t>(utf8.size()));
}

// ---- Sheets ----

// A source of 0 or less makes new empty sheets.
void TXLSFile::InsertAndCopySheets(std::int32_t CopyFrom, std::int32_t InsertBefore, std::int32_t SheetCount) {
    const std::int32_t count = Book().SheetCount();
    if (CopyFrom > 0) CheckSheetNo(CopyFrom);
    // count + 1 is allowed and puts the new sheets at the end.
    if (InsertBefore < 1 || InsertBefore > count + 1) RaiseExcel(ErrInvalidSheetNo, InsertBefore, 1, count + 1);
    CheckArg(SheetCount, "SheetCount", 0, MaxExternSheets - count);
    // Any CopyFrom of 0 or less becomes -1, which asks for empty sheets; 2 becomes 1, the second
    // sheet counted from 0. FActiveSheet keeps its number, so after an insertion before it that
    // number stands for another sheet.
    Book().InsertSheets(std::max(CopyFrom, 0) - 1, InsertBefore - 1, SheetCount);
    FIsFileModified = true;
}

void TXLSFile::ClearSheet() {
    if (TWorkSheet* s = Sheet()) {
        s->ClearValues();
        // Makes the cleared sheet the workbook's own active one too.
        SelectSheet(FActiveSheet);
        FIsFileModified = true;
    }
}

void TXLSFile::DeleteSheet(std::int32_t aSheetCount) {
    CheckSheetNo(FActiveSheet);
    // Only the sheets from the active one on can go: a larger count is
    // refused whole, not cut short, as a bad argument; a count that would
    // leave no sheet is refused for that.
    const std::int32_t left = SheetCount() - FActiveSheet + 1;
    // With 5 sheets and sheet 4 active, left is 2: a count of 2 deletes sheets 4 and 5, a count of
    // 3 is refused here.
    if (aSheetCount < 0 || aSheetCount > left)
        RaiseExcel(ErrIndexOutBounds, aSheetCount, "aSheetCount", 0, std::min(SheetCount() - 1, left));
    // Can be reached only with sheet 1 active, as otherwise left is smaller than the number of
    // sheets.
    if (aSheetCount >= SheetCount()) throw EExcelException(ErrNoVisibleSheets);
    Book().DeleteSheets(FActiveSheet - 1, aSheetCount);
    // After sheets 4 and 5 of 5 are gone, 3 remain and the active number drops from 4 to 3.
    if (FActiveSheet > SheetCount()) FActiveSheet = SheetCount();
    // The deleted sheet may have been the selected one.
    SelectSheet(FActiveSheet);
    FIsFileModified = true;
}

std::int32_t TXLSFile::SheetCount() { return Book().Globals().SheetCount(); }

// Moves two things: the workbook's own active sheet, which a load takes as its starting sheet, and
// the sheet this object works on. SetActiveSheet moves only the second.
void TXLSFile::SelectSheet(std::int32_t SheetNo) {
    CheckSheetNo(SheetNo);
    Book().SetActiveSheet(SheetNo - 1);
    FActiveSheet = SheetNo;
}

void TXLSFile::SetActiveSheet(std::int32_t Value) {
    CheckSheetNo(Value);
    // The workbook's own active sheet stays as it is, so code can walk through the sheets without
    // changing which one the file opens on.
    FActiveSheet = Value;
}

std::u16string TXLSFile::ActiveSheetName() {
    CheckSheetNo(FActiveSheet);
    return Book().Globals().GetSheetName(FActiveSheet - 1);
}

void TXLSFile::SetActiveSheetName(std::u16string_view Value) {
    CheckSheetNo(FActiveSheet);
    Book().Globals().SetSheetName(FActiveSheet - 1, Value);
    FIsFileModified = true;
}

TXlsSheetVisible TXLSFile::ActiveSheetVisible() {
    CheckSheetNo(FActiveSheet);
    return Book().Globals().SheetVisible(FActiveSheet - 1);
}

void TXLSFile::SetActiveSheetVisible(TXlsSheetVisible Value) {
    CheckSheetNo(FActiveSheet);
    // An enum cast from an integer can hold a value that has no name, so the range is checked
    // before it reaches the workbook.
    CheckArg(static_cast<std::int32_t>(Value), "ActiveSheetVisible", 0,
             static_cast<std::int32_t>(TXlsSheetVisible::sv_VeryHidden));
    Book().Globals().SetSheetVisible(FActiveSheet - 1, Value);
}

bool TXLSFile::IsWorksheet(std::int32_t index) {
    CheckSheetNo(index);
    return Book().IsWorksheet(index - 1);
}

// ---- Cells ----

TXlsCellValue TXLSFile::GetCellDataX(std::int32_t aRow, std::int32_t aColOffset) {
    // aColOffset counts from FirstColumn, not from column 1. Without a worksheet the answer is
    // empty, and the position is not checked.
    TWorkSheet* s = Sheet();
    if (!s) return {};
    const std::int32_t col = OffsetCol(aColOffset);
    CheckRow(aRow);
    return s->Cells().CellList().GetValueX2(aRow - 1, col - 1);
}

void TXLSFile::AssignCellData(std::int32_t aRow, std::int32_t aColOffset, const Variant& Value) {
    TWorkSheet* s = Sheet();
    if (!s) return;
    const std::int32_t col = OffsetCol(aColOffset);
    CheckRow(aRow);
    // The date system goes along with the value because the same day has a serial number 1462
    // lower when dates count from 1904.
    s->Cells().CellList().SetValue(aRow - 1, col - 1, Value, -1, {}, Options1904Dates());
    FIsFileModified = true;
}

void TXLSFile::AssignCellDataX(std::int32_t aRow, std::int32_t aColOffset, const TXlsCellValue& Value) {
    TWorkSheet* s = Sheet();
    if (!s) return;
    const std::int32_t col = OffsetCol(aColOffset);
    CheckRow(aRow);
    s->Cells().CellList().SetValueX2(aRow - 1, col - 1, Value, {}, Options1904Dates());
    FIsFileModified = true;
}

void TXLSFile::GetCellValueX2(std::int32_t aRow, std::int32_t aCol, TXlsCellValue& v, TRTFRunList& RTFRuns) {
    // Both results are cleared first, so a caller who reuses them finds nothing old when no
    // worksheet is active.
    v = TXlsCellValue();
    RTFRuns.clear();
    TWorkSheet* s = SheetAt(aRow, aCol);
    if (!s) return;
    s->Cells().CellList().GetValueX2(aRow - 1, aCol - 1, RTFRuns, v);
    // A run's first character counts from 0 in the cell list and from 1 for callers;
    // AssignCellValueX2 takes the 1 off again.
    for (TRTFRun& r : RTFRuns) ++r.FirstChar;
}

void TXLSFile::AssignCellValueX2(std::int32_t aRow, std::int32_t aCol, const TXlsCellValue& Value,
                                 const TRTFRunList& RTFRuns) {
    TWorkSheet* s = SheetAt(aRow, aCol);
    if (!s) return;
    // Checked before the cell changes. The numbering is that of GetFontList, which leaves index 4
    // out.
    for (const TRTFRun& r : RTFRuns) CheckArg(r.FontIndex, "FontIndex", 0, FontListCount() - 1);
    TRTFRunList runs = RTFRuns;
    // A 0 stays 0; subtracting 1 from it would wrap to 65535 in 16 bits.
    for (TRTFRun& r : runs) r.FirstChar = static_cast<std::uint16_t>(r.FirstChar > 0 ? r.FirstChar - 1 : 0);
    s->Cells().CellList().SetValueX2(aRow - 1, aCol - 1, Value, runs, Options1904Dates());
    FIsFileModified = true;
}

std::u16string TXLSFile::GetCellFormula(std::int32_t aRow, std::int32_t aCol) {
    TWorkSheet* s = SheetAt(aRow, aCol);
    return s ? s->Cells().CellList().GetFormula(aRow - 1, aCol - 1) : std::u16string();
}

void TXLSFile::SetCellFormula(std::int32_t aRow, std::int32_t aCol, const std::u16string& Formula) {
    SetCellFormulaX(aRow, aCol, Formula, Variant());
}

void TXLSFile::SetCellFormulaX(std::int32_t aRow, std::int32_t aCol, const std::u16string& Formula,
                               const Variant& Value) {
    TWorkSheet* s = SheetAt(aRow, aCol);
    if (!s) return;
    s->Cells().CellList().AssignFormulaX(aRow - 1, aCol - 1, Formula, Value, Options1904Dates(), FActiveSheet - 1);
    FIsFileModified = true;
}

void TXLSFile::StoreTyped(std::int32_t aRow, std::int32_t aCol, std::u16string_view Text, const TBrvFormat* Fm,
                          std::u16string_view DateFormat, std::u16string_view TimeFormat) {
    // The first reading that fits wins: number, then boolean, then date or time, then plain text.
    // "12" is stored as a number, "true" as a boolean, and "abc" ends up as a string.
    if (!SheetAt(aRow, aCol)) return;
    // Whatever it reads as, a text past the cell's limit is refused.
    if (Text.size() > MaxCellTextLength) RaiseExcel(ErrCellTextTooLong, aRow, aCol, Text.size(), MaxCellTextLength);
    // Only the readers get the trimmed text; what is stored as a string keeps its outer blanks.
    const std::u16string_view trimmed = Trim(Text);
    double number = 0;
    if (!trimmed.empty() && MayBeNumber(trimmed, FFormatSettings.DecimalSeparator) &&
        ReadPlainNumber(trimmed, FFormatSettings, number)) {
        SetCellValue(aRow, aCol, Variant(number));
        return;
    }
    bool truth = false;
    if (IsBooleanWord(trimmed, truth)) {
        SetCellValue(aRow, aCol, Variant(truth));
        return;
    }
    double when = 0;
    std::u16string format;
    bool hasDate = false, hasTime = false;
    if (!trimmed.empty() && MayBeDateTime(trimmed, FFormatSettings, FMonthInitials) &&
        TryParseDateTimeText(trimmed, when, format, hasDate, hasTime, DateFormat, TimeFormat, FFormatSettings)) {
        // Starts from the format given, or else from the cell's present one, and replaces just the
        // number format, so font and other settings survive.
        TBrvFormat fmt = Fm ? *Fm : GetFormatList(GetCellFormat(aRow, aCol));
        fmt.Format = ToSheetDateFormat(format);
        TXlsCellValue v;
        v.Value = Variant::FromDate(when);
        // AddFormat gives back an existing entry when an equal one is listed, so a column of dates
        // shares one format.
        v.XF = AddFormat(fmt);
        SetCellValueX(aRow, aCol, v);
        return;
    }
    // Text goes to the cell as it came, without a trip through UTF-8; a
    // half of a surrogate pair becomes U+FFFD as that trip made it.
    const bool surrogates = std::any_of(Text.begin(), Text.end(), [](char16_t c) { return (c & 0xF800) == 0xD800; });
    // Only a text with surrogates pays for the round trip; under the mask 0xF800 the units 0xD800
    // to 0xDFFF all give 0xD800. Complete pairs come back unchanged. The string is a variable of
    // its own because SetString gets a view into it.
    const std::u16string mended = surrogates ? Utf8ToUtf16(Utf16ToUtf8(Text)) : std::u16string();
    if (TWorkSheet* s = Sheet()) {
        s->Cells().CellList().SetString(aRow - 1, aCol - 1, surrogates ? std::u16string_view(mended) : Text, -1);
        FIsFileModified = true;
    }
}

void TXLSFile::SetCellString(std::int32_t aRow, std::int32_t aCol, std::u16string_view Text,
                             std::u16string_view DateFormat, std::u16string_view TimeFormat) {
    StoreTyped(aRow, aCol, Text, nullptr, DateFormat, TimeFormat);
}

void TXLSFile::SetCellString(std::int32_t aRow, std::int32_t aCol, std::u16string_view Text, const TBrvFormat& Fm,
                             std::u16string_view DateFormat, std::u16string_view TimeFormat) {
    StoreTyped(aRow, aCol, Text, &Fm, DateFormat, TimeFormat);
}

void TXLSFile::BeginBlockWrite(const TBlockCells& Cells) {
    TWorkSheet* s = Sheet();
    if (!s) return;
    TCellList& cells = s->Cells().CellList();
    // How many cells of each array over several cells the block writes.
    std::vector<const TArrayRecord*> arrays;
    std::unordered_map<const TArrayRecord*, std::size_t> written;
    // The caller supplies the walk over the cells about to be written. This pass only checks and
    // counts, so a bad position or an overlong text raises before an array has been touched.
    Cells([&](const TBlockCell& c) {
        SheetAt(c.Row, c.Col);
        if (c.TextLength > MaxCellTextLength)
            RaiseExcel(ErrCellTextTooLong, c.Row, c.Col, c.TextLength, MaxCellTextLength);
        // The counter is 0 just at the first cell of an array, so each array enters the list once.
        // The vector keeps the order in which they were met, which the map would not.
        const TArrayRecord* a = cells.ArrayOver(cells.Cell(c.Row - 1, c.Col - 1), c.Row - 1, c.Col - 1);
        if (a && written[a]++ == 0) arrays.push_back(a);
    });
    // A loop of its own, finished before the first array is dropped: a refusal here leaves all
    // arrays in place.
    for (const TArrayRecord* a : arrays) cells.CheckArrayWritten(*a, written[a]);
    for (const TArrayRecord* a : arrays) {
        cells.DropArray(*a);
        FIsFileModified = true;
    }
}

std::int32_t TXLSFile::GetCellFormat(std::int32_t aRow, std::int32_t aCol) {
    TWorkSheet* s = SheetAt(aRow, aCol);
    // GetFormatList reads this -1 as format 0.
    if (!s) return -1;
    return s->Cells().CellList().CellXF(aRow - 1, aCol - 1);
}

void TXLSFile::SetCellFormat(std::int32_t aRow, std::int32_t aCol, std::int32_t Value) {
    if (TWorkSheet* s = SheetAt(aRow, aCol)) {
        s->Cells().CellList().SetFormat(aRow - 1, aCol - 1, Value);
        FIsFileModified = true;
    }
}

std::int32_t TXLSFile::MaxRow() {
    TWorkSheet* s = Sheet();
    // The length of the row list, which can have gaps; MaxCol skips those through HasRow.
    return s ? static_cast<std::int32_t>(s->Cells().RowList().Count()) : 0;
}

std::int32_t TXLSFile::MaxCol() {
    TWorkSheet* s = Sheet();
    if (!s) return 0;
    std::int32_t m = 0;
    const TRowRecordList& rows = s->Cells().RowList();
    // Scans all rows on each call, so a loop should fetch the result once, as SaveAsTextDelim
    // does.
    for (std::size_t r = 0; r < rows.Count(); ++r)
        if (rows.HasRow(static_cast<std::int32_t>(r)))
            m = std::max<std::int32_t>(m, rows.Row(static_cast<std::int32_t>(r)).MaxCol());
    return m;
}

bool TXLSFile::IsEmptyRow(std::int32_t aRow) {
    TWorkSheet* s = SheetAtRow(aRow);
    // A row counts as filled only when it has both a cell list and a row record. Without a
    // worksheet it counts as empty.
    return !(s && s->Cells().CellList().RowCells(aRow - 1) && s->Cells().RowList().HasRow(aRow - 1));
}

std::int32_t TXLSFile::CellCount(std::int32_t aRow) {
    TWorkSheet* s = SheetAtRow(aRow);
    if (!s || static_cast<std::size_t>(aRow) > s->Cells().CellList().Count()) return 0;
    // The width of the current bounds, not the number of filled cells: columns 2 to 5, counted
    // from 0, give 4. Rows past the end of the cell list have returned 0 above.
    return LastColumn - FirstColumn + 1;
}

// A position past the row's last cell reads 0, as an empty row does.
std::int32_t TXLSFile::ColByIndex(std::int32_t Row, std::int32_t ColIndex) {
    TWorkSheet* s = SheetAtRow(Row);
    if (s) CheckArg(ColIndex, "ColIndex", 1, MaxRecordColumn + 1);
    TCellRecordList* cells = s ? s->Cells().CellList().RowCells(Row - 1) : nullptr;
    if (!cells || ColIndex < 1 || static_cast<std::size_t>(ColIndex) > cells->Count()) return 0;
    // Positions follow the column order, so the list has to be sorted before it is indexed. With
    // cells in columns 1, 4 and 9, position 2 gives column 4.
    if (!cells->Sorted()) cells->Sort();
    return (*cells)[static_cast<std::size_t>(ColIndex - 1)]->Column() + 1;
}

std::int32_t TXLSFile::ColIndexCount(std::int32_t Row) {
    TWorkSheet* s = SheetAtRow(Row);
    TCellRecordList* cells = s ? s->Cells().CellList().RowCells(Row - 1) : nullptr;
    return cells ? static_cast<std::int32_t>(cells->Count()) : 0;
}

std::int32_t TXLSFile::ColIndex(std::int32_t Row, std::int32_t Col) {
    TWorkSheet* s = SheetAt(Row, Col);
    TCellRecordList* cells = s ? s->Cells().CellList().RowCells(Row - 1) : nullptr;
    std::size_t index = 0;
    // The inverse of ColByIndex. Positions start at 1, which leaves 0 free to mean that the cell
    // does not exist.
    if (!cells || !cells->Find(Col - 1, index)) return 0;
    return static_cast<std::int32_t>(index) + 1;
}

void TXLSFile::SetBounds(std::int32_t aRangePos) {
    TNameRecordList& names = Book().Globals().Names();
    if (aRangePos < 1 || static_cast<std::size_t>(aRangePos) > names.Count())
        RaiseExcel(ErrIndexOutBounds, aRangePos, "RangePos", 1, static_cast<std::int64_t>(names.Count()));
    // The bounds stay in force for later calls with column offsets; loading another file does not
    // reset them.
    FirstColumn = names[static_cast<std::size_t>(aRangePos - 1)]->GetC1();
    LastColumn = names[static_cast<std::size_t>(aRangePos - 1)]->GetC2();
}

// ---- Rows and columns ----

std::int32_t TXLSFile::GetColumnWidth(std::int32_t aCol) {
    TWorkSheet* s = SheetAtCol(aCol);
    return s ? s->GetColWidth(aCol - 1) : 0;
}

std::int32_t TXLSFile::GetColumnWidthHiddenIsZero(std::int32_t aCol) {
    TWorkSheet* s = SheetAtCol(aCol);
    return s ? s->GetColWidth(aCol - 1, true) : 0;
}

void TXLSFile::SetColumnWidth(std::int32_t aCol, std::int32_t Value) {
    if (TWorkSheet* s = SheetAtCol(aCol)) {
        CheckArg(Value, "ColumnWidth", 0, MaxColumnWidth);
        s->SetColWidth(aCol - 1, Value);
        // Objects are placed by cells, so their coordinates depend on widths, heights and hidden
        // state. The setters for these end with this call, and a new one has to do the same.
        s->RestoreObjectCoords();
    }
}

std::int32_t TXLSFile::GetRowHeight(std::int32_t aRow) {
    TWorkSheet* s = SheetAtRow(aRow);
    return s ? s->GetRowHeight(aRow - 1) : 0;
}

std::int32_t TXLSFile::GetRowHeightHiddenIsZero(std::int32_t aRow) {
    TWorkSheet* s = SheetAtRow(aRow);
    return s ? s->GetRowHeight(aRow - 1, true) : 0;
}

void TXLSFile::SetRowHeight(std::int32_t aRow, std::int32_t Value) {
    if (TWorkSheet* s = SheetAtRow(aRow)) {
        CheckArg(Value, "RowHeight", 0, MaxRowHeight);
        s->SetRowHeight(aRow - 1, Value);
        s->RestoreObjectCoords();
    }
}

bool TXLSFile::GetColumnHidden(std::int32_t aCol) {
    TWorkSheet* s = Sheet();
    // A column off the sheet reads as not hidden, and SetColumnHidden ignores it, while the width
    // and format calls raise for it.
    return s && aCol >= 1 && aCol <= MaxRecordColumn + 1 && s->GetColHidden(aCol - 1);
}

void TXLSFile::SetColumnHidden(std::int32_t aCol, bool Value) {
    if (TWorkSheet* s = Sheet(); s && aCol >= 1 && aCol <= MaxRecordColumn + 1) {
        s->SetColHidden(aCol - 1, Value);
        s->RestoreObjectCoords();
    }
}

bool TXLSFile::GetRowHidden(std::int32_t aRow) {
    TWorkSheet* s = SheetAtRow(aRow);
    return s && s->GetRowHidden(aRow - 1);
}

void TXLSFile::SetRowHidden(std::int32_t aRow, bool Value) {
    if (TWorkSheet* s = SheetAtRow(aRow)) {
        s->SetRowHidden(aRow - 1, Value);
        s->RestoreObjectCoords();
    }
}

std::int32_t TXLSFile::GetColumnFormat(std::int32_t aCol) {
    TWorkSheet* s = SheetAtCol(aCol);
    return s ? s->GetColFormat(aCol - 1) : -1;
}

void TXLSFile::SetColumnFormat(std::int32_t aCol, std::int32_t Value) {
    if (TWorkSheet* s = SheetAtCol(aCol)) {
        // Value is an index into the workbook's format list, such as AddFormat returns.
        CheckArg(Value, "ColumnFormat", 0, FormatListCount() - 1);
        s->SetColFormat(aCol - 1, Value);
        FIsFileModified = true;
    }
}

std::int32_t TXLSFile::GetRowFormat(std::int32_t aRow) {
    TWorkSheet* s = SheetAtRow(aRow);
    return s ? s->GetRowFormat(aRow - 1) : 0;
}

void TXLSFile::SetRowFormat(std::int32_t aRow, std::int32_t Value) {
    if (TWorkSheet* s = SheetAtRow(aRow)) {
        CheckArg(Value, "RowFormat", 0, FormatListCount() - 1);
        s->SetRowFormat(aRow - 1, Value);
        FIsFileModified = true;
    }
}

std::int32_t TXLSFile::DefaultColWidth() {
    TWorkSheet* s = Sheet();
    return s ? s->DefColWidth() : 10;
}

std::int32_t TXLSFile::DefaultRowHeight() {
    TWorkSheet* s = Sheet();
    return s ? s->DefRowHeight() : DefaultRowHeightTwips;
}

bool TXLSFile::GetAutoRowHeight(std::int32_t aRow) {
    TWorkSheet* s = SheetAtRow(aRow);
    return !s || s->Cells().RowList().IsAutoRowHeight(aRow - 1);
}

void TXLSFile::SetAutoRowHeight(std::int32_t aRow, bool Value) {
    if (TWorkSheet* s = SheetAtRow(aRow)) s->Cells().RowList().AutoRowHeight(aRow - 1, Value);
}

// The workbook refuses ranges and destinations that leave the sheet; here
// each argument is checked as the caller gave it.
void TXLSFile::InsertAndCopyRows(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow, std::int32_t aCount,
                                 bool OnlyFormulas) {
    CheckSheetNo(FActiveSheet);
    CheckRow(FirstRow);
    CheckRow(LastRow);
    CheckRow(DestRow);
    CheckArg(aCount, "aCount", 0, MaxRecordRow + 1);
    // One workbook call serves rows and columns; the zeros in the column half, its count included,
    // leave columns alone. Copying rows 2 to 3 to row 5 twice passes 1, 2, 4 and 2.
    Book().InsertAndCopyRowsAndCols(FActiveSheet - 1, FirstRow - 1, LastRow - 1, DestRow - 1, aCount, 0, 0, 0, 0,
                                    OnlyFormulas);
    FIsFileModified = true;
}

void TXLSFile::InsertAndCopyCols(std::int32_t FirstCol, std::int32_t LastCol, std::int32_t DestCol, std::int32_t aCount,
                                 bool OnlyFormulas) {
    CheckSheetNo(FActiveSheet);
    CheckCol(FirstCol);
    CheckCol(LastCol);
    CheckCol(DestCol);
    CheckArg(aCount, "aCount", 0, MaxRecordColumn + 1);
    // The mirror image of InsertAndCopyRows: here the row half is all zeros.
    Book().InsertAndCopyRowsAndCols(FActiveSheet - 1, 0, 0, 0, 0, FirstCol - 1, LastCol - 1, DestCol - 1, aCount,
                                    OnlyFormulas);
    FIsFileModified = true;
}

// The deleted rows or columns must lie on the sheet.
void TXLSFile::DeleteRows(std::int32_t aRow, std::int32_t aCount) {
    CheckSheetNo(FActiveSheet);
    CheckRow(aRow);
    // The limit is what is left from aRow down: 1 for the last row, MaxRecordRow + 1, and the
    // whole sheet for row 1.
    CheckArg(aCount, "aCount", 0, MaxRecordRow + 2 - aRow);
    Book().DeleteRowsAndCols(FActiveSheet - 1, aRow - 1, aCount, 0, 0);
    FIsFileModified = true;
}

void TXLSFile::DeleteCols(std::int32_t aCol, std::int32_t aCount) {
    CheckSheetNo(FActiveSheet);
    CheckCol(aCol);
    CheckArg(aCount, "aCount", 0, MaxRecordColumn + 2 - aCol);
    Book().DeleteRowsAndCols(FActiveSheet - 1, 0, 0, aCol - 1, aCount);
    FIsFileModified = true;
}

void TXLSFile::DeleteMarkedRows(std::u16string_view Mark) {
    const std::string mark = Utf16ToUtf8(Mark);
    // Goes from the bottom up because a deletion moves the rows below it up; going down, the row
    // after a deleted one would be skipped.
    for (std::int32_t r = MaxRow(); r >= 1; --r) {
        try {
            // Only a string in column 1 that equals the mark exactly counts, letter case and
            // blanks included. Strings in a Variant are UTF-8, so the mark was converted first.
            const Variant v = GetCellValue(r, 1);
            if (v.IsString() && v.AsString() == mark) DeleteRows(r, 1);
        } catch (const Exception&) {
            // One row that cannot go does not stop the others.
        }
    }
}

void TXLSFile::MakePageBreaks(std::u16string_view Mark) {
    const std::string mark = Utf16ToUtf8(Mark);
    for (std::int32_t r = MaxRow(); r >= 1; --r) {
        try {
            // A mark in the very last row has no row after it to break before: InsertHPageBreak
            // raises, and the mark stays where it is.
            const Variant v = GetCellValue(r, 1);
            if (v.IsString() && v.AsString() == mark) {
                // The break first: a sheet full of breaks refuses it with
                // the mark still in place.
                InsertHPageBreak(r);
                // Clears the mark once its break is in place, so a second run does not find it
                // again.
                TXlsCellValue empty;
                SetCellValueX(r, 1, empty);
            }
        } catch (const Exception&) {
            // As above: the other rows still get their breaks.
        }
    }
}

// ---- Merged cells, page breaks, hyperlinks ----

// The corners may come in any order.
void TXLSFile::MergeCells(std::int32_t FirstRow, std::int32_t FirstCol, std::int32_t LastRow, std::int32_t LastCol) {
    if (TWorkSheet* s = SheetAt(FirstRow, FirstCol)) {
        // SheetAt has checked just the first corner.
        CheckRow(LastRow);
        CheckCol(LastCol);
        s->MergeCells(FirstRow - 1, FirstCol - 1, LastRow - 1, LastCol - 1);
        FIsFileModified = true;
    }
}

void TXLSFile::UnMergeCells(std::int32_t FirstRow, std::int32_t FirstCol, std::int32_t LastRow, std::int32_t LastCol) {
    if (TWorkSheet* s = SheetAt(FirstRow, FirstCol)) {
        CheckRow(LastRow);
        CheckCol(LastCol);
        s->UnMergeCells(FirstRow - 1, FirstCol - 1, LastRow - 1, LastCol - 1);
        FIsFileModified = true;
    }
}

TXlsCellRange TXLSFile::CellMergedBounds(std::int32_t aRow, std::int32_t aCol) {
    TWorkSheet* s = SheetAt(aRow, aCol);
    if (!s) return {};
    // The sheet's range counts from 0 and the caller's from 1, so all four sides move by one: rows
    // 2 to 4 become rows 3 to 5.
    return OffsetCellRange(s->CellMergedBounds(aRow - 1, aCol - 1), 1, 1);
}

TXlsCellRange TXLSFile::CellMergedList(std::int32_t index) {
    TWorkSheet* s = Sheet();
    if (!s) return {};
    // Merged ranges are numbered from 0, unlike hyperlinks, which start at 1.
    CheckArg(index, "CellMergedList", 0, s->CellMergedListCount() - 1);
    return OffsetCellRange(s->CellMergedList(index), 1, 1);
}

std::int32_t TXLSFile::CellMergedListCount() {
    TWorkSheet* s = Sheet();
    return s ? s->CellMergedListCount() : 0;
}

// A break after a row or column: the break list's line is the next row or
// column counted from 0, the same number. The last row and column have no
// next one to break before.
void TXLSFile::InsertHPageBreak(std::int32_t Row) {
    if (TWorkSheet* s = SheetAtRow(Row)) {
        if (Row > MaxRecordRow) RaiseExcel(ErrInvalidRow, Row);
        // A break after row 5 passes 5, which counted from 0 is row 6, the row it stands before.
        s->InsertHPageBreak(Row);
        FIsFileModified = true;
    }
}
void TXLSFile::InsertVPageBreak(std::int32_t Col) {
    if (TWorkSheet* s = SheetAtCol(Col)) {
        if (Col > MaxRecordColumn) RaiseExcel(ErrInvalidCol, Col);
        s->InsertVPageBreak(Col);
        FIsFileModified = true;
    }
}
void TXLSFile::DeleteHPageBreak(std::int32_t Row) {
    if (TWorkSheet* s = SheetAtRow(Row)) {
        s->DeleteHPageBreak(Row);
        FIsFileModified = true;
    }
}
void TXLSFile::DeleteVPageBreak(std::int32_t Col) {
    if (TWorkSheet* s = SheetAtCol(Col)) {
        s->DeleteVPageBreak(Col);
        FIsFileModified = true;
    }
}
bool TXLSFile::HasHPageBreak(std::int32_t Row) {
    TWorkSheet* s = SheetAtRow(Row);
    return s && s->HasHPageBreak(Row);
}
bool TXLSFile::HasVPageBreak(std::int32_t Col) {
    TWorkSheet* s = SheetAtCol(Col);
    return s && s->HasVPageBreak(Col);
}

std::int32_t TXLSFile::HyperLinkCount() {
    TWorkSheet* s = Sheet();
    return s ? static_cast<std::int32_t>(s->HLinks().Count()) : 0;
}

// The calls that take a hyperlink number get their record here. Without a worksheet the count is
// 0, so any number raises. The reference is to the list's own record: changes through it take
// effect at once, and it must not be used after the record is deleted.
THLinkRecord& TXLSFile::Link(std::int32_t HyperLinkIndex) const {
    TWorkSheet* s = Sheet();
    const std::int32_t count = s ? static_cast<std::int32_t>(s->HLinks().Count()) : 0;
    if (HyperLinkIndex < 1 || HyperLinkIndex > count)
        RaiseExcel(ErrIndexOutBounds, HyperLinkIndex, "HyperLinkIndex", 1, count);
    return *s->HLinks()[static_cast<std::size_t>(HyperLinkIndex - 1)];
}

THyperLink TXLSFile::GetHyperLink(std::int32_t HyperLinkIndex) { return Link(HyperLinkIndex).GetProperties(); }

void TXLSFile::SetHyperLink(std::int32_t HyperLinkIndex, const THyperLink& value) {
    Link(HyperLinkIndex).SetProperties(value);
}

TXlsCellRange TXLSFile::GetHyperLinkCellRange(std::int32_t HyperLinkIndex) {
    return OffsetCellRange(Link(HyperLinkIndex).GetCellRange(), 1, 1);
}

void TXLSFile::SetHyperLinkCellRange(std::int32_t HyperLinkIndex, const TXlsCellRange& CellRange) {
    THLinkRecord& link = Link(HyperLinkIndex);
    CheckRange(CellRange);
    link.SetCellRange(OffsetCellRange(CellRange, -1, -1));
}

void TXLSFile::AddHyperLink(const TXlsCellRange& CellRange, const THyperLink& value) {
    TWorkSheet* s = Sheet();
    if (!s) return;
    CheckRange(CellRange);
    CheckArg(static_cast<std::int32_t>(value.LinkType), "LinkType", 0,
             static_cast<std::int32_t>(THyperLinkType::hl_CurrentWorkbook));
    s->HLinks().Add(THLinkRecord::CreateNew(OffsetCellRange(CellRange, -1, -1), value));
}

void TXLSFile::DeleteHyperLink(std::int32_t HyperLinkIndex) {
    // Called for its check alone. Once it returns, a worksheet is known to be active, so the next
    // line can use Sheet() without a null test.
    Link(HyperLinkIndex);
    Sheet()->HLinks().Delete(static_cast<std::size_t>(HyperLinkIndex - 1));
}

// ---- Pictures and comments ----

namespace {

// Only the corners move; the offsets within a cell start at 0 on both sides.
TImageProperties ZeroBased(const TImageProperties& p) {
    TImageProperties z = p;
    --z.Col1;
    --z.Row1;
    --z.Col2;
    --z.Row2;
    return z;
}

// Anything but the first two kinds gives 3, values outside the enum included.
std::uint16_t AnchorFlag(TBrvAnchorType Anchor) {
    return Anchor == at_MoveAndResize ? 0 : Anchor == at_MoveAndDontResize ? 2 : 3;
}

}  // namespace

void TXLSFile::BeginSheet() {
    // Builds the index that leads from a row, counted from 1, to the drawings there. Without a
    // worksheet it stays empty.
    RowPictures.Clear();
    if (TWorkSheet* s = Sheet())
        for (std::int32_t i = 0; i < s->DrawingCount(); ++i) RowPictures.Add(s->Drawing().DrawingRow(i) + 1, i);
}

std::int32_t TXLSFile::PictureIndex(TWorkSheet& s, std::int32_t Row, std::int32_t aPos) {
    // A Row of 0 or less makes aPos the drawing's number on the whole sheet; otherwise aPos counts
    // from 0 among the pictures of that row. If drawings 0 and 3 are in row 7, then row 7 with
    // position 1 gives 3.
    if (Row <= 0) {
        CheckArg(aPos, "aPos", 0, s.DrawingCount() - 1);
        return aPos;
    }
    CheckRow(Row);
    // Rebuilt on every use: pictures added, removed or moved since
    // BeginSheet must not be reached through stale indexes.
    BeginSheet();
    const TCommentRowPos& items = RowPictures.RowItems(Row);
    CheckArg(aPos, "aPos", 0, static_cast<std::int64_t>(items.Count()) - 1);
    return items[static_cast<std::size_t>(aPos)];
}

std::int32_t TXLSFile::GetPicturesCount(std::int32_t Row) {
    TWorkSheet* s = Sheet();
    if (!s) return 0;
    if (Row > 0) CheckRow(Row);
    if (Row <= 0) return s->DrawingCount();
    BeginSheet();
    return static_cast<std::int32_t>(RowPictures.RowItems(Row).Count());
}

std::u16string TXLSFile::GetPictureName(std::int32_t Row, std::int32_t aPos) {
    TWorkSheet* s = Sheet();
    // The -1 stands for a missing worksheet; a bad position does not come back as -1 but raises in
    // PictureIndex.
    const std::int32_t i = s ? PictureIndex(*s, Row, aPos) : -1;
    return i >= 0 ? s->Drawing().DrawingName(i) : std::u16string();
}

void TXLSFile::AssignPicture(std::int32_t Row, std::int32_t aPos, const std::vector<std::uint8_t>& Pic,
                             TXlsImgTypes PicType) {
    TWorkSheet* s = Sheet();
    const std::int32_t i = s ? PictureIndex(*s, Row, aPos) : -1;
    if (i < 0) return;
    s->Drawing().AssignDrawing(i, Pic, PicType);
    FIsFileModified = true;
}

void TXLSFile::AssignPicture(std::int32_t Row, std::int32_t aPos, const std::vector<std::uint8_t>& Pic,
                             TXlsImgTypes PicType, const TImageProperties& Props, TBrvAnchorType Anchor) {
    // Resolved once: new data must not move the picture to another slot.
    TWorkSheet* s = Sheet();
    const std::int32_t i = s ? PictureIndex(*s, Row, aPos) : -1;
    if (i < 0) return;
    s->Drawing().AssignDrawing(i, Pic, PicType);
    // Row 0 makes i count as the number on the whole sheet, so the call reaches the same picture.
    AssignPictureProperties(0, i, Props, Anchor);
}

void TXLSFile::AssignPictureProperties(std::int32_t Row, std::int32_t aPos, const TImageProperties& Props,
                                       TBrvAnchorType Anchor) {
    TWorkSheet* s = Sheet();
    const std::int32_t i = s ? PictureIndex(*s, Row, aPos) : -1;
    if (i < 0) return;
    // Must come before the casts below, which would wrap a value out of range without notice:
    // 65536 would become 0.
    CheckPlace(Props);
    const TImageProperties p = ZeroBased(Props);
    auto w = [](std::int32_t v) { return static_cast<std::uint16_t>(v); };
    s->SetAnchor(i, TClientAnchor{AnchorFlag(Anchor), w(p.Col1), w(p.dx1), w(p.Row1), w(p.dy1), w(p.Col2), w(p.dx2),
                                  w(p.Row2), w(p.dy2)});
    FIsFileModified = true;
}

void TXLSFile::GetPicture(std::int32_t Row, std::int32_t aPos, TStream* Pic, TXlsImgTypes& PicType,
                          TPictureAnchor& Anchor) {
    // Set first, so the caller gets an empty anchor and an unknown type when no worksheet is
    // active.
    Anchor = TPictureAnchor();
    PicType = xli_Unknown;
    TWorkSheet* s = Sheet();
    const std::int32_t i = s ? PictureIndex(*s, Row, aPos) : -1;
    if (i < 0) return;
    const std::vector<std::uint8_t> bytes = s->Drawing().GetDrawing(i, PicType);
    // Pic may be null when the caller wants only the type and the place.
    if (Pic && !bytes.empty()) Pic->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    const TClientAnchor a = s->Drawing().GetAnchor(i);
    // The reverse of ZeroBased: corners count from 1 again, offsets stay as they are.
    Anchor = {a.Flag, a.Col1 + 1, a.Dx1, a.Row1 + 1, a.Dy1, a.Col2 + 1, a.Dx2, a.Row2 + 1, a.Dy2};
}

void TXLSFile::DeleteImage(std::int32_t Index) {
    TWorkSheet* s = Sheet();
    if (!s) return;
    // Index counts over the whole sheet, like aPos with a Row of 0.
    if (Index < 0 || Index >= s->DrawingCount())
        RaiseExcel(ErrIndexOutBounds, Index, "ImageIndex", 0, s->DrawingCount() - 1);
    s->Drawing().DeleteImage(Index);
    FIsFileModified = true;
}

void TXLSFile::ClearImage(std::int32_t Index) {
    TWorkSheet* s = Sheet();
    if (!s) return;
    if (Index < 0 || Index >= s->DrawingCount())
        RaiseExcel(ErrIndexOutBounds, Index, "ImageIndex", 0, s->DrawingCount() - 1);
    s->Drawing().ClearImage(Index);
    FIsFileModified = true;
}

void TXLSFile::AddImage(const std::vector<std::uint8_t>& Data, TXlsImgTypes DataType,
                        const TImageProperties& Properties, TBrvAnchorType Anchor) {
    TWorkSheet* s = Sheet();
    if (!s) return;
    CheckPlace(Properties);
    // Both tests rely on the order of the enumerators; a new one outside these ends is refused
    // until the ends are moved.
    CheckArg(static_cast<std::int32_t>(DataType), "DataType", xli_Emf, xli_Bmp);
    CheckArg(static_cast<std::int32_t>(Anchor), "Anchor", at_MoveAndResize, at_DontMoveAndDontResize);
    s->AddImage(Data, DataType, ZeroBased(Properties), Anchor);
    FIsFileModified = true;
}

TNoteRecord* TXLSFile::RowNote(std::int32_t Row, std::int32_t aPos) const {
    TWorkSheet* s = SheetAtRow(Row);
    if (!s) return nullptr;
    TNoteRecordList* notes = s->Notes().RowNotes(Row - 1);
    const std::int64_t count = notes ? static_cast<std::int64_t>(notes->Count()) : 0;
    // Also covers a row without comments: its count is 0, every position raises, and so notes
    // cannot be null on the next line.
    CheckArg(aPos, "aPos", 0, count - 1);
    // Sorted on each use, so the same aPos leads to the same comment as long as the row's comments
    // do not change.
    notes->Sort();
    return (*notes)[static_cast<std::size_t>(aPos)];
}

std::int32_t TXLSFile::GetCommentsCount(std::int32_t Row) {
    TWorkSheet* s = SheetAtRow(Row);
    TNoteRecordList* notes = s ? s->Notes().RowNotes(Row - 1) : nullptr;
    return notes ? static_cast<std::int32_t>(notes->Count()) : 0;
}

std::u16string TXLSFile::GetComment(std::int32_t Row, std::int32_t aPos) {
    TNoteRecord* n = RowNote(Row, aPos);
    return n ? n->GetText() : std::u16string();
}

// A row without comments reads column 1 whatever the position.
std::int32_t TXLSFile::GetCommentColumn(std::int32_t Row, std::int32_t aPos) {
    // Tested first because RowNote would raise for a row without comments.
    if (GetCommentsCount(Row) == 0) return 1;
    TNoteRecord* n = RowNote(Row, aPos);
    return n ? n->Column() + 1 : 1;
}

void TXLSFile::AssignComment(std::int32_t Row, std::int32_t aPos, const std::u16string& Comment) {
    TNoteRecord* n = RowNote(Row, aPos);
    if (!n) return;
    // Asked before anything changes; the second argument tells whether a text will remain.
    Sheet()->Notes().CheckEdit(*n, !Comment.empty());
    // An empty text deletes the comment. RowNote has sorted the list, so aPos still points at the
    // same record, and n must not be used after the deletion.
    if (Comment.empty())
        Sheet()->Notes().DeleteNote(Row - 1, static_cast<std::size_t>(aPos));
    else
        n->SetText(Comment);
    FIsFileModified = true;
}

std::u16string TXLSFile::GetCellComment(std::int32_t Row, std::int32_t Col) {
    TWorkSheet* s = SheetAt(Row, Col);
    TNoteRecord* n = s ? s->Notes().Note(Row - 1, Col - 1) : nullptr;
    return n ? n->GetText() : std::u16string();
}

void TXLSFile::SetCellComment(std::int32_t Row, std::int32_t Col, const std::u16string& Value,
                              const TImageProperties& Properties) {
    TWorkSheet* s = SheetAt(Row, Col);
    if (!s) return;
    // One positive corner is enough to count as a given place, and CheckPlace then wants all four
    // to be valid.
    const bool placed = Properties.Row1 > 0 || Properties.Col1 > 0 || Properties.Row2 > 0 || Properties.Col2 > 0;
    if (placed) CheckPlace(Properties);
    TNoteRecordList* notes = s->Notes().RowNotes(Row - 1);
    std::size_t at = 0;
    // A comment already there only has its text changed or is deleted; Properties is checked but
    // not applied to its box.
    if (notes && notes->Find(Col - 1, at)) {
        s->Notes().CheckEdit(*(*notes)[at], !Value.empty());
        if (Value.empty())
            s->Notes().DeleteNote(Row - 1, at);
        else
            (*notes)[at]->SetText(Value);
        FIsFileModified = true;
        return;
    }
    // There is no comment to remove, so the file does not count as modified.
    if (Value.empty()) return;
    // No place given (no corner past 0, the lowest number included): a box
    // to the right of the cell.
    TImageProperties p = placed ? ZeroBased(Properties) : Properties;
    if (!placed) {
        // The corners here count from 0. For row 10, column 3 the box gets rows 8 to 12 and
        // columns 3 to 5: it starts one row above the cell, in the next column. For row 1 the top
        // stays at 0, and at the right edge both columns stop at MaxRecordColumn.
        p.Row1 = std::max(Row - 2, 0);
        p.Row2 = p.Row1 + 4;
        p.Col1 = std::min(Col, MaxRecordColumn);
        p.Col2 = std::min(Col + 2, MaxRecordColumn);
    }
    s->AddNewComment(Row - 1, Col - 1, Value, p);
    FIsFileModified = true;
}

// ---- Formats, fonts, palette, names, options ----

std::int32_t TXLSFile::AddFormat(const TBrvFormat& Fmt) {
    TWorkbookGlobals& g = Book().Globals();
    // Handed over on each use, because a load puts a new workbook in place that has not been given
    // these settings yet.
    g.Formats().SetFormatSettings(&FFormatSettings);
    std::unique_ptr<TXFRecord> xf = TXFRecord::CreateFromFormat(Fmt, g.Fonts(), g.Formats());
    std::int32_t index = -1;
    // An equal format is reused, so the list does not grow each time a cell is given the same
    // look.
    if (g.XF().FindFormat(*xf, index)) return index;
    return static_cast<std::int32_t>(g.XF().Add(std::move(xf)));
}

std::int32_t TXLSFile::FormatListCount() { return static_cast<std::int32_t>(Book().Globals().XF().Count()); }

TBrvFormat TXLSFile::GetFormatList(std::int32_t index) {
    TWorkbookGlobals& g = Book().Globals();
    if (g.XF().Count() == 0) return {};
    // An index off the list, the -1 of GetCellFormat included, reads as format 0.
    if (index < 0 || static_cast<std::size_t>(index) >= g.XF().Count()) index = 0;
    g.Formats().SetFormatSettings(&FFormatSettings);
    return g.XF()[static_cast<std::size_t>(index)]->BrvFormat(g.Fonts(), g.Formats());
}

std::int32_t TXLSFile::AddFont(const TBrvFont& Fmt) { return Book().Globals().Fonts().AddFont(Fmt); }

// One more than the stored fonts because index 4 is left out of the numbering: five fonts have the
// indexes 0, 1, 2, 3 and 5, so valid indexes stay below 6.
std::int32_t TXLSFile::FontListCount() { return static_cast<std::int32_t>(Book().Globals().Fonts().Count()) + 1; }

TBrvFont TXLSFile::GetFontList(std::int32_t index) {
    TFontRecordList& fonts = Book().Globals().Fonts();
    if (fonts.Count() == 0) return {};
    // Indexes above 4 are one ahead of the list: 5 is stored at 4. The unused index 4 and anything
    // off the list read as the first font.
    std::int32_t i = index == 4 ? 0 : index > 4 ? index - 1 : index;
    if (i < 0 || static_cast<std::size_t>(i) >= fonts.Count()) i = 0;
    return fonts[static_cast<std::size_t>(i)]->BrvFont();
}

std::uint32_t TXLSFile::GetColorPalette(std::int32_t index) {
    CheckArg(index, "ColorPalette", 1, PaletteSize);
    return Book().Globals().ColorPalette(index - 1);
}

void TXLSFile::SetColorPalette(std::int32_t index, std::uint32_t Value) {
    CheckArg(index, "ColorPalette", 1, PaletteSize);
    Book().Globals().SetColorPalette(index - 1, Value);
}

std::vector<bool> TXLSFile::GetUsedPaletteColors() {
    TWorkbookGlobals& g = Book().Globals();
    return g.XF().GetUsedColors(PaletteSize + 1, g.Fonts());
}

std::int32_t TXLSFile::GetExcelNameCount() { return Book().Globals().DefinedNameCount(); }

std::u16string TXLSFile::GetRangeName(std::int32_t index) {
    CheckArg(index, "RangeIndex", 1, GetExcelNameCount());
    return Book().Globals().DefinedName(index - 1);
}

// A sheet index of 0 makes a name of the workbook.
void TXLSFile::AddRange(const TXlsNamedRange& NamedRange) {
    TWorkSheet* s = Sheet();
    // A name for the whole workbook needs an active worksheet too, since the sheet's cell list
    // goes along with it.
    if (!s) return;
    if (NamedRange.NameSheetIndex != 0) CheckSheetNo(NamedRange.NameSheetIndex);
    TXlsNamedRange r = NamedRange;
    // Sheet 1 becomes 0, and the 0 of a workbook name becomes -1.
    r.NameSheetIndex -= 1;
    Book().Globals().AddName(r, &s->Cells().CellList());
}

bool TXLSFile::Options1904Dates() { return Book().Globals().Is1904(); }
void TXLSFile::SetOptions1904Dates(bool Value) { Book().Globals().SetIs1904(Value); }

bool TXLSFile::ShowGridLines() {
    TWorkSheet* s = Sheet();
    return !s || s->ShowGridLines();
}

void TXLSFile::SetShowGridLines(bool Value) {
    if (TWorkSheet* s = Sheet()) s->SetShowGridLines(Value);
}

}  // namespace qor
