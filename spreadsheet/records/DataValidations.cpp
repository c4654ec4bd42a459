/*
 * Splits a DV record into a head, kept as raw bytes, and a movable list of cell ranges, then puts
 * the two together again when the sheet is saved. A record that parses badly gives no rule, and
 * the caller is told so. Row and column edits change the ranges through the range list, while
 * formula tokens are patched in place inside the head. Saving and sizing share the same filters,
 * so a rule with no ranges in the requested area adds neither bytes nor a count to the DVAL
 * record.
 */
#include "spreadsheet/records/DataValidations.h"

#include <algorithm>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/TokenArray.h"

namespace qor {

namespace {

// The four texts of a rule: prompt title, error title, prompt, error.
constexpr int DvTexts = 4;
constexpr std::size_t DvOptionsSize = 4;

}  // namespace

// ---- TDvRule ----

TDvRule::TDvRule(TRecordData aHead)
    : FHead(std::move(aHead)), FRanges(std::make_unique<TRangeValuesList>(static_cast<std::int32_t>(FHead.size()))) {}

// Walks the record with one offset, p, and tests it before each read, so a length that runs past
// the end is caught by the next test. With four one-character single-byte texts, p goes from 4 to
// 20; a first formula of 3 bytes starts at 24 and ends at 27, an empty second one brings p to 31,
// and two ranges then need a record of exactly 31 + 2 + 16 = 49 bytes.
std::unique_ptr<TDvRule> TDvRule::FromRecord(const TBaseRecord& aRecord) {
    const std::uint8_t* d = aRecord.Data();
    const std::size_t size = aRecord.DataSize();
    std::size_t p = DvOptionsSize;
    for (int i = 0; i < DvTexts; ++i) {
        if (p + 3 > size) return nullptr;
        const std::size_t chars = GetWord(d, p);
        // Three bytes of count and flags precede the characters, and bit 0 of the flags means two
        // bytes per character: 5 wide characters take 13 bytes.
        p += 3 + chars * ((d[p + 2] & 0x01) ? 2 : 1);
    }
    std::size_t formula[2] = {0, 0}, len[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        if (p + 4 > size) return nullptr;
        len[i] = GetWord(d, p);
        formula[i] = p + 4;
        p += 4 + len[i];
    }
    // The range list must fill the rest of the record, and one record must
    // hold the texts and formulas with at least one range.
    if (p + 2 > size || p + 2 + 8u * GetWord(d, p) != size || p + 10 > static_cast<std::size_t>(RangeRecordRoom))
        return nullptr;
    // The head stops short of the range count, since the number of ranges can change with each
    // edit.
    auto rule = std::unique_ptr<TDvRule>(new TDvRule(TRecordData(d, d + p)));
    rule->FFormula1 = formula[0];
    rule->FLen1 = len[0];
    rule->FFormula2 = formula[1];
    rule->FLen2 = len[1];
    rule->FRanges->Load(aRecord, p);
    return rule;
}

std::unique_ptr<TDvRule> TDvRule::Copy() const {
    auto rule = std::unique_ptr<TDvRule>(new TDvRule(FHead));
    // Formula positions count from the start of the head, so they hold for an identical copy of
    // it.
    rule->FFormula1 = FFormula1;
    rule->FLen1 = FLen1;
    rule->FFormula2 = FFormula2;
    rule->FLen2 = FLen2;
    rule->FRanges->CopyFrom(*FRanges);
    return rule;
}

std::int32_t TDvRule::RangesIn(const TXlsCellRange* CellRange) const {
    return CellRange ? FRanges->CountRangeRecords(*CellRange) : static_cast<std::int32_t>(FRanges->Count());
}

// One rule can need several records when its ranges do not fit in one. With no range left it needs
// none, which is how an emptied rule drops out of the file.
std::int32_t TDvRule::RecordCount(const TXlsCellRange* CellRange) const {
    const std::int32_t n = RangesIn(CellRange);
    return n == 0 ? 0 : FRanges->RepeatCountR(n);
}

std::int64_t TDvRule::Size(const TXlsCellRange* CellRange) const {
    const std::int32_t n = RangesIn(CellRange);
    return n == 0 ? 0 : FRanges->TotalSizeR(n);
}

void TDvRule::Write(TXlsStream& DataStream, const TXlsCellRange* CellRange) const {
    const std::int32_t n = RangesIn(CellRange);
    if (n == 0) return;
    // The complete head is repeated in each record, so the options, texts and formulas apply to
    // every part of a split range list.
    for (std::int32_t line = 0; line < FRanges->RepeatCountR(n); ++line) {
        DataStream.Write16(xlr_DV);
        DataStream.Write16(static_cast<std::uint16_t>(FRanges->RecordSizeR(line, n)));
        DataStream.WriteMem(FHead.data(), FHead.size());
        if (CellRange)
            FRanges->SaveRangeToStreamR(DataStream, line, n, *CellRange);
        else
            FRanges->SaveToStreamR(DataStream, line);
    }
}

void TDvRule::ArrangeFormulas(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                              std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    try {
        // Tokens are rewritten without changing their length, so the stored offsets stay right. An
        // empty formula is skipped. If the second formula is refused, the first has already been
        // shifted; CheckFormulas finds that out beforehand.
        for (const auto& [pos, len] : {std::pair{FFormula1, FLen1}, std::pair{FFormula2, FLen2}})
            if (len > 0)
                ArrangeTokensInsertRowsAndCols(FHead.data(), static_cast<std::int32_t>(pos),
                                               static_cast<std::int32_t>(pos + len), true, SheetInfo, aRowPos,
                                               aRowCount, 0, aColPos, aColCount, 0);
    } catch (const ETokenException& e) {
        RaiseExcel(ErrBadValidation, e.Token());
    }
}

void TDvRule::RenumberNames(const TNameRenumbering& Names) {
    try {
        for (const auto& [pos, len] : {std::pair{FFormula1, FLen1}, std::pair{FFormula2, FLen2}})
            if (len > 0)
                RenumberNameTokens(FHead.data(), static_cast<std::int32_t>(pos), static_cast<std::int32_t>(pos + len),
                                   Names);
    } catch (const ETokenException& e) {
        RaiseExcel(ErrBadValidation, e.Token());
    }
}

void TDvRule::CheckFormulas(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos, std::int32_t aColCount,
                            const TSheetInfo& SheetInfo) const {
    // Walks the same spans as ArrangeFormulas with the same arguments, but over constant bytes.
    // Keep the two in step, or an edit could pass the check and still raise halfway.
    try {
        for (const auto& [pos, len] : {std::pair{FFormula1, FLen1}, std::pair{FFormula2, FLen2}})
            if (len > 0)
                CheckTokensInsertRowsAndCols(FHead.data(), static_cast<std::int32_t>(pos),
                                             static_cast<std::int32_t>(pos + len), true, SheetInfo, aRowPos, aRowCount,
                                             0, aColPos, aColCount, 0);
    } catch (const ETokenException& e) {
        RaiseExcel(ErrBadValidation, e.Token());
    }
}

// ---- TDataValidations ----

TDataValidations::TDataValidations(const TBaseRecord& aDVal)
    : TRangeEntry(0), FDVal(aDVal.Data(), aDVal.Data() + aDVal.DataSize()) {
    // The size test comes first because the four-byte count at offset 14 needs 18 bytes of data.
    FHadRules = FDVal.size() >= DValMinSize && GetCardinal(FDVal.data(), DValCountPos) > 0;
}

bool TDataValidations::AddRule(const TBaseRecord& aDV) {
    std::unique_ptr<TDvRule> rule = TDvRule::FromRecord(aDV);
    if (!rule) return false;
    FRules.push_back(std::move(rule));
    // Set here as well, so that a DVAL record whose own count was zero or unreadable still goes
    // once its rules are gone.
    FHadRules = true;
    return true;
}

std::unique_ptr<TRangeEntry> TDataValidations::DuplicateEntry() const {
    auto copy = std::unique_ptr<TDataValidations>(new TDataValidations());
    copy->FDVal = FDVal;
    // The flag is copied rather than worked out from the rules, so the copy follows the same
    // decision on writing DVAL.
    copy->FHadRules = FHadRules;
    for (const auto& r : FRules) copy->FRules.push_back(r->Copy());
    return copy;
}

// A DVAL record that never had rules is kept. One that had them is written only while some rule
// still yields a record for the requested range.
bool TDataValidations::Written(const TXlsCellRange* CellRange) const {
    if (!FHadRules) return true;
    return std::any_of(FRules.begin(), FRules.end(), [&](const auto& r) { return r->RecordCount(CellRange) > 0; });
}

void TDataValidations::Write(TXlsStream& DataStream, const TXlsCellRange* CellRange) const {
    if (!Written(CellRange)) return;
    TRecordData dval = FDVal;
    if (dval.size() >= DValMinSize) {
        // DVAL counts records, not rules: rules that take 2, 0 and 1 records give 3. The count
        // goes into a local copy, so saving a part of the sheet leaves the stored record as it
        // was.
        std::uint32_t count = 0;
        for (const auto& r : FRules) count += static_cast<std::uint32_t>(r->RecordCount(CellRange));
        SetCardinal(dval.data(), DValCountPos, count);
    }
    DataStream.Write16(xlr_DVAL);
    DataStream.Write16(static_cast<std::uint16_t>(dval.size()));
    DataStream.WriteMem(dval.data(), dval.size());
    for (const auto& r : FRules) r->Write(DataStream, CellRange);
}

std::int64_t TDataValidations::Size(const TXlsCellRange* CellRange) const {
    if (!Written(CellRange)) return 0;
    // Must agree with Write byte for byte: 4 bytes of record header, the DVAL data, then the rules
    // under the same filter.
    std::int64_t size = 4 + static_cast<std::int64_t>(FDVal.size());
    for (const auto& r : FRules) size += r->Size(CellRange);
    return size;
}

void TDataValidations::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                                std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    for (auto& r : FRules) {
        // Ranges move before the formulas of the same rule, so a refused token leaves this rule's
        // ranges and all earlier rules already changed.
        r->Ranges().ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount);
        r->ArrangeFormulas(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
    }
}

void TDataValidations::InsertAndCopyRowsOrCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                               std::int32_t aCount, const TSheetInfo& SheetInfo, bool UseCols) {
    // The base class step runs before the ranges take in the copies; DeleteRowsOrCols uses the
    // opposite order.
    TRangeEntry::InsertAndCopyRowsOrCols(FirstRow, LastRow, DestRow, aCount, SheetInfo, UseCols);
    for (auto& r : FRules) {
        std::int32_t first = 0, last = 0;  // the bounds a conditional format keeps; a rule has none
        r->Ranges().CopyRowsInclusive(FirstRow, LastRow, DestRow, aCount, first, last, UseCols);
    }
}

void TDataValidations::DeleteRowsOrCols(std::int32_t aRow, std::int32_t aCount, const TSheetInfo& SheetInfo,
                                        bool UseCols) {
    // Ranges wholly inside the deleted lines go; a rule left without ranges
    // is not written.
    for (auto& r : FRules) r->Ranges().DeleteRows(aRow, aCount, true, UseCols);
    TRangeEntry::DeleteRowsOrCols(aRow, aCount, SheetInfo, UseCols);
}

void TDataValidations::CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                                     std::int32_t aColCount, const TSheetInfo& SheetInfo) const {
    // Covers the formulas of every rule before anything is touched; the range lists take no part
    // in the check.
    for (const auto& r : FRules) r->CheckFormulas(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

void TDataValidations::RenumberNames(const TNameRenumbering& Names) {
    for (auto& r : FRules) r->RenumberNames(Names);
}

}  // namespace qor
