// The pager and controller bar of the grid.

#include <functional>

#include "grid/Paging.h"
#include "grid/Render.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

using namespace gridrender;

namespace {

// The values index the four-element arrays of RenderPagerNavigation (actions, texts, hints,
// availability, picture keys, symbols), so their order must match the order of those initialisers.
enum TNav { navFirst, navPrev, navNext, navLast };

std::string PageButton(const std::string& jump, const std::string& label) {
    return "<INPUT type=\"BUTTON\" onclick=\"" + jump + "\" value=\"" + label + "\">&nbsp;";
}

std::string PageLink(const std::string& jump, const std::string& label) {
    return "<a href=\"#\" onclick=\"" + jump + "\">" + label + "</a>&nbsp;";
}

// The page numbers as links or buttons; Blocked shows one block of
// MaxPages with "<" and ">" to the neighbouring blocks. Jump gives the
// script that goes to a page.
std::string PageList(const TGridPaging& paging, int64_t maxPages, bool links, bool blocked, bool markCurrent,
                     const std::function<std::string(int64_t)>& jump) {
    auto element = [&](int64_t page, const std::string& label) {
        return links ? PageLink(jump(page), label) : PageButton(jump(page), label);
    };
    auto pageElement = [&](int64_t page) {
        const std::string number = Str(page + 1);
        // The current page gets no script: as a link it is the bare number, as a button a disabled
        // one. Pages count from 0, so page 2 shows as 3.
        if (markCurrent && page == paging.CurrentPage())
            return links ? number + "&nbsp;" : "<INPUT TYPE=\"BUTTON\" value=\"" + number + "\" disabled>&nbsp;";
        return element(page, number);
    };
    std::string s;
    if (!blocked) {
        for (int64_t p = 0; p <= paging.LastPage(); ++p) s += pageElement(p);
        return s;
    }
    // With 10 pages a block, 35 pages and current page 12, the block is 10 to 19, shown as 11 to
    // 20. "<" then goes to page 9, the last one of the block before, and ">" to page 20, the first
    // one of the block after.
    const TGridPaging::TBlock block = paging.Block(maxPages);
    if (block.HasBefore) s += element(block.First - 1, "&lt;");
    for (int64_t p = block.First; p <= block.Last; ++p) s += pageElement(p);
    if (block.HasAfter) s += element(block.Last + 1, "&gt;");
    return s;
}

}  // namespace

// Builds one bar from the outside in: frame, then the content under a single font, then the
// rows-per-page choice. ContentOnly leaves out both the opening tags from RenderControllerFrame
// and the closing tags at the end, so these two tests have to stay paired.
std::string TQorCustomWebGrid::RenderController(bool AtTop, bool ContentOnly) {
    const std::string C = IWCLName();
    TQorAdvWebGridController& ctl = *FController;
    std::string out;
    // 1. Frame.
    if (!ContentOnly) out += RenderControllerFrame(AtTop);
    // 2. Caption; 3.-7. navigation and indicator when there is more than a page.
    const TGridPaging paging(FNumRows, FRowCount, FRowOffset);
    std::string content = ctl.Caption();
    // A page size below 1 or data that fits one page draws no pager: 10 rows at 10 a page have
    // last page 0, and one row more brings both parts in.
    if (paging.MultiPage()) content += RenderPagerNavigation(paging) + RenderPagerIndicator(paging);
    // 8. Find button.
    if (ctl.ShowFind())
        content += "&nbsp;<BUTTON onclick=\"find(" + HTMLName() + "Obj, " + (OnFind ? "true, " : "false, ") +
                   (OnAsyncFind ? "true, " + C : std::string("false, ''")) + ")\" " +
                   (ctl.HintFind().empty() ? std::string() : "title=\"" + HTMLAttr(ctl.HintFind()) + "\"") +
                   "><span style=\"font-size:7pt;font-weight:bold;\">?</span></BUTTON>&nbsp;";
    // 9. Font.
    if (content.empty()) content = "&nbsp;";
    // The rows-per-page choice is added after this wrapper, since RenderRowCountSelect puts its
    // own labels in the font.
    out += WrapWithFont(ctl.Font(), content);
    // 10. Rows per page.
    if (ctl.RowCountSelect()) out += RenderRowCountSelect();
    // 11.
    if (!ContentOnly) out += "</TD></TR></TABLE></TD></TR>";
    return out;
}

// Returns five tags left open (TR, TD, TABLE, TR, TD), which RenderController closes once the
// content is in; a change of the nesting has to be made in both. The top and the bottom bar differ
// in their id endings, so both can stand on one page.
std::string TQorCustomWebGrid::RenderControllerFrame(bool AtTop) {
    const std::string& N = HTMLName();
    const TQorAdvWebGridController& ctl = *FController;
    const TQorRGBorders& cb = ctl.Borders();
    std::string out = "<TR><TD colspan=\"2\"><TABLE id=\"" + N + (AtTop ? "_T" : "_B") + "\" border=\"" +
                      Str(cb.Width()) + "\" cellpadding=\"" + Str(cb.Padding()) + "\" cellspacing=\"" +
                      Str(cb.Spacing()) + "\"";
    out += gridrender::BorderAttributes(cb);
    if (cb.Collapsed()) out += " style=\"border-collapse:collapse;\"";
    // The first case that holds decides the width. With columns totalling 400, a border of 1 and a
    // row header of 20, the last two cases give 421px and 401px: the row header counts only when
    // it is shown and the scroll style is scNever. The sums are widened to 64 bits before adding,
    // so large widths do not overflow.
    if (HasPercentColumn())
        out += " width=\"100%\">";
    else if (FUseFullWidth && FStretchColumn != -1)
        out += " width=\"" + Str(Width()) + "px\">";
    else if (FRowHeader->Show() && FScroll->Style() == scNever)
        out += " width=\"" + Str(int64_t{TotalWidth(false)} + FBorders->Width() + FRowHeader->Width()) + "px\">";
    else
        out += " width=\"" + Str(int64_t{TotalWidth(false)} + FBorders->Width()) + "px\">";
    out += ctl.Height() < 1 ? std::string("<TR>") : "<TR height=\"" + Str(ctl.Height()) + "\">";
    // The style attribute opened here stays open until the class is written, so whatever is added
    // in between must be CSS declarations. An alignment other than right or center adds none.
    out += "<TD id=\"" + N + (AtTop ? "CTRLT" : "CTRLB") + "\" colspan = \"" + Str(FColumns->Count()) +
           "\"style=\"border-color:" + ColorToHTML(cb.Color()) + ";" +
           GradientStyle(ctl.Color(), ctl.Gradient1(), ctl.Gradient2(), ctl.GradientDirection());
    if (ctl.Alignment() == taRightJustify) out += "text-align:right;";
    if (ctl.Alignment() == taCenter) out += "text-align:center;";
    out += "\" class=\"" + N + "ctrlclass\">";
    return out;
}

// Prepares the scripts for the four moves and for page jumps, then adds either the drop-down list
// or the navigation that pager and type select together. RenderController calls it when there is
// more than one page.
std::string TQorCustomWebGrid::RenderPagerNavigation(const TGridPaging& Paging) {
    const std::string& N = HTMLName();
    const std::string C = IWCLName();
    TQorAdvWebGridController& ctl = *FController;
    const int64_t lastPage = Paging.LastPage();
    // A block of fewer than one page would divide by zero: one page per block.
    const int64_t maxPages = std::max(1, ctl.MaxPages());
    std::string content;

    // Click actions.
    std::string actions[4];
    // Each action carries its own double quotes and is written straight after "onclick=". The jump
    // scripts below carry none, because PageLink and PageButton add them; mixing the two up breaks
    // the attribute.
    if (FAsyncPaging) {
        static constexpr const char* kEvent[4] = {"onFirstPage", "onPrevPage", "onNextPage", "onLastPage"};
        static constexpr const char* kHandler[4] = {"DoAsyncFirstPage", "DoAsyncPrevPage", "DoAsyncNextPage",
                                                    "DoAsyncLastPage"};
        // Entry i of both tables must name the same move as TNav: 1 pairs onPrevPage with
        // DoAsyncPrevPage.
        for (int i = 0; i < 4; ++i) {
            std::string& a = actions[i];
            a = "\"processAjaxEvent('";
            a += kEvent[i];
            a += "', ";
            a += C;
            a += ",'";
            a += N;
            a += '.';
            a += kHandler[i];
            a += "',true, null, true);\"";
        }
    } else {
        actions[navFirst] = SubmitCall("First");
        actions[navPrev] = SubmitCall("Prev");
        actions[navNext] = SubmitCall("Next");
        actions[navLast] = SubmitCall("Last");
    }
    // Page jumps.
    const std::string async = (FAsyncPaging || OnAsyncGotoPage) ? "true" : "false";
    // Takes a page counted from 0. It captures this method's locals by reference, so it must not
    // outlive the call; PageList runs it at once.
    const std::function<std::string(int64_t)> jump = [&](int64_t page) {
        return "GASGoto(" + N + "Obj, " + Str(page) + ", " + C + ", " + async + ");";
    };
    const TControllerPager pager = ctl.Pager();
    const TControllerPagerType type = ctl.PagerType();
    // Drop-down list.
    if (pager == cpDropDownList) {
        content += "<select id=\"" + N + "DropDownList\" onChange=\"SelectPage(" + N + "Obj, this, " +
                   (FAsyncPaging ? C + ", true);" : std::string("'', false);")) + "\">";
        // The option values count from 1, unlike the page passed to GASGoto: current page 2
        // selects the option with value 3.
        for (int64_t i = 0; i <= lastPage; ++i)
            content += "<option value=\"" + Str(i + 1) + "\" " + (i == Paging.CurrentPage() ? "selected" : "") + ">" +
                       Str(i + 1) + "</option>";
        content += "</select>";
    }
    // The drop-down list stands alone, whatever the type. Otherwise cpAlphaList and ctpNone return
    // an empty string here, so the switch below sees neither of them.
    if (pager == cpAlphaList || type == ctpNone || pager == cpDropDownList) return content;

    // Navigation.
    const std::string texts[4] = {ctl.TextFirst(), ctl.TextPrev(), ctl.TextNext(), ctl.TextLast()};
    const std::string hints[4] = {ctl.HintFirst(), ctl.HintPrev(), ctl.HintNext(), ctl.HintLast()};
    // First shares its test with Prev, and Last with Next. HasPrev looks at the offset, not the
    // page: offset 3 at 10 rows a page is still page 0, yet both backward moves are offered and
    // lead to offset 0.
    const bool available[4] = {Paging.HasPrev(), Paging.HasPrev(), Paging.HasNext(), Paging.HasNext()};
    auto hintTitle = [&](int i) { return "title=\"" + HTMLAttr(hints[i].empty() ? texts[i] : hints[i]) + "\""; };
    auto picture = [&](int i) {
        static constexpr const char* kKeys[4] = {"GRFIRST", "GRPREV", "GRNEXT", "GRLAST"};
        static constexpr const char* kNames[4] = {"First page", "Previous page", "Next page", "Last page"};
        const std::string* urls[4] = {&ctl.ImgFirstURL(), &ctl.ImgPrevURL(), &ctl.ImgNextURL(), &ctl.ImgLastURL()};
        TIPicture* pics[4] = {&ctl.ImgFirst(), &ctl.ImgPrev(), &ctl.ImgNext(), &ctl.ImgLast()};
        // The picture is the button's only content: it names the button.
        const std::string& named = hints[i].empty() ? texts[i] : hints[i];
        // Falls from hint to text to a fixed name, so the picture is never without a text. The
        // views point into hints, texts or the static names, which all outlive the tag call.
        const std::string_view alt = named.empty() ? std::string_view(kNames[i]) : std::string_view(named);
        if (!urls[i]->empty()) return CreateImageTag(*urls[i], 0, false, 0, alt);
        return GetCachedPictureTag(kKeys[i], *pics[i], false, alt);
    };
    static constexpr const char* kSymbols[4] = {"&#9668;&#9668;", "&#9668;", "&#9658;", "&#9658;&#9658;"};
    auto symbolButton = [&](int i) {
        return "<BUTTON onclick=" + actions[i] + (available[i] ? "" : "DISABLED") + " " + hintTitle(i) +
               "><span style=\"font-size:7pt;\">" + kSymbols[i] + "</span></BUTTON>&nbsp;";
    };
    // A picture that acts as a button, written in place.
    auto pictureButton = [&](int i, bool hinted) {
        content += "<span ";
        content += kKeyed;
        content += " onclick=";
        content += actions[i];
        content += ' ';
        // With hinted the title falls back from hint to text and is written even when empty;
        // without it only the text counts, and an empty one gives no title.
        if (hinted) {
            content += "title=\"";
            AppendHTMLAttr(content, hints[i].empty() ? texts[i] : hints[i]);
            content += '"';
        } else if (!texts[i].empty()) {
            content += "title=\"";
            AppendHTMLAttr(content, texts[i]);
            content += '"';
        }
        content += '>';
        content += picture(i);
        content += "</span>";
    };
    // Page lists block from MaxPages + 1 pages on as links, as buttons only
    // from MaxPages + 2.
    switch (type) {
        case cptLink:
            if (pager == cpPrevNext) {
                // An unavailable move is dropped, or with ShowPagersAlways stays as text without a
                // link.
                if (available[navPrev])
                    content += "<a href=\"#\" onclick=" + actions[navPrev] + ">" + texts[navPrev] + "</a>&nbsp;";
                else if (ctl.ShowPagersAlways())
                    content += texts[navPrev] + "&nbsp;";
                if (available[navNext])
                    content += "<a href=\"#\" onclick=" + actions[navNext] + ">" + texts[navNext] + "</a>";
                else if (ctl.ShowPagersAlways())
                    content += texts[navNext];
            } else if (pager == cpPrevNextFirstLast) {
                for (int i = 0; i < 4; ++i) {
                    if (available[i])
                        content += "<a href=\"#\" onclick=" + actions[i] + ">" + texts[i] + "</a>&nbsp;";
                    else if (ctl.ShowPagersAlways())
                        content += texts[i] + "&nbsp;";
                }
            } else if (pager == cpPageList) {
                // With MaxPages 10 and 11 pages, lastPage is 10, so the first block shows the
                // links 1 to 10 and ">".
                content += PageList(Paging, maxPages, true, lastPage >= maxPages, true, jump);
            }
            break;
        case cptButton:
            if (pager == cpPrevNext) {
                if (available[navPrev])
                    content += "<INPUT type=\"BUTTON\" onclick=" + actions[navPrev] + " value=\"" +
                               HTMLAttr(texts[navPrev]) + "\">&nbsp";
                if (available[navNext])
                    content += "<INPUT type=\"BUTTON\" onclick=" + actions[navNext] + " value=\"" +
                               HTMLAttr(texts[navNext]) + "\">";
            } else if (pager == cpPrevNextFirstLast) {
                for (int i = 0; i < 4; ++i)
                    if (available[i] || ctl.ShowPagersAlways())
                        content += "<INPUT type=\"BUTTON\" onclick=" + actions[i] + (available[i] ? "" : "DISABLED") +
                                   " value=\"" + HTMLAttr(texts[i]) + "\">&nbsp;";
            } else if (pager == cpPageList) {
                // The same 11 pages give 10 > 10, which is false, so all eleven buttons stand in
                // one row; a twelfth page starts the blocks.
                content += PageList(Paging, maxPages, false, lastPage > maxPages, true, jump);
            }
            break;
        case cptImage:
            if (pager == cpPrevNext) {
                for (int i : {int(navPrev), int(navNext)})
                    if (available[i]) pictureButton(i, false);
            } else if (pager == cpPrevNextFirstLast) {
                for (int i = 0; i < 4; ++i)
                    if (available[i]) pictureButton(i, true);
            } else if (pager == cpPageList) {
                // Page numbers have no pictures, so they are plain buttons for all pages, without
                // blocks and without a mark on the current one.
                for (int64_t p = 0; p <= lastPage; ++p) content += PageButton(jump(p), Str(p + 1));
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
                content += PageList(Paging, maxPages, false, lastPage > maxPages, false, jump);
            }
            break;
        case ctpNone:
            break;
    }
    return content;
}

// The number of arguments depends on the type, so IndicatorFormat has to fit IndicatorType. With
// 45 rows, 10 a page and offset 20, itRecordNr gets 21 and 45, itRecordFromTo 21, 30 and 45,
// itPageNr 3 and 5. At offset 40 the range ends at the total, 45.
std::string TQorCustomWebGrid::RenderPagerIndicator(const TGridPaging& Paging) {
    const TQorAdvWebGridController& ctl = *FController;
    const int64_t first = int64_t{FRowOffset} + 1, total = FNumRows;
    switch (ctl.IndicatorType()) {
        case itRecordNr:
            return "&nbsp;" + Format(ctl.IndicatorFormat(), {first, total});
        case itRecordFromTo:
            return "&nbsp;" + Format(ctl.IndicatorFormat(), {first, Paging.LastRowShown(), total});
        case itPageNr:
            return "&nbsp;" + Format(ctl.IndicatorFormat(), {Paging.CurrentPage() + 1, Paging.LastPage() + 1});
        case itNone:
            break;
    }
    return {};
}

// The values offered here also count on the way back: SubmitRowCount raises its limit to the
// largest of them, so a choice of 100 is accepted with 45 rows of data.
std::string TQorCustomWebGrid::RenderRowCountSelect() {
    const TQorAdvWebGridController& ctl = *FController;
    const std::string before = WrapWithFont(ctl.Font(), ctl.RowCountSelectLabelBefore().empty()
                                                            ? std::string("&nbsp;&nbsp;")
                                                            : "&nbsp;" + ctl.RowCountSelectLabelBefore() + "&nbsp;");
    const std::string after = ctl.RowCountSelectLabelAfter().empty()
                                  ? std::string()
                                  : WrapWithFont(ctl.Font(), "&nbsp;" + ctl.RowCountSelectLabelAfter());
    std::string out =
        before + "<SELECT id=\"" + HTMLName() + "rcs\" onChange=RowCountChange(" + HTMLName() + "Obj,this)>";
    const TStringList& values = ctl.RowCountValues();
    for (int i = 0; i < values.Count(); ++i) {
        int32_t v;
        // v is set only when the text parses, so the order of the two tests matters. Text that is
        // no number is still offered but never selected; if no value equals FRowCount, the browser
        // shows the first option.
        const bool selected = TryStrToInt(values[i], v) && v == FRowCount;
        out += "<OPTION VALUE=\"" + HTMLAttr(values[i]) + "\"" + (selected ? " SELECTED" : "") + ">" +
               HTMLText(values[i]) + "</OPTION>";
    }
    out += "</SELECT>" + after;
    return out;
}

}  // namespace qor
