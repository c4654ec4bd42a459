/*
 * Turns the panel and item collections into the script calls and hidden inputs that build the bar
 * in the browser, then reads the state the browser posts back. A change to an item climbs through
 * its panel to the bar, which invalidates itself. On a full render RenderHTML emits ObjectScript's
 * settings object first, then the hidden inputs, then StartScript's calls, and each step relies on
 * the one before. On the way back SetValue takes over the posted state, while Submit raises the
 * server events and changes no state itself. Panels and items are addressed by zero-based index
 * throughout.
 */
#include "controls/navigation/IWExchangeBar.h"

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
// The constructor registers this path and RenderHTML requests it, so both must use the same
// constant.
constexpr std::string_view kExchangeBarScript = "/js/QVOIWEXCHANGEBAR.js";
}  // namespace

// ---------------------------------------------------------------------------
// Items and panels

std::string TExchangeBarItem::DisplayName() const {
    // The fallback is worked out from the current index, so it changes when an uncaptioned item
    // moves. A caption given by Add is stored text and stays as it was.
    return caption_.empty() ? "Item " + std::to_string(Index()) : caption_;
}

// A source of another type is ignored without an error. The flags are copied directly instead of
// through SetIsExpanded, so copying an open item does not alter the rows that follow the target.
void TExchangeBarItem::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TExchangeBarItem*>(&source);
    if (!s) return;
    caption_ = s->caption_;
    glyph_.Assign(s->glyph_);
    hint_ = s->hint_;
    isDivider_ = s->isDivider_;
    isExpanded_ = s->isExpanded_;
    level_ = s->level_;
    link_ = s->link_;
    script_ = s->script_;
    target_ = s->target_;
    tag_ = s->tag_;
    rowShown_ = s->rowShown_;
    Changed();
}

// The tree is a flat list in which depth comes from Level alone. Expanding or collapsing therefore
// walks forward from this item and stops at the first one that is not deeper.
void TExchangeBarItem::SetIsExpanded(bool v) {
    // The deeper items that follow this one are shown or hidden with it.
    if (auto* items = dynamic_cast<TExchangeBarItems*>(Collection())) {
        // With levels 0, 1, 2, 1, 0, a call on the first item sets rows 1 to 3 and stops at row 4.
        // Every deeper level gets the same value, not just the direct children. An item outside
        // such a collection skips the walk and changes its own flag alone.
        for (int j = Index() + 1; j < items->Count() && items->Items(j).Level() > level_; ++j)
            items->Items(j).SetRowShown(v);
    }
    isExpanded_ = v;
    Changed();
}

// The index is read after the base class has inserted the item, so the first caption is "Item 0".
TExchangeBarItem& TExchangeBarItems::Add() {
    TExchangeBarItem& item = TOwnedCollection::Add();
    item.SetCaption("Item " + std::to_string(item.Index()));
    return item;
}

TExchangeBarPanel::TExchangeBarPanel() {
    // Passes item changes up as a change of the panel, which the bar in turn answers with
    // Invalidate. The callback holds this panel's address, so it must not outlive the panel.
    items_.OnUpdate = [this](TCollectionItem*) { Changed(); };
}

// The fallback has no space, as in "Panel0", whereas Add stores "Panel 0" as a real caption. An
// uncaptioned panel can be told apart by this.
std::string TExchangeBarPanel::DisplayName() const {
    return caption_.empty() ? "Panel" + std::to_string(Index()) : caption_;
}

// The items are copied into this panel's own collection, but the hosted control is not cloned:
// afterwards both panels refer to the same one. A source of another type leaves the panel
// untouched.
void TExchangeBarPanel::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TExchangeBarPanel*>(&source);
    if (!s) return;
    backColor_ = s->backColor_;
    caption_ = s->caption_;
    control_ = s->control_;
    glyph_.Assign(s->glyph_);
    items_.Assign(s->items_);
    script_ = s->script_;
    tag_ = s->tag_;
    Changed();
}

TExchangeBarPanel& TExchangeBarPanels::Add() {
    TExchangeBarPanel& panel = TOwnedCollection::Add();
    panel.SetCaption("Panel " + std::to_string(panel.Index()));
    return panel;
}

// ---------------------------------------------------------------------------
// TQorExchangeBar

TQorExchangeBar::TQorExchangeBar() {
    SetWidth(220);
    SetHeight(360);
    // Last link of the change chain: any reported change to a panel, or to an item inside it,
    // marks the bar for redrawing.
    panels_.OnUpdate = [this](TCollectionItem*) { Invalidate(); };
    static std::once_flag once;
    // The script is registered once per process, however many bars are created and on whichever
    // threads.
    std::call_once(once, [] { AddInternalScript("IW_JS_QVOIWEXCHANGEBAR", kExchangeBarScript); });
}

// An index equal to the count is refused, so an empty bar accepts nothing. The selected item is
// left alone and no panel event is raised.
void TQorExchangeBar::SetActivePanel(int v) {
    if (v < 0 || v >= panels_.Count()) return;
    activePanel_ = v;
    Invalidate();
}

void TQorExchangeBar::SetSelectedItem(int v) {
    // The limit comes from the active panel, so set the panel first and the item second. If the
    // active index lies past the end, for instance because the bar has no panels, the count is 0
    // and every value is refused.
    const int count = activePanel_ < panels_.Count() ? panels_[activePanel_].Items().Count() : 0;
    if (v < 0 || v >= count) return;
    selectedItem_ = v;
    Invalidate();
}

void TQorExchangeBar::SetVisiblePanels(int v) {
    // This is a count and not an index, so the panel count itself is allowed: with 4 panels, 0 to
    // 4 are accepted. Add the panels before calling this, because a non-zero value is ignored
    // while the bar is empty.
    if (v < 0 || v > panels_.Count()) return;
    visiblePanels_ = v;
    Invalidate();
}

// Drops each reference to the given component. Several panels may host the same control, so the
// loop does not stop at the first match. StartScript dereferences these pointers, so a stale one
// would be followed at the next render.
void TQorExchangeBar::Notification(const TIWComponent& component) {
    for (TExchangeBarPanel& p : panels_)
        if (p.Control() == &component) p.SetControl(nullptr);
    if (images_ == &component) images_ = nullptr;
}

// Builds a script that declares a constructor function, fills it with the bar's settings and event
// methods, and creates the one instance the other scripts use. The property names are the contract
// with the browser script, so renaming one here breaks its counterpart there.
std::string TQorExchangeBar::ObjectScript(TIWBaseHTMLComponentContext& AContext) const {
    const std::string& n = HTMLName();
    const TQVOBrowser browser = GetBrowserKind(AContext);
    std::string s = "<script>\rfunction " + n + "Obj(){\r";
    // Writes the value as a raw script expression. Strings must go through text, which passes them
    // to Arg first; numbers, booleans and "new Array()" are written as they are.
    auto prop = [&](std::string_view name, const std::string& value) {
        s += " this." + std::string(name) + " = " + value + ";\r\n";
    };
    auto text = [&](std::string_view name, const std::string& value) { prop(name, Arg(value)); };
    auto number = [&](std::string_view name, int v) { prop(name, std::to_string(v)); };
    auto boolean = [&](std::string_view name, bool v) { prop(name, v ? "true" : "false"); };
    auto gradient = [&](TColor from, TColor to, TQorGradientDirection d, bool withName) {
        return GetGradientStyle(clNone, from, to, clNone, d, browser, withName);
    };
    // Writes one colour setting in four forms: a complete style, the plain start colour under the
    // suffix 2, and the gradient under the suffix To and under gradientName. An end colour of
    // clNone means a flat fill, and the two gradient forms are then empty strings, so the
    // properties still exist.
    auto pair = [&](std::string_view p, TColor x, TColor xTo, std::string_view gradientName) {
        const std::string name(p);
        if (xTo == clNone) {
            text(name, "background:" + Html(x));
            text(name + "2", Html(x));
            text(name + "To", "");
            text(gradientName, "");
        } else {
            text(name, gradient(x, xTo, button_.GradientDirection, true));
            text(name + "2", Html(x));
            text(name + "To", gradient(x, xTo, button_.GradientDirection, false));
            text(gradientName, gradient(x, xTo, button_.GradientDirection, false));
        }
    };
    text("UniqueID", n);
    text("Generator", std::string(kGenerator));
    number("Height", Height());
    number("Width", Width());
    number("AbsWidth", Width());
    number("ActivePanel", activePanel_);
    text("SplitterImage", splitter_.Glyph.ImageRef(this, images_));
    number("SplitterHeight", splitter_.Height);
    text("ItemCollapsedImage", item_.CollapsedImage.ImageRef(this, images_));
    text("ItemExpandedImage", item_.ExpandedImage.ImageRef(this, images_));
    number("PanelCount", panels_.Count());
    number("VisiblePanels", visiblePanels_);
    // The splitter has no direction setting of its own, so its gradient is fixed as vertical. The
    // plain start colour is written in both cases.
    if (splitter_.BackColorTo == clNone) {
        text("SplitterColor", Html(splitter_.BackColor));
        text("SplitterColorTo", "");
    } else {
        text("SplitterColor", Html(splitter_.BackColor));
        text("SplitterColorTo", gradient(splitter_.BackColor, splitter_.BackColorTo, gdVertical, true));
    }
    text("PanelColor", backColorTo_ == clNone ? "background:" + Html(backColor_)
                                              : gradient(backColor_, backColorTo_, backDirection_, true));
    const std::string bgi = PictureFileURL(backgroundImage_);
    // The leading semicolon makes this a fragment that can follow another style declaration.
    // Without a picture it is empty and adds nothing.
    text("BackgroundImage", bgi.empty() ? std::string() : ";background-Image:url(" + bgi + ")");
    number("BorderSize", borderWidth_);
    number("ButtonHeight", button_.Height);
    text("BorderColor", Html(borderColor_));
    text("DividerColor", divider_.BackColorTo == clNone
                             ? "background:" + Html(divider_.BackColor)
                             : gradient(divider_.BackColor, divider_.BackColorTo, divider_.GradientDirection, true));
    text("ButtonSelectColor", button_.SelectColorTo == clNone ? "background:" + Html(button_.SelectColor)
                                                              : gradient(button_.SelectColor, button_.SelectColorTo,
                                                                         button_.GradientDirection, true));
    pair("ButtonColor", button_.BackColor, button_.BackColorTo, "ButtonColorGradient");
    pair("ButtonActiveColor", button_.ActiveColor, button_.ActiveColorTo, "ButtonActiveColorGradient");
    text("ButtonHoverColor", Html(button_.HoverColor));
    text("ButtonHoverColorTo", button_.HoverColorTo == clNone ? std::string()
                                                              : gradient(button_.HoverColor, button_.HoverColorTo,
                                                                         button_.GradientDirection, false));
    text("ButtonActiveHoverColor2", Html(button_.ActiveHoverColor));
    text("ButtonActiveHoverColorTo",
         button_.ActiveHoverColorTo == clNone
             ? std::string()
             : gradient(button_.ActiveHoverColor, button_.ActiveHoverColorTo, button_.GradientDirection, false));
    // An unset button font name falls back to the bar's font, but an unset size falls back to 12
    // and not to the bar's size.
    text("ButtonFontFamily", button_.Font.FontName().empty() ? Font().FontName() : button_.Font.FontName());
    text("ButtonFontSize", std::to_string(button_.Font.Size() == 0 ? 12 : button_.Font.Size()));
    text("ButtonFontColor", Html(button_.ForeColor));
    boolean("ButtonFontBold", button_.Font.Bold());
    boolean("ButtonFontItalic", button_.Font.Italic());
    boolean("ButtonFontUnderline", button_.Font.Underline());
    text("LabelFontFamily", Font().FontName());
    number("LabelFontSize", Font().Size() == 0 ? 12 : Font().Size());
    text("LabelFontColor", Html(foreColor_));
    boolean("LabelFontBold", Font().Bold());
    boolean("LabelFontItalic", Font().Italic());
    boolean("LabelFontUnderline", Font().Underline());
    text("ColorOver", Html(item_.HoverForeColor));
    text("BackColorOver", Html(item_.HoverBackColor));
    text("ColorSel", Html(item_.SelectForeColor));
    text("BackColorSel", Html(item_.SelectBackColor));
    number("ItemPicHeight", item_.ImageSize.Height);
    number("ItemPicWidth", item_.ImageSize.Width);
    number("ItemPicMarginLeft", item_.ImageMargin.Left);
    number("ItemPicMarginRight", item_.ImageMargin.Right);
    number("ItemPicMarginTop", item_.ImageMargin.Top);
    number("ItemPicMarginBottom", item_.ImageMargin.Bottom);
    number("itemSpacing", item_.Spacing);
    text("toWrite", "");
    number("tabscount", 0);
    prop("functions", "new Array()");
    text("MenuCont", "");
    boolean("isunicode", true);

    const TExchangeBarClientEvents& ce = clientEvents_;
    // The methods are written inside the constructor's body, so they are attached to the prototype
    // when the instance is created. At that moment the name still refers to the function.
    auto proto = [&](std::string_view head, const std::string& body) {
        s += " " + n + "Obj.prototype." + std::string(head) + " {\r" + body + "\r}\r";
    };
    proto("ItemClick = function(obj,pnlIndex,itmIndex)", Lines(ce.ItemClick));
    proto("NodeOpen = function(obj,pnlIndex,itmIndex)", Lines(ce.ItemExpand));
    proto("NodeClose = function(obj,pnlIndex,itmIndex)", Lines(ce.ItemCollapse));
    proto("PanelChange = function(obj,pnlFrom,pnlTo)", Lines(ce.PanelChange));
    proto("SplitterMoved = function(obj,pnlsVisible)", Lines(ce.SplitterMoved));
    // This method, PanelClose and PanelOpen forward to global functions that StartScript writes
    // later in the page. That works because the names are looked up when the method is called, not
    // when it is defined.
    proto("SplitterMove = function(obj,pnlIndex,pnlHeight)", n + "SplitterMove(obj,pnlIndex,pnlHeight);");
    proto("PanelClose = function(obj,pnlIndex)", n + "PanelClose(obj,pnlIndex);");
    proto("PanelOpen = function(obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight)",
          n + "PanelOpen(obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight);");
    // The page places its controls from here whenever the item area moves.
    proto("PanelMove = function(obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight)", Lines(ce.PanelMove));
    // The instance replaces its own constructor under the same name. From here on that name is the
    // object StartScript passes to the browser functions, and a second instance cannot be made
    // from it.
    s += "}\r" + n + "Obj = new " + n + "Obj();\rdocument.ExchangeBarObj = " + n +
         "Obj;\rdocument.exchangebarObj = " + n + "Obj;\r</script>";
    return s;
}

// Writes the calls that add the panels and items, one click function for each, and the functions
// that move hosted controls. It appends to the HT_ inputs while the page loads, so those must
// already be in the markup.
std::string TQorExchangeBar::StartScript(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    const std::string obj = n + "Obj";
    std::string panelCall, itemCall;
    if (OnAsyncPanelChange) {
        // The handler is tested again inside the callback because it may have been cleared since
        // rendering. The panel index is read when the callback runs, so it reflects the state at
        // that time.
        RegisterAsync(AContext, "DoAsyncPanelChange", [this](TStringList& params) {
            if (OnAsyncPanelChange) OnAsyncPanelChange(*this, params, activePanel_);
        });
        panelCall = AsyncCall("onPanelChange", "DoAsyncPanelChange") + "\r";
    }
    if (OnAsyncItemClick) {
        RegisterAsync(AContext, "DoAsyncItemClick", [this](TStringList& params) {
            if (OnAsyncItemClick) OnAsyncItemClick(*this, params, activePanel_, selectedItem_);
        });
        itemCall = AsyncCall("onItemClick", "DoAsyncItemClick") + "\r";
    }
    std::string s = "<script>exchangebar_start(" + obj + ");\r";
    for (const TExchangeBarPanel& P : panels_) {
        const std::string p = std::to_string(P.Index());
        // Sets p before the panel's own script so that the script can read it. A return in that
        // script ends the function early and so holds back the server call that follows.
        s += "function activepanel_" + n + "_" + p + "(){\rp = " + p + ";\r" + P.Script();
        // An asynchronous handler takes precedence: with both handlers set, the click makes the
        // async call and no submit is written. With neither, just the panel's script runs.
        if (!panelCall.empty())
            s += panelCall;
        else if (OnPanelChange)
            s += "return SubmitClick('" + n + "','PANELCHANGE#" + p + "#0',false);\r";
        s += "}\r";
        const std::string u = P.Glyph().ImageRef(this, images_);
        // The same picture in two forms: one to stand before a caption, and one fixed at 16 by 16
        // with the caption as its tooltip. Both stay empty when the panel has no picture.
        std::string glyph, titled;
        if (!u.empty()) {
            glyph = "<img border=\"0\" src=\"" + HTMLAttr(u) + "\" align=\"middle\">&nbsp;";
            titled = "<img border=\"0\" title=\"" + HTMLAttr(P.Caption()) + "\" width=16 height=16 src=\"" +
                     HTMLAttr(u) + "\" align=\"middle\">";
        }
        s += "exchangebar_tabstart(" + obj + "," + Arg(glyph) + "," + Arg(titled) + "," +
             Arg(QuoteToEntity(P.Caption())) + "," + Arg("JSCRIPT:activepanel_" + n + "_" + p + "()") + ");\r";
        const int m = P.Items().Count();
        for (int a = 0; a < m; ++a) {
            const TExchangeBarItem& it = P.Items()[a];
            // Bar, panel and item index together keep the name unique in the page: item 3 of panel
            // 1 in a bar called BAR gives itemclick_BAR_1_3.
            const std::string fn = "itemclick_" + n + "_" + p + "_" + std::to_string(a);
            s += "function " + fn + "(){\rp = " + p + ";\ri = " + std::to_string(a) + ";\r" + it.Script();
            if (!itemCall.empty())
                s += itemCall;
            else if (OnItemClick)
                s += "return SubmitClick('" + n + "','ITEMCLICK#" + p + "#" + std::to_string(a) + "',false);\r";
            s += "}\r";
            // Appends one flag per item, in item order, so that three rows shown, hidden and shown
            // leave "1,0,1,". SetValue reads row flags in this same comma-separated form.
            s += "document.getElementById(\"" + n + "HT_" + p + "\").value += \"" + (it.RowShown() ? "1," : "0,") +
                 "\";\r";
            // An item is a node when the next one is deeper; the last item can never be one. The
            // state passed on is "false" when that next row is shown and "true" otherwise, and it
            // is taken from the row, not from IsExpanded. A leaf gets "true".
            const bool node = a + 1 < m && P.Items()[a + 1].Level() > it.Level();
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

    // Holds pointers into panels_, so the collection must not change before the last use of
    // controlSwitch below.
    std::vector<const TExchangeBarPanel*> hosting;
    for (const TExchangeBarPanel& P : panels_)
        if (P.Control()) hosting.push_back(&P);
    // Writes a switch on pnlIndex with one case per panel that hosts a control. The line callback
    // supplies the body from that control's HTML name. Panels without a control fall to the empty
    // default.
    auto controlSwitch = [&](const std::function<std::string(const std::string&)>& line) {
        std::string w = "  switch(pnlIndex) {\r";
        for (const TExchangeBarPanel* P : hosting)
            w += "  case " + std::to_string(P->Index()) + " :\r" + line(P->Control()->HTMLName()) + "    break;\r";
        return w + "  default:\r    break;\r  }\r";
    };
    // Remembers the latest height in the page variable panelH, then shows and resizes the control
    // of the panel concerned. The application's own SplitterMove lines come last, so they see the
    // control already resized.
    s += "function " + n + "SplitterMove(obj,pnlIndex,pnlHeight) {\rpanelH = pnlHeight;\r";
    if (!hosting.empty())
        s += controlSwitch([](const std::string& c) {
            return "    addCC = document.getElementById(\"" + c +
                   "\");\r    if (addCC !== null) {\r      addCC.style.visibility = \"visible\";\r"
                   "      addCC.style.display = \"\";\r      addCC.style.height = pnlHeight + \"px\";\r    }\r";
        });
    s += Lines(clientEvents_.SplitterMove) + "\r}\r";
    s += "function " + n + "PanelClose(obj,pnlIndex) {\r" + controlSwitch([](const std::string& c) {
             return "    ExchangeBar_Hide(\"" + c + "\",window." + c + "IWCL);\r";
         });
    s += Lines(clientEvents_.PanelClose) + "\r}\r";
    s += "function " + n + "PanelOpen(obj,pnlIndex,pnlTop,pnlLeft,pnlWidth,pnlHeight){\r";
    if (!hosting.empty())
        s += controlSwitch([](const std::string& c) {
            return "    ExchangeBar_Show(\"" + c + "\",true,pnlTop,pnlLeft,pnlHeight,pnlWidth,window." + c + "IWCL);\r";
        });
    s += Lines(clientEvents_.PanelOpen) + "\r}\r</script>";
    return s;
}

std::unique_ptr<TIWHTMLTag> TQorExchangeBar::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    const bool partial = AContext.IsPartialUpdate();
    // Panels may have been removed since the index was set. It is corrected before any output,
    // because the object script, the AP input and the init call all write it.
    if (activePanel_ >= panels_.Count()) activePanel_ = 0;
    std::string text;
    if (!partial) {
        AddNavigationKeys(AContext);
        AContext.AddScriptFile(kExchangeBarScript);
        text += ObjectScript(AContext);
    }
    auto input = [&](const std::string& field, const std::string& value) {
        text += "<input type=\"hidden\" value=\"" + HTMLAttr(value) + "\" name=\"" + n + field + "\" id=\"" + n +
                field + "\">";
    };
    // One input per panel, empty at first; on a full render StartScript adds the row flags. These
    // inputs and AP, VP and SI carry a suffix, which keeps them apart from the input named after
    // the bar itself.
    for (int p = 0; p < panels_.Count(); ++p) input("HT_" + std::to_string(p), "");
    input("AP", std::to_string(activePanel_));
    input("VP", std::to_string(visiblePanels_));
    input("SI", std::to_string(selectedItem_));
    if (!partial) {
        text += StartScript(AContext);
        // This goes to the page's init procedure instead of the inline script, so exchangebar_init
        // is kept apart from the calls that add the panels.
        AContext.AddToInitProc("document.ExchangeBarObj.ActivePanel = " + std::to_string(activePanel_) +
                               ";\rdocument.ExchangeBarObj.UniqueID = \"" + n + "\";\rexchangebar_init(" + n +
                               "Obj);\r\r\n");
    }
    auto div = TIWHTMLTag::CreateTag("DIV");
    div->Contents().AddText(text);
    auto state = TIWHTMLTag::CreateTag("INPUT");
    state->AddStringParam("type", "hidden");
    // The field with the bar's plain name. It is written without a value here, and the bar's
    // initial state goes out through the suffixed inputs above.
    state->AddStringParam("name", n);
    state->AddStringParam("id", n + "_INPUT");
    div->Contents().AddTagAsObject(std::move(state));
    return div;
}

// Writes the tag's identity and the common properties; panels, items and row flags are not added
// here.
std::unique_ptr<TIWXMLTag> TQorExchangeBar::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = TIWXMLTag::CreateTag("control");
    tag->AddStringParam("id", HTMLName());
    tag->AddStringParam("type", "TQOREXCHANGEBAR");
    RenderAsyncCommonProperties(AContext, *tag, acpAll);
    return tag;
}

// Parses visible count, selected item, active panel and row flags, in that order. With two panels,
// "2|0|1|1,0,#1," means two buttons, item 0 of panel 1, rows shown and hidden in panel 0, and the
// first row shown in panel 1. If one of the first three fields cannot be taken, nothing changes.
void TQorExchangeBar::SetValue(const std::string& AValue) {
    // Read and checked as a whole before anything changes.
    std::string rest = AValue, vp, si, ap, ht, entry;
    if (!TakeField(rest, '|', vp) || !TakeField(rest, '|', si) || !TakeField(rest, '|', ap)) return;
    const int visible = Entry(vp), selected = Entry(si), active = Entry(ap);
    const int n = panels_.Count();
    if (visible >= 0 && visible <= n) visiblePanels_ = visible;
    // The selection only has meaning within its panel, so the two are accepted or dropped
    // together. Here -1 is valid and means no selection, although SetSelectedItem refuses it. The
    // visible count is judged separately.
    if (active >= 0 && active < n && selected >= -1 && selected < panels_[active].Items().Count()) {
        activePanel_ = active;
        selectedItem_ = selected;
    }
    // Stops at whichever ends first, the panels or the posted groups, and likewise for the rows
    // inside. Rows without an entry, or with an empty one, keep their flag; any entry other than
    // "1" hides the row.
    for (int i = 0; i < n && TakeField(rest, '#', ht); ++i) {
        TExchangeBarItems& items = panels_[i].Items();
        for (int j = 0; j < items.Count() && TakeField(ht, ',', entry); ++j)
            if (!entry.empty()) items[j].SetRowShown(entry == "1");
    }
    Invalidate();
}

void TQorExchangeBar::Submit(const std::string& AValue) {
    const int n = panels_.Count();
    if (AValue.find("ITEMCLICK") != std::string::npos) {
        // Skips "ITEMCLICK#", which is 10 characters: "ITEMCLICK#2#5" leaves "2#5", from which
        // panel 2 and item 5 are read. Both are checked against the collections before the event
        // is raised.
        const std::string rest = AValue.size() > 10 ? AValue.substr(10) : std::string();
        const std::size_t hash = rest.find('#');
        if (hash == std::string::npos) return;
        const int panel = LeadingInt(rest.substr(0, hash + 1));
        const int item = LeadingInt(rest.substr(hash + 1));
        if (panel < 0 || panel >= n || item < 0 || item >= panels_[panel].Items().Count()) return;
        if (OnItemClick) OnItemClick(*this, panel, item);
    } else if (AValue.find("PANELCHANGE") != std::string::npos) {
        // Skips 11 characters, the word without its separator, so "PANELCHANGE#1#0" leaves "#1#0"
        // and the number after the first mark is panel 1. The trailing 0 is not used. Without a
        // mark the panel becomes -1 and is refused.
        const std::string rest = AValue.size() > 11 ? AValue.substr(11) : std::string();
        const std::size_t hash = rest.find('#');
        const int panel = hash == std::string::npos ? -1 : LeadingInt(rest.substr(hash + 1));
        if (panel < 0 || panel >= n) return;
        if (OnPanelChange) OnPanelChange(*this, panel);
    }
}

}  // namespace qor
