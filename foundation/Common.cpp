/*
 * Supplies browser-dependent CSS, text resources with filled "<#name>" placeholders, and scripts
 * queued for the current reply. The framework's browser id goes through ToQvoBrowser, and the
 * resulting family decides which gradient syntax GetGradientStyle writes. Templates can be filled
 * tag by tag, in a single pass over the text, or from a TParsedTemplate whose TValues must be
 * built from that same template. User messages run from ReportUnsavedEdit through ReportToUser to
 * ExecuteOnce, which compares them with the scripts the reply already holds.
 */
#include "foundation/Common.h"

#include <array>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextCodec.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWControl.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWServer.h"
#include "platform/web/IWServerController.h"

namespace qor {

namespace {

// Indexed by the ordinal of TQVOBrowser, so the names must stand in the order of the enumeration;
// a member added there needs its name at the same position here.
constexpr std::array<std::string_view, 15> kBrowserNames = {
    "brUnknown",   "brNetscape7", "brIE",    "brGecko",      "brOpera",   "brSafari",      "brChrome", "brIE4",
    "brNetscape6", "brNetscape4", "brOther", "brHTML32Test", "brWMLTest", "brXHTMLMPTest", "brWAP",
};

}  // namespace

std::string_view QVOBrowserName(TQVOBrowser browser) {
    return std::size_t(browser) < kBrowserNames.size() ? kBrowserNames[browser] : kBrowserNames[brUnknown];
}

TQVOBrowser ToQvoBrowser(int platformBrowser) {
    if (platformBrowser >= 1 && platformBrowser <= 9) return TQVOBrowser(platformBrowser);
    // The step of one jumps over brOther: id 10 becomes 11, brHTML32Test, and id 13 becomes 14,
    // brWAP.
    if (platformBrowser >= 10 && platformBrowser <= 13) return TQVOBrowser(platformBrowser + 1);
    return brUnknown;
}

TQVOBrowser ToQvoBrowser(TIWBrowser platformBrowser) { return ToQvoBrowser(static_cast<int>(platformBrowser)); }

TQVOBrowser GetBrowserKind(const TIWBaseHTMLComponentContext& AContext) {
    const TIWApplication* app = AContext.WebApplication();
    // The application's browser takes precedence; the context's own is used only when it has no
    // application.
    return ToQvoBrowser(app ? app->Browser() : AContext.Browser());
}

bool IsIEBrowser(const TIWBaseHTMLComponentContext& AContext) { return GetBrowserKind(AContext) == brIE; }

void AddInternalScript(std::string_view ResourceName, std::string_view URLPath) {
    TIWServer::AddInternalFile(ResourceName, URLPath);
}

std::string GetGradientStyle(TColor BackgroundColor, TColor StartColor, TColor EndColor, TColor NoneColor,
                             TQorGradientDirection Direction, const TIWBaseHTMLComponentContext& AContext,
                             bool WithProperty) {
    return GetGradientStyle(BackgroundColor, StartColor, EndColor, NoneColor, Direction, GetBrowserKind(AContext),
                            WithProperty);
}

std::string GetGradientStyle(TColor BackgroundColor, TColor StartColor, TColor EndColor, TColor NoneColor,
                             TQorGradientDirection Direction, TQVOBrowser Browser, bool WithProperty) {
    // A gradient needs both colours and a family with a syntax below. brOpera with two colours
    // therefore still gets the plain start colour.
    const bool gradient = StartColor != NoneColor && EndColor != NoneColor &&
                          (Browser == brIE || Browser == brGecko || Browser == brSafari || Browser == brChrome);
    if (!gradient) {
        std::string value;
        if (StartColor != NoneColor)
            value = ColorToHTML(StartColor);
        else if (BackgroundColor != NoneColor)
            value = ColorToHTML(BackgroundColor);
        // No colour at all: no declaration (an empty one is invalid CSS).
        if (!WithProperty) return value;
        return value.empty() ? std::string() : "background-color: " + value + ";";
    }
    const std::string from = ColorToHTML(StartColor);
    const std::string to = ColorToHTML(EndColor);
    const bool horizontal = Direction == gdHorizontal;
    if (Browser == brIE) {
        const std::string value = std::string("progid:DXImageTransform.Microsoft.Gradient(GradientType=") +
                                  (horizontal ? "1" : "0") + ", StartColorStr=" + from + ", EndColorStr=" + to + ")";
        // The filter is its own property, while the other families use background-image. A caller
        // that passes WithProperty as false has to choose the matching property itself.
        return WithProperty ? "FILTER: " + value + ";" : value;
    }
    // The Gecko form names the side where the gradient starts, so "left" runs left to right. The
    // WebKit form names both the start and the end point.
    std::string value;
    if (Browser == brGecko)
        value = std::string("-moz-linear-gradient(") + (horizontal ? "left" : "top") + ", " + from + ", " + to + ")";
    else
        value = std::string("-webkit-gradient(linear, left top, ") + (horizontal ? "right top" : "left bottom") +
                ", from(" + from + "), to(" + to + "))";
    return WithProperty ? "background-image: " + value + ";" : value;
}

std::string RenderControlToText(TIWControl& AControl, TIWBaseHTMLComponentContext& AContext) {
    const std::unique_ptr<TIWHTMLTag> tag = AControl.RenderHTML(AContext);
    // A control that returns no tag contributes empty text.
    return tag ? tag->Render() : std::string();
}

std::string GetCacheURL(const TIWControl*) {
    // The thread's session is consulted only when there is no server controller, so the exception
    // below belongs to that path alone.
    if (const TIWServerControllerBase* controller = GServerController()) return controller->GetUserCacheURL();
    const TIWApplication* app = WebApplication();
    if (!app) throw EInvalidOperation("No session is current on this thread.");
    return app->GetUserCacheURL();
}

std::string LoadResourceText(std::string_view ResourceName) {
    const std::string_view bytes = ResourceBytes(ResourceName);
    // Plain ASCII is valid UTF-8 and passes unchanged. A Windows-1252 text with the single byte E9
    // before an ASCII letter fails the test and is converted.
    return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

std::string ReplaceTemplateTag(std::string_view Text, std::string_view Name, std::string_view Value) {
    // The closing bracket is part of the search text, so replacing "ID" leaves "<#ID2>" alone.
    const std::string tag = "<#" + std::string(Name) + ">";
    return StringReplace(Text, tag, Value, rfReplaceAll | rfIgnoreCase);
}

std::string LoadResourceText(std::string_view ResourceName,
                             std::initializer_list<std::pair<std::string_view, std::string_view>> Values) {
    std::string text = LoadResourceText(ResourceName);
    // Each replacement searches the result of the ones before it, so the order of Values matters:
    // a value containing "<#B>" is filled in turn if B comes later in the list. Placeholders not
    // listed stay in the text.
    for (const auto& [name, value] : Values) text = ReplaceTemplateTag(text, name, value);
    return text;
}

namespace {

// Storing and finding must both fold names here to meet in the map. Only ASCII letters change, so
// the key does not depend on the locale.
std::string TemplateKey(std::string_view Name) {
    std::string key(Name);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

// The first character outside this set ends a name; only ">" there makes a complete placeholder.
bool IsTemplateNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

void TTemplateValues::Set(std::string_view Name, std::string Value) {
    // Names that differ only in case share one entry, and the last value set wins.
    values_.insert_or_assign(TemplateKey(Name), std::move(Value));
}

const std::string* TTemplateValues::Find(std::string_view Name) const {
    const auto it = values_.find(TemplateKey(Name));
    return it == values_.end() ? nullptr : &it->second;
}

std::string FillTemplate(std::string_view Text, const TTemplateValues& Values) {
    std::string out;
    // The extra quarter is only an estimate for the values; the string still grows if they need
    // more.
    out.reserve(Text.size() + Text.size() / 4);
    std::size_t at = 0;
    for (std::size_t open; (open = Text.find("<#", at)) != std::string_view::npos;) {
        out.append(Text.substr(at, open - at));
        std::size_t end = open + 2;
        while (end < Text.size() && IsTemplateNameChar(Text[end])) ++end;
        const std::string_view name = Text.substr(open + 2, end - open - 2);
        // An unclosed placeholder and a name without a value both give a null pointer here, and so
        // raise the same exception.
        const std::string* value = end < Text.size() && Text[end] == '>' ? Values.Find(name) : nullptr;
        if (!value) throw EInvalidOperation("The template placeholder \"<#" + std::string(name) + "\" has no value.");
        out += *value;
        // In "a<#X>b", open is 1 and end is 4, so the search resumes at 5, on the "b".
        at = end + 1;
    }
    out.append(Text.substr(at));
    return out;
}

TParsedTemplate::TParsedTemplate(std::string Text) : text_(std::move(Text)) {
    // The view must be taken from text_, because the parameter has been moved from by now.
    const std::string_view text = text_;
    std::size_t at = 0;
    for (std::size_t open; (open = text.find("<#", at)) != std::string_view::npos;) {
        std::size_t end = open + 2;
        while (end < text.size() && IsTemplateNameChar(text[end])) ++end;
        const std::string_view name = text.substr(open + 2, end - open - 2);
        if (name.empty() || end >= text.size() || text[end] != '>')
            throw EInvalidOperation("The template placeholder \"<#" + std::string(name) + "\" is not closed.");
        // A repeated name reuses its slot. "<#A>-<#a>" gives one name, three pieces with slots 0,
        // 0 and -1, and a literalSize_ of 1. During parsing slots_ is still empty, so this lookup
        // runs through names_.
        int slot = Slot(name);
        if (slot < 0) {
            slot = static_cast<int>(names_.size());
            names_.push_back(TemplateKey(name));
        }
        // Pieces hold offsets into text_ rather than views, so they stay valid when the template
        // is copied or moved.
        pieces_.push_back({at, open - at, slot});
        literalSize_ += open - at;
        at = end + 1;
    }
    pieces_.push_back({at, text.size() - at, -1});
    literalSize_ += text.size() - at;
    for (std::size_t i = 0; i < names_.size(); ++i) slots_.emplace(names_[i], static_cast<int>(i));
}

int TParsedTemplate::Slot(std::string_view Name) const {
    // Callers name slots as stored (upper case): the exact match first
    // spares the case-insensitive comparison of every name.
    if (const auto it = slots_.find(Name); it != slots_.end()) return it->second;
    // Reached by names in another case and by names the template does not hold.
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (SameText(names_[i], Name)) return static_cast<int>(i);
    return -1;
}

// Only a pointer to the template is kept, so the template must outlive its values and stay at the
// same address.
TParsedTemplate::TValues::TValues(const TParsedTemplate& Template)
    : template_(&Template), values_(Template.names_.size()), set_(Template.names_.size()) {}

void TParsedTemplate::TValues::Set(std::string_view Name, std::string Value) {
    const int slot = template_->Slot(Name);
    if (slot < 0) return;
    values_[static_cast<std::size_t>(slot)] = std::move(Value);
    // The flag is separate from the text so that an empty string counts as a value; Fill tests
    // only the flag.
    set_[static_cast<std::size_t>(slot)] = true;
}

std::string TParsedTemplate::Fill(const TValues& Values) const {
    // Slot numbers have meaning only within the template that assigned them. The test compares
    // addresses, so values made for an equal copy are refused too.
    if (Values.template_ != this) throw EInvalidArgument("The values belong to another template.");
    // The first pass checks that every slot used is set and adds up the exact length, counting a
    // repeated placeholder each time. The second pass can then append without growing the string.
    std::size_t size = literalSize_;
    for (const TPiece& piece : pieces_) {
        if (piece.slot < 0) continue;
        const auto slot = static_cast<std::size_t>(piece.slot);
        if (!Values.set_[slot])
            throw EInvalidOperation("The template placeholder \"<#" + names_[slot] + ">\" has no value.");
        size += Values.values_[slot].size();
    }
    std::string out;
    out.reserve(size);
    for (const TPiece& piece : pieces_) {
        out.append(text_, piece.textFrom, piece.textLength);
        if (piece.slot >= 0) out += Values.values_[static_cast<std::size_t>(piece.slot)];
    }
    return out;
}

void SplitToList(char Separator, std::string_view Text, TStringList* List) {
    // A missing list is the caller's bug; it is reported, never dereferenced.
    if (!List) throw EInvalidArgument("Assertion failure (IWQVOBase)");
    List->Clear();
    for (std::size_t at; (at = Text.find(Separator)) != std::string_view::npos; Text.remove_prefix(at + 1))
        List->Add(std::string(Text.substr(0, at)));
    // Text without a separator arrives here whole, and empty text gives a list with one empty
    // item.
    List->Add(std::string(Text));
}

void ReportUnsavedEdit(const std::string& Record) { ReportToUser(UnsavedEditMessage(Record)); }

void ExecuteOnce(const std::string& Script) {
    TIWApplication* app = WebApplication();
    // Without a current session there is no reply to add to, and the script is dropped silently.
    if (!app) return;
    TIWCallBackResponse& reply = app->CallBackResponse();
    for (std::size_t i = 0; i < reply.ScriptCount(); ++i)
        if (reply.Script(i) == Script) return;
    reply.AddJavaScriptToExecute(Script);
}

// Duplicates are found by comparing the complete statement, so equal messages give one alert and
// different messages give one each.
void ReportToUser(const std::string& Message) { ExecuteOnce("alert(\"" + JSString(Message) + "\");"); }

void TQorQVODataLink::DataLinkScrolled(int) {
    // A link created without a control ignores the event.
    if (FIWControl) FIWControl->Invalidate();
}

void TQorQVODataLink::DataLinkRecordChanged(TField*) {
    if (FIWControl) FIWControl->Invalidate();
}

}  // namespace qor
