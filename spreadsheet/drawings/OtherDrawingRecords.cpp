/*
 * Keeps sheet objects, text boxes and drawing rules tied to the drawing they live in. A
 * client-data record enters itself in the drawing's object list when built, receives its BIFF
 * content later through AssignClientData, and hands that content most edits, copies and saves.
 * Rules store shape ids in their bytes and use raw shape pointers beside them, so FixPointers must
 * run once the shapes are loaded and before links are followed. When shapes are copied, each rule
 * copy is linked through the CopiedTo mark on the source shapes. Both kinds draw new ids from
 * maxima held for the drawing, which loading and assigning raise.
 */
#include "spreadsheet/drawings/OtherDrawingRecords.h"

#include <algorithm>

#include "spreadsheet/drawings/ClientData.h"
#include "spreadsheet/file/Messages.h"

namespace qor {

// ---- Client data ----

TEscherClientDataRecord::TEscherClientDataRecord(const TEscherRecordHeader& aHeader,
                                                 TEscherDwgGroupCache* aDwgGroupCache, TEscherDwgCache* aDwgCache,
                                                 TEscherContainerRecord* aParent)
    : TEscherDataRecord(aHeader, aDwgGroupCache, aDwgCache, aParent) {
    if (DwgCache && DwgCache->Obj) DwgCache->Obj->Add(this);
}

// Takes back the entry the constructor made in the object list, so that the list is not left with
// a pointer to a freed record.
TEscherClientDataRecord::~TEscherClientDataRecord() {
    if (KeepsCaches() && DwgCache->Obj) DwgCache->Obj->Remove(this);
}

std::unique_ptr<TEscherClientDataRecord> TEscherClientDataRecord::CreateFromData(TEscherDwgGroupCache* aDwgGroupCache,
                                                                                 TEscherContainerRecord* aParent,
                                                                                 TEscherDwgCache* aDwgCache) {
    return std::make_unique<TEscherClientDataRecord>(TEscherRecordHeader{0, EscherClientData, 0}, aDwgGroupCache,
                                                     aDwgCache, aParent);
}

std::unique_ptr<TBaseClientData> TEscherClientDataRecord::NewClientData() const { return std::make_unique<TMsObj>(); }

// The record offers itself only while it is loaded and has no content; once AssignClientData has
// given it an object it answers null.
TEscherClientDataRecord* TEscherClientDataRecord::WaitingClientData() {
    return Loaded() && !FClientData ? this : nullptr;
}

void TEscherClientDataRecord::AssignClientData(std::unique_ptr<TBaseClientData> aClientData) {
    FClientData = std::move(aClientData);
    // MaxObjId stays at or above the id of an object assigned here, because DoCopyTo passes it on
    // when a copy needs a fresh id.
    if (FClientData && DwgCache && FClientData->Id() > DwgCache->MaxObjId) DwgCache->MaxObjId = FClientData->Id();
}

void TEscherClientDataRecord::SaveToStream(TXlsStream& DataStream, TBreakList& Breaks) const {
    // The check comes before the first write, so a record without its object leaves nothing half
    // written in the stream.
    if (!FClientData) throw EExcelException(ErrExcelInvalid);
    TEscherDataRecord::SaveToStream(DataStream, Breaks);
    // The object's records go straight into the stream; the drawing goes on
    // in a new drawing record after them.
    const std::int64_t start = DataStream.Position();
    FClientData->SaveToStream(DataStream);
    // Breaks is told how many bytes the object's records took, measured from the stream position,
    // since those bytes lie between two pieces of drawing data.
    Breaks.AddToZeroPos(static_cast<std::int32_t>(DataStream.Position() - start));
}

// Counts what SaveToStream writes: the drawing bytes first, then the object's records. The two
// must change together, or the sizes worked out beforehand no longer match the stream. Setting
// NextDwg makes the drawing data after the object start under a new MSODRAWING record.
void TEscherClientDataRecord::SplitRecords(TEscherSplitState& State) const {
    TEscherDataRecord::SplitRecords(State);
    if (FClientData) State.RealSize += FClientData->TotalSize();
    State.NextDwg = xlr_MSODRAWING;
}

void TEscherClientDataRecord::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount,
                                                       std::int32_t aColPos, std::int32_t aColCount,
                                                       const TDrawingSheet*, bool, const TSheetInfo& SheetInfo) {
    if (FClientData) FClientData->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

void TEscherClientDataRecord::ArrangeCopyRowsAndCols(std::int32_t RowOfs, std::int32_t ColOfs) {
    if (FClientData) FClientData->ArrangeCopyRowsAndCols(RowOfs, ColOfs);
}

void TEscherClientDataRecord::RenumberNames(const TNameRenumbering& Names) {
    if (FClientData) FClientData->RenumberNames(Names);
}

void TEscherClientDataRecord::ArrangeCopySheet(const TSheetInfo& SheetInfo) {
    if (FClientData) FClientData->ArrangeCopySheet(SheetInfo);
}

std::unique_ptr<TEscherRecord> TEscherClientDataRecord::DoCopyTo(TEscherDwgCache* NewDwgCache, std::int32_t RowOfs,
                                                                 std::int32_t ColOfs,
                                                                 const TDrawingSheet* DestSheet) const {
    // The object is copied first: an OLE object refuses before anything is
    // built.
    std::unique_ptr<TBaseClientData> data = FClientData ? FClientData->CopyTo() : nullptr;
    std::unique_ptr<TEscherRecord> copy = TEscherDataRecord::DoCopyTo(NewDwgCache, RowOfs, ColOfs, DestSheet);
    auto& cd = static_cast<TEscherClientDataRecord&>(*copy);
    if (data) {
        cd.AssignClientData(std::move(data));
        // A new id is needed only when the copy stays in the same drawing, where the source
        // already uses the old one. A copy into another drawing keeps its id, which is how copied
        // notes find their boxes again by object id.
        if (NewDwgCache && NewDwgCache == DwgCache) cd.FClientData->ArrangeId(NewDwgCache->MaxObjId);
        cd.FClientData->ArrangeCopyRowsAndCols(RowOfs, ColOfs);
    }
    return copy;
}

std::unique_ptr<TEscherClientTextBoxRecord> TEscherClientTextBoxRecord::CreateFromData(
    TEscherDwgGroupCache* aDwgGroupCache, TEscherContainerRecord* aParent, TEscherDwgCache* aDwgCache) {
    return std::make_unique<TEscherClientTextBoxRecord>(TEscherRecordHeader{0, EscherClientTextBox, 0}, aDwgGroupCache,
                                                        aDwgCache, aParent);
}

std::unique_ptr<TBaseClientData> TEscherClientTextBoxRecord::NewClientData() const { return std::make_unique<TTXO>(); }

std::u16string TEscherClientTextBoxRecord::GetValue() const {
    // With no content yet, or content that is not a TTXO, the cast gives null: reading then
    // returns an empty string and SetValue does nothing.
    auto* t = dynamic_cast<TTXO*>(FClientData.get());
    return t ? t->GetValue() : std::u16string();
}

void TEscherClientTextBoxRecord::SetValue(const std::u16string& aValue) {
    if (auto* t = dynamic_cast<TTXO*>(FClientData.get())) t->SetValue(aValue);
}

// ---- Rules ----

TEscherSolverContainerRecord::TEscherSolverContainerRecord(const TEscherRecordHeader& aHeader,
                                                           TEscherDwgGroupCache* aDwgGroupCache,
                                                           TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent)
    : TEscherContainerRecord(aHeader, aDwgGroupCache, aDwgCache, aParent) {
    // A drawing has at most one rule container, and the rules reach it through the cache, so a
    // second one is refused. A cache without lists registers nothing.
    if (DwgCache && DwgCache->HasLists()) {
        if (DwgCache->Solver) throw EExcelException(ErrSolverDuplicated);
        DwgCache->Solver = this;
    }
}

TEscherSolverContainerRecord::~TEscherSolverContainerRecord() {
    // The rules are freed while this container is still registered. The pointer is then cleared
    // only if it is this container's own, so destroying an unregistered one leaves another's entry
    // alone.
    FreeChildren();
    if (DwgCache && DwgCache->Solver == this) DwgCache->Solver = nullptr;
}

void TEscherSolverContainerRecord::DeleteRef(const TEscherSPRecord* Shape) {
    // Runs from the end because Delete moves the later rules down; going forward would skip the
    // rule after each deleted one.
    for (std::size_t i = FContainedRecords.Count(); i-- > 0;)
        if (auto* rule = dynamic_cast<TRuleRecord*>(FContainedRecords[i]); rule && rule->DeleteRef(Shape))
            FContainedRecords.Delete(i);
}

void TEscherSolverContainerRecord::FixPointers() {
    for (std::size_t i = 0; i < FContainedRecords.Count(); ++i)
        if (auto* rule = dynamic_cast<TRuleRecord*>(FContainedRecords[i])) rule->FixPointers();
}

void TEscherSolverContainerRecord::ArrangeCopyRowsAndCols(const TDrawingSheet* DestSheet, std::size_t aRuleCount) {
    // The limit is fixed before the loop because each copy is added to the rule's parent. With
    // five rules and aRuleCount 5, copies land at index 5 and beyond and are not copied again.
    const std::size_t n = std::min(FContainedRecords.Count(), aRuleCount);
    for (std::size_t i = 0; i < n; ++i)
        if (auto* rule = dynamic_cast<TRuleRecord*>(FContainedRecords[i])) rule->ArrangeCopyRowsAndCols(DestSheet);
}

TEscherSPRecord* TRuleRecord::FindShape(std::uint32_t aShapeId) const {
    return DwgCache && DwgCache->Shape ? DwgCache->Shape->Find(aShapeId) : nullptr;
}

std::unique_ptr<TEscherRecord> TRuleRecord::DoCopyTo(TEscherDwgCache* NewDwgCache, std::int32_t RowOfs,
                                                     std::int32_t ColOfs, const TDrawingSheet* DestSheet) const {
    std::unique_ptr<TEscherRecord> copy = TEscherDataRecord::DoCopyTo(NewDwgCache, RowOfs, ColOfs, DestSheet);
    auto& rule = static_cast<TRuleRecord&>(*copy);
    CopyLinks(rule);
    // The copy's first four bytes are replaced with a fresh id, two above the highest so far: if
    // the maximum is 6, the copy gets 8 and the maximum becomes 8.
    if (DwgCache && DwgCache->Solver && rule.Data.size() >= 4)
        SetCardinal(rule.Data.data(), 0, DwgCache->Solver->IncMaxRuleId());
    return copy;
}

namespace {

// The shape's copy, or null when there is no shape or it was not copied. The result is only as
// good as CopiedTo, so shapes must be copied before their rules.
TEscherSPRecord* CopiedShape(const TEscherSPRecord* s) {
    return s && s->CopiedTo ? static_cast<TEscherSPRecord*>(s->CopiedTo) : nullptr;
}

// The copy joins the source's own container and cache. Both offsets are zero, and a rule without a
// parent is not copied.
void AddRuleCopy(const TRuleRecord& rule, const TDrawingSheet* DestSheet) {
    if (rule.FParent) rule.FParent->AddChild(TEscherRecord::CopyTo(&rule, rule.DwgCache, 0, 0, DestSheet));
}

}  // namespace

// Shape ids lie at bytes 4, 8 and 12, in the order start, end, connector. The pointer and its id
// are cleared together, so the saved bytes do not name a deleted shape. Losing the start or end
// shape leaves the rule standing with a loose end; without the connector it has to go.
bool TEscherConnectorRuleRecord::DeleteRef(const TEscherSPRecord* aShape) {
    for (int k = 0; k < 3; ++k)
        if (Shapes[k] == aShape) {
            Shapes[k] = nullptr;
            SetCardinal(Data.data(), 4 + 4 * k, 0);
        }
    return Shapes[2] == nullptr;
}

void TEscherConnectorRuleRecord::FixPointers() {
    // Raising the maximum to the loaded id first keeps ids given to later copies above those
    // already in the file.
    if (DwgCache && DwgCache->Solver) DwgCache->Solver->CheckMax(RuleId());
    for (int k = 0; k < 3; ++k) Shapes[k] = FindShape(GetCardinal(Data.data(), 4 + 4 * k));
}

void TEscherConnectorRuleRecord::ArrangeCopyRowsAndCols(const TDrawingSheet* DestSheet) {
    // The connector alone decides whether the rule is copied. A start or end shape left out of the
    // copy becomes a null link with id 0 in CopyLinks.
    if (CopiedShape(Shapes[2])) AddRuleCopy(*this, DestSheet);
}

void TEscherConnectorRuleRecord::CopyLinks(TRuleRecord& Copy) const {
    auto& c = static_cast<TEscherConnectorRuleRecord&>(Copy);
    for (int k = 0; k < 3; ++k) {
        c.Shapes[k] = CopiedShape(Shapes[k]);
        if (c.Data.size() >= 16) SetCardinal(c.Data.data(), 4 + 4 * k, c.Shapes[k] ? c.Shapes[k]->ShapeId() : 0);
    }
}

// With one shape there is nothing left to keep once it is gone, so clearing the link also makes
// the answer true.
bool TEscherOneShapeRuleRecord::DeleteRef(const TEscherSPRecord* aShape) {
    if (Shape == aShape) {
        Shape = nullptr;
        SetCardinal(Data.data(), 4, 0);
    }
    return Shape == nullptr;
}

void TEscherOneShapeRuleRecord::FixPointers() {
    if (DwgCache && DwgCache->Solver) DwgCache->Solver->CheckMax(RuleId());
    Shape = FindShape(GetCardinal(Data.data(), 4));
}

void TEscherOneShapeRuleRecord::ArrangeCopyRowsAndCols(const TDrawingSheet* DestSheet) {
    if (CopiedShape(Shape)) AddRuleCopy(*this, DestSheet);
}

void TEscherOneShapeRuleRecord::CopyLinks(TRuleRecord& Copy) const {
    auto& c = static_cast<TEscherOneShapeRuleRecord&>(Copy);
    c.Shape = CopiedShape(Shape);
    if (c.Data.size() >= 8) SetCardinal(c.Data.data(), 4, c.Shape ? c.Shape->ShapeId() : 0);
}

namespace {

[[noreturn]] void AlignRuleNotSupported() { RaiseExcel(ErrNotImplementedRecord, TxtAlignRule); }

}  // namespace

TEscherAlignRuleRecord::TEscherAlignRuleRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                                               TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent)
    : TRuleRecord(aHeader, aDwgGroupCache, aDwgCache, aParent) {
    // The constructor raises, so no object of this class ever comes to exist; the overrides below
    // are there to fill in the base's pure virtual methods.
    AlignRuleNotSupported();
}

bool TEscherAlignRuleRecord::DeleteRef(const TEscherSPRecord*) { AlignRuleNotSupported(); }
void TEscherAlignRuleRecord::FixPointers() { AlignRuleNotSupported(); }
void TEscherAlignRuleRecord::ArrangeCopyRowsAndCols(const TDrawingSheet*) { AlignRuleNotSupported(); }
void TEscherAlignRuleRecord::CopyLinks(TRuleRecord&) const { AlignRuleNotSupported(); }

// ---- Split-menu colours ----

std::unique_ptr<TEscherSplitMenuRecord> TEscherSplitMenuRecord::CreateFromData(TEscherContainerRecord* aParent,
                                                                               TEscherDwgGroupCache* aDwgGroupCache,
                                                                               TEscherDwgCache* aDwgCache) {
    // The header states 16 bytes of data, which the four values below fill at offsets 0, 4, 8 and
    // 12.
    auto r = std::make_unique<TEscherSplitMenuRecord>(TEscherRecordHeader{0x40, EscherSplitMenuColors, 16},
                                                      aDwgGroupCache, aDwgCache, aParent);
    r->MarkBuilt();
    SetCardinal(r->Data.data(), 0, 0x0800000D);
    SetCardinal(r->Data.data(), 4, 0x0800000C);
    SetCardinal(r->Data.data(), 8, 0x08000017);
    SetCardinal(r->Data.data(), 12, 0x100000F7);
    return r;
}

}  // namespace qor
