#pragma once

// Text helpers the navigation bars share: colours, script arguments, client

// event code and the fields of their posted state.
#include <algorithm>
#include <string>
#include <string_view>

#include "foundation/Common.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWControl.h"
#include "platform/web/IWEscape.h"

namespace qor::navbartext {

// The bars' scripts take their server-form branches (state field, hosted
// controls) only when the bar object carries this.
inline constexpr std::string_view kGenerator = "QorServerForm";

inline std::string Html(TColor c) { return ColorToHTML(ColorToRGB(c)); }

inline std::string Slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

inline std::string QuoteToEntity(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// A script argument: a text in double quotes.

inline std::string Arg(std::string_view s) { return "\"" + JSString(s) + "\""; }

inline std::string Lines(const TStringList& list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i) {
        if (i) out += "\r\n";
        out += list[i];
    }
    return out;
}

inline std::string_view AlignWord(TAlignment a) {
    switch (a) {
        case taRightJustify:
            return "right";
        case taCenter:
            return "center";
        default:
            return "left";
    }
}

// Strict: a whole, in-range decimal integer, else the conversion error.

inline int Entry(std::string_view s) { return StrToInt(s); }

// The text before the first `sep` (removed with it); false when none.

inline bool TakeField(std::string& text, char sep, std::string& field) {
    const std::size_t at = text.find(sep);
    if (at == std::string::npos) return false;
    field = text.substr(0, at);
    text.erase(0, at + 1);
    return true;
}

// Leading decimal number of a command part ("3#" reads as 3); -1 when none.

inline int LeadingInt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    const std::size_t digits = i;
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 1'000'000'000) v = v * 10 + (s[i++] - '0');
    if (i == digits) return -1;
    return static_cast<int>(negative ? -v : v);
}

// An item command ("ITEMCLICK#" panel "#" item): the text after its first
// ten characters split at the first "#"; false without a "#".
inline bool ItemCommand(std::string_view command, int& panel, int& item) {
    const std::string_view rest = command.size() > 10 ? command.substr(10) : std::string_view();
    const std::size_t hash = rest.find('#');
    if (hash == std::string_view::npos) return false;
    panel = LeadingInt(rest.substr(0, hash + 1));
    item = LeadingInt(rest.substr(hash + 1));
    return true;
}

// The end of an item or panel function: the callback's call when there is
// one, else the submit of the command when its event is assigned.
inline std::string ClickCall(const std::string& asyncCall, bool submit, const std::string& name,
                             const std::string& command) {
    if (!asyncCall.empty()) return asyncCall;
    if (submit) return "return SubmitClick('" + name + "','" + command + "',false);\r";
    return {};
}

// A hidden input of the bar named `name` + `field`.
inline std::string HiddenInput(const std::string& name, std::string_view field, const std::string& value) {
    return "<input type=\"hidden\" value=\"" + HTMLAttr(value) + "\" name=\"" + name + std::string(field) + "\" id=\"" +
           name + std::string(field) + "\">";
}

// Writes the properties of a bar's script object, each "this." + name + " = "
// + value + ";" and a line break after `lead`.
class TPropertyWriter {
public:
    TPropertyWriter(std::string& out, std::string_view lead, TQVOBrowser browser)
        : out_(out), lead_(lead), browser_(browser) {}

    void Prop(std::string_view name, const std::string& value) {
        out_ += std::string(lead_) + "this." + std::string(name) + " = " + value + ";\r\n";
    }
    void Text(std::string_view name, const std::string& value) { Prop(name, Arg(value)); }
    void Number(std::string_view name, int v) { Prop(name, std::to_string(v)); }
    void Boolean(std::string_view name, bool v) { Prop(name, v ? "true" : "false"); }
    std::string Gradient(TColor from, TColor to, TQorGradientDirection d, bool withName) const {
        return GetGradientStyle(clNone, from, to, clNone, d, browser_, withName);
    }

    // Size and margins of item pictures.
    template <class TItemDisplay>
    void ItemPictures(const TItemDisplay& item) {
        Number("ItemPicHeight", item.ImageSize.Height);
        Number("ItemPicWidth", item.ImageSize.Width);
        Number("ItemPicMarginLeft", item.ImageMargin.Left);
        Number("ItemPicMarginRight", item.ImageMargin.Right);
        Number("ItemPicMarginTop", item.ImageMargin.Top);
        Number("ItemPicMarginBottom", item.ImageMargin.Bottom);
    }
    // A colour pair of the buttons: P is the background (a gradient when
    // there is a second colour), P2 the first colour, PTo the gradient
    // without its property name ("" without a second colour).
    void ColorPair(std::string_view p, TColor x, TColor xTo, TQorGradientDirection d) {
        const std::string name(p);
        Text(name, xTo == clNone ? "background:" + Html(x) : Gradient(x, xTo, d, true));
        Text(name + "2", Html(x));
        Text(name + "To", xTo == clNone ? std::string() : Gradient(x, xTo, d, false));
    }
    // The hover colour of the buttons and its gradient ("" without one).
    template <class TButton>
    void ButtonHover(const TButton& button) {
        Text("ButtonHoverColor", Html(button.HoverColor));
        Text("ButtonHoverColorTo", button.HoverColorTo == clNone ? std::string()
                                                                 : Gradient(button.HoverColor, button.HoverColorTo,
                                                                            button.GradientDirection, false));
    }
    // The item label font: the bar's font in the bar's text colour.
    void LabelFont(const TIWFont& font, TColor color) {
        Text("LabelFontFamily", font.FontName());
        Number("LabelFontSize", font.Size() == 0 ? 12 : font.Size());
        Text("LabelFontColor", Html(color));
    }
    // Bold, italic and underline of a font, as prefix + "Bold" and so on.
    void FontStyle(std::string_view prefix, const TIWFont& font) {
        Boolean(std::string(prefix) + "Bold", font.Bold());
        Boolean(std::string(prefix) + "Italic", font.Italic());
        Boolean(std::string(prefix) + "Underline", font.Underline());
    }

private:
    std::string& out_;
    std::string_view lead_;
    TQVOBrowser browser_;
};

}  // namespace qor::navbartext
