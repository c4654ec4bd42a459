/*
 * Draws number, time and date fields with a pair of step buttons and takes their posted values
 * back. TQorSpinBase builds the buttons, which call script functions named after the control; the
 * ControlScript of the spin edit and of the parts edit defines those functions. In the browser
 * they step and limit the value and copy it into a hidden input that carries the control's name,
 * and SetValue checks it again on the server. The time and date edits supply only rules, storage
 * and events to the shared parts edit. RenderAsync reaches the same elements by id, so the ids
 * must agree throughout.
 */
#include "controls/input/SpinEdit.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "controls/input/DateParts.h"
#include "foundation/Common.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

namespace {

// Width of the button column.
constexpr int kSpinButtonWidth = 18;
// A held button steps again after this many milliseconds.
constexpr int kAutoSpinMs = 200;

// Returns a complete JavaScript literal in single quotes, so callers add no quotes of their own.
std::string Quoted(std::string_view s) {
    std::string out = "'";
    AppendJSString(out, s);
    out += "'";
    return out;
}

// Sets a property of an element by id, when the element exists.
std::string SetIfPresent(std::string_view id, std::string_view assignment) {
    // The assignment is placed after a dot as it stands, so it must begin with a property name and
    // quote its own value. The id E1ED with "disabled = true" ends in
    // document.getElementById('E1ED').disabled = true.
    return "if (document.getElementById(" + Quoted(id) + ")) document.getElementById(" + Quoted(id) + ")." +
           std::string(assignment) + ";\r";
}

}  // namespace

// ---- Spin buttons -----------------------------------------------------------------

TQorSpinBase::TQorSpinBase()
    : FButtonUpImage(std::make_unique<TIPicture>()), FButtonDownImage(std::make_unique<TIPicture>()) {
    SetRenderSize(true);
    SetNeedsFormTag(true);
}

TQorSpinBase::~TQorSpinBase() = default;

// Finds the control in its form and focuses the element after it, wrapping at the end: from index
// 2 of 3 it goes to (2 + 1) % 3 = 0. The text is pasted into a function that must have a variable
// named ctrl.
std::string TQorSpinBase::AdvanceScript() {
    return "var f = ctrl.form; if (f) { var i = 0; for (; i < f.elements.length; i++) if (f.elements[i] == ctrl) "
           "break; var nx = f.elements[(i + 1) % f.elements.length]; if (nx && nx.focus) nx.focus(); }\r";
}

// Builds one step button, as an image when there is one and as a drawn BUTTON otherwise. Its
// handlers call ClickProc, StopSpin and KeyStep under the control's name, so each derived
// ControlScript must define all three. The direction is 1 for up and 2 for down.
std::string TQorSpinBase::ButtonHTML(TIWBaseHTMLComponentContext& AContext, bool Up, bool PartsEdit, bool Disabled) {
    const std::string& N = HTMLName();
    const bool ie = IsIEBrowser(AContext);
    const int dir = Up ? 1 : 2;
    std::string mouse;
    if (Enabled()) {
        // The last attribute is left without its closing quote. The image closes it as it is,
        // while the button may first add "return false;", which keeps the press from moving the
        // focus to the button.
        mouse = " onMouseUp=\"" + N + "StopSpin()\" onMouseOut=\"" + N + "StopSpin()\" onMouseDown=\"" + N +
                "ClickProc('" + N + "'," + std::to_string(dir) + ");";
    }
    std::string src = Up ? FButtonUpImageURL : FButtonDownImageURL;
    const TIPicture& picture = Up ? *FButtonUpImage : *FButtonDownImage;
    // An image address takes precedence. The picture is published only when there is no address,
    // and with neither the button is drawn.
    if (src.empty() && !picture.IsPictureEmpty()) src = PublishPicture(picture);
    std::string html;
    if (!src.empty()) {
        const int top = PartsEdit ? (Up ? (ie ? -4 : 2) : (ie ? -6 : 0)) : (Up ? (ie ? -4 : -1) : (ie ? -13 : -1));
        html = "<IMG src=\"" + HTMLAttr(src) + "\" alt=\"" + (Up ? "Step up" : "Step down") + "\"" +
               (mouse.empty() ? "" : mouse + "\"") + " style=\"position:relative;top:" + std::to_string(top) + "px;\">";
    } else {
        // The suffix depends on the browser. ButtonsDisabledScript tries both forms, so a new
        // suffix has to be added there as well.
        const std::string id = N + (Up ? "upbtn" : "dnbtn") + (ie ? "IE" : "NS");
        std::string style;
        if (ie) {
            const int top = PartsEdit ? (Up ? -3 : -4) : (Up ? -4 : -11);
            style =
                "display:;cursor:default;width:18px;height:14px;vertical-align:middle;text-align:center;padding:0px;"
                "top:" +
                std::to_string(top) + "px;position:relative;";
        } else if (PartsEdit) {
            style = "cursor:default;width:18px;height:14px;vertical-align:middle;text-align:center;padding:0px;top:" +
                    std::string(Up ? "-1" : "-2") + "px;position:relative;";
        } else {
            // The two buttons share the field's height, the up button the
            // upper half, and sit level with it: no part of one lies over the
            // other, so a click counts for the button under the pointer.
            const int half = std::max(Height() / 2, 1);
            // An odd height gives its spare pixel to the lower button: 21 makes 10 and 11. The
            // lower limit of 1 keeps the heights positive for a very small field.
            style = "display:block;cursor:default;width:18px;height:" +
                    std::to_string(Up ? half : std::max(Height() - half, 1)) +
                    "px;text-align:center;padding:0px;top:-1px;position:relative;overflow:hidden;";
        }
        html = "<BUTTON type=\"button\" id=\"" + id + "\"" + (Disabled ? " DISABLED" : "");
        // In the parts edit a TabOrder of -1 leaves the attribute out, as FieldHTML does for the
        // fields. The spin edit writes it in any case, and -1 becomes 0.
        if (!PartsEdit || TabOrder() != -1) html += " tabindex=\"" + std::to_string(TabOrder() + 1) + "\"";
        html += " style=\"" + style + "\"" + (mouse.empty() ? "" : mouse + (ie ? "\"" : "return false;\""));
        // Enter and Space press the button without a mouse-down: the click
        // they make steps once, the focus staying on the button.
        if (!mouse.empty())
            html += " onclick=\"if (event.detail === 0) " + N + "KeyStep(" + std::to_string(dir) + ");\"";
        html += ">";
        // In the Webdings font the characters 5 and 6 are the up and down triangles. Other
        // browsers get the triangles as Unicode entities.
        if (ie)
            html += std::string(
                        "<DIV style=\" font-family:Webdings;font-size:9pt;margin:0px;padding:0px;border:0px;"
                        "margin-top:-0.4em;margin-right:-0.1em;\">") +
                    (Up ? "5" : "6") + "</DIV>";
        else if (!PartsEdit)
            // The glyph fills its half of the field's height, centred.
            html += "<DIV style=\"font-size:7pt;margin:0px;padding:0px;border:0px;line-height:" +
                    std::to_string(Up ? std::max(Height() / 2, 1) - 2 : std::max(Height() - Height() / 2, 1) - 2) +
                    "px;\">" + (Up ? "&#9650;" : "&#9660;") + "</DIV>";
        else if (Up)
            html +=
                "<DIV style=\"font-size:7pt;margin:-2px;padding:0px;position:relative;top:-5;border:0px;"
                "margin-top:-0em;margin-right:0em;\">&#9650;</DIV>";
        else
            html +=
                "<DIV style=\"font-size:7pt;margin:-2px;padding:0px;position:relative;top:-1;border:0px;"
                "margin-top:-0.4em;margin-right:0em;\">&#9660;</DIV>";
        html += "</BUTTON>";
    }
    // Clips each 14 pixel button of a parts edit to 12, so the pair takes 24 pixels in height.
    if (PartsEdit) html = "<div style=\"height:12px;overflow:hidden;\">" + html + "</div>";
    return html;
}

// The content cell spans both rows. The upper button is aligned to the bottom of its row and the
// lower one to the top of its own, so the two meet in the middle.
std::string TQorSpinBase::SpinTable(TIWBaseHTMLComponentContext& AContext, const std::string& Content, bool PartsEdit,
                                    bool ButtonsDisabled) {
    return "<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\" style=\"border-collapse: collapse\"><tr>"
           "<td rowspan=\"2\" valign=\"top\">" +
           Content + "</td><td valign=\"bottom\">" + ButtonHTML(AContext, true, PartsEdit, ButtonsDisabled) +
           "</td></tr><tr><td valign=\"top\">" + ButtonHTML(AContext, false, PartsEdit, ButtonsDisabled) +
           "</td></tr></table>";
}

// Names the ids of both browser forms, and SetIfPresent skips those not on the page. Image buttons
// have no id; they are held back by the enabled flag that ClickProc tests.
std::string TQorSpinBase::ButtonsDisabledScript(bool Disabled) const {
    std::string js;
    for (const char* b : {"upbtnIE", "dnbtnIE", "upbtnNS", "dnbtnNS"})
        js += SetIfPresent(HTMLName() + b, std::string("disabled = ") + (Disabled ? "true" : "false"));
    return js;
}

// ---- Spin edit --------------------------------------------------------------------

TQorAdvSpinEdit::TQorAdvSpinEdit() { SetText("0"); }

// Reads the number at the start of the text and raises no error: "12abc" gives 12, "-5" gives -5,
// "$1F" and "0x1F" give 31, and text without a number gives 0. The result is not limited to
// FMinValue and FMaxValue.
int TQorAdvSpinEdit::Value() const {
    std::string_view s = Text();
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // The wider type keeps the step below from overflowing: v is at most INT_MAX before it is
    // multiplied by 10 or 16.
    long long v = 0;
    for (char c : s) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
            d = std::tolower(c) - 'a' + 10;
        // The first character that is no digit of the base ends the number, and what was read so
        // far counts.
        if (d < 0) break;
        v = v * base + d;
        // Larger numbers stop at the limit: "3000000000" gives 2147483647, and with a minus
        // -2147483647.
        if (v > INT_MAX) {
            v = INT_MAX;
            break;
        }
    }
    return static_cast<int>(negative ? -v : v);
}

// Used by code, not by posts, and tests no bounds. FMinValue and FMaxValue are applied to posted
// text and in the browser.
void TQorAdvSpinEdit::SetValue(int Value) {
    SetText(std::to_string(Value));
    Invalidate();
}

// Takes the posted text. The parsed number serves only for the check, and the text itself is
// passed on. Empty text is accepted and later reads as 0 in Value.
void TQorAdvSpinEdit::SetValue(const std::string& AValue) {
    // The hidden input is posted even when the visible field is disabled, so the test has to be
    // made here.
    if (!Enabled()) return;
    std::int64_t v = 0;
    if (!AValue.empty() && !ParsePostedInt(AValue, FMinValue, FMaxValue, v))
        throw EIWInvalidValue("Not a whole number from " + std::to_string(FMinValue) + " to " +
                              std::to_string(FMaxValue) + ".");
    TIWCustomEdit::SetValue(AValue);
}

// Writes the browser side of the spin edit. Buttons enter through ClickProc or KeyStep, keys
// through KeyDown and KeyPress, and the blur through UpdateVal. All of them change the visible
// field and then copy it into the hidden input that is posted.
std::string TQorAdvSpinEdit::ControlScript(TIWBaseHTMLComponentContext& AContext) {
    const std::string& N = HTMLName();
    const std::string mn = std::to_string(FMinValue), mx = std::to_string(FMaxValue);
    std::string upAsync, downAsync;
    // The callback is registered only when a handler is set. It tests the handler again, because
    // that may have been removed between the rendering and the click.
    if (OnAsyncUpClick) {
        RegisterAsync(AContext, "DoOnAsyncUpClick", [this](TStringList& p) {
            if (OnAsyncUpClick) OnAsyncUpClick(*this, p, Value());
        });
        upAsync = AsyncCall("onUpClick", "DoOnAsyncUpClick");
    }
    if (OnAsyncDownClick) {
        RegisterAsync(AContext, "DoOnAsyncDownClick", [this](TStringList& p) {
            if (OnAsyncDownClick) OnAsyncDownClick(*this, p, Value());
        });
        downAsync = AsyncCall("onDownClick", "DoOnAsyncDownClick");
    }
    // A script variable that RenderHTML sets after the fields. The functions may name it earlier,
    // because they read it only when they are called.
    const std::string hi = N + "hi";
    std::string s = "<Script Language=\"JavaScript\">\r";
    s += "function AsyncUpdateSE(id) { if (!containsName(id)) window.ChangedControls += id + ','; }\r";
    // The flag is -1 for enabled and 0 for disabled. ClickProc, KeyStep and KeyDown read it, and
    // RenderAsync changes it without sending the script again.
    s += "var " + N + "decrement, " + N + "increment, " + N + "enabled = " + (Enabled() ? "-1" : "0") + ";\r";
    s += "var el, " + N + "spinning = false;\r";
    // Limits a number to the bounds: with 0 to 10, "15" becomes 10 and "-3" becomes 0. Empty or
    // non-numeric text stays as typed. The control is then entered in the list of changed ones.
    s += "function " + N +
         "UpdateVal(ctrl) {\r if (ctrl.value !== '' && !isNaN(ctrl.value)) {\r  if (Number(ctrl.value) > " + mx +
         ") ctrl.value = " + mx + ";\r  if (Number(ctrl.value) < " + mn + ") ctrl.value = " + mn + ";\r }\r " + hi +
         ".value = ctrl.value;\r AsyncUpdateSE(" + Quoted(N) + ");\r}\r";
    // Toggles the sign, "5" to "-5" and back. KeyPress calls it for the minus key and suppresses
    // the key itself, so the sign goes to the front wherever the caret stands.
    s += "function " + N +
         "HandleMin(ctrl) {\r if (ctrl.value.indexOf('-') == -1) ctrl.value = '-' + ctrl.value;\r else "
         "ctrl.value = ctrl.value.substring(1);\r " +
         hi + ".value = ctrl.value;\r}\r";
    // Makes one step and stops at the upper bound. parseInt is needed because + on the field's
    // text would append: "5" + 1 is "51". The asynchronous call runs even when the bound stopped
    // the step.
    s += "function " + N + "StartSpinUp(el) {\r if (Number(el.value) < " + mx +
         ") el.value = parseInt(el.value, 10) + 1;\r " + hi + ".value = el.value;\r " + upAsync + "\r}\r";
    s += "function " + N + "StartSpinDown(el) {\r if (Number(el.value) > " + mn +
         ") el.value = parseInt(el.value, 10) - 1;\r " + hi + ".value = el.value;\r " + downAsync + "\r}\r";
    // The release of a button gives the focus back to the field (a
    // pointer merely passing over a button takes nothing).
    s += "function " + N + "StopSpin() {\r clearInterval(" + N + "increment); clearInterval(" + N +
         "decrement);\r if (!" + N + "spinning) return;\r " + N +
         "spinning = false;\r var f = document.getElementById(" + Quoted(N + "ED") + ");\r if (f) f.focus();\r}\r";
    const std::string spin = std::to_string(kAutoSpinMs);
    // An empty field first takes the minimum and then steps, so with a minimum of 5 the first
    // press up gives 6. The spinning flag tells StopSpin that a press is ending and the focus
    // should go back to the field.
    s += "function " + N + "ClickProc(editctrl, ctrl) {\r if (" + N +
         "enabled != -1) return false;\r el = "
         "document.getElementById(" +
         Quoted(N + "ED") + ");\r if (el.value == '') el.value = " + mn + ";\r " + N + "spinning = true;\r";
    // The first step is immediate, and with AutoSpin the timer adds the others. Clearing before
    // setting matters: a second press without a release would lose the first timer's handle, and
    // that timer could no longer be stopped.
    s += " if (ctrl == 1) { " + N + "StartSpinUp(el);" +
         (AutoSpin() ? " clearInterval(" + N + "increment); " + N + "increment = setInterval(function () { " + N +
                           "StartSpinUp(el); }, " + spin + ");"
                     : "") +
         " }\r";
    s += " else { " + N + "StartSpinDown(el);" +
         (AutoSpin() ? " clearInterval(" + N + "decrement); " + N + "decrement = setInterval(function () { " + N +
                           "StartSpinDown(el); }, " + spin + ");"
                     : "") +
         " }\r el.focus();\r return false;\r}\r";
    // Steps once without a timer and without moving the focus, for a button pressed from the
    // keyboard.
    s += "function " + N + "KeyStep(dir) {\r if (" + N + "enabled != -1) return;\r var el = document.getElementById(" +
         Quoted(N + "ED") + ");\r if (el.value == '') el.value = " + mn + ";\r if (dir == 1) " + N +
         "StartSpinUp(el); else " + N + "StartSpinDown(el);\r}\r";
    s += "var isIE = navigator.appName.indexOf(\"Microsoft\") != -1;\r";
    // The code from kKeyCode has to supply the variable key that the tests below read. Their order
    // matters, since each return ends the handler.
    s += "function " + N + "KeyPress(ctrl, edittype, e) {\r " + std::string(kKeyCode);
    // Enter leaves the value as a blur does, within the bounds, before it
    // moves on or submits.
    s += " if (key == 13) " + N + "UpdateVal(ctrl);\r";
    // The limits have been applied by now. This branch returns, so when both options are set Enter
    // moves on and does not submit.
    if (AdvanceOnReturn()) s += " if (key == 13) { " + AdvanceScript() + " return false; }\r";
    if (SubmitOnReturn()) s += " if (key == 13) return SubmitClick(" + Quoted(N) + ", ctrl.value, false);\r";
    // Must stand before the digit test, which would refuse these codes and with them Backspace.
    s += " if (key == 0 || key == 8) return true;\r";
    // Without FSigned the minus has no branch of its own, and code 45 is refused by the digit test
    // below.
    if (FSigned) s += " if (key == 45) { " + N + "HandleMin(ctrl); return false; }\r";
    s += " if (key < 48 || key > 57) { if (isIE && window.event) window.event.returnValue = false; return false; }\r";
    // A key press is reported before the character enters the field, so this copy lacks the newest
    // digit. UpdateVal completes it on blur or Enter.
    s += " " + hi + ".value = ctrl.value;\r return true;\r}\r";
    // Up and Down step the value as the buttons do, within the bounds.
    s += "function " + N +
         "KeyDown(ctrl, e) {\r var key = e ? (e.keyCode || e.which) : 0;\r if ((key != 38 && key != 40) || " + N +
         "enabled != -1 || ctrl.readOnly) return true;\r if (ctrl.value == '') ctrl.value = " + mn + ";\r else " + N +
         "UpdateVal(ctrl);\r if (key == 38) " + N + "StartSpinUp(ctrl); else " + N +
         "StartSpinDown(ctrl);\r if (e.preventDefault) e.preventDefault();\r return false;\r}\r";
    s += "function " + N + "Focus(ctrl) {\r";
    if (FocusColor() != Color()) s += " ctrl.style.backgroundColor = '" + ColorToHTML(FocusColor()) + "';\r";
    if (SelectAll()) s += " ctrl.select();\r";
    s += "}\r</Script>";
    return s;
}

// Two inputs are written: the visible one ends in "ED", and the hidden one carries the control's
// name and is what SetValue receives. In label mode there is only text, without inputs or script.
std::unique_ptr<TIWHTMLTag> TQorAdvSpinEdit::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    auto div = TIWHTMLTag::CreateTag("DIV");
    if (!Editable() && NonEditableAsLabel()) {
        div->Contents().AddText(LabelHTML(AContext, Text()));
        return div;
    }
    const std::string& N = HTMLName();
    const bool usable = Enabled() && Editable();
    std::string field =
        "<input type=\"hidden\" name=\"" + N + "\" id=\"" + N + "_INPUT\" value=\"" + HTMLAttr(Text()) + "\">";
    field += "<input type=\"";
    field += PasswordPrompt() ? "password" : "text";
    field += "\"";
    if (!usable) field += " DISABLED";
    field += " name=\"" + N + "ED\" id=\"" + N + "ED\"";
    if (MaxLength() > 0) field += " maxlength=" + std::to_string(MaxLength());
    field += " value=\"" + HTMLAttr(PasswordPrompt() ? std::string() : Text()) + "\"";
    if (ReadOnly()) field += " readonly";
    if (!Css().empty()) field += " class=\"" + HTMLAttr(Css()) + "\"";
    field += " tabindex=\"" + std::to_string(TabOrder() + 1) + "\"";
    // The button column comes out of the control's width: 100 pixels leave 82 for the field.
    std::string style = FontStyle(AContext) + std::string(kBoxSizing) +
                        "position:relative;top:-1px;width:" + std::to_string(Width() - kSpinButtonWidth) +
                        "px;height:" + std::to_string(Height()) + "px;";
    if (Color() != clWhite && Color() != clWindow && Color() != clNone)
        style += " background-color:" + ColorToHTML(Color()) + ";";
    if (Flat())
        style += " width:" + std::to_string(Width() - kSpinButtonWidth) +
                 "px;border-style:solid;border-width:" + std::to_string(BorderWidth()) +
                 "px;border-color:" + ColorToHTML(BorderColor()) + ";";
    style += AlignmentStyle(Alignment());
    field += " style=\"" + HTMLAttr(style) + "\"";
    // The return in the key handlers lets a false cancel the key. The blur attribute stays open
    // here, so that the colour change can be added before its closing quote.
    field += " onKeyPress=\"return " + N + "KeyPress(this,1,event)\" onKeyDown=\"return " + N +
             "KeyDown(this,event)\" onFocus=\"" + N + "Focus(this)\" onBlur=\"" + N + "UpdateVal(this);";
    if (Color() != FocusColor()) field += " this.style.backgroundColor = '" + ColorToHTML(Color()) + "';";
    field += "\">";
    // The functions come before the field whose events call them. The script that looks up the
    // hidden input has to come after the fields, because the element must exist by then.
    std::string html = ControlScript(AContext) + SpinTable(AContext, field, false, !usable);
    html += "<Script>var " + N + "hi = document.getElementById(\"" + N +
            "_INPUT\")\rvar isIE = navigator.appName.indexOf(\"Microsoft\") != -1;</Script>\r";
    AddRequiredValidation(AContext, N);
    if (!Css().empty()) div->AddStringParam("class", " ");
    div->Contents().AddText(html);
    return div;
}

std::unique_ptr<TIWXMLTag> TQorAdvSpinEdit::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = NewAsyncTag(AContext, "TQORADVSPINEDIT");
    const std::string& N = HTMLName();
    const bool disabled = !(Enabled() && Editable());
    // Value is sent and not Text, so "0x1F" reaches the field as 31.
    std::string js = SetIfPresent(N + "ED", "value = " + Quoted(std::to_string(Value())));
    js += SetIfPresent(N + "ED", std::string("disabled = ") + (disabled ? "true" : "false"));
    // The flag follows Enabled alone, while the field and the drawn buttons also need Editable.
    js += N + "enabled = " + (Enabled() ? "-1" : "0") + ";\r";
    js += ButtonsDisabledScript(disabled);
    js += SetIfPresent(N, std::string("style.visibility = '") + (Visible() ? "" : "hidden") + "'");
    if (TIWApplication* app = AContext.WebApplication()) app->CallBackResponse().AddJavaScriptToExecute(js);
    return tag;
}

// ---- Time and date edits ----------------------------------------------------------

std::string TQorPartsEdit::PartText(int Index) const {
    // Padded parts get two digits, so 5 shows as "05". Other parts get three zeros in front of a
    // value below 1, so a year of 0 shows as "0000".
    const TPartRule& r = Rule(Index);
    const int v = Part(Index);
    if (r.Pad) return (v >= 0 && v < 10 ? "0" : "") + std::to_string(v);
    return (v < 1 ? "000" : "") + std::to_string(v);
}

// Expects three parts in storage order, whatever order the screen shows: hour, minute, second or
// day, month, year. Everything is parsed and checked before the first part is stored, so an error
// leaves the old values complete.
void TQorPartsEdit::SetValue(const std::string& AValue) {
    // The hidden input is rendered without a value, so an edit the user never touched posts empty
    // text and keeps its parts.
    if (AValue.empty()) return;
    std::array<std::string_view, 3> tokens;
    std::string_view rest = AValue;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = rest.find(',');
        // The first two rounds need a comma and the third must have none: "1,2" fails in the
        // second round, "1,2,3,4" in the third.
        if ((comma == std::string_view::npos) != (i == 2))
            throw EIWInvalidValue("Not three parts separated by commas.");
        tokens[i] = rest.substr(0, comma);
        if (comma != std::string_view::npos) rest.remove_prefix(comma + 1);
    }
    std::array<int, 3> values{};
    for (int i = 0; i < 3; ++i) {
        const TPartRule& r = Rule(i);
        // An empty part is not an error but takes the rule's substitute, 0 in the time edit and 1
        // in the date edit.
        if (tokens[i].empty()) {
            values[i] = r.Empty;
            continue;
        }
        int v = 0;
        if (!TryParseDatePart(tokens[i], v) || v < r.Min || v > r.Max)
            throw EIWInvalidValue("A part is not a whole number from " + std::to_string(r.Min) + " to " +
                                  std::to_string(r.Max) + ".");
        values[i] = v;
    }
    // Looks at the three parts together, after each has passed its own range. The date edit
    // refuses a day here that its month does not have.
    CheckParts(values, AValue);
    // Unlike the spin edit, a disabled edit still takes the parts.
    for (int i = 0; i < 3; ++i) StorePart(i, values[i]);
    TIWCustomEdit::SetValue(AValue);
}

void TQorPartsEdit::FireStep(bool Up, TStringList& EventParams) { FireStepEvent(Up, EventParams); }

// Index is the number of the part, not its place on the screen. The id suffixes are repeated in
// ControlScript and RenderAsync and must be the same in all three.
std::string TQorPartsEdit::FieldHTML(TIWBaseHTMLComponentContext& AContext, int Index) const {
    static constexpr const char* kIds[] = {"ED", "EDMIN", "EDSEC"};
    const std::string& N = HTMLName();
    const TPartRule& r = Rule(Index);
    std::string f = "<input type=\"text\"";
    if (!Enabled()) f += " DISABLED";
    f += " id=\"" + N + kIds[Index] + "\" name=\"" + N + FieldName(Index) + "\"";
    f += " maxlength=" + std::to_string(r.MaxLength) + " size=" + std::to_string(r.MaxLength == 2 ? 1 : 3);
    f += " value=\"" + PartText(Index) + "\"";
    if (ReadOnly()) f += " readonly";
    if (TabOrder() != -1) f += " tabindex=\"" + std::to_string(TabOrder() + 1) + "\"";
    f += " style=\"" +
         HTMLAttr("width:" + std::to_string(r.Width) + "px;border-style:none;border-width:0px;" + FontStyle(AContext) +
                  " background-color:transparent;" + AlignmentStyle(Alignment())) +
         "\"";
    if (!Css().empty()) f += " class=\"" + HTMLAttr(Css()) + "\"";
    f += " onKeyPress=\"return " + N + "KeyPress(this,1,event)\" onKeyDown=\"return " + N + "KeyDown(this,event)\"";
    // Remembers the part in a variable shared by the page, because pressing a button can take the
    // focus away and the button has to know which part to step.
    f += " onFocus=\"" + N + "Focus(this); window.IWEditHasFocus = this;\"";
    f += " onBlur=\"" + N + "UpdateVal(this);";
    if (FocusColor() != Color())
        f += " document.getElementById('" + N + "EDSUR').style.backgroundColor = '" + ColorToHTML(Color()) + "';";
    f += "\"";
    // The third part has no successor. When the third field is not drawn, the script finds no
    // element for the second part to move to and leaves the focus where it is.
    if (Index < 2) f += " onKeyup=\"return " + N + "autotab(this, '" + N + kIds[Index + 1] + "', event)\"";
    f += ">";
    return f;
}

// Writes the browser side of the time and date edits. Buttons and arrow keys all end in Step,
// which changes one part and calls UpdateVal. That function corrects the part and joins all three
// into the hidden input.
std::string TQorPartsEdit::ControlScript(TIWBaseHTMLComponentContext& AContext) {
    const std::string& N = HTMLName();
    std::string upAsync, downAsync, changeAsync;
    if (HasStepEvent(true)) {
        RegisterAsync(AContext, "DoOnAsyncUpClick", [this](TStringList& p) { FireStep(true, p); });
        upAsync = AsyncCall("onUpClick", "DoOnAsyncUpClick");
    }
    if (HasStepEvent(false)) {
        RegisterAsync(AContext, "DoOnAsyncDownClick", [this](TStringList& p) { FireStep(false, p); });
        downAsync = AsyncCall("onDownClick", "DoOnAsyncDownClick");
    }
    // The call becomes part of UpdateVal, so it runs on each blur and each step, also when the
    // value stayed the same.
    if (OnAsyncChange) changeAsync = AsyncClickCall(AContext, OnAsyncChange, "DoOnAsyncChange", "onChange");
    std::string s = "<Script Language=\"JavaScript\">\r";
    s += "var " + N + "decrement, " + N + "increment, " + N + "enabled = " + (Enabled() ? "-1" : "0") + ";\r";
    s += "var el;\r";
    // The three parts: field id, bounds, what an out-of-range value shows.
    s += "var " + N + "Parts = [";
    static constexpr const char* kIds[] = {"ED", "EDMIN", "EDSEC"};
    // The bounds come from the same Rule that SetValue uses, so browser and server agree. For the
    // hour of an edit named T1 the entry begins {id:'T1ED',min:0,max:23,over:'01'.
    for (int i = 0; i < 3; ++i) {
        const TPartRule& r = Rule(i);
        if (i) s += ",";
        s += "{id:" + Quoted(N + kIds[i]) + ",min:" + std::to_string(r.Min) + ",max:" + std::to_string(r.Max) +
             ",over:'" + r.Over + "',emptyIsOver:" + (r.EmptyIsOver ? "true" : "false") +
             ",pad:" + (r.Pad ? "true" : "false") + "}";
    }
    s += "];\r";
    // Returns null for an element of another control. Remembered depends on this, since the shared
    // focus variable may point anywhere on the page.
    s += "function " + N + "Part(ctrl) { for (var i = 0; i < 3; i++) if (ctrl && ctrl.id == " + N +
         "Parts[i].id) return " + N + "Parts[i]; return null; }\r";
    s += "function " + N + "Field(i) { return document.getElementById(" + N + "Parts[i].id); }\r";
    s += "function " + N + "changeBGColor() { document.getElementById(" + Quoted(N + "EDSUR") +
         ").style.backgroundColor = '" + ColorToHTML(Color()) + "'; }\r";
    // A part outside its bounds takes the rule's value, so an hour of 30 becomes "01". In the date
    // edit an empty day becomes "1" and is then padded to "01". A third field that is not drawn
    // counts as 0, which keeps the three parts SetValue expects.
    s += "function " + N + "UpdateVal(ctrl) {\r var p = " + N +
         "Part(ctrl);\r if (p) {\r  var v = ctrl.value;\r  if ((v == '' && p.emptyIsOver) || (v != '' && (parseInt(v, "
         "10) > "
         "p.max || parseInt(v, 10) < p.min))) ctrl.value = p.over;\r  if (p.pad && ctrl.value.length == 1) ctrl.value "
         "= '0' "
         "+ ctrl.value;\r }\r var f3 = " +
         N + "Field(2);\r document.getElementById(" + Quoted(N + "_INPUT") + ").value = " + N +
         "Field(0).value + ',' + " + N + "Field(1).value + ',' + (f3 ? f3.value : '0');\r " + changeAsync + "\r}\r";
    // The codes are the digits of the main keys and of the number pad. Only a digit moves the
    // focus, so going back into a full field with an arrow key does not push the user out again.
    s += "function " + N + "autotab(original, destination, e) {\r " + std::string(kKeyCode) +
         " if (((key >= 48 && key <= 57) || (key >= 96 && key <= 105)) && original.value.length >= original.maxLength) "
         "{\r"
         "  var d = document.getElementById(destination);\r  if (d) { d.focus(); d.select(); }\r }\r return true;\r}\r";
    // Steps one part without wrapping: hour 23 stays 23 on the way up, and "08" becomes 9 and is
    // shown as "09" by UpdateVal. Text that is no number starts from the minimum.
    s += "function " + N + "Step(el, dir) {\r var p = " + N + "Part(el) || " + N +
         "Parts[0];\r var t = el.value;\r if (p.pad && t.length == 2 && t.charAt(0) == '0') t = t.substring(1);\r var "
         "n = "
         "parseInt(t, 10);\r if (isNaN(n)) n = p.min;\r if (dir > 0 && n < p.max) n++;\r if (dir < 0 && n > p.min) "
         "n--;\r "
         "el.value = String(n);\r " +
         N + "UpdateVal(el);\r if (dir > 0) { " + upAsync + " } else { " + downAsync + " }\r}\r";
    for (const char* name : {"StartSpinUp", "StartSpinUpH", "StartSpinUpM", "StartSpinUpY"})
        s += "function " + N + name + "(el) { " + N + "Step(el, 1); }\r";
    s += "function " + N + "StartSpinDown(el) { " + N + "Step(el, -1); }\r";
    // Falls back to the first part when the focus was last in another control or in none.
    s += "function " + N + "Remembered() { var r = window.IWEditHasFocus; return " + N + "Part(r) ? r : " + N +
         "Field(0); }\r";
    // The release of a button gives the focus back to the remembered part.
    s += "var " + N + "spinning = false;\r";
    s += "function " + N + "StopSpin() {\r clearInterval(" + N + "increment); clearInterval(" + N +
         "decrement);\r if (!" + N + "spinning) return;\r " + N + "spinning = false;\r " + N +
         "Remembered().focus();\r}\r";
    const std::string spin = std::to_string(kAutoSpinMs);
    // The part is kept in a local variable, so the timer goes on with it even if the global el
    // changes. An empty part starts from 0. For a day, up gives 1; down leaves 0, which UpdateVal
    // turns into "01".
    s += "function " + N + "ClickProc(editctrl, ctrl) {\r if (" + N + "enabled != -1) return false;\r el = " + N +
         "Remembered();\r if (el.value == '') el.value = '0';\r var my = el;\r " + N + "spinning = true;\r";
    s += " if (ctrl == 1) { " + N + "Step(my, 1);" +
         (AutoSpin() ? " clearInterval(" + N + "increment); " + N + "increment = setInterval(function () { " + N +
                           "Step(my, 1); }, " + spin + ");"
                     : "") +
         " }\r";
    s += " else { " + N + "Step(my, -1);" +
         (AutoSpin() ? " clearInterval(" + N + "decrement); " + N + "decrement = setInterval(function () { " + N +
                           "Step(my, -1); }, " + spin + ");"
                     : "") +
         " }\r my.focus();\r return false;\r}\r";
    // The focus is on the button at this moment, so the part has to come from Remembered.
    s += "function " + N + "KeyStep(dir) {\r if (" + N + "enabled != -1) return;\r var el = " + N +
         "Remembered();\r if (el.value == '') el.value = '0';\r " + N + "Step(el, dir == 1 ? 1 : -1);\r}\r";
    s += "var isIE = navigator.appName.indexOf(\"Microsoft\") != -1;\r";
    s += "function " + N + "KeyPress(ctrl, edittype, e) {\r " + std::string(kKeyCode);
    // Written before the other tests, so that an edit that is not editable refuses all keys.
    if (!Editable()) s += " return false;\r";
    s += " if (key == 0 || key == 8) return true;\r";
    // Leaves without calling UpdateVal itself. When the focus moves on, the blur of the field does
    // that.
    if (AdvanceOnReturn()) s += " if (key == 13) { " + AdvanceScript() + " return false; }\r";
    s += " if (key == 13) {\r  " + N + "UpdateVal(ctrl);\r";
    if (SubmitOnReturn()) s += "  return SubmitClick(" + Quoted(N) + ", ctrl.value, false);\r";
    s += "  return false;\r }\r";
    s += " if (key < 48 || key > 57) { if (isIE && window.event) window.event.returnValue = false; return false; }\r "
         "return true;\r}\r";
    // Up and Down step the part as the buttons do.
    s += "function " + N +
         "KeyDown(ctrl, e) {\r var key = e ? (e.keyCode || e.which) : 0;\r if ((key != 38 && key != 40) || " + N +
         "enabled != -1 || ctrl.readOnly) return true;\r";
    // With this line the step below is never reached, so the arrow keys change nothing in an edit
    // that is not editable.
    if (!Editable()) s += " return true;\r";
    s += " " + N + "Step(ctrl, key == 38 ? 1 : -1);\r if (e.preventDefault) e.preventDefault();\r return false;\r}\r";
    // The colour goes on the surrounding box, because the part fields are transparent.
    const std::string focusBg = FocusColor() != Color()
                                    ? " document.getElementById(" + Quoted(N + "EDSUR") +
                                          ").style.backgroundColor = '" + ColorToHTML(FocusColor()) + "';"
                                    : "";
    s += "function " + N + "Focus(ctrl) {" + focusBg + (SelectAll() ? " ctrl.select();" : "") + " }\r";
    s += "function " + N + "FocusDIV(ctrl) {" + focusBg + " }\r";
    s += "</Script>";
    return s;
}

// Draws the parts inside one bordered box, so that they look like a single field, and places the
// buttons beside it. The box takes the colours of focus and blur through its id suffix "EDSUR".
std::unique_ptr<TIWHTMLTag> TQorPartsEdit::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& N = HTMLName();
    std::string box =
        "<DIV id=\"" + N + "EDSUR\" style=\"width:" + std::to_string(Width() - 20) +
        "px;height:100%;position:relative;border-style:solid;border-width:" + std::to_string(BorderWidth()) +
        "px;border-color:" + ColorToHTML(BorderColor()) + ";" + AlignmentStyle(Alignment());
    if (Color() != clNone && Color() != clWindow) box += " background-color:" + ColorToHTML(Color()) + ";";
    box += "\"";
    if (!Css().empty()) box += " class=\"" + HTMLAttr(Css()) + "\"";
    box += " onFocus=\"" + N + "FocusDIV(this)\"";
    if (FocusColor() != Color()) box += " onBlur=\"" + N + "changeBGColor()\"";
    box += ">";
    const std::array<int, 3> order = FieldOrder();
    // Escaped because the separator is free text and might be a character with a meaning in HTML.
    const std::string sep = HTMLText(std::string_view(&static_cast<const char&>(Separator()), 1));
    // FieldCount can be below three, and order turns the place on the screen into the number of
    // the part. With month first, order is 1, 0, 2 while ids and posted text keep the storage
    // order.
    for (int i = 0; i < FieldCount(); ++i) {
        if (i) box += sep;
        box += FieldHTML(AContext, order[i]);
    }
    box += "</DIV>";
    std::string html = ControlScript(AContext) + SpinTable(AContext, box, true, !Enabled());
    html += "<Script>var isIE = navigator.appName.indexOf(\"Microsoft\") != -1;</Script>\r";
    AddRequiredValidation(AContext, N);
    auto div = TIWHTMLTag::CreateTag("DIV");
    if (!Css().empty()) div->AddStringParam("class", " ");
    div->Contents().AddText(html);
    // Starts empty on purpose for SetValue, which takes empty text as no change. UpdateVal or
    // RenderAsync fills it.
    TIWHTMLTag* hidden = div->Contents().AddTag("INPUT");
    hidden->AddStringParam("TYPE", "hidden");
    hidden->AddStringParam("NAME", N);
    hidden->AddStringParam("ID", N + "_INPUT");
    return div;
}

// Updates all three parts by id, and SetIfPresent passes over a field that is not drawn.
std::unique_ptr<TIWXMLTag> TQorPartsEdit::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = NewAsyncTag(AContext, AsyncTypeName());
    static constexpr const char* kIds[] = {"ED", "EDMIN", "EDSEC"};
    const std::string& N = HTMLName();
    std::string js = N + "enabled = " + (Enabled() ? "-1" : "0") + ";\r";
    for (int i = 0; i < 3; ++i) {
        js += SetIfPresent(N + kIds[i], std::string("disabled = ") + (Enabled() ? "false" : "true"));
        js += SetIfPresent(N + kIds[i], "value = " + Quoted(PartText(i)));
    }
    // The hidden text holds plain numbers in storage order, such as "9,5,0", while the fields show
    // "09", "05" and "00".
    js += SetIfPresent(N + "_INPUT", "value = " + Quoted(std::to_string(Part(0)) + "," + std::to_string(Part(1)) + "," +
                                                         std::to_string(Part(2))));
    js += ButtonsDisabledScript(!Enabled());
    js += SetIfPresent(N, std::string("style.visibility = '") + (Visible() ? "" : "hidden") + "'");
    if (TIWApplication* app = AContext.WebApplication()) app->CallBackResponse().AddJavaScriptToExecute(js);
    return tag;
}

// ---- Time edit --------------------------------------------------------------------

TQorAdvTimeEdit::TQorAdvTimeEdit() = default;

// Hours run from 0 to 23, the other parts from 0 to 59, and an empty part is taken as 0. The table
// is static, so the returned reference stays valid. Index must be 0 to 2, as it is not checked.
const TQorPartsEdit::TPartRule& TQorAdvTimeEdit::Rule(int Index) const {
    // A part past its end shows 01, the hour as the minutes and seconds.
    static constexpr TPartRule kRules[] = {{0, 23, "01", false, 0, 2, 18, true},
                                           {0, 59, "01", false, 0, 2, 18, true},
                                           {0, 59, "01", false, 0, 2, 18, true}};
    return kRules[Index];
}

const char* TQorAdvTimeEdit::FieldName(int Index) const {
    static constexpr const char* kNames[] = {"H", "M", "S"};
    return kNames[Index];
}

// When the seconds are hidden the script sends 0 for them. Storing that would wipe out seconds set
// by code.
void TQorAdvTimeEdit::StorePart(int Index, int Value) {
    // Posted seconds count only while they are shown.
    if (Index == 2 && !FShowSeconds) return;
    FParts[Index] = Value;
}

// A value outside the rule is dropped without an error: 24 as the hour leaves the old hour.
void TQorAdvTimeEdit::SetChecked(int Index, int Value) {
    const TPartRule& r = Rule(Index);
    if (Value >= r.Min && Value <= r.Max) FParts[Index] = Value;
    Invalidate();
}

TDateTime TQorAdvTimeEdit::Time() const { return EncodeTime(FParts[0], FParts[1], FParts[2], 0); }

// Milliseconds are discarded, so Time can return slightly less than was set.
void TQorAdvTimeEdit::SetTime(TDateTime Value) {
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(Value, h, m, s, ms);
    FParts = {h, m, s};
    Invalidate();
}

// Chooses the handler by direction and passes the parts as the server holds them. Without a
// handler nothing happens.
void TQorAdvTimeEdit::FireStepEvent(bool Up, TStringList& EventParams) {
    const TIWAsyncTimeClickEvent& e = Up ? OnAsyncUpClick : OnAsyncDownClick;
    if (e) e(*this, EventParams, FParts[0], FParts[1], FParts[2]);
}

// ---- Date edit --------------------------------------------------------------------

TQorAdvDateEdit::TQorAdvDateEdit() = default;

// The parts are day, month and year in this order. Out-of-range and empty parts both become 1. The
// year has four digits and no padding, so a year of 5 stays "5" in the field.
const TQorPartsEdit::TPartRule& TQorAdvDateEdit::Rule(int Index) const {
    static constexpr TPartRule kRules[] = {{1, 31, "1", true, 1, 2, 18, true},
                                           {1, 12, "1", true, 1, 2, 18, true},
                                           {1, kMaxDateYear, "1", true, 1, 4, 36, false}};
    return kRules[Index];
}

const char* TQorAdvDateEdit::FieldName(int Index) const {
    static constexpr const char* kNames[] = {"D", "M", "Y"};
    return kNames[Index];
}

// Affects only the places on the screen. Storage, ids and posted text stay day, month, year.
std::array<int, 3> TQorAdvDateEdit::FieldOrder() const {
    if (FDateFormat == dfMonthDayYear) return {1, 0, 2};
    return {0, 1, 2};
}

// Values are in storage order while the test takes the year first, hence the reversed indexes. For
// a refused date the message is put together from the posted text, not from the numbers, so
// leading zeros survive.
void TQorAdvDateEdit::CheckParts(const std::array<int, 3>& Values, std::string_view Text) const {
    if (IsValidDateParts(Values[2], Values[1], Values[0])) return;
    // The message shows the date as the fields showed it.
    std::array<std::string_view, 3> tokens;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = Text.find(',');
        tokens[i] = Text.substr(0, comma);
        // After the last part there is no comma, and the remaining text is emptied.
        Text.remove_prefix(comma == std::string_view::npos ? Text.size() : comma + 1);
    }
    std::string shown;
    // With month first and "/" as the separator, "31,02,2023" is reported as "02/31/2023".
    for (const int i : FieldOrder()) {
        if (!shown.empty()) shown += FDateSeparator;
        shown += tokens[i];
    }
    // SetValue stores the parts as soon as this method returns, so the refusal depends on this
    // call leaving by an exception.
    RaiseInvalidDate(shown);
}

// Tests the day on its own, not against the month. Setting a date part by part may pass through
// days that do not exist, and Date checks the whole.
void TQorAdvDateEdit::SetDay(int Value) {
    if (Value >= 1 && Value <= 31) FParts[0] = Value;
    Invalidate();
}

// As in SetDay, a month out of range is ignored without an error.
void TQorAdvDateEdit::SetMonth(int Value) {
    if (Value >= 1 && Value <= kMonthsInYear) FParts[1] = Value;
    Invalidate();
}

// Takes any year. A wrong one shows up only when Date checks the parts.
void TQorAdvDateEdit::SetYear(int Value) {
    FParts[2] = Value;
    Invalidate();
}

// Goes through CheckedDate because the setters can leave a combination such as 31 February. The
// text handed over is day/month/year, whatever the display format.
TDateTime TQorAdvDateEdit::Date() const {
    return CheckedDate(FParts[2], FParts[1], FParts[0],
                       std::to_string(FParts[0]) + "/" + std::to_string(FParts[1]) + "/" + std::to_string(FParts[2]));
}

// DecodeDate gives the year first, while the parts are stored with the day first.
void TQorAdvDateEdit::SetDate(TDateTime Value) {
    int y = 0, m = 0, d = 0;
    DecodeDate(Value, y, m, d);
    FParts = {d, m, y};
    Invalidate();
}

// The handler receives year, month, day, the reverse of the storage order.
void TQorAdvDateEdit::FireStepEvent(bool Up, TStringList& EventParams) {
    const TIWAsyncDateClickEvent& e = Up ? OnAsyncUpClick : OnAsyncDownClick;
    if (e) e(*this, EventParams, FParts[2], FParts[1], FParts[0]);
}

}  // namespace qor
