// Fuzz target for the file interface: the input picks a starting workbook
// and then a sequence of method calls with their arguments. Every call either
// does its work or raises the engine's error; whatever saves must load back
// with the same sheets, and a refused row, column or sheet edit saves as
// before it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/file/WorkbookFile.h"

namespace {

using namespace qor;

// Traps instead of throwing, so a check that fails inside a try block cannot be swallowed by a
// handler for Exception.
void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Reads the call sequence; past the end every value is 0.
class TInput {
public:
    // Keeps the pointer without copying, so the bytes must outlive this object; the fuzzer's
    // buffer does, since the reader is a local of the entry point.
    TInput(const std::uint8_t* d, std::size_t n) : FData(d), FSize(n) {}
    bool More() const { return FPos < FSize; }
    // At the end it returns 0 and leaves FPos alone, so a call that runs out of input halfway
    // still gets all its arguments.
    std::uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    // Mostly small values around the interface's ranges, sometimes their
    // edges, sometimes anything.
    std::int32_t Int() {
        // Indexed with b % 16 below, so the table must keep at least 16 entries.
        static constexpr std::int32_t Edges[] = {0,
                                                 -1,
                                                 1,
                                                 2,
                                                 255,
                                                 256,
                                                 257,
                                                 65535,
                                                 65536,
                                                 65537,
                                                 -65536,
                                                 32767,
                                                 32768,
                                                 4,
                                                 std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()};
        const std::uint8_t b = Byte();
        // Bytes 0 to 127 give -2 to 125, which covers the values just below a 1-based index as
        // well as ordinary ones. An exhausted input reads as byte 0 and so gives -2 here.
        if (b < 128) return static_cast<std::int32_t>(b) - 2;
        // Bytes 128 to 223 are 96 values, so each edge is reached by six of them: 128 gives index
        // 0 and the value 0, 142 gives index 14 and the smallest 32-bit integer.
        if (b < 224) return Edges[b % 16];
        // Four more bytes, highest first: FF FF FF FE gives -2. The value is built unsigned
        // because shifting bits into the sign of a signed integer could overflow; bytes past the
        // end count as 0.
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
        return static_cast<std::int32_t>(v);
    }
    // N is deduced from the array, so a table can grow without a change here. One byte chooses the
    // entry, so entries after the 256th could not be reached.
    template <class T, std::size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Byte() % N];
    }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

// Some of these name things that only certain starting workbooks have: Build defines Block only in
// some of its three-sheet kinds, so elsewhere the same text meets an unknown name or sheet.
const std::u16string Formulas[] = {
    u"=A1+1",         u"=SUM(A1:B3)",
    u"=Sheet2!A1*2",  u"=SUM(Sheet1:Sheet3!A1)",
    u"=Sheet3!B2:C4", u"=IF(A1,\"x\",\"\")",
    u"=Block",        u"=$A$1:$A$65536",
    u"=#REF!",        u"=NA()",
    u"=1/0",          u"=\"text\"",
    u"=A:A",          u"=SUM(Sheet2:Sheet2!A1:B2)",
};
// Besides plain text there are strings that look like numbers, booleans, dates and times, an empty
// one, one with a line break, and a lone surrogate, which is not valid UTF-16.
const std::u16string Texts[] = {u"",       u"12",   u"1,234.5",    u"true",       u"25/12/2020", u"10:30",
                                u"Sheet2", u"x\ny", u"01/01/1900", u"28/02/1900", u"\xD800",     u"Grüße"};
// Holds a pair that can clash with existing sheets, one of them differing only in case, and names
// Excel does not accept for a sheet, such as the empty one and the one with a colon.
const std::u16string SheetNames[] = {u"Sheet1", u"sheet2", u"Data", u"A:B", u"", u"Sheet3", u"'quoted'"};

// The first byte picks the kind of value and the rest is read only as that kind needs it, so the
// number of bytes used varies from one to six.
Variant Value(TInput& in) {
    switch (in.Byte() % 8) {
        case 0:
            return Variant();
        case 1:
            // Dividing by 4 gives fractions that a double holds exactly: 5 becomes 1.25.
            return Variant(static_cast<double>(in.Int()) / 4);
        case 2:
            return Variant(in.Byte() % 2 == 0);
        case 3:
            return Variant(std::string("text ") + std::to_string(in.Int()));
        case 4:
            return Variant(std::numeric_limits<double>::quiet_NaN());
        case 5:
            return Variant(std::numeric_limits<double>::infinity());
        case 6:
            // Lengths run from 0 to 51000 in steps of 200, so from byte 164 on (32800 characters)
            // the text is longer than the 32767 Excel allows in a cell.
            return Variant(std::string(static_cast<std::size_t>(in.Byte()) * 200, 'w'));
        default:
            // The remainder keeps its sign, so dates from -99 to 99 days come out, negative ones
            // included.
            return Variant::FromDate(static_cast<double>(in.Int() % 100));
    }
}

// a + b kept within 32 bits.
std::int32_t Plus(std::int32_t a, std::int32_t b) {
    // The sum is taken in 64 bits because overflow of a signed 32-bit addition is undefined. With
    // a at the 32-bit maximum and b at 3, the result stays at the maximum.
    const std::int64_t v = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The second corner lies 0 to 3 rows and columns after the first, so the rectangle is never
// reversed, though Int may put it off the sheet. Fields not set here keep their defaults.
TImageProperties Place(TInput& in) {
    TImageProperties p;
    p.Row1 = in.Int();
    p.Col1 = in.Int();
    p.Row2 = Plus(p.Row1, in.Byte() % 4);
    p.Col2 = Plus(p.Col1, in.Byte() % 4);
    p.dx1 = in.Int();
    p.dy1 = in.Int();
    return p;
}

// Spans one to three rows and columns and is never reversed; near the 32-bit maximum Plus shortens
// it.
TXlsCellRange Range(TInput& in) {
    TXlsCellRange r;
    r.Top = in.Int();
    r.Left = in.Int();
    r.Bottom = Plus(r.Top, in.Byte() % 3);
    r.Right = Plus(r.Left, in.Byte() % 3);
    return r;
}

// 64 bytes that only look like a JPEG from outside: the start marker FF D8, the end marker FF D9,
// and filler between them that depends on the seed. With seed 4, byte 2 is 4 + 2 * 7 = 18.
std::vector<std::uint8_t> Picture(std::uint8_t seed) {
    std::vector<std::uint8_t> b(64);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
    b[0] = 0xFF;
    b[1] = 0xD8;
    b[62] = 0xFF;
    b[63] = 0xD9;
    return b;
}

// Three sheets with formulas across them, a name, merged cells, a link, a
// comment, a picture and a filter.
std::vector<std::uint8_t> Build(std::uint8_t kind) {
    // Start calls this outside any try block, so an engine error while building a starting
    // workbook ends the run as a failure instead of being taken for a refusal.
    auto f = std::make_unique<TXLSFile>();
    // Kind is 0 to 15 here: its remainder by 3 gives one to three sheets, bit 4 adds the contents
    // and bit 8 the links between sheets. Kind 14 has three sheets and both additions.
    f->NewFile(1 + kind % 3);
    if (kind & 4) {
        f->SetCellValue(1, 1, Variant(1.5));
        f->SetCellValue(2, 2, Variant(std::string("two")));
        f->SetCellFormula(3, 1, u"=A1*2");
        f->SetCellFormula(3, 2, u"=SUM(A1:A2)");
        f->MergeCells(5, 1, 6, 2);
        THyperLink link;
        link.Text = u"https://example.com/";
        f->AddHyperLink(TXlsCellRange{1, 4, 1, 4}, link);
        f->SetCellComment(2, 2, u"note", TImageProperties());
        f->AddImage(Picture(kind), xli_Jpeg, TImageProperties{2, 0, 8, 0, 3, 0, 10, 0, u"p"}, at_MoveAndResize);
        f->SetAutoFilter(1, 1, 3);
    }
    // The formulas and the name below refer to Sheet2 and Sheet3, so they need all three sheets.
    // Of the kinds with bit 8, only 8, 11 and 14 have them.
    if ((kind & 8) && f->SheetCount() == 3) {
        f->SetCellFormula(4, 1, u"=SUM(Sheet1:Sheet3!A1)");
        f->SetCellFormula(4, 2, u"=Sheet2!A1+Sheet3!B2");
        f->AddRange(TXlsNamedRange{u"Block", u"=Sheet2!$B$3:$D$7", 0, 0});
    }
    return f->SaveToBytes();
}

// The starting workbooks are built once and loaded for every input.
std::unique_ptr<TXLSFile> Start(std::uint8_t kind) {
    // Holds saved bytes rather than live workbooks, because the calls change the workbook they run
    // on; each input loads its own copy and cannot affect the next. An empty entry means not built
    // yet.
    static std::vector<std::uint8_t> built[16];
    std::vector<std::uint8_t>& bytes = built[kind % 16];
    if (bytes.empty()) bytes = Build(kind % 16);
    auto f = std::make_unique<TXLSFile>();
    f->LoadFromBytes(bytes);
    return f;
}

// Operations over a span of rows work row by row: a long span on the sheet
// only costs time.
bool Short(std::int32_t a, std::int32_t b) {
    // A span with an end off the sheet passes, so bad arguments still reach the engine. On the
    // sheet, 1 to 500 passes (distance 499) and 1 to 501 does not.
    const bool onSheet = a >= 1 && a <= 65536 && b >= 1 && b <= 65536;
    return !onSheet || std::abs(static_cast<std::int64_t>(b) - a) < 500;
}

// Runs a structural edit; when it is refused, the workbook must save byte
// for byte as before (a workbook that cannot save is left to the edit).
template <class F>
void Atomic(TXLSFile& f, F&& edit) {
    std::vector<std::uint8_t> before;
    try {
        before = f.SaveToBytes();
    } catch (const Exception&) {
        edit();
        return;
    }
    try {
        edit();
    } catch (const Exception&) {
        std::vector<std::uint8_t> after;
        try {
            after = f.SaveToBytes();
        } catch (const Exception&) {
            // The workbook could be saved before the edit, so a refused edit that leaves it unable
            // to save has changed it.
            Check(false);
        }
        Check(after == before);
        // Passed on so that the caller sees an ordinary refusal and goes on to the next call.
        throw;
    }
}

// Takes the owning pointer by reference because the save-and-reload case replaces the workbook.
void Call(std::unique_ptr<TXLSFile>& fp, TInput& in) {
    TXLSFile& f = *fp;
    // 62 and 63 have no case of their own and reach the default, so 8 of the 256 byte values save
    // and reload.
    switch (in.Byte() % 64) {
        case 0:
            f.SetCellValue(in.Int(), in.Int(), Value(in));
            break;
        case 1:
            f.GetCellValue(in.Int(), in.Int());
            break;
        case 2:
            f.SetCellFormula(in.Int(), in.Int(), in.Pick(Formulas));
            break;
        case 3:
            f.GetCellFormula(in.Int(), in.Int());
            break;
        case 4:
            f.SetCellString(in.Int(), in.Int(), in.Pick(Texts), u"", u"");
            break;
        case 5:
            f.SetCellFormat(in.Int(), in.Int(), in.Int());
            break;
        case 6:
            f.GetCellFormat(in.Int(), in.Int());
            break;
        case 7: {
            // Read into locals before Atomic runs, which fixes the order of the reads and uses up
            // the same bytes even when the edit is skipped. Zero and negative counts still go to
            // the engine.
            const std::int32_t from = in.Int(), before = in.Int(), count = in.Int();
            if (count <= 4)  // many sheets only cost time
                Atomic(f, [&] { f.InsertAndCopySheets(from, before, count); });
            break;
        }
        case 8: {
            const std::int32_t count = in.Int();
            Atomic(f, [&] { f.DeleteSheet(count); });
            break;
        }
        case 9:
            f.SelectSheet(in.Int());
            break;
        case 10:
            f.SetActiveSheet(in.Int());
            break;
        case 11:
            f.SetActiveSheetName(in.Pick(SheetNames));
            break;
        case 12: {
            const std::int32_t first = in.Int(), last = in.Int(), dest = in.Int(), count = in.Int();
            const bool onlyFormulas = in.Byte() % 2;
            Atomic(f, [&] { f.InsertAndCopyRows(first, last, dest, count, onlyFormulas); });
            break;
        }
        case 13: {
            const std::int32_t first = in.Int(), last = in.Int(), dest = in.Int(), count = in.Int();
            const bool onlyFormulas = in.Byte() % 2;
            Atomic(f, [&] { f.InsertAndCopyCols(first, last, dest, count, onlyFormulas); });
            break;
        }
        case 14: {
            const std::int32_t at = in.Int(), count = in.Int();
            Atomic(f, [&] { f.DeleteRows(at, count); });
            break;
        }
        case 15: {
            const std::int32_t at = in.Int(), count = in.Int();
            Atomic(f, [&] { f.DeleteCols(at, count); });
            break;
        }
        case 16:
            f.SetColumnWidth(in.Int(), in.Int());
            break;
        case 17:
            f.SetRowHeight(in.Int(), in.Int());
            break;
        case 18:
            f.SetColumnHidden(in.Int(), in.Byte() % 2);
            break;
        case 19:
            f.SetRowHidden(in.Int(), in.Byte() % 2);
            break;
        case 20:
            f.SetColumnFormat(in.Int(), in.Int());
            break;
        case 21:
            f.SetRowFormat(in.Int(), in.Int());
            break;
        case 22:
            // When one of several calls in a case throws, the later ones are skipped and their
            // bytes stay unread, to become the next call's selector and arguments.
            f.GetColumnWidth(in.Int());
            f.GetRowHeight(in.Int());
            f.GetColumnFormat(in.Int());
            break;
        case 23:
            f.MergeCells(in.Int(), in.Int(), in.Int(), in.Int());
            break;
        case 24:
            f.UnMergeCells(in.Int(), in.Int(), in.Int(), in.Int());
            break;
        case 25:
            f.CellMergedBounds(in.Int(), in.Int());
            f.CellMergedList(in.Int());
            break;
        case 26:
            f.InsertHPageBreak(in.Int());
            f.InsertVPageBreak(in.Int());
            break;
        case 27:
            f.DeleteHPageBreak(in.Int());
            f.DeleteVPageBreak(in.Int());
            break;
        case 28: {
            THyperLink link;
            link.LinkType = static_cast<THyperLinkType>(in.Byte() % 4);
            link.Text = u"file.xls";
            link.TextMark = u"Sheet1!A1";
            f.AddHyperLink(Range(in), link);
            break;
        }
        case 29:
            f.DeleteHyperLink(in.Int());
            break;
        case 30:
            f.SetHyperLinkCellRange(in.Int(), Range(in));
            f.GetHyperLink(in.Int());
            break;
        case 31:
            f.SetCellComment(in.Int(), in.Int(), in.Pick(Texts), Place(in));
            break;
        case 32:
            f.AssignComment(in.Int(), in.Int(), in.Pick(Texts));
            f.GetCommentColumn(in.Int(), in.Int());
            break;
        case 33:
            f.AddImage(Picture(in.Byte()), static_cast<TXlsImgTypes>(in.Byte() % 6), Place(in),
                       static_cast<TBrvAnchorType>(in.Byte() % 3));
            break;
        case 34:
            f.DeleteImage(in.Int());
            break;
        case 35:
            f.AssignPictureProperties(in.Int(), in.Int(), Place(in), at_MoveAndResize);
            break;
        case 36: {
            const std::int32_t first = in.Int(), last = in.Int(), level = in.Int();
            if (Short(first, last)) f.SetRowOutlineLevel(first, last, level);
            break;
        }
        case 37:
            f.SetColOutlineLevel(in.Int(), in.Int(), in.Int());
            break;
        case 38:
            f.FreezePanes(in.Int(), in.Int());
            break;
        case 39:
            f.SplitWindow(in.Int(), in.Int());
            break;
        case 40:
            f.SetAutoFilter(in.Int(), in.Int(), in.Int());
            break;
        case 41:
            f.RemoveAutoFilter();
            break;
        case 42:
            // Names run from Na to Nz, so a longer sequence can add one that already exists.
            f.AddRange(TXlsNamedRange{u"N" + std::u16string(1, static_cast<char16_t>(u'a' + in.Byte() % 26)),
                                      in.Pick(Formulas), 0, in.Int()});
            break;
        case 43:
            f.SetRangeR1(in.Int(), in.Int());
            f.SetRangeC2(in.Int(), in.Int());
            break;
        case 44:
            f.SetBounds(in.Int());
            break;
        case 45:
            f.GetCellData(in.Int(), in.Int());
            f.AssignCellData(in.Int(), in.Int(), Value(in));
            break;
        case 46:
            f.ColByIndex(in.Int(), in.Int());
            f.ColIndex(in.Int(), in.Int());
            f.CellCount(in.Int());
            break;
        case 47:
            f.SetColorPalette(in.Int(), static_cast<std::uint32_t>(in.Int()));
            break;
        case 48:
            // The inner call runs first, so a format is copied from one index to another, and
            // nothing is set if reading it fails.
            f.SetFormatList(in.Int(), f.GetFormatList(in.Int()));
            break;
        case 49:
            f.ClearSheet();
            break;
        case 50:
            f.DeleteMarkedRows(in.Pick(Texts));
            f.MakePageBreaks(u"two");
            break;
        case 51:
            f.PasteFromTextClipboardFormat(in.Int(), in.Int(), u"1\t2\nthree\t4");
            break;
        case 52:
            f.SetPrintScale(in.Int());
            f.SetSheetZoom(in.Int());
            break;
        case 53:
            f.SetActiveSheetVisible(static_cast<TXlsSheetVisible>(in.Byte() % 3));
            break;
        case 54:
            f.SetActiveSheetCodeName(in.Pick(SheetNames));
            break;
        case 55: {
            const std::int32_t first = in.Int(), last = in.Int();
            // The two flag bytes are read only when the span is short enough.
            if (Short(first, last)) f.AutofitRow(first, last, in.Byte() % 2, in.Byte() % 2, 1);
            f.GetRowOutlineLevel(in.Int());
            break;
        }
        case 56: {
            TXlsCellValue v;
            v.Value = Value(in);
            v.XF = in.Int();
            f.SetCellValueX(in.Int(), in.Int(), v);
            break;
        }
        case 57:
            f.SetCellFormulaX(in.Int(), in.Int(), in.Pick(Formulas), Value(in));
            break;
        case 58:
            f.HasAutoFilter(in.Int(), in.Int());
            f.GetAutoFilterRange();
            break;
        case 59:
            f.GetPicturesCount(in.Int());
            f.GetPictureName(in.Int(), in.Int());
            break;
        case 60:
            f.SetRowHeight(in.Int(), in.Int());
            f.SetAutoRowHeight(in.Int(), in.Byte() % 2);
            break;
        case 61:
            f.IsEmptyRow(in.Int());
            f.ColIndexCount(in.Int());
            f.IsWorksheet(in.Int());
            break;
        default: {
            // Save and go on with what was saved: it must load.
            std::vector<std::uint8_t> bytes;
            try {
                bytes = f.SaveToBytes();
            } catch (const Exception&) {
                // A workbook that cannot be saved is not a failure; the sequence goes on with it
                // unchanged.
                return;
            }
            const std::int32_t sheets = f.SheetCount();
            auto g = std::make_unique<TXLSFile>();
            try {
                g->LoadFromBytes(bytes);
            } catch (const Exception&) {
                Check(false);
            }
            Check(g->SheetCount() == sheets);
            // Destroys the old workbook, so f dangles from here on and must not be used again in
            // this call.
            fp = std::move(g);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TInput in(data, size);
    // An empty input needs no guard: it reads as kind 0, skips the loop and still goes through the
    // final save and load.
    std::unique_ptr<TXLSFile> f = Start(in.Byte());
    // The limit of 200 calls bounds the time one input can take.
    for (int n = 0; n < 200 && in.More(); ++n) {
        try {
            // Each call has its own try block, so a refusal ends that call only and later calls
            // run on whatever state it left.
            Call(f, in);
        } catch (const Exception&) {
        }
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = f->SaveToBytes();
    } catch (const Exception&) {
        // Failing to save with the engine's error is an accepted outcome; only bytes that were
        // produced have to load.
        return 0;
    }
    TXLSFile g;
    try {
        g.LoadFromBytes(bytes);
    } catch (const Exception&) {
        Check(false);
    }
    // Only the number of sheets is compared, not their names or contents.
    Check(g.SheetCount() == f->SheetCount());
    return 0;
}
