// The grid's page render: the DIV with the table and the hidden state
// input, the table structure with its row loop, and the start-up script
// statements of the grid.

#include "grid/Render.h"

#include <algorithm>

#include "platform/web/IWApplication.h"

namespace qor {

using namespace gridrender;

namespace gridrender {

// Replaces nothing but the double quote, so markup and entities already in the text pass through
// as they are. The result is meant for an attribute value written in double quotes: a "b" &amp; c
// becomes a &quot;b&quot; &amp; c.
std::string MarkupAttr(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    for (char ch : html) {
        if (ch == '"')
            out += "&quot;";
        else
            out += ch;
    }
    return out;
}

// Decodes in a single pass from left to right, and decoded output is not scanned again. So
// &amp;lt; gives the four characters &lt; and not a bare <. Anything that is not a complete, known
// reference is copied unchanged.
std::string PlainText(std::string_view html) {
    static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
        {"&nbsp;", "\xC2\xA0"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    std::string plain;
    plain.reserve(html.size());
    for (size_t i = 0; i < html.size();) {
        if (html[i] != '&') {
            plain += html[i++];
            continue;
        }
        bool matched = false;
        for (const auto& [entity, value] : kEntities) {
            // The match is case sensitive and includes the semicolon. An entity cut off by the end
            // of the text cannot match, because compare shortens the piece it looks at to what is
            // left.
            if (html.compare(i, entity.size(), entity) == 0) {
                plain += value;
                i += entity.size();
                matched = true;
                break;
            }
        }
        // Numeric references are tried after the named ones. The length check guarantees a
        // character behind the #, so html[i + 2] can be read.
        if (!matched && i + 2 < html.size() && html[i + 1] == '#') {
            const bool hex = html[i + 2] == 'x' || html[i + 2] == 'X';
            size_t j = i + (hex ? 3 : 2);
            uint32_t cp = 0;
            size_t digits = 0;
            // Seven digits are enough for the highest code point, 1114111 in decimal or 10FFFF in
            // hex, and keep cp well inside 32 bits. An eighth digit leaves j on a digit instead of
            // the semicolon, so the test below turns the reference down; leading zeros count too.
            for (; j < html.size() && digits < 7; ++j, ++digits) {
                const char ch = html[j];
                int d;
                if (ch >= '0' && ch <= '9')
                    d = ch - '0';
                else if (hex && ch >= 'a' && ch <= 'f')
                    d = ch - 'a' + 10;
                else if (hex && ch >= 'A' && ch <= 'F')
                    d = ch - 'A' + 10;
                else
                    break;
                cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
            }
            // The semicolon is required, and zero, surrogates and values above 10FFFF are refused.
            // A refused reference stays in the output as literal text, since matched remains false
            // and i has not moved.
            if (digits > 0 && j < html.size() && html[j] == ';' && cp > 0 && cp <= 0x10FFFF &&
                (cp < 0xD800 || cp > 0xDFFF)) {
                // Writes the code point as one to four UTF-8 bytes. For &#8364; cp is 0x20AC,
                // which takes the three-byte branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82
                // AC.
                if (cp < 0x80) {
                    plain += static_cast<char>(cp);
                } else if (cp < 0x800) {
                    plain += static_cast<char>(0xC0 | (cp >> 6));
                    plain += static_cast<char>(0x80 | (cp & 0x3F));
                } else if (cp < 0x10000) {
                    plain += static_cast<char>(0xE0 | (cp >> 12));
                    plain += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                    plain += static_cast<char>(0x80 | (cp & 0x3F));
                } else {
                    plain += static_cast<char>(0xF0 | (cp >> 18));
                    plain += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                    plain += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                    plain += static_cast<char>(0x80 | (cp & 0x3F));
                }
                i = j + 1;
                matched = true;
            }
        }
        // Moves on by one byte and not past the whole unknown entity, so a valid reference right
        // behind it is still found: &foo&lt; becomes &foo<.
        if (!matched) plain += html[i++];
    }
    return plain;
}

// The order matters. Tags are stripped while they can still be told from text; decoding first
// would turn &lt;b&gt; into something that looks like a tag and lose it. HTMLAttr then gets plain
// characters, so existing entities are not encoded twice.
std::string TitleAttr(std::string_view html) {
    return HTMLAttr(PlainText(TQorCustomWebGrid::StripTags(std::string(html))));
}

// Each attribute starts with its own space, so the result can be appended directly to an open tag.
// Inner and outer settings without a case here, and colors equal to clNone, write nothing and
// leave the choice to the browser.
std::string BorderAttributes(const TQorRGBorders& b) {
    std::string out;
    switch (b.Inner()) {
        case ibRows:
            out += " RULES=\"rows\"";
            break;
        case ibColumns:
            out += " RULES=\"cols\"";
            break;
        case ibNone:
            out += " RULES=\"none\"";
            break;
        default:
            break;
    }
    switch (b.Outer()) {
        case obVertical:
            out += " FRAME=\"vsides\"";
            break;
        case obHorizontal:
            out += " FRAME=\"hsides\"";
            break;
        case obNone:
            out += " FRAME=\"void\"";
            break;
        default:
            break;
    }
    if (b.Color() != clNone) out += " bordercolor=\"" + ColorToHTML(b.Color()) + "\"";
    if (b.ColorLight() != clNone) out += " bordercolorlight=\"" + ColorToHTML(b.ColorLight()) + "\"";
    if (b.ColorDark() != clNone) out += " bordercolordark=\"" + ColorToHTML(b.ColorDark()) + "\"";
    return out;
}

// Brings its leading space along and leaves the value unquoted. clNone gives an empty string, so a
// caller can append the result without a test.
std::string ColorAttr(TColor color) {
    if (color == clNone) return {};
    return " bgcolor=" + ColorToHTML(color);
}

// Reads a leading integer after optional blanks and a sign. A $ or 0x prefix switches to hex, so
// $1F gives 1 * 16 + 15 = 31. Text without digits, including a bare prefix, gives 0, and reading
// stops at the first character that is no digit of the base.
int64_t LooseInt(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    int64_t value = 0;
    size_t digits = 0;
    // Digits past the limit are still consumed, so that i ends behind the number, but they no
    // longer change value. The last step taken starts below 2^40 and multiplies by 16 at most,
    // which cannot overflow 64 bits.
    for (; i < s.size(); ++i, ++digits) {
        const char ch = s[i];
        int d;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (base == 16 && ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else if (base == 16 && ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else
            break;
        // Clamped: the callers only use small numbers.
        if (value < (int64_t{1} << 40)) value = value * base + d;
    }
    if (digits == 0) return 0;
    if (i < s.size()) return value;
    return negative ? -value : value;
}

}  // namespace gridrender

std::string TQorCustomWebGrid::EncodeStateValue(std::string_view Value) { return gridstate::EncodeValue(Value); }

std::string TQorCustomWebGrid::FontCSSFor(const TIWFont& Font) const {
    return Font.FontToStringStyle(FisIE ? TIWBrowser::brIE : TIWBrowser::brUnknown);
}

// Puts the grid's HTML name in front of the handler, so several grids in one application keep
// separate callbacks. Without an application there is nothing to register with, and the call does
// nothing.
void TQorCustomWebGrid::RegisterGridCallBack(TIWBaseHTMLComponentContext& AContext, std::string_view Handler) {
    TIWApplication* app = AContext.WebApplication();
    if (!app) return;
    const std::string name = HTMLName() + "." + std::string(Handler);
    // This runs on each render, so a name that is already registered is left alone.
    if (app->HasCallBack(name)) return;
    // The handler name is copied into the closure because the string_view may point to text that
    // is gone by the time the callback runs. The grid itself is held as a bare pointer, so it has
    // to outlive any call of the callback.
    app->RegisterCallBack(
        name, [this, handler = std::string(Handler)](TStringList& params) { DoAsyncCallBack(handler, params); }, this);
}

// ---- The page render ------------------------------------------------------------------

std::unique_ptr<TIWHTMLTag> TQorCustomWebGrid::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    // A page drawn ends the request that refused values, if any, and shows
    // a row whose edit ended under the grid as it is.
    EndRefusals();
    FEndedEditRow = -1;
    if (OnRenderStart) OnRenderStart(*this);
    // Callbacks are registered for the async features that are switched on, before any markup is
    // built. The handler names are the ones DoAsyncCallBack later receives.
    if (FAsyncPaging)
        for (const char* h :
             {"DoAsyncNextPage", "DoAsyncPrevPage", "DoAsyncFirstPage", "DoAsyncLastPage", "DoAsyncGotoPage"})
            RegisterGridCallBack(AContext, h);
    if (FAsyncSorting) {
        RegisterGridCallBack(AContext, "DoAsyncColumnHeaderClick");
        RegisterGridCallBack(AContext, "DoAsyncSortClick");
    }
    if (FAsyncEdit && FMouseSelect == msEdit) RegisterGridCallBack(AContext, "DoAsyncEdit");
    if (FController->ShowFind()) RegisterGridCallBack(AContext, "DoAsyncFind");

    const bool partial = AContext.IsPartialUpdate();
    const bool comments = static_cast<bool>(OnGetCellComment);
    // A partial update goes into a page that is already loaded, so script files are added on a
    // full render alone. The tip libraries are needed just when a cell comment handler is
    // assigned.
    if (!partial) {
        AContext.AddScriptFile("/js/QVOGRID.js");
        if (comments) {
            AContext.AddScriptFile("/js/QVOJQUERY.js");
            AContext.AddScriptFile("/js/QVOQTIP.js");
        }
    }
    auto tag = TIWHTMLTag::CreateTag("DIV");
    // Tells Internet Explorer to treat elements with the vml prefix as VML drawings; without the
    // behavior and the namespace they would be unknown tags.
    if (comments && IsIEBrowser(AContext))
        tag->Contents().AddText(
            " <!-- Include the VML behavior -->\r <style>vml\\: * { behavior:url(#default#VML); "
            "display:inline-block }</style>\r <!-- Declare the VML namespace -->\r  <xml:namespace "
            "ns=\"urn:schemas-microsoft-com:vml\" prefix=\"vml\" />\r");
    // A detail grid is drawn inside its master's detail rows; its own page
    // element only carries its hidden state, so it takes no room and never
    // lies over other controls.
    if (FIsDetail)
        tag->AddStringParam("style", "display:none;");
    else if (FOuterBorder->Show())
        tag->AddStringParam("style",
                            "border-width:1;border-style:solid;border-color:" + ColorToHTML(FOuterBorder->Color()));
    // For a detail grid this skips RenderGridTable altogether, and with it the paging, the row
    // loop and the start-up statements that RenderGridTable adds. The DIV then holds a single
    // blank.
    tag->Contents().TakeText(FIsDetail ? std::string("&nbsp;") : RenderGridTable(true, AContext));

    if (comments) {
        const TQorAdvWebGridCellComment& cc = *FCellComment;
        const std::string& N = HTMLName();
        const bool onClick = cc.DisplayType() == dtOnClick;
        std::string s;
        // On click, the tip is bound to the cells, which carry their text in the tooltip
        // attribute; each() is needed because every cell passes its own text and target. On hover
        // it is bound directly to the comment DIVs.
        if (onClick)
            s += " $(\"td." + N +
                 "mytip\").each(function() {\r $(this).qtip({\r  content: $(this).attr(\"tooltip\"),\r"
                 "  show: \"click\",\r";
        else
            s += "$(\"div." + N + "mytip\").qtip({\r  show: \"mouseenter\",\r";
        s += "  hide: \"mouseleave\",\r\r  position: {\r";
        // Builds a selector in the browser from the cell's row and column. For a grid named GRID1
        // and a cell with cellrow 2 and cellcol 3 it is div.GRID1mytip23, so the DIVs must carry a
        // class put together the same way.
        if (onClick)
            s += "    target: $(\"div." + N + "mytip\" +  $(this).attr(\"cellrow\") + $(this).attr(\"cellcol\")),\r";
        s += "    adjust: {\r      screen: true\r    },\r    corner: {\r      target: \"topRight\",\r"
             "      tooltip: \"bottomLeft\"\r    }\r  },\r\r  style: {\r    \"font-size\": \"" +
             Str(cc.Font().Size()) + "pt\",\r";
        if (cc.Font().Bold()) s += "    \"font-weight\": \"bold\",\r";
        if (cc.Font().Italic()) s += "    \"font-style\": \"italic\",\r";
        // The font name stands in when no family is set. The value comes from a property and lands
        // inside a script string, hence JSString.
        const std::string& family = cc.Font().FontFamily().empty() ? cc.Font().FontName() : cc.Font().FontFamily();
        s += "    \"font-family\": \"" + JSString(family) + "\",\r    color: \"" + ColorToHTML(cc.Font().Color()) +
             "\",\r    background: \"" + ColorToHTML(cc.Color()) +
             "\",\r    border: {\r    width: 3,\r    radius: 8,\r    color: \"" + ColorToHTML(cc.BorderColor()) +
             "\"\r    },\r\r    tip: {\r      corner: \"bottomLeft\",\r      color: \"" +
             ColorToHTML(cc.BorderColor()) +
             "\",\r      size: {\r        x: 15,\r        y : 15\r      }\r    }\r  }\r";
        // The click form has two calls to close, qtip and each; the hover form has just qtip.
        s += onClick ? "})})\r" : "})\r";
        s += "\r\n";
        if (partial)
            AContext.AddToUpdateInitProc(s);
        else
            AContext.AddToInitProc(s);
    }

    // The field is written without a value. AddTableStartup adds the statement that looks it up
    // under the grid's name and fills in the state once the page is in the browser.
    TIWHTMLTag* input = tag->Contents().AddTag("INPUT");
    input->AddStringParam("TYPE", "hidden");
    input->AddStringParam("NAME", HTMLName());
    input->AddStringParam("ID", HTMLName() + "_INPUT");
    if (OnRenderDone) OnRenderDone(*this);
    return tag;
}

// ---- Table head -----------------------------------------------------------------------------

namespace {
enum { kHeadHeader = 0, kHeadBody = 1, kHeadFooter = 2 };
}

std::string TQorCustomWebGrid::RenderTableHead(TGridRenderState& st, int Kind, const TQorRGBorders& b,
                                               const std::string& Background) {
    // One id per table: the body's is the grid's name and "_"; header and
    // footer add a letter.
    const char* suffix = Kind == kHeadHeader ? "_H" : Kind == kHeadFooter ? "_F" : "_";
    std::string out = "<TABLE id=\"" + HTMLName() + suffix + "\" border=\"" + Str(b.Width()) + "\" cellpadding=\"" +
                      Str(b.Padding()) + "\" cellspacing=\"" + Str(b.Spacing()) + "\"";
    if (Kind == kHeadBody) out += Background;
    out += gridrender::BorderAttributes(b);
    // The body is left out here because its collapse setting is part of the style attribute that
    // BodyBackground returns. A second style attribute on the same tag would be ignored by the
    // browser.
    if (b.Collapsed()) {
        if (Kind == kHeadHeader) out += " style=\"border-collapse:collapse;\"";
        if (Kind == kHeadFooter) out += " style=\"border-collapse:collapse\"";
    }
    const bool percent = HasPercentColumn();
    const bool scrolling = FScroll->Style() != scNever;
    // Percent columns, and a header with a stretch column, are measured against the grid's own
    // width; other tables use the total of the columns.
    const int64_t tableWidth = (percent || (Kind == kHeadHeader && FStretchColumn != -1)) ? Width() : TotalWidth(true);
    // The table is stretched when a stretch column has room to grow or when percent columns need a
    // full width to share. With AvailWidth 800, ColumnSum 600 and a grid width of 800, a scrolling
    // header comes out at 783px, and without scrolling the table gets 100%.
    if ((FStretchColumn != -1 && st.AvailWidth > st.ColumnSum) || percent) {
        if (scrolling)
            out += " width=\"" + Str(tableWidth - 17) + (Kind == kHeadFooter ? "\"" : "px\"");
        else
            out += " width=\"100%\"";
    } else if (Kind == kHeadFooter) {
        out += " width=\"" + Str(FBorders->Width() + tableWidth) + "\"";
    } else {
        out += " width=\"" + Str(tableWidth) + "px\"";
    }
    // What is left open differs by kind. The header's tag is closed and its first row opened, the
    // body's tag is closed, and the footer's tag stays open, so RenderFooterRow must write the
    // closing bracket itself.
    if (Kind == kHeadHeader) out += "><TR>";
    if (Kind == kHeadBody) out += ">";
    return out;
}

// ---- The table --------------------------------------------------------------------------------

std::string TQorCustomWebGrid::RenderGridTable(bool Flag, TIWBaseHTMLComponentContext& AContext) {
    // st carries the working values between the steps: sizes and row counts go in before any
    // markup, and the row loop collects the state text and hidden editors that are used after it.
    // The steps therefore depend on their order.
    TGridRenderState st(AContext, Flag);
    const int n = FColumns->Count();
    const bool scrolling = FScroll->Style() != scNever;
    const TQorWebGridRowHeader& rh = *FRowHeader;
    const TQorAdvWebGridController& ctl = *FController;

    // 1.-2. Preparation and sizes.
    PrepareTableSizes(st);
    // 3. Initial state.
    const std::string initialState = std::string(static_cast<size_t>(n) + 1, '0') + std::string(n + 3, '|');
    // Footer values live in the columns and outlast a render, so they are set back to zero before
    // the row loop; otherwise figures from the last render would still be there.
    for (int i = 0; i < n; ++i) FColumns->Items(i)->SetFooterValue(0);
    st.FooterSeen.assign(n, 0);
    // 4. Gate and paging.
    if (!BeginRender()) return {};
    // When BeginRender refuses, the function has already returned an empty string, and neither
    // EndRender nor the start-up statements are reached.
    DropTypedRowIfLeft();
    PreparePageRows(st);

    std::string out;
    // Takes the larger of the last table's size plus an eighth and an estimate of 160 bytes per
    // cell. With 20 rows and 5 columns the estimate is 4096 + 16000 = 20096 bytes. Rows count up
    // to 1000, so a huge unpaged grid does not reserve without bound. LoopRows must be set by now.
    out.reserve(std::max(FLastTableBytes + FLastTableBytes / 8,
                         4096 + static_cast<size_t>(std::min(st.LoopRows, 1000)) * static_cast<size_t>(n) * 160));
    // 5.-6. Style blocks.
    out += RenderTableStyles();
    // 7. Keyboard anchor for direct editing: Tab onto it opens the first
    // cell's editor, from where Tab goes from cell to cell.
    const bool directEdit = FMouseSelect == msEdit;
    // Internet Explorer gets two anchors: the plain one with its key input here and the positioned
    // one after the header has been built. Other browsers get the positioned one alone, here.
    const bool ieEdit = FisIE && directEdit;
    if (ieEdit)
        out += RenderEditAnchor(false);
    else if (directEdit)
        out += RenderEditAnchor(true);
    // 8. Outer table.
    out += "<TABLE id=\"" + HTMLName() + "div0\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\"" +
           std::string(HasPercentColumn() ? " width=\"100%\"" : "") + ">";
    // A row count of 0 means that all rows are on one page, so there is nothing to page through
    // and no controller is drawn.
    if ((ctl.Position() == cpTop || ctl.Position() == cpBoth) && FRowCount != 0) out += RenderController(true, false);
    // 9.-10. Title and subtitle rows.
    const std::string corner = "<TD width=\"" + Str(rh.Width()) + "\" style=\"" +
                               GradientStyle(rh.Color(), rh.Gradient1(), rh.Gradient2(), rh.GradientDirection()) +
                               (FHeaderStyle == hsRaised ? RaisedBorderStyle(AContext) : std::string()) +
                               "\">&nbsp;</TD>";
    // Built before it is placed, because the same rows go either into a table of their own above
    // the body or into the body table itself.
    const std::string header = RenderHeaderRows(st, corner);
    if (ieEdit) out += RenderEditAnchor(true);
    // 11. Header placement: a scrolling grid keeps it above the body.
    if (scrolling) {
        out += header;
        // Closes the table, DIV, cell and row that RenderHeaderRows opened for a scrolling grid.
        // Without a column header none of them was opened.
        if (FShowColumnHeader) out += "</TABLE></DIV></TD></TR>";
    }
    // 12.-13. Body container and body table.
    out += RenderBodyOpen(st);
    // Without scrolling the header rows are the first rows of the body table, so they must follow
    // RenderBodyOpen, which opens that table.
    if (!scrolling) out += header;
    // 14. Rows.
    RenderRows(st, out);
    // 15. Body end.
    out += "</TABLE>";
    // RenderBodyOpen opens this DIV under the same condition; the cell and row closed next were
    // opened there as well.
    if (scrolling) out += "</DIV>";
    out += "</TD></TR>";
    // 16. Footer.
    if (FShowFooter) out += RenderFooterRow(st, corner);
    // 17. Bottom pager.
    if ((ctl.Position() == cpBottom || ctl.Position() == cpBoth) && FRowCount != 0)
        out += RenderController(false, false);
    out += "</TABLE>";
    // 18. End of the render.
    EndRender();
    // RenderRows makes the same call when it reaches the active row, but then goes on through the
    // remaining records. It is repeated here after EndRender.
    if (dState == gsEdit)
        BeginEditRow();
    else if (dState == gsInsert)
        InsertRow();
    // 19. Start-up statements and the grid's script.
    out += st.HiddenEditors;
    AddTableStartup(st, st.StateRestarted ? st.State : initialState);
    // Kept for the next render, which sizes its buffer by it.
    FLastTableBytes = out.size();
    return out;
}

void TQorCustomWebGrid::PrepareTableSizes(TGridRenderState& st) {
    const int n = FColumns->Count();
    const bool scrolling = FScroll->Style() != scNever;
    FNumDetails = 0;
    SetBrowserType(GetBrowserKind(st.Context));
    // Cleared before StateHead reads the row selection, so a selection that is not persistent does
    // not get into the new state.
    if (!FSelectPersistent) ClearRowSelect();
    int64_t columnSum = 0;
    // Hidden columns take no room. The sum is kept in 64 bits and clamped afterwards, so very wide
    // columns cannot overflow the int.
    for (int i = 0; i < n; ++i)
        if (FColumns->Items(i)->Visible()) columnSum += FColumns->Items(i)->Width();
    st.ColumnSum = static_cast<int>(std::clamp<int64_t>(columnSum, 0, INT32_MAX));

    if (FUseFullWidth) {
        st.AvailWidth = Width();
        if (FStretchColumn == -1) st.ColumnSum = Width();
    } else {
        // Without full width the grid takes its width from the columns, and the render overwrites
        // the component's own Width. AvailWidth and ColumnSum end up equal, so the stretch test in
        // RenderTableHead finds no room to spare.
        if (!HasPercentColumn()) SetWidth(st.ColumnSum);
        st.AvailWidth = TotalWidth(true) + (scrolling ? 18 : 0);
        st.ColumnSum = st.AvailWidth;
        SetWidth(st.AvailWidth);
    }
    // The row header stands beside the columns and takes its width from them: a 600 wide grid with
    // a 30 wide row header leaves 570.
    if (FRowHeader->Show()) st.AvailWidth = Width() - FRowHeader->Width();
    int64_t availHeight = Height();
    const TQorAdvWebGridController& ctl = *FController;
    // Any controller position takes the height once, and cpBoth takes it a second time on the next
    // line. With a height of 400 and a controller of 25 plus a border of 1 at both ends, 400 - 26
    // - 26 = 348 remain for header, rows and footer.
    if (ctl.Position() != cpNone) availHeight -= ctl.Height() + ctl.Borders().Width();
    if (ctl.Position() == cpBoth) availHeight -= ctl.Height() + ctl.Borders().Width();
    if (FShowColumnHeader) availHeight -= FDefaultColumnHeaderHeight + FColumnHeaderBorders->Width();
    if (FShowFooter) availHeight -= FDefaultColumnHeaderHeight + FFooterBorders->Width();
    if (FOuterBorder->Show()) availHeight -= 1;
    st.AvailHeight = static_cast<int>(std::clamp<int64_t>(availHeight, INT32_MIN, INT32_MAX));
}

void TQorCustomWebGrid::PreparePageRows(TGridRenderState& st) {
    dState = GetGridState();
    // The three fields are filled by reference; the lines below rely on the row total and the
    // offset of the page just read.
    GetPagingInfo(FNumRows, FRowOffset, FPageOffset);
    // Steps back by whole pages when the offset lies beyond the data, for instance after rows were
    // deleted. With 25 rows, pages of 10 and an offset of 40 it goes to 30 and then to 20, which
    // makes page 2. The loop relies on SetRowOffset lowering FRowOffset.
    if (FRowCount > 0)
        while (FRowOffset > FNumRows && FRowOffset >= FRowCount) SetRowOffset(FRowOffset - FRowCount);
    FPage = FRowCount > 0 ? FRowOffset / FRowCount : 0;
    // Counts the rows that really exist on the page. In the case of 25 rows with offset 20 and
    // pages of 10, 10 + 20 is more than 25, so 25 - 20 = 5 remain. The sum is done in 64 bits
    // because both parts are ints.
    if (FRowCount == 0)
        st.PageRows = FNumRows;
    else if (int64_t{FRowCount} + FRowOffset <= FNumRows)
        st.PageRows = FRowCount;
    else
        st.PageRows = FNumRows - FRowOffset;
    st.PageRows = std::max(0, st.PageRows);
    // The page's full length, which on a short last page is more than PageRows: 10 against 5 in
    // that case. RenderRows skips the places without data, while StateHead still writes a digit
    // for them.
    st.LoopRows = std::max(0, FRowCount == 0 ? FNumRows : FRowCount);
    st.DetailCounter = FID;
}

std::string TQorCustomWebGrid::RenderTableStyles() {
    const std::string& N = HTMLName();
    const int n = FColumns->Count();
    std::string out;
    // Nowrap columns.
    bool anyNoWrap = false;
    for (int i = 0; i < n; ++i)
        if (FColumns->Items(i)->ColumnType() == ctNoWrap) anyNoWrap = true;
    // As soon as one column is nowrap, a class is written for every column, so the number in the
    // class name is simply the column index. A 100 wide column gets 95px.
    if (FRenderStyleTag && anyNoWrap) {
        out += "\r<STYLE type=\"text/css\" id=\"" + N + "nowrapcol\">\r";
        for (int i = 0; i < n; ++i)
            out += "." + N + "nowrapc" + Str(i) +
                   " { overflow:hidden;width:" + Str(int64_t{FColumns->Items(i)->Width()} - 5) +
                   "px;height:" + Str(int64_t{FDefaultRowHeight} - 5) + "px; }\r";
        out += ".without { overflow:hidden; } .with { }\r</STYLE>";
    }
    // Internet Explorer's cell borders.
    if (FisIE) {
        // The second rule takes the borders off the cells of the spin, popup and date editors. Its
        // id selectors weigh as much as those of the first rule, so it has to stay behind it to
        // win.
        out += "<STYLE>\r#" + N + "div1 td, #" + N + "_ td, #" + N + "_H td, #" + N + "_F td, #" + N + "_T td, #" + N +
               "_B td {\r border:" + Str(FBorders->Width()) + "px solid " + ColorToHTML(FBorders->Color()) + ";\r}\r#" +
               N + "spinedit td, #" + N + "popupedit td, ." + N + "popupedit td, #" + N +
               "datepicker td {\r border:0px;\r}\r";
        // Gives a flat header and footer their own borders instead of the body's. The div3 and
        // div4 containers are written for a scrolling grid alone, so these rules have no effect on
        // others.
        if (FHeaderStyle == hsFlat)
            out += "#" + N + "div3 #" + N + "_H td {\r border:" + Str(FColumnHeaderBorders->Width()) + "px solid " +
                   ColorToHTML(FColumnHeaderBorders->Color()) + ";\r}\r#" + N +
                   "div4 td {\r border:" + Str(FFooterBorders->Width()) + "px solid " +
                   ColorToHTML(FFooterBorders->Color()) + ";\r}\r";
        out += "</STYLE>\r";
    }
    return out;
}

// Both forms call editclick on focus with the first column that has an editor, or with column 0 if
// none has. The plain form also brings an input that passes its key presses to tablekey.
std::string TQorCustomWebGrid::RenderEditAnchor(bool Positioned) {
    const std::string& N = HTMLName();
    const std::string C = IWCLName();
    int firstEditor = 0;
    for (int i = 0; i < FColumns->Count(); ++i)
        if (FColumns->Items(i)->Editor() != edNone) {
            firstEditor = i;
            break;
        }
    if (Positioned)
        return "<a href=\"#\" id=\"" + FIDS + "hl\" aria-label=\"Edit the grid\" onfocus=\"return editclick(" + N +
               "Obj," + Str(firstEditor) + ",0,-1," + C +
               ")\" autocomplete=\"off\" tabindex=\"0\" style=\"position:absolute;width:0;height:0;\"></a>";
    return "<a href=\"#\" aria-label=\"Edit the grid\" onfocus=\"return editclick(" + N + "Obj," + Str(firstEditor) +
           ",0,-1," + C +
           ")\" autocomplete=\"off\" tabindex=\"0\" style=\"width:0;height:0;\"></a><INPUT type=\"INPUT\" "
           "autocomplete=\"off\" style=\"width:15;height:15;position:absolute;border:0px;z-index:-1;\" id=\"" +
           N + "hi\" onkeydown=\"return tablekey(" + N + "Obj,event," + C + ");\">";
}

// Shared by the header, body and footer containers so that they agree on the width left beside the
// row header.
int64_t TQorCustomWebGrid::InnerTableWidth() const {
    return FRowHeader->Show() ? int64_t{Width()} - FRowHeader->Width() : Width();
}

std::string TQorCustomWebGrid::RenderHeaderRows(TGridRenderState& st, const std::string& Corner) {
    const std::string& N = HTMLName();
    const int n = FColumns->Count();
    const bool scrolling = FScroll->Style() != scNever;
    const bool percent = HasPercentColumn();
    std::string header;
    if (FShowColumnHeader) {
        header += "<TR>";
        if (FRowHeader->Show() && scrolling) header += Corner;
        // A scrolling header gets a table of its own inside a DIV. RenderTableHead opens an inner
        // row for the title cells, and the closing tag after the loop ends that one; the outer row
        // is closed by RenderGridTable.
        if (scrolling)
            header += "<TD style=\"background:" + ColorToHTML(FColumnHeaderColor) + ";\"><DIV id=\"" + N +
                      "div3\" style=\"width:" + (percent ? std::string("100%") : Str(InnerTableWidth()) + "px") +
                      ";overflow:hidden;\">" + RenderTableHead(st, kHeadHeader, *FColumnHeaderBorders, {});
        // A spanning title covers the columns after it, so they get no cell: a span of 3 at column
        // 1 continues at column 4. Spans below 1 count as 1, or the loop would stand still.
        for (int c = 0; c < n;) {
            header += RenderTitleCell(st, c);
            const int span = FColumns->Items(c)->TitleSpan();
            c += span > 1 ? span : 1;
        }
        header += "</TR>";
    }
    if (!FShowColumnHeader || !HasSubTitles()) return header;
    header += "<TR style=\"height:22px\">";
    // A column whose title reaches down through both rows has no cell here and moves on by one.
    // The others move on by their subtitle span, with the same lower limit of 1.
    for (int c = 0; c < n;) {
        const TQorWebGridColumn& col = *FColumns->Items(c);
        const int span = col.SubTitleSpan() > 1 ? col.SubTitleSpan() : 1;
        if (!col.TitleRowSpan()) header += RenderSubTitleCell(st, c);
        c += col.TitleRowSpan() ? 1 : span;
    }
    header += "</TR>";
    // Cells that span several columns do not settle the width of each single one. This row of no
    // height has one cell for every column and gives the browser the widths.
    if (HasSpannedHeaders()) {
        header += "<TR style=\"height:0px\">";
        for (int c = 0; c < n; ++c) {
            const TQorWebGridColumn& col = *FColumns->Items(c);
            header += "<TD ";
            if (col.Width() != 0 && col.WidthType() == wtAbsolute)
                header += " style=\"width:" + Str(col.Width()) + "px\"";
            else if (col.Width() != 0 && col.WidthType() == wtPercent)
                header += " style=\"width:" + Str(col.Width()) + "%\"";
            header += "></TD>";
        }
        header += "</TR>";
    }
    return header;
}

std::string TQorCustomWebGrid::RenderBodyOpen(TGridRenderState& st) {
    const std::string& N = HTMLName();
    const std::string C = IWCLName();
    const bool scrolling = FScroll->Style() != scNever;
    const bool percent = HasPercentColumn();
    std::string out;
    if (FUseFullHeight || FDefaultRowHeight == 0)
        out += "<TR height=\"" + Str(st.AvailHeight) + "px\">";
    else
        out += "<TR>";
    // The row header is a cell in the same table row, to the left of the body. It needs LoopRows
    // and AvailHeight, so the sizes and paging must have been worked out before.
    if (FRowHeader->Show()) out += RenderRowHeader(st.LoopRows, st.AvailHeight, RaisedBorderStyle(st.Context));
    out += "<TD onclick=\"gridClick(" + N + "Obj,event);\" onkeydown=\"return tablekey(" + N + "Obj, event," + C +
           ");\" id=\"" + FIDS + "mg\" valign=\"top\"";
    if (!percent) out += " width=\"" + Str(InnerTableWidth()) + "\"";
    out += ">";
    // This is the one container with scroll bars; those of the header and footer hide their
    // overflow. Each scroll is reported to SyncScroll.
    if (scrolling) {
        out += "<DIV id=\"" + N + "div1\" onScroll=\"SyncScroll(" + N + "Obj,this)\" style=\"";
        if (FUseFullHeight) out += "height:" + Str(st.AvailHeight) + "px;";
        out += "width:" + (percent ? std::string("100%;overflow:") : Str(st.AvailWidth) + "px;overflow:");
        out += FScroll->Style() == scAlways ? "scroll;" : "auto;";
        out += ScrollbarColors(*FScroll) + "\">";
    }
    out += RenderTableHead(st, kHeadBody, *FBorders, BodyBackground());
    return out;
}

// Returns the attributes for the body's table tag, including its style attribute. A first gradient
// color wins over any picture, and an explicit picture URL wins over the stored picture.
std::string TQorCustomWebGrid::BodyBackground() {
    const TIWGridBackground& bk = *FBackground;
    if (bk.Gradient1() != clNone)
        return " style=\"" + GradientStyle(bk.Gradient1(), bk.Gradient1(), bk.Gradient2(), bk.GradientDirection()) +
               ((Visible() && FBorders->Collapsed()) ? "border-collapse:collapse;" : "") +
               "font-size:" + Str(Font().Size()) + "pt;color:" + ColorToHTML(Font().Color()) + ";\"";
    std::string background;
    std::string url = bk.PictureURL();
    if (url.empty() && !FBackground->Picture().Empty()) {
        // The cached picture comes back as a whole tag, and its address is cut out from between
        // the quotes: <img src="/c/a.png"> gives /c/a.png. Without a src the address stays empty
        // and no background is written.
        const std::string picture = GetCachedPictureTag("GRBKG", FBackground->Picture(), false, "");
        const size_t src = picture.find("src=\"");
        if (src != std::string::npos) {
            const size_t end = picture.find('"', src + 5);
            url = picture.substr(src + 5, end == std::string::npos ? std::string::npos : end - src - 5);
        }
        // This address was taken from an attribute value, so it is not encoded again; the
        // configured one in the next branch is.
        if (!url.empty()) background = " background=\"" + url + "\" ";
    } else if (!url.empty()) {
        background = " background=\"" + HTMLAttr(url) + "\" ";
    }
    background +=
        " style=\"font-size:" + Str(Font().Size()) + "pt;color:" + ColorToHTML(Font().Color()) + ";" +
        ((Visible() && FBorders->Collapsed() && bk.Gradient2() == clNone) ? "border-collapse:collapse;" : "") + "\"";
    return background;
}

void TQorCustomWebGrid::RenderRows(TGridRenderState& st, std::string& out) {
    const std::string& P = FIDS;
    const int n = FColumns->Count();
    const bool editing = dState == gsEdit || dState == gsInsert;
    const bool details = HasCellDetails();
    // Rows are written straight into the table.
    std::string& row = out;
    for (int r = 0; r < st.LoopRows; ++r) {
        // r counts places on the page and A rows in the whole data; 64 bits keep the sum from
        // overflowing. Places past the last row write no markup and do not advance the record.
        const int64_t A = int64_t{r} + FRowOffset;
        if (A >= FNumRows) continue;
        const int R = r + 1;
        if (FDefaultRowHeight > 0) {
            row += "<TR height=\"";
            AppendInt(row, FDefaultRowHeight);
            row += "px\" id=\"";
        } else {
            row += "<TR id=\"";
        }
        row += P;
        row += "row";
        AppendInt(row, R);
        // A long value without a break (a pasted word, a link) wraps inside
        // its column instead of widening the grid.
        row += "\" style=\"word-wrap:break-word;overflow-wrap:anywhere\">";
        if (R == 1) {
            // Starts the state afresh with the first drawn row. If the page has no rows this is
            // not reached, and RenderGridTable uses its initial state instead, which for 3 columns
            // is 0000||||||.
            st.State.clear();
            st.StateRestarted = true;
        }
        // The active row's cells append their values to the state after its head.
        if (r == FPageOffset) st.State += StateHead(st.LoopRows);
        // Edit or insert mode is entered right before the active row's cells are drawn, so that
        // they are rendered with the record in that mode.
        if (editing && r == FPageOffset) {
            if (dState == gsEdit)
                BeginEditRow();
            else
                InsertRow();
        }
        // Detail cells are gathered while the row's normal cells are drawn and written as a second
        // row below. Without the reset, a row would repeat the details of those above it.
        st.Details.clear();
        for (int c = 0; c < n; ++c) RenderCell(st, c, r, row);
        row += "</TR>";
        if (details) {
            // Closed detail rows are written with their full content too, just hidden by their
            // style. The detail state is asked for by the row in the whole data, while the id uses
            // the place on the page.
            if (FDetailRowShow == dsAllOpen || GetDetailState(static_cast<int>(A)))
                row += "<TR id=\"" + P + "DET" + Str(R) +
                       "\" style=\"padding:3px;display:;height:" + Str(FDetailRowHeight) + "px\">" + st.Details +
                       "</TR>";
            else
                row +=
                    "<TR id=\"" + P + "DET" + Str(R) + "\" style=\"padding:3px;display:none\">" + st.Details + "</TR>";
        }
        // Moves the data on by one for every row drawn, which keeps the current record in step
        // with r.
        NextRecord();
    }
}

// Builds the start of the state text, with one selection digit for each place on the page. With 4
// places, an offset of 20 and row 21 selected, the digits are 0100. The radio choice and both
// scroll positions are encoded along with them.
std::string TQorCustomWebGrid::StateHead(int LoopRows) {
    gridstate::THead head;
    for (int k = 0; k < LoopRows; ++k)
        head.Selection +=
            GetRowSelect(static_cast<int>(std::min<int64_t>(int64_t{k} + FRowOffset, INT32_MAX))) ? '1' : '0';
    head.Radio = FRadioSelection;
    head.ScrollTop = FScrollPos;
    head.ScrollLeft = FScrollLeft;
    return gridstate::EncodeHead(head);
}

std::string TQorCustomWebGrid::RenderFooterRow(TGridRenderState& st, const std::string& Corner) {
    const std::string& N = HTMLName();
    const bool scrolling = FScroll->Style() != scNever;
    const bool percent = HasPercentColumn();
    std::string out = "<TR>";
    // Needed with or without scrolling, because the footer is a row of the outer table beside the
    // row header's column. RenderHeaderRows adds the corner for a scrolling grid alone, as its
    // rows otherwise lie inside the body table.
    if (FRowHeader->Show()) out += Corner;
    if (scrolling) {
        if (percent)
            out += "<TD style=\"background:" + ColorToHTML(FFooterColor) + ";width:100%\">";
        else
            out += "<TD style=\"background:" + ColorToHTML(FFooterColor) + ";width:" + Str(st.AvailWidth) + "\">";
        out += "<DIV id=\"" + N +
               "div4\" style=\"width:" + (percent ? std::string("100%") : Str(InnerTableWidth()) + "px") +
               ";overflow:hidden;\">";
    } else {
        out += "<TD>";
    }
    // The first bracket closes the table tag that RenderTableHead leaves open for a footer.
    out += RenderTableHead(st, kHeadFooter, *FFooterBorders, {}) + "><TR id=\"" + FIDS + "FT\">";
    for (int c = 0; c < FColumns->Count(); ++c) out += RenderFooterCell(st, c);
    out += "</TR></TABLE>";
    if (scrolling) out += "</DIV>";
    out += "</TD></TR>";
    return out;
}

void TQorCustomWebGrid::AddTableStartup(TGridRenderState& st, const std::string& State) {
    TIWBaseHTMLComponentContext& AContext = st.Context;
    const std::string& N = HTMLName();
    const std::string& P = FIDS;
    const bool partial = AContext.IsPartialUpdate();
    // In a partial update the functions have to be called through IWTop(), and the statement goes
    // to a different list. The prefix is put in front once, so this suits statements that are a
    // single call.
    auto startup = [&](const std::string& statement) {
        if (partial)
            AContext.AddToUpdateInitProc("IWTop()." + statement);
        else
            AContext.AddToInitProc(statement);
    };
    // A grid shown only inside another grid's rows has no state field of its
    // own on the page; its start-up must not stop the scripts after it.
    {
        // Built without the helper above, since the lookup appears twice in the statement and
        // needs the prefix both times. JSString is needed because the state sits inside a quoted
        // script string.
        const std::string find = std::string(partial ? "IWTop()." : "") + "FindElem('" + N + "')";
        const std::string statement = "if (" + find + ") " + find + ".value=\"" + JSString(State) + "\";\r\n\r\n";
        if (partial)
            AContext.AddToUpdateInitProc(statement);
        else
            AContext.AddToInitProc(statement);
    }
    startup(N + "sbwidth();");
    // The footer and a scrolling header take the widths the body's columns
    // came out with.
    startup("GAAlignHeads(\"" + N + "\");");
    if (FScroll->Persistent() || FScroll->ScrollIntoView()) startup(P + "ScrollInit();\r\n");
    // Added just when the render left a target to focus.
    if (!st.FocusTarget.empty()) startup(P + "FocusInit(\"" + JSString(st.FocusTarget) + "\");\r\n");
    std::string checkRow;
    // Asked once and used twice, so what RenderGridScripts is told and the init call added further
    // down agree.
    const bool hasDyn = HasDynColumns();
    std::string script = RenderGridScripts(hasDyn, st.PageRows);
    // Gets PageRows and not LoopRows, so the arrays are asked for by the rows that exist and not
    // by the page's full length.
    script += RenderColumnArrays(st.PageRows, checkRow);
    script += RenderPostValidate(AContext);
    AContext.AddToJavaScriptOnce(script);
    // The init call differs by the kind of render: PartialDynInit through IWTop() for an update,
    // DynInit for a full page.
    if (hasDyn) {
        if (partial)
            AContext.AddToUpdateInitProc("IWTop()." + P + "PartialDynInit();\r\n");
        else
            AContext.AddToInitProc(P + "DynInit();\r\n");
    }
}

}  // namespace qor
