// The advanced edit family: advanced, lookup and e-mail edits and the file
// picker.
#include <fstream>
#include <mutex>

#include "controls/input/SmallControls.h"
#include "foundation/Common.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TextCodec.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"
#include "platform/web/IWServerController.h"

namespace qor {

// The flag is local, so it is ready even when another file's static initializer calls this first.
// However many callers there are, the script is registered once.
void RegisterAdvEditScripts() {
    static std::once_flag once;
    std::call_once(once, [] { AddInternalScript("IW_JS_QVOAE", kAdvEditScriptPath); });
}

namespace {

// The script file is served from start-up on, before any page names it.
[[maybe_unused]] const bool kEditScriptsRegistered = (RegisterAdvEditScripts(), true);

// An upload past the cache quota of every session together.
constexpr const char* kUploadsFullMessage =
    "The server has no room for more uploaded files right now. Please try again later.";

// Plain comparisons keep the test independent of the locale and defined for negative char values,
// which the library's isdigit does not accept.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Digits with an optional leading minus (when signed) and, for decimals, at
// most one decimal point; at least one digit.
bool IsNumberText(std::string_view s, bool Signed, char DecimalPoint, bool Decimal) {
    // Only one minus is taken off. In "--5" the second one meets the loop and is refused.
    if (Signed && !s.empty() && s.front() == '-') s.remove_prefix(1);
    bool digit = false, point = false;
    for (char c : s) {
        if (IsDigit(c)) {
            digit = true;
        } else if (Decimal && c == DecimalPoint && !point) {
            // A second point fails the condition above and ends in the refusal: "1.5" passes,
            // "1.5.2" does not.
            point = true;
        } else {
            return false;
        }
    }
    // Text without a digit is refused here, such as "", "-" or a lone point. ".5" and "5." both
    // pass.
    return digit;
}

std::string BoolText(bool b) { return b ? "true" : "false"; }

}  // namespace

// ---- Advanced edit ----------------------------------------------------------------

TQorAdvEdit::TQorAdvEdit() {
    SetBGColor(clNone);
    SetRenderSize(true);
    SetNeedsFormTag(true);
}

// In label mode a password shows as stars, one for each character and not for each byte, so a
// two-byte letter gives one star.
std::string TQorAdvEdit::LabelCaption() const {
    if (!PasswordPrompt()) return Text();
    return std::string(Utf8Length(Text()), '*');
}

// clNone means that the focus changes no colour. BlurScript tests the same value, so a handler
// that restores the colour exists only when this one sets it.
std::string TQorAdvEdit::FocusScript() const {
    if (FFocusColor == clNone) return {};
    return "this.style.background='" + ColorToHTML(FFocusColor) + "';";
}

std::string TQorAdvEdit::BlurScript() const {
    if (FFocusColor == clNone) return {};
    // An edit without a background of its own goes back to white after the focus colour.
    if (BGColor() == clNone) return "this.style.background='#FFFFFF';";
    return "this.style.background='" + ColorToHTML(BGColor()) + "';";
}

// Builds the call that filters typed keys. Outside Internet Explorer the result is returned, so a
// false cancels the key. The edit type travels as its enum number, so renumbering the enum changes
// what the script receives.
std::string TQorAdvEdit::KeyPressScript(TIWBaseHTMLComponentContext& AContext) const {
    std::string s = IsIEBrowser(AContext) ? "AEKeyPress(this," : "return AEKeyPress(this,";
    s += std::to_string(static_cast<int>(FEditType));
    s += ",event,";
    s += FSigned ? "-1" : "0";
    s += ",\"";
    // The decimal point is a single char and is escaped like other text, because a quote or
    // backslash would break the string literal.
    AppendJSString(s, std::string_view(&FDecimalPoint, 1));
    s += "\",0,'-1',";
    s += BoolText(FAdvanceOnReturn);
    s += ");";
    return s;
}

// Type and sign are encoded as in KeyPressScript: the enum number, and "-1" or "0" for the sign.
std::string TQorAdvEdit::KeyUpScript(TIWBaseHTMLComponentContext& AContext) const {
    return std::string(IsIEBrowser(AContext) ? "AEKeyUp(this, event," : "AEKeyUp(this,event,") +
           BoolText(FAdvanceOnUpDown) + "," + std::to_string(static_cast<int>(FEditType)) + "," +
           (FSigned ? "-1" : "0") + ");";
}

std::string TQorAdvEdit::KeyDownScript(TIWBaseHTMLComponentContext& AContext) const {
    // This piece goes first, because a return in a later piece would end the handler before it
    // ran.
    std::string s = ReturnSubmitScript();
    if (FAdvanceOnReturn) s += IsIEBrowser(AContext) ? "AEKeyReturn(this,event);" : "return AEKeyReturn(this,event);";
    if (FSubmitOnReturn) {
        s += "AEKeySubmitReturn(this,event,\"";
        AppendJSString(s, HTMLName());
        s += "\");";
    }
    return s;
}

// Builds the INPUT shared by the advanced and the lookup edit. The caller adds the blur handler,
// the asynchronous events and the surrounding SPAN. With Lookup set, the height and the hidden
// style are left out and a size is added.
std::unique_ptr<TIWHTMLTag> TQorAdvEdit::NewInput(TIWBaseHTMLComponentContext& AContext, bool Lookup) const {
    const std::string& N = HTMLName();
    auto input = TIWHTMLTag::CreateTag("INPUT");
    // TabOrder counts from 0, but a tabindex of 0 means document order in HTML, so the numbers
    // start at 1. A negative TabOrder writes no attribute.
    if (TabOrder() >= 0) input->AddIntegerParam("tabindex", TabOrder() + 1);
    input->AddStringParam("type", PasswordPrompt() ? "password" : "text");
    input->AddStringParam("id", N);
    input->AddStringParam("name", N);
    if (MaxLength() > 0) input->AddIntegerParam("maxlength", MaxLength());
    std::string style;
    if (BGColor() != clNone) style += "background:" + ColorToHTML(BGColor()) + ";";
    style += FontStyle(AContext);
    // The lookup edit takes its height from its font.
    if (Lookup)
        style += "width:" + std::to_string(Width()) + "px;";
    else if (RenderSize())
        style += "width:" + std::to_string(Width()) + "px;height:" + std::to_string(Height()) + "px;";
    style += kBoxSizing;
    if (!Lookup && !Visible()) style += "visibility:hidden;";
    if (FFlat)
        style += "border-style:solid;border-width:" + std::to_string(FBorderWidth) +
                 "px;border-color:" + ColorToHTML(FBorderColor) + ";";
    style += AlignmentStyle(FAlignment);
    input->AddStringParam("style", style);
    // The size is a width in characters, so 140 pixels give 20. The pixel width in the style takes
    // precedence over it.
    if (Lookup) input->AddIntegerParam("size", Width() / 7);
    // Browsers do not post a disabled field, so an edit that is not editable sends nothing back.
    input->AddBoolParam("disabled", !(Enabled() && Editable()));
    // A password is never written back into the page.
    if (!PasswordPrompt()) input->AddStringParam("value", Text());
    input->AddBoolParam("readonly", ReadOnly());
    input->AddStringParam("class", Css());
    input->AddStringParam("onFocus", FocusScript());
    input->AddStringParam("onkeypress", KeyPressScript(AContext));
    input->AddStringParam("onkeyup", KeyUpScript(AContext));
    input->AddStringParam("onkeydown", KeyDownScript(AContext));
    // Text that comes without a key press (pasted, composed, dropped) takes
    // the edit's case too.
    if (FEditType == etUppercase || FEditType == etLowerCase)
        input->AddStringParam("oninput", "AEInput(this," + std::to_string(static_cast<int>(FEditType)) + ",event);");
    return input;
}

// RenderAsync relies on this structure: a SPAN with the id suffix "DIV" and, in label mode, the
// label as its first child. Change both methods together.
std::unique_ptr<TIWHTMLTag> TQorAdvEdit::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    AContext.AddScriptFile(kAdvEditScriptPath);
    const std::string& N = HTMLName();
    auto span = TIWHTMLTag::CreateTag("SPAN");
    span->AddStringParam("id", N + "DIV");
    if (LabelMode()) {
        span->Contents().AddText(LabelHTML(AContext, LabelCaption(), FAlignment, true));
        return span;
    }
    std::unique_ptr<TIWHTMLTag> input = NewInput(AContext, false);
    // On blur the edit enters its name in window.ChangedControls, a list with a comma after each
    // name. The containsName test keeps a name from being entered twice. The colour change of
    // BlurScript follows.
    std::string blur = "if (!containsName('";
    AppendJSString(blur, N);
    blur += "')) { window.ChangedControls += '";
    AppendJSString(blur, N);
    blur += "' + ','; }";
    input->AddStringParam("onBlur", blur + BlurScript());
    AddAsyncEvents(AContext, *input);
    AddRequiredValidation(AContext, N);
    if (!Css().empty() && Editable() && NonEditableAsLabel()) span->AddStringParam("class", " ");
    span->Contents().AddTagAsObject(std::move(input));
    return span;
}

// Brings an edit already on the page up to date by script, and then lets the base class build the
// answer. Without an application there is nowhere to queue the script, and only the base class's
// part remains.
std::unique_ptr<TIWXMLTag> TQorAdvEdit::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    TIWApplication* app = AContext.WebApplication();
    if (app) {
        const std::string& N = HTMLName();
        std::string js;
        // Appends a lookup by id without ending the statement. For an edit named E1 and the suffix
        // "DIV" it writes document.getElementById("E1DIV"), and the caller adds the property.
        const auto elem = [&](std::string_view suffix) {
            js += "document.getElementById(\"";
            AppendJSString(js, N);
            js += suffix;
            js += "\")";
        };
        if (LabelMode()) {
            elem("DIV");
            js += ".firstChild.innerHTML = \"";
            // The order of the two escapes matters: the browser first reads the JavaScript string
            // and then parses the result as HTML.
            AppendJSString(js, HTMLText(LabelCaption()));
            js += "\";";
        } else {
            elem("");
            js += std::string(".readOnly = ") + BoolText(ReadOnly()) + ";";
            elem("");
            js += std::string(".disabled = ") + BoolText(!(Enabled() && Editable())) + ";";
        }
        // The box moves with the control's Top, in either mode.
        elem("DIV");
        js += ".style.top = \"" + std::to_string(Top()) + "px\";";
        app->CallBackResponse().AddJavaScriptToExecute(js);
    }
    return TIWCustomEdit::RenderAsync(AContext);
}

// Checks the text before storing it, so a refused value leaves the old one in place. Empty text
// passes for every edit type.
void TQorAdvEdit::SetValue(const std::string& AValue) {
    if (!AValue.empty()) {
        bool ok = true;
        switch (FEditType) {
            case etNumeric:
                ok = IsNumberText(AValue, FSigned, FDecimalPoint, false);
                break;
            case etFloat:
                ok = IsNumberText(AValue, FSigned, FDecimalPoint, true);
                break;
            case etHex:
                // Once a character fails, ok stays false for the rest of the loop.
                for (char c : AValue) ok = ok && IsHexDigit(c);
                break;
            default:
                break;
        }
        if (!ok) throw EIWInvalidValue(FEditType == etHex ? "Not a hexadecimal number." : "Not a valid number.");
    }
    if (FEditType == etUppercase || FEditType == etLowerCase) {
        // Every letter takes the edit's case, whatever reached the field.
        const std::string cased = FEditType == etUppercase ? AnsiUpperCase(AValue) : AnsiLowerCase(AValue);
        TIWCustomEdit::SetValue(cased);
        // Typed text may differ from what was stored, as when "abc" became "ABC". The edit is then
        // marked as changed, so that the page can show the stored form.
        if (cased != AValue) Invalidate();
        return;
    }
    TIWCustomEdit::SetValue(AValue);
}

// ---- Lookup edit ------------------------------------------------------------------

TQorAdvLUEdit::TQorAdvLUEdit() {
    // Items can be changed directly in the list, without a method of the edit being called. This
    // callback is how the edit learns of it.
    FLookupItems.OnChange = [this](TStringList&) { Invalidate(); };
}

// The SPAN holds a script, the INPUT and a hidden SELECT that serves as the list of suggestions.
// On key-up the script finds the first option that begins with the typed text, fills in the rest
// and selects that rest. With "alpha" and "beta" in the list, typing "be" gives "beta" with "ta"
// selected, so the next key overwrites it.
std::unique_ptr<TIWHTMLTag> TQorAdvLUEdit::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    AContext.AddScriptFile(kAdvEditScriptPath);
    const std::string& N = HTMLName();
    auto span = TIWHTMLTag::CreateTag("SPAN");
    span->AddStringParam("id", N + "DIV");
    if (LabelMode()) {
        span->Contents().AddText(LabelHTML(AContext, LabelCaption()));
        return span;
    }
    const char* cs = FCaseSensitive ? "true" : "false";
    std::string script = "<script>\nfunction " + N + "autoComplete(field, select, event) {\n";
    script += "  var key = isIE && window.event ? window.event.keyCode : event.keyCode;\n";
    script += "  var cs = " + std::string(cs) + ";\n";
    // An empty field matches the first option, since each string begins with the empty one, hence
    // the separate length test. Keys such as Backspace, Delete and the arrows return before the
    // completion. Otherwise erased text would come straight back.
    script +=
        "  var s = cs ? field.value : field.value.toUpperCase();\n"
        "  var found = -1;\n"
        "  for (var i = 0; i < select.options.length; i++) {\n"
        "    var v = cs ? select.options[i].value : select.options[i].value.toUpperCase();\n"
        "    if (v.indexOf(s) == 0) { found = i; break; }\n"
        "  }\n"
        "  select.selectedIndex = found;\n"
        "  if (found < 0 || s.length == 0) return true;\n"
        "  if ([8,46,37,38,39,40,33,34,35,36,45,16,17,18,9,13].indexOf(key) != -1) return true;\n"
        "  var nv = select.options[found].value;\n"
        "  var typed = field.value.length;\n"
        "  if (field.createTextRange && !field.setSelectionRange) {\n"
        "    field.value = nv;\n"
        "    var r = field.createTextRange(); r.moveStart('character', typed); r.select();\n"
        "  } else if (String(nv).toLowerCase() != 'undefined') {\n"
        "    field.value = nv;\n"
        "    field.setSelectionRange(typed, nv.length);\n"
        "  }\n"
        "  return true;\n"
        "}\n";
    script += "function " + N + "Focus(ctrl) {\n";
    if (FocusColor() != Color()) script += "  ctrl.style.backgroundColor = '" + ColorToHTML(FocusColor()) + "';\n";
    if (SelectAll()) script += "  ctrl.select();\n";
    script += "}\n</script>";
    span->Contents().AddText(script);

    std::unique_ptr<TIWHTMLTag> input = NewInput(AContext, true);
    input->AddStringParam("autocomplete", "off");
    input->AddStringParam("onBlur", BlurScript());
    // The edit's own key-up call runs first, without a return, so the completion after it is
    // reached.
    input->AddStringParam("onkeyup", KeyUpScript(AContext) + " return " + N +
                                         "autoComplete(this, document.getElementById('" + N + "_ID'),event);");
    AddAsyncEvents(AContext, *input);
    AddRequiredValidation(AContext, N);
    span->Contents().AddTagAsObject(std::move(input));

    // The first match wins, so the order of the items decides what is suggested. The id suffix
    // "_ID" must match the one in the key-up handler.
    std::string select = "<SELECT style=\"visibility:hidden\" id=\"" + N + "_ID\">";
    for (const std::string& item : FLookupItems) {
        select += "<OPTION VALUE=\"";
        AppendHTMLAttr(select, item);
        select += "\">";
        AppendHTMLText(select, item);
        select += "</OPTION>\r";
    }
    select += "</SELECT>";
    span->Contents().AddText(select);
    return span;
}

// ---- E-mail edit ------------------------------------------------------------------

TQorEmailEdit::TQorEmailEdit() {
    SetRequired(true);
    SetBGColor(clNone);
    SetRenderSize(true);
}

std::unique_ptr<TIWHTMLTag> TQorEmailEdit::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& N = HTMLName();
    std::unique_ptr<TIWHTMLTag> input = TIWCustomEdit::RenderHTML(AContext);
    input->AddStringParam("id", N);
    input->AddStringParam("class", Css().empty() ? "" : " ");
    // The address check is appended to the blur code the base class wrote, so that code runs
    // first.
    input->AddStringParam("onblur", input->Param("onblur") + "return " + N + "CheckEmail(this)");
    input->AddStringParam("style", std::string(FFlat ? "border-style:solid;border-width:1px;" : "") +
                                       std::string(kBoxSizing) + "width:100%;height:100%;");
    if (!Editable()) input->AddBoolParam("disabled", true);
    AddRequiredValidation(AContext, N);

    // The message shows once per value. It and the return of the focus
    // wait until the blur and the press that caused it are over: an alert
    // or a focus call inside the handler makes some browsers fire the blur
    // again, endlessly, and an alert shown mid-press swallows the click.
    std::string script = "<script>\rvar " + N + "Warned = null;\rfunction " + N + "CheckEmail(field) {\r";
    // When the address is optional, an empty field passes and forgets the last warning. When it is
    // required, the empty field fails the pattern below and is reported.
    if (!Required()) script += "if (field.value == \"\") { " + N + "Warned = null; return false; }\r";
    // A name without blanks or "@", "@", and a domain of dot-separated
    // labels whose last is 2 to 63 letters: any top-level domain passes.
    script +=
        "var goodEmail = /^[^\\s@]+@([^\\s@.]+\\.)+[A-Za-z]{2,63}$/.test(field.value);\r"
        "if (goodEmail) { " +
        N + "Warned = null; return true; }\rif (" + N + "Warned === field.value) return false;\r" + N +
        "Warned = field.value;\rIWAfterPress(function () {\r  alert('";
    // The refused text is remembered before the alert. Leaving "joe@" twice warns once, changing
    // it to "joe@x" warns again, and a good address resets the memory. The memory starts as null,
    // not "", so an empty required field is reported too.
    AppendJSString(script, FErrorMessage);
    script += "');\r";
    // With FWarnOnly the user may move on. Otherwise the focus returns with the text selected.
    if (!FWarnOnly) script += "  field.focus();\r  field.select();\r";
    script += "});\rreturn false;\r}\r</script>";

    auto span = TIWHTMLTag::CreateTag("SPAN");
    span->AddStringParam("id", N + "DIV");
    span->Contents().AddText(script);
    span->Contents().AddTagAsObject(std::move(input));
    return span;
}

// ---- File picker ------------------------------------------------------------------

TQorFilePicker::TQorFilePicker() { SetNeedsFormTag(true); }

// The size check in the browser clears the field, so a file that is too large is not sent.
// SetValue applies the same limit again on the server.
std::unique_ptr<TIWHTMLTag> TQorFilePicker::RenderHTML(TIWBaseHTMLComponentContext&) {
    auto div = TIWHTMLTag::CreateTag("DIV");
    if (!Css().empty()) div->AddStringParam("class", " ");
    auto input = TIWHTMLTag::CreateTag("INPUT");
    std::string style;
    if (FFlat) style += "border-style:solid;border-width:1px;border-color:" + ColorToHTML(FBorderColor) + "; ";
    style += "width:" + std::to_string(Width()) + "px;";
    input->AddStringParam("style", style);
    input->AddStringParam("type", "file");
    input->AddStringParam("name", HTMLName());
    input->AddStringParam("class", Css());
    // Saves sending a file the server would refuse.
    std::string check =
        "if (this.files && this.files[0] && this.files[0].size > " + std::to_string(FMaxFileSize) + ") { alert('";
    AppendJSString(check, TooLargeMessage());
    check += "'); this.value = ''; }";
    input->AddStringParam("onchange", check);
    div->Contents().AddTagAsObject(std::move(input));
    return div;
}

std::string TQorFilePicker::TooLargeMessage() const {
    return "The file is larger than " + std::to_string(FMaxFileSize) + " bytes.";
}

// The posted text is ignored; the content comes from the file part the application holds under
// this control's name. Both size limits are tested before a cache file is created, and the fields
// change only after the file is completely written.
void TQorFilePicker::SetValue(const std::string&) {
    if (!Enabled()) return;
    TIWApplication* app = WebApplication();
    // Once per request: further parts or plain fields of this name (the
    // form's field beside the file, or a forged list of them) change nothing.
    const TIWUploadedFile* file = app ? app->TakeUploadedFile(HTMLName()) : nullptr;
    // Callbacks and submits without a chosen file bring no file part.
    if (!file || (file->fileName.empty() && file->data.empty())) return;
    // A file of exactly FMaxFileSize bytes is accepted, as it is in the browser's check.
    if (file->data.size() > FMaxFileSize) throw EIWInvalidValue(TooLargeMessage());
    TIWServerControllerBase* controller = GServerController();
    if (!controller) throw EInvalidOperation("No server controller to store the file.");
    // The new file counts together with what is stored already. With a quota of 100 bytes and 90
    // in use, 10 more fit and 11 do not.
    if (TIWApplication::CacheBytesOfAllSessions() + file->data.size() > controller->CacheQuotaBytes())
        throw EIWInvalidValue(kUploadsFullMessage);
    const std::string path = controller->NewCacheFile("upl");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file->data.data(), static_cast<std::streamsize>(file->data.size()));
    out.close();
    // Tested after close, because buffered data may be written only then and a full disk would
    // show up there. The partial file is removed before the error is raised.
    if (!out) {
        app->RemoveCacheFile(path);
        throw EWriteError("The file could not be stored.");
    }
    app->NoteCacheFile(path);
    FStoredPath = path;
    FFileSize = file->data.size();
    // The browser's file name becomes only the text of the control. The path on disk comes from
    // NewCacheFile.
    SetText(ValidUtf8(file->fileName));
    // Removed once the event has run (whatever it raised), unless the page
    // keeps it.
    struct TDrop {
        // The destructor runs when SetValue is left, also by an exception from the event, so it
        // has to be declared before the event is called.
        TQorFilePicker& picker;
        TIWApplication& session;
        ~TDrop() {
            // FKeepFile is read after the event, so a handler can still decide. Without it the
            // stored path is cleared along with the file, and code after the event finds no path.
            if (picker.FKeepFile || picker.FStoredPath.empty()) return;
            session.RemoveCacheFile(picker.FStoredPath);
            picker.FStoredPath.clear();
        }
    } drop{*this, *app};
    if (OnFileUploaded) OnFileUploaded(*this);
}

}  // namespace qor
