#pragma once
// The workbook-wide tables through which formulas name other sheets and other
// books: SUPBOOK records (one per referenced book, the local one standing for
// this workbook), the EXTERNNAME records behind a SUPBOOK, and the EXTERNSHEET
// table whose entries 3-D references and external names point at by index.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/records/BaseRecord.h"

namespace qor {

inline constexpr std::uint16_t xlr_EXTERNSHEET = 0x0017;
inline constexpr std::uint16_t xlr_EXTERNNAME = 0x0023;
inline constexpr std::uint16_t xlr_EXTERNNAME2 = 0x0223;
inline constexpr std::uint16_t xlr_SUPBOOK = 0x01AE;
inline constexpr std::uint16_t xlr_XCT = 0x0059;
inline constexpr std::uint16_t xlr_CRN = 0x005A;

// Sheet numbers of EXTERNSHEET entries beyond which nothing is shifted:
// 0xFFFE (a book-level entry) and 0xFFFF (a deleted sheet).
inline constexpr std::uint16_t ExternSheetBookLevel = 0xFFFE;
inline constexpr std::uint16_t ExternSheetDeleted = 0xFFFF;
// Most sheets the references count.
inline constexpr std::int32_t MaxExternSheets = 65000;
// Entries per EXTERNSHEET (or CONTINUE) record: 8220 bytes of 6-byte entries.
inline constexpr std::int32_t ExternRefsPerRecord = 1370;

// What the references need to know of the workbook they belong to; the
// workbook globals answer it.
class TWorkbookNames {
public:
    virtual ~TWorkbookNames() = default;
    virtual std::int32_t GetSheetCount() const = 0;
    virtual std::u16string GetSheetName(std::int32_t aSheet) const = 0;
    virtual std::int32_t DefinedNameCount() const = 0;
    // Text of defined name aIndex (0-based) as stored in its record.
    virtual std::u16string DefinedName(std::int32_t aIndex) const = 0;
    // Sheet of a name local to one sheet, -1 for a name of the workbook.
    virtual std::int32_t DefinedNameSheet(std::int32_t /*aIndex*/) const { return -1; }
};

// The prefix of a reference to another sheet: the text in apostrophes, each
// apostrophe of it doubled, then "!" ('it''s'!).
std::u16string QuotedSheetPrefix(std::u16string_view Text);

// An EXTERNSHEET record as loaded; its entries go to TReferences.
class TExternSheetRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TExternSheetRecord)
};

// An EXTERNNAME record: the name is at offset 8, NameLength characters.
class TExternNameRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TExternNameRecord)
    std::int32_t NameLength() const;
    // The name; a record too short for it raises "Error reading record".
    std::u16string Name() const;
};

// XCT and CRN records: the values of another book's cells as last read,
// which readers use until the link is updated. Written back as read.
class TExternCacheRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TExternCacheRecord)
};

// A SUPBOOK record with the EXTERNNAME records that followed it, and the
// cached values of that book (XCT, CRN) behind them.
class TSupBookRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TSupBookRecord)
    // The local SUPBOOK of a workbook of SheetCount sheets.
    static std::unique_ptr<TSupBookRecord> CreateEmpty(std::int32_t SheetCount);

    bool IsLocal() const;
    bool IsAddIn() const;
    std::int32_t SheetCountInBook() const;  // ctab
    std::u16string BookName() const;
    // Empty for an index outside the book's sheets.
    std::u16string SheetName(std::int32_t SheetIndex, const TWorkbookNames* Globals) const;

    void AddExternName(std::unique_ptr<TExternNameRecord> aRecord);
    std::int32_t ExternNameCount() const { return static_cast<std::int32_t>(FExternNameList.size()); }
    const TExternNameRecord& ExternName(std::int32_t i) const { return *FExternNameList[static_cast<std::size_t>(i)]; }
    void AddCacheRecord(std::unique_ptr<TExternCacheRecord> aRecord);
    std::int32_t CacheRecordCount() const { return static_cast<std::int32_t>(FCacheList.size()); }
    // Adds SheetCount to ctab (only the local SUPBOOK has sheets of ours).
    void InsertSheets(std::int32_t SheetCount);

    void SaveToStream(TXlsStream& Workbook) const override;
    std::int64_t TotalSize() const override;
    std::int64_t TotalSizeNoHeaders() const override;

protected:
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;

private:
    std::vector<std::unique_ptr<TExternNameRecord>> FExternNameList;
    std::vector<std::unique_ptr<TExternCacheRecord>> FCacheList;
};

// One EXTERNSHEET entry.
struct TExternRef {
    std::uint16_t SupBookRecord = 0;
    std::uint16_t FirstSheet = 0;
    std::uint16_t LastSheet = 0;
};

class TExternRefList {
public:
    void Load(const TBaseRecord& aRecord);
    void SaveToStream(TXlsStream& DataStream) const;
    std::int64_t TotalSize() const;
    void InsertSheets(std::int32_t BeforeSheet, std::int32_t SheetCount, std::int32_t LocalSupBook);

    std::int32_t Count() const { return static_cast<std::int32_t>(FList.size()); }
    TExternRef& operator[](std::int32_t i) { return FList[static_cast<std::size_t>(i)]; }
    const TExternRef& operator[](std::int32_t i) const { return FList[static_cast<std::size_t>(i)]; }
    void Add(const TExternRef& r) { FList.push_back(r); }
    void Clear() { FList.clear(); }

private:
    std::vector<TExternRef> FList;
};

class TReferences {
public:
    TReferences() = default;
    void Clear();

    // Loading, in the order of the file's records.
    void AddSupBook(std::unique_ptr<TSupBookRecord> aRecord);
    void AddExternName(std::unique_ptr<TExternNameRecord> aRecord);
    void AddExternRef(const TBaseRecord& aRecord);
    // An XCT or CRN record goes with the SUPBOOK before it; one with no
    // SUPBOOK before it is dropped.
    void AddExternCache(std::unique_ptr<TExternCacheRecord> aRecord);

    // EXTERNSHEET index of the local entry for FirstSheet..LastSheet, made
    // (with the local SUPBOOK when there is none) on first use.
    std::int32_t AddSheet(std::int32_t SheetCount, std::int32_t FirstSheet, std::int32_t LastSheet);
    // Sheet of a local single-sheet entry, else -1.
    std::int32_t GetSheet(std::int32_t SheetRef) const;
    // Index of the local single-sheet entry of Sheet, added when missing.
    std::int32_t SetSheet(std::int32_t Sheet);
    // The prefix of a 3-D reference: 'Sheet1'! or 'C:\Data\[Book1.xls]Sheet1'!,
    // empty when the entry names no sheet.
    std::u16string GetSheetName(std::int32_t SheetRef, const TWorkbookNames* Globals) const;
    // The entry of another book's sheet whose prefix GetSheetName writes as
    // 'Text'! (C:\Data\[Book1.xls]Sheet1), made when the book is known but
    // no entry names that sheet yet; false for a book this workbook does
    // not reference.
    bool FindExternSheet(std::u16string_view Text, const TWorkbookNames* Globals, std::int32_t& SheetRef);
    // Text of a defined (local book) or external name.
    std::u16string GetName(std::int32_t SheetRef, std::int32_t NameIndex, const TWorkbookNames* Globals) const;
    // Whether an entry points into this workbook.
    bool IsLocalEntry(std::int32_t SheetRef) const;
    // An add-in function's name (an EXTERNNAME of an add-in SUPBOOK), found
    // without regard to case: the entry that reaches its book (made when
    // there is none) and its index in the book's names.
    bool FindAddInName(std::u16string_view Name, std::int32_t& SheetRef, std::int32_t& NameIndex);
    // Sheets inserted (SheetCount > 0) or deleted (< 0) at BeforeSheet.
    void InsertSheets(std::int32_t BeforeSheet, std::int32_t SheetCount);
    // Raises what InsertSheets would raise, changing nothing.
    void CheckInsertSheets(std::int32_t BeforeSheet, std::int32_t SheetCount) const;

    void SaveToStream(TXlsStream& DataStream) const;
    std::int64_t TotalSize() const;

    std::int32_t LocalSupBook() const { return FLocalSupBook; }
    std::int32_t SupBookCount() const { return static_cast<std::int32_t>(FSupBooks.size()); }
    const TSupBookRecord& SupBook(std::int32_t i) const { return *FSupBooks[static_cast<std::size_t>(i)]; }
    const TExternRefList& ExternRefs() const { return FExternRefs; }

private:
    const TExternRef& Entry(std::int32_t SheetRef) const;
    std::u16string PrefixOf(const TExternRef& e, const TWorkbookNames* Globals) const;
    const TSupBookRecord& BookOf(const TExternRef& r) const;

    std::vector<std::unique_ptr<TSupBookRecord>> FSupBooks;
    TExternRefList FExternRefs;
    std::int32_t FLocalSupBook = -1;
};

// Decodes the encoded path of an external book name: 0x01 '@' gives "\\",
// 0x01 c gives "c:\", 0x02 and 0x03 a back slash, 0x04 "..\".
std::u16string DecodeFileName(std::u16string_view s);

}  // namespace qor
