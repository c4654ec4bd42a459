/*
 * Renders a text area that the browser keeps within a character limit, with a label that counts
 * along. RenderHTML puts a counter function named after the control, the label and the area into
 * one DIV; the area's key and input events call the function, and a closing script calls it once
 * for the initial counts. CounterLabelHTML makes the spans that the function finds again by their
 * id suffixes, so the two must change together. Text that is not editable goes into a plain span
 * without counter events.
 */
#include "controls/input/TextAreaLimiter.h"

#include "foundation/Common.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

namespace {

// Goes on after the inserted text, so a replacement is not searched again. The placeholder must
// not be empty: an empty one would match at each step and the loop would not end.
void ReplaceAll(std::string& s, std::string_view what, std::string_view with) {
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

}  // namespace

TQorTextAreaLimiter::TQorTextAreaLimiter() {
    Font().SetFontName("Arial");
    Font().SetSize(12);
    SetRenderSize(true);
    SetNeedsFormTag(true);
}

// The spans start out with the limit itself; the counter function writes the real figures for left
// and used once it runs on an area. The maximum needs no update.
std::string TQorTextAreaLimiter::CounterLabelHTML() const {
    const std::string& N = HTMLName();
    const std::string limit = std::to_string(FCharacterLimit);
    std::string label = FLabelText;
    ReplaceAll(label, "(%0)", "<span id=\"" + N + "availchars\">" + limit + "</span>");
    ReplaceAll(label, "(%1)", "<span id=\"" + N + "maxchars\">" + limit + "</span>");
    ReplaceAll(label, "(%2)", "<span id=\"" + N + "usedchars\">" + limit + "</span>");
    return label;
}

std::unique_ptr<TIWHTMLTag> TQorTextAreaLimiter::RenderHTML(TIWBaseHTMLComponentContext&) {
    const std::string& N = HTMLName();
    const std::string limit = std::to_string(FCharacterLimit);
    // Uses an attribute selector, not getElementById, because a label may hold the same
    // placeholder twice, which gives two spans with one id.
    const auto setAll = [&](std::string_view suffix, std::string_view value) {
        return " var a = document.querySelectorAll('[id=\"" + N + std::string(suffix) +
               "\"]'); for (var i = 0; i < a.length; i++) a[i].innerHTML = " + std::string(value) + ";\r";
    };
    std::string html = "<Script Language=\"JavaScript\">\rfunction " + N +
                       "textCounter(field, maxlimit) {\r if (!field) return;\r if (field.value.length > maxlimit) {\r"
                       "  field.value = field.value.substring(0, maxlimit);\r  return;\r }\r"
                       " var left = maxlimit - field.value.length;\r document.getElementById('" +
                       N + "remLen').value = left;\r";
    if (FLabelText.find("(%0)") != std::string::npos) html += setAll("availchars", "left");
    // With a limit of 300 and 20 characters typed, left is 280 and the used count is 300 - 280 =
    // 20.
    if (FLabelText.find("(%2)") != std::string::npos) html += setAll("usedchars", "maxlimit - left");
    html += "}\r</Script>";
    html +=
        "<input readonly type=\"hidden\" id=\"" + N + "remLen\" size=\"3\" maxlength=\"3\" value=\"" + limit + "\">";
    const bool right = FLabelPosition == lpTopRight || FLabelPosition == lpBottomRight;
    const std::string labelBlock = "<span style=\"width:" + std::to_string(Width()) +
                                   "px;text-align:" + (right ? "right" : "left") + ";\">" + CounterLabelHTML() +
                                   "</span><br>";
    const bool top = FLabelPosition == lpTopLeft || FLabelPosition == lpTopRight;
    if (top) html += labelBlock;
    const std::string font = "font:" + std::to_string(Font().Size()) + "pt " + Font().FontName() + ";";
    if (Editable()) {
        html += "<textarea";
        if (TabOrder() >= 0) html += " tabindex=\"" + std::to_string(TabOrder() + 1) + "\"";
        html += " id=\"" + N + "id\" name=\"" + N + "\" style=\"";
        AppendHTMLAttr(html, std::string(kBoxSizing) + font + "color:" + ColorToHTML(Font().Color()) +
                                 ";width:" + std::to_string(Width()) + "px;height:" + std::to_string(Height()) + "px;");
        const std::string counter = N + "textCounter(this," + limit + ")";
        html += "\" onKeyDown=\"" + counter + "\" onKeyUp=\"" + counter + "\" onInput=\"" + counter + "\"";
        if (FFocusColor != clNone) {
            html += " onFocus=\"this.style.backgroundColor='" + ColorToHTML(FFocusColor) +
                    "'\" onBlur=\"this.style.backgroundColor='" +
                    (BGColor() == clNone ? std::string("#FFFFFF") : ColorToHTML(BGColor())) + "'\"";
        }
        if (ReadOnly()) html += " readonly ";
        // The parser drops one line end right after the start tag; this one,
        // so that a text that starts with a line end keeps it.
        html += ">\n";
        AppendHTMLText(html, Text());
        html += "</textarea>";
    } else {
        html += "<span style=\"";
        AppendHTMLAttr(html, font);
        html += "\">";
        AppendHTMLText(html, Text());
        html += "</span>";
    }
    if (!top) html += labelBlock;
    // Stands after the area, which must exist when the script runs. Without an editable area the
    // lookup gives null and the function returns at its first test.
    html += "\r<script>" + N + "textCounter(document.getElementById('" + N + "id'), " + limit + ");</script>\r";
    auto div = TIWHTMLTag::CreateTag("DIV");
    div->Contents().AddText(html);
    return div;
}

}  // namespace qor
