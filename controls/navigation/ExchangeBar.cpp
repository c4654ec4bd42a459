/*
 * Renders a bar of panels with items as page scripts and hidden inputs, and takes back what the
 * user did with it. A full render writes a script object with the settings, then the inputs that
 * hold the state, then the start script that builds the panels; that order matters, because the
 * start script uses the object and fills the inputs. A partial update sends the inputs without the
 * scripts. On the way back SetValue restores the panel, selection and row flags from the posted
 * value, while Submit only fires the click events. The active panel, the selected item and the
 * visible panel count are the state these steps share.
 */
#include "controls/navigation/ExchangeBar.h"

#include <mutex>
#include <string>
#include <vector>

#include "controls/navigation/NavBarText.h"
#include "controls/navigation/NavKeys.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWImageList.h"
#include "platform/web/IWPageContext.h"

namespace qor {

using namespace navbartext;

namespace {
// Used both to register the script and to add it to the page, so the two paths cannot drift apart.
constexpr std::string_view kExchangeBarScript = "/js/QVOIWEXCHANGEBAR.js";
}  // namespace

// ---------------------------------------------------------------------------
// Items and panels

TExchangeBarItem::TExchangeBarItem() : TNavBarItem(TNavBarNotify::Always) {}

// A source of another type is ignored. The two flags are copied directly rather than through
// SetIsExpanded, which would also change the rows that follow this item.
void TExchangeBarItem::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TExchangeBarItem*>(&source);
    if (!s) return;
    AssignItem(*s);
    isExpanded_ = s->isExpanded_;
    rowShown_ = s->rowShown_;
    Changed();
}

void TExchangeBarItem::SetIsExpanded(bool v) {
    // The deeper items that follow this one are shown or hidden with it.
    if (auto* items = dynamic_cast<TExchangeBarItems*>(Collection())) {
        // Stops at the first item that is not deeper. With levels 0, 1, 2, 1, 0, a change of the
        // first item sets the next three rows, at both depths alike, and leaves the last one. An
        // item outside such a collection changes only its own flag.
        for (int j = Index() + 1; j < items->Count() && items->Items(j).Level() > Level(); ++j)
            items->Items(j).SetRowShown(v);
    }
    isExpanded_ = v;
    Changed();
}

TExchangeBarPanel::TExchangeBarPanel() : TNavBarPanel(TNavBarNotify::Always) {}

void TExchangeBarPanel::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TExchangeBarPanel*>(&source);
    if (!s) return;
    AssignPanel(*s);
    backColor_ = s->backColor_;
    Changed();
}

// ---------------------------------------------------------------------------
// TQorExchangeBar

TQorExchangeBar::TQorExchangeBar() : TNavBar(0, RGB(0xF0, 0xF8, 0xFF), RGB(0xF0, 0xF8, 0xFF)) {
    // The script is registered once per process, however many bars are created and from whichever
    // threads.
    static std::once_flag once;
    std::call_once(once, [] { AddInternalScript("IW_JS_QVOIWEXCHANGEBAR", kExchangeBarScript); });
}

// An index without a panel is ignored, so panels must be added before one of them is made active.
// The selected item is left as it is.
void TQorExchangeBar::SetActivePanel(int v) {
    if (v < 0 || v >= panels_.Count()) return;
    activePanel_ = v;
    Invalidate();
}

void TQorExchangeBar::SetSelectedItem(int v) {
    // The index is checked against the active panel, so the panel has to be set first. With no
    // panels the count is 0 and every value is refused. Clearing the selection with -1 is not
    // possible here, only through SetValue.
    const int count = activePanel_ < panels_.Count() ? panels_[activePanel_].Items().Count() : 0;
    if (v < 0 || v >= count) return;
    selectedItem_ = v;
    Invalidate();
}

void TQorExchangeBar::SetVisiblePanels(int v) {
    // Count() itself is allowed, as this is a number of panels and not an index.
    if (v < 0 || v > panels_.Count()) return;
    visiblePanels_ = v;
    Invalidate();
}

// Writes a constructor function whose body sets the properties and handlers, then creates its one
// instance under the same name. From then on that name means the object, so the constructor cannot
// be called through it a second time.
std::string TQorExchangeBar::ObjectScript(TIWBaseHTMLComponentContext& AContext) const {
    const std::string& n = HTMLName();
    const TQVOBrowser browser = GetBrowserKind(AContext);
    std::string s = "<script>\rfunction " + n + "Obj(){\r";
    TPropertyWriter w(s, " ", browser);
    // The pair rule, and the gradient once more under its own name.
    auto pair = [&](std::string_view p, TColor x, TColor xTo, std::string_view gradientName) {
        w.ColorPair(p, x, xTo, button_.GradientDirection);
        // Empty when there is no second colour, so that the page can tell a plain colour from a
        // gradient.
        w.Text(gradientName, xTo == clNone ? std::string() : w.Gradient(x, xTo, button_.GradientDirection, false));
    };
    w.Text("UniqueID", n);
    w.Text("Generator", std::string(kGenerator));
    w.Number("Height", Height());
    w.Number("Width", Width());
    w.Number("AbsWidth", Width());
    w.Number("ActivePanel", activePanel_);
    w.Text("SplitterImage", splitter_.Glyph.ImageRef(this, images_));
    w.Number("SplitterHeight", splitter_.Height);
    w.Text("ItemCollapsedImage", item_.CollapsedImage.ImageRef(this, images_));
    w.Text("ItemExpandedImage", item_.ExpandedImage.ImageRef(this, images_));
    w.Number("PanelCount", panels_.Count());
    w.Number("VisiblePanels", visiblePanels_);
    if (splitter_.BackColorTo == clNone) {
        w.Text("SplitterColor", Html(splitter_.BackColor));
        w.Text("SplitterColorTo", "");
    } else {
        w.Text("SplitterColor", Html(splitter_.BackColor));
        w.Text("SplitterColorTo", w.Gradient(splitter_.BackColor, splitter_.BackColorTo, gdVertical, true));
    }
    // Unlike the plain colour entries this holds a whole style declaration, with the property name
    // in front of the colour.
    w.Text("PanelColor", backColorTo_ == clNone ? "background:" + Html(backColor_)
                                                : w.Gradient(backColor_, backColorTo_, backDirection_, true));
    const std::string bgi = PictureFileURL(backgroundImage_);
    // The leading semicolon lets it be appended to another style declaration.
    w.Text("BackgroundImage", bgi.empty() ? std::string() : ";background-Image:url(" + bgi + ")");
    w.Number("BorderSize", borderWidth_);
    w.Number("ButtonHeight", button_.Height);
    w.Text("BorderColor", Html(borderColor_));
    w.Text("DividerColor", divider_.BackColorTo == clNone ? "background:" + Html(divider_.BackColor)
                                                          : w.Gradient(divider_.BackColor, divider_.BackColorTo,
                                                                       divider_.GradientDirection, true));
    w.Text("ButtonSelectColor", button_.SelectColorTo == clNone ? "background:" + Html(button_.SelectColor)
                                                                : w.Gradient(button_.SelectColor, button_.SelectColorTo,
                                                                             button_.GradientDirection, true));
    pair("ButtonColor", button_.BackColor, button_.BackColorTo, "ButtonColorGradient");
    pair("ButtonActiveColor", button_.ActiveColor, button_.ActiveColorTo, "ButtonActiveColorGradient");
    w.ButtonHover(button_);
    w.Text("ButtonActiveHoverColor2", Html(button_.ActiveHoverColor));
    w.Text("ButtonActiveHoverColorTo",
           button_.ActiveHoverColorTo == clNone
               ? std::string()
               : w.Gradient(button_.ActiveHoverColor, button_.ActiveHoverColorTo, button_.GradientDirection, false));
    // The button font falls back to the bar's font name, and in the next line a size of 0 becomes
    // 12.
    w.Text("ButtonFontFamily", button_.Font.FontName().empty() ? Font().FontName() : button_.Font.FontName());
    w.Text("ButtonFontSize", std::to_string(button_.Font.Size() == 0 ? 12 : button_.Font.Size()));
    w.Text("ButtonFontColor", Html(button_.ForeColor));
    w.FontStyle("ButtonFont", button_.Font);
    w.LabelFont(Font(), foreColor_);
    w.FontStyle("LabelFont", Font());
    w.Text("ColorOver", Html(item_.HoverForeColor));
    w.Text("BackColorOver", Html(item_.HoverBackColor));
    w.Text("ColorSel", Html(item_.SelectForeColor));
    w.Text("BackColorSel", Html(item_.SelectBackColor));
    w.ItemPictures(item_);
    w.Number("itemSpacing", item_.Spacing);
    w.Text("toWrite", "");
    w.Number("tabscount", 0);
    w.Prop("functions", "new Array()");
    w.Text("MenuCont", "");
    w.Boolean("isunicode", true);

    const TExchangeBarClientEvents& ce = clientEvents_;
    // The handlers are assigned from inside the constructor body, while the name still means the
    // function; that is why the closing brace is written only after the last of them.
    auto proto = [&](std::string_view head, const std::string& body) {
        s += " " + n + "Obj.prototype." + std::string(head) + " {\r" + body + "\r}\r";
    };
    proto("ItemClick = function(obj,pnlIndex,itmIndex)", Lines(ce.ItemClick));
    proto("NodeOpen = function(obj,pnlIndex,itmIndex)", Lines(ce.ItemExpand));
    proto("NodeClose = function(obj,pnlIndex,itmIndex)", Lines(ce.ItemCollapse));
    proto("PanelChange = function(obj,pnlFrom,pnlTo)", Lines(ce.PanelChange));
    proto("SplitterMoved = function(obj,pnlsVisible)", Lines(ce.SplitterMoved));
    // This one and the next two do not hold the application's script themselves. They call
    // functions written by StartScript, which first place the panel's hosted control and then run
    // that script.
    proto("SplitterMove = function(obj,pnlIndex,pnlHeight)", n + "SplitterMove(obj,pnlIndex,pnlHeight);");
    proto("PanelClose = function(obj,pnlIndex)", n + "PanelClose(obj,pnlIndex);");
    proto("PanelOpen = function(obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight)",
          n + "PanelOpen(obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight);");
    // The page places its controls from here whenever the item area moves.
    proto("PanelMove = function(obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight)", Lines(ce.PanelMove));
    // Both spellings are set because script names are case sensitive.
    s += "}\r" + n + "Obj = new " + n + "Obj();\rdocument.ExchangeBarObj = " + n +
         "Obj;\rdocument.exchangebarObj = " + n + "Obj;\r</script>";
    return s;
}

// Builds the bar in the page by a fixed sequence of calls: start, then for each panel a tab start,
// its items and a tab end, then end. It also registers the callbacks, and writes the functions
// that the object's handlers forward to.
std::string TQorExchangeBar::StartScript(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    const std::string obj = n + "Obj";
    std::string panelCall, itemCall;
    if (OnAsyncPanelChange) {
        // Registered only when there is a handler. It is tested again inside, since it may have
        // been removed by the time the callback runs, and calling an empty std::function throws.
        // The panel passed is the active one at that time, not at rendering.
        RegisterAsync(AContext, "DoAsyncPanelChange", [this](TStringList& params) {
            if (OnAsyncPanelChange) OnAsyncPanelChange(*this, params, activePanel_);
        });
        panelCall = AsyncCall("onPanelChange", "DoAsyncPanelChange") + "\r";
    }
    itemCall = ItemClickCallback(AContext);
    std::string s = "<script>exchangebar_start(" + obj + ");\r";
    for (const TExchangeBarPanel& P : panels_) {
        const std::string p = std::to_string(P.Index());
        // One function per panel: it sets p for the panel's own script, runs that, then makes the
        // click call. Panel 2 submits "PANELCHANGE#2#0", the form that Submit takes apart.
        s += "function activepanel_" + n + "_" + p + "(){\rp = " + p + ";\r" + P.Script() +
             ClickCall(panelCall, static_cast<bool>(OnPanelChange), n, "PANELCHANGE#" + p + "#0") + "}\r";
        const std::string u = P.Glyph().ImageRef(this, images_);
        std::string glyph, titled;
        if (!u.empty()) {
            glyph = "<img border=\"0\" src=\"" + HTMLAttr(u) + "\" alt=\"\" align=\"middle\">&nbsp;";
            // Shown without the caption: the picture is the panel's name.
            titled = "<img border=\"0\" title=\"" + HTMLAttr(P.Caption()) + "\" alt=\"" + HTMLAttr(P.Caption()) +
                     "\" width=16 height=16 src=\"" + HTMLAttr(u) + "\" align=\"middle\">";
        }
        s += "exchangebar_tabstart(" + obj + "," + Arg(glyph) + "," + Arg(titled) + "," +
             Arg(QuoteToEntity(P.Caption())) + "," + Arg("JSCRIPT:activepanel_" + n + "_" + p + "()") + ");\r";
        const int m = P.Items().Count();
        for (int a = 0; a < m; ++a) {
            const TExchangeBarItem& it = P.Items()[a];
            const std::string fn = "itemclick_" + n + "_" + p + "_" + std::to_string(a);
            // Like the panel function, with i as the item besides p; item 3 of panel 2 submits
            // "ITEMCLICK#2#3".
            s += "function " + fn + "(){\rp = " + p + ";\ri = " + std::to_string(a) + ";\r" + it.Script() +
                 ClickCall(itemCall, static_cast<bool>(OnItemClick), n, "ITEMCLICK#" + p + "#" + std::to_string(a)) +
                 "}\r";
            // Appends one flag per item to the panel's hidden input, in item order: shown, hidden,
            // shown gives "1,0,1,". The input must already be in the page when this runs.
            s += "document.getElementById(\"" + n + "HT_" + p + "\").value += \"" + (it.RowShown() ? "1," : "0,") +
                 "\";\r";
            // An item is a node when the next one is deeper, so the last item never is.
            const bool node = a + 1 < m && P.Items()[a + 1].Level() > it.Level();
            // True stands for closed: a node whose first child row is shown gets "false". Items
            // that are not nodes get "true" as well.
            const std::string nodeState = node && P.Items()[a + 1].RowShown() ? "false" : "true";
            const std::string glyphURL = it.Glyph().ImageRef(this, images_);
            s += "exchangebar_tabadditem(" + obj + "," + Arg(glyphURL.empty() ? "0" : "1") + "," +
                 Arg(it.Caption().empty() ? "&nbsp;" : QuoteToEntity(it.Caption())) + "," + Arg(it.Link()) + "," +
                 Arg(it.Target()) + "," + Arg(std::to_string(it.Level())) + "," +
                 Arg(it.IsDivider() ? "true" : "false") + "," + Arg(nodeState) + "," + Arg(node ? "True" : "false") +
                 "," + Arg(p) + "," + Arg(std::to_string(a)) + "," + Arg(std::to_string(m)) + "," +
                 Arg(glyphURL.empty() ? " " : glyphURL) + "," + Arg(it.Hint()) + "," + Arg("JScript:" + fn + "()") +
                 ");\r";
        }
        s += "exchangebar_tabend(" + obj + ");\r";
    }
    s += "exchangebar_end(" + obj + ");\rvar panelH=0;\r";

    // Only panels that host a control need code to move it.
    std::vector<const TExchangeBarPanel*> hosting;
    for (const TExchangeBarPanel& P : panels_)
        if (P.Control()) hosting.push_back(&P);
    // Writes a switch over the panel index with one case per hosting panel, the body coming from
    // the function passed in. Other panels reach the empty default, so the result is valid script
    // even with no case at all.
    auto controlSwitch = [&](const std::function<std::string(const std::string&)>& line) {
        std::string w = "  switch(pnlIndex) {\r";
        for (const TExchangeBarPanel* P : hosting)
            w += "  case " + std::to_string(P->Index()) + " :\r" + line(P->Control()->HTMLName()) + "    break;\r";
        return w + "  default:\r    break;\r  }\r";
    };
    s += "function " + n + "SplitterMove(obj,pnlIndex,pnlHeight) {\rpanelH = pnlHeight;\r";
    if (!hosting.empty())
        s += controlSwitch([](const std::string& c) {
            // The control is looked up on each call and skipped when it is not in the page.
            return "    addCC = document.getElementById(\"" + c +
                   "\");\r    if (addCC !== null) {\r      addCC.style.visibility = \"visible\";\r"
                   "      addCC.style.display = \"\";\r      addCC.style.height = pnlHeight + \"px\";\r    }\r";
        });
    s += Lines(clientEvents_.SplitterMove) + "\r}\r";
    s += "function " + n + "PanelClose(obj,pnlIndex) {\r" + controlSwitch([](const std::string& c) {
             // Read as a property of window, so a missing name gives undefined instead of stopping
             // the script with an error.
             return "    ExchangeBar_Hide(\"" + c + "\",window." + c + "IWCL);\r";
         });
    s += Lines(clientEvents_.PanelClose) + "\r}\r";
    s += "function " + n + "PanelOpen(obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight){\r";
    if (!hosting.empty())
        s += controlSwitch([](const std::string& c) {
            // Height goes before width here, the reverse of the order in which PanelOpen receives
            // them.
            return "    ExchangeBar_Show(\"" + c + "\",true,pnlTop,pnlLeft,pnlHeight,pnlWidth,window." + c + "IWCL);\r";
        });
    s += Lines(clientEvents_.PanelOpen) + "\r}\r</script>";
    return s;
}

std::unique_ptr<TIWHTMLTag> TQorExchangeBar::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    const bool partial = AContext.IsPartialUpdate();
    // Panels may have been removed since the index was set; the scripts and inputs below must not
    // name one that is gone.
    if (activePanel_ >= panels_.Count()) activePanel_ = 0;
    std::string text;
    if (!partial) {
        AddNavigationKeys(AContext);
        AContext.AddScriptFile(kExchangeBarScript);
        text += ObjectScript(AContext);
    }
    auto input = [&](const std::string& field, const std::string& value) { text += HiddenInput(n, field, value); };
    for (int p = 0; p < panels_.Count(); ++p) input("HT_" + std::to_string(p), "");
    input("AP", std::to_string(activePanel_));
    input("VP", std::to_string(visiblePanels_));
    input("SI", std::to_string(selectedItem_));
    // After the inputs, because the start script finds the row flag inputs by their ids as it
    // runs.
    if (!partial) {
        text += StartScript(AContext);
        AContext.AddToInitProc("document.ExchangeBarObj.ActivePanel = " + std::to_string(activePanel_) +
                               ";\rdocument.ExchangeBarObj.UniqueID = \"" + n + "\";\rexchangebar_init(" + n +
                               "Obj);\r\r\n");
    }
    return BarTag(text);
}

std::unique_ptr<TIWXMLTag> TQorExchangeBar::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    return AsyncTag(AContext, "TQOREXCHANGEBAR");
}

void TQorExchangeBar::SetValue(const std::string& AValue) {
    // Read and checked as a whole before anything changes.
    std::string rest = AValue, vp, si, ap;
    if (!TakeField(rest, '|', vp) || !TakeField(rest, '|', si) || !TakeField(rest, '|', ap)) return;
    // The fields come as visible panels, selected item and active panel, then the row flags:
    // "3|1|0|1,0,1," means three visible panels and item 1 of panel 0. A value with fewer than
    // three separators was dropped above.
    const int visible = Entry(vp), selected = Entry(si), active = Entry(ap);
    const int n = panels_.Count();
    if (visible >= 0 && visible <= n) visiblePanels_ = visible;
    // Panel and item are accepted together or not at all, since an item index means something only
    // within its panel; -1 stands for no selection. With three items in panel 0, "3|5|0|" still
    // sets the visible panels but leaves both others alone.
    if (active >= 0 && active < n && selected >= -1 && selected < panels_[active].Items().Count()) {
        activePanel_ = active;
        selectedItem_ = selected;
    }
    // Sets each row's flag by itself, not through SetIsExpanded, which would overwrite the flags
    // of the rows below it.
    ReadItemFlags(rest, [](TExchangeBarItem& item, bool shown) { item.SetRowShown(shown); });
    Invalidate();
}

void TQorExchangeBar::Submit(const std::string& AValue) {
    const int n = panels_.Count();
    if (AValue.find("ITEMCLICK") != std::string::npos) {
        SubmitItem(AValue);
    } else if (AValue.find("PANELCHANGE") != std::string::npos) {
        // The event word is 11 characters long, so "PANELCHANGE#2#0" leaves "#2#0", and the number
        // after the first hash is panel 2. Without a hash the panel becomes -1 and the submit is
        // ignored.
        const std::string rest = AValue.size() > 11 ? AValue.substr(11) : std::string();
        const std::size_t hash = rest.find('#');
        const int panel = hash == std::string::npos ? -1 : LeadingInt(rest.substr(hash + 1));
        if (panel < 0 || panel >= n) return;
        // Only the event is fired; the active panel itself changes through SetValue.
        if (OnPanelChange) OnPanelChange(*this, panel);
    }
}

}  // namespace qor
