#pragma once
// The drawing trees of a workbook: the drawing group of the workbook globals
// (picture store, shape-id bookkeeping) and each worksheet's drawing
// (pictures, comment boxes, filter buttons), loaded from and saved to the
// BIFF drawing records and kept right when rows, columns and sheets change.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/drawings/DrawingRecords.h"
#include "spreadsheet/drawings/OtherDrawingRecords.h"
#include "spreadsheet/file/Messages.h"

namespace qor {

struct TNameRenumbering;

class TSST;

// The BIFF records that carry drawing data; they live only while a tree
// loads (saving writes new ones).
class TXlsEscherRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TXlsEscherRecord)
};

class TDrawingGroupRecord : public TXlsEscherRecord {
public:
    using TXlsEscherRecord::TXlsEscherRecord;
    QOR_XLS_RECORD_CLASS(TDrawingGroupRecord)
};

class TDrawingRecord : public TXlsEscherRecord {
public:
    using TXlsEscherRecord::TXlsEscherRecord;
    QOR_XLS_RECORD_CLASS(TDrawingRecord)
};

// Placing a picture of a size in pixels on the cell grid. Rows and columns
// count from 1 here, as in the file interface; the sizes are the cells'
// sizes in pixels. The picture's top-left corner lies dx, dy pixels into
// (Row, Col); a picture that would pass row 65536 or column 256 is moved
// back inside.
void CalcImageCellsFromSizes(const std::function<double(std::int32_t)>& ColWidthPx,
                             const std::function<double(std::int32_t)>& RowHeightPx, std::int32_t Row, std::int32_t Col,
                             TImageProperties& Props, double Width, double Height, std::int32_t dx, std::int32_t dy);

// The 1 x 1 bitmap that stands for an empty picture.
std::vector<std::uint8_t> EmptyBitmap();

// The workbook's drawing group; owned by the workbook globals, which must
// free their sheets (and with them the sheet drawings) before it.
class TDrawingGroup {
public:
    TDrawingGroup() = default;
    ~TDrawingGroup();
    TDrawingGroup(const TDrawingGroup&) = delete;
    TDrawingGroup& operator=(const TDrawingGroup&) = delete;

    void Clear();
    TEscherDwgGroupCache* GetRecordCache() { return &FRecordCache; }
    TEscherContainerRecord* DggContainer() const { return FDggContainer.get(); }
    // Drawing count of the drawing group record, when it exists.
    void AddDwg();
    // Makes sure the tree exists with its drawing group record, picture
    // store, default properties and split-menu colours.
    void EnsureDwgGroup();

    // Loads the tree from the first MSODRAWINGGROUP record (First) and the
    // ones that follow it in the stream.
    void LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBaseRecord> First);
    void SaveToStream(TXlsStream& DataStream) const;
    // Bytes SaveToStream writes, BIFF headers included; 0 without a tree.
    std::int64_t TotalSize() const;

private:
    std::unique_ptr<TEscherContainerRecord> FDggContainer;
    TEscherDwgGroupCache FRecordCache;
    // The workbook tree registers in no sheet list.
    TEscherDwgCache FEmptyCache;
};

// One worksheet's drawing. Pictures are counted from 0 in the order of the
// sheet's picture list.
class TDrawing {
public:
    explicit TDrawing(TDrawingGroup* aDrawingGroup);
    ~TDrawing();
    TDrawing(const TDrawing&) = delete;
    TDrawing& operator=(const TDrawing&) = delete;

    void Clear();
    TEscherDwgCache& RecordCache() { return FRecordCache; }
    const TEscherDwgCache& RecordCache() const { return FRecordCache; }
    TEscherContainerRecord* DgContainer() const { return FDgContainer.get(); }
    TDrawingGroup* DrawingGroup() const { return FDrawingGroup; }

    // Loads the tree from the first MSODRAWING record (First) and the drawing,
    // OBJ and TXO records that follow it in the stream.
    void LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader, TSST* SST,
                        std::unique_ptr<TBaseRecord> First);
    void SaveToStream(TXlsStream& DataStream) const;
    std::int64_t TotalSize() const;

    // Replaces this drawing by a copy of the source (a sheet copy).
    void CopyFrom(const TDrawing& Source, const TDrawingSheet* DestSheet);

    std::int32_t DrawingCount() const;
    TClientAnchor GetAnchor(std::int32_t Index) const;
    void SetAnchor(std::int32_t Index, const TClientAnchor& aAnchor, const TDrawingSheet* Sheet);
    void GetDrawingFromStream(std::int32_t Index, TStream& Data, TXlsImgTypes& DataType) const;
    std::vector<std::uint8_t> GetDrawing(std::int32_t Index, TXlsImgTypes& DataType) const;
    std::u16string DrawingName(std::int32_t Index) const;
    std::int32_t DrawingRow(std::int32_t Index) const;
    void AssignDrawing(std::int32_t Index, const std::vector<std::uint8_t>& Data, TXlsImgTypes DataType);
    void ClearImage(std::int32_t Index);
    void DeleteImage(std::int32_t Index);
    void AddImage(const std::vector<std::uint8_t>& Data, TXlsImgTypes DataType, const TDrawingSheet* Sheet,
                  TBrvAnchorType AnchorType, const TImageProperties& Properties);

    void AddAutoFilter(std::int32_t Row, std::int32_t Col1, const TDrawingSheet* Sheet, std::int32_t Col2);
    void AddAutoFilter(std::int32_t Row, std::int32_t Col, const TDrawingSheet* Sheet);
    void RemoveAutoFilter();
    // A new comment box; returns its client-data record.
    TEscherClientDataRecord* AddNewComment(const TImageProperties& Properties, const TDrawingSheet* Sheet);
    TEscherClientDataRecord* FindObjId(std::int32_t ObjId) const;

    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TDrawingSheet* DestSheet, const TSheetInfo& SheetInfo);
    void ArrangeCopySheet(const TSheetInfo& SheetInfo);
    void RenumberNames(const TNameRenumbering& Names);
    // Raise what the objects' formulas (charts) would raise in the two
    // above, changing nothing.
    void CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                       std::int32_t aColCount, const TSheetInfo& SheetInfo) const {
        if (FRecordCache.Obj)
            FRecordCache.Obj->CheckArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
    }
    void CheckCopySheet(const TSheetInfo& SheetInfo) const;
    void InsertAndCopyRowsAndCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                  std::int32_t RowCount, std::int32_t FirstCol, std::int32_t LastCol,
                                  std::int32_t DestCol, std::int32_t ColCount, const TDrawingSheet* DestSheet,
                                  const TSheetInfo& SheetInfo);
    void DeleteRows(std::int32_t aRow, std::int32_t aCount, const TDrawingSheet* DestSheet,
                    const TSheetInfo& SheetInfo);
    void DeleteCols(std::int32_t aCol, std::int32_t aCount, const TDrawingSheet* DestSheet,
                    const TSheetInfo& SheetInfo);
    // "Error loading Escher record" when the deletion would need a patriarch
    // the drawing lacks: asked before anything changes.
    void CheckDelete(std::int32_t aRow, std::int32_t aRowCount, std::int32_t aCol, std::int32_t aColCount) const;
    // The objects (each taking an object id) a copy of the shapes lying
    // inside the rows and columns makes.
    std::int64_t ObjectsToCopy(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t FirstCol,
                               std::int32_t LastCol) const;
    // Raises what copying those shapes would raise (an embedded OLE object
    // is never copied), before anything changes.
    void CheckObjectsToCopy(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t FirstCol,
                            std::int32_t LastCol) const;
    // Raises what adding or copying Count shapes would raise (no shape id or
    // object id left, a drawing without a patriarch or a drawing record),
    // before anything changes.
    void CheckAddShapes(std::int64_t Count) const;
    // Frees the top-level shapes given in one pass.
    void RemoveRoots(const std::vector<TEscherRecord*>& Roots);
    void SaveObjectCoords(const TDrawingSheet* Sheet);
    void RestoreObjectCoords(const TDrawingSheet* Sheet);

private:
    TEscherOPTRecord* Picture(std::int32_t Index) const;
    void CreateBasicDrawing();
    // Appends a shape container built by Fill under the patriarch, after
    // CheckAddShapes: Fill itself must not fail.
    template <class F>
    TEscherSpContainerRecord* AddShape(F&& Fill);
    void RemoveRoot(TEscherRecord* aRecord);
    // The top-level shapes whose anchors Allowed picks, each once, in the
    // order of the anchors.
    template <class F>
    std::vector<TEscherRecord*> Roots(F&& Allowed) const;

    std::unique_ptr<TEscherContainerRecord> FDgContainer;
    TEscherDwgCache FRecordCache;
    TDrawingGroup* FDrawingGroup;
};

}  // namespace qor
