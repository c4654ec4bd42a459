/*
 * Renders the side bar as HTML plus script and takes its state back from the browser. RenderHTML
 * repairs the panel positions, then writes a script object with the settings, the hidden state
 * fields and the calls that build the panels in page order. SetValue applies the state string that
 * comes back, and Submit turns a click message into a server event. Two numberings run side by
 * side: Position is a panel's place on the page, Index its place in the collection. Edits to items
 * and panels climb through OnUpdate callbacks until the bar invalidates itself.
 */
#include "controls/navigation/IWSideNavBar.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "controls/navigation/NavBarText.h"
#include "controls/navigation/NavKeys.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWImageList.h"
#include "platform/web/IWPageContext.h"

namespace qor {

using namespace navbartext;

namespace {

constexpr std::string_view kSideNavBarScript = "/js/QVOIWSIDENAVBAR.js";

}  // namespace

// ---------------------------------------------------------------------------
// TQorPicture

void TQorPicture::Assign(const TPersistent& source) {
    // A source of another type is ignored and leaves the picture as it was.
    if (const auto* p = dynamic_cast<const TQorPicture*>(&source)) {
        fileName_ = p->fileName_;
        imageIndex_ = p->imageIndex_;
    }
}

// A file name wins over the image index. An index outside the list, or no list at all, gives an
// empty string, which callers take as no picture.
std::string TQorPicture::ImageRef(const TIWControl*, const TImageList* Images) const {
    if (!fileName_.empty()) return Slashes(fileName_);
    if (Images && imageIndex_ >= 0 && imageIndex_ < Images->Count()) return Images->ExtractImageURL(imageIndex_);
    return {};
}

// Looks at the file name alone, so a background picture set only by image index yields an empty
// URL.
std::string PictureFileURL(const TQorPicture& picture) { return Slashes(picture.FileName()); }

// ---------------------------------------------------------------------------
// Sub-objects

TSideNavBarButton::TSideNavBarButton() {}

// Supplies the signature line, with a comment on the arguments, for a client event handler. An
// unknown name leaves Result untouched. The parameter names match those of the generated functions
// around the handler code, so a change here has to be made in the script writers below as well.
void TSideNavBarClientEvents::GetJSFunction(std::string_view PropName, std::string& Result) const {
    static constexpr std::string_view kItem =
        ",pnlIndex,itmIndex) // obj = SideNavBar object, pnlIndex = Panel "
        "index, itmIndex = Item Index";
    if (PropName == "ItemClick")
        Result = "ItemClick(obj" + std::string(kItem);
    else if (PropName == "ItemCollapse")
        Result = "ItemCollapse(obj" + std::string(kItem);
    else if (PropName == "ItemExpand")
        Result = "ItemExpand(obj" + std::string(kItem);
    else if (PropName == "PanelChange")
        Result =
            "PanelChange(obj,pnlFrom,pnlTo) // obj = SideNavBar object, pnlFrom = Position from, pnlTo = "
            "Position To";
    else if (PropName == "PanelClose")
        Result = "PanelClose(obj,pnlIndex) // obj = SideNavBar object, pnlIndex = Panel index";
    else if (PropName == "PanelOpen")
        Result = "PanelOpen(obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight,srvrIndex) // obj = SideNavBar object";
    else if (PropName == "PanelUpdate")
        Result =
            "PanelUpdate(obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight,srvrIndex,ctrlVisibility) // obj = "
            "SideNavBar object";
}

// ---------------------------------------------------------------------------
// Items and panels

TSideNavBarItem::TSideNavBarItem() = default;

std::string TSideNavBarItem::DisplayName() const {
    // The fallback uses the zero-based index, so the first item without a caption reads "Item 0".
    return caption_.empty() ? "Item " + std::to_string(Index()) : caption_;
}

void TSideNavBarItem::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TSideNavBarItem*>(&source);
    if (!s) return;
    // The fields are copied directly instead of through the setters, so the whole copy ends in the
    // single Changed() at the bottom.
    caption_ = s->caption_;
    glyph_.Assign(s->glyph_);
    hint_ = s->hint_;
    isDivider_ = s->isDivider_;
    isExpanded_ = s->isExpanded_;
    level_ = s->level_;
    name_ = s->name_;
    link_ = s->link_;
    script_ = s->script_;
    tag_ = s->tag_;
    target_ = s->target_;
    Changed();
}

TSideNavBarItem& TSideNavBarItems::Add() {
    TSideNavBarItem& item = TOwnedCollection::Add();
    // The index is known only once the base class has added the item, so the caption is set
    // afterwards.
    item.SetCaption("Item " + std::to_string(item.Index()));
    return item;
}

TSideNavBarPanel::TSideNavBarPanel() {
    // Passes an item's edit on as an edit of the panel, which in turn reaches the bar through the
    // panel collection's OnUpdate. The lambda captures this, so the panel has to stay at its
    // address while the callback is set.
    items_.OnUpdate = [this](TCollectionItem*) { Changed(); };
}

std::string TSideNavBarPanel::DisplayName() const {
    return caption_.empty() ? "Panel" + std::to_string(Index()) : caption_;
}

void TSideNavBarPanel::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TSideNavBarPanel*>(&source);
    if (!s) return;
    backColor_ = s->backColor_;
    backColorTo_ = s->backColorTo_;
    direction_ = s->direction_;
    backgroundImage_.Assign(s->backgroundImage_);
    borderColor_ = s->borderColor_;
    caption_ = s->caption_;
    // Copies the pointer only, so afterwards both panels refer to the same control.
    control_ = s->control_;
    glyph_.Assign(s->glyph_);
    height_ = s->height_;
    isExpanded_ = s->isExpanded_;
    // Copies the items through the collection's own Assign. Position is not among the copied
    // fields, so the target keeps its own.
    items_.Assign(s->items_);
    name_ = s->name_;
    script_ = s->script_;
    tag_ = s->tag_;
    Changed();
}

TSideNavBarPanel& TSideNavBarPanels::Add() {
    TSideNavBarPanel& panel = TOwnedCollection::Add();
    panel.SetCaption("Panel " + std::to_string(panel.Index()));
    return panel;
}

// ---------------------------------------------------------------------------
// TQorSideNavBar

TQorSideNavBar::TQorSideNavBar() {
    SetWidth(220);
    SetHeight(360);
    // Last link of the update chain: any reported edit of a panel or item marks the bar for
    // redrawing.
    panels_.OnUpdate = [this](TCollectionItem*) { Invalidate(); };
    static std::once_flag once;
    // The script is registered once per process, however many bars are created and on whatever
    // thread.
    std::call_once(once, [] { AddInternalScript("IW_JS_QVOIWSIDENAVBAR", kSideNavBarScript); });
}

TQorSideNavBar::~TQorSideNavBar() = default;

void TQorSideNavBar::SetActivePanel(int v) {
    // An index out of range is ignored without an error, so the previous panel stays active.
    if (v < 0 || v >= panels_.Count()) return;
    activePanel_ = v;
    // The active panel is the one the user works in: it is shown open.
    panels_[v].SetIsExpanded(true);
    Invalidate();
}

void TQorSideNavBar::SetSelectedItem(int v) {
    // With no valid active panel the count is 0 and only -1, meaning no selection, gets through.
    // For a panel with three items the accepted values are -1 to 2.
    const int count = activePanel_ >= 0 && activePanel_ < panels_.Count() ? panels_[activePanel_].Items().Count() : 0;
    if (v < -1 || v >= count) return;
    selectedItem_ = v;
    Invalidate();
}

// Drops the pointers that refer to the given component, compared by address. Several panels may
// share one control, so the loop does not stop at the first match.
void TQorSideNavBar::Notification(const TIWComponent& component) {
    for (TSideNavBarPanel& p : panels_)
        if (p.Control() == &component) p.SetControl(nullptr);
    if (images_ == &component) images_ = nullptr;
}

// Gives panels that still stand at 0 a place of their own. The first 0 is kept as a real position
// and each later one becomes the panel's index: 1, 0, 0 turns into 1, 0, 2. If every position was
// 0, the panels are simply numbered in collection order. Nonzero positions are not compared with
// each other.
void TQorSideNavBar::RepairPositions() {
    bool anyNonZero = false;
    bool zeroTaken = false;
    for (TSideNavBarPanel& p : panels_) {
        // Tests the value as it was before this loop changes it, so numbers handed out here do not
        // count as positions set earlier.
        if (p.Position() != 0) {
            anyNonZero = true;
        } else if (!zeroTaken) {
            zeroTaken = true;
        } else {
            p.SetPosition(p.Index());
        }
    }
    if (!anyNonZero)
        for (TSideNavBarPanel& p : panels_) p.SetPosition(p.Index());
}

// Needs at least one panel, since a position nobody holds falls back to panel 0. If two panels
// share a position, the later one in the collection is returned.
TSideNavBarPanel& TQorSideNavBar::PanelAtPosition(int position) const {
    TSideNavBarPanel* found = nullptr;
    for (TSideNavBarPanel& p : panels_)
        if (p.Position() == position) found = &p;
    return found ? *found : panels_[0];
}

std::string TQorSideNavBar::HiddenInputs() const {
    const std::string& n = HTMLName();
    // The field name is appended to the bar's HTML name without a separator, and StartScript
    // builds the same id to find the row fields, so both have to change together.
    auto input = [&](std::string_view field, const std::string& value) {
        return "<input type=\"hidden\" value=\"" + HTMLAttr(value) + "\" name=\"" + n + std::string(field) +
               "\" id=\"" + n + std::string(field) + "\">\r\n";
    };
    // PS lists the open flags in collection order, while PP lists collection indexes in page
    // order. Three panels with positions 1, 0, 2, of which only the first is open, give PS
    // "1;0;0;" and PP "1;0;2;".
    std::string ps, pp;
    for (const TSideNavBarPanel& p : panels_) ps += p.IsExpanded() ? "1;" : "0;";
    for (int j = 0; j < panels_.Count(); ++j)
        for (const TSideNavBarPanel& p : panels_)
            if (p.Position() == j) pp += std::to_string(p.Index()) + ";";
    std::string out = input("PS", ps) + input("PP", pp);
    // One field of row flags per panel, numbered by collection index. They start empty because the
    // start script appends a flag for each item it writes.
    for (int p = 0; p < panels_.Count(); ++p) out += input("HT_" + std::to_string(p), "");
    out += input("AP", std::to_string(activePanel_));
    out += input("SI", std::to_string(selectedItem_));
    return out;
}

// Writes a script switch that makes the given call for the control of the panel at pnlIndex. The
// cases are page positions, so the switch must run before pnlIndex is converted to a collection
// index. Panels without a control get no case and end in the default branch.
std::string TQorSideNavBar::ControlSwitch(std::string_view call, bool withIWCL) const {
    std::string s = "  switch(pnlIndex) {\r";
    for (const TSideNavBarPanel& p : panels_) {
        if (!p.Control()) continue;
        const std::string& c = p.Control()->HTMLName();
        s += "  case " + std::to_string(p.Position()) + " :\r";
        s += "    " + std::string(call) + "(\"" + c + "\"" + (withIWCL ? ",window." + c + "IWCL" : std::string()) +
             ");\r";
        s += "    break;\r";
    }
    s += "  default:\r    break;\r  }\r";
    return s;
}

// Writes a constructor function whose body sets the bar's settings as properties and also assigns
// the prototype functions, then creates the one instance. The functions it forwards to, such as
// InitControls and PanelOpen, are written by StartScript, so they can be called only after that
// block has been loaded.
std::string TQorSideNavBar::ObjectScript(TIWBaseHTMLComponentContext& AContext) const {
    const std::string& n = HTMLName();
    const TQVOBrowser browser = GetBrowserKind(AContext);
    std::string s = "\r<script>\rfunction " + n + "Obj(){\r";
    // Writes the value as raw script. Strings therefore go through text, which quotes them with
    // Arg, while numbers, booleans and expressions such as "new Array()" are written bare.
    auto prop = [&](std::string_view name, const std::string& value) {
        s += "this." + std::string(name) + " = " + value + ";\r\n";
    };
    auto text = [&](std::string_view name, const std::string& value) { prop(name, Arg(value)); };
    auto boolean = [&](std::string_view name, bool v) { prop(name, v ? "true" : "false"); };
    auto number = [&](std::string_view name, int v) { prop(name, std::to_string(v)); };
    auto gradient = [&](TColor from, TColor to, TQorGradientDirection d, bool withName) {
        return GetGradientStyle(clNone, from, to, clNone, d, browser, withName);
    };

    number("ActivePanel", activePanel_);
    boolean("AllowMove", allowMove_);
    text("BorderColor", Html(borderColor_));
    number("BorderSize", borderWidth_);
    text("ButtonCollapsedImage", button_.CollapsedImage.ImageRef(this, images_));
    text("ButtonExpandedImage", button_.ExpandedImage.ImageRef(this, images_));
    number("ButtonHeight", button_.Height);
    // ColorSel and ColorOver carry the text colours; the matching backgrounds follow further down
    // as BackColorSel and BackColorOver.
    text("ColorSel", Html(item_.SelectForeColor));
    text("ColorOver", Html(item_.HoverForeColor));
    number("itemSpacing", item_.Spacing);
    number("PanelCount", panels_.Count());
    // The script knows the bar's vertical and horizontal margins as splitter height and width.
    number("SplitterHeight", marginVertical_);
    number("SplitterWidth", marginHorizontal_);
    number("Height", Height());
    number("Width", Width());
    text("UniqueID", n);
    text("Generator", std::string(kGenerator));
    text("ItemCollapsedImage", item_.CollapsedImage.ImageRef(this, images_));
    text("ItemExpandedImage", item_.ExpandedImage.ImageRef(this, images_));
    number("ItemPicHeight", item_.ImageSize.Height);
    number("ItemPicWidth", item_.ImageSize.Width);
    number("ItemPicMarginLeft", item_.ImageMargin.Left);
    number("ItemPicMarginRight", item_.ImageMargin.Right);
    number("ItemPicMarginTop", item_.ImageMargin.Top);
    number("ItemPicMarginBottom", item_.ImageMargin.Bottom);
    text("toWrite", "");
    number("tabscount", 0);
    prop("functions", "new Array()");
    // Every alignment other than left or right is reported as "none".
    text("Align", Align() == alRight ? "right" : Align() == alLeft ? "left" : "none");
    text("CaptionAlign", std::string(AlignWord(button_.TextAlign)));
    text("ItemAlign", std::string(AlignWord(item_.Align)));

    // Prototypes: client events, then the calls into the page's functions.
    auto proto = [&](std::string_view head, const std::string& body, std::string_view close) {
        s += n + std::string(head) + body + std::string(close);
    };
    const TSideNavBarClientEvents& ce = clientEvents_;
    proto("Obj.prototype.ItemClick = function(obj,pnlIndex,itmIndex) {", Lines(ce.ItemClick), "}\r");
    // The client events ItemExpand and ItemCollapse run under the script names NodeOpen and
    // NodeClose.
    proto("Obj.prototype.NodeOpen = function (obj,pnlIndex,itmIndex) {", Lines(ce.ItemExpand), "}\r");
    proto("Obj.prototype.NodeClose = function(obj,pnlIndex,itmIndex) {", Lines(ce.ItemCollapse), "}\r");
    proto("Obj.prototype.PanelChange = function(obj,pnlFrom,pnlTo) {", Lines(ce.PanelChange), "}\r");
    proto("Obj.prototype.PanelMoved = function(obj,pnlIndex,posFrom,posTo) {", Lines(ce.PanelMove), "}\r");
    proto("Obj.prototype.InitControls = function() {\r", n + "InitControls();", " }\r");
    proto("Obj.prototype.PanelOpen = function(obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight,srvrIndex) {\r",
          n + "PanelOpen(obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight,srvrIndex);", " }\r");
    proto(
        "Obj.prototype.PanelUpdate = function(obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight,srvrIndex,"
        "ctrlVisibility) {\r",
        n + "PanelUpdate(obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight,srvrIndex,ctrlVisibility);", " }\r");
    // Opening and closing use the same switch over controls, but the hide call also receives the
    // control's IWCL object as its second argument.
    proto("Obj.prototype.ControlOpen = function(obj,pnlIndex) {\r", ControlSwitch("sidenavbar_UnHide", false), " }\r");
    proto("Obj.prototype.ControlClose = function(obj,pnlIndex) {\r", ControlSwitch("sidenavbar_Hide", true), " }\r");
    // The order matters: the control is hidden while pnlIndex still is a page position, then
    // IndexSwitch turns it into the collection index, and only then does the PanelClose handler
    // run. Converting first would hide the control of another panel once the panels have been
    // reordered.
    proto("Obj.prototype.PanelClose = function(obj,pnlIndex) {\r",
          ControlSwitch("sidenavbar_Hide", true) + IndexSwitch() + Lines(ce.PanelClose) + "\r", " }\r");

    // Colours, alignment and fonts.
    text("PanelColor", backColor_ == clNone ? "background:" : gradient(backColor_, backColorTo_, backDirection_, true));
    text("BackColorSel", Html(item_.SelectBackColor));
    text("BackColorOver", Html(item_.HoverBackColor));
    const std::string bgi = PictureFileURL(backgroundImage_);
    // Without a file name the property is an empty string, so no empty url() reaches the page.
    text("BackgroundImage", bgi.empty() ? std::string() : ";background-Image:url(" + bgi + ")");
    std::string divider;
    // Without a background colour the whole style stays empty, and the divider's text colour is
    // then not written either.
    if (divider_.BackColor != clNone) {
        divider = divider_.BackColorTo == clNone
                      ? "background:" + Html(divider_.BackColor) + ";"
                      : gradient(divider_.BackColor, divider_.BackColorTo, divider_.GradientDirection, true);
        if (divider_.ForeColor != clNone) divider += "color:" + Html(divider_.ForeColor) + ";";
    }
    text("DividerColor", divider);
    // Writes three properties per colour pair. For ButtonColor these are ButtonColor with the full
    // background style, ButtonColor2 with the plain start colour, and ButtonColorTo with the
    // gradient value, or an empty string when there is no end colour.
    auto pair = [&](std::string_view p, TColor x, TColor xTo) {
        if (xTo == clNone) {
            text(p, "background:" + Html(x));
            text(std::string(p) + "2", Html(x));
            text(std::string(p) + "To", "");
        } else {
            text(p, gradient(x, xTo, button_.GradientDirection, true));
            text(std::string(p) + "2", Html(x));
            text(std::string(p) + "To", gradient(x, xTo, button_.GradientDirection, false));
        }
    };
    pair("ButtonColor", button_.BackColor, button_.BackColorTo);
    text("ButtonHoverColor", Html(button_.HoverColor));
    text("ButtonHoverColorTo", button_.HoverColorTo == clNone ? std::string()
                                                              : gradient(button_.HoverColor, button_.HoverColorTo,
                                                                         button_.GradientDirection, false));
    text("ButtonHoverForeColor", Html(button_.HoverForeColor));
    pair("ButtonActiveColor", button_.ActiveColor, button_.ActiveColorTo);
    pair("ButtonActiveHoverColor", button_.ActiveHoverColor, button_.ActiveHoverColorTo);
    const TIWFont& bf = button_.Font();
    // A button font without a name takes the bar's font name, and a size of 0 counts as 12. The
    // label font below follows the same rule for its size.
    text("ButtonFontFamily", bf.FontName().empty() ? Font().FontName() : bf.FontName());
    number("ButtonFontSize", bf.Size() == 0 ? 12 : bf.Size());
    text("ButtonFontColor", Html(button_.ForeColor));
    text("ActiveFontColor", Html(button_.ActiveForeColor));
    text("LabelFontFamily", Font().FontName());
    number("LabelFontSize", Font().Size() == 0 ? 12 : Font().Size());
    text("LabelFontColor", Html(foreColor_));
    boolean("ButtonFontBold", bf.Bold());
    boolean("ButtonFontItalic", bf.Italic());
    boolean("ButtonFontUnderline", bf.Underline());
    boolean("LabelFontBold", Font().Bold());
    boolean("LabelFontItalic", Font().Italic());
    boolean("LabelFontUnderline", Font().Underline());
    // The instance replaces the constructor under the same name, so the constructor can be used
    // only once, right here.
    s += "}\r" + n + "Obj = new " + n + "Obj();\rdocument.sidenavbarObj = " + n + "Obj;\r</script>\r";
    return s;
}

// The client passes panels by their place in the written page; this turns
// that place into the collection index for the page's client events.
std::string TQorSideNavBar::IndexSwitch() const {
    // With positions 1, 0, 2 the cases read 1 to 0, 0 to 1 and 2 to 2. The break after each
    // assignment ends the switch, so the new value is not converted a second time, and a place
    // without a case leaves pnlIndex as it was.
    std::string s = "  switch(pnlIndex) {\r";
    for (const TSideNavBarPanel& p : panels_) {
        s += "  case " + std::to_string(p.Position()) + " :\r";
        s += "    pnlIndex = " + std::to_string(p.Index()) + ";\r";
        s += "    break;\r";
    }
    return s + "}\r";
}

// Writes a page function that places the controls and then runs the client event lines in body.
// The argument list passed in has to contain pnlIndex, pnlTop, pnlLeft, pnlWidth and pnlHeight,
// because the generated calls use those names.
std::string TQorSideNavBar::PlacementFunction(std::string_view name, std::string_view args, bool visible,
                                              const TStringList& body) const {
    const std::string& n = HTMLName();
    std::string s = "function " + n + std::string(name) + "(" + std::string(args) + ") {\r";
    bool anyControl = false;
    // Without any control the placement switch is left out and only the index conversion and the
    // client event remain.
    for (const TSideNavBarPanel& p : panels_) anyControl = anyControl || p.Control();
    if (anyControl) {
        s += "  switch(pnlIndex) {\r";
        for (const TSideNavBarPanel& p : panels_) {
            if (!p.Control()) continue;
            const std::string& c = p.Control()->HTMLName();
            s += "  case " + std::to_string(p.Position()) + " :\r";
            // The script call takes the height before the width, the reverse of the order in the
            // function's own arguments.
            s += "    sidenavbar_Show(\"" + c + "\"," + (visible ? "true" : "false") +
                 ",pnlTop,pnlLeft,pnlHeight,pnlWidth,window." + c + "IWCL);\r";
            s += "    break;\r";
        }
        s += "default:\r   break;\r }\r";
    }
    // Placed after the controls' switch, which still needs the page position; the client event
    // then sees the collection index.
    s += IndexSwitch() + Lines(body) + "\r}\r\r";
    return s;
}

// Writes the script that builds the bar in the browser: per panel a click function, a tabstart
// call, the items and a tabend call. It runs while the page loads and appends to the hidden row
// fields, so those inputs have to stand earlier in the page.
std::string TQorSideNavBar::StartScript(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    const std::string obj = n + "Obj";
    std::string panelCall, itemCall;
    if (OnAsyncPanelChange) {
        // The members are read when the request arrives, not when the page is written, so the
        // handler sees the state SetValue has applied by then. The handler is tested again because
        // it may have been removed in the meantime.
        RegisterAsync(AContext, "DoAsyncPanelChange", [this](TStringList& params) {
            if (OnAsyncPanelChange) OnAsyncPanelChange(*this, params, prevPanelClicked_, panelClicked_);
        });
        panelCall = AsyncCall("onPanelChange", "DoAsyncPanelChange") + "\r";
    }
    if (OnAsyncItemClick) {
        RegisterAsync(AContext, "DoAsyncItemClick", [this](TStringList& params) {
            if (OnAsyncItemClick) OnAsyncItemClick(*this, params, activePanel_, selectedItem_);
        });
        itemCall = AsyncCall("onItemClick", "DoAsyncItemClick") + "\r";
    }

    std::string s = "<script>\rsidenavbar_start(" + obj + ");\r";
    std::string init;
    for (int j = 0; j < panels_.Count(); ++j) {
        // Panels are written in page order, but function names and messages carry the collection
        // index, so a click still finds its panel after the user has moved it.
        const TSideNavBarPanel& P = PanelAtPosition(j);
        const std::string p = std::to_string(P.Index());
        // The panel's own script comes first and can return early to prevent the server call. The
        // call is joined on without a separator, so the script text has to end in a complete
        // statement. An async handler takes precedence over a submit; with neither, only the
        // panel's script runs.
        s += "function activepanel_" + n + "_" + p + "(){\rp = " + p + ";\ri = 0;\r" + P.Script();
        if (!panelCall.empty())
            s += panelCall;
        else if (OnPanelChange)
            s += "return SubmitClick('" + n + "','PANELCHANGE#" + p + "#0',false);\r";
        s += "}\r";

        const std::string u = P.Glyph().ImageRef(this, images_);
        const std::string caption = QuoteToEntity(P.Caption());
        std::string glyph, titled;
        // Without an image both strings stay empty. The titled variant has a fixed size of 16 by
        // 16 and carries the caption as its tooltip.
        if (!u.empty()) {
            glyph =
                "<img ondragstart='sidenavbar_cancelEvent()' border='0' style='position:absolute;top:-8px;z-index:"
                "25;left:2px;' src='" +
                HTMLAttr(u) + "' valign='middle'>&nbsp;";
            titled = "<img border='0' title='" + HTMLAttr(P.Caption()) + "' width=16 height=16 src='" + HTMLAttr(u) +
                     "' valign='middle'>";
        }
        // Every argument after the object is a quoted string, numbers and booleans included. The
        // last one names the click function written just above.
        s += "sidenavbar_tabstart(" + obj + "," + Arg(p) + "," + Arg(P.Index() == activePanel_ ? "true" : "false") +
             "," + Arg(PictureFileURL(P.BackgroundImage())) + "," + Arg(P.IsExpanded() ? "true" : "false") + "," +
             Arg(Html(P.BorderColor())) + "," + Arg(std::to_string(P.Height())) + "," +
             Arg(GetGradientStyle(clNone, P.BackColor(), P.BackColorTo(), clNone, P.BackColorGradientDirection(),
                                  GetBrowserKind(AContext), true)) +
             "," + Arg(glyph) + "," + Arg(titled) + "," + Arg(caption) + "," +
             Arg("JSCRIPT:activepanel_" + n + "_" + p + "()") + ");\r";

        // The line is used twice: it runs at once, right after the panel is started, and again
        // inside InitControls. It passes the page position j, as the position switches expect.
        const std::string line = P.IsExpanded()
                                     ? "  sidenavbar_PanelPositionChange(" + obj + "," + std::to_string(j) + ",true);\r"
                                     : "  " + obj + ".PanelClose(" + obj + "," + std::to_string(j) + ");\r";
        s += line;
        init += line;

        const int m = P.Items().Count();
        for (int a = 0; a < m; ++a) {
            const TSideNavBarItem& it = P.Items()[a];
            const std::string fn = "itemclick_" + n + "_" + p + "_" + std::to_string(a + 1);
            // An item without a caption gets no click function, and the tabadditem call below then
            // passes an empty action for it.
            if (!it.Caption().empty()) {
                // The script variable i counts from 1, as the function name does, while the submit
                // message carries the zero-based index. The first item of panel 2 sets i to 1 but
                // sends ITEMCLICK#2#0.
                s += "function " + fn + "(){\rp = " + p + ";\ri = " + std::to_string(a + 1) + ";\r" + it.Script();
                if (!itemCall.empty())
                    s += itemCall;
                else if (OnItemClick)
                    s += "return SubmitClick('" + n + "','ITEMCLICK#" + p + "#" + std::to_string(a) + "',false);\r";
                s += "}\r";
            }
            // On an item below level 0, IsExpanded tells whether its own row is shown; level 0
            // rows are shown in any case. The flags "1,0,0," thus stand for a root row followed by
            // two hidden children.
            const bool shown = it.Level() == 0 || it.IsExpanded();
            s += "document.getElementById(\"" + n + "HT_" + p + "\").value += \"" + (shown ? "1," : "0,") + "\";\r";
            // An item is a node when the next one lies deeper: levels 0, 1, 2, 0 make the first
            // two items nodes. The last item never is one, and the bounds test comes first so the
            // next item is not read past the end.
            const bool node = a + 1 < m && P.Items()[a + 1].Level() > it.Level();
            // The state is read from the first child's row: "false" for a node whose first child
            // is shown, "true" for a closed node and for every item that is not a node.
            const std::string nodeState = node && P.Items()[a + 1].IsExpanded() ? "false" : "true";
            const std::string glyphURL = it.Glyph().ImageRef(this, images_);
            // A reference shorter than two characters counts as no picture, and a single blank is
            // passed in its place.
            const bool hasGlyph = glyphURL.size() >= 2;
            s += "sidenavbar_tabadditem(" + obj + "," + Arg(hasGlyph ? "1" : "0") + "," +
                 Arg(QuoteToEntity(it.Caption())) + "," + Arg(it.Link()) + "," + Arg(it.Target()) + "," +
                 Arg(std::to_string(it.Level())) + "," + Arg(it.IsDivider() ? "true" : "false") + "," + Arg(nodeState) +
                 "," + Arg(node ? "True" : "false") + "," + Arg(p) + "," + Arg(std::to_string(a)) + "," +
                 Arg(std::to_string(m)) + "," + Arg(hasGlyph ? glyphURL : " ") + "," + Arg(it.Hint()) + "," +
                 Arg(it.Caption().empty() ? std::string() : "JScript:" + fn + "()") + "," +
                 Arg(std::to_string(P.Height())) + ");\r";
        }
        s += "sidenavbar_tabend(" + obj + ");\r";
    }
    // Collects the open and close lines of all panels, so the init code can apply the panel states
    // again.
    s += "function " + n + "InitControls() {\r" + init + "\r}\r";
    s += PlacementFunction("PanelOpen", "obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight,srvrIndex", true,
                           clientEvents_.PanelOpen);
    s += PlacementFunction("PanelUpdate", "obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight,srvrIndex,ctrlVisibility",
                           false, clientEvents_.PanelUpdate);
    s += "</script>\r";
    return s;
}

std::unique_ptr<TIWHTMLTag> TQorSideNavBar::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    // Has to come first, because the hidden fields, the switches and the page order below all read
    // the positions.
    RepairPositions();
    const std::string& n = HTMLName();
    const bool partial = AContext.IsPartialUpdate();
    std::string text;
    // A partial update rewrites only the hidden fields and the markup; the object and start
    // scripts are written on a full page render.
    if (!partial) {
        AddNavigationKeys(AContext);
        AContext.AddScriptFile(kSideNavBarScript);
        text += ObjectScript(AContext);
    }
    // The order is needed: the object has to exist before the start script passes it on, and the
    // hidden fields before that script appends to them.
    text += HiddenInputs();
    if (!partial) text += StartScript(AContext);
    text += "<div id=\"" + n +
            "_shadow\" style=\"filter:alpha(opacity=55);-moz-opacity:0.5;opacity:0.5;z-index:1500;visibility:hidden;"
            "display:none;position:absolute;width:\"></div>";

    auto div = TIWHTMLTag::CreateTag("DIV");
    div->Contents().AddText(text);
    auto input = TIWHTMLTag::CreateTag("INPUT");
    input->AddStringParam("type", "hidden");
    // The name is the bar's HTML name itself, while the id gets a suffix that keeps it apart.
    input->AddStringParam("name", n);
    input->AddStringParam("id", n + "_INPUT");
    div->Contents().AddTagAsObject(std::move(input));

    // The bar is initialised first, then InitControls opens or closes the panels. A partial update
    // queues the same code in the update's init procedure, since the page's own will not run
    // again.
    const std::string start = "sidenavbar_init(" + n + "Obj);\r" + n + "InitControls();\r\r\n";
    if (partial)
        AContext.AddToUpdateInitProc(start);
    else
        AContext.AddToInitProc(start);
    return div;
}

// Sends only the common properties; panels, items and their states are not part of this answer.
std::unique_ptr<TIWXMLTag> TQorSideNavBar::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = TIWXMLTag::CreateTag("control");
    tag->AddStringParam("id", HTMLName());
    tag->AddStringParam("type", "TQORSIDENAVBAR");
    RenderAsyncCommonProperties(AContext, *tag, acpAll);
    return tag;
}

void TQorSideNavBar::SetValue(const std::string& AValue) {
    // Every field is read and checked before anything changes, so a forged
    // or stale state cannot leave the bar half updated.
    std::string rest = AValue;
    // The fields come in a fixed order, split by bars: page order, open flags, selected item,
    // active panel, then the row flags per panel. For two panels "1;0;|1;0;|0|1|1,0,#1,#" puts
    // panel 1 first, opens panel 0, and selects item 0 in active panel 1. Each later field is read
    // only if the ones before it were found, so a short string simply ends early.
    std::string pp, ps, si, ap, ht;
    if (!TakeField(rest, '|', pp)) return;
    const int n = panels_.Count();

    std::vector<int> order;
    // At most one entry per panel is read here and in the open flags, so a longer list cannot grow
    // the vectors or index past the panels.
    std::string entry;
    while (static_cast<int>(order.size()) < n && TakeField(pp, ';', entry)) order.push_back(Entry(entry));
    std::vector<int> open;
    const bool haveOpen = TakeField(rest, '|', ps);
    if (haveOpen)
        while (static_cast<int>(open.size()) < n && TakeField(ps, ';', entry)) open.push_back(Entry(entry));
    int selected = selectedItem_, active = activePanel_;
    const bool haveSelected = haveOpen && TakeField(rest, '|', si);
    if (haveSelected) selected = Entry(si);
    const bool haveActive = haveSelected && TakeField(rest, '|', ap);
    if (haveActive) active = Entry(ap);

    // The order counts only as a whole permutation of the current panels.
    std::vector<bool> seen(static_cast<std::size_t>(n), false);
    // With as many entries as panels, all in range and none repeated, every panel occurs exactly
    // once. For three panels 2, 0, 1 passes, while 1, 1, 0 stops at the second 1 and leaves the
    // positions alone.
    bool orderValid = static_cast<int>(order.size()) == n;
    for (int k : order) {
        if (k < 0 || k >= n || seen[static_cast<std::size_t>(k)]) {
            orderValid = false;
            break;
        }
        seen[static_cast<std::size_t>(k)] = true;
    }
    if (orderValid)
        for (int i = 0; i < n; ++i) panels_[order[static_cast<std::size_t>(i)]].SetPosition(i);

    for (std::size_t i = 0; i < open.size(); ++i) {
        TSideNavBarPanel& p = panels_[static_cast<int>(i)];
        prevPanelClicked_ = panelClicked_;
        // Only the value 1 means open; any other entry closes the panel.
        const bool isOpen = open[i] == 1;
        // Only a real change of state counts as a click. If several panels changed, the last one
        // in collection order is remembered.
        if (p.IsExpanded() != isOpen) {
            p.SetIsExpanded(isOpen);
            panelClicked_ = static_cast<int>(i);
        }
    }
    // The selection is checked against the panel it belongs to.
    if (haveActive && active >= 0 && active < n) {
        // Panel and selection are taken together or not at all. They are assigned directly because
        // SetActivePanel would open the panel again, even if the flags just read say it is closed.
        if (selected >= -1 && selected < panels_[active].Items().Count()) {
            activePanel_ = active;
            selectedItem_ = selected;
        }
    } else if (haveSelected && !haveActive) {
        // Without an active panel field the selection is checked by the setter against the panel
        // that is active now.
        SetSelectedItem(selected);
    }
    if (!haveActive) return;

    // Row flags come in collection order, one group per panel. Surplus groups or flags are
    // ignored, a blank flag keeps the item's state, "1" sets it and anything else clears it.
    for (int i = 0; i < n && TakeField(rest, '#', ht); ++i) {
        TSideNavBarItems& items = panels_[i].Items();
        for (int j = 0; j < items.Count() && TakeField(ht, ',', entry); ++j)
            if (!entry.empty()) items[j].SetIsExpanded(entry == "1");
    }
    Invalidate();
}

// Handles the messages written by StartScript. "ITEMCLICK#2#5" leaves "2#5" after the ten leading
// characters, which gives panel 2 and item 5. Indexes that do not fit the current panels and items
// are dropped without raising an event.
void TQorSideNavBar::Submit(const std::string& AValue) {
    const int n = panels_.Count();
    if (AValue.find("ITEMCLICK") != std::string::npos) {
        int panel = -1, item = -1;
        const std::string rest = AValue.size() > 10 ? AValue.substr(10) : std::string();
        const std::size_t hash = rest.find('#');
        if (hash != std::string::npos) {
            panel = LeadingInt(rest.substr(0, hash + 1));
            item = LeadingInt(rest.substr(hash + 1));
        }
        // The panel is checked before it is used to look up the item count; -1, left by a message
        // without a separator, fails here too.
        if (panel < 0 || panel >= n || item < 0 || item >= panels_[panel].Items().Count()) return;
        if (OnItemClick) OnItemClick(*this, panel, item);
    } else if (AValue.find("PANELCHANGE") != std::string::npos) {
        // "PANELCHANGE#1#0" leaves "1#0" after twelve characters; only the number before the
        // separator is used.
        const std::string rest = AValue.size() > 12 ? AValue.substr(12) : std::string();
        const std::size_t hash = rest.find('#');
        const int panel = hash == std::string::npos ? -1 : LeadingInt(rest.substr(0, hash + 1));
        if (panel < 0 || panel >= n) return;
        // The event gets the remembered earlier panel and the one from the message, so SetValue
        // has to have run before for the first of them to be current.
        if (OnPanelChange) OnPanelChange(*this, prevPanelClicked_, panel);
    }
}

}  // namespace qor
