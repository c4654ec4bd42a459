// The pager and controller bar of the grid.

#include "grid/IWWebGridRender.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

using namespace gridrender;

namespace {

// Builds the HTML of the grid's controller bar as one string: caption, page navigation, position
// indicator, find button and rows-per-page list, in that order. The frame around them is opened at
// the start and closed at the end under the same ContentOnly test, so both ends have to change
// together. Page numbers are worked out once, zero-based, and the paging controls read from them;
// labels shown to the user add 1. The enumerators index four-slot arrays of actions, texts, hints,
// pictures and availability, so their order must match the order in which those arrays are filled.
enum TNav { navFirst, navPrev, navNext, navLast };

}  // namespace

// AtTop only picks the suffix of the cell id in the frame, so it has no effect when ContentOnly is
// true. In that case the result is just what goes inside the cell, without any table, row or cell
// tags around it.
std::string TQorCustomWebGrid::RenderController(bool AtTop, bool ContentOnly) {
    const std::string& N = HTMLName();
    const std::string C = IWCLName();
    TQorAdvWebGridController& ctl = *FController;
    const TQorRGBorders& cb = ctl.Borders();
    std::string out;

    // 1. Frame.
    if (!ContentOnly) {
        // Opens a row and cell of the surrounding table and nests the bar's own table in it. The
        // TABLE tag stays open while the attributes below are appended; the width branches finally
        // close it.
        out += "<TR><TD colspan=\"2\"><TABLE id=\"" + N + "_\" border=\"" + Str(cb.Width()) + "\" cellpadding=\"" +
               Str(cb.Padding()) + "\" cellspacing=\"" + Str(cb.Spacing()) + "\"";
        // Values without a case write no RULES attribute, which leaves the choice to the browser.
        // The FRAME switch works the same way.
        switch (cb.Inner()) {
            case ibRows: out += " RULES=\"rows\""; break;
            case ibColumns: out += " RULES=\"cols\""; break;
            case ibNone: out += " RULES=\"none\""; break;
            default: break;
        }
        switch (cb.Outer()) {
            case obVertical: out += " FRAME=\"vsides\""; break;
            case obHorizontal: out += " FRAME=\"hsides\""; break;
            case obNone: out += " FRAME=\"void\""; break;
            default: break;
        }
        if (cb.Color() != clNone) out += " bordercolor=\"" + ColorToHTML(cb.Color()) + "\"";
        if (cb.ColorLight() != clNone) out += " bordercolorlight=\"" + ColorToHTML(cb.ColorLight()) + "\"";
        if (cb.ColorDark() != clNone) out += " bordercolordark=\"" + ColorToHTML(cb.ColorDark()) + "\"";
        if (cb.Collapsed()) out += " style=\"border-collapse:collapse;\"";
        // The first matching rule wins: a percent column needs the full width, then a stretched
        // column takes the grid's own width, and otherwise the width is the column total plus
        // border. The row header is added only if it is shown and the scroll style is scNever.
        // Each branch writes the closing bracket of the TABLE tag, so further attributes must go
        // above this point. The sums are done in 64 bits.
        if (HasPercentColumn())
            out += " width=\"100%\">";
        else if (FUseFullWidth && FStretchColumn != -1)
            out += " width=\"" + Str(Width()) + "px\">";
        else if (FRowHeader->Show() && FScroll->Style() == scNever)
            out += " width=\"" + Str(int64_t{TotalWidth(false)} + FBorders->Width() + FRowHeader->Width()) + "px\">";
        else
            out += " width=\"" + Str(int64_t{TotalWidth(false)} + FBorders->Width()) + "px\">";
        out += ctl.Height() < 1 ? std::string("<TR>") : "<TR height=\"" + Str(ctl.Height()) + "\">";
        // The style attribute opened here is left open so that the alignment lines can append to
        // it; the class line closes it.
        out += "<TD id=\"" + N + (AtTop ? "CTRLT" : "CTRLB") + "\" colspan = \"" + Str(FColumns->Count()) +
               "\"style=\"border-color:" + ColorToHTML(cb.Color()) + ";" +
               GradientStyle(ctl.Color(), ctl.Gradient1(), ctl.Gradient2(), ctl.GradientDirection());
        if (ctl.Alignment() == taRightJustify) out += "text-align:right;";
        if (ctl.Alignment() == taCenter) out += "text-align:center;";
        out += "\" class=\"" + N + "ctrlclass\">";
    }

    // Paging quantities; a RowCount below 1 has a single page.
    const int64_t rowCount = FRowCount;
    // 64-bit values keep the sums and page numbers below out of 32-bit arithmetic.
    const int64_t numRows = FNumRows;
    const int64_t rowOffset = FRowOffset;
    // Zero-based index of the last page: 25 rows at 10 per page give 24 / 10 = 2, and 20 rows give
    // 19 / 10 = 1. With no rows and one row per page the division yields -1, which the max turns
    // into 0.
    const int64_t lastPage = rowCount >= 1 ? std::max<int64_t>(0, (numRows - 1) / rowCount) : 0;
    const int64_t currentPage = rowCount >= 1 ? rowOffset / rowCount : 0;
    const bool hasPrev = rowOffset > 0;
    // With 25 rows and 10 per page, offset 10 gives 20 < 25, so a next page exists; offset 20
    // gives 30, so it does not.
    const bool hasNext = rowOffset + rowCount < numRows;
    const bool multiPage = rowCount >= 1 && lastPage > 0;
    // A block of fewer than one page would divide by zero: one page per block.
    const int64_t maxPages = std::max(1, ctl.MaxPages());

    // 2. Caption.
    std::string content = ctl.Caption();
    // Everything up to the indicator needs at least two pages. With a single page only the
    // caption, find button and rows-per-page list can appear.
    if (multiPage) {
        // 3. Click actions.
        std::string actions[4];
        if (FAsyncPaging) {
            static constexpr const char* kEvent[4] = {"onFirstPage", "onPrevPage", "onNextPage", "onLastPage"};
            static constexpr const char* kHandler[4] = {"DoAsyncFirstPage", "DoAsyncPrevPage", "DoAsyncNextPage",
                                                        "DoAsyncLastPage"};
            // These strings bring their own double quotes, so the markup below writes onclick=
            // without adding any. The jump calls are the opposite: they come unquoted and their
            // users add the quotes.
            for (int i = 0; i < 4; ++i)
                actions[i] = "\"processAjaxEvent('" + std::string(kEvent[i]) + "', " + C + ",'" + N + "." +
                             kHandler[i] + "',true, null, true);\"";
        } else {
            actions[navFirst] = SubmitCall("First");
            actions[navPrev] = SubmitCall("Prev");
            actions[navNext] = SubmitCall("Next");
            actions[navLast] = SubmitCall("Last");
        }
        // 4. Page jumps.
        const std::string async = (FAsyncPaging || OnAsyncGotoPage) ? "true" : "false";
        // Takes a zero-based page, so the button labelled 3 passes 2. The async flag is also true
        // when only OnAsyncGotoPage is assigned, even though the first, previous, next and last
        // actions then still use SubmitCall.
        auto jump = [&](int64_t page) {
            return "GASGoto(" + N + "Obj, " + Str(page) + ", " + C + ", " + async + ");";
        };
        const TControllerPager pager = ctl.Pager();
        const TControllerPagerType type = ctl.PagerType();
        // 5. Drop-down list.
        if (pager == cpDropDownList) {
            content += "<select id=\"" + N + "DropDownList\" onChange=\"SelectPage(" + N + "Obj, this, " +
                       (FAsyncPaging ? C + ", true);" : std::string("'', false);")) + "\">";
            // Option values count from 1, like their labels, whereas the jump calls count from 0.
            for (int64_t i = 0; i <= lastPage; ++i)
                content += "<option value=\"" + Str(i + 1) + "\" " + (i == currentPage ? "selected" : "") + ">" +
                           Str(i + 1) + "</option>";
            content += "</select>";
        }
        // 6. Navigation.
        const std::string texts[4] = {ctl.TextFirst(), ctl.TextPrev(), ctl.TextNext(), ctl.TextLast()};
        const std::string hints[4] = {ctl.HintFirst(), ctl.HintPrev(), ctl.HintNext(), ctl.HintLast()};
        // First shares its condition with previous, and last with next: both depend only on
        // whether rows lie before or after the current page.
        const bool available[4] = {hasPrev, hasPrev, hasNext, hasNext};
        // An empty hint falls back to the button text. The result has no space around it, so
        // callers must supply the separator.
        auto hintTitle = [&](int i) {
            return "title=\"" + Attr(hints[i].empty() ? texts[i] : hints[i]) + "\"";
        };
        // A URL takes precedence; the stored picture is used only when the URL is empty.
        auto picture = [&](int i) {
            static constexpr const char* kKeys[4] = {"GRFIRST", "GRPREV", "GRNEXT", "GRLAST"};
            const std::string* urls[4] = {&ctl.ImgFirstURL(), &ctl.ImgPrevURL(), &ctl.ImgNextURL(), &ctl.ImgLastURL()};
            TIPicture* pics[4] = {&ctl.ImgFirst(), &ctl.ImgPrev(), &ctl.ImgNext(), &ctl.ImgLast()};
            if (!urls[i]->empty()) return CreateImageTag(*urls[i], 0, false, 0);
            return GetCachedPictureTag(kKeys[i], *pics[i], false);
        };
        static constexpr const char* kSymbols[4] = {"&#9668;&#9668;", "&#9668;", "&#9658;", "&#9658;&#9658;"};
        auto symbolButton = [&](int i) {
            return "<BUTTON onclick=" + actions[i] + (available[i] ? "" : "DISABLED") + " " + hintTitle(i) +
                   "><span style=\"font-size:7pt;\">" + kSymbols[i] + "</span></BUTTON>&nbsp;";
        };
        // The label goes into the markup as it is, so callers pass text that is already escaped,
        // such as the arrow entities of the block list.
        auto pageButton = [&](int64_t page, const std::string& label) {
            return "<INPUT type=\"BUTTON\" onclick=\"" + jump(page) + "\" value=\"" + label + "\">&nbsp;";
        };
        auto pageLink = [&](int64_t page, const std::string& label) {
            return "<a href=\"#\" onclick=\"" + jump(page) + "\">" + label + "</a>&nbsp;";
        };
        // Page list with blocks: links block from MaxPages + 1 pages on,
        // buttons only from MaxPages + 2.
        auto pageList = [&](bool links, bool blocked, bool markCurrent) {
            std::string s;
            auto element = [&](int64_t page, const std::string& label) {
                return links ? pageLink(page, label) : pageButton(page, label);
            };
            // With markCurrent the current page becomes plain text or a disabled button, so it
            // cannot be clicked; otherwise it is rendered like its neighbours.
            auto pageElement = [&](int64_t page) {
                const std::string number = Str(page + 1);
                if (markCurrent && page == currentPage)
                    return links ? number + "&nbsp;"
                                 : "<INPUT TYPE=\"BUTTON\" value=\"" + number + "\" disabled>&nbsp;";
                return element(page, number);
            };
            if (blocked) {
                // Rounds down to the first page of the current block. With maxPages 5 and current
                // page 7, b0 is 5: the list shows labels 6 to 10, the left arrow goes to page
                // index 4, the end of the previous block, and the right arrow to index 10, the
                // start of the next. The division relies on maxPages being at least 1.
                const int64_t b0 = (currentPage / maxPages) * maxPages;
                if (b0 > 0) s += element(b0 - 1, "&lt;");
                // The second condition shortens the last block: with b0 10 and lastPage 11, only
                // labels 11 and 12 appear and no right arrow follows.
                for (int64_t k = 0; k < maxPages && b0 + k <= lastPage; ++k) s += pageElement(b0 + k);
                if (lastPage >= b0 + maxPages) s += element(b0 + maxPages, "&gt;");
            } else {
                for (int64_t p = 0; p <= lastPage; ++p) s += pageElement(p);
            }
            return s;
        };

        // The drop-down list has already been written above, and cpAlphaList gets no navigation
        // here. The indicator below still follows in these cases.
        if (pager != cpAlphaList && type != ctpNone && pager != cpDropDownList) {
            switch (type) {
                case cptLink:
                    if (pager == cpPrevNext) {
                        if (hasPrev)
                            content += "<a href=\"#\" onclick=" + actions[navPrev] + ">" + texts[navPrev] + "</a>&nbsp;";
                        else if (ctl.ShowPagersAlways())
                            content += texts[navPrev] + "&nbsp;";
                        if (hasNext)
                            content += "<a href=\"#\" onclick=" + actions[navNext] + ">" + texts[navNext] + "</a>";
                        else if (ctl.ShowPagersAlways())
                            content += texts[navNext];
                    } else if (pager == cpPrevNextFirstLast) {
                        // An unavailable target loses its link and stays as plain text if
                        // ShowPagersAlways is set; otherwise it is left out.
                        for (int i = 0; i < 4; ++i) {
                            if (available[i])
                                content += "<a href=\"#\" onclick=" + actions[i] + ">" + texts[i] + "</a>&nbsp;";
                            else if (ctl.ShowPagersAlways())
                                content += texts[i] + "&nbsp;";
                        }
                    } else if (pager == cpPageList) {
                        // With MaxPages 5 and six pages, lastPage is 5, so 5 >= 5 already splits
                        // the list: five links and an arrow.
                        content += pageList(true, lastPage >= maxPages, true);
                    }
                    break;
                case cptButton:
                    if (pager == cpPrevNext) {
                        if (hasPrev)
                            content += "<INPUT type=\"BUTTON\" onclick=" + actions[navPrev] + " value=\"" +
                                       Attr(texts[navPrev]) + "\">&nbsp";
                        if (hasNext)
                            content += "<INPUT type=\"BUTTON\" onclick=" + actions[navNext] + " value=\"" +
                                       Attr(texts[navNext]) + "\">";
                    } else if (pager == cpPrevNextFirstLast) {
                        for (int i = 0; i < 4; ++i)
                            if (available[i] || ctl.ShowPagersAlways())
                                content += "<INPUT type=\"BUTTON\" onclick=" + actions[i] +
                                           (available[i] ? "" : "DISABLED") + " value=\"" + Attr(texts[i]) +
                                           "\">&nbsp;";
                    } else if (pager == cpPageList) {
                        // With the same six pages, 5 > 5 is false and all six buttons are shown;
                        // the split starts at seven pages.
                        content += pageList(false, lastPage > maxPages, true);
                    }
                    break;
                case cptImage:
                    if (pager == cpPrevNext) {
                        for (int i : {int(navPrev), int(navNext)})
                            if (available[i])
                                content += "<span onclick=" + actions[i] + " " +
                                           (texts[i].empty() ? std::string() : "title=\"" + Attr(texts[i]) + "\"") +
                                           ">" + picture(i) + "</span>";
                    } else if (pager == cpPrevNextFirstLast) {
                        for (int i = 0; i < 4; ++i)
                            if (available[i])
                                content += "<span onclick=" + actions[i] + " " + hintTitle(i) + ">" + picture(i) +
                                           "</span>";
                    } else if (pager == cpPageList) {
                        // Page numbers have no pictures, so plain buttons are used, one for each
                        // page and without blocks.
                        for (int64_t p = 0; p <= lastPage; ++p) content += pageButton(p, Str(p + 1));
                    }
                    break;
                case cptImageButton:
                    if (pager == cpPrevNext) {
                        for (int i : {int(navPrev), int(navNext)})
                            if (available[i] || ctl.ShowPagersAlways()) content += symbolButton(i);
                    } else if (pager == cpPrevNextFirstLast) {
                        for (int i = 0; i < 4; ++i)
                            if (available[i] || ctl.ShowPagersAlways()) content += symbolButton(i);
                    } else if (pager == cpPageList) {
                        // The current page is not marked here and keeps a working button.
                        content += pageList(false, lastPage > maxPages, false);
                    }
                    break;
                case ctpNone: break;
            }
        }
        // 7. Indicator.
        switch (ctl.IndicatorType()) {
            // The offset is zero-based, so 1 is added for display. IndicatorFormat has to suit the
            // indicator type: it receives two values here and for itPageNr, but three for
            // itRecordFromTo.
            case itRecordNr:
                content += "&nbsp;" + Format(ctl.IndicatorFormat(), {rowOffset + 1, numRows});
                break;
            case itRecordFromTo:
                // The upper bound is capped on the last page: with 25 rows at 10 per page, offset
                // 10 gives 11, 20, 25 and offset 20 gives 21, 25, 25.
                content += "&nbsp;" + Format(ctl.IndicatorFormat(),
                                             {rowOffset + 1, hasNext ? rowOffset + rowCount : numRows, numRows});
                break;
            case itPageNr: content += "&nbsp;" + Format(ctl.IndicatorFormat(), {currentPage + 1, lastPage + 1}); break;
            case itNone: break;
        }
    }
    // 8. Find button.
    if (ctl.ShowFind())
        content += "&nbsp;<BUTTON onclick=\"find(" + N + "Obj, " + (OnFind ? "true, " : "false, ") +
                   (OnAsyncFind ? "true, " + C : std::string("false, ''")) + ")\" " +
                   (ctl.HintFind().empty() ? std::string() : "title=\"" + Attr(ctl.HintFind()) + "\"") +
                   "><span style=\"font-size:7pt;font-weight:bold;\">?</span></BUTTON>&nbsp;";
    // 9. Font.
    if (content.empty()) content = "&nbsp;";
    out += WrapWithFont(ctl.Font(), content);
    // 10. Rows per page.
    if (ctl.RowCountSelect()) {
        // This list does not depend on there being several pages, so a user who picked a size that
        // fits all rows on one page can still go back to a smaller one. It sits outside the font
        // wrapper of the content, hence the labels are wrapped separately.
        const std::string before =
            WrapWithFont(ctl.Font(), ctl.RowCountSelectLabelBefore().empty()
                                         ? std::string("&nbsp;&nbsp;")
                                         : "&nbsp;" + ctl.RowCountSelectLabelBefore() + "&nbsp;");
        const std::string after = ctl.RowCountSelectLabelAfter().empty()
                                      ? std::string()
                                      : WrapWithFont(ctl.Font(), "&nbsp;" + ctl.RowCountSelectLabelAfter());
        // The onChange value is unquoted, and in HTML such a value ends at the first space, so the
        // call must be kept free of spaces.
        out += before + "<SELECT id=\"" + N + "rcs\" onChange=RowCountChange(" + N + "Obj,this)>";
        const TStringList& values = ctl.RowCountValues();
        for (int i = 0; i < values.Count(); ++i) {
            int32_t v;
            // v holds a value only after a successful conversion, so the test must come before the
            // comparison. Entries that are not numbers are still listed but never selected; if
            // nothing matches FRowCount, no option is marked.
            const bool selected = TryStrToInt(values[i], v) && v == FRowCount;
            out += "<OPTION VALUE=\"" + Attr(values[i]) + "\"" + (selected ? " SELECTED" : "") + ">" +
                   HTMLText(values[i]) + "</OPTION>";
        }
        out += "</SELECT>" + after;
    }
    // 11.
    if (!ContentOnly) out += "</TD></TR></TABLE></TD></TR>";
    return out;
}

}  // namespace qor
