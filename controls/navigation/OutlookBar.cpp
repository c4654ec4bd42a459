/*
 * Renders an outlook-style bar of button-headed panels and turns the browser's clicks back into
 * events. RenderHTML fills a script template with settings, appends one script function per panel
 * and captioned item, and adds a hidden field to which those functions write the clicked index. A
 * click returns either as a callback, which reads the field text that SetValue stored, or as a
 * submit, whose command Submit parses itself. Both paths update activePanel_, which later renders
 * and item callbacks rely on. Changes of items and panels travel up through OnUpdate and end in
 * Invalidate.
 */
#include "controls/navigation/OutlookBar.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <vector>

#include "controls/navigation/NavBarText.h"
#include "controls/navigation/NavKeys.h"
#include "foundation/Picture.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWImageList.h"
#include "platform/web/IWPageContext.h"
#include "platform/web/IWServerController.h"

namespace qor {

using navbartext::Html;

namespace {

// Swaps red and blue, since TColor keeps red in the low byte: 0xC7581E becomes 0x1E58C7. The
// luminance code and the BMP encoder call take this order.
std::uint32_t RGBOf(TColor c) {
    const auto v = static_cast<std::uint32_t>(ColorToRGB(c));
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// Every "outlookbar", in any letter case, becomes the bar's name.
std::string RenameTemplate(const std::string& text, const std::string& name) {
    // The word must stay in lower case, because only the template side is lowered before the
    // comparison. With the name "BAR1", "OutlookBar_start" becomes "BAR1_start".
    static constexpr std::string_view kWord = "outlookbar";
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // The length test comes first, so that the comparison never reads past the end of the
        // text.
        if (text.size() - i >= kWord.size() &&
            std::equal(kWord.begin(), kWord.end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                       [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
            // The name goes straight to the output and is not scanned again, so a name that itself
            // contains the word cannot loop.
            out += name;
            i += kWord.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

// A caption for a single-quoted script argument: HTML text with both quotes
// as entities, then escaped for the script string.
std::string CaptionArg(std::string_view caption) {
    std::string html;
    for (char c : HTMLText(caption)) {
        if (c == '"')
            html += "&quot;";
        else if (c == '\'')
            html += "&#39";
        else
            html += c;
    }
    // Script escaping comes last, so that the parsed script string gives back exactly the HTML
    // built above.
    return JSString(html);
}

// Relative luminance of a colour (0 black .. 1 white), as contrast
// guidelines define it.
double OutlookLuminance(TColor c) {
    const std::uint32_t v = RGBOf(c);
    // Turns an sRGB channel value of 0 to 255 into linear light, as the weights below apply to
    // linear values only.
    auto channel = [](std::uint32_t x) {
        const double s = x / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((v >> 16) & 0xFF) + 0.7152 * channel((v >> 8) & 0xFF) + 0.0722 * channel(v & 0xFF);
}

// The ratio does not depend on the order of the arguments. It is 1 for equal colours and 21 for
// black on white: (1 + 0.05) / (0 + 0.05).
double OutlookContrast(TColor a, TColor b) {
    const double x = OutlookLuminance(a), y = OutlookLuminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The hover colour of item captions, darkened (or lightened) in small steps
// until it reads on every background colour: a hover colour equal to the
// background would make the caption vanish under the pointer. A colour that
// reads already (contrast 3:1, as for large text) stays as it is.
TColor ReadableHoverColor(TColor hover, const std::vector<TColor>& backgrounds) {
    static constexpr double kMinContrast = 3.0;
    static constexpr int kSteps = 20;
    auto readable = [&](TColor c) {
        return std::all_of(backgrounds.begin(), backgrounds.end(),
                           [&](TColor b) { return OutlookContrast(c, b) >= kMinContrast; });
    };
    // Without a hover colour there is nothing to mix, so clNone passes through unchanged.
    if (hover == clNone) return hover;
    const std::uint32_t v = RGBOf(hover);
    // Shade k of 20 towards black or white, in whole numbers. A channel of 200 at k = 1 gives 200
    // * 19 / 20 = 190 darker, or 200 + 55 / 20 = 202 lighter; k = 20 gives pure black or white.
    auto mix = [&](int k, bool darker) {
        auto part = [&](int shift) {
            const int x = static_cast<int>((v >> shift) & 0xFF);
            return darker ? x * (kSteps - k) / kSteps : x + (255 - x) * k / kSteps;
        };
        return RGB(part(16), part(8), part(0));
    };
    // Step 0 is the hover colour itself, so a readable colour returns at once. After that the
    // nearest shade wins, the darker one when both read at the same step.
    for (int k = 0; k <= kSteps; ++k) {
        if (readable(mix(k, true))) return mix(k, true);
        if (readable(mix(k, false))) return mix(k, false);
    }
    // Reached only with two backgrounds for which no tried shade works; against a single
    // background black or white always reaches 3:1.
    return hover;
}

std::string FontName(const TIWFont& f, const TIWFont& fallback) {
    return f.FontName().empty() ? fallback.FontName() : f.FontName();
}

}  // namespace

// ---------------------------------------------------------------------------
// Items and panels

std::string TIWOutlookItem::DisplayName() const {
    return caption_.empty() ? "TIWOutlookItem" + std::to_string(Index()) : caption_;
}

// Creates an empty bitmap on the first call. The reference is valid until SetBitmap(nullptr), or
// Assign from an item without a bitmap, frees it.
TBitmap& TIWOutlookItem::Bitmap() {
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
    return *bitmap_;
}

// Null removes the picture. The item's own bitmap is accepted and not copied onto itself, but the
// change is still reported.
void TIWOutlookItem::SetBitmap(const TBitmap* v) {
    if (!v)
        bitmap_.reset();
    else if (v != bitmap_.get())
        Bitmap().Assign(*v);
    Changed();
}

void TIWOutlookItem::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TIWOutlookItem*>(&source);
    // The type is checked before any field is written, so a failed assignment leaves the item as
    // it was.
    if (!s) throw EInvalidCast("Invalid class typecast");
    if (s->bitmap_)
        Bitmap().Assign(*s->bitmap_);
    else
        bitmap_.reset();
    // The fields are written directly and not through the setters, so that these copies cause one
    // notification at the end and not one each.
    caption_ = s->caption_;
    hint_ = s->hint_;
    imageIndex_ = s->imageIndex_;
    tag_ = s->tag_;
    Changed();
}

// Reports every assignment, even of an equal value.
void TIWOutlookItem::SetCaption(std::string v) {
    caption_ = std::move(v);
    Changed();
}

void TIWOutlookItem::SetImageIndex(int v) {
    imageIndex_ = v;
    Changed();
}

TIWOutlookPanel::~TIWOutlookPanel() = default;

std::unique_ptr<TIWOutlookItems> TIWOutlookPanel::CreateItems() const {
    return std::make_unique<TIWOutlookItems>(const_cast<TIWOutlookPanel*>(this));
}

// The list is created on first use, also through a const panel, which is why the const is cast
// away here and in CreateItems.
TIWOutlookItems& TIWOutlookPanel::Items() const {
    if (!items_) {
        items_ = CreateItems();
        // A change of an item or of the list is a change of the panel.
        auto* self = const_cast<TIWOutlookPanel*>(this);
        // The callback keeps a plain pointer to this panel, so the panel must stay at its address
        // while the list can report changes.
        items_->OnUpdate = [self](TCollectionItem*) { self->Changed(); };
    }
    return *items_;
}

std::string TIWOutlookPanel::DisplayName() const {
    return caption_.empty() ? "TIWOutlookPanel" + std::to_string(Index()) : caption_;
}

void TIWOutlookPanel::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TIWOutlookPanel*>(&source);
    if (!s) throw EInvalidCast("Invalid class typecast");
    caption_ = s->caption_;
    imageIndex_ = s->imageIndex_;
    tag_ = s->tag_;
    // Items() on both sides creates a missing list, so a panel whose items were never touched
    // copies as an empty list.
    Items().Assign(s->Items());
    Changed();
}

void TIWOutlookPanel::SetCaption(std::string v) {
    caption_ = std::move(v);
    Changed();
}

void TIWOutlookPanel::SetImageIndex(int v) {
    imageIndex_ = v;
    Changed();
}

// ---------------------------------------------------------------------------
// TQorOutlookBar

TQorOutlookBar::TQorOutlookBar() {
    // OnChange is connected after the defaults are set, so these setters do not call Invalidate;
    // later font changes do.
    for (TIWFont* f : {&buttonFont_, &itemFont_}) {
        f->SetFontName("Arial");
        f->SetColor(clBlack);
        f->SetSize(10);
        f->OnChange = [this] { Invalidate(); };
    }
    SetRenderSize(true);
    SetWidth(360);
    SetHeight(120);
}

TQorOutlookBar::~TQorOutlookBar() = default;

std::unique_ptr<TIWOutlookPanels> TQorOutlookBar::CreatePanels() const { return std::make_unique<TIWOutlookPanels>(); }

// Created on first use like a panel's items. Every change below, whether of an item, a panel or
// the list, arrives here and invalidates the bar.
TIWOutlookPanels& TQorOutlookBar::Panels() const {
    if (!panels_) {
        panels_ = CreatePanels();
        auto* self = const_cast<TQorOutlookBar*>(this);
        panels_->OnUpdate = [self](TCollectionItem*) { self->Invalidate(); };
    }
    return *panels_;
}

void TQorOutlookBar::SetActivePanel(int v) {
    // With no panels every index throws, 0 included, so panels must be added before one is made
    // active.
    if (v < 0 || v >= Panels().Count()) throw Exception("Active panel index out of range");
    activePanel_ = v;
    Invalidate();
}

void TQorOutlookBar::SetButtonHeight(int v) {
    // The height must be positive because SettingsText subtracts it once per panel from the room
    // left for the content.
    if (v < 1) throw Exception("Value required > 0");
    Set(buttonHeight_, v);
}

void TQorOutlookBar::Notification(const TIWComponent& component) {
    // The image list is only borrowed. Dropping the pointer here keeps later renders from using a
    // destroyed list; ImageListBmp then returns an empty string.
    if (images_ == &component) {
        images_ = nullptr;
        Invalidate();
    }
}

std::string TQorOutlookBar::ImageListBmp(int index, TColor background) const {
    // These checks come before the controller lookup, so a bar that uses no image list renders
    // without a running server controller.
    if (!images_ || index < 0 || index >= images_->Count()) return {};
    TIWServerControllerBase* controller = GServerController();
    if (!controller) throw EInvalidOperation("No server controller is running.");
    // The encoder gets the colour the picture will lie on, or white when there is none.
    const std::string bytes =
        EncodeBmp(images_->GetBitmap(index), false, background == clNone ? 0xFFFFFF : RGBOf(background));
    const std::string path = controller->CacheFileWithContent("bmp", bytes);
    // Only the file name of the cached path goes into the URL; the server's directory stays out of
    // the page.
    return controller->GetUserCacheURL() + std::filesystem::path(path).filename().string();
}

std::string TQorOutlookBar::Htmlbmp(const TBitmap& bitmap) { return PublishPicture(bitmap, "bmp"); }

std::string TQorOutlookBar::ItemPictureURL(const TIWOutlookItem& item) const {
    // The order is URL, then image list, then own bitmap. An index of 0 or more decides the
    // matter: index 3 in a list of two pictures gives an empty string even when the item has a
    // bitmap.
    if (!item.BitmapURL().empty()) return item.BitmapURL();
    if (item.ImageIndex() >= 0) return ImageListBmp(item.ImageIndex(), color_);
    const TBitmap* own = item.OwnBitmap();
    return item.ImageIndex() == -1 && own ? Htmlbmp(*own) : std::string();
}

std::string TQorOutlookBar::SettingsText(TIWBaseHTMLComponentContext& AContext) const {
    const std::string& n = HTMLName();
    const TQVOBrowser browser = GetBrowserKind(AContext);
    const bool ie = browser == brIE;
    std::string s;
    // Each setting becomes a script variable prefixed with the bar's name, which keeps several
    // bars on one page apart. The value is written as it is, so text has to go through `str`,
    // which quotes and escapes it.
    auto set = [&](std::string_view var, const std::string& value) {
        s += n + "_" + std::string(var) + " = " + value + ";\r\n";
    };
    auto num = [&](std::string_view var, int v) { set(var, std::to_string(v)); };
    auto str = [&](std::string_view var, const std::string& v) { set(var, "'" + JSString(v) + "'"); };
    auto boolean = [&](std::string_view var, bool v) { set(var, v ? "true" : "false"); };
    // Removes one closing semicolon, so that gradients have the same form as the plain
    // "background:" values.
    auto strip = [](std::string g) {
        if (!g.empty() && g.back() == ';') g.pop_back();
        return g;
    };
    const int count = Panels().Count();
    // Height left for the open panel once all buttons and both borders are placed: a height of 400
    // with 3 buttons of 25 and a border of 1 leaves 400 - 75 - 2 = 323.
    const int content = Height() - count * buttonHeight_ - 2 * borderSize_;
    num("Height", Height());
    num("Width", Width());
    num("HeightContent", content);
    num("PanelHeight", content);
    num("ItemHeight", itemHeight_);
    num("ItemHeightDiv", itemHeight_ - 2);
    num("ActivePanel", activePanel_);
    num("ButtonHeight", buttonHeight_);
    num("ActiveItem", 0);
    // A bar without a colour is drawn in mid-grey. The hover check below uses the same value, so
    // it measures against what is really painted.
    const TColor back = color_ == clNone ? RGB(0x80, 0x80, 0x80) : color_;
    str("BackgroundColor", Html(back));
    str("PanelColor", colorTo_ == clNone
                          ? "background:" + Html(back)
                          : strip(GetGradientStyle(clNone, back, colorTo_, clNone, backDirection_, browser, true)));
    num("ButtonHeight", buttonHeight_);
    num("BorderSize", borderSize_);
    str("BorderColor", Html(borderColor_));
    str("ButtonColor", buttonColorTo_ == clNone ? "background:" + Html(buttonColor_)
                                                : strip(GetGradientStyle(clNone, buttonColor_, buttonColorTo_, clNone,
                                                                         buttonDirection_, browser, true)));
    str("ButtonFontFamily", FontName(buttonFont_, Font()));
    // Size 0 means that the control's own font decides, just as an empty font name does in
    // FontName.
    num("ButtonFontSize", buttonFont_.Size() == 0 ? Font().Size() : buttonFont_.Size());
    str("ButtonFontColor", Html(buttonFont_.Color()));
    boolean("ButtonFontBold", buttonFont_.Bold());
    boolean("ButtonFontItalic", buttonFont_.Italic());
    boolean("ButtonFontUnderline", buttonFont_.Underline());
    str("ButtonCSSStyle", "");
    num("tabScrollSpeed", openCloseSpeed_);
    str("LabelFontFamily", FontName(itemFont_, Font()));
    num("LabelFontSize", itemFont_.Size() == 0 ? Font().Size() : itemFont_.Size());
    str("LabelFontColor", Html(itemFont_.Color()));
    boolean("LabelFontBold", itemFont_.Bold());
    boolean("LabelFontItalic", itemFont_.Italic());
    boolean("LabelFontUnderline", itemFont_.Underline());
    str("LabelCSSStyle", "");
    std::vector<TColor> backgrounds{back};
    // A gradient runs between the two colours; both ends must read.
    if (colorTo_ != clNone) backgrounds.push_back(colorTo_);
    str("ColorOver", Html(ReadableHoverColor(hoverColor_, backgrounds)));
    str("ColorNormal", Html(itemFont_.Color()));
    num("ItemPicHeight", imageHeight_);
    num("ItemPicHeightDiv", imageHeight_);
    num("ItemPicHeightImg", imageHeight_ - 4);
    num("ItemPicWidth", imageWidth_);
    num("ItemPicWidthDiv", imageWidth_);
    num("ItemPicWidthImg", imageWidth_ - 4);
    num("ItemPicMargin", imageMargin_);
    num("ItemPicMarginDiv", imageMargin_ - 2);
    num("ItemSpacing", itemSpace_);
    num("ItemSpacingDiv", itemSpace_ - 2);
    num("LabelMargin", labelMargin_);
    num("LabelMarginDiv", labelMargin_ - 2);
    // What remains of the item's height for its caption: 80 - 10 spacing - 4 label margin - 32
    // picture - 4 picture margin = 30, and 28 for the Div variant.
    const int text = itemHeight_ - itemSpace_ - labelMargin_ - imageHeight_ - imageMargin_;
    num("HeightText", text);
    num("HeightTextDiv", text - 2);
    num("itemScrollSpeed", scrollSpeed_);
    // The arrow buttons read butpos, so it comes first.
    s += "var butpos = ''; \r";
    // These lines are script that runs in the browser: butpos gets a position only when the
    // script's `ns` is true, and otherwise stays empty.
    s += "if (ns){ \r";
    s += "  butpos = \"position:absolute;top:\"+document.getElementById('" + n +
         "').style.top+\"px;left:\"+document.getElementById('" + n + "').style.left+'px;'; \r";
    s += "}\r";
    // The result is a script expression, not a plain text: it closes its quote around butpos to
    // insert that variable. It therefore goes through `set`; `str` would escape the quotes and
    // break the expression.
    auto arrow = [&](std::string_view suffix, std::string_view ieGlyph, std::string_view glyph) {
        return "'<span id=\"" + n + std::string(suffix) + "\" onmouseover=\"" + n +
               "scrollMouseOver(this);\" onmouseout=\"" + n +
               "scrollMouseOut(this);\" style=\"-moz-box-sizing: border-box;-webkit-box-sizing: border-box;"
               "box-sizing:border-box;cursor:pointer;'+butpos+'height:16px;width:16px;background:" +
               Html(clBtnFace) +
               ";text-align:center;align:top;border-top: 1px solid buttonface; border-left:1px "
               "solid buttonface;border-bottom:1px solid buttonface; border-right:1px solid buttonface\";>" +
               (ie ? "<FONT face=\"Webdings\">" + std::string(ieGlyph) + "</FONT></span>"
                   : "<span style=\"font-size:7pt;\">" + std::string(glyph) + "</span></span>") +
               "'";
    };
    set("ScrollButtonUp", arrow("_ScrollUp", "5", "&#9650;"));
    set("ScrollButtonDown", arrow("_ScrollDown", "6", "&#9660;"));
    num("ScrollButtonHeight", 16);
    num("ScrollButtonWidth", 16);
    str("ImageBorderColor", Html(imageBorderColor_));
    num("numberOfPanels", count);
    s += n + "Items = new Array();";
    for (const TIWOutlookPanel& p : Panels())
        s += n + "Items[" + std::to_string(p.Index()) + "] = " + std::to_string(p.Items().Count()) + ";";
    return s;
}

std::string TQorOutlookBar::PanelScript(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    std::string panelCall, itemCall;
    // OnAsyncItemIndexClick alone also registers the panel callback, because an item click sends
    // only the item's index and the handler takes the panel from activePanel_.
    if (OnAsyncPanelChange || OnAsyncItemIndexClick) {
        RegisterAsync(AContext, "DoAsyncPanelChange", [this](TStringList& params) {
            // The clicked panel's index comes from the hidden field. Text that is no integer, or
            // an index out of range, throws before the event fires.
            SetActivePanel(StrToInt(clickedElement_));
            if (OnAsyncPanelChange) OnAsyncPanelChange(*this, params, Panels()[activePanel_]);
        });
        panelCall = AsyncCall("onPanelChange", "DoAsyncPanelChange") + "\r";
    }
    if (OnAsyncItemClick || OnAsyncItemIndexClick) {
        RegisterAsync(AContext, "DoAsyncItemClick", [this](TStringList& params) {
            const int i = StrToInt(clickedElement_);
            // A missing active panel ends the callback silently, while a bad item index throws.
            if (activePanel_ < 0 || activePanel_ >= Panels().Count()) return;
            TIWOutlookPanel& panel = Panels()[activePanel_];
            if (i < 0 || i >= panel.Items().Count())
                throw EListError("List index out of bounds (" + std::to_string(i) + ")");
            if (OnAsyncItemClick) OnAsyncItemClick(*this, params, panel, panel.Items()[i]);
            if (OnAsyncItemIndexClick) OnAsyncItemIndexClick(*this, params, activePanel_, i);
        });
        itemCall = AsyncCall("onItemClick", "DoAsyncItemClick") + "\r";
    }
    // A callback takes precedence: when one is registered for items, no item function submits the
    // form, even if the submit events are assigned too.
    const bool submitItems = (OnItemClick || OnItemIndexClick) && itemCall.empty();

    std::string s = n + "_start();";
    s += "function " + n +
         "scrollMouseOver(el) {el.style.borderTop='1px solid buttonhighlight';"
         "el.style.borderLeft='1px solid buttonhighlight';el.style.borderRight='1px solid buttonshadow';"
         "el.style.borderBottom='1px solid buttonshadow';}\r";
    s += "function " + n +
         "scrollMouseOut(el) {el.style.borderTop='1px solid buttonface';"
         "el.style.borderLeft='1px solid buttonface';el.style.borderRight='1px solid buttonface';"
         "el.style.borderBottom='1px solid buttonface';}\r";
    for (const TIWOutlookPanel& P : Panels()) {
        const std::string p = std::to_string(P.Index());
        // The panel's own script runs first, so a return in it skips the rest. The field must be
        // filled before the call that follows, since the callback reads the index from it.
        s += "function activepanel_" + n + "_" + p + "() {\r" + P.Script() + "document.getElementById(\"" + n +
             "_INPUT\").value = " + p + ";\r";
        if (!panelCall.empty())
            s += panelCall;
        else if (OnPanelChange)
            s += "return SubmitClick('" + n + "','CHANGE" + p + "#0','',getTopItem(),'false');\r";
        s += "}\r";
        std::string url = P.ImageURL();
        // A picture URL set on the panel wins over the image list. The button colour is the
        // background here, as the picture sits on the button.
        if (url.empty() && P.ImageIndex() >= 0) url = ImageListBmp(P.ImageIndex(), buttonColor_);
        const std::string picture =
            url.empty() ? std::string()
                        : "<img border=\"0\" src=\"" + HTMLAttr(url) + "\" alt=\"\" align=\"middle\">&nbsp;";
        s += "outlooktab_start('" + JSString(picture) + "','" + CaptionArg(P.Caption()) + "','JSCRIPT:activepanel_" +
             n + "_" + p + "()');\r";
        for (const TIWOutlookItem& it : P.Items()) {
            // Items without a caption are not shown, but the others keep their collection index:
            // captions "A", "" and "C" give functions ending in _0 and _2, which match the
            // server's items directly.
            if (it.Caption().empty()) continue;
            const std::string i = std::to_string(it.Index());
            // Writes the item index into the same hidden field the panel functions use, so the
            // field holds only the latest click. In a submit, panel 1 and item 3 travel as
            // "ITEMCLICK1#3".
            s += "function itemclick_" + n + "_" + p + "_" + i + "() {\r" + it.Script() + "document.getElementById(\"" +
                 n + "_INPUT\").value = " + i + ";\r";
            if (!itemCall.empty())
                s += itemCall;
            else if (submitItems)
                s += "  return SubmitClick('" + n + "','ITEMCLICK" + p + "#" + i + "','',getTopItem(),'false');\r";
            s += "}\r";
            const std::string image = ItemPictureURL(it);
            // The first argument tells the script whether there is a picture, "1" or "0".
            s += "outlooktab_additem('" + std::string(image.empty() ? "0" : "1") + "','" + CaptionArg(it.Caption()) +
                 "','" + JSString(it.Link()) + "','" + JSString(image) + "','" + JSString(HTMLText(it.Hint())) +
                 "','JScript:itemclick_" + n + "_" + p + "_" + i + "()');\r";
        }
        s += "outlooktab_end();\r";
    }
    return s;
}

std::unique_ptr<TIWHTMLTag> TQorOutlookBar::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    // Panels may have been removed since the last render. This must precede the settings and the
    // activation call, both of which write the index into the page.
    if (activePanel_ >= Panels().Count()) activePanel_ = 0;
    AddNavigationKeys(AContext);
    // Renaming comes before the settings and captions are inserted, so that only the template's
    // own text is changed and a caption such as "OutlookBar" stays intact.
    std::string text = RenameTemplate(LoadResourceText("QVOIWOUTLOOKBAR"), n);
    text = ReplaceTemplateTag(text, "SETTINGS", SettingsText(AContext));
    text += PanelScript(AContext);
    // Closes the script element, so the template has to leave it open for the panel script
    // appended above.
    text += n + "_end('" + (useTemplate_ ? "true" : "false") + "');" + n + "_ativateTab(" +
            std::to_string(activePanel_) + ",true);</script>";
    auto div = TIWHTMLTag::CreateTag("DIV");
    div->Contents().AddText(text);
    // The panel and item functions find this field by its id, while the browser posts it under the
    // bar's name.
    auto input = TIWHTMLTag::CreateTag("INPUT");
    input->AddStringParam("type", "hidden");
    input->AddStringParam("name", n);
    input->AddStringParam("id", n + "_INPUT");
    div->Contents().AddTagAsObject(std::move(input));
    return div;
}

// Adds only the id, the type and the common control properties; it writes no panels, items or
// settings into the answer.
std::unique_ptr<TIWXMLTag> TQorOutlookBar::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = TIWXMLTag::CreateTag("control");
    tag->AddStringParam("id", HTMLName());
    tag->AddStringParam("type", "TQOROUTLOOKBAR");
    RenderAsyncCommonProperties(AContext, *tag, acpAll);
    return tag;
}

// Keeps the posted text unparsed; the callbacks convert it, as only they know whether it is a
// panel or an item index.
void TQorOutlookBar::SetValue(const std::string& AValue) { clickedElement_ = AValue; }

void TQorOutlookBar::Submit(const std::string& AValue) {
    if (AValue.find("CHANGE") != std::string::npos) {
        // The command has to begin with the word, whose six characters are cut off: "CHANGE2#0"
        // leaves "2#0", and the text before the "#" gives panel 2.
        const std::string rest = AValue.size() > 6 ? AValue.substr(6) : std::string();
        const int p = StrToInt(rest.substr(0, rest.find('#')));
        // Unlike SetActivePanel, an index out of range is ignored here and no event fires.
        if (p < 0 || p >= Panels().Count()) return;
        activePanel_ = p;
        Invalidate();
        if (OnPanelChange) OnPanelChange(*this, Panels()[p]);
    } else if (AValue.find("ITEMCLICK") != std::string::npos) {
        // "ITEMCLICK1#3" leaves "1#3", which gives panel 1 and item 3. A command without "#" or
        // with a part that is no integer throws.
        const std::string rest = AValue.size() > 9 ? AValue.substr(9) : std::string();
        const std::size_t hash = rest.find('#');
        if (hash == std::string::npos) throw EConvertError("'" + rest + "' is not a valid integer value");
        const int p = StrToInt(rest.substr(0, hash));
        const int i = StrToInt(rest.substr(hash + 1));
        if (p < 0 || p >= Panels().Count()) return;
        // The panel becomes active before the item is checked, so a click on an item that no
        // longer exists still opens its panel but fires no event.
        activePanel_ = p;
        Invalidate();
        TIWOutlookPanel& panel = Panels()[p];
        if (i < 0 || i >= panel.Items().Count()) return;
        if (OnItemClick) OnItemClick(*this, panel, panel.Items()[i]);
        if (OnItemIndexClick) OnItemIndexClick(*this, p, i);
    }
}

}  // namespace qor
