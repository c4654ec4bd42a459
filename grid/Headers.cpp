// The column header cells (title and subtitle rows) and the footer cells of
// the grid table.

#include "grid/Render.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

using namespace gridrender;

namespace {

// The sort picture shows the sorted column's order.
constexpr std::string_view kSortedAscending = "Sorted ascending";
constexpr std::string_view kSortedDescending = "Sorted descending";

// Left alignment gives an empty string, so the inner table keeps its default and no style is
// written for it.
const char* HeaderAlign(TAlignment a) {
    switch (a) {
        case taRightJustify:
            return "text-align:right;";
        case taCenter:
            return "text-align:center;";
        default:
            return "";
    }
}

}  // namespace

// Writes the outer TD first, then builds the content in t from the inside out: title span, link,
// filter, check box, node toggle, sort indicator, and last the font wrapper. When HasSubTitles()
// is true, the link, filter, check box, node toggle and sizing handle are left out here, and
// RenderSubTitleCell writes them in the second header row instead.
std::string TQorCustomWebGrid::RenderTitleCell(TGridRenderState& st, int c) {
    const std::string& N = HTMLName();
    const std::string& P = FIDS;
    const std::string C = IWCLName();
    const TQorWebGridColumn& col = *FColumns->Items(c);
    const int n = FColumns->Count();
    // k is the one-based column number, used in the cell id and by the sizing script, while the
    // other script calls get the zero-based number in sc. The first column is therefore CH1 in its
    // id but 0 in GAColClick.
    const int k = c + 1;
    const std::string sc = Str(c);
    const bool subTitles = HasSubTitles();
    const TQorRGBorders& hb = *FColumnHeaderBorders;

    std::string out;
    out.reserve(1024);
    out += "<TD id=\"";
    out += P;
    out += "CH";
    AppendInt(out, k);
    out += "\" valign=\"top\" ";
    out += ColorAttr(col.ColumnHeaderColor());
    std::string valign = VAlignStyle(col.TitleVAlign());
    if (col.TitleSpan() > 1) {
        out += " COLSPAN=\"";
        AppendInt(out, col.TitleSpan());
        out += '"';
    }
    // The title may reach down over the second header row, which is there only with subtitles;
    // without it the cell would extend into the rows below.
    if (col.TitleRowSpan() && subTitles) out += " ROWSPAN=\"2\"";
    out += " style=\"border-color:";
    out += ColorToHTML(hb.Color());
    out += ';';
    out += GradientStyle(FColumnHeaderColor, col.ColumnHeaderGradient1(), col.ColumnHeaderGradient2(),
                         col.ColumnHeaderGradientDirection());
    // Sums the widths of the spanned columns and the padding, spacing and borders between them.
    // Widths of 100 and 80 with padding 2, spacing 1 and border 1 give 100 + 80 + 4 + 1 + 1 + 1 =
    // 187, or 186 with collapsed borders. The sum is 64-bit so that large settings do not overflow
    // an int, and c + i < n stops a span that runs past the last column.
    int64_t sw = col.Width();
    for (int i = 1; i < col.TitleSpan() && c + i < n; ++i) {
        sw += int64_t{FColumns->Items(c + i)->Width()} + 2 * int64_t{hb.Padding()} + hb.Spacing() + hb.Width();
        // Separate borders are drawn by both neighbouring cells, so the border width counts twice;
        // collapsed borders share one line.
        if (!hb.Collapsed()) sw += hb.Width();
    }
    // The stretch column takes the remainder when there is one: 800 available against a sum of 600
    // leaves 200. Once the sum reaches the available width, the column falls back to its own width
    // settings.
    const bool stretched = c == FStretchColumn && st.AvailWidth > st.ColumnSum;
    const int64_t stretch = int64_t{st.AvailWidth} - st.ColumnSum;
    std::string w1;
    if (stretched)
        w1 = "width:" + Str(stretch + sw) + "px;";
    else if (col.Width() != 0 && col.WidthType() == wtAbsolute)
        w1 = "width:" + Str(sw) + "px;";
    else if (col.Width() != 0 && col.WidthType() == wtPercent)
        w1 = "width:" + Str(sw) + "%;";
    if (FHeaderStyle == hsRaised) valign += RaisedBorderStyle(st.Context);
    // The cell of a hidden column is still written with its id and is hidden by style. The leading
    // semicolon ends whatever declaration valign holds before it.
    if (!col.Visible()) valign += ";display:none;";
    out += valign;
    out += w1;
    out += '"';
    // w2 opens a style attribute without closing it. The div below adds its overflow rule and the
    // closing quote, and the filter's SELECT adds a quote of its own, so a further use of w2 has
    // to close it too.
    std::string w2;
    if (stretched)
        w2 = " style=\"width:" + Str(stretch) + "px;";
    else if (col.Width() != 0 && col.WidthType() == wtAbsolute)
        w2 = " style=\"width:" + Str(sw) + "px;";
    else if (col.Width() != 0 && col.WidthType() == wtPercent)
        w2 = " style=\"width:100%;";
    // A column without a width still gets a well-formed style attribute.
    out += "><div ";
    out += w2.empty() ? std::string_view(" style=\"") : std::string_view(w2);
    out += "overflow:hidden;\"><TABLE border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\" style=\"";
    out += HeaderAlign(col.ColumnHeaderAlignment());
    out += "\"><TR style=\"height:";
    AppendInt(out, FDefaultColumnHeaderHeight);
    out += "px;width:100%;overflow:hidden;\"><TD style=\"border:0px;\"";
    if (!col.ColumnHeaderClass().empty()) out += " class=\"" + HTMLAttr(col.ColumnHeaderClass()) + "\" ";
    out += ">";

    std::string title;
    // The title is inserted as markup and not escaped here, so an override of GetColumnTitle has
    // to deliver finished HTML; the one in TQorCustomAdvWebGrid passes the title through
    // HTMLAdapt.
    GetColumnTitle(c, title);
    // The link test below looks at title and not at t, because t holds the span tags even when the
    // title is empty.
    std::string t = "<span id=" + P + "T" + sc + ">" + title + "</span>";
    // Becomes a JavaScript literal in the onclick call. Assigning either asynchronous handler is
    // enough to get "true", even with FAsyncSorting off.
    const std::string async = (FAsyncSorting || FOnAsyncSortClick || OnAsyncColumnHeaderClick) ? "true" : "false";
    // An empty title gets no link: it would be a keyboard stop without a box.
    if ((col.ColumnHeaderClick() || (FSortSettings->Show() && col.CanSort())) && !title.empty() && !subTitles)
        t = "<a href=\"#\" style=\"color:" + ColorToHTML(col.ColumnHeaderFont().Color()) + ";\" onclick=\"GAColClick(" +
            N + "Obj, " + sc + ", " + C + ", " + async + ");\">" + t + "</a>";
    if (t.empty()) t = "&nbsp;";
    // The filter assigns t and so replaces the title and its link, whereas the check box and the
    // node toggle put themselves in front of t. It therefore has to run before those two, or it
    // would drop them.
    if (col.Filter() && !subTitles) {
        t = w2.empty() ? std::string("<SELECT") : "<SELECT" + w2 + "\"";
        t += " onChange=FilterChange(" + N + "Obj,this," + sc + ")>";
        const TStringList& list = col.FilterList();
        for (int i = 0; i < list.Count(); ++i)
            t += "<OPTION TITLE=\"" + HTMLAttr(list[i]) + "\" VALUE=\"" + HTMLAttr(list[i]) + "\"" +
                 (i == col.FilterIndex() ? " SELECTED" : "") + ">" + HTMLText(list[i]) + "</OPTION>";
        t += "</SELECT>";
    }
    if (col.ColumnHeaderCheckBox() && !subTitles) {
        // The box starts checked only if all rows on the page are selected, and an empty page
        // leaves it unchecked. With an offset of 20 and 10 rows it tests rows 20 to 29 and stops
        // at the first unselected one. The 64-bit sum is capped so that the row number cannot
        // overflow.
        bool checked = st.LoopRows > 0;
        for (int i = 0; i < st.LoopRows && checked; ++i)
            if (!GetRowSelect(static_cast<int>(std::min<int64_t>(int64_t{i} + FRowOffset, INT32_MAX)))) checked = false;
        t = "<INPUT TYPE=\"CHECKBOX\" onclick=\"CheckAll(" + N + "Obj,this," + sc + "," + C + ")\"" +
            (checked ? "checked " : "") + " id=\"" + N + "CHALL" + sc + "\"> " + t;
    }
    if (col.ColumnHeaderNode() && !subTitles) t = RenderNodeToggle(0, "ToggleAll") + "&nbsp;" + t;

    TQorRGSortSettings& ss = *FSortSettings;
    const bool shown = ss.Show() && ss.Column() == c && !subTitles;
    // Pictures need a complete pair, either both bitmaps or both URLs. A bitmap for one direction
    // and a URL for the other still gives text arrows.
    const bool textArrows = (ss.Ascending().Empty() || ss.Descending().Empty()) &&
                            (ss.AscendingURL().empty() || ss.DescendingURL().empty());
    if (textArrows) {
        // The arrow spans are written for unsorted columns as well, hidden by style and with the
        // column number in their ids. Ascending draws the down-pointing triangle (9660) and
        // descending the up-pointing one (9650).
        if (ss.Direction() == sdAscending)
            t += "<span style=\"display:none;\" id=\"" + N + "SINDCHECK" + sc + "\">ASC</span><span id=\"" + N +
                 "SIND" + sc + "\" " + (shown ? "style=\"font-size:7pt;\"" : "style=\"font-size:7pt;display:none;\"") +
                 ">&#9660;</span>";
        else
            t += "<span style=\"display:none;\" id=\"" + N + "SINDCHECK" + sc + "\">DESC</span><span id=\"" + N +
                 "SIND" + sc + "\" " + (shown ? "style=\"font-size:7pt;\"" : "style=\"font-size:7pt;display:none;\"") +
                 ">&#9650;</span>";
    } else {
        // A URL wins over a bitmap. If one URL is empty here, the URL pair is incomplete, so both
        // bitmaps must be set for textArrows to be false; the fallback thus has a picture to use.
        const std::string asc = !ss.AscendingURL().empty()
                                    ? CreateImageTag(ss.AscendingURL(), 0, false, 0, kSortedAscending)
                                    : GetCachedBitmapTag("ASC", ss.Ascending(), false, kSortedAscending);
        const std::string desc = !ss.DescendingURL().empty()
                                     ? CreateImageTag(ss.DescendingURL(), 0, false, 0, kSortedDescending)
                                     : GetCachedBitmapTag("DES", ss.Descending(), false, kSortedDescending);
        // These ids carry no column number, so they are written for the sorted column alone;
        // writing them for others would repeat an id on the page.
        if (shown)
            t += "<span id=\"" + N + "SINDASC\" style=\"display:none;\">" + asc + "</span><span id=\"" + N +
                 "SINDDESC\" style=\"display:none;\">" + desc + "</span>";
        t += " <span id=\"" + N + "SIND" + sc + "\" " + (shown ? "" : "style=\"display:none;\"") +
             (ss.Direction() == sdAscending ? " >" + asc : ">" + desc) + "</span>";
    }
    // The first font that is set wins: the column's own, then the grid's header font, then the
    // grid's general font.
    const TIWFont& font = FontIsSet(col.ColumnHeaderFont()) ? col.ColumnHeaderFont()
                          : FontIsSet(*FColumnHeaderFont)   ? *FColumnHeaderFont
                                                            : Font();
    AppendWithFont(out, font, t);
    out += "</TD>";
    // The sizing handle is a separate narrow cell and is offered only for pixel widths.
    if (col.AllowSizing() && FColumnSizing && col.WidthType() == wtAbsolute && !subTitles)
        out += "<TD style=\"cursor:e-resize;width:2px;border:0px\" onmousedown=\"colsizedwn(" + N + "Obj," + Str(k) +
               ",event)\"></TD>";
    out += "</TR></TABLE></div></TD>";
    return out;
}

// Writes the second header row's cell and holds the controls that RenderTitleCell leaves out when
// there are subtitles. Content again grows inside t before it is wrapped in the font and placed in
// the inner table.
std::string TQorCustomWebGrid::RenderSubTitleCell(TGridRenderState& st, int c) {
    const std::string& N = HTMLName();
    const std::string C = IWCLName();
    const TQorWebGridColumn& col = *FColumns->Items(c);
    const int n = FColumns->Count();
    const int k = c + 1;
    const std::string sc = Str(c);
    const TQorRGBorders& hb = *FColumnHeaderBorders;

    std::string out = "<TD " + ColorAttr(col.ColumnHeaderColor());
    std::string valign = VAlignStyle(col.SubTitleVAlign());
    if (col.SubTitleSpan() > 1) out += " COLSPAN=\"" + Str(col.SubTitleSpan()) + "\"";
    out += " style=\"border-color:" + ColorToHTML(hb.Color()) + ";" +
           GradientStyle(col.ColumnHeaderColor(), col.ColumnHeaderGradient1(), col.ColumnHeaderGradient2(),
                         col.ColumnHeaderGradientDirection());
    if (FHeaderStyle == hsRaised) out += RaisedBorderStyle(st.Context);
    // Same sum as in RenderTitleCell, but over SubTitleSpan, which may differ from the title's
    // span. The filter below also uses it as its pixel width.
    int64_t sw = col.Width();
    for (int i = 1; i < col.SubTitleSpan() && c + i < n; ++i) {
        sw += int64_t{FColumns->Items(c + i)->Width()} + 2 * int64_t{hb.Padding()} + hb.Spacing() + hb.Width();
        if (!hb.Collapsed()) sw += hb.Width();
    }
    // Holds no closing semicolon, because the line that joins valign and w1 adds it.
    const std::string w1 = (col.Width() != 0 && col.WidthType() == wtAbsolute) ? " width:" + Str(sw) + "px" : "";
    if (!col.Visible()) {
        if (!valign.empty()) valign += ";";
        valign += "display:none;";
    }
    out += valign + w1 + ";\"><TABLE border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\" ";
    if (col.ColumnHeaderAlignment() == taRightJustify) out += "style=\"text-align:right\"";
    if (col.ColumnHeaderAlignment() == taCenter) out += "style=\"text-align:center\"";
    out += "><TR><TD style=\"border:0px;\"";
    if (!col.ColumnHeaderClass().empty()) out += " class=\"" + HTMLAttr(col.ColumnHeaderClass()) + "\"";
    out += ">";

    // With FAutoHTMLAdapt off the subtitle is written exactly as stored, so tags in it take
    // effect.
    std::string t = FAutoHTMLAdapt ? HTMLAdapt(col.SubTitle()) : col.SubTitle();
    const std::string async = (FAsyncSorting || FOnAsyncSortClick || OnAsyncColumnHeaderClick) ? "true" : "false";
    if (col.ColumnHeaderClick() && !t.empty())
        t = "<a href=\"#\" onclick=\"GAColClick(" + N + "Obj, " + sc + ", " + C + ", " + async + ");\">" + t + "</a>";
    if (col.ColumnHeaderCheckBox()) t = "<INPUT TYPE=\"CHECKBOX\" onclick=CheckAll(" + N + "Obj,this," + sc + ")> " + t;
    if (col.ColumnHeaderNode()) t = RenderNodeToggle(0, "ToggleAll") + "&nbsp;" + t;
    if (col.Filter()) {
        // A percentage column lets the list fill its cell, as sw is only meaningful here as
        // pixels.
        t = "<SELECT style=\"" + std::string(col.WidthType() == wtPercent ? "width:100%" : "width:" + Str(sw) + "px") +
            "\" onChange=FilterChange(" + N + "Obj,this," + sc + ")>";
        const TStringList& list = col.FilterList();
        for (int i = 0; i < list.Count(); ++i)
            t += "<OPTION VALUE=\"" + HTMLAttr(list[i]) + "\"" + (i == col.FilterIndex() ? " SELECTED" : "") + ">" +
                 HTMLText(list[i]) + "</OPTION>";
        t += "</SELECT>";
    }
    TQorRGSortSettings& ss = *FSortSettings;
    if (ss.Show() && ss.Column() == c) {
        if (ss.Direction() == sdAscending)
            t += !ss.AscendingURL().empty() ? CreateImageTag(ss.AscendingURL(), 0, false, 0, kSortedAscending)
                                            : GetCachedBitmapTag("ASC", ss.Ascending(), false, kSortedAscending);
        else
            t += !ss.DescendingURL().empty() ? CreateImageTag(ss.DescendingURL(), 0, false, 0, kSortedDescending)
                                             : GetCachedBitmapTag("DES", ss.Descending(), false, kSortedDescending);
    }
    // Tested after the sort picture is added, so an empty subtitle with a picture gets no filler.
    if (t.empty()) t = "&nbsp;";
    out += WrapWithFont(FontIsSet(*FColumnHeaderFont) ? *FColumnHeaderFont : Font(), t) + "</TD>";
    if (col.AllowSizing())
        out += "<TD style=\"cursor:e-resize;width:2px;border:0px;\" onmousedown=\"colsizedwn(" + N + "Obj," + Str(k) +
               ",event)\"></TD>";
    out += "</TR></TABLE></TD>";
    return out;
}

// Builds the footer cell with the header's border colour, height and raised style. The column is
// taken by non-const reference because a page average is written back to it.
std::string TQorCustomWebGrid::RenderFooterCell(TGridRenderState& st, int c) {
    TQorWebGridColumn& col = *FColumns->Items(c);
    const bool absolute = col.WidthType() == wtAbsolute;
    std::string out =
        "<TD  style=\"border-color:" + ColorToHTML(FColumnHeaderBorders->Color()) + ";" +
        GradientStyle(FFooterColor, col.FooterGradient1(), col.FooterGradient2(), col.ColumnHeaderGradientDirection());
    if (!col.Visible()) out += "display:none;";
    if (c == FStretchColumn && st.AvailWidth > st.ColumnSum)
        out += " width:" + Str(int64_t{st.AvailWidth} - st.ColumnSum) + (absolute ? "px;" : "%;");
    else
        out += " width:" + Str(col.Width()) + (absolute ? "px;" : "%;");
    if (FHeaderStyle == hsRaised) out += RaisedBorderStyle(st.Context);
    out += "\"><div style=\"overflow:hidden;height:" + Str(FDefaultColumnHeaderHeight) + "px;" +
           (absolute ? " width:" + Str(col.Width()) + "px;" : std::string(" width:100%;")) +
           "\"><TABLE border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\" style=\"" +
           HeaderAlign(col.FooterAlignment()) + "\"><TR><TD style=\"border:0px;\"";
    if (!col.FooterClass().empty()) out += " class=\"" + HTMLAttr(col.FooterClass()) + "\"";
    out += ">";
    // Turns the column's footer value into an average and stores it, so this must run once per
    // computed value: 90 over 3 rows becomes 30, and a second call would make it 10. A page
    // without rows skips the division by zero.
    if (col.FooterType() == ftPageAvg && st.PageRows > 0) col.SetFooterValue(col.FooterValue() / st.PageRows);
    std::string text;
    switch (col.FooterType()) {
        case ftText:
            text = col.FooterText();
            break;
        case ftPageSum:
        case ftPageMin:
        case ftPageMax:
        case ftPageAvg:
            text = Format(col.FooterFormat(), {col.FooterValue()});
            break;
        case ftNone:
            text = "&nbsp;";
            break;
        // The dynamic kinds write just an empty DIV whose id ends in F and the zero-based column
        // number, F2 for the third column; no value is formatted here.
        case ftDynSum:
        case ftDynMin:
        case ftDynMax:
        case ftDynAvg:
            text = "<DIV id=\"" + FIDS + "F" + Str(c) + "\"></DIV>";
            break;
    }
    // An empty footer text or an empty format result gets a non-breaking space, so the cell keeps
    // some content.
    if (text.empty()) text = "&nbsp;";
    out += WrapWithFont(FontIsSet(*FFooterFont) ? *FFooterFont : Font(), text) + "</TD></TR></TABLE></div></TD>";
    return out;
}

}  // namespace qor
