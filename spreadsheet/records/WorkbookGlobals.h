#pragma once
// The globals section of the workbook stream: sheet list, fonts, cell and
// number formats, palette, defined names, external references, shared
// strings and workbook options, loaded into typed lists plus a list of
// everything else that is written back in its place.
#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/drawings/DrawingGroup.h"
#include "spreadsheet/formulas/FormulaRecords.h"
#include "spreadsheet/formulas/TokenArray.h"
#include "spreadsheet/records/Formats.h"
#include "spreadsheet/records/OtherRecords.h"
#include "spreadsheet/records/RecordLists.h"
#include "spreadsheet/records/References.h"
#include "spreadsheet/records/Sections.h"
#include "spreadsheet/records/SharedStrings.h"
#include "spreadsheet/records/SheetNameList.h"

namespace qor {

class TFormulaContext;

inline constexpr std::uint16_t xlr_BOUNDSHEET = 0x0085;
inline constexpr std::uint16_t xlr_COUNTRY = 0x008C;
inline constexpr std::uint16_t xlr_BOF = 0x0809;
// BOF types of the sections.
inline constexpr std::uint16_t BOFTypeGlobals = 0x0005;
inline constexpr std::uint16_t BOFTypeWorksheet = 0x0010;
inline constexpr std::uint16_t BOFTypeChart = 0x0020;
// Longest defined name.
inline constexpr std::size_t MaxRangeNameLength = 254;

enum class TXlsSheetVisible : std::uint8_t { sv_Visible, sv_Hidden, sv_VeryHidden };

// A defined name as the file interface passes it.
struct TXlsNamedRange {
    std::u16string Name;
    std::u16string RangeFormula;
    std::uint32_t OptionFlags = 0;
    std::int32_t NameSheetIndex = 0;
};

// BOUNDSHEET: BOF position, option flags, the sheet name (1-byte count).
class TBoundSheetRecord : public TBaseRecord {
public:
    // A name running past the data raises "Record with ID 0x%x is invalid".
    TBoundSheetRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TBoundSheetRecord)
    static std::unique_ptr<TBoundSheetRecord> CreateNew(std::uint16_t aOptionFlags, std::u16string_view aName);
    void SetOffset(std::uint32_t aOffset) { SetCardinal(Data(), 0, aOffset); }
    std::uint16_t OptionFlags() const { return GetWord(Data(), 4); }
    void SetOptionFlags(std::uint16_t v) { SetWord(Data(), 4, v); }
    std::u16string SheetName() const;
    void SetSheetName(std::u16string_view aName);
};

class TBoundSheetList {
public:
    std::size_t Count() const { return FBoundSheets.Count(); }
    TBoundSheetRecord* operator[](std::size_t i) const {
        return static_cast<TBoundSheetRecord*>(FBoundSheets.Items(i));
    }
    // A loaded sheet; once all are in, NameLoadedSheets makes their names
    // unique.
    void Add(std::unique_ptr<TBoundSheetRecord> aRecord);
    void NameLoadedSheets();
    // A new sheet at BeforeSheet named SheetName followed by the lowest free
    // number from 1 (an existing root name gets the next number).
    void InsertSheet(std::int32_t BeforeSheet, std::uint16_t OptionFlags, std::u16string_view SheetName);
    // Count new sheets numbered in turn, with one move of the list.
    void InsertSheets(std::int32_t BeforeSheet, std::uint16_t OptionFlags, std::u16string_view SheetName,
                      std::int32_t Count);
    void DeleteSheet(std::int32_t SheetIndex);
    void DeleteSheets(std::int32_t SheetIndex, std::int32_t Count);
    void Rename(std::int32_t SheetIndex, std::u16string_view NewName);
    void Clear();
    void SaveToStream(TXlsStream& DataStream) const { FBoundSheets.SaveToStream(DataStream); }
    void SaveRangeToStream(TXlsStream& DataStream, std::int32_t SheetIndex) const;
    std::int64_t TotalSize() const { return FBoundSheets.TotalSize(); }
    std::int64_t TotalRangeSize(std::int32_t SheetIndex) const;

private:
    void CheckIndex(std::int32_t SheetIndex) const;
    TSheetNameList FSheetNames;
    TBaseRecordList FBoundSheets;
};

class TWorkbookGlobals : public TBaseSection, public TWorkbookNames {
public:
    TWorkbookGlobals();
    ~TWorkbookGlobals() override;

    void Clear() override;
    std::int64_t TotalSize() const override;
    std::int64_t TotalRangeSize(std::int32_t SheetIndex, const TXlsCellRange& CellRange) const override;
    void LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBOFRecord> First,
                        TSST* SST) override;
    void SaveToStream(TXlsStream& DataStream) const override;
    void SaveRangeToStream(TXlsStream& DataStream, std::int32_t SheetIndex,
                           const TXlsCellRange& CellRange) const override;

    // TWorkbookNames
    std::int32_t GetSheetCount() const override { return static_cast<std::int32_t>(FBoundSheets.Count()); }
    std::u16string GetSheetName(std::int32_t aSheet) const override;
    std::int32_t DefinedNameCount() const override { return static_cast<std::int32_t>(FNames->Count()); }
    std::u16string DefinedName(std::int32_t aIndex) const override;
    std::int32_t DefinedNameSheet(std::int32_t aIndex) const override;

    TSST& SST() const { return *FSST; }
    TReferences& References() const { return *FReferences; }
    TNameRecordList& Names() const { return *FNames; }
    TXFRecordList& XF() const { return *FXF; }
    TFontRecordList& Fonts() const { return *FFonts; }
    TFormatRecordList& Formats() const { return *FFormats; }
    TBoundSheetList& BoundSheets() { return FBoundSheets; }
    // The workbook's drawing group; the sheets' drawings refer to it, so a
    // workbook frees its sheets before its globals.
    TDrawingGroup& DrawingGroup() { return FDrawingGroup; }

    std::int32_t SheetCount() const { return GetSheetCount(); }
    void SetSheetName(std::int32_t aSheet, std::u16string_view aName);
    std::uint16_t SheetOptionFlags(std::int32_t aSheet) const {
        return FBoundSheets[CheckSheet(aSheet)]->OptionFlags();
    }
    TXlsSheetVisible SheetVisible(std::int32_t aSheet) const;
    void SetSheetVisible(std::int32_t aSheet, TXlsSheetVisible value);
    void SheetSetOffset(std::int32_t aSheet, std::uint32_t Offset) {
        FBoundSheets[CheckSheet(aSheet)]->SetOffset(Offset);
    }

    std::int32_t ActiveSheet() const { return FWindow1 ? FWindow1->ActiveSheet() : 0; }
    void SetActiveSheet(std::int32_t value);
    void SetFirstSheetVisible(std::int32_t index);

    bool Is1904() const { return F1904 && F1904->Is1904(); }
    void SetIs1904(bool v) {
        if (F1904) F1904->SetIs1904(v);
    }
    bool PrecisionAsDisplayed() const { return FPrecision && FPrecision->PrecisionAsDisplayed(); }
    void SetPrecisionAsDisplayed(bool v) {
        if (FPrecision) FPrecision->SetPrecisionAsDisplayed(v);
    }
    bool SaveExternalLinkValues() const { return FBookBool && FBookBool->SaveExternalLinkValues(); }
    void SetSaveExternalLinkValues(bool v) {
        if (FBookBool) FBookBool->SetSaveExternalLinkValues(v);
    }
    bool HasMacro() const { return FHasMacro; }
    bool IsXltTemplate() const { return FIsXltTemplate; }
    void SetIsXltTemplate(bool v) { FIsXltTemplate = v; }
    const std::u16string& CodeName() const { return FCodeName; }

    // Entry i (0..55) of the palette: the PALETTE record's, else standard.
    std::uint32_t ColorPalette(std::int32_t i) const;
    void SetColorPalette(std::int32_t i, std::uint32_t colour);

    void InsertSheets(std::int32_t CopyFrom, std::int32_t BeforeSheet, std::uint16_t OptionFlags,
                      std::u16string_view Name, std::int32_t SheetCount);
    // The names local to the deleted sheets leave the list; the tokens of
    // the other names follow (NamesLeaving tells how).
    void DeleteSheets(std::int32_t SheetIndex, std::int32_t SheetCount);
    // How the name indexes change when the sheets SheetIndex ..
    // SheetIndex + SheetCount - 1 are deleted; empty NewIndex when no name
    // leaves.
    TNameRenumbering NamesLeaving(std::int32_t SheetIndex, std::int32_t SheetCount) const;
    void RenumberNames(const TNameRenumbering& Names);
    // Raises what copying the names of sheet CopyFrom would raise.
    void CheckCopyNames(std::int32_t CopyFrom) const;
    // Raises what inserting (a negative count: deleting) the sheets would
    // raise in the references and names, before anything changes.
    void CheckInsertSheets(std::int32_t BeforeSheet, std::int32_t SheetCount) const;
    // Raises what the names would raise when rows or columns move so,
    // changing nothing.
    void CheckArrangeNames(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos, std::int32_t aColCount,
                           const TSheetInfo& SheetInfo) const;
    void InsertAndCopyRowsAndCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                  std::int32_t aRowCount, std::int32_t FirstCol, std::int32_t LastCol,
                                  std::int32_t DestCol, std::int32_t aColCount, const TSheetInfo& SheetInfo);
    void DeleteRowsAndCols(std::int32_t aRow, std::int32_t aRowCount, std::int32_t aCol, std::int32_t aColCount,
                           const TSheetInfo& SheetInfo);

    static bool IsValidRangeName(std::u16string_view Name, std::uint32_t& OptionFlags);
    void AddName(TXlsNamedRange& Range, TFormulaContext* CellList);
    TNameRecord* GetName(std::int32_t sheet, std::u16string_view aName) const;
    void CheckInternalNames(std::uint32_t OptionFlags);
    void DeleteCountry();

    // The sheet information of an edit on sheet aSheet, bound to the
    // references.
    TSheetInfo MakeSheetInfo(std::int32_t InsSheet, std::int32_t FormulaSheet) const;

private:
    // Whether a name is copied with sheet CopyFrom: a name local to it, or
    // a workbook name whose reference points into it (Info.FormulaSheet).
    bool CopiesWithSheet(const TNameRecord& Name, std::int32_t CopyFrom, const TSheetInfo& Info) const;

    std::size_t CheckSheet(std::int32_t aSheet) const;
    void Write(TXlsStream& DataStream, std::int32_t OnlySheet) const;

    std::unique_ptr<TSST> FSST;
    std::unique_ptr<TReferences> FReferences;
    TBoundSheetList FBoundSheets;
    std::unique_ptr<TBaseRecordList> FMiscRecords;
    std::unique_ptr<TNameRecordList> FNames;
    std::unique_ptr<TXFRecordList> FXF;
    std::unique_ptr<TFontRecordList> FFonts;
    std::unique_ptr<TFormatRecordList> FFormats;
    TDrawingGroup FDrawingGroup;
    TWindow1Record* FWindow1 = nullptr;
    T1904Record* F1904 = nullptr;
    TBookBoolRecord* FBookBool = nullptr;
    TPrecisionRecord* FPrecision = nullptr;
    TPaletteRecord* FPaletteCache = nullptr;
    std::size_t FPaletteIndex = 0;
    bool FHasMacro = false;
    bool FIsXltTemplate = false;
    std::u16string FCodeName;
};

}  // namespace qor
