/*
 * Implements a button with a drop-down grid of colour, image, font or custom items, and the item
 * list behind it. RenderHTML writes the script call that creates the button, then the popup from
 * DropDownHTML, which calls ItemHTML for each item, then hidden fields with the current selection.
 * On the way back SetValue parses the posted index and popup position, and Submit reports the
 * index to OnClick, so SetValue has to come first. FSelectedIndex, FTop and FLeft carry the state
 * from one render to the next. Changes to the item list reach the control through the list's owner
 * pointer.
 */
#include "controls/panels/Selector.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "controls/panels/Common.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWCompBase.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"
#include "platform/web/IWServerController.h"

namespace qor {

using namespace selector;

namespace {

constexpr std::string_view kSelectorScript = "/js/QVOIWADVSELECTOR.js";

// Runs from the static initialiser below and from the constructor, whichever comes first; the once
// flag makes the later calls do nothing. The flag is local to the function, so a selector built
// during the static initialisation of another source can use it already.
void RegisterSelectorScript() {
    static std::once_flag once;
    std::call_once(once, [] { AddInternalScript("IW_JS_QVOIWADVSELECTOR", kSelectorScript); });
}
[[maybe_unused]] const bool kScriptRegistered = (RegisterSelectorScript(), true);

std::string Q(std::string_view s) { return JSQuoted(s); }
std::string Bool(bool b) { return b ? "true" : "false"; }

[[noreturn]] void BadSelectorState() { throw EIWInvalidValue("The posted selector state is not valid."); }

// An empty or strictly integer position, clamped.
std::string Position(std::string_view s) {
    // Empty is kept apart from "0": with both positions empty RenderHTML leaves the popup closed,
    // while "0" opens it at the edge.
    if (s.empty()) return {};
    std::int64_t v = 0;
    if (!ParsePostedInt(s, INT32_MIN, INT32_MAX, v)) BadSelectorState();
    // Numbers beyond 32 bits or text that is no number have been refused above; a number that
    // merely exceeds the limits is pulled back to the nearest one. Writing it out again yields
    // plain decimal text, which RenderHTML can put into a script without quoting it.
    v = std::clamp<std::int64_t>(v, TQorAdvSelector::kMinPosition, TQorAdvSelector::kMaxPosition);
    return std::to_string(v);
}

// The words are passed to asi_popup as the item's type. Image items take the default branch.
const char* TypeWord(TQorItemType t) {
    switch (t) {
        case itColor:
            return "Color";
        case itCustom:
            return "Custom";
        case itFont:
            return "Font";
        default:
            return "Image";
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Items

namespace selector {

// Turns a Windows style path into one fit for a URL: "img\red.gif" becomes "img/red.gif".
std::string SlashesTurned(std::string_view fileName) {
    std::string s(fileName);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

std::string TQorPicture::ImageRef() const { return FFileName.empty() ? std::string() : SlashesTurned(FFileName); }

void TAdvSelectorItem::Assign(const TAdvSelectorItem& Source) {
    FColor = Source.FColor;
    FGlyph.Assign(Source.FGlyph);
    FName = Source.FName;
}

// The value handed to asi_popup when the item is picked. Which field supplies it depends on the
// type, so a value stored on a colour item, for instance, is not used here.
std::string TAdvSelectorItem::ClickValue() const {
    switch (FItemType) {
        case itColor:
            return ColorToHTML(FColor);
        case itCustom:
            return FValue;
        case itFont:
            return FText;
        default:
            return SlashesTurned(FGlyph.FileName());
    }
}

// Fills the hidden CV field during a render. It differs from ClickValue for font items alone,
// where it gives the Value, the font face that ItemHTML uses, instead of the displayed text.
std::string TAdvSelectorItem::RenderValue() const { return FItemType == itFont ? FValue : ClickValue(); }

TAdvSelectorItem* TAdvSelectorItems::Add() { return Insert(Count()); }

// An index equal to the count is allowed and appends, which is how Add works. The list owns the
// new item; since items are held by pointer, the returned address survives later inserts and ends
// with Clear or Assign.
TAdvSelectorItem* TAdvSelectorItems::Insert(int Index) {
    if (Index < 0 || Index > Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    auto it = FItems.insert(FItems.begin() + Index, std::make_unique<TAdvSelectorItem>());
    Update();
    return it->get();
}

void TAdvSelectorItems::Clear() {
    FItems.clear();
    Update();
}

TAdvSelectorItem& TAdvSelectorItems::operator[](int Index) {
    // Stricter than Insert: the index must name an existing item, so with three items 2 is the
    // last one accepted.
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return *FItems[Index];
}

const TAdvSelectorItem& TAdvSelectorItems::operator[](int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return *FItems[Index];
}

void TAdvSelectorItems::Assign(const TAdvSelectorItems& Source) {
    // Without this test a self-assignment would clear the list before copying from it.
    if (&Source == this) return;
    FItems.clear();
    // New items are made with the copy constructor, not with TAdvSelectorItem::Assign, which takes
    // over just colour, glyph and name. Pointers to the former items of this list are invalid from
    // here on.
    for (const auto& item : Source.FItems) FItems.push_back(std::make_unique<TAdvSelectorItem>(*item));
    Update();
}

void TAdvSelectorItems::Update() {
    // A list may have no owner; changing it then redraws nothing.
    if (FOwner) FOwner->Invalidate();
}

}  // namespace selector

// ---------------------------------------------------------------------------
// TQorAdvSelector

TQorAdvSelector::TQorAdvSelector()
    : FClientEvent(std::make_unique<TStringList>()),
      FItems(std::make_unique<TAdvSelectorItems>(this)),
      FDropDownImage(std::make_unique<TIPicture>()) {
    Font().SetFontName("Arial");
    Font().SetSize(10);
    Font().SetColor(clBlack);
    SetRenderSize(true);
    SetBounds(0, 0, 65, 24);
    RegisterSelectorScript();
}

TQorAdvSelector::~TQorAdvSelector() = default;

void TQorAdvSelector::SetText(std::string v) {
    FText = std::move(v);
    Invalidate();
}

void TQorAdvSelector::SetGlyph(const TQorPicture& v) {
    FGlyph.Assign(v);
    Invalidate();
}

void TQorAdvSelector::SetClientEvent(const TStringList& v) {
    FClientEvent->Assign(v);
    Invalidate();
}

void TQorAdvSelector::SetDropDownImage(const TIPicture& v) {
    FDropDownImage->Assign(v);
    Invalidate();
}

void TQorAdvSelector::SetShowDropDownButton(bool v) {
    FShowDropDownButton = v;
    Invalidate();
}

// Picks the button's look in a fixed order: the URL, then the stored picture, then a small arrow
// character. The stored picture is written to a new cache file on each call, so each render that
// uses it makes another file, and it needs a running server controller.
std::string TQorAdvSelector::DropDownButtonContent() {
    // The arrow is the button's look: the button tells what it does.
    if (!FDropDownImageURL.empty()) return "<img src='" + HTMLAttr(FDropDownImageURL) + "' alt=''>";
    if (FDropDownImage->IsPictureEmpty()) return "<span style='font-size:7pt;'>&#9660;</span>";
    TIWServerControllerBase* controller = GServerController();
    if (!controller) throw EInvalidOperation("No server controller is running.");
    // The extension has to match the data that is saved: GIF pictures keep theirs, other pictures
    // are named jpg.
    const std::string path = controller->NewCacheFile(FDropDownImage->IsGIF() ? "gif" : "jpg");
    FDropDownImage->SaveToFile(path);
    // The path is a place on the server's disk, so just its last part is joined to the cache URL.
    return "<img src='" + HTMLAttr(GetCacheURL(this) + std::filesystem::path(path).filename().string()) + "' alt=''>";
}

// Builds one item as a focusable DIV that carries the event handlers, with an inner table for
// glyph and text. Values inside the handlers are quoted twice: first as JavaScript strings by Q,
// then as an attribute by HTMLAttr. Leaving out the second step would let the script's quotes end
// the attribute.
std::string TQorAdvSelector::ItemHTML(int Index, bool ie, const std::string& clickTarget, bool async) const {
    const std::string& n = HTMLName();
    const TAdvSelectorItem& item = (*FItems)[Index];
    const TAdvSelectorDropDown& d = FDropDown;
    const bool selected = Index == FSelectedIndex;
    int width = d.ItemWidth, height = d.ItemHeight;
    // The border class written by RenderHTML pads the DIV by the glyph margins, and browsers other
    // than IE are taken to add padding outside the width. An ItemWidth of 100 with a margin of 3
    // becomes 94, and 94 + 2 * 3 fills 100 again.
    if (!ie) {
        width -= 2 * d.GlyphMarginX;
        height -= 2 * d.GlyphMarginY;
    }
    // A full item spans the grid and replaces the width worked out above, margins included: 4
    // columns of 20 give 4 * 22 - 1 = 87.
    if (item.Size() == isFull) width = d.Columns * (d.ItemWidth + 2) - 1;
    const std::string glyph = SlashesTurned(item.Glyph().FileName());
    const std::string colorText = ColorToHTML(item.Color());
    std::string unread;
    // Chooses the text that matches the type: the colour, the glyph path or the item text. It is
    // used solely as an argument of asi_popup below.
    switch (item.ItemType()) {
        case itColor:
            unread = colorText;
            break;
        case itImage:
            unread = glyph;
            break;
        default:
            unread = item.Text();
            break;
    }
    std::string style;
    if (selected)
        style = "background:" + ColorToHTML(d.SelectionColor) + ";border:1px solid " +
                ColorToHTML(d.SelectionBorderColor) + ";";
    style += "position:relative;top:0px;left:0px;width:" + std::to_string(width) +
             "px;height:" + std::to_string(height) + "px;";
    // The arguments are matched by position, so their order must stay in step with the function in
    // the script file. The control's cef function runs after asi_popup and therefore reads the
    // hidden fields as that call leaves them.
    std::string down = "asi_popup(window[" + Q(n + "IWCL") + "]," + Bool(async) + ",event," + Q(n) + ",\"itemclick\"," +
                       Bool(d.AllowDrag) + "," + Q(n) + ",this," + Q(ColorToHTML(d.SelectionColor)) + "," +
                       Q(item.Text()) + "," + Q(colorText) + "," + Bool(FShowSelectedColor) + "," +
                       Bool(FShowSelectedItem) + "," + Bool(FShowSelectedText) + "," + Q(unread) + "," +
                       Q(TypeWord(item.ItemType())) + "," + Q(glyph) + "," + Q(clickTarget) + "," + Q(item.Text()) +
                       "," + Q(item.ClickValue()) + ");" + n + "cef(" + Q(n) + ");";
    // Each item is a button to the keyboard (Tab or the arrows reach it,
    // Enter and Space pick it), named by its text or hint; a colour swatch
    // without either by its colour.
    const std::string name =
        item.ItemType() == itColor && item.Hint().empty() && item.Text().empty() ? colorText : std::string();
    std::string s =
        "<div class=\"" + n + "border " + std::string(kPanelKeyClass) + "\" title=\"" + HTMLAttr(item.Hint()) +
        "\" id=\"" + n + std::to_string(Index) + "\" tabindex=\"0\" role=\"button\"" +
        (name.empty() ? std::string() : " aria-label=\"" + HTMLAttr(name) + "\"") + " onkeydown=\"" +
        HTMLAttr("return asi_itemkey(event,this," + Q(n) + ");") + "\" style=\"" + style + "\" onmouseover=\"" +
        HTMLAttr("asi_me(event," + Q(n) + ",\"or\",this," + Q(ColorToHTML(d.HoverColor)) + "," + Q(n) + ")") +
        "\" onmouseout=\"" +
        HTMLAttr("asi_me(event," + Q(n) + ",\"ot\",this," + Q(ColorToHTML(d.SelectionColor)) + "," + Q(n) + ")") +
        "\" onmousedown=\"" + HTMLAttr(down) + "\">";
    const TIWFont& f = Font();
    std::string ts = d.GlyphPosition == gpAboveText ? "text-align:center;" : "";
    // The table is kept smaller than its DIV. In the example of width 94 and margin 3 it gets 94 -
    // 6 - 2 = 86; an ItemHeight of 24 with a vertical margin of 2 gives 24 - 4 - 2 = 18.
    ts += "font-family:" + f.FontName() + ";font-size:" + std::to_string(f.Size()) +
          "pt;color:" + ColorToHTML(f.Color()) +
          ";position:relative;top:0px;left:0px;width:" + std::to_string(width - 2 * d.GlyphMarginX - 2) +
          "px;height:" + std::to_string(d.ItemHeight - 2 * d.GlyphMarginY - 2) + "px;";
    s += "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" style=\"" + HTMLAttr(ts) + "\"><tr>";
    // A colour item gets its swatch even without a glyph file. With gpAboveText the row is closed
    // after the picture, which puts the text in a row of its own below.
    if (!glyph.empty() || item.ItemType() == itColor) {
        s += "<td align=\"center\"";
        if (d.GlyphPosition == gpBeforeText) s += " width=\"" + std::to_string(d.GlyphWidth) + "\"";
        s += ">";
        if (item.ItemType() == itColor)
            s += "<div class=\"" + n + "color\" style=\"background:" + colorText + ";border:1px solid silver;\"></div>";
        else
            s += "<img src=\"" + HTMLAttr(glyph) + "\" alt=\"\" class=\"" + n + "color\">";
        s += "</td>";
        if (d.GlyphPosition == gpAboveText) s += "</tr><tr>";
    }
    s += "<td";
    if (item.ItemType() == itColor || d.GlyphPosition == gpAboveText) s += " align=\"center\"";
    s += ">";
    // Item texts are the page author's markup (entities for symbols).
    std::string text = item.Text().empty() ? std::string() : "&nbsp;" + item.Text() + "&nbsp;";
    // A font item shows its text in the font it offers: the Value is the face, the Text is what is
    // read.
    if (item.ItemType() == itFont && !item.Text().empty())
        text = "<font face=\"" + HTMLAttr(item.Value()) + "\">" + text + "</font>";
    // The trailing space entity keeps the cell from being empty when the item has no text.
    s += text + "&nbsp;</td></tr></table></div>";
    return s;
}

// Returns the popup with its outer DIV still open. RenderHTML adds the hidden fields inside it and
// then writes the closing tag, so a change to one of the two methods has to respect the other.
std::string TQorAdvSelector::DropDownHTML(TIWBaseHTMLComponentContext& AContext, bool async,
                                          const std::string& clickTarget) const {
    const std::string& n = HTMLName();
    const TAdvSelectorDropDown& d = FDropDown;
    const bool ie = IsIEBrowser(AContext);
    // With 0 columns the wrap test in the loop below would be met before the first item, and with
    // a negative number it would never be met, so one column is the least.
    const int columns = std::max(1, d.Columns);
    std::string gradient;
    if (d.BackColor != clNone || d.BackColorTo != clNone)
        gradient =
            GetGradientStyle(d.BackColor, d.BackColor, d.BackColorTo, clNone, d.GradientDirection, AContext, true);
    // The popup starts out hidden. Its width allows 2 pixels per column and 9 more for the frame:
    // 4 columns of 20 give 80 + 8 + 9 = 97.
    std::string s = "<div id=\"" + n +
                    "popup\" style=\"cursor:pointer;cursor:default;background:" + ColorToHTML(d.BackColor) + ";" +
                    gradient + "display:none;border:1px solid black;padding:2px;width:" +
                    std::to_string(d.ItemWidth * columns + columns * 2 + 9) + "px;position:absolute;z-index:3001;\">";
    // Two bars are written for a popup that can be dragged: dragdiv1 for the docked state, and
    // dragdiv2, hidden at first, with a close button for the detached one. Both start a drag on
    // mouse down, and the script at the end of RenderHTML swaps them when a position is known.
    if (d.AllowDrag) {
        std::string caption;
        if (d.CaptionColor != clNone && d.CaptionColorTo != clNone)
            caption = GetGradientStyle(d.CaptionColor, d.CaptionColor, d.CaptionColorTo, clNone,
                                       d.CaptionGradientDirection, AContext, true);
        // The style attribute is left open on purpose; each branch below may add to it and then
        // closes both the attribute and the tag.
        std::string grip = "<div style=\"width:30px;height:7px;overflow:hidden;margin:0 auto;";
        if (d.CaptionDragGripGlyph.FileName().empty()) {
            if (d.CaptionDragGripColor != clNone) grip += "background:" + ColorToHTML(d.CaptionDragGripColor) + ";";
            grip += "\"></div>";
        } else {
            grip += "\"><img src=\"" + HTMLAttr(SlashesTurned(d.CaptionDragGripGlyph.FileName())) +
                    "\" alt=\"\" ondragstart=\"return ASI_cancelEvent();\"></div>";
        }
        // The quotes are written as entities by hand because this text goes into the tags without
        // passing through HTMLAttr.
        const std::string drag = " onmousedown=\"ASIStartDrag(&quot;" + n + "&quot;,event);\"";
        const std::string fore = ColorToHTML(d.CaptionForeColor);
        const std::string captionText = "font-weight:bold;font-family:" + HTMLAttr(Font().FontName()) +
                                        ";font-size:" + std::to_string(Font().Size()) + "pt;color:" + fore + ";";
        // The docked bar shows the caption too, beside its grip: a drop-down
        // says what it offers before it is dragged away.
        if (d.CaptionText.empty()) {
            s += "<div id=\"" + n + "dragdiv1\" style=\"" + caption +
                 "cursor:pointer;cursor:move;height:7px;width:100%;\"" + drag +
                 "><table cellspacing=\"0\" cellpadding=\"0\" border=\"0\" align=\"center\" width=\"100%\" "
                 "height=\"100%\"><tr><td align=\"center\">" +
                 grip + "</td></tr></table></div>";
        } else {
            s += "<div id=\"" + n + "dragdiv1\" style=\"" + caption + "cursor:pointer;cursor:move;width:100%;\"" +
                 drag +
                 "><table cellspacing=\"0\" cellpadding=\"1\" border=\"0\" width=\"100%\"><tr><td "
                 "style=\"" +
                 captionText + "white-space:nowrap;\">&nbsp;" + HTMLText(d.CaptionText) +
                 "</td><td align=\"right\" style=\"width:34px;\">" + grip + "</td></tr></table></div>";
        }
        s += "<div id=\"" + n + "dragdiv2\" style=\"cursor:pointer;cursor:move;width:100%;display:none;\"" + drag +
             "><table cellspacing=\"0\" cellpadding=\"0\" border=\"0\" style=\"" + caption +
             "overflow:hidden;width:100%;\"><tr><td width=\"100%\" style=\"" + captionText +
             "white-space:nowrap;\">&nbsp;" + HTMLText(d.CaptionText) +
             "</td><td align=\"right\" style=\"cursor:pointer;\" id=\"" + n + "close\" aria-label=\"Close\"" +
             PanelKeyAttributes("this.click()") + " onclick=\"" +
             HTMLAttr("asi_popup(window[" + Q(n + "IWCL") + "]," + Bool(async) + ",null," + Q(n) +
                      ",\"captionclose\"," + Bool(d.AllowDrag) + "," + Q(n) + ");") +
             "\"><font face=\"Arial\" size=\"2\" color=\"" + fore + "\"><b>X</b>&nbsp;</font></td></tr></table></div>";
    }
    s += "<div style=\"width:100%;height:" + std::string(ie ? "2" : "8") + "px;overflow:hidden;\"></div>";
    s += "<table border=\"0\" cellpadding=\"0\" cellspacing=\"2\"><tr>";
    int column = 0;
    for (int i = 0; i < FItems->Count(); ++i) {
        // Tested before a cell is written, so a row that is exactly filled by the last item opens
        // no empty row after it: 6 normal items in 3 columns make 2 rows.
        if (column == columns) {
            s += "</tr><tr>";
            column = 0;
        }
        const bool full = (*FItems)[i].Size() == isFull;
        s += "<td class=\"" + n + "td\"";
        if (full) s += " colspan=\"" + std::to_string(columns * 2) + "\"";
        s += ">" + ItemHTML(i, ie, clickTarget, async) + "</td>";
        if (full)
            s += "</tr><tr>";
        else
            ++column;
    }
    s += "</tr></table>";
    return s;
}

std::unique_ptr<TIWHTMLTag> TQorAdvSelector::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    const bool async = static_cast<bool>(OnAsyncClick);
    // Registered under the name that AsyncCall uses further down; the two must match. The index is
    // read when the callback runs, not when the page is rendered, and the handler is tested again
    // because it may have been removed in between.
    RegisterAsync(AContext, "DoAsyncClick", [this](TStringList& params) {
        if (OnAsyncClick) OnAsyncClick(*this, params, FSelectedIndex);
    });
    if (!AContext.IsPartialUpdate()) AContext.AddScriptFile(kSelectorScript);
    AddPanelKeyboardSupport(AContext);
    // Stays empty without an OnClick handler. The same value goes to asi_Create and to the
    // asi_popup call of each item.
    const std::string clickTarget = OnClick ? n : std::string();
    const TAdvSelectorDropDown& d = FDropDown;

    // The selected item; an index outside the items selects nothing.
    std::string cv, ct, colorBox, picture;
    if (ValidIndex()) {
        const TAdvSelectorItem& item = (*FItems)[FSelectedIndex];
        cv = item.RenderValue();
        ct = item.Text();
        // This replaces the control's own text for good, not just for this render. It has to
        // happen before the argument list below reads FText.
        if (FShowSelectedText) SetText(item.Text());
        if (FShowSelectedColor && item.ItemType() == itColor)
            colorBox = "<div class='" + n + "color' style='background:" + ColorToHTML(item.Color()) +
                       ";border:1px solid gray;'></div>";
        else if (FShowSelectedItem && item.ItemType() != itColor && !item.Glyph().FileName().empty())
            // The picture stands for the selected item, often without its text.
            picture = "<img src='" + HTMLAttr(SlashesTurned(item.Glyph().FileName())) + "' alt='" +
                      HTMLAttr(item.Text()) + "' align='absmiddle'>";
    }
    // The control's own glyph steps in when the selected item supplied no picture. That includes a
    // selected colour, so a colour box and this glyph can be passed on together.
    if (picture.empty() && !FGlyph.FileName().empty())
        picture = "<img src='" + HTMLAttr(SlashesTurned(FGlyph.FileName())) + "' alt='' align='absmiddle'>";

    // These tables are indexed by the numeric value of the enums, without a range check. Their
    // order must follow the declarations, and a new enum value needs an entry at its own place.
    static constexpr const char* kAlign[] = {"center", "left", "right"};
    static constexpr const char* kVAlign[] = {"bottom", "middle", "top"};
    static constexpr const char* kImagePos[] = {"BeforeText", "AfterText", "AboveText", "BelowText"};
    const TIWFont& f = Font();
    const std::string family = f.FontFamily().empty() ? f.FontName() : f.FontFamily();
    std::string fs = "font-family:" + family + ";font-size:" + std::to_string(f.Size()) + "pt;";
    if (f.Bold()) fs += "font-weight:bold;";
    if (f.Italic()) fs += "font-style:italic;";
    fs += "color:" + ColorToHTML(f.Color()) + ";";
    const TQVOBrowser browser = GetBrowserKind(AContext);
    const auto grad = [&](TColor from, TColor to, TQorGradientDirection dir) {
        return GetGradientStyle(from, from, to, clNone, dir, browser, false);
    };
    const auto dirDigit = [](TQorGradientDirection dir) { return std::string(dir == gdHorizontal ? "1" : "0"); };

    // The class names contain the HTML name, so each selector has its own sizes; ItemHTML uses the
    // same two names. CSS takes the vertical padding first, hence GlyphMarginY before
    // GlyphMarginX.
    std::string out = "<style>." + n + "border { overflow: hidden; padding: " + std::to_string(d.GlyphMarginY) + "px " +
                      std::to_string(d.GlyphMarginX) + "px; }\r." + n +
                      "color { height: " + std::to_string(d.GlyphHeight) +
                      "px; width: " + std::to_string(d.GlyphWidth) +
                      "px; position:relative;top:1px;left:1px; overflow: hidden; }\r</style>\r";
    // The arguments of asi_Create in the order it expects them; inserting or moving one shifts the
    // meaning of those after it. Texts pass through Q, while booleans go out as bare literals.
    const std::vector<std::string> args = {
        Q(QVOBrowserName(browser)), Q(grad(FBackColor, FBackColorTo, FBackDir)),
        Q(grad(FHotColor, FHotColorTo, FHotDir)), Q(grad(FDownColor, FDownColorTo, FDownDir)), Bool(async), Q(FText),
        Q(picture), Q(fs), Q(ColorToHTML(FBackColor)), Q(ColorToHTML(FBackColorTo)), Q(dirDigit(FBackDir)),
        Q(ColorToHTML(FHotColor)), Q(ColorToHTML(FHotColorTo)), Q(dirDigit(FHotDir)), Q(ColorToHTML(FHotBorderColor)),
        Q(ColorToHTML(FDownColor)), Q(ColorToHTML(FDownColorTo)), Q(dirDigit(FDownDir)),
        Q(ColorToHTML(FDownBorderColor)), Q(kAlign[FAlignment]), Q(std::to_string(Width())),
        Q(std::to_string(Height())), Q(clickTarget), Q(n), Q(std::to_string(FBorderWidth)), Q("solid"),
        Q(ColorToHTML(FBorderColor)), Q(kImagePos[FImagePosition]), Q(kVAlign[FVerticalAlignment]), Q(n), Q(n),
        Bool(FShowDropDownButton), Bool(d.AllowDrag), Q(StringReplace(Hint(), "\"", "&quot;", rfReplaceAll)),
        Q(colorBox), Q(DropDownButtonContent()),
        // No text: the hint or the drop-down's caption names the button.
        Q(!FText.empty()    ? std::string()
          : !Hint().empty() ? Hint()
                            : d.CaptionText)};
    // Both variables are page globals that the next selector overwrites, so they are set directly
    // before the asi_Create call they belong to.
    out += "<script>\rvar asGenerator = " + Q(kGenerator) + ";\rvar asHeight = " + Q(std::to_string(Height())) +
           ";\rasi_Create(";
    for (std::size_t i = 0; i < args.size(); ++i) out += (i ? "," : "") + args[i];
    out += ");\r</script>\r";
    // Wraps the ClientEvent lines in a function that the items call on mouse down. The lines can
    // use val, txt and idx, read from the hidden fields, and they are inserted unchanged, so they
    // must be valid JavaScript.
    out += "<script>\rfunction " + n +
           "cef(id) {\r"
           "var val = document.getElementById(id + \"CV\").value;\r"
           "var txt = document.getElementById(id + \"CT\").value;\r"
           "var idx = document.getElementById(id + \"SI\").value;\r";
    for (const std::string& line : *FClientEvent) out += line + "\r";
    out += "}\r</script>\r";
    // Written even without an asynchronous handler, then with an empty body, so that the function
    // name exists on the page in both cases.
    out += "<script>\rfunction " + n + "asyncClick() {\r";
    if (async) out += AsyncCall("onClick", "DoAsyncClick") + "\r";
    out += "}\r</script>\r";
    out += DropDownHTML(AContext, async, clickTarget);
    const auto hidden = [&](const std::string& id, const std::string& value) {
        out += "<input type=\"hidden\" id=\"" + id + "\" name=\"" + id + "\" value=\"" + HTMLAttr(value) + "\">";
    };
    // An index that no longer fits the items is sent as -1, together with the empty value and text
    // left from above.
    hidden(n + "SI", std::to_string(ValidIndex() ? FSelectedIndex : -1));
    hidden(n + "CV", cv);
    hidden(n + "CT", ct);
    // Without dragging there is no position to remember, so client code must not count on these
    // two fields being there.
    if (d.AllowDrag) {
        hidden(n + "SST", FTop);
        hidden(n + "SSL", FLeft);
    }
    // Closes the popup DIV that DropDownHTML left open.
    out += "</div>";

    auto div = TIWHTMLTag::CreateTag("DIV");
    div->Contents().AddText(out);
    TIWHTMLTag* input = div->Contents().AddTag("INPUT");
    input->AddStringParam("type", "hidden");
    input->AddStringParam("name", n);
    input->AddStringParam("id", n + "_INPUT");
    // Reopens a popup at its last position, with the detached bar in place of the docked one. The
    // script runs as soon as it is read and uses the popup element at once, so it must follow the
    // markup. If one coordinate is empty, that side is simply not set.
    if (!FTop.empty() || !FLeft.empty()) {
        std::string js = "<script>\r(function () {\rvar p = document.getElementById(" + Q(n + "popup") +
                         ");\rp.style.display = \"\";\r"
                         "var d1 = document.getElementById(" +
                         Q(n + "dragdiv1") + "), d2 = document.getElementById(" + Q(n + "dragdiv2") +
                         ");\rif (d1) d1.style.display = \"none\";\rif (d2) d2.style.display = \"\";\r";
        if (!FTop.empty()) js += "p.style.top = \"" + FTop + "px\";\r";
        if (!FLeft.empty()) js += "p.style.left = \"" + FLeft + "px\";\r";
        js += "})();\r</script>\r";
        div->Contents().AddText(js);
    }
    return div;
}

// Sends the id, the type and the common properties; the popup, its items and the hidden fields are
// not written again here.
std::unique_ptr<TIWXMLTag> TQorAdvSelector::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = TIWXMLTag::CreateTag("control");
    tag->AddStringParam("id", HTMLName());
    tag->AddStringParam("type", "TQORADVSELECTOR");
    RenderAsyncCommonProperties(AContext, *tag);
    return tag;
}

// Reads "index^top^left^", where each part counts only if a '^' follows it. "2^100^40^" selects
// item 2 at top 100 and left 40; "2^100^40" takes the index and the top but keeps the former left;
// "2^" changes the index alone.
void TQorAdvSelector::SetValue(const std::string& AValue) {
    const std::string_view v = AValue;
    const std::size_t c1 = v.find('^');
    // Text without a separator, the empty string included, leaves selection and position as they
    // were.
    if (c1 == std::string_view::npos) return;
    std::int64_t index = 0;
    if (!ParsePostedInt(v.substr(0, c1), INT32_MIN, INT32_MAX, index)) BadSelectorState();
    const std::size_t c2 = v.find('^', c1 + 1);
    // The new position is collected in local variables and stored at the very end, so a part that
    // fails to parse throws before the selection or the position has changed.
    std::string top = FTop, left = FLeft;
    if (c2 != std::string_view::npos) {
        top = Position(v.substr(c1 + 1, c2 - c1 - 1));
        const std::size_t c3 = v.find('^', c2 + 1);
        if (c3 != std::string_view::npos) left = Position(v.substr(c2 + 1, c3 - c2 - 1));
    }
    // An index outside the items selects nothing.
    FSelectedIndex = index >= 0 && index < FItems->Count() ? static_cast<int>(index) : -1;
    FTop = std::move(top);
    FLeft = std::move(left);
}

// Ignores its argument and reports the index that SetValue stored, which is -1 when nothing is
// selected, so handlers must cope with that. A disabled selector raises no event.
void TQorAdvSelector::Submit(const std::string&) {
    if (OnClick && Enabled()) OnClick(*this, FSelectedIndex);
}

}  // namespace qor
