/*
 * Keeps the books a workbook refers to and the table of sheet references that point into them. A
 * reference is an index into FExternRefs; its entry holds a book's position in FSupBooks and a
 * first and last sheet. While loading, external names and cache records attach to the book added
 * last, so records must arrive in file order. Lookups that find no fitting entry append one, and
 * inserting or deleting sheets rewrites entries in place, so indexes handed out earlier stay valid
 * until Clear.
 */
#include "spreadsheet/records/References.h"

#include "spreadsheet/file/Messages.h"

namespace qor {

namespace {

// These marks stand in the second word of a 4-byte SUPBOOK, where a book with a name has that
// name's character count.
constexpr std::uint16_t LocalBookMark = 0x0401;
constexpr std::uint16_t AddInBookMark = 0x3A01;

[[noreturn]] void IndexOutOfRange(std::int64_t index, const char* property, std::int64_t count) {
    RaiseExcel(ErrIndexOutBounds, index, property, 0, count - 1);
}

// Reads the string with a 16-bit count at pos of the record data, moving pos
// behind it; a string running past the data raises "Error reading record".
std::u16string ReadBookString(const TBaseRecord& r, std::size_t& pos) {
    // Even an empty string takes three bytes, its 16-bit count and its option byte.
    if (pos + 3 > r.DataSize()) RaiseExcel(ErrReadingRecord);
    std::uint64_t size = 0;
    std::u16string text;
    ReadStr(true, r.Data(), pos, size, text, 0, false, r.DataSize());
    pos += static_cast<std::size_t>(size);
    return text;
}

std::int32_t CheckedSheetCount(std::int64_t value) {
    // Callers add in 64 bits and pass the sum here, so it cannot overflow before it is checked.
    // Negative sums, from deleting more sheets than there are, raise too.
    if (value < 0 || value > MaxExternSheets) RaiseExcel(ErrTooManyEntries, value, MaxExternSheets);
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::u16string QuotedSheetPrefix(std::u16string_view Text) {
    std::u16string out = u"'";
    for (const char16_t c : Text) {
        // A quote inside the name is doubled so that it does not end the quoted part: O'Neil
        // becomes 'O''Neil'!.
        if (c == u'\'') out += u'\'';
        out += c;
    }
    return out + u"'!";
}

std::u16string DecodeFileName(std::u16string_view s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        switch (c) {
            case 0x01:
                if (i + 1 < s.size()) {
                    ++i;
                    if (s[i] == u'@') {
                        out += u"\\\\";
                    } else {
                        out += s[i];
                        out += u":\\";
                    }
                }
                break;
            case 0x02:
            case 0x03:
                out += u'\\';
                break;
            case 0x04:
                out += u"..\\";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

// ---- TExternNameRecord ----

std::int32_t TExternNameRecord::NameLength() const {
    // The length is the byte at offset 6, so seven bytes must be there.
    if (DataSize() < 7) RaiseExcel(ErrReadingRecord);
    return Data()[6];
}

std::u16string TExternNameRecord::Name() const {
    const std::int32_t len = NameLength();
    if (DataSize() < 8) RaiseExcel(ErrReadingRecord);
    const bool wide = (Data()[7] & 1) != 0;
    const std::size_t bytes = static_cast<std::size_t>(len) * (wide ? 2 : 1);
    // Tested before any character is read, because the length comes from the file: 5 wide
    // characters need 8 + 10 = 18 bytes.
    if (8 + bytes > DataSize()) RaiseExcel(ErrReadingRecord);
    std::u16string name;
    name.reserve(static_cast<std::size_t>(len));
    for (std::int32_t i = 0; i < len; ++i)
        name += wide ? static_cast<char16_t>(GetWord(Data(), 8 + 2 * static_cast<std::size_t>(i)))
                     : static_cast<char16_t>(Data()[8 + i]);
    return name;
}

// ---- TSupBookRecord ----

std::unique_ptr<TSupBookRecord> TSupBookRecord::CreateEmpty(std::int32_t SheetCount) {
    // Exactly four bytes, the sheet count and the mark, because IsLocal tests the size as well as
    // the mark.
    TRecordData data(4);
    SetWord(data.data(), 0, static_cast<std::uint16_t>(SheetCount));
    SetWord(data.data(), 2, LocalBookMark);
    return std::make_unique<TSupBookRecord>(xlr_SUPBOOK, std::move(data));
}

// The mark alone is not enough: in a book with a name this word is the name's length, and 1025
// characters would give the same value. Such a record is longer than four bytes.
bool TSupBookRecord::IsLocal() const { return DataSize() == 4 && GetWord(Data(), 2) == LocalBookMark; }

bool TSupBookRecord::IsAddIn() const { return DataSize() == 4 && GetWord(Data(), 2) == AddInBookMark; }

std::int32_t TSupBookRecord::SheetCountInBook() const { return DataSize() < 2 ? 0 : GetWord(Data(), 0); }

std::u16string TSupBookRecord::BookName() const {
    // Local and add-in books hold no name, and a record under four bytes has no room for one. A
    // 4-byte record with another mark goes on and raises in ReadBookString.
    if (DataSize() <= 4 && (IsLocal() || IsAddIn() || DataSize() < 4)) return {};
    std::size_t pos = 2;
    std::u16string name = ReadBookString(*this, pos);
    if (name.empty()) return {};
    // The first character tells how the name is stored: 0x01 announces an encoded path and is
    // taken off before decoding, 0x00 and 0x02 yield no name, and anything else belongs to the
    // name itself.
    switch (name[0]) {
        case 0x00:
        case 0x02:
            return {};
        case 0x01:
            return DecodeFileName(std::u16string_view(name).substr(1));
        default:
            return name;
    }
}

std::u16string TSupBookRecord::SheetName(std::int32_t SheetIndex, const TWorkbookNames* Globals) const {
    // An index out of range gives an empty name instead of raising; PrefixOf relies on this for
    // entries that name a book without a sheet.
    if (SheetIndex < 0 || SheetIndex >= SheetCountInBook()) return {};
    // The local book's record holds no sheet names, so they come from the workbook itself.
    if (DataSize() >= 4 && GetWord(Data(), 2) == LocalBookMark) {
        if (Globals == nullptr || SheetIndex >= Globals->GetSheetCount()) return {};
        return Globals->GetSheetName(SheetIndex);
    }
    std::size_t pos = 2;
    ReadBookString(*this, pos);  // the book
    // The names differ in length and have no index, so each one before the wanted one has to be
    // read to find where it starts. For SheetIndex 2 that is the book name and two sheets.
    for (std::int32_t i = 0; i < SheetIndex; ++i) ReadBookString(*this, pos);
    return ReadBookString(*this, pos);
}

void TSupBookRecord::AddExternName(std::unique_ptr<TExternNameRecord> aRecord) {
    // The position in this list is the NameIndex that FindAddInName returns and GetName takes, so
    // names must be added in file order.
    FExternNameList.push_back(std::move(aRecord));
}

void TSupBookRecord::AddCacheRecord(std::unique_ptr<TExternCacheRecord> aRecord) {
    FCacheList.push_back(std::move(aRecord));
}

void TSupBookRecord::InsertSheets(std::int32_t SheetCount) {
    if (!IsLocal()) RaiseExcel(ErrExcelInvalid);
    // SheetCount is negative when sheets are deleted. The new count is checked before it is
    // stored, so a raise leaves the record as it was.
    const std::int32_t ctab = CheckedSheetCount(static_cast<std::int64_t>(GetWord(Data(), 0)) + SheetCount);
    SetWord(Data(), 0, static_cast<std::uint16_t>(ctab));
}

void TSupBookRecord::SaveToStream(TXlsStream& Workbook) const {
    // Names and cache records must directly follow their own book, since loading attaches them to
    // the latest one. TotalSize adds up the same three parts.
    TBaseRecord::SaveToStream(Workbook);
    for (const auto& n : FExternNameList) n->SaveToStream(Workbook);
    for (const auto& c : FCacheList) c->SaveToStream(Workbook);
}

std::int64_t TSupBookRecord::TotalSize() const {
    std::int64_t size = TBaseRecord::TotalSize();
    for (const auto& n : FExternNameList) size += n->TotalSize();
    for (const auto& c : FCacheList) size += c->TotalSize();
    return size;
}

std::int64_t TSupBookRecord::TotalSizeNoHeaders() const {
    std::int64_t size = TBaseRecord::TotalSizeNoHeaders();
    for (const auto& n : FExternNameList) size += n->TotalSizeNoHeaders();
    for (const auto& c : FCacheList) size += c->TotalSizeNoHeaders();
    return size;
}

std::unique_ptr<TBaseRecord> TSupBookRecord::DoCopyTo() const {
    // The base copies the record's own data; the two lists are then copied record by record, so
    // that the copy owns its own. The casts rely on a copy having the class of its source.
    std::unique_ptr<TBaseRecord> copy = TBaseRecord::DoCopyTo();
    auto* book = static_cast<TSupBookRecord*>(copy.get());
    for (const auto& n : FExternNameList) {
        std::unique_ptr<TBaseRecord> c = n->CopyTo();
        book->FExternNameList.emplace_back(static_cast<TExternNameRecord*>(c.release()));
    }
    for (const auto& n : FCacheList) {
        std::unique_ptr<TBaseRecord> c = n->CopyTo();
        book->FCacheList.emplace_back(static_cast<TExternCacheRecord*>(c.release()));
    }
    return copy;
}

// ---- TExternRefList ----

void TExternRefList::Load(const TBaseRecord& aRecord) {
    if (aRecord.DataSize() < 2) RaiseExcel(ErrReadingRecord);
    const std::uint16_t count = GetWord(aRecord.Data(), 0);
    // The reads below move r along the CONTINUE records, while the count is taken from the first
    // record only. Entries are appended, so loading a second table keeps the earlier indexes.
    const TBaseRecord* r = &aRecord;
    std::size_t pos = 2;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint8_t b[6];
        // Two bytes at a time: an entry may be split by a CONTINUE record.
        ReadRecordMem(r, pos, 2, b);
        ReadRecordMem(r, pos, 2, b + 2);
        ReadRecordMem(r, pos, 2, b + 4);
        FList.push_back({GetWord(b, 0), GetWord(b, 2), GetWord(b, 4)});
    }
}

void TExternRefList::SaveToStream(TXlsStream& DataStream) const {
    const std::int64_t count = Count();
    // An empty table is still written, as a 4-byte header and a zero count; these are the 6 bytes
    // TotalSize returns.
    if (count == 0) {
        DataStream.Write16(xlr_EXTERNSHEET);
        DataStream.Write16(2);
        DataStream.Write16(0);
        return;
    }
    const std::int64_t chunkBytes = 6 * ExternRefsPerRecord;
    // Rounds up: a table that exactly fills one record needs one chunk, and a single entry more
    // needs two.
    const std::int64_t chunks = (6 * count - 1) / chunkBytes + 1;
    std::int64_t next = 0;
    for (std::int64_t k = 0; k < chunks; ++k) {
        // Taking 1 off before the remainder and adding it back makes an exactly full last chunk
        // come out full instead of as 0. One entry over a full record leaves 5 + 1 = 6 bytes,
        // which is 1 entry.
        const std::int64_t n = k + 1 < chunks ? ExternRefsPerRecord : ((6 * count - 1) % chunkBytes + 1) / 6;
        if (k == 0) {
            // Only the first record carries the count, and it covers the entries in the CONTINUE
            // records too.
            DataStream.Write16(xlr_EXTERNSHEET);
            DataStream.Write16(static_cast<std::uint16_t>(6 * n + 2));
            DataStream.Write16(static_cast<std::uint16_t>(count));
        } else {
            DataStream.Write16(xlr_CONTINUE);
            DataStream.Write16(static_cast<std::uint16_t>(6 * n));
        }
        for (std::int64_t i = 0; i < n; ++i, ++next) {
            const TExternRef& e = FList[static_cast<std::size_t>(next)];
            DataStream.Write16(e.SupBookRecord);
            DataStream.Write16(e.FirstSheet);
            DataStream.Write16(e.LastSheet);
        }
    }
}

std::int64_t TExternRefList::TotalSize() const {
    const std::int64_t count = Count();
    if (count == 0) return 6;
    // The 6 is the first header and the count; the last term adds a 4-byte header for each
    // CONTINUE, by the same rounding as in SaveToStream.
    return 6 * count + 6 + 4 * ((6 * count - 1) / (6 * ExternRefsPerRecord));
}

void TExternRefList::InsertSheets(std::int32_t BeforeSheet, std::int32_t SheetCount, std::int32_t LocalSupBook) {
    // A negative SheetCount deletes: BeforeSheet 2 with -3 gives 2 + 3 - 1 = 4, so sheets 2 to 4
    // go. For an insertion lastDeleted falls below BeforeSheet and no sheet counts as deleted.
    const std::int32_t lastDeleted = BeforeSheet - SheetCount - 1;
    auto deleted = [&](std::int32_t sheet) { return sheet >= BeforeSheet && sheet <= lastDeleted; };
    for (TExternRef& e : FList) {
        // Sheet numbers in other books do not move with this workbook's sheets.
        if (e.SupBookRecord != LocalSupBook) continue;
        // Deleted ends are settled before the shift below, while the numbers are still the old
        // ones. Deleting 2 to 4 turns the range 3 to 6 into 5 to 6 here, and the shift makes it 2
        // to 3; the range 1 to 3 becomes 1 to 1 and does not shift.
        if (SheetCount < 0 && e.FirstSheet < ExternSheetBookLevel && e.LastSheet < ExternSheetBookLevel) {
            if (deleted(e.FirstSheet) && deleted(e.LastSheet)) {
                // Every sheet it named is gone.
                e.FirstSheet = e.LastSheet = ExternSheetDeleted;
            } else if (deleted(e.FirstSheet)) {
                // A 3-D range loses its deleted end and keeps the rest.
                e.FirstSheet = static_cast<std::uint16_t>(lastDeleted + 1);
            } else if (deleted(e.LastSheet)) {
                e.LastSheet = static_cast<std::uint16_t>(BeforeSheet - 1);
            }
        }
        // Each end moves by itself, so a range grows when sheets are inserted inside it: two
        // sheets inserted before 2 turn 1 to 2 into 1 to 4. Values from ExternSheetBookLevel up
        // are marks, not sheet numbers, and stay.
        for (std::uint16_t* sheet : {&e.FirstSheet, &e.LastSheet}) {
            if (*sheet < ExternSheetBookLevel && *sheet >= BeforeSheet)
                *sheet = static_cast<std::uint16_t>(CheckedSheetCount(static_cast<std::int64_t>(*sheet) + SheetCount));
        }
    }
}

// ---- TReferences ----

void TReferences::Clear() {
    FSupBooks.clear();
    FExternRefs.Clear();
    // -1 means that there is no local book yet.
    FLocalSupBook = -1;
}

void TReferences::AddSupBook(std::unique_ptr<TSupBookRecord> aRecord) {
    // Asked before the move, which leaves aRecord empty. If several books are local, the last one
    // added is remembered.
    const bool local = aRecord->IsLocal();
    FSupBooks.push_back(std::move(aRecord));
    if (local) FLocalSupBook = SupBookCount() - 1;
}

void TReferences::AddExternName(std::unique_ptr<TExternNameRecord> aRecord) {
    // A name without a book to belong to is an error, whereas AddExternCache quietly drops a cache
    // record in that case.
    if (FSupBooks.empty()) RaiseExcel(ErrExcelInvalid);
    FSupBooks.back()->AddExternName(std::move(aRecord));
}

void TReferences::AddExternRef(const TBaseRecord& aRecord) { FExternRefs.Load(aRecord); }

void TReferences::AddExternCache(std::unique_ptr<TExternCacheRecord> aRecord) {
    if (!FSupBooks.empty()) FSupBooks.back()->AddCacheRecord(std::move(aRecord));
}

std::int32_t TReferences::AddSheet(std::int32_t SheetCount, std::int32_t FirstSheet, std::int32_t LastSheet) {
    // The local book is made when first needed, and SheetCount is used only then. It goes at the
    // end so that the book positions in existing entries stay right.
    if (FLocalSupBook < 0) {
        FSupBooks.push_back(TSupBookRecord::CreateEmpty(SheetCount));
        FLocalSupBook = SupBookCount() - 1;
    }
    // An existing entry for the same sheets is shared, so repeated references do not lengthen the
    // table.
    for (std::int32_t i = 0; i < FExternRefs.Count(); ++i) {
        const TExternRef& e = FExternRefs[i];
        if (e.SupBookRecord == FLocalSupBook && e.FirstSheet == FirstSheet && e.LastSheet == LastSheet) return i;
    }
    FExternRefs.Add({static_cast<std::uint16_t>(FLocalSupBook), static_cast<std::uint16_t>(FirstSheet),
                     static_cast<std::uint16_t>(LastSheet)});
    return FExternRefs.Count() - 1;
}

const TExternRef& TReferences::Entry(std::int32_t SheetRef) const {
    if (SheetRef < 0 || SheetRef >= FExternRefs.Count())
        IndexOutOfRange(SheetRef, "Sheet Reference", FExternRefs.Count());
    return FExternRefs[SheetRef];
}

const TSupBookRecord& TReferences::BookOf(const TExternRef& r) const {
    // Load takes book positions from the file unchecked, so they are tested when used.
    if (r.SupBookRecord >= FSupBooks.size()) IndexOutOfRange(r.SupBookRecord, "idx", SupBookCount());
    return *FSupBooks[r.SupBookRecord];
}

std::int32_t TReferences::GetSheet(std::int32_t SheetRef) const {
    const TExternRef& e = Entry(SheetRef);
    // Only a single sheet of this workbook has a number to return: an entry for 2 to 2 gives 2,
    // while a range such as 2 to 4, another book or a mark gives -1.
    if (e.SupBookRecord == FLocalSupBook && e.FirstSheet == e.LastSheet && e.FirstSheet < ExternSheetBookLevel)
        return e.FirstSheet;
    return -1;
}

std::int32_t TReferences::SetSheet(std::int32_t Sheet) {
    // Only reached for workbooks whose 3-D references made a local SUPBOOK.
    if (FLocalSupBook < 0) RaiseExcel(ErrInternal);
    // Finds or adds the entry for one local sheet and changes no other. GetSheet turns the
    // returned index back into the sheet.
    for (std::int32_t i = 0; i < FExternRefs.Count(); ++i) {
        const TExternRef& e = FExternRefs[i];
        if (e.SupBookRecord == FLocalSupBook && e.FirstSheet == Sheet && e.LastSheet == Sheet) return i;
    }
    FExternRefs.Add({static_cast<std::uint16_t>(FLocalSupBook), static_cast<std::uint16_t>(Sheet),
                     static_cast<std::uint16_t>(Sheet)});
    return FExternRefs.Count() - 1;
}

std::u16string TReferences::GetSheetName(std::int32_t SheetRef, const TWorkbookNames* Globals) const {
    return PrefixOf(Entry(SheetRef), Globals);
}

bool TReferences::FindExternSheet(std::u16string_view Text, const TWorkbookNames* Globals, std::int32_t& SheetRef) {
    // Both sides are compared as finished prefixes in upper case, so case does not matter and
    // quotes in a name are doubled alike.
    const std::u16string wanted = UpperCaseWide(QuotedSheetPrefix(Text));
    for (std::int32_t i = 0; i < FExternRefs.Count(); ++i) {
        const TExternRef& e = FExternRefs[i];
        // Entries with a book position out of range are passed over here, because PrefixOf would
        // raise on them and end the search.
        if (e.SupBookRecord >= FSupBooks.size() || FSupBooks[e.SupBookRecord]->IsLocal()) continue;
        if (UpperCaseWide(PrefixOf(e, Globals)) == wanted) {
            SheetRef = i;
            return true;
        }
    }
    // A sheet of a known book that no formula names yet gets its entry.
    for (std::int32_t b = 0; b < SupBookCount(); ++b) {
        const TSupBookRecord& book = *FSupBooks[static_cast<std::size_t>(b)];
        if (book.IsLocal() || book.IsAddIn()) continue;
        for (std::int32_t s = 0; s < book.SheetCountInBook(); ++s) {
            // A temporary entry lets PrefixOf build the text to compare; it joins the table only
            // when it matches.
            const TExternRef e{static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(s),
                               static_cast<std::uint16_t>(s)};
            if (UpperCaseWide(PrefixOf(e, Globals)) != wanted) continue;
            FExternRefs.Add(e);
            SheetRef = FExternRefs.Count() - 1;
            return true;
        }
    }
    return false;
}

std::u16string TReferences::PrefixOf(const TExternRef& e, const TWorkbookNames* Globals) const {
    const TSupBookRecord& book = BookOf(e);
    // A reference to a deleted sheet reads as the error it now is, never as
    // one to the formula's own sheet.
    if (book.IsLocal() && (e.FirstSheet == ExternSheetDeleted || e.LastSheet == ExternSheetDeleted)) return u"#REF!";
    std::u16string sheets = book.SheetName(e.FirstSheet, Globals);
    // A range reads as first:last inside one pair of quotes.
    if (e.LastSheet != e.FirstSheet) sheets += u":" + book.SheetName(e.LastSheet, Globals);
    std::u16string bookPart;
    if (!book.IsLocal()) {
        bookPart = book.BookName();
        // With a sheet, the file name goes in brackets behind the last separator: C:\dir\b.xls and
        // sheet S give 'C:\dir\[b.xls]S'!. Without one the path stays plain.
        if (!sheets.empty()) {
            const std::size_t cut = bookPart.find_last_of(u"\\:");
            bookPart.insert(cut == std::u16string::npos ? 0 : cut + 1, u"[");
            bookPart += u"]";
        }
    }
    std::u16string result = bookPart + sheets;
    // Nothing to name gives an empty text, not a pair of quotes with nothing between them.
    if (result.empty()) return result;
    return QuotedSheetPrefix(result);
}

bool TReferences::IsLocalEntry(std::int32_t SheetRef) const {
    const TExternRef& e = Entry(SheetRef);
    // FLocalSupBook remembers just one book, so the second test catches entries that point to
    // another local one.
    return e.SupBookRecord == FLocalSupBook ||
           (e.SupBookRecord < FSupBooks.size() && FSupBooks[e.SupBookRecord]->IsLocal());
}

bool TReferences::FindAddInName(std::u16string_view Name, std::int32_t& SheetRef, std::int32_t& NameIndex) {
    const std::u16string wanted = UpperCaseWide(Name);
    for (std::int32_t b = 0; b < SupBookCount(); ++b) {
        const TSupBookRecord& book = *FSupBooks[static_cast<std::size_t>(b)];
        if (!book.IsAddIn()) continue;
        for (std::int32_t j = 0; j < book.ExternNameCount(); ++j) {
            if (UpperCaseWide(book.ExternName(j).Name()) != wanted) continue;
            NameIndex = j;
            // Any entry of this book will do, whatever its sheets, as the name is found through
            // the book and NameIndex alone.
            for (std::int32_t i = 0; i < FExternRefs.Count(); ++i) {
                if (FExternRefs[i].SupBookRecord == b) {
                    SheetRef = i;
                    return true;
                }
            }
            // The book has no entry yet, so it gets one that stands for the book as a whole.
            FExternRefs.Add({static_cast<std::uint16_t>(b), ExternSheetBookLevel, ExternSheetBookLevel});
            SheetRef = FExternRefs.Count() - 1;
            return true;
        }
    }
    return false;
}

std::u16string TReferences::GetName(std::int32_t SheetRef, std::int32_t NameIndex,
                                    const TWorkbookNames* Globals) const {
    // A negative SheetRef means the workbook's own names. That also works without a local book,
    // since both sides of the test below are then -1.
    std::int32_t bookIndex = FLocalSupBook;
    if (SheetRef >= 0) bookIndex = Entry(SheetRef).SupBookRecord;
    if (bookIndex == FLocalSupBook ||
        (bookIndex >= 0 && bookIndex < SupBookCount() && FSupBooks[bookIndex]->IsLocal())) {
        // Without Globals the count is 0, so any index raises before the pointer is used.
        const std::int32_t count = Globals ? Globals->DefinedNameCount() : 0;
        if (NameIndex < 0 || NameIndex >= count) IndexOutOfRange(NameIndex, "Name Index", count);
        return Globals->DefinedName(NameIndex);
    }
    if (bookIndex < 0 || bookIndex >= SupBookCount()) IndexOutOfRange(bookIndex, "idx", SupBookCount());
    const TSupBookRecord& book = *FSupBooks[bookIndex];
    if (NameIndex < 0 || NameIndex >= book.ExternNameCount())
        IndexOutOfRange(NameIndex, "Name Index", book.ExternNameCount());
    return book.ExternName(NameIndex).Name();
}

void TReferences::CheckInsertSheets(std::int32_t BeforeSheet, std::int32_t SheetCount) const {
    // The same moves on a copy of the references: what they raise is raised
    // here, with nothing changed.
    TExternRefList refs = FExternRefs;
    // InsertSheets changes entries one at a time, and a raise halfway would leave some moved and
    // others not. Calling this first avoids that.
    refs.InsertSheets(BeforeSheet, SheetCount, FLocalSupBook);
    if (FLocalSupBook >= 0)
        CheckedSheetCount(static_cast<std::int64_t>(GetWord(FSupBooks[FLocalSupBook]->Data(), 0)) + SheetCount);
}

void TReferences::InsertSheets(std::int32_t BeforeSheet, std::int32_t SheetCount) {
    FExternRefs.InsertSheets(BeforeSheet, SheetCount, FLocalSupBook);
    // The book's sheet count has to follow the entries, because SheetName returns nothing for an
    // index at or above it.
    if (FLocalSupBook >= 0) FSupBooks[FLocalSupBook]->InsertSheets(SheetCount);
}

void TReferences::SaveToStream(TXlsStream& DataStream) const {
    // Books are written in list order, since the entries refer to them by position.
    for (const auto& b : FSupBooks) b->SaveToStream(DataStream);
    FExternRefs.SaveToStream(DataStream);
}

std::int64_t TReferences::TotalSize() const {
    std::int64_t size = 0;
    for (const auto& b : FSupBooks) size += b->TotalSize();
    // The table counts even when there are no books, as SaveToStream then still writes an empty
    // one.
    return size + FExternRefs.TotalSize();
}

}  // namespace qor
