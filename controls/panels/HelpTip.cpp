#include "controls/panels/HelpTip.h"

#include <algorithm>
#include <mutex>

#include "controls/panels/Common.h"
#include "foundation/Common.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

using namespace helptip;

void RegisterHelpTipScripts() {
    static std::once_flag once;
    std::call_once(once, [] { AddInternalScript("IW_JS_QVOIWHT", TQorHelpTip::kScriptPath); });
}

namespace {

// A program that links the help tip serves its script.
[[maybe_unused]] const bool kHelpTipScriptsRegistered = (RegisterHelpTipScripts(), true);

constexpr TColor kDefaultLinkColor = 0x008000;
constexpr TColor kDefaultHoverColor = 0x0000FF;
constexpr char kHelpTipCR = '\r';

std::string Joined(const TStringList& lines) {
    std::string s;
    for (const std::string& line : lines) s += line;
    return s;
}

std::string Or(TColor c, TColor fallback) { return ColorToHTML(c == clNone ? fallback : c); }

}  // namespace

TQorHelpTip::TQorHelpTip()
    : FImage(std::make_unique<TIPicture>()),
      FLinesHelp(std::make_unique<TStringList>()),
      FLinesText(std::make_unique<TStringList>()) {
    Font().SetColor(clBlack);
    SetWidth(120);
    SetHeight(25);
    SetRenderSize(true);
}

TQorHelpTip::~TQorHelpTip() = default;

std::string TQorHelpTip::FilterText(const TIWBaseHTMLComponentContext& AContext) const {
    switch (FFilter) {
        case fiGradient:
            if (FBackgroundColor == clNone || FBackgroundColorTo == clNone) return {};
            return GetGradientStyle(FBackgroundColor, FBackgroundColor, FBackgroundColorTo, clNone,
                                    FGradientDirection == helptip::gdHorizontal ? TQorGradientDirection::gdHorizontal
                                                                                : TQorGradientDirection::gdVertical,
                                    AContext, true);
        case fiShadow:
            // The filter serves the old engine; current browsers read the box shadow.
            return "filter: progid:DXImageTransform.Microsoft.Shadow(color=\"#777777\", Direction=135, Strength=3);"
                   " box-shadow: 3px 3px 3px #777777;";
        case fiTransparency:
            return "filter : alpha(opacity=" + std::to_string(FTransparency) +
                   "); opacity: " + std::to_string(std::clamp(FTransparency, 0, 100) / 100.0).substr(0, 4) + ";";
        case fiNone:
            break;
    }
    return {};
}

std::string TQorHelpTip::StyleText(const TIWBaseHTMLComponentContext& AContext) const {
    std::string s = ReplaceTemplateTag(LoadResourceText("QVOIWHTCSS"), "ID", HTMLName());
    const bool noImage = FImage->IsPictureEmpty();
    s = ReplaceTemplateTag(s, "LINKBORDER", noImage ? "border-bottom: 1px dashed <#COLORLINK>;" : "");
    s = ReplaceTemplateTag(s, "HOVERBORDER", noImage ? "border-bottom:1px dashed <#COLORHOVERLINK>;" : "");
    s = ReplaceTemplateTag(s, "BACKCOLOR", Or(FBackgroundColor, clInfoBk));
    s = ReplaceTemplateTag(s, "FONTCOLORTOOLTIP", Or(Font().Color(), clBlack));
    s = ReplaceTemplateTag(s, "COLORHOVERLINK", Or(FHoverColor, kDefaultHoverColor));
    s = ReplaceTemplateTag(s, "COLORLINK", Or(FLinkColor, kDefaultLinkColor));
    // Without a face of its own the link takes the page's; a family list is
    // written as it stands, a single face in quotes. The size is in points.
    std::string family;
    if (!Font().FontFamily().empty())
        family = "font-family:\t" + CssFontNames(Font().FontFamily()) + ";";
    else if (!Font().FontName().empty())
        family = "font-family:\t\"" + CssFontNames(Font().FontName()) + "\";";
    s = ReplaceTemplateTag(s, "FONTLINK", family);
    s = ReplaceTemplateTag(s, "SIZELINK",
                           Font().Size() > 0 ? "font-size:\t" + std::to_string(Font().Size()) + "pt;" : "");
    s = ReplaceTemplateTag(s, "FILTER", FilterText(AContext));
    return s;
}

std::unique_ptr<TIWHTMLTag> TQorHelpTip::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    AContext.AddScriptFile(kScriptPath);
    const std::string& n = HTMLName();

    std::string style = "<style type=\"text/css\">";
    style += StyleText(AContext);
    style += "</style>";

    if (Joined(*FLinesText).empty() && FImage->IsPictureEmpty()) {
        FLinesText->Clear();
        FLinesText->Add(std::string(kDefaultLinkText));
    }

    // The texts are the author's HTML; as script strings they are escaped,
    // so a quote or a line break in them cannot end the string.
    std::string script = "<script> var " + n + "textToDisplay = '";
    AppendJSString(script, Joined(*FLinesHelp));
    script += "';";
    script += kHelpTipCR;
    script += "</script>";
    script += kHelpTipCR;
    script += "<script> function " + n + "displayText() {";
    script += kHelpTipCR;
    if (!FImage->IsPictureEmpty()) {
        std::string img = "<img align=\"middle\" src=\"";
        AppendQuotedAttr(img, PublishPicture(*FImage));
        // Alone in the link the picture names it; beside a text it is decoration.
        img += Joined(*FLinesText).empty() ? "\" alt=\"Help\"" : "\" alt=\"\"";
        img += " border=\"0\">&nbsp;";
        script += "document.write('";
        AppendJSString(script, img);
        script += "');";
        script += kHelpTipCR;
    }
    script += "document.write('";
    AppendJSString(script, Joined(*FLinesText));
    script += "');";
    script += kHelpTipCR;
    script += "}";
    script += "</script>";
    script += kHelpTipCR;

    // Without a tab position of its own the link keeps its place in the
    // page's tab order, like any link.
    const std::string tab = FTabOrder < 0 ? " " : " tabindex=\"" + std::to_string(FTabOrder + 1) + "\" ";
    script += "<a" + tab + "id=\"" + n + "\" class=\"" + n + "helpLink\" href=\"#*\" onclick='showHelpTip(\"" + n +
              "\", event, " + n + "textToDisplay, true); return false;'><script>" + n + "displayText();</script></a>" +
              "<br><br>";

    auto div = TIWHTMLTag::CreateTag("div");
    div->Contents().AddText(style);
    div->Contents().AddText(script);
    TIWHTMLTag* input = div->Contents().AddTag("input");
    input->AddStringParam("type", "hidden");
    input->AddStringParam("name", n);
    input->AddStringParam("id", n + "_INPUT");
    return div;
}

}  // namespace qor
