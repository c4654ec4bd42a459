#pragma once
// Drawing records beside the shapes: the client-data records whose content
// lives in BIFF object and text records, the rule container with its rules
// (connectors, arcs, callouts), and the split-menu colours.
#include <cstdint>
#include <memory>

#include "spreadsheet/drawings/DrawingRecords.h"

namespace qor {

struct TNameRenumbering;

// 0xF011: a sheet object; its OBJ record (and what follows it) is the client
// data, written straight into the stream between two drawing records.
class TEscherClientDataRecord : public TEscherDataRecord {
public:
    TEscherClientDataRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                            TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent);
    ~TEscherClientDataRecord() override;
    QOR_ESCHER_RECORD_CLASS(TEscherClientDataRecord)
    static std::unique_ptr<TEscherClientDataRecord> CreateFromData(TEscherDwgGroupCache* aDwgGroupCache,
                                                                   TEscherContainerRecord* aParent,
                                                                   TEscherDwgCache* aDwgCache);

    // The BIFF record that starts this kind of client data, and a new empty
    // client data of the kind.
    virtual std::uint16_t ObjRecordId() const { return xlr_OBJ; }
    virtual std::unique_ptr<TBaseClientData> NewClientData() const;

    TEscherClientDataRecord* WaitingClientData() override;
    void AssignClientData(std::unique_ptr<TBaseClientData> aClientData) override;
    TBaseClientData* ClientData() const { return FClientData.get(); }
    std::int32_t ObjId() const { return FClientData ? FClientData->Id() : 0; }

    void SaveToStream(TXlsStream& DataStream, TBreakList& Breaks) const override;
    void SplitRecords(TEscherSplitState& State) const override;
    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TDrawingSheet* DestSheet, bool Forced,
                                  const TSheetInfo& SheetInfo) override;
    void ArrangeCopyRowsAndCols(std::int32_t RowOfs, std::int32_t ColOfs);
    void ArrangeCopySheet(const TSheetInfo& SheetInfo);
    void RenumberNames(const TNameRenumbering& Names);

protected:
    std::unique_ptr<TEscherRecord> DoCopyTo(TEscherDwgCache* NewDwgCache, std::int32_t RowOfs, std::int32_t ColOfs,
                                            const TDrawingSheet* DestSheet) const override;
    std::unique_ptr<TBaseClientData> FClientData;
};

// 0xF00D: a text box; its TXO record carries the text.
class TEscherClientTextBoxRecord : public TEscherClientDataRecord {
public:
    using TEscherClientDataRecord::TEscherClientDataRecord;
    QOR_ESCHER_RECORD_CLASS(TEscherClientTextBoxRecord)
    static std::unique_ptr<TEscherClientTextBoxRecord> CreateFromData(TEscherDwgGroupCache* aDwgGroupCache,
                                                                      TEscherContainerRecord* aParent,
                                                                      TEscherDwgCache* aDwgCache);
    std::uint16_t ObjRecordId() const override { return xlr_TXO; }
    std::unique_ptr<TBaseClientData> NewClientData() const override;

    std::u16string GetValue() const;
    void SetValue(const std::u16string& aValue);
};

// 0xF005: the sheet's rules.
class TEscherSolverContainerRecord : public TEscherContainerRecord {
public:
    TEscherSolverContainerRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                                 TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent);
    ~TEscherSolverContainerRecord() override;
    QOR_ESCHER_RECORD_CLASS(TEscherSolverContainerRecord)

    std::uint32_t MaxRuleId = 0;
    std::uint32_t IncMaxRuleId() { return MaxRuleId += 2; }
    void CheckMax(std::uint32_t aRuleId) {
        if (aRuleId > MaxRuleId) MaxRuleId = aRuleId;
    }
    // Deletes the rules that no longer stand without the shape.
    void DeleteRef(const TEscherSPRecord* Shape);
    void FixPointers();
    // Copies the rules among the first aRuleCount whose shapes were copied.
    void ArrangeCopyRowsAndCols(const TDrawingSheet* DestSheet, std::size_t aRuleCount);
};

// Base of the rule records.
class TRuleRecord : public TEscherDataRecord {
public:
    using TEscherDataRecord::TEscherDataRecord;
    // Clears every link to the shape; true when the rule must go.
    virtual bool DeleteRef(const TEscherSPRecord* Shape) = 0;
    virtual void FixPointers() = 0;
    virtual void ArrangeCopyRowsAndCols(const TDrawingSheet* DestSheet) = 0;
    std::uint32_t RuleId() const { return Data.size() >= 4 ? GetCardinal(Data.data(), 0) : 0; }

protected:
    // Links the copy to the copies of its shapes and gives it a new id.
    void CopyRuleInto(TRuleRecord& Copy, std::size_t ShapeCount) const;
    TEscherSPRecord* FindShape(std::uint32_t aShapeId) const;
    std::unique_ptr<TEscherRecord> DoCopyTo(TEscherDwgCache* NewDwgCache, std::int32_t RowOfs, std::int32_t ColOfs,
                                            const TDrawingSheet* DestSheet) const override;
    virtual void CopyLinks(TRuleRecord& Copy) const = 0;
};

// 0xF012: start shape, end shape and connector.
class TEscherConnectorRuleRecord : public TRuleRecord {
public:
    using TRuleRecord::TRuleRecord;
    ~TEscherConnectorRuleRecord() override = default;
    QOR_ESCHER_RECORD_CLASS(TEscherConnectorRuleRecord)
    void AfterCreate() override { NeedData(24); }
    bool DeleteRef(const TEscherSPRecord* Shape) override;
    void FixPointers() override;
    void ArrangeCopyRowsAndCols(const TDrawingSheet* DestSheet) override;
    TEscherSPRecord* Shapes[3] = {nullptr, nullptr, nullptr};

protected:
    void CopyLinks(TRuleRecord& Copy) const override;
};

// 0xF014 and 0xF017: one shape.
class TEscherOneShapeRuleRecord : public TRuleRecord {
public:
    using TRuleRecord::TRuleRecord;
    void AfterCreate() override { NeedData(8); }
    bool DeleteRef(const TEscherSPRecord* aShape) override;
    void FixPointers() override;
    void ArrangeCopyRowsAndCols(const TDrawingSheet* DestSheet) override;
    TEscherSPRecord* Shape = nullptr;

protected:
    void CopyLinks(TRuleRecord& Copy) const override;
};

class TEscherArcRuleRecord : public TEscherOneShapeRuleRecord {
public:
    using TEscherOneShapeRuleRecord::TEscherOneShapeRuleRecord;
    QOR_ESCHER_RECORD_CLASS(TEscherArcRuleRecord)
};

class TEscherCalloutRuleRecord : public TEscherOneShapeRuleRecord {
public:
    using TEscherOneShapeRuleRecord::TEscherOneShapeRuleRecord;
    QOR_ESCHER_RECORD_CLASS(TEscherCalloutRuleRecord)
};

// 0xF013: not supported; a sheet that holds one cannot be loaded.
class TEscherAlignRuleRecord : public TRuleRecord {
public:
    TEscherAlignRuleRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                           TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent);
    QOR_ESCHER_RECORD_CLASS(TEscherAlignRuleRecord)
    bool DeleteRef(const TEscherSPRecord* Shape) override;
    void FixPointers() override;
    void ArrangeCopyRowsAndCols(const TDrawingSheet* DestSheet) override;

protected:
    void CopyLinks(TRuleRecord& Copy) const override;
};

// 0xF11E: kept raw.
class TEscherSplitMenuRecord : public TEscherDataRecord {
public:
    using TEscherDataRecord::TEscherDataRecord;
    QOR_ESCHER_RECORD_CLASS(TEscherSplitMenuRecord)
    static std::unique_ptr<TEscherSplitMenuRecord> CreateFromData(TEscherContainerRecord* aParent,
                                                                  TEscherDwgGroupCache* aDwgGroupCache,
                                                                  TEscherDwgCache* aDwgCache);
};

}  // namespace qor
