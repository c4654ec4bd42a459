/*
 * Renders a bar of collapsible panels as browser script, reads the bar's state back from the
 * posted string and turns clicks into server events. A full render repairs the display order
 * first, then writes the browser object, the hidden inputs and the start calls that create panels
 * and items; a partial update resends the inputs and repeats the init call. On the way back
 * SetValue applies order, open flags, selection and item flags, and Submit decodes which panel or
 * item was clicked. Two numberings run through the code: Position is a panel's place on the page
 * and labels the script's switch cases, while Index is its place in the collection and names
 * functions and submit values.
 */
#include "controls/navigation/SideNavBar.h"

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

// Used twice, to register the internal script in the constructor and to include it in RenderHTML,
// so both must go on using the same path.
constexpr std::string_view kSideNavBarScript = "/js/QVOIWSIDENAVBAR.js";

}  // namespace

// ---------------------------------------------------------------------------
// Sub-objects

TSideNavBarButton::TSideNavBarButton() {}

// Matches the event name exactly, case included. Each result is a call signature followed by a
// script comment that explains its arguments.
void TSideNavBarClientEvents::GetJSFunction(std::string_view PropName, std::string& Result) const {
    // Starts at the comma after "obj", so the three item events share it: "ItemClick(obj" plus
    // this text gives "ItemClick(obj,pnlIndex,itmIndex) // obj = ...".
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

TSideNavBarItem::TSideNavBarItem() : TNavBarItem(TNavBarNotify::OnChange) {}

// A source of another class is ignored silently. AssignItem copies the part held by the base
// class; the two fields of this class are written directly and followed by a single Changed call.
void TSideNavBarItem::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TSideNavBarItem*>(&source);
    if (!s) return;
    AssignItem(*s);
    isExpanded_ = s->isExpanded_;
    name_ = s->name_;
    Changed();
}

TSideNavBarPanel::TSideNavBarPanel() : TNavBarPanel(TNavBarNotify::OnChange) {}

// Works like the item's Assign, with one exception: position_ is not copied, so the target keeps
// its own place in the displayed order. A new display property has to be added here by hand or
// copies will lose it.
void TSideNavBarPanel::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TSideNavBarPanel*>(&source);
    if (!s) return;
    AssignPanel(*s);
    backColor_ = s->backColor_;
    backColorTo_ = s->backColorTo_;
    direction_ = s->direction_;
    backgroundImage_.Assign(s->backgroundImage_);
    borderColor_ = s->borderColor_;
    height_ = s->height_;
    isExpanded_ = s->isExpanded_;
    name_ = s->name_;
    Changed();
}

// ---------------------------------------------------------------------------
// TQorSideNavBar

TQorSideNavBar::TQorSideNavBar() : TNavBar(-1, RGB(0x7B, 0xA2, 0xE7), RGB(0x69, 0x8C, 0xC8)) {
    // The flag is shared by all instances, so the script is registered once per process, even when
    // sessions construct bars at the same time.
    static std::once_flag once;
    std::call_once(once, [] { AddInternalScript("IW_JS_QVOIWSIDENAVBAR", kSideNavBarScript); });
}

TQorSideNavBar::~TQorSideNavBar() = default;

void TQorSideNavBar::SetActivePanel(int v) {
    if (v < 0 || v >= panels_.Count()) return;
    activePanel_ = v;
    // The active panel is the one the user works in: it is shown open.
    panels_[v].SetIsExpanded(true);
    Invalidate();
}

void TQorSideNavBar::SetSelectedItem(int v) {
    // An active index that points to no panel counts as zero items, so -1 is then the one value
    // that passes the check below. With three items, -1 to 2 pass.
    const int count = activePanel_ >= 0 && activePanel_ < panels_.Count() ? panels_[activePanel_].Items().Count() : 0;
    if (v < -1 || v >= count) return;
    selectedItem_ = v;
    Invalidate();
}

// Zero is both the default of a newly added panel and the real top place, so the first panel
// holding zero keeps it and each later one moves to its collection index. Positions 0,0,0 become
// 0,1,2; positions 2,0,1,0 become 2,0,1,3.
void TQorSideNavBar::RepairPositions() {
    bool anyNonZero = false;
    bool zeroTaken = false;
    for (TSideNavBarPanel& p : panels_) {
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

// Needs at least one panel, because the fallback is index 0. StartScript meets this by calling it
// inside a loop over the panels, which does not run for an empty bar.
TSideNavBarPanel& TQorSideNavBar::PanelAtPosition(int position) const {
    TSideNavBarPanel* found = nullptr;
    for (TSideNavBarPanel& p : panels_)
        if (p.Position() == position) found = &p;
    return found ? *found : panels_[0];
}

// PS lists the open flags in collection order, while PP lists collection indexes in display order.
// Three panels at positions 2,0,1 with the second one closed give PS "1;0;1;" and PP "1;2;0;".
std::string TQorSideNavBar::HiddenInputs() const {
    const std::string& n = HTMLName();
    auto input = [&](std::string_view field, const std::string& value) {
        return HiddenInput(n, field, value) + "\r\n";
    };
    std::string ps, pp;
    for (const TSideNavBarPanel& p : panels_) ps += p.IsExpanded() ? "1;" : "0;";
    for (int j = 0; j < panels_.Count(); ++j)
        for (const TSideNavBarPanel& p : panels_)
            if (p.Position() == j) pp += std::to_string(p.Index()) + ";";
    // The HT_ inputs, one per panel and numbered by collection index, start empty because the
    // start script appends one flag per item to them.
    std::string out = input("PS", ps) + input("PP", pp);
    for (int p = 0; p < panels_.Count(); ++p) out += input("HT_" + std::to_string(p), "");
    out += input("AP", std::to_string(activePanel_));
    out += input("SI", std::to_string(selectedItem_));
    return out;
}

// Writes a script switch that calls the given function for the control hosted in a panel. With
// withIWCL, a control named C at position 2 gives case 2 with the arguments "C",window.CIWCL;
// without it the name is passed alone.
std::string TQorSideNavBar::ControlSwitch(std::string_view call, bool withIWCL) const {
    std::string s = "  switch(pnlIndex) {\r";
    for (const TSideNavBarPanel& p : panels_) {
        // A panel without a hosted control gets no case, so its number falls through to the empty
        // default.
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

std::string TQorSideNavBar::ObjectScript(TIWBaseHTMLComponentContext& AContext) const {
    const std::string& n = HTMLName();
    const TQVOBrowser browser = GetBrowserKind(AContext);
    // The constructor function opened here is closed at the very end, so all properties and
    // prototype assignments below land inside its body and take effect when the object is created.
    std::string s = "\r<script>\rfunction " + n + "Obj(){\r";
    // The writer and the proto helper below both add to s, so the order of the calls is the order
    // of the script.
    TPropertyWriter w(s, "", browser);

    w.Number("ActivePanel", activePanel_);
    w.Boolean("AllowMove", allowMove_);
    w.Text("BorderColor", Html(borderColor_));
    w.Number("BorderSize", borderWidth_);
    w.Text("ButtonCollapsedImage", button_.CollapsedImage.ImageRef(this, images_));
    w.Text("ButtonExpandedImage", button_.ExpandedImage.ImageRef(this, images_));
    w.Number("ButtonHeight", button_.Height);
    w.Text("ColorSel", Html(item_.SelectForeColor));
    w.Text("ColorOver", Html(item_.HoverForeColor));
    w.Number("itemSpacing", item_.Spacing);
    w.Number("PanelCount", panels_.Count());
    w.Number("SplitterHeight", marginVertical_);
    w.Number("SplitterWidth", marginHorizontal_);
    w.Number("Height", Height());
    w.Number("Width", Width());
    w.Text("UniqueID", n);
    w.Text("Generator", std::string(kGenerator));
    w.Text("ItemCollapsedImage", item_.CollapsedImage.ImageRef(this, images_));
    w.Text("ItemExpandedImage", item_.ExpandedImage.ImageRef(this, images_));
    w.ItemPictures(item_);
    w.Text("toWrite", "");
    w.Number("tabscount", 0);
    w.Prop("functions", "new Array()");
    // Any alignment other than left or right is sent as "none".
    w.Text("Align", Align() == alRight ? "right" : Align() == alLeft ? "left" : "none");
    w.Text("CaptionAlign", std::string(AlignWord(button_.TextAlign)));
    w.Text("ItemAlign", std::string(AlignWord(item_.Align)));

    // Prototypes: client events, then the calls into the page's functions.
    auto proto = [&](std::string_view head, const std::string& body, std::string_view close) {
        s += n + std::string(head) + body + std::string(close);
    };
    const TSideNavBarClientEvents& ce = clientEvents_;
    proto("Obj.prototype.ItemClick = function(obj,pnlIndex,itmIndex) {", Lines(ce.ItemClick), "}\r");
    // The browser object uses other names than the server's event lists: ItemExpand becomes
    // NodeOpen, ItemCollapse becomes NodeClose and PanelMove becomes PanelMoved.
    proto("Obj.prototype.NodeOpen = function (obj,pnlIndex,itmIndex) {", Lines(ce.ItemExpand), "}\r");
    proto("Obj.prototype.NodeClose = function(obj,pnlIndex,itmIndex) {", Lines(ce.ItemCollapse), "}\r");
    proto("Obj.prototype.PanelChange = function(obj,pnlFrom,pnlTo) {", Lines(ce.PanelChange), "}\r");
    proto("Obj.prototype.PanelMoved = function(obj,pnlIndex,posFrom,posTo) {", Lines(ce.PanelMove), "}\r");
    // Forwards to a page function that StartScript writes later. This works because the name is
    // looked up when the method is called, not when it is defined.
    proto("Obj.prototype.InitControls = function() {\r", n + "InitControls();", " }\r");
    proto("Obj.prototype.PanelOpen = function(obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight,srvrIndex) {\r",
          n + "PanelOpen(obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight,srvrIndex);", " }\r");
    proto(
        "Obj.prototype.PanelUpdate = function(obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight,srvrIndex,"
        "ctrlVisibility) {\r",
        n + "PanelUpdate(obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight,srvrIndex,ctrlVisibility);", " }\r");
    proto("Obj.prototype.ControlOpen = function(obj,pnlIndex) {\r", ControlSwitch("sidenavbar_UnHide", false), " }\r");
    proto("Obj.prototype.ControlClose = function(obj,pnlIndex) {\r", ControlSwitch("sidenavbar_Hide", true), " }\r");
    // The order of the three parts matters. ControlSwitch compares pnlIndex with positions,
    // IndexSwitch then overwrites it with the collection index, and the page's own PanelClose
    // lines run last and see that index.
    proto("Obj.prototype.PanelClose = function(obj,pnlIndex) {\r",
          ControlSwitch("sidenavbar_Hide", true) + IndexSwitch() + Lines(ce.PanelClose) + "\r", " }\r");

    // Colours, alignment and fonts.
    w.Text("PanelColor",
           backColor_ == clNone ? "background:" : w.Gradient(backColor_, backColorTo_, backDirection_, true));
    w.Text("BackColorSel", Html(item_.SelectBackColor));
    w.Text("BackColorOver", Html(item_.HoverBackColor));
    const std::string bgi = PictureFileURL(backgroundImage_);
    w.Text("BackgroundImage", bgi.empty() ? std::string() : ";background-Image:url(" + bgi + ")");
    std::string divider;
    // Without a background colour the whole divider style stays empty, text colour included. With
    // one colour the background is solid, and with two it is a gradient.
    if (divider_.BackColor != clNone) {
        divider = divider_.BackColorTo == clNone
                      ? "background:" + Html(divider_.BackColor) + ";"
                      : w.Gradient(divider_.BackColor, divider_.BackColorTo, divider_.GradientDirection, true);
        if (divider_.ForeColor != clNone) divider += "color:" + Html(divider_.ForeColor) + ";";
    }
    w.Text("DividerColor", divider);
    w.ColorPair("ButtonColor", button_.BackColor, button_.BackColorTo, button_.GradientDirection);
    w.ButtonHover(button_);
    w.Text("ButtonHoverForeColor", Html(button_.HoverForeColor));
    w.ColorPair("ButtonActiveColor", button_.ActiveColor, button_.ActiveColorTo, button_.GradientDirection);
    w.ColorPair("ButtonActiveHoverColor", button_.ActiveHoverColor, button_.ActiveHoverColorTo,
                button_.GradientDirection);
    // Unset parts of the button font are filled separately: an empty name takes the bar's font
    // name, and size 0 becomes 12.
    const TIWFont& bf = button_.Font();
    w.Text("ButtonFontFamily", bf.FontName().empty() ? Font().FontName() : bf.FontName());
    w.Number("ButtonFontSize", bf.Size() == 0 ? 12 : bf.Size());
    w.Text("ButtonFontColor", Html(button_.ForeColor));
    w.Text("ActiveFontColor", Html(button_.ActiveForeColor));
    w.LabelFont(Font(), foreColor_);
    w.FontStyle("ButtonFont", bf);
    w.FontStyle("LabelFont", Font());
    // Closes the constructor, then rebinds the same global name from the function to its one
    // instance. From here on the name stands for the object, which is what the start script passes
    // to the library calls.
    s += "}\r" + n + "Obj = new " + n + "Obj();\rdocument.sidenavbarObj = " + n + "Obj;\r</script>\r";
    return s;
}

// The client passes panels by their place in the written page; this turns
// that place into the collection index for the page's client events.
std::string TQorSideNavBar::IndexSwitch() const {
    // A panel with index 0 shown at position 2 gives "case 2 : pnlIndex = 0;". There is no
    // default, so a number that matches no position stays as it is. Since pnlIndex is overwritten,
    // code that needs the position must come before this switch.
    std::string s = "  switch(pnlIndex) {\r";
    for (const TSideNavBarPanel& p : panels_) {
        s += "  case " + std::to_string(p.Position()) + " :\r";
        s += "    pnlIndex = " + std::to_string(p.Index()) + ";\r";
        s += "    break;\r";
    }
    return s + "}\r";
}

// Writes a page function that first places the hosted control, then converts pnlIndex to the
// collection index, then runs the page's own lines. The argument list must name pnlIndex, pnlTop,
// pnlLeft, pnlWidth and pnlHeight, because the body refers to them.
std::string TQorSideNavBar::PlacementFunction(std::string_view name, std::string_view args, bool visible,
                                              const TStringList& body) const {
    const std::string& n = HTMLName();
    std::string s = "function " + n + std::string(name) + "(" + std::string(args) + ") {\r";
    bool anyControl = false;
    for (const TSideNavBarPanel& p : panels_) anyControl = anyControl || p.Control();
    // Without any hosted control the placement switch is left out, and the function just converts
    // the index and runs the event lines.
    if (anyControl) {
        s += "  switch(pnlIndex) {\r";
        for (const TSideNavBarPanel& p : panels_) {
            if (!p.Control()) continue;
            const std::string& c = p.Control()->HTMLName();
            s += "  case " + std::to_string(p.Position()) + " :\r";
            // The height is passed before the width here, the reverse of the order in the
            // surrounding function's argument list.
            s += "    sidenavbar_Show(\"" + c + "\"," + (visible ? "true" : "false") +
                 ",pnlTop,pnlLeft,pnlHeight,pnlWidth,window." + c + "IWCL);\r";
            s += "    break;\r";
        }
        s += "default:\r   break;\r }\r";
    }
    s += IndexSwitch() + Lines(body) + "\r}\r\r";
    return s;
}

std::string TQorSideNavBar::StartScript(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    const std::string obj = n + "Obj";
    std::string panelCall, itemCall;
    // The callback is registered when a handler is set at render time. The handler is tested again
    // inside the callback because it may have been cleared in the meantime.
    if (OnAsyncPanelChange) {
        RegisterAsync(AContext, "DoAsyncPanelChange", [this](TStringList& params) {
            if (OnAsyncPanelChange) OnAsyncPanelChange(*this, params, prevPanelClicked_, panelClicked_);
        });
        panelCall = AsyncCall("onPanelChange", "DoAsyncPanelChange") + "\r";
    }
    itemCall = ItemClickCallback(AContext);

    std::string s = "<script>\rsidenavbar_start(" + obj + ");\r";
    std::string init;
    // Panels are written in display order, so j is the place on the page that the client will use,
    // while p below is the collection index used in function names and submit values.
    for (int j = 0; j < panels_.Count(); ++j) {
        const TSideNavBarPanel& P = PanelAtPosition(j);
        const std::string p = std::to_string(P.Index());
        // The generated function sets p and i before the panel's own script, so that script can
        // read them; i is 0 for a click on the panel itself. The submit value has the form that
        // Submit takes apart, such as "PANELCHANGE#2#0".
        s += "function activepanel_" + n + "_" + p + "(){\rp = " + p + ";\ri = 0;\r" + P.Script() +
             ClickCall(panelCall, static_cast<bool>(OnPanelChange), n, "PANELCHANGE#" + p + "#0") + "}\r";

        const std::string u = P.Glyph().ImageRef(this, images_);
        const std::string caption = QuoteToEntity(P.Caption());
        std::string glyph, titled;
        // Without a picture both markup strings stay empty, and the client call below still gets
        // all its arguments.
        if (!u.empty()) {
            glyph =
                "<img ondragstart='sidenavbar_cancelEvent()' border='0' style='position:absolute;top:-8px;z-index:"
                "25;left:2px;' src='" +
                HTMLAttr(u) + "' alt='' valign='middle'>&nbsp;";
            // Shown without the caption: the picture is the panel's name.
            titled = "<img border='0' title='" + HTMLAttr(P.Caption()) + "' alt='" + HTMLAttr(P.Caption()) +
                     "' width=16 height=16 src='" + HTMLAttr(u) + "' valign='middle'>";
        }
        s += "sidenavbar_tabstart(" + obj + "," + Arg(p) + "," + Arg(P.Index() == activePanel_ ? "true" : "false") +
             "," + Arg(PictureFileURL(P.BackgroundImage())) + "," + Arg(P.IsExpanded() ? "true" : "false") + "," +
             Arg(Html(P.BorderColor())) + "," + Arg(std::to_string(P.Height())) + "," +
             Arg(GetGradientStyle(clNone, P.BackColor(), P.BackColorTo(), clNone, P.BackColorGradientDirection(),
                                  GetBrowserKind(AContext), true)) +
             "," + Arg(glyph) + "," + Arg(titled) + "," + Arg(caption) + "," +
             Arg("JSCRIPT:activepanel_" + n + "_" + p + "()") + ");\r";

        // Takes j rather than p, because the client functions called here address a panel by its
        // place on the page.
        const std::string line = P.IsExpanded()
                                     ? "  sidenavbar_PanelPositionChange(" + obj + "," + std::to_string(j) + ",true);\r"
                                     : "  " + obj + ".PanelClose(" + obj + "," + std::to_string(j) + ");\r";
        s += line;
        // The same line is collected for InitControls, so the open or closed state is applied once
        // while the page loads and again when the init code runs.
        init += line;

        const int m = P.Items().Count();
        for (int a = 0; a < m; ++a) {
            const TSideNavBarItem& it = P.Items()[a];
            // Function names and the script variable i count items from 1, but the submit value
            // counts from 0: the first item of panel 2 gets a name ending in "_2_1" and submits
            // "ITEMCLICK#2#0".
            const std::string fn = "itemclick_" + n + "_" + p + "_" + std::to_string(a + 1);
            // An item with an empty caption gets no click function, and the tabadditem call below
            // passes an empty script for it, so nothing refers to the missing function.
            if (!it.Caption().empty()) {
                s +=
                    "function " + fn + "(){\rp = " + p + ";\ri = " + std::to_string(a + 1) + ";\r" + it.Script() +
                    ClickCall(itemCall, static_cast<bool>(OnItemClick), n, "ITEMCLICK#" + p + "#" + std::to_string(a)) +
                    "}\r";
            }
            // Top-level items are shown regardless of their flag; for deeper items the flag
            // decides.
            const bool shown = it.Level() == 0 || it.IsExpanded();
            s += "document.getElementById(\"" + n + "HT_" + p + "\").value += \"" + (shown ? "1," : "0,") + "\";\r";
            // An item is a node when the item right after it lies deeper. Levels 0,1,1,0 make the
            // first item a node and the other three plain entries.
            const bool node = a + 1 < m && P.Items()[a + 1].Level() > it.Level();
            // A node's state comes from its first child: "false" when that child's flag is set,
            // otherwise "true". Plain entries also send "true".
            const std::string nodeState = node && P.Items()[a + 1].IsExpanded() ? "false" : "true";
            const std::string glyphURL = it.Glyph().ImageRef(this, images_);
            // An image reference shorter than two characters counts as no picture; the call then
            // sends the flag "0" and a blank in place of the URL.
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
    // Wraps the collected panel lines in the function that the browser object's InitControls
    // method and the init code in RenderHTML call by name.
    s += "function " + n + "InitControls() {\r" + init + "\r}\r";
    s += PlacementFunction("PanelOpen", "obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight,srvrIndex", true,
                           clientEvents_.PanelOpen);
    s += PlacementFunction("PanelUpdate", "obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight,srvrIndex,ctrlVisibility",
                           false, clientEvents_.PanelUpdate);
    s += "</script>\r";
    return s;
}

std::unique_ptr<TIWHTMLTag> TQorSideNavBar::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    // Must run before anything is written, since the hidden inputs, the switch cases and the panel
    // loop all rely on the positions.
    RepairPositions();
    const std::string& n = HTMLName();
    const bool partial = AContext.IsPartialUpdate();
    std::string text;
    // The library, the object and the start calls are written on a full render. A partial update
    // sends just the inputs and the shadow element and relies on the scripts already in the page.
    if (!partial) {
        AddNavigationKeys(AContext);
        AContext.AddScriptFile(kSideNavBarScript);
        text += ObjectScript(AContext);
    }
    text += HiddenInputs();
    // Has to follow the hidden inputs, because the start script looks up the HT_ elements by id
    // while it runs.
    if (!partial) text += StartScript(AContext);
    text += "<div id=\"" + n +
            "_shadow\" style=\"filter:alpha(opacity=55);-moz-opacity:0.5;opacity:0.5;z-index:1500;visibility:hidden;"
            "display:none;position:absolute;width:\"></div>";

    auto div = BarTag(text);

    // The bar is initialised before its panels are opened or closed. A partial update puts the
    // same code into the update's own init procedure.
    const std::string start = "sidenavbar_init(" + n + "Obj);\r" + n + "InitControls();\r\r\n";
    if (partial)
        AContext.AddToUpdateInitProc(start);
    else
        AContext.AddToInitProc(start);
    return div;
}

std::unique_ptr<TIWXMLTag> TQorSideNavBar::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    return AsyncTag(AContext, "TQORSIDENAVBAR");
}

// The fields come in a fixed order, separated by bars: panel order, open flags, selected item,
// active panel, then the item flags. "1;0;|1;0;|2|1|" with two panels means panel 1 on top, panel
// 0 open, panel 1 closed, and item 2 selected in panel 1.
void TQorSideNavBar::SetValue(const std::string& AValue) {
    // Every field is read and checked before anything changes, so a forged
    // or stale state cannot leave the bar half updated.
    std::string rest = AValue;
    std::string pp, ps, si, ap;
    if (!TakeField(rest, '|', pp)) return;
    const int n = panels_.Count();

    // Reading stops after as many entries as there are panels, so a longer list cannot grow the
    // vector.
    std::vector<int> order;
    std::string entry;
    while (static_cast<int>(order.size()) < n && TakeField(pp, ';', entry)) order.push_back(Entry(entry));
    std::vector<int> open;
    // Fields are known by their place alone, so each one is read only if the one before it was
    // found.
    const bool haveOpen = TakeField(rest, '|', ps);
    if (haveOpen)
        while (static_cast<int>(open.size()) < n && TakeField(ps, ';', entry)) open.push_back(Entry(entry));
    // Starts from the current values, so a field that is absent keeps what the bar already has.
    int selected = selectedItem_, active = activePanel_;
    const bool haveSelected = haveOpen && TakeField(rest, '|', si);
    if (haveSelected) selected = Entry(si);
    const bool haveActive = haveSelected && TakeField(rest, '|', ap);
    if (haveActive) active = Entry(ap);

    // The order counts only as a whole permutation of the current panels.
    std::vector<bool> seen(static_cast<std::size_t>(n), false);
    bool orderValid = static_cast<int>(order.size()) == n;
    for (int k : order) {
        // The range test comes first because k is used as an index into seen. With three panels
        // "2;0;1;" puts panel 2 on top, then 0, then 1; "0;0;1;" repeats a panel, so the old order
        // stays.
        if (k < 0 || k >= n || seen[static_cast<std::size_t>(k)]) {
            orderValid = false;
            break;
        }
        seen[static_cast<std::size_t>(k)] = true;
    }
    if (orderValid)
        for (int i = 0; i < n; ++i) panels_[order[static_cast<std::size_t>(i)]].SetPosition(i);

    // There are at most as many flags as panels, so the index is valid. If fewer arrive, the
    // remaining panels keep their state.
    for (std::size_t i = 0; i < open.size(); ++i) {
        TSideNavBarPanel& p = panels_[static_cast<int>(i)];
        prevPanelClicked_ = panelClicked_;
        const bool isOpen = open[i] == 1;
        // A panel is recorded as clicked only when its state really changes. If several change in
        // one post, the one with the highest index remains.
        if (p.IsExpanded() != isOpen) {
            p.SetIsExpanded(isOpen);
            panelClicked_ = static_cast<int>(i);
        }
    }
    // The selection is checked against the panel it belongs to.
    if (haveActive && active >= 0 && active < n) {
        // Active panel and selection are accepted together or not at all: with three items in the
        // posted panel, a selection of 3 leaves both unchanged.
        if (selected >= -1 && selected < panels_[active].Items().Count()) {
            // Written directly because SetActivePanel would open the panel and override the open
            // flag just applied.
            activePanel_ = active;
            selectedItem_ = selected;
        }
    } else if (haveSelected && !haveActive) {
        // Without an active panel in the post, the selection is checked against the panel that is
        // active now.
        SetSelectedItem(selected);
    }
    // The item flags follow the active panel field, so without that field there are none to read.
    if (!haveActive) return;

    ReadItemFlags(rest, [](TSideNavBarItem& item, bool shown) { item.SetIsExpanded(shown); });
    Invalidate();
}

// Tells the two kinds of click apart by the word in the value; a value with neither word does
// nothing.
void TQorSideNavBar::Submit(const std::string& AValue) {
    const int n = panels_.Count();
    if (AValue.find("ITEMCLICK") != std::string::npos) {
        SubmitItem(AValue);
    } else if (AValue.find("PANELCHANGE") != std::string::npos) {
        // Skips the 12 characters of "PANELCHANGE#". From "PANELCHANGE#2#0" this leaves "2#0"; the
        // next hash is at 1, so "2#" is parsed and gives panel 2.
        const std::string rest = AValue.size() > 12 ? AValue.substr(12) : std::string();
        const std::size_t hash = rest.find('#');
        // A value without a second hash becomes -1, which the range check below rejects along with
        // indexes beyond the current panels.
        const int panel = hash == std::string::npos ? -1 : LeadingInt(rest.substr(0, hash + 1));
        if (panel < 0 || panel >= n) return;
        if (OnPanelChange) OnPanelChange(*this, prevPanelClicked_, panel);
    }
}

}  // namespace qor
