// One body cell of the grid table: its attributes and client event, its
// comment marker, its detail cell, its share of the page footers, its part of
// the state statement, and its content by column type.

#include <cmath>

#include "grid/Render.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

using namespace gridrender;

namespace {

bool IsDynType(TQorColumnType t) { return IsDynColumnType(t); }

// Each result is a complete declaration ending in a semicolon, so it can be joined to others in a
// style attribute. The two cursors that return an empty string write nothing and leave the choice
// to the browser.
const char* CursorStyle(TIWCursor cursor) {
    switch (cursor) {
        case crAuto:
        case crHandPoint:
            return "";
        case crCrossHair:
            return "cursor:crosshair;";
        case crDefault:
            return "cursor:default;";
        case crPointer:
            return "cursor:pointer;";
        case crMove:
            return "cursor:move;";
        case crEResize:
            return "cursor:e-resize;";
        case crNEResize:
            return "cursor:ne-resize;";
        case crNWResize:
            return "cursor:nw-resize;";
        case crNResize:
            return "cursor:n-resize;";
        case crSEResize:
            return "cursor:se-resize;";
        case crSWResize:
            return "cursor:sw-resize;";
        case crSResize:
            return "cursor:s-resize;";
        case crWResize:
            return "cursor:w-resize;";
        case crText:
            return "cursor:text;";
        case crWait:
            return "cursor:wait;";
        case crHelp:
            return "cursor:help;";
    }
    // A value that no case lists ends here and adds no declaration.
    return "";
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

// Adds one cell to its column's page footer, which is kept as the column's FooterValue and grows
// cell by cell while the page is drawn. RenderCell calls it before FormatCellText, because a
// formatted text such as one with a currency sign would no longer parse as a number.
void TQorCustomWebGrid::AddFooterValue(TGridRenderState& st, int c, int /*R*/, const std::string& Text) {
    if (!FShowFooter) return;
    TQorWebGridColumn& col = *FColumns->Items(c);
    const TQorFooterType type = col.FooterType();
    // Only the four page types gather values here; for the others the column's footer value is
    // left untouched.
    if (type != ftPageSum && type != ftPageAvg && type != ftPageMin && type != ftPageMax) return;
    // The grid's own decimal point, whatever the session's settings say;
    // the session's thousands separator is dropped unless it is that point.
    const char thousands = CurrentFormatSettings().ThousandSeparator;
    // With ',' as the grid's decimal point and '.' as the session's thousands separator, "1.234,5"
    // becomes "1234.5". The decimal point is tested first, so when both are the same character it
    // is read as the decimal point and not dropped.
    std::string normalized;
    normalized.reserve(Text.size());
    for (char ch : Text) {
        if (ch == FDecimalPoint)
            normalized += '.';
        else if (ch != thousands)
            normalized += ch;
    }
    // These settings match the normalized text, whose decimal point is now '.', and keep the
    // session's own separator out of the parsing.
    TFormatSettings fs;
    fs.DecimalSeparator = '.';
    double value;
    // Text that is no number, such as "&nbsp;" in an empty cell, leaves the footer as it was. For
    // a minimum it therefore doesn't count as zero.
    if (!TryStrToFloat(normalized, value, fs)) return;
    const double current = col.FooterValue();
    switch (type) {
        case ftPageSum:
        // An average is only summed here, exactly like a sum; no division takes place in this
        // method.
        case ftPageAvg:
            col.SetFooterValue(current + value);
            break;
        case ftPageMin:
            // FooterSeen tells whether the column already has a value from this page. Without it
            // the value held before the first cell would compete: starting from 0, the cells 8 and
            // 5 would give a minimum of 0, whereas with the flag they give 8 and then 5.
            col.SetFooterValue(st.FooterSeen[c] ? std::min(current, value) : value);
            st.FooterSeen[c] = 1;
            break;
        case ftPageMax:
            col.SetFooterValue(st.FooterSeen[c] ? std::max(current, value) : value);
            st.FooterSeen[c] = 1;
            break;
        default:
            break;
    }
}

// Appends one cell to Row and, along the way, gathers in st what belongs elsewhere on the page:
// state values, hidden editors, detail cells and callbacks. The numbered steps depend on their
// order. Colours set later win over earlier ones, footers need the text before it is formatted,
// hints need it after, and the type chosen in step 21 steers the steps that follow it.
void TQorCustomWebGrid::RenderCell(TGridRenderState& st, int c, int r, std::string& Row) {
    const std::string& N = HTMLName();
    const std::string& P = FIDS;
    const TQorWebGridColumn& col = *FColumns->Items(c);
    const int n = FColumns->Count();
    TGridCell cell;
    // c and r count from zero, k and R are the same positions counted from one, and A is the row
    // with the page's offset added. On a page with FRowOffset 20, r 3 gives R 4 and A 23. Scripts
    // and element ids use both kinds, so check which one a call expects before changing it.
    cell.c = c;
    cell.k = c + 1;
    cell.r = r;
    cell.R = r + 1;
    // The sum is made in 64 bits and capped at INT32_MAX, so a large offset can't wrap round to a
    // negative row.
    cell.A = static_cast<int>(std::min<int64_t>(int64_t{r} + FRowOffset, INT32_MAX));
    const bool editing = dState == gsEdit || dState == gsInsert;
    // FPageOffset is compared with the zero-based row on the page, not with A.
    const bool activeRow = r == FPageOffset;
    const TQorColumnType colType = col.ColumnType();

    // 1. Edit mode.
    cell.EditMode = editing && activeRow && col.Editor() != edNone && colType != ctDataButton && !IsDynType(colType) &&
                    colType != ctNode;
    // The handler is asked about each cell, including those the column's rules have just turned
    // down, since it runs after them.
    if (OnCanEditCell) OnCanEditCell(*this, r, c, cell.EditMode);
    // 2. Id: written with the cell's opening (24), as the colour, alignment
    // and width attributes decided below.
    // 3. Values.
    st.CellFont.Assign(col.Font());
    // Only the font name falls back to the grid's; size, colour and styles stay those of the
    // column.
    if (st.CellFont.FontName().empty()) st.CellFont.SetFontName(Font().FontName());
    cell.CellAlign = col.Alignment();
    cell.CellColor = col.Color();
    {
        // GetCellData may change FAutoHTMLAdapt. Putting the old value back keeps a change made
        // for one cell from carrying over to the next.
        const bool adapt = FAutoHTMLAdapt;
        GetCellData(c, r, cell.Text);
        FAutoHTMLAdapt = adapt;
    }
    if (cell.EditMode) {
        // Text the user typed earlier is looked up by A, the row with the offset, not by the row
        // on the page. EditText is set only when such text exists, so an empty typed text is still
        // told apart from none; CellStateValue prefers it to the stored value.
        std::string typed;
        if (TypedCellText(c, cell.A, typed)) cell.EditText = std::move(typed);
    }
    // 4. Active row.
    if (activeRow) {
        // The active row's colours are set before GetCellProp, which therefore receives them as
        // the starting point. clNone leaves the column's own colour in place.
        if (FActiveRowColor != clNone) cell.CellColor = FActiveRowColor;
        if (FActiveRowFontColor != clNone) st.CellFont.SetColor(FActiveRowFontColor);
    }
    // 5. Properties.
    GetCellProp(r, c, cell.Text, cell.CellColor, cell.CellAlign, st.CellFont);
    // 6. Editor key codes (their double quotes become single quotes).
    GetEditorEvent(r, c, cell.Codes);
    for (std::string* s : {&cell.Codes.OnKeyDown, &cell.Codes.OnKeyPress, &cell.Codes.OnKeyUp})
        for (char& ch : *s)
            if (ch == '"') ch = '\'';
    // 7. Style.
    std::string style = VAlignStyle(col.VAlign());
    // 8. Selected row.
    if (GetRowSelect(cell.A) && FShowSelect) {
        // Selection comes after GetCellProp and so replaces a colour chosen there, and the edit
        // colour in the next step replaces the selection in turn. For the background the order is
        // column, active row, properties, selection, edit, with the last one set winning.
        if (FSelectColor != clNone) cell.CellColor = FSelectColor;
        if (!style.empty()) style += ";";
        style += "color:" + ColorToHTML(FSelectFontColor) + ";";
    }
    // 9. Edit colour.
    if (editing && activeRow && FEditColor != clNone) cell.CellColor = FEditColor;
    // 10.-11. Colour and alignment.
    const TColor idColor = cell.CellColor;
    // The opening tag in step 24 is written from these copies, so the colour and alignment are
    // settled here. The cell's own colour stays in cell, where image content takes it as the
    // background for its picture.
    const TAlignment idAlign = cell.CellAlign;
    // 12. Width.
    const std::string widthAttr = CellWidthAttributes(st, cell);
    // 13. Cursor.
    if (colType == ctNormal) style += CursorStyle(col.Cursor());
    // 14. Hidden column.
    if (!col.Visible()) style += "display:none;";
    // 15. Page footers.
    AddFooterValue(st, c, cell.R, cell.Text);
    // 16. Cell format.
    FormatCellText(cell);
    // 17. Heights.
    if (FDefaultRowHeight > 0) {
        // The height texts are the same for all cells with the same default row height, so they
        // are kept in st and rebuilt only when that height differs. A height of 25 gives "
        // height:25px;" for the row and " height:22px;" for its editor.
        if (st.HeightStylesFor != FDefaultRowHeight) {
            st.HeightStylesFor = FDefaultRowHeight;
            st.RowHeightStyle = " height:" + Str(FDefaultRowHeight) + "px;";
            st.EditHeightStyle = " height:" + Str(int64_t{FDefaultRowHeight} - 3) + "px;";
        }
        cell.RowHeight = st.RowHeightStyle;
        cell.EditHeight = st.EditHeightStyle;
    }
    // 18. Hover.
    std::string hover;
    if (FHoverColor != clNone || FHoverFontColor != clNone) {
        const std::string sR = Str(cell.R);
        hover = " onmouseover=\"RowHover(" + N + "Obj," + sR + "," + Str(n) + ",true)\" onmouseout=\"RowHover(" + N +
                "Obj," + sR + "," + Str(n) + ",false)\"";
    }
    // 19. Comment.
    std::string comment;
    // The comment stays empty unless a handler is assigned and supplies one, and an empty comment
    // gives neither the click tooltip nor a marker.
    TColor commentColor = clNone;
    if (OnGetCellComment) GetCellComment(r, c, comment, commentColor);
    // 20. Hint.
    std::string hintAttr;
    if (col.ShowHint()) {
        // The column's hint comes first, then the cell's text without its tags, already formatted
        // by step 16. "&nbsp;" stands for an empty cell and never becomes a title. The handler
        // also sees an empty hint, so it can supply one where there was none.
        std::string hint = !col.Hint().empty() ? col.Hint() : (cell.Text != "&nbsp;" ? StripTags(cell.Text) : "");
        if (OnGetCellHint) OnGetCellHint(*this, r, c, hint);
        if (!hint.empty() && hint != "&nbsp;") hintAttr = " title=\"" + TitleAttr(hint) + "\"";
    }
    // 21. Enabled and type.
    cell.Enabled = col.Enabled();
    if (OnGetCellEditorEnabled) OnGetCellEditorEnabled(*this, r, c, cell.Enabled);
    // The column's values are only the starting point; OnGetCellType can choose others for a
    // single cell. The event exclusion, callbacks, state and content below go by the cell's type,
    // while edit mode and cursor above were settled by the column's.
    cell.CellType = colType;
    cell.CellEditor = col.Editor();
    cell.CellDynEditor = col.DynEditor();
    if (OnGetCellType) OnGetCellType(*this, r, c, cell.CellType, cell.CellEditor, cell.CellDynEditor);
    // 22. Style attribute.
    if (!style.empty()) style = " style=\"" + style + "\"";
    // 23. Click comment. The tooltip script shows a comment as HTML, so the
    // attribute carries it escaped once more: a comment is shown as text.
    const bool browse = GetGridState() == gsBrowse;
    // The click comment takes the place of the title built in step 20, because both are written
    // through hintAttr: a cell with such a comment shows no hint. Outside the browse state the
    // hint stays.
    if (FCellComment->DisplayType() == dtOnClick && !comment.empty() && browse)
        hintAttr = " class=\"" + N + "mytip\" tooltip=\"" + HTMLAttr(HTMLText(comment)) + "\" cellrow=\"" +
                   Str(cell.R) + "\" cellcol=\"" + Str(cell.k) + "\" ";
    // 24. The cell opens.
    Row += "<TD   id=\"";
    Row += P;
    Row += 'c';
    AppendInt(Row, cell.k);
    Row += 'r';
    AppendInt(Row, cell.R);
    Row += '"';
    if (idColor != clNone) {
        Row += "  bgcolor=";
        Row += ColorToHTML(idColor);
    }
    if (idAlign == taRightJustify) Row += " align=\"right\"";
    if (idAlign == taCenter) Row += " align=\"center\"";
    Row += widthAttr;
    Row += hover;
    Row += hintAttr;
    Row += style;
    if (!col.CellClass().empty()) Row += " class=\"" + HTMLAttr(col.CellClass()) + "\"";
    // 25. Client event.
    const TQorColumnType t = cell.CellType;
    // These types bring a control or link of their own. A click on it also bubbles up to the table
    // cell, so a cell event would run a second action for the same click.
    const bool noEvent = t == ctCheckbox || t == ctButton || t == ctURL || t == ctEmail || t == ctDataButton ||
                         t == ctDynEdit || t == ctDynMemo || t == ctDynCombo || t == ctDynCheckBox || t == ctNode ||
                         t == ctImageCheckBox;
    // RowClickActs may have to scan the client script line by line, so its answer is kept in st
    // for the cells that follow. A negative value means it hasn't been asked yet.
    if (st.RowClickActs < 0) st.RowClickActs = RowClickActs() ? 1 : 0;
    // AppendCellClientEvent writes the attribute as it is tested, so it must stand before the
    // KeyedRow test. The other way round, the cells after the row's first acting one would lose
    // their events. In row 4 the first acting cell sets KeyedRow to 4, and the rest get their
    // event but no further Tab stop.
    if (dState == gsBrowse && !noEvent && AppendCellClientEvent(Row, cell) && st.KeyedRow != cell.R &&
        st.RowClickActs == 1) {
        // The row's first cell that acts on a click is its one Tab stop:
        // Enter and Space click it.
        st.KeyedRow = cell.R;
        Row += ' ';
        Row += kKeyed;
        Row += " aria-label=\"Row ";
        AppendInt(Row, cell.R);  // the row on the page: asynchronous paging keeps the cell
        Row += '"';
    }
    // 26.
    Row += ">";
    // This takes the cell's type as OnGetCellType left it, so a callback is registered for what is
    // really drawn.
    RegisterCellCallBacks(st, t);
    // 27. Comment marker.
    if (!comment.empty() && browse) Row += RenderCommentMarker(cell, comment, commentColor);
    // 28. Detail cell.
    if (!col.DetailTemplate().empty() || col.DetailSpan() != 0) RenderDetailCell(st, cell);
    // 29. State.
    if (activeRow) {
        // CellStateValue reads the cell's type and editor, so this step can't move above step 21.
        // Only the active row contributes to the state.
        const std::string value = CellStateValue(cell);
        // A value kept as typed after a refusal is the user's, not the
        // record's: posted back, it must still be stored.
        std::string typed;
        if (!TypedCellText(cell.c, cell.A, typed)) StateValueDrawn(cell.c, value);
        // The value is appended in either case, typed text or not; the test above only decides
        // whether it is also noted as drawn.
        gridstate::AppendValue(st.State, value);
    }
    // 30. Editors.
    if (cell.R == 1 && FMouseSelect == msEdit) st.HiddenEditors += RenderHiddenEditor(st, cell);
    // With asynchronous editing the editor is written even for cells not being edited, so that the
    // page can switch to it without being loaded again. Otherwise a cell holds either its editor
    // or its content.
    if (cell.EditMode || FAsyncEdit) RenderInCellEditor(st, cell, Row);
    // 31. Content.
    if (!cell.EditMode || FAsyncEdit) {
        // When an edited cell carries both editor and content, the content starts hidden, so only
        // the editor shows.
        cell.Hide = (cell.EditMode && FAsyncEdit) ? "display:none;" : "";
        // The short path handles simple text cells and returns false, having written nothing, when
        // the cell needs the full one. Were it to write before refusing, the cell's content would
        // appear twice.
        if (!AppendPlainCellContent(st, cell, Row)) Row += RenderCellContent(st, cell);
    }
    // 32.
    Row += "</TD>";
}

// Returns the width attribute for the opening tag and leaves a style form of the same width in
// cell.WidthStyle. Percentage widths and cells without a width leave WidthStyle as it was.
std::string TQorCustomWebGrid::CellWidthAttributes(TGridRenderState& st, TGridCell& cell) {
    const TQorWebGridColumn& col = *FColumns->Items(cell.c);
    // The stretch column takes the width the column sum leaves over: with 800 available and a sum
    // of 650 it becomes 150px. Unlike the other columns it gets its width on every row. If nothing
    // is left over, it is treated like any other column.
    if (cell.c == FStretchColumn && st.AvailWidth > st.ColumnSum) {
        const std::string w = Str(int64_t{st.AvailWidth} - st.ColumnSum);
        cell.WidthStyle = " width:" + w + "px;\"";
        return " width=\"" + w + "px;\"";
    }
    // Fixed widths are written on the page's first row only, which is enough for a table to apply
    // them to the whole column. A width of zero means none was set.
    if (cell.R != 1 || col.Width() == 0) return {};
    if (col.WidthType() == wtAbsolute) {
        cell.WidthStyle = "\"width:" + Str(col.Width()) + "px;\"";
        return " width=\"" + Str(col.Width()) + "px;\"";
    }
    if (col.WidthType() == wtPercent) return " width=" + Str(col.Width()) + "%";
    return {};
}

// GetCellFormat supplies the format and says whether the text is taken as a floating-point number
// or an integer. An empty format leaves the text alone. Since the text goes straight to StrToFloat
// or StrToInt, a format should be given only for cells whose text converts.
void TQorCustomWebGrid::FormatCellText(TGridCell& cell) {
    bool asFloat = true;
    std::string format;
    GetCellFormat(cell.r, cell.c, cell.Text, asFloat, format);
    if (format.empty()) return;
    if (asFloat)
        cell.Text = Format(format, {StrToFloat(cell.Text)});
    else
        cell.Text = Format(format, {StrToInt(cell.Text)});
}

// Tells whether a click on a row does something, which decides whether RenderCell gives the row a
// Tab stop. Without this test, keyboard users would stop on rows where Enter has no effect.
bool TQorCustomWebGrid::RowClickActs() const {
    switch (FMouseSelect) {
        case msNone:
        case msEdit:  // its own anchor takes the keys
            return false;
        case msClient: {
            // Only when the page gave the click something to do beyond a
            // comment.
            const std::string text = FClientEvents->CellClick().Text();
            // The script is read line by line, and one line that is neither blank nor starts with
            // // is enough. "// select" followed by an empty line gives false; add a line with a
            // call and it gives true. The last line needs no line break, because the end of the
            // text then closes it.
            size_t at = 0;
            while (at < text.size()) {
                size_t end = text.find('\n', at);
                if (end == std::string::npos) end = text.size();
                const std::string line = Trim(text.substr(at, end - at));
                if (!line.empty() && line.rfind("//", 0) != 0) return true;
                at = end + 1;
            }
            return false;
        }
        default:
            return true;
    }
}

// Writes the attribute that suits the selection mode and returns whether a click on the cell acts.
// The return value is not whether something was written: msNone writes a key handler and still
// returns false, so it earns no Tab stop.
bool TQorCustomWebGrid::AppendCellClientEvent(std::string& Out, const TGridCell& cell) {
    const std::string& N = HTMLName();
    const TQorColumnType colType = FColumns->Items(cell.c)->ColumnType();
    // Written piece by piece: every cell of a page has one.
    const auto open = [&](const char* event) {
        Out += event;
        Out += N;
        Out += "Obj,";
    };
    const auto num = [&](int64_t v, const char* after) {
        AppendInt(Out, v);
        Out += after;
    };
    const auto client = [&](const char* after) {
        Out += N;
        Out += "IWCL";
        Out += after;
    };
    switch (FMouseSelect) {
        case msNone:
            open(" onkeydown=\"gridkeydown(");
            num(cell.c, ",");
            num(cell.r, ")\"");
            return false;
        case msSingleCell:
            // The selection scripts take the row first and count from one, while RowMove,
            // clientclick and editclick below take the column first and count from zero. For the
            // third row and first column this is cellclick with 3,1, but RowMove with 0,2.
            open(" onclick=\"cellclick(");
            num(cell.R, ",");
            num(cell.k, ", ");
            client(");\"");
            return true;
        case msRow:
            open(" onclick=\"cellrowclick(");
            num(cell.R, ",");
            num(cell.k, ",");
            num(FColumns->Count(), ")\"");
            return true;
        case msRowCheck:
            open(" onclick=\"RowCheck(");
            num(cell.R, ", ");
            client(",0,false);\"");
            return true;
        case msSingleRowCheck:
            open(" onclick=\"RowCheck(");
            num(cell.R, ", ");
            client(",1,false);\"");
            return true;
        case msMove:
            // These types carry their own link or button. The anchor of a link field calls RowMove
            // itself, and the same click bubbling up to the cell would call it a second time. The
            // test uses the column's type, not one chosen for the cell by OnGetCellType.
            if (colType != ctPopup && colType != ctLink && colType != ctLinkField && colType != ctLinkRowNumber) {
                open(" onclick=\"RowMove(");
                num(cell.c, ",");
                num(cell.r, ",");
                client(");\"");
                return true;
            }
            return false;
        case msClient:
            open(" onclick=\"clientclick(");
            num(cell.c, ",");
            num(cell.r, ")\"");
            return true;
        case msEdit:
            open(" onclick=\"editclick(");
            num(cell.c, ",");
            num(cell.r, ",-1,");
            client(")\"");
            return true;
    }
    return false;
}

// A callback is registered only when its handler is assigned or, for row moves, when
// FAsyncActiveRowMove is set. It runs for each cell, so the same name is passed again for every
// cell that needs it.
void TQorCustomWebGrid::RegisterCellCallBacks(TGridRenderState& st, TQorColumnType t) {
    const bool rowCheck = FMouseSelect == msRowCheck || FMouseSelect == msSingleRowCheck;
    if (FMouseSelect == msSingleCell && OnAsyncCellClick) RegisterGridCallBack(st.Context, "DoAsyncCellClick");
    if ((rowCheck || t == ctCheckbox || t == ctRadioButton) && OnAsyncRowSelect)
        RegisterGridCallBack(st.Context, "DoAsyncRowSelect");
    if ((FMouseSelect == msMove || t == ctLinkField || t == ctLinkRowNumber) && FAsyncActiveRowMove)
        RegisterGridCallBack(st.Context, "DoAsyncGotoRow");
    if (t == ctCheckbox && OnAsyncCheckClick) RegisterGridCallBack(st.Context, "DoAsyncCheckClick");
    if (t == ctLink && OnAsyncLinkClick) RegisterGridCallBack(st.Context, "DoAsyncLinkClick");
    if (t == ctButton && OnAsyncButtonClick) RegisterGridCallBack(st.Context, "DoAsyncButtonClick");
    if ((t == ctImage || t == ctDataImage) && OnAsyncImageClick) RegisterGridCallBack(st.Context, "DoAsyncImageClick");
}

std::string TQorCustomWebGrid::RenderCommentMarker(const TGridCell& cell, const std::string& Comment, TColor Color) {
    const std::string& N = HTMLName();
    const std::string sc = Str(cell.c), sk = Str(cell.k), sr = Str(cell.r), sR = Str(cell.R);
    const std::string size = Str(FCellComment->Size());
    std::string out = " <div ";
    // For hovering, the marker itself carries the comment as its title, escaped twice like the
    // tooltip attribute in RenderCell. Otherwise the marker holds no text, since the comment is in
    // the cell's own attribute.
    if (FCellComment->DisplayType() == dtMouseOver)
        out += "class=\"" + N + "mytip\" id=\"" + N + "mytip\" title=\"" + HTMLAttr(HTMLText(Comment)) + "\"";
    else
        out += "class=\"" + N + "mytip" + sR + sk + "\"";
    out += " style=\"float:right;width:" + size + "px;height:" + size + "px;\">\r";
    const std::string color = ColorToHTML(Color);
    // Internet Explorer gets a VML shape, other browsers a canvas painted by gridDrawShape. The
    // VML path appends a 0 to the size, so its coordinates are ten times the pixels: size 8 gives
    // a triangle with corners 0,0 and 80,0 and 80,80.
    if (FisIE)
        out +=
            "   <vml:shape\r     id=\"vshape\" style=\"height: 100px; width: 100px;padding-right:1px;top:-1px;"
            "float:right;\" fillcolor=\"" +
            color + "\" stroked=\"false\"\r     path=\"M 0,0 L " + size + "0,0, " + size + "0," + size +
            "0 X E\">\r   </vml:shape>\r";
    else
        out += "   <canvas id=\"cshape" + sc + sr + "\" style=\"float:right;\" width=\"" + size + "\" height=\"" +
               size + "\"></canvas>\r   <script>gridDrawShape(\"cshape" + sc + sr + "\", \"" + color + "\"," + size +
               ")</script>\r";
    out += " </div>\r";
    return out;
}

// Needs cell.Text, CellType and CellEditor to be filled in, and takes EditText when it is set.
// RenderCell uses it while drawing and NoteDrawnRow without drawing, so a change in what an editor
// posts back must be matched here, or untouched cells will look edited.
std::string TQorCustomWebGrid::CellStateValue(const TGridCell& cell) {
    // The value the cell's editor gives back untouched, drawn by the same
    // rules as the editor: the state carries it, and the untouched check
    // compares a post with it, whichever of the two the browser sends.
    const TQorWebGridColumn& col = *FColumns->Items(cell.c);
    const std::string& shown = cell.EditText ? *cell.EditText : cell.Text;
    const std::string text = shown == "&nbsp;" ? std::string() : shown;
    if (!IsDynColumnType(cell.CellType)) {
        // A check box gives whether it is ticked; a drop-down its chosen
        // option's value, never its text.
        if (cell.CellEditor == edCheckbox) return CheckDrawnTicked(col, text) ? "true" : "false";
        // The option markup is built as for the real editor but dropped; only the value of the
        // option that would be drawn as chosen is wanted.
        if (cell.CellEditor == edCombo) {
            std::string options, drawn;
            GetComboOptions(cell.c, text, options, &drawn);
            return drawn;
        }
    }
    // This comes after the check box and drop-down on purpose: with an empty text those still have
    // a value, such as "false", while a text editor then has none.
    if (cell.CellEditor == edNone || text.empty()) return {};
    std::string value;
    GetCellEditValue(cell.c, text, value);
    // A break in the markup is a line break of the text, as a memo editor
    // posts it; a one-line editor shows the text without its breaks.
    value = PlainText(StringReplace(value, "<br>", "\n", rfReplaceAll | rfIgnoreCase));
    // "a<br>b" stays as two lines for a memo or popup editor and becomes "ab" for the others. Both
    // CR and LF are removed, as a one-line input would do.
    if (cell.CellEditor != edMemo && cell.CellEditor != edPopupEdit)
        std::erase_if(value, [](char ch) { return ch == '\r' || ch == '\n'; });
    // The page's parser reads U+0000 as U+FFFD, and no post may carry it.
    return StringReplace(value, std::string_view("\0", 1), "\xEF\xBF\xBD", rfReplaceAll);
}

// Works out the state values of one row on the page as if it had just been drawn, without
// producing its markup. It returns one value per column in column order, and an empty list when
// the row isn't on the page.
std::vector<std::string> TQorCustomWebGrid::NoteDrawnRow(int APageRow) {
    std::vector<std::string> drawn;
    if (APageRow < 0 || APageRow >= DataRowsOnPage()) return drawn;
    for (int c = 0; c < FColumns->Count(); ++c) {
        const TQorWebGridColumn& col = *FColumns->Items(c);
        TGridCell cell;
        cell.c = c;
        cell.r = APageRow;
        cell.A = ClampToInt(int64_t{APageRow} + FRowOffset);
        GetCellData(c, APageRow, cell.Text);
        cell.CellType = col.ColumnType();
        cell.CellEditor = col.Editor();
        cell.CellDynEditor = col.DynEditor();
        // The handler is asked again here, as in RenderCell, because the value depends on the type
        // and editor it picks for the cell.
        if (OnGetCellType) OnGetCellType(*this, APageRow, c, cell.CellType, cell.CellEditor, cell.CellDynEditor);
        drawn.push_back(CellStateValue(cell));
        StateValueDrawn(c, drawn.back());
    }
    return drawn;
}

// Builds the cell of the detail row that belongs to this column. The markup goes to st.Details and
// not to the row being written, so it can follow that row as a row of its own. The content is
// either a nested grid or the text from GetCellDetail.
void TQorCustomWebGrid::RenderDetailCell(TGridRenderState& st, TGridCell& cell) {
    const TQorWebGridColumn& col = *FColumns->Items(cell.c);
    TQorCustomWebGrid* nested = GetDetailGrid(cell.r);
    if (nested) {
        // The first nested grid on the page keeps its style tag and later ones have it switched
        // off, so the tag isn't repeated for each detail row.
        if (!st.FirstDetailSeen)
            st.FirstDetailSeen = true;
        else
            nested->SetRenderStyleTag(false);
        if (nested->Scroll().Style() != scNever) {
            nested->SetWidth(nested->TotalWidth(true) + 20);
            if (nested->FFullHeight > 0) nested->SetHeight(nested->FFullHeight);
            nested->SetUseFullHeight(true);
        }
    }
    // A grid can serve as its own detail grid, and is then drawn only while st.Flag is set.
    // Otherwise the row's detail state or one of the three display modes must ask for it; if not,
    // the plain detail text is used.
    const bool shown = nested && (st.Flag || FDetailGrid != this) &&
                       (GetDetailState(cell.A) || FDetailRowShow == dsNormal || FDetailRowShow == dsOneOpen ||
                        FDetailRowShow == dsAllOpen);
    std::string detail;
    if (shown) {
        // The nested grid draws under the next number as its ID, which is set back to 0 afterwards
        // because the same object may serve other rows. The counter then skips the details drawn
        // inside it: if the first grid gets 1 and holds two details, the next one gets 4.
        // FNumDetails passes the same total upwards, so it must be read after the nested grid is
        // drawn.
        st.DetailCounter += 1;
        nested->SetID(st.DetailCounter);
        FNumDetails += 1;
        PrepareDetailGrid(nested);
        detail =
            "<TABLE cellspacing=\"0\" cellpadding=\"0\" width=\"100%\" border=\"0\"><TR><TD style=\"border:0px;\">" +
            nested->RenderGridTable(nested != this, st.Context) + "</TD></TR></TABLE>";
        st.DetailCounter += nested->FNumDetails;
        FNumDetails += nested->FNumDetails;
        nested->SetID(0);
    } else {
        GetCellDetail(cell.c, cell.r, detail);
    }
    // Whether the detail is empty is judged by its text without tags, so "<b> </b>" also becomes a
    // single "&nbsp;" and the table cell keeps some content.
    std::string stripped = StripTags(detail);
    if (Trim(stripped).empty()) detail = "&nbsp;";
    st.DetailFont.Assign(col.DetailFont());
    if (st.DetailFont.FontName().empty()) st.DetailFont.SetFontName(Font().FontName());
    st.Details += "<TD colspan=\"";
    AppendInt(st.Details, col.DetailSpan());
    st.Details += "\" style=\"border:0px;";
    if (FDetailRowHeight > 0) {
        st.Details += "height:";
        AppendInt(st.Details, FDetailRowHeight);
        st.Details += "px;";
    }
    if (shown) {
        st.Details += "width:100%";
    } else {
        st.Details += "width:";
        st.Details += GetSpanWidth(cell.c, col.DetailSpan() - 1);
    }
    st.Details += ";\"";
    st.Details += ColorAttr(col.DetailColor());
    st.Details += '>';
    AppendWithFont(st.Details, st.DetailFont, detail);
    st.Details += "</TD>";
}

// ---- Content by column type -------------------------------------------------------------------

bool TQorCustomWebGrid::AppendPlainCellContent(TGridRenderState& st, TGridCell& cell, std::string& Out) {
    if (cell.CellType != ctNormal && cell.CellType != ctRowNumber) return false;
    const TIWFont& gf = Font();
    const TIWFont& cf = FColumns->Items(cell.c)->Font();
    // This is the same test as in RenderCellContent, and the two must change together. With a
    // handler for cell properties any cell might have its own font, so the short path is then
    // closed.
    const bool simpleFont = cf.FontName() == gf.FontName() && cf.Size() == gf.Size() && cf.Color() == gf.Color() &&
                            !cf.Bold() && !cf.Italic() && !cf.Underline() && !cf.StrikeOut() && !OnGetCellProp;
    if (!simpleFont) return false;
    // What RenderCellContent writes for these cells, without its temporaries.
    Out += "<DIV style=\"";
    // Even with a plain column font the active row may differ in colour, so the colour is written
    // on every row once an active-row font colour is set. Without one, no cell can differ and
    // nothing is written.
    if (FActiveRowFontColor != clNone) {
        Out += "color:";
        Out += ColorToHTML(st.CellFont.Color());
        Out += ';';
    }
    Out += "width:100%;";
    Out += cell.Hide;
    Out += "\" id=\"";
    Out += FIDS;
    // Content ids put the row first and count from zero, unlike the table cell's own id: the
    // fourth row's second column has content "D3C1" inside a cell named "c2r4".
    Out += 'D';
    AppendInt(Out, cell.r);
    Out += 'C';
    AppendInt(Out, cell.c);
    Out += "\">";
    if (cell.CellType == ctNormal)
        Out += cell.Text;
    else
        AppendInt(Out, int64_t{FRowOffset} + cell.R);
    Out += "</DIV>";
    return true;
}

// The first switch sends types with their own routine there and returns; the second draws the rest
// from the shared texts. A new column type needs a case in one of them, or its cell comes out
// empty.
std::string TQorCustomWebGrid::RenderCellContent(TGridRenderState& st, TGridCell& cell) {
    // Types drawn by their own routines, before the shared texts below are made.
    switch (cell.CellType) {
        case ctImage:
        case ctDataImage:
            return RenderImageContent(st, cell);
        case ctPopup:
            return RenderPopupContent(st, cell);
        case ctDataButton:
            return RenderDataButtons(st, cell);
        case ctDynEdit:
        case ctDynText:
        case ctDynMemo:
        case ctDynCombo:
        case ctDynCheckBox:
            return RenderDynEditor(st, cell);
        case ctCheckbox: {
            const std::string& N = HTMLName();
            std::string out;
            out.reserve(160 + cell.Hide.size());
            out += "<INPUT TYPE=\"CHECKBOX\" onclick=\"RowClick(";
            out += N;
            out += "Obj,this,";
            AppendInt(out, cell.R);
            out += ',';
            AppendInt(out, FColumns->Count());
            out += ',';
            AppendInt(out, cell.k);
            out += ",true,";
            out += N;
            out += "IWCL)\"";
            out += cell.Enabled ? " " : " DISABLED";
            out += ' ';
            // The tick shows whether the row is selected, looked up with the page's offset
            // included; the cell's text plays no part.
            if (GetRowSelect(cell.A)) out += " CHECKED";
            out += " id=\"";
            out += FIDS;
            out += "CK";
            AppendInt(out, cell.c);
            out += 'R';
            AppendInt(out, cell.r);
            out += '"';
            if (!cell.Hide.empty()) {
                out += " style=\"";
                out += cell.Hide;
                out += '"';
            }
            out += '>';
            return out;
        }
        default:
            break;
    }
    const std::string& N = HTMLName();
    const std::string& P = FIDS;
    const std::string C = IWCLName();
    const TQorWebGridColumn& col = *FColumns->Items(cell.c);
    const std::string sc = Str(cell.c), sr = Str(cell.r);
    const std::string& hide = cell.Hide;
    const std::string contentId = " id=\"" + P + "D" + sr + "C" + sc + "\"";
    const TIWFont& gf = Font();
    const TIWFont& cf = col.Font();
    const bool simpleFont = cf.FontName() == gf.FontName() && cf.Size() == gf.Size() && cf.Color() == gf.Color() &&
                            !cf.Bold() && !cf.Italic() && !cf.Underline() && !cf.StrikeOut() && !OnGetCellProp;
    const std::string activeColour =
        FActiveRowFontColor != clNone ? "color:" + ColorToHTML(st.CellFont.Color()) + ";" : std::string();
    const std::string enabledText = cell.Enabled ? " " : " DISABLED";
    const std::string hideStyle = hide.empty() ? std::string() : " style=\"" + hide + "\"";
    std::string& text = cell.Text;
    std::string out;

    // A cell whose font matches the grid's gets at most a colour, and any other gets its full font
    // as CSS. AppendPlainCellContent writes the first form itself, so the two have to stay
    // identical.
    auto normal = [&](const std::string& body) {
        if (simpleFont)
            return "<DIV style=\"" + activeColour + "width:100%;" + hide + "\"" + contentId + ">" + body + "</DIV>";
        return "<DIV style=\"" + FontToCSS(st.CellFont) + "width:100%;" + hide + "\"" + contentId + ">" + body +
               "</DIV>";
    };
    auto linkField = [&](const std::string& body) {
        return WrapWithFont(st.CellFont, "<A href=\"#\" id=\"" + P + "D" + sr + "C" + sc + "\" onclick=\"RowMove(" + N +
                                             "Obj," + sc + "," + sr + "," + C + ");\">" + body + "</A>");
    };

    switch (cell.CellType) {
        case ctNormal:
            return normal(text);
        case ctRowNumber:
            return normal(Str(int64_t{FRowOffset} + cell.R));
        case ctPassword: {
            // Only the mask is written, never the text. Internet Explorer draws '=' in the
            // Webdings font; with asynchronous editing, as in other browsers, the mask is made of
            // '*'.
            const bool ieMask = FisIE && !FAsyncEdit;
            // One mask character per character, not per byte of UTF-8.
            size_t chars = 0;
            // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped. "é" is the
            // two bytes C3 A9: the first counts, the second doesn't, so one mask character stands
            // for it.
            for (unsigned char ch : text)
                if ((ch & 0xC0) != 0x80) ++chars;
            const std::string mask(chars, ieMask ? '=' : '*');
            if (ieMask)
                return "<DIV style=\"font-family:webdings;" + activeColour + "width:100%;" + hide + "\"" + contentId +
                       ">" + mask + "</DIV>";
            return WrapWithFont(st.CellFont,
                                "<DIV style=\"width:100%;" + hide + "\"" + contentId + ">" + mask + "</DIV>");
        }
        case ctRowIndicator: {
            // Only the active row shows an indicator, chosen by the grid's state; a picture
            // address set for that state is used before its bitmap.
            if (cell.r != FPageOffset) return "&nbsp;";
            TQorRGIndicators& ind = *FIndicators;
            switch (dState) {
                case gsBrowse:
                    return ind.BrowseURL().empty() ? GetCachedBitmapTag("BROWSE", ind.Browse(), false, kRowBrowsed)
                                                   : CreateImageTag(ind.BrowseURL(), 0, false, 0, kRowBrowsed);
                case gsEdit:
                    return ind.EditURL().empty() ? GetCachedBitmapTag("EDIT", ind.Edit(), false, kRowEdited)
                                                 : CreateImageTag(ind.EditURL(), 0, false, 0, kRowEdited);
                case gsInsert:
                    return ind.InsertURL().empty() ? GetCachedBitmapTag("INSERT", ind.Insert(), false, kRowInserted)
                                                   : CreateImageTag(ind.InsertURL(), 0, false, 0, kRowInserted);
            }
            return "&nbsp;";
        }
        case ctPopupImage: {
            std::string body = text;
            if (!FisIE) body = "<div style=\"position:relative;top:-15px;\">" + body + "</div>";
            return WrapWithFont(st.CellFont, "<DIV" + contentId + ">" + body + "</DIV>");
        }
        case ctNoWrap:
            return WrapWithFont(st.CellFont, "<DIV class=\"" + N + "nowrapc" + sc + "\" style=\"" + hide +
                                                 "\" \rid=\"" + P + "D" + sr + "C" + sc + "\">" + text + "</DIV>");
        case ctScroll: {
            // A height of its own: a table cell grows with its content, so
            // "100%" of it would never scroll.
            const std::string height =
                FDefaultRowHeight > 5 ? Str(int64_t{FDefaultRowHeight} - 5) + "px" : std::string("100%");
            // A default row height of 30 gives a box of 25px. At 5 or less the subtraction would
            // leave no height, so 100% is used instead.
            out = "<DIV style=\"" + hide + "overflow:auto;height:" + height + ";width:100%\"" + contentId + ">" + text +
                  "</DIV>";
            if (cf.FontName() == gf.FontName() && cf.Size() == gf.Size()) return out;
            return WrapWithFont(st.CellFont, out);
        }
        case ctURL: {
            // "&nbsp;" marks an empty cell and is turned back into an empty address, so no link to
            // it is made. The e-mail type below does the same.
            std::string url = text == "&nbsp;" ? std::string() : text;
            std::string linkText;
            GetURLText(cell.c, cell.r, url, linkText);
            // Only a web address is used as it stands; anything else (no
            // scheme, or another scheme) is made an http address.
            const bool web = StartsWithNoCase(url, "HTTP://") || StartsWithNoCase(url, "HTTPS://");
            // No address: nothing to follow, so no stop for the keyboard either.
            out = url.empty() ? std::string("<A")
                              : "<A href=\"" + std::string(web ? "" : "http://") + MarkupAttr(url) + "\"";
            out += hideStyle;
            out += " target=\"_blank\"" + contentId + ">" + WrapWithFont(st.CellFont, linkText) + "</A>";
            return out;
        }
        case ctEmail: {
            std::string address = text == "&nbsp;" ? std::string() : text;
            out = "<A  href=\"mailto:" + MarkupAttr(address) + "\"  id=\"" + P + "D" + sr + "C" + sc + "\"";
            if (!hide.empty()) out += "style=\"" + hide + "\"";
            out += ">" + WrapWithFont(st.CellFont, address) + "</A>";
            return out;
        }
        case ctLink:
            return WrapWithFont(st.CellFont, "<A href=\"#\" id=\"" + P + "D" + sr + "C" + sc +
                                                 "\" onclick=\"LnkClick(" + N + "Obj," + sc + "," + sr + "," + C +
                                                 ")\">" + text + "</A>");
        case ctLinkField:
            return linkField(text);
        case ctLinkRowNumber:
            return linkField(Str(int64_t{FRowOffset} + cell.R));
        case ctRadioButton:
            // All buttons of a column share one NAME, which makes the browser keep only one of
            // them ticked. FRadioSelection is compared with the zero-based row on the page.
            return "<INPUT TYPE=\"RADIO\" ID=\"" + P + "RADC" + sc + "R" + sr + "\" NAME=\"C" + sc +
                   "\" onclick=\"RadioClick(" + N + "Obj,this," + Str(cell.R) + "," + Str(FColumns->Count()) + "," +
                   sc + ")\"" + enabledText + " " + (cell.r == FRadioSelection ? " CHECKED" : "") + ">";
        case ctDataCheckbox:
            // The box is always disabled, as it only shows the value. It is ticked when the text
            // equals the column's CheckTrue, ignoring case.
            return "<INPUT TYPE=\"CHECKBOX\" id=\"" + P + "D" + sr + "C" + sc + "\" DISABLED " +
                   (SameText(text, col.CheckTrue()) ? " CHECKED" : "") + hideStyle + ">";
        case ctDataImageCheckBox:
            // The visible element shows the current picture, and two hidden ones hold the ticked
            // and unticked pictures, so the page has both at hand without asking the server.
            return "<DIV id=\"" + P + "D" + sr + "C" + sc + "\"" + hideStyle + ">" +
                   GetCheckImage(SameText(text, col.CheckTrue())) + "</DIV><DIV id=\"" + P + "TD" + sr + "C" + sc +
                   "\" style=\"display:none;\">" + GetCheckImage(true) + "</DIV><DIV id=\"" + P + "FD" + sr + "C" + sc +
                   "\" style=\"display:none;\">" + GetCheckImage(false) + "</DIV>";
        case ctImageCheckBox:
            return RenderImageCheckToggle(cell.r, cell.c, "CToggle", !GetRowSelect(cell.A));
        case ctButton:
            out = "<INPUT TYPE=\"BUTTON\" ";
            if (col.ButtonColor() != clNone) out += "style=\"background-color:" + ColorToHTML(col.ButtonColor()) + "\"";
            out += " onclick=\"BtnClick(" + N + "Obj," + sc + "," + sr + ",'" + JsAttr(col.ClickConfirm()) + "', " + C +
                   ");\" VALUE=\"" + HTMLAttr(col.ButtonText()) + "\" " + enabledText + " id=\"" + P + "D" + sr + "C" +
                   sc + "\"";
            if (col.ButtonWidth() > 0) out += " style=\"width:" + Str(col.ButtonWidth()) + "px\"";
            out += ">";
            return out;
        case ctProgress: {
            // The bar is held between 0 and 100 percent of the column's width, while the label
            // shows the text as it is. In a column 120 wide, "35" gives 42px, and "130" gives
            // 120px labelled 130%.
            const int64_t v = std::clamp<int64_t>(LooseInt(text), 0, 100);
            const double width = std::nearbyint(static_cast<double>(col.Width()) * (static_cast<double>(v) / 100.0));
            return "<DIV id=\"" + P + "D" + sr + "C" + sc + "\" style=\"" + hide +
                   "background-color:" + ColorToHTML(col.ProgressColor()) +
                   ";width:" + Str(static_cast<int64_t>(width)) + "px\">" +
                   WrapWithFont(st.CellFont, "&nbsp;" + text + "%") + "</DIV>";
        }
        case ctNode: {
            // Nodes are shown unless the handler says otherwise. It receives the row counted from
            // one, unlike the cell handlers, which count from zero.
            bool show = true;
            if (OnNodeShow) OnNodeShow(*this, cell.R, show);
            return show ? RenderNodeToggle(cell.R, "Toggle") : "&nbsp;";
        }
        case ctCheckbox:
        case ctImage:
        case ctDataImage:
        case ctPopup:
        case ctDataButton:
        case ctDynEdit:
        case ctDynText:
        case ctDynMemo:
        case ctDynCombo:
        case ctDynCheckBox:
            break;  // drawn at the start
    }
    return out;
}

// Tries the sources in turn: text that already holds an img tag, the text as a picture address
// when there is no image list, and then an index into that list. The link round the picture is
// added only when one of the two click handlers is assigned.
std::string TQorCustomWebGrid::RenderImageContent(TGridRenderState& /*st*/, TGridCell& cell) {
    const std::string& N = HTMLName();
    const TQorWebGridColumn& col = *FColumns->Items(cell.c);
    const std::string& text = cell.Text;
    const bool clickable = static_cast<bool>(OnAsyncImageClick) || static_cast<bool>(OnImageClick);
    const std::string anchor = "<a href=\"#\" onclick=\"ImgClick(" + N + "Obj," + Str(cell.c) + "," + Str(cell.r) +
                               ",'" + JsAttr(col.ClickConfirm()) + "'," + IWCLName() + ")\">";
    // Ready-made markup is returned as it stands, without the click link, and before the image
    // list is looked at.
    if (text.find("<img") != std::string::npos) return text;
    if (!FImages) {
        if (text.empty() || text == "&nbsp;") return "&nbsp;";
        // The picture is the cell's value: the column names it.
        const std::string img =
            "<img src=\"" + MarkupAttr(text) + "\" alt=\"" + HTMLAttr(ColumnName(cell.c)) + "\" border=0>";
        return clickable ? anchor + img + "</a>" : img;
    }
    // A ctImage cell takes its index from the column, a data image from the cell's text, clamped
    // so that the cast to int can't overflow. The range check follows the handler, because the
    // handler may pick another index.
    int index = cell.CellType == ctImage ? col.ImageIndex()
                                         : static_cast<int>(std::clamp<int64_t>(LooseInt(text), INT32_MIN, INT32_MAX));
    if (OnGetImageIdx) OnGetImageIdx(*this, cell.r, cell.c, index);
    if (index < 0 || index >= FImages->Count()) return "&nbsp;";
    // The image's file is kept per index; its tag is the column's, which
    // names it and sizes it.
    const std::string key = "IMG" + Str(index);
    std::string url;
    const std::string prefix = key + ";";
    // Cache lines have the form key;url. The semicolon belongs to the prefix, so that "IMG1"
    // doesn't match the line for "IMG12".
    for (const std::string& line : FCache)
        if (line.compare(0, prefix.size(), prefix) == 0) url = line.substr(prefix.size());
    // Encoding a picture is the costly part, so it happens only when the cache has no address for
    // this index. The image goes through PNG bytes in a stream to become a picture.
    if (url.empty()) {
        FImages->SetBkColor(cell.CellColor);
        TIPicture picture;
        TStringStream stream(EncodePng(FImages->GetBitmap(index)));
        picture.LoadFromStream(&stream);
        if (picture.Empty()) return "&gt;";
        url = GetCachedBitmapURL(key, picture);
    }
    // Both sizes must be set for either to count; with one of them zero, the picture keeps its
    // natural size.
    const bool sized = col.ImageWidth() != 0 && col.ImageHeight() != 0;
    const std::string tag = sized ? CreateImageTag(url, col.ImageWidth(), true, col.ImageHeight(), ColumnName(cell.c))
                                  : CreateImageTag(url, 0, false, 0, ColumnName(cell.c));
    return clickable ? anchor + tag + "</a>" : tag;
}

// The text appears twice: in a hidden box that floats above the table when opened, and in a
// clipped line that always shows. Text changed by the handler goes into both. The button's script
// finds the box by its id, so the id made here and the one passed to ExpClick must be the same.
std::string TQorCustomWebGrid::RenderPopupContent(TGridRenderState& st, TGridCell& cell) {
    const std::string& N = HTMLName();
    const std::string& P = FIDS;
    const TQorWebGridColumn& col = *FColumns->Items(cell.c);
    std::string text = cell.Text;
    if (OnGetCellPopupText) OnGetCellPopupText(*this, cell.r, cell.c, text);
    const std::string pdp = P + "pdp" + Str(cell.R) + "c" + Str(cell.k);
    std::string popup = WrapWithFont(
        col.Font(),
        "<DIV nowrap style=\"color:" + ColorToHTML(Font().Color()) +
            ";z-index:2;position:absolute;overflow:auto;width:" + Str(col.PopupWidth()) +
            "px;height:" + Str(col.PopupHeight()) +
            "px;visibility:hidden;border-color:#000000;border-width:1px;border-style:solid;padding:4px;" +
            GradientStyle(col.PopupColor(), col.PopupColor(), col.PopupColorTo(), col.PopupColorGradientDirection()) +
            "\" id=\"" + pdp + "\">" + text + "</DIV>");
    // The visible line is 20 pixels narrower than the column, to leave room for the button beside
    // it: a column of 120 gives 100.
    popup += "<DIV style=\"" + FontToCSS(st.CellFont) + "overflow:hidden;width:" + Str(int64_t{col.Width()} - 20) +
             ";height:" + Str(FDefaultRowHeight) + "px\" id=\"" + P + "pdt" + Str(cell.R) + "c" + Str(cell.k) + "\">" +
             text + "</DIV>";
    popup = WrapWithFont(st.CellFont, popup);
    std::string out = "<TABLE border=\"0\" cellpadding=\"0\" cellspacing=\"0\" id=\"" + P + "D" + Str(cell.r) + "C" +
                      Str(cell.c) + "\"";
    if (!cell.Hide.empty()) out += " style=\"" + cell.Hide + "\"";
    out += "><TR><TD style=\"border:0px;\">" + popup +
           "</TD><TD style=\"border:0px;\"><INPUT TYPE=\"BUTTON\" style=\"width:18;\" onclick=ExpClick(" + N +
           "Obj,document.getElementById('" + pdp + "')); VALUE=\"...\"></TD></TR></TABLE>";
    return out;
}

// Each row gets the post and cancel buttons as well as the edit button, and display:none decides
// which ones show. Asynchronous editing can then swap them on the page without new markup.
std::string TQorCustomWebGrid::RenderDataButtons(TGridRenderState& st, TGridCell& cell) {
    const std::string& N = HTMLName();
    const std::string& P = FIDS;
    const std::string C = IWCLName();
    const TQorWebGridColumn& col = *FColumns->Items(cell.c);
    TQorRGGlyphs& g = *FGlyphs;
    const std::string sr = Str(cell.r);
    const bool editing = dState == gsEdit || dState == gsInsert;
    std::string postVis, editVis;
    // While a row is being edited, only that row shows post and cancel, and the edit buttons are
    // hidden on all rows, so no second edit can be started. Otherwise only the edit buttons show.
    if (editing) {
        postVis = cell.r == FPageOffset ? "" : "display:none;";
        editVis = "display:none;";
    } else {
        postVis = "display:none;";
    }
    const std::string postId = "id=\"" + P + "DBP" + sr + "\"";
    const std::string cancelId = "id=\"" + P + "DBC" + sr + "\"";
    // This text is placed right after onclick= with no quotes around it, so whatever is assigned
    // here must bring its own quotes, as the asynchronous form below does.
    std::string cancelAction = SubmitCall("CancelRow" + sr);
    if (FAsyncEdit) {
        cancelAction = "\"GACancel(" + N + "Obj," + sr + ");processAjaxEvent('onCancel', " + C + ",'" + N +
                       ".DoAsyncCancel',true, null, true);\"";
        RegisterGridCallBack(st.Context, "DoAsyncCancel");
    }
    const std::string postTitle = g.PostHint().empty() ? "" : "title=\"" + HTMLAttr(g.PostHint()) + "\"";
    const std::string cancelTitle = g.CancelHint().empty() ? "" : "title=\"" + HTMLAttr(g.CancelHint()) + "\"";
    // The handler returns the result of PostValidate, so a result of false also stops the
    // browser's default action for the click.
    const std::string validate = "onclick=\"return " + P + "PostValidate(" + sr + ")\"";
    std::string out;
    switch (col.DataButtonType()) {
        case dbtImage: {
            const std::string postAlt = g.PostHint().empty() ? "Post" : g.PostHint();
            const std::string cancelAlt = g.CancelHint().empty() ? "Cancel" : g.CancelHint();
            std::string post;
            // A picture address wins over a bitmap. With neither, the post span is left out
            // altogether, while the cancel span below is written in any case.
            if (!g.PostButtonURL().empty())
                post = CreateImageTag(g.PostButtonURL(), 0, false, 0, postAlt);
            else if (!g.PostButton().Empty())
                post = GetCachedBitmapTag("POST", g.PostButton(), false, postAlt);
            if (!post.empty())
                out += "<SPAN " + postId + " " + kKeyed + " style=\"" + postVis + "cursor:pointer;\" " + validate +
                       " " + postTitle + ">" + post + "</span>";
            const std::string cancel = !g.CancelButtonURL().empty()
                                           ? CreateImageTag(g.CancelButtonURL(), 0, false, 0, cancelAlt)
                                           : GetCachedBitmapTag("CANCEL", g.CancelButton(), false, cancelAlt);
            out += "<SPAN " + cancelId + " " + kKeyed + " style=\"" + postVis +
                   "cursor:pointer;\" onclick=" + cancelAction + " " + cancelTitle + ">" + cancel + "</SPAN>";
            break;
        }
        case dbtLink:
            out += "<a " + postId + " style=\"" + postVis + "\" href=\"#\" " + validate + ">" +
                   WrapWithFont(st.CellFont, g.PostHint()) + "</a> <a " + cancelId + " style=\"" + postVis +
                   "\" href=\"#\" onclick=" + cancelAction + " >" + WrapWithFont(st.CellFont, g.CancelHint()) + "</a>";
            break;
        case dbtButton:
            out += "<BUTTON " + postId + " style=\"" + postVis + "width:22px;\" " + validate + " " + postTitle +
                   "><span style=\"font-family:Arial;font-size:9pt;font-weight:bold;\">v</span></BUTTON><BUTTON " +
                   cancelId + " style=\"" + postVis + "width:22px;\" onclick=" + cancelAction + " " + cancelTitle +
                   "><span style=\"font-family:Arial;font-size:9pt;font-weight:bold;\">x</span></BUTTON>";
            break;
    }
    const std::string editId = "id=\"" + P + "DBE" + sr + "\"";
    std::string editAction;
    // The asynchronous form calls the page's script and needs its callback registered; the other
    // one submits the page, naming the row in the action.
    if (FAsyncEdit) {
        RegisterGridCallBack(st.Context, "DoAsyncEdit");
        editAction = "\"GAEdit(" + N + "Obj," + sr + "," + C + ",true);\"";
    } else {
        editAction = SubmitCall("EditRow" + sr + P);
    }
    const std::string editTitle = g.EditHint().empty() ? "" : "title=\"" + HTMLAttr(g.EditHint()) + "\"";
    switch (col.DataButtonType()) {
        case dbtImage: {
            const std::string editAlt = g.EditHint().empty() ? "Edit" : g.EditHint();
            std::string picture;
            if (!g.EditButtonURL().empty())
                picture = CreateImageTag(g.EditButtonURL(), 0, false, 0, editAlt);
            else if (!g.EditButton().Empty())
                picture = GetCachedBitmapTag("EDITBTN", g.EditButton(), false, editAlt);
            out += "<SPAN " + editId + " " + kKeyed + " style=\"" + editVis +
                   "cursor:pointer;\" onclick=" + editAction + " " + editTitle + ">" + picture + "</SPAN>";
            break;
        }
        case dbtLink:
            out += "<a " + editId + " style=\"" + editVis + "\" href=\"#\" onclick=" + editAction + " >" +
                   WrapWithFont(st.CellFont, g.EditHint()) + " </a>";
            break;
        case dbtButton:
            // One style attribute: browsers drop a second one, and the width with it.
            out += "<BUTTON " + editId + " style=\"" + editVis + "width:22px;\" onclick=" + editAction + " " +
                   editTitle + "><span style=\"font-family:Arial;font-size:9pt;\">&equiv;</span></BUTTON>";
            break;
    }
    return out;
}

// The text is escaped before the breaks are put in; the other way round the added <br> tags would
// be escaped and show up as text.
std::string TypedTextToHTML(const std::string& text) {
    std::string html = HTMLText(text);
    std::string out;
    out.reserve(html.size());
    for (size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '\r') {
            out += "<br>";
            // CR LF counts as one break, so "a\r\nb" gives a single <br>. A lone CR or a lone LF
            // gives one each.
            if (i + 1 < html.size() && html[i + 1] == '\n') ++i;
        } else if (html[i] == '\n') {
            out += "<br>";
        } else {
            out += html[i];
        }
    }
    return out;
}

}  // namespace qor
