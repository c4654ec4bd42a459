/*
 * Loads, copies, adjusts and writes the records that stand behind a drawing object: an OBJ record
 * with an optional chart or picture, or a TXO record with its text. Loading takes the first record
 * from the caller and reads on from the stream while the header shows more that belongs to it.
 * Records chained after the object's own data are detached into RemainingData for the caller. Row,
 * column, sheet and name changes matter just to an embedded chart and are passed to its records.
 * The Check methods run ahead of the matching changes and raise without altering anything.
 */
#include "spreadsheet/drawings/ClientData.h"

#include <algorithm>

#include "spreadsheet/drawings/DrawingRecords.h"
#include "spreadsheet/file/Messages.h"

namespace qor {

namespace {
// The BOF record that starts a chart substream.
constexpr std::uint16_t ChartBOFId = 0x0809;
}  // namespace

// GetIsAutoFilter recognises its kind by the exact size 70 and reads up to offset 57, so these
// sizes must not drift.
static_assert(sizeof ObjTemplateImg == 38 && sizeof ObjTemplateNote == 52 && sizeof ObjTemplateAutoFilter == 70);

// ---- Embedded chart ----

void TMsObjChart::LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader,
                                 std::unique_ptr<TBaseRecord> First) {
    FBOF = std::move(First);
    FRecords.Clear();
    // Counts substreams nested inside the chart. For BOF, EOF, EOF after the chart's own BOF,
    // depth goes to 1, back to 0, and the second EOF ends the load.
    std::int32_t depth = 0;
    for (;;) {
        std::unique_ptr<TBaseRecord> r = LoadRecord(DataStream, RecordHeader);
        const std::uint16_t id = r->Id();
        if (id == ChartBOFId) {
            ++depth;
        } else if (id == xlr_EOF) {
            if (depth == 0) {
                // The chain after the closing EOF is not part of the chart. It must be released
                // before the record is moved into the list.
                RemainingData = r->ReleaseContinue();
                FRecords.Add(std::move(r));
                return;
            }
            --depth;
        }
        FRecords.Add(std::move(r));
    }
}

void TMsObjChart::SaveToStream(TXlsStream& DataStream) const {
    if (FBOF) FBOF->SaveToStream(DataStream);
    FRecords.SaveToStream(DataStream);
}

std::int64_t TMsObjChart::TotalSize() const { return (FBOF ? FBOF->TotalSize() : 0) + FRecords.TotalSize(); }

std::unique_ptr<TMsObjChart> TMsObjChart::CopyTo() const {
    auto c = std::make_unique<TMsObjChart>();
    c->FBOF = TBaseRecord::CopyTo(FBOF.get());
    c->FRecords.CopyFrom(&FRecords);
    return c;
}

// ---- Objects ----

TMsObj::~TMsObj() = default;

std::unique_ptr<TMsObj> TMsObj::CreateEmpty(std::int32_t& MaxId, const std::uint8_t* Template,
                                            std::size_t TemplateSize) {
    auto o = std::make_unique<TMsObj>();
    o->FObjRecord = std::make_unique<TObjRecord>(xlr_OBJ, TRecordData(Template, Template + TemplateSize));
    // The template's id is replaced at once, so two objects made from one template differ.
    o->ArrangeId(MaxId);
    return o;
}

std::unique_ptr<TMsObj> TMsObj::CreateEmptyImg(std::int32_t& MaxId) {
    return CreateEmpty(MaxId, ObjTemplateImg, sizeof ObjTemplateImg);
}
std::unique_ptr<TMsObj> TMsObj::CreateEmptyNote(std::int32_t& MaxId) {
    return CreateEmpty(MaxId, ObjTemplateNote, sizeof ObjTemplateNote);
}
std::unique_ptr<TMsObj> TMsObj::CreateEmptyAutoFilter(std::int32_t& MaxId) {
    return CreateEmpty(MaxId, ObjTemplateAutoFilter, sizeof ObjTemplateAutoFilter);
}

std::int32_t TMsObj::Id() const {
    // The id is the word at offset 6, so a record under 8 bytes has none and reads as 0.
    return FObjRecord && FObjRecord->DataSize() >= 8 ? GetWord(FObjRecord->Data(), 6) : 0;
}

void TMsObj::SetId(std::int32_t aId) {
    if (FObjRecord && FObjRecord->DataSize() >= 8) SetWord(FObjRecord->Data(), 6, static_cast<std::uint16_t>(aId));
}

void TMsObj::ArrangeId(std::int32_t& MaxId) {
    // Tested before the increment, so MaxId is unchanged when this raises.
    if (MaxId + 1 > MaxObjId) RaiseExcel(ErrTooManyEntries, MaxId + 1, MaxObjId);
    ++MaxId;
    SetId(MaxId);
}

bool TMsObj::GetIsAutoFilter() const {
    // The size test comes first and keeps the fixed offsets below within the data.
    if (!FObjRecord || FObjRecord->DataSize() != sizeof ObjTemplateAutoFilter) return false;
    const std::uint8_t* d = FObjRecord->Data();
    return d[0] == 0x15 && d[22] == 0x0C && d[46] == 0x13 && d[56] == 0x01 && d[57] == 0x03;
}

void TMsObj::Clear() {
    FObjRecord.reset();
    FChart.reset();
    FImData.reset();
    FHasPictFmla = false;
    RemainingData.reset();
}

void TMsObj::CheckCopy() const {
    if (FHasPictFmla) throw EExcelException(ErrCantCopyOleObjects);
}

std::unique_ptr<TBaseClientData> TMsObj::CopyTo() const {
    // Refusing first means a copy never needs FHasPictFmla set. RemainingData is not carried over
    // to the copy.
    CheckCopy();
    auto o = std::make_unique<TMsObj>();
    if (FObjRecord) o->FObjRecord.reset(static_cast<TObjRecord*>(FObjRecord->CopyTo().release()));
    if (FChart) o->FChart = FChart->CopyTo();
    o->FImData = TBaseRecord::CopyTo(FImData.get());
    return o;
}

void TMsObj::LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBaseRecord> First,
                            TSST*) {
    // FObjRecord is filled last, so a load that throws midway leaves it null and SaveToStream then
    // raises.
    Clear();
    auto* obj = dynamic_cast<TObjRecord*>(First.get());
    if (!obj) throw EExcelException(ErrUnsupportedDrawing);
    // Ownership moves here, but obj still points at the same record and stays usable below.
    std::unique_ptr<TObjRecord> objRecord(static_cast<TObjRecord*>(First.release()));

    if (obj->CmoId() == 0x15 && obj->ObjId() == ObjTypeChart) {
        // RecordHeader already describes the next record, so a chart object not followed by its
        // BOF is rejected before anything more is read.
        if (RecordHeader.Id != ChartBOFId) throw EExcelException(ErrExcelInvalid);
        std::unique_ptr<TBaseRecord> bof = LoadRecord(DataStream, RecordHeader);
        auto chart = std::make_unique<TMsObjChart>();
        chart->LoadFromStream(DataStream, RecordHeader, std::move(bof));
        FChart = std::move(chart);
    } else if (obj->CmoId() == 0x15 && obj->ObjId() == ObjTypePicture && RecordHeader.Id == xlr_IMDATA) {
        FImData = LoadRecord(DataStream, RecordHeader);
    }

    // Sub-records: a picture formula marks an embedded OLE object.
    const std::size_t size = obj->DataSize();
    std::size_t pos = 0;
    // Each sub-record is a type word, a length word and that many bytes: one of length 18 at
    // offset 0 puts the next at 22.
    while (pos + 4 <= size) {
        const std::uint16_t type = GetWord(obj->Data(), pos);
        const std::uint16_t len = GetWord(obj->Data(), pos + 2);
        if (type == 0x09) FHasPictFmla = true;
        // A length running past the record ends the walk. The type was tested before this, so a
        // cut-off picture formula still counts.
        if (pos + 4 + len > size) break;
        pos += 4 + len;
        if (type == 0) break;
    }

    RemainingData = objRecord->ReleaseContinue();
    // A chart keeps its tail on its own last record; it is moved up here so callers find it in one
    // place for every kind of object.
    if (FChart && !RemainingData) RemainingData = std::move(FChart->RemainingData);
    FObjRecord = std::move(objRecord);
}

void TMsObj::SaveToStream(TXlsStream& DataStream) const {
    if (!FObjRecord) throw EExcelException(ErrExcelInvalid);
    // The order mirrors LoadFromStream: the OBJ record, then the picture data or the chart.
    // TotalSize must count the same parts.
    FObjRecord->SaveToStream(DataStream);
    if (FImData) FImData->SaveToStream(DataStream);
    if (FChart) FChart->SaveToStream(DataStream);
}

std::int64_t TMsObj::TotalSize() const {
    return (FObjRecord ? FObjRecord->TotalSize() : 0) + (FImData ? FImData->TotalSize() : 0) +
           (FChart ? FChart->TotalSize() : 0);
}

void TMsObj::ArrangeCopyRowsAndCols(std::int32_t RowOfs, std::int32_t ColOfs) {
    if (FChart) FChart->Records().ArrangeCopyRowsAndCols(RowOfs, ColOfs);
}

void TMsObj::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                      std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    if (FChart) FChart->Records().ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

void TMsObj::RenumberNames(const TNameRenumbering& Names) {
    if (!FChart) return;
    // Series links live in the chart's cached AI records, so these alone are visited.
    const TChartAIRecordCache& ai = FChart->Records().AICache();
    for (std::size_t i = 0; i < ai.Count(); ++i) ai[i]->RenumberNames(Names);
}

void TMsObj::ArrangeCopySheet(const TSheetInfo& SheetInfo) {
    if (FChart) FChart->Records().ArrangeCopySheet(SheetInfo);
}

void TMsObj::CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                           std::int32_t aColCount, const TSheetInfo& SheetInfo) const {
    if (!FChart) return;
    const TChartAIRecordCache& ai = FChart->Records().AICache();
    for (std::size_t i = 0; i < ai.Count(); ++i)
        ai[i]->CheckArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

void TMsObj::CheckCopySheet(const TSheetInfo& SheetInfo) const {
    // An embedded OLE object is refused even when it has no chart to check.
    CheckCopy();
    if (!FChart) return;
    const TChartAIRecordCache& ai = FChart->Records().AICache();
    for (std::size_t i = 0; i < ai.Count(); ++i) ai[i]->CheckCopySheet(SheetInfo);
}

// ---- Text objects ----

TTXO::~TTXO() = default;

std::unique_ptr<TTXO> TTXO::CreateFromData() {
    auto t = std::make_unique<TTXO>();
    t->FTXO = TTXORecord::CreateFromData();
    return t;
}

void TTXO::Clear() {
    FTXO.reset();
    RemainingData.reset();
}

std::unique_ptr<TBaseClientData> TTXO::CopyTo() const {
    auto t = std::make_unique<TTXO>();
    t->FTXO = TBaseRecord::CopyTo(FTXO.get());
    return t;
}

void TTXO::LoadFromStream(TXlsStream&, TRecordHeader&, std::unique_ptr<TBaseRecord> First, TSST*) {
    Clear();
    if (!dynamic_cast<TTXORecord*>(First.get())) throw EExcelException(ErrUnsupportedDrawing);
    FTXO = std::move(First);
    std::u16string text;
    TRTFRunList runs;
    // Run for its checks and for detaching the tail; the text and runs read here are discarded.
    ReadValue(text, runs, true);
}

void TTXO::SaveToStream(TXlsStream& DataStream) const {
    if (!FTXO) throw EExcelException(ErrExcelInvalid);
    FTXO->SaveToStream(DataStream);
}

std::int64_t TTXO::TotalSize() const { return FTXO ? FTXO->TotalSize() : 0; }

std::u16string TTXO::GetValue() const {
    std::u16string text;
    TRTFRunList runs;
    GetValue(text, runs);
    return text;
}

void TTXO::GetValue(std::u16string& Text, TRTFRunList& Runs) const {
    // With Detach false ReadValue changes nothing in the object, which makes the cast acceptable.
    const_cast<TTXO*>(this)->ReadValue(Text, Runs, false);
}

// The TXO record gives the character count at offset 10 and the byte length of the runs at 12. The
// text is in the CONTINUE records that follow, and the runs are in the one after the text.
void TTXO::ReadValue(std::u16string& Text, TRTFRunList& Runs, bool Detach) {
    Text.clear();
    Runs.clear();
    if (!FTXO || !FTXO->Continue()) return;
    const std::uint16_t len = FTXO->DataSize() >= 12 ? GetWord(FTXO->Data(), 10) : 0;
    const std::uint16_t runsLen = FTXO->DataSize() >= 14 ? GetWord(FTXO->Data(), 12) : 0;
    if (len == 0) {
        // Without text the whole chain belongs to whatever follows the object.
        if (Detach) RemainingData = FTXO->ReleaseContinue();
        return;
    }
    const TBaseRecord* r = FTXO->Continue();
    if (r->DataSize() < 1) throw EExcelException(ErrReadingRecord);
    // The first byte holds the string options, whose bit 0 marks two-byte characters; the text
    // starts after it.
    std::size_t pos = 1;
    std::uint8_t segmentOptions = r->Data()[0];
    std::uint8_t stringOptions = segmentOptions;
    std::string shortChars;
    std::u16string wideChars;
    std::size_t charsRead = 0;
    ReadRecordStr(r, pos, shortChars, len, charsRead, segmentOptions, stringOptions, wideChars);
    Text = (stringOptions & 1) ? wideChars : CompressedToWide(shortChars);

    // ReadRecordStr leaves r at the record where the text ended, so its successor holds the runs.
    auto* runsRecord = const_cast<TContinueRecord*>(r->Continue());
    if (!runsRecord) return;
    // Runs take 8 bytes each, and the smaller of the declared and actual lengths wins: 16 declared
    // but 8 present gives one run.
    const std::size_t count = std::min<std::size_t>(runsLen / 8, runsRecord->DataSize() / 8);
    for (std::size_t i = 0; i < count; ++i)
        Runs.push_back({GetWord(runsRecord->Data(), 8 * i), GetWord(runsRecord->Data(), 8 * i + 2)});
    if (Detach) RemainingData = runsRecord->ReleaseContinue();
}

void TTXO::SetValue(const std::u16string& aText) {
    if (!FTXO) FTXO = TTXORecord::CreateFromData();
    // Cut before anything is written, so the stored length and the CONTINUE records agree.
    const std::u16string text = aText.substr(0, MaxTextBoxChars);
    // Offsets 10 to 13 are written below, so a shorter record is first padded with zeros to 18
    // bytes.
    if (FTXO->DataSize() < 14) {
        TRecordData d = FTXO->DataBytes();
        d.resize(18, 0);
        FTXO->SetData(std::move(d));
    }
    const std::uint16_t len = static_cast<std::uint16_t>(text.size());
    SetWord(FTXO->Data(), 10, len);
    // 16 is the size of the two runs added at the end; empty text has none.
    SetWord(FTXO->Data(), 12, len ? 16 : 0);
    // The old text and runs go first, or the new records would join a chain that still holds them.
    FTXO->ReleaseContinue();
    if (len == 0) return;

    // Each CONTINUE record holds at most 8224 bytes: its flag byte and as
    // many whole characters as fit.
    const bool wide = IsWide(text);
    // Wide text fits 4111 characters a record and narrow text 8223, so 5000 wide characters are
    // split into 4111 and 889.
    const std::size_t perRecord = wide ? (MaxRecordDataSize - 1) / 2 : MaxRecordDataSize - 1;
    TBaseRecord* last = FTXO.get();
    for (std::size_t at = 0; at < text.size(); at += perRecord) {
        const std::size_t n = std::min(perRecord, text.size() - at);
        TRecordData d(1 + n * (wide ? 2 : 1));
        // Each record repeats the flag byte, not just the first.
        d[0] = wide ? 1 : 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (wide)
                SetWord(d.data(), 1 + 2 * i, static_cast<std::uint16_t>(text[at + i]));
            else
                d[1 + i] = static_cast<std::uint8_t>(text[at + i]);
        }
        auto c = std::make_unique<TContinueRecord>(std::move(d));
        // Each record is chained to the one before it, so its address is kept before ownership
        // moves.
        TBaseRecord* next = c.get();
        last->AddContinue(std::move(c));
        last = next;
    }
    TRecordData runs(16, 0);
    // The first run stays zero and starts at character 0; the second starts at len, just past the
    // text, and closes the list.
    SetWord(runs.data(), 8, len);
    last->AddContinue(std::make_unique<TContinueRecord>(std::move(runs)));
}

}  // namespace qor
