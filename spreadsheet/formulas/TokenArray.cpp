#include "spreadsheet/formulas/TokenArray.h"

#include <algorithm>
#include <cstring>

#include "spreadsheet/file/Messages.h"

namespace qor {

ETokenException::ETokenException(std::int32_t aToken)
    : EExcelException(FormatMessage(ErrBadToken, aToken)), token_(aToken) {}

namespace {

constexpr std::uint16_t RowRelative = 0x8000;
constexpr std::uint16_t ColRelative = 0x4000;
constexpr std::int32_t MaxRow = 0xFFFF;
constexpr std::int32_t MaxCol = 0xFF;

[[noreturn]] void TokenPastEnd() { RaiseExcel(ErrReadingRecord); }

// Everything one walk needs; the three entry points fill it differently.
struct TWalk {
    TWalk(std::uint8_t* data, std::int32_t endPos) : Data(data), EndPos(endPos) {}
    std::uint8_t* Data;
    std::int32_t EndPos;
    bool RelativeOnly = true;
    TSheetInfo Info;
    std::int32_t RowPos = 0, RowCount = 0, RowOffset = 0;
    std::int32_t ColPos = 0, ColCount = 0, ColOffset = 0;
    bool SheetCopy = false;
    // A copy made before the insert it goes into: only the absolute fields
    // follow the insert; the relative ones keep their distances and take the
    // offsets.
    bool InsertedCopy = false;
    std::int32_t SharedRow = -1, SharedCol = -1;  // shared-formula mode when SharedRow >= 0

    bool Shared() const { return SharedRow >= 0; }
};

void MakeTokenInvalid(std::uint8_t* data, std::int32_t t) {
    const std::uint8_t id = data[t];
    const std::uint8_t base = id & 0x1F;  // the class bits 0x60 do not matter here
    switch (base) {
        case 0x04:  // reference
        case 0x05:  // area
            data[t] = static_cast<std::uint8_t>(id + 6);
            return;
        case 0x1A:  // 3-D reference
        case 0x1B:  // 3-D area
            data[t] = static_cast<std::uint8_t>(id + 2);
            return;
        case 0x0C:  // relative reference and area (rules, validations): their
        case 0x0D:  // error forms have the same layout
            data[t] = static_cast<std::uint8_t>(id - 2);
            return;
        case 0x0A:
        case 0x0B:
        case 0x1C:
        case 0x1D:  // already an error form
            return;
        default:
            throw ETokenException(id);
    }
}

// Moves a row field by delta. With firstRow >= 0 and delta < 0, a row inside
// the deleted block [firstRow, firstRow - delta - 1] makes the token invalid;
// so does a result outside the sheet. Returns false when the token became
// invalid (the field keeps its value).
bool IncRowRef(std::uint8_t* data, std::int32_t t, std::int32_t fieldPos, std::int32_t firstRow, std::int32_t delta) {
    const std::int32_t row = GetWord(data, fieldPos);
    if (delta < 0 && firstRow >= 0 && row >= firstRow && row <= firstRow - delta - 1) {
        MakeTokenInvalid(data, t);
        return false;
    }
    const std::int32_t moved = row + delta;
    if (moved < 0 || moved > MaxRow) {
        MakeTokenInvalid(data, t);
        return false;
    }
    SetWord(data, fieldPos, static_cast<std::uint16_t>(moved));
    return true;
}

// Same for the 8-bit column in the low byte of a column field; the flag bits
// of the high byte stay.
bool IncColRef(std::uint8_t* data, std::int32_t t, std::int32_t fieldPos, std::int32_t firstCol, std::int32_t delta) {
    const std::int32_t col = data[fieldPos];
    if (delta < 0 && firstCol >= 0 && col >= firstCol && col <= firstCol - delta - 1) {
        MakeTokenInvalid(data, t);
        return false;
    }
    const std::int32_t moved = col + delta;
    if (moved < 0 || moved > MaxCol) {
        MakeTokenInvalid(data, t);
        return false;
    }
    data[fieldPos] = static_cast<std::uint8_t>(moved);
    return true;
}

// Deleted rows [p, p - d - 1] (d < 0) of an area r1..r2 (r2 0xFFFF: to the
// end of the sheet). The same rule serves columns with lastMark 0xFF.
void DeleteLinesInArea(std::uint8_t* data, std::int32_t t, std::int32_t r1, std::int32_t r2, std::int32_t p,
                       std::int32_t d, std::int32_t lastMark, bool columns) {
    auto get = [&](std::int32_t pos) -> std::int32_t { return columns ? data[pos] : GetWord(data, pos); };
    auto set = [&](std::int32_t pos, std::int32_t v) {
        if (columns)
            data[pos] = static_cast<std::uint8_t>(v);
        else
            SetWord(data, pos, static_cast<std::uint16_t>(v));
    };
    const std::int32_t first = get(r1);
    const std::int32_t last = get(r2);
    if (first >= p) {
        if (last < p - d) {
            MakeTokenInvalid(data, t);
            return;
        }
        set(r1, std::max(p, first + d));
        if (last != lastMark) set(r2, last + d);
    } else if (last >= p && last != lastMark) {
        set(r2, std::max(p - 1, last + d));
    }
}

std::int32_t TokenSheet(const TWalk& w, std::uint8_t* data, std::int32_t t, bool is3d) {
    std::int32_t sheet = w.Info.FormulaSheet;
    if (is3d && w.Info.GetSheet) {
        const std::uint16_t ixti = GetWord(data, t + 1);
        sheet = w.Info.GetSheet(ixti);
        if (w.SheetCopy && sheet == w.Info.FormulaSheet && w.Info.SetSheet) {
            const std::int32_t newIxti = w.Info.SetSheet(static_cast<std::uint16_t>(w.Info.InsSheet));
            SetWord(data, t + 1, static_cast<std::uint16_t>(newIxti));
        }
    }
    return sheet;
}

// The copy offsets and the shared-formula additions of one row field and one
// column field (rowPos, colPos); the relative flags sit in the column field.
void OffsetCell(const TWalk& w, std::uint8_t* data, std::int32_t t, std::int32_t rowPos, std::int32_t colPos,
                bool moveRow, bool moveCol) {
    const std::uint16_t flags = GetWord(data, colPos);
    const bool rowRel = (flags & RowRelative) != 0;
    const bool colRel = (flags & ColRelative) != 0;
    if (moveRow && w.RowOffset != 0 && (!w.RelativeOnly || rowRel)) IncRowRef(data, t, rowPos, -1, w.RowOffset);
    if (moveCol && w.ColOffset != 0 && (!w.RelativeOnly || colRel)) IncColRef(data, t, colPos, -1, w.ColOffset);
    if (w.Shared()) {
        if (rowRel && moveRow) SetWord(data, rowPos, static_cast<std::uint16_t>(GetWord(data, rowPos) + w.SharedRow));
        if (colRel && moveCol) data[colPos] = static_cast<std::uint8_t>(data[colPos] + w.SharedCol);
    }
}

// Whether the insert moves the row (column) part of the field whose flags
// are at colPos.
bool InsertMovesRow(const TWalk& w, const std::uint8_t* data, std::int32_t colPos) {
    return !w.InsertedCopy || (GetWord(data, colPos) & RowRelative) == 0;
}
bool InsertMovesCol(const TWalk& w, const std::uint8_t* data, std::int32_t colPos) {
    return !w.InsertedCopy || (GetWord(data, colPos) & ColRelative) == 0;
}

void ArrangeRef(const TWalk& w, std::uint8_t* data, std::int32_t t, std::int32_t fields, bool is3d) {
    const std::int32_t rowPos = fields;
    const std::int32_t colPos = fields + 2;
    if (TokenSheet(w, data, t, is3d) == w.Info.InsSheet) {
        const bool moveRow = InsertMovesRow(w, data, colPos), moveCol = InsertMovesCol(w, data, colPos);
        if (moveRow && w.RowCount != 0 && GetWord(data, rowPos) >= w.RowPos)
            IncRowRef(data, t, rowPos, w.RowPos, w.RowCount);
        if (moveCol && w.ColCount != 0 && data[colPos] >= w.ColPos) IncColRef(data, t, colPos, w.ColPos, w.ColCount);
    }
    OffsetCell(w, data, t, rowPos, colPos, true, true);
}

void ArrangeArea(const TWalk& w, std::uint8_t* data, std::int32_t t, std::int32_t fields, bool is3d) {
    const std::int32_t r1 = fields, r2 = fields + 2, c1 = fields + 4, c2 = fields + 6;
    if (TokenSheet(w, data, t, is3d) == w.Info.InsSheet) {
        if (w.RowCount < 0) {
            DeleteLinesInArea(data, t, r1, r2, w.RowPos, w.RowCount, MaxRow, false);
        } else if (w.RowCount > 0) {
            // An end pushed past the last row stays on it, as an end already
            // there does: what the area held moved with it, as an insert that
            // would push cells off the sheet is refused. An area pushed off
            // whole becomes #REF!.
            bool onSheet = true;
            if (InsertMovesRow(w, data, c1) && GetWord(data, r1) >= w.RowPos)
                onSheet = IncRowRef(data, t, r1, w.RowPos, w.RowCount);
            const std::int32_t last = GetWord(data, r2);
            if (onSheet && InsertMovesRow(w, data, c2) && last >= w.RowPos)
                SetWord(data, r2, static_cast<std::uint16_t>(std::min(last + w.RowCount, MaxRow)));
        }
        if (w.ColCount < 0) {
            DeleteLinesInArea(data, t, c1, c2, w.ColPos, w.ColCount, MaxCol, true);
        } else if (w.ColCount > 0) {
            bool onSheet = true;
            if (InsertMovesCol(w, data, c1) && data[c1] >= w.ColPos)
                onSheet = IncColRef(data, t, c1, w.ColPos, w.ColCount);
            const std::int32_t last = data[c2];
            if (onSheet && InsertMovesCol(w, data, c2) && last >= w.ColPos)
                data[c2] = static_cast<std::uint8_t>(std::min(last + w.ColCount, MaxCol));
        }
    }
    // A whole-column area (rows 0 to the last) or whole-row area keeps its
    // full extent when copied: moving it would push it off the sheet.
    const bool wholeColumns = GetWord(data, r1) == 0 && GetWord(data, r2) == MaxRow;
    const bool wholeRows = data[c1] == 0 && data[c2] == MaxCol;
    OffsetCell(w, data, t, r1, c1, !wholeColumns, !wholeRows);
    OffsetCell(w, data, t, r2, c2, !wholeColumns, !wholeRows);
}

// Relative tokens outside shared formulas (conditional-format and
// validation formulas): the relative parts are offsets from the rule's cell
// and move with it; the absolute parts name cells and move as references do.
void ArrangeRelative(const TWalk& w, std::uint8_t* data, std::int32_t t, bool area) {
    if (w.SheetCopy || w.Info.FormulaSheet != w.Info.InsSheet) return;
    const std::int32_t fields = t + 1;
    const std::int32_t r1 = fields, r2 = area ? fields + 2 : fields;
    const std::int32_t c1 = area ? fields + 4 : fields + 2, c2 = area ? fields + 6 : c1;
    const bool rowAbs1 = (GetWord(data, c1) & RowRelative) == 0, rowAbs2 = (GetWord(data, c2) & RowRelative) == 0;
    const bool colAbs1 = (GetWord(data, c1) & ColRelative) == 0, colAbs2 = (GetWord(data, c2) & ColRelative) == 0;
    if (w.RowCount != 0) {
        if (area && rowAbs1 && rowAbs2 && w.RowCount < 0) {
            DeleteLinesInArea(data, t, r1, r2, w.RowPos, w.RowCount, MaxRow, false);
        } else {
            bool valid = true;
            if (rowAbs1 && GetWord(data, r1) >= w.RowPos) valid = IncRowRef(data, t, r1, w.RowPos, w.RowCount);
            const std::int32_t last = GetWord(data, r2);
            if (valid && area && rowAbs2 && last >= w.RowPos && !(rowAbs1 && last == MaxRow))
                IncRowRef(data, t, r2, w.RowPos, w.RowCount);
        }
    }
    if (w.ColCount != 0 && (data[t] & 0x1F) != 0x0A && (data[t] & 0x1F) != 0x0B) {
        if (area && colAbs1 && colAbs2 && w.ColCount < 0) {
            DeleteLinesInArea(data, t, c1, c2, w.ColPos, w.ColCount, MaxCol, true);
        } else {
            bool valid = true;
            if (colAbs1 && data[c1] >= w.ColPos) valid = IncColRef(data, t, c1, w.ColPos, w.ColCount);
            const std::int32_t last = data[c2];
            if (valid && area && colAbs2 && last >= w.ColPos && !(colAbs1 && last == MaxCol))
                IncColRef(data, t, c2, w.ColPos, w.ColCount);
        }
    }
}

void ArrangeName(const TWalk& w, std::uint8_t* data, std::int32_t indexPos) {
    if (!w.SheetCopy || w.Info.Names == nullptr) return;
    const std::int32_t index = GetWord(data, indexPos) - 1;
    const std::int32_t replaced = NameForCopiedSheet(*w.Info.Names, index, w.Info.FormulaSheet, w.Info.InsSheet);
    if (replaced != index) SetWord(data, indexPos, static_cast<std::uint16_t>(replaced + 1));
}

void ArrangeExp(const TWalk& w, std::uint8_t* data, std::int32_t t) {
    if (w.Info.FormulaSheet != w.Info.InsSheet || w.SheetCopy || w.Shared()) return;
    const std::int32_t rowPos = t + 1;
    const std::int32_t colPos = t + 3;
    // The cell it points at is copied with it: in a copy made before the
    // insert only the offset moves it.
    const bool insert = !w.InsertedCopy;
    if (insert && w.RowCount != 0 && GetWord(data, rowPos) >= w.RowPos)
        IncRowRef(data, t, rowPos, w.RowPos, w.RowCount);
    if (w.RowOffset != 0) IncRowRef(data, t, rowPos, -1, w.RowOffset);
    // The column of the formula cell is a plain 16-bit number.
    auto moveCol = [&](std::int32_t first, std::int32_t delta) {
        const std::int32_t col = GetWord(data, colPos);
        if (delta < 0 && first >= 0 && col >= first && col <= first - delta - 1) MakeTokenInvalid(data, t);
        const std::int32_t moved = col + delta;
        if (moved < 0 || moved > MaxCol) MakeTokenInvalid(data, t);
        SetWord(data, colPos, static_cast<std::uint16_t>(moved));
    };
    if (insert && w.ColCount != 0 && GetWord(data, colPos) >= w.ColPos) moveCol(w.ColPos, w.ColCount);
    if (w.ColOffset != 0) moveCol(-1, w.ColOffset);
}

void Walk(TWalk& w, std::int32_t startPos) {
    std::uint8_t* data = w.Data;
    std::int32_t p = startPos;
    while (p < w.EndPos) {
        const std::int32_t len = TokenLength(data, p, w.EndPos);
        if (p + len > w.EndPos) TokenPastEnd();
        std::uint8_t id = data[p];
        if (id >= 0x20 && id < 0x80) {
            // Relative tokens of shared formulas become plain ones in that mode.
            const std::uint8_t base = id & 0x1F;
            if (w.Shared() && (base == 0x0C || base == 0x0D)) {
                id = static_cast<std::uint8_t>(id - 8);
                data[p] = id;
            }
            switch (id & 0x1F) {
                case 0x04:
                case 0x0A:
                    ArrangeRef(w, data, p, p + 1, false);
                    break;
                case 0x05:
                case 0x0B:
                    ArrangeArea(w, data, p, p + 1, false);
                    break;
                case 0x1A:
                case 0x1C:
                    ArrangeRef(w, data, p, p + 3, true);
                    break;
                case 0x1B:
                case 0x1D:
                    ArrangeArea(w, data, p, p + 3, true);
                    break;
                case 0x03:
                    ArrangeName(w, data, p + 1);
                    break;
                case 0x0C:
                    if (!w.Shared()) ArrangeRelative(w, data, p, false);
                    break;
                case 0x0D:
                    if (!w.Shared()) ArrangeRelative(w, data, p, true);
                    break;
                default:  // array constants, external names
                    break;
            }
        } else if (id == 0x01 || id == 0x02) {
            ArrangeExp(w, data, p);
        }
        p += len;
    }
}

// Extended tokens (natural-language references, a pivot-table name): the
// kind byte and four bytes, which every move keeps as they are.
std::int32_t ExtendedTokenLength(const std::uint8_t* data, std::int32_t pos, std::int32_t endPos) {
    if (pos + 2 <= endPos) {
        switch (data[pos + 1]) {
            case 0x01:
            case 0x02:
            case 0x03:
            case 0x06:
            case 0x07:
            case 0x0A:
            case 0x0B:
            case 0x0D:
            case 0x0F:
            case 0x10:
            case 0x1D:
                if (pos + 6 > endPos) TokenPastEnd();
                return 6;
            default:
                break;
        }
    }
    throw ETokenException(0x18);
}

}  // namespace

std::int32_t TokenLength(const std::uint8_t* data, std::int32_t pos, std::int32_t endPos) {
    const std::uint8_t id = data[pos];
    auto need = [&](std::int32_t n) {
        if (pos + n > endPos) TokenPastEnd();
    };
    if (id >= 0x03 && id <= 0x16) return 1;
    switch (id) {
        case 0x01:
        case 0x02:
            return 5;
        case 0x17: {  // string: count, options, [runs count], [ext size], chars, [runs], [ext]
            need(3);
            const std::int64_t count = data[pos + 1];
            const std::uint8_t options = data[pos + 2];
            std::int64_t size = 2;
            std::int64_t runs = 0, ext = 0;
            if (options & 0x08) {
                need(static_cast<std::int32_t>(1 + size + 2));
                runs = GetWord(data, pos + 1 + size);
                size += 2;
            }
            if (options & 0x04) {
                need(static_cast<std::int32_t>(1 + size + 4));
                ext = GetCardinal(data, pos + 1 + static_cast<std::int32_t>(size));
                size += 4;
            }
            size += count * ((options & 0x01) ? 2 : 1) + runs * 4 + ext;
            if (pos + 1 + size > endPos) TokenPastEnd();
            return static_cast<std::int32_t>(1 + size);
        }
        case 0x19: {
            need(4);
            if (data[pos + 1] & 0x04) {
                const std::int32_t count = GetWord(data, pos + 2);
                return 4 + 2 * (count + 1);
            }
            return 4;
        }
        case 0x18: {
            // The tokens from an extended token on must end exactly at the
            // end of the array, or its length is not the one stepped over:
            // nothing behind it may then be taken for a reference and moved.
            std::int32_t p = pos + ExtendedTokenLength(data, pos, endPos);
            while (p < endPos)
                p += data[p] == 0x18 ? ExtendedTokenLength(data, p, endPos) : TokenLength(data, p, endPos);
            if (p != endPos) throw ETokenException(0x18);
            return ExtendedTokenLength(data, pos, endPos);
        }
        case 0x1C:
        case 0x1D:
            return 2;
        case 0x1E:
            return 3;
        case 0x1F:
            return 9;
        default:
            break;
    }
    if (id >= 0x20 && id < 0x80) {
        switch (id & 0x1F) {
            case 0x00:
                return 8;  // array constant: values lie behind the tokens
            case 0x01:
                return 3;  // function
            case 0x02:
                return 4;  // function with argument count
            case 0x03:
                return 5;  // name
            case 0x04:
            case 0x0A:
            case 0x0C:
                return 5;
            case 0x05:
            case 0x0B:
            case 0x0D:
                return 9;
            // Memory tokens: the sub-expression they stand for follows as
            // ordinary tokens, so the walk steps over the header alone.
            case 0x06:  // area (4 reserved bytes, sub-expression size)
            case 0x07:  // error
            case 0x08:  // incomplete
                return 7;
            case 0x09:  // function (sub-expression size)
            case 0x0E:  // relative area
            case 0x0F:  // relative incomplete
                return 3;
            case 0x19:
                return 7;  // external name
            case 0x1A:
            case 0x1C:
                return 7;
            case 0x1B:
            case 0x1D:
                return 11;
            default:
                break;
        }
    }
    throw ETokenException(id);
}

namespace {

// The insert (and the copy's offset) a walk applies.
void SetInsert(TWalk& w, const TSheetInfo& sheetInfo, std::int32_t aRowPos, std::int32_t aRowCount,
               std::int32_t rowOffset, std::int32_t aColPos, std::int32_t aColCount, std::int32_t colOffset) {
    w.Info = sheetInfo;
    w.RowPos = aRowPos;
    w.RowCount = aRowCount;
    w.RowOffset = rowOffset;
    w.ColPos = aColPos;
    w.ColCount = aColCount;
    w.ColOffset = colOffset;
}

}  // namespace

void ArrangeTokensInsertRowsAndCols(std::uint8_t* data, std::int32_t startPos, std::int32_t endPos, bool relativeOnly,
                                    const TSheetInfo& sheetInfo, std::int32_t aRowPos, std::int32_t aRowCount,
                                    std::int32_t rowOffset, std::int32_t aColPos, std::int32_t aColCount,
                                    std::int32_t colOffset) {
    TWalk w(data, endPos);
    w.RelativeOnly = relativeOnly;
    SetInsert(w, sheetInfo, aRowPos, aRowCount, rowOffset, aColPos, aColCount, colOffset);
    Walk(w, startPos);
}

void ArrangeTokensInsertedCopy(std::uint8_t* data, std::int32_t startPos, std::int32_t endPos,
                               const TSheetInfo& sheetInfo, std::int32_t aRowPos, std::int32_t aRowCount,
                               std::int32_t rowOffset, std::int32_t aColPos, std::int32_t aColCount,
                               std::int32_t colOffset) {
    TWalk w(data, endPos);
    w.InsertedCopy = true;
    SetInsert(w, sheetInfo, aRowPos, aRowCount, rowOffset, aColPos, aColCount, colOffset);
    Walk(w, startPos);
}

void ArrangeTokensCopySheet(std::uint8_t* data, std::int32_t startPos, std::int32_t endPos,
                            const TSheetInfo& sheetInfo) {
    TWalk w(data, endPos);
    w.Info = sheetInfo;
    w.SheetCopy = true;
    Walk(w, startPos);
}

namespace {

// What a walk over [startPos, endPos) would raise, found without writing to
// the tokens: only a token's length, the sheet of a 3-D reference and an
// array-formula or table token that cannot be made invalid raise (a
// reference that leaves the sheet becomes its error form). The last kind
// goes to onExp with its position. Returns whether it was met.
template <typename F>
bool CheckWalk(const TSheetInfo& info, const std::uint8_t* data, std::int32_t startPos, std::int32_t endPos,
               F&& onExp) {
    bool sawExp = false;
    for (std::int32_t p = startPos; p < endPos;) {
        const std::int32_t len = TokenLength(data, p, endPos);
        if (p + len > endPos) TokenPastEnd();
        const std::uint8_t id = data[p];
        if (id >= 0x20 && id < 0x80) {
            const std::uint8_t base = id & 0x1F;
            if (base >= 0x1A && base <= 0x1D && info.GetSheet) info.GetSheet(GetWord(data, p + 1));
        } else if (id == 0x01 || id == 0x02) {
            sawExp = true;
            onExp(p);
        }
        p += len;
    }
    return sawExp;
}

}  // namespace

bool CheckTokensInsertRowsAndCols(const std::uint8_t* data, std::int32_t startPos, std::int32_t endPos,
                                  bool relativeOnly, const TSheetInfo& sheetInfo, std::int32_t aRowPos,
                                  std::int32_t aRowCount, std::int32_t rowOffset, std::int32_t aColPos,
                                  std::int32_t aColCount, std::int32_t colOffset) {
    // The walk's move of an array-formula or table token, tried on a copy of
    // its 5 bytes.
    return CheckWalk(sheetInfo, data, startPos, endPos, [&](std::int32_t p) {
        std::uint8_t exp[5];
        std::memcpy(exp, data + p, sizeof exp);
        TWalk w(exp, sizeof exp);
        w.RelativeOnly = relativeOnly;
        w.Info = sheetInfo;
        w.RowPos = aRowPos;
        w.RowCount = aRowCount;
        w.RowOffset = rowOffset;
        w.ColPos = aColPos;
        w.ColCount = aColCount;
        w.ColOffset = colOffset;
        ArrangeExp(w, exp, 0);
    });
}

// A sheet copy leaves array-formula and table tokens as they are.
void CheckTokensCopySheet(const std::uint8_t* data, std::int32_t startPos, std::int32_t endPos,
                          const TSheetInfo& sheetInfo) {
    CheckWalk(sheetInfo, data, startPos, endPos, [](std::int32_t) {});
}

void RenumberNameTokens(std::uint8_t* data, std::int32_t startPos, std::int32_t endPos, const TNameRenumbering& Names) {
    const auto count = static_cast<std::int32_t>(Names.NewIndex.size());
    for (std::int32_t p = startPos; p < endPos;) {
        const std::int32_t len = TokenLength(data, p, endPos);
        if (p + len > endPos) TokenPastEnd();
        const std::uint8_t id = data[p];
        const std::uint8_t base = id & 0x1F;
        const bool name = id >= 0x20 && id < 0x80 && base == 0x03;
        const bool nameX = id >= 0x20 && id < 0x80 && base == 0x19 && Names.IsLocalSheetRef &&
                           Names.IsLocalSheetRef(GetWord(data, p + 1));
        if (!Names.DryRun && (name || nameX)) {
            const std::int32_t indexPos = name ? p + 1 : p + 3;
            const std::int32_t old = GetWord(data, indexPos) - 1;
            if (old >= 0 && old < count) {
                const std::int32_t now = Names.NewIndex[static_cast<std::size_t>(old)];
                if (now >= 0) {
                    SetWord(data, indexPos, static_cast<std::uint16_t>(now + 1));
                } else if (name) {
                    // tRefErr: the class bits stay, the 4 bytes behind mean nothing.
                    data[p] = static_cast<std::uint8_t>((id & 0x60) | 0x0A);
                    std::memset(data + p + 1, 0, 4);
                } else {
                    // tRef3dErr on the same sheet entry.
                    data[p] = static_cast<std::uint8_t>((id & 0x60) | 0x1C);
                    std::memset(data + p + 3, 0, 4);
                }
            }
        }
        p += len;
    }
}

void ArrangeSharedTokens(std::uint8_t* data, std::int32_t startPos, std::int32_t endPos, std::int32_t row,
                         std::int32_t col) {
    TWalk w(data, endPos);
    w.Info.InsSheet = -1;
    w.Info.FormulaSheet = -1;
    w.SharedRow = row;
    w.SharedCol = col;
    Walk(w, startPos);
}

}  // namespace qor
