/*
 * Builds the client script, style rules and markup that a main menu and a popup menu have in
 * common, and turns the item path a browser posts back into a menu item. A render starts with
 * BeginRender, which settles the glyph texts and empties the icon cache; AppendSubMenuScript then
 * walks the item tree and records a level for each menu it writes, and TierStatements prints those
 * levels afterwards. On a click, the script from SubmitFunction puts the item's path into the
 * hidden input, SetValue stores it, and ClickableItem resolves it against the current menu. Item
 * paths join the control's HTML name and one-based indexes with underscores, so writer and reader
 * must number items alike.
 */
#include "controls/navigation/MenuBase.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/rtl/Exception.h"
#include "platform/web/IWCompBase.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWImageList.h"
#include "platform/web/IWServerController.h"

namespace qor {

void RegisterMenuScripts() {
    static std::once_flag once;
    // The static initializer below and any direct call can both come here; the flag lets the
    // registrations run once.
    std::call_once(once, [] {
        AddInternalScript("IW_JS_QVOMENU", "/js/QVOMENU.js");
        AddInternalScript("IW_JS_QVOMENUSETTINGS", "/js/QVOMENUSETTINGS.js");
        AddInternalScript("IW_JS_QVOMENUUTIL", "/js/QVOMENUUTIL.js");
        AddInternalScript("IW_JS_QVOPOPUPMENU", "/js/QVOPOPUPMENU.js");
        AddInternalScript("IW_JS_QVOPOPUPMENUUTIL", "/js/QVOPOPUPMENUUTIL.js");
    });
}

namespace {
// A program that links the menus serves their scripts.
[[maybe_unused]] const bool kMenuScriptsRegistered = (RegisterMenuScripts(), true);
}  // namespace

// ---------------------------------------------------------------------------
// Client events

TMenuClientEvent* TMenuClientEvents::Insert(int Index) {
    // An index equal to Count() is allowed here and appends, unlike in Items, where it raises.
    if (Index < 0 || Index > Count()) RaiseListIndexError(Index);
    auto item = std::make_unique<TMenuClientEvent>();
    TMenuClientEvent* raw = item.get();
    items_.insert(items_.begin() + Index, std::move(item));
    return raw;
}

TMenuClientEvent* TMenuClientEvents::Items(int Index) const {
    if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
    return items_[static_cast<std::size_t>(Index)].get();
}

void TMenuClientEvents::Delete(int Index) {
    // Called for its range check alone: it raises on a bad index before erase could be given an
    // invalid iterator.
    Items(Index);
    items_.erase(items_.begin() + Index);
}

void TMenuClientEvents::Assign(const TMenuClientEvents& source) {
    // Without this test, assigning a list to itself would clear the entries it is about to copy.
    if (&source == this) return;
    items_.clear();
    for (const auto& s : source.items_) Add()->Assign(*s);
}

// Returns the first match, so a later entry with the same name is never found. The constructor of
// the control makes the comparison exact for a popup and case-blind for a main menu.
int TMenuClientEvents::IndexOf(std::string_view ItemName) const {
    const auto same = [&](const std::string& name) {
        if (caseSensitive_) return name == ItemName;
        return std::equal(name.begin(), name.end(), ItemName.begin(), ItemName.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    for (int i = 0; i < Count(); ++i)
        if (same(items_[static_cast<std::size_t>(i)]->ItemName())) return i;
    return -1;
}

// The pointer belongs to the list and dies with its entry, so it must not be kept across Delete or
// Assign.
const TMenuClientEvent* TMenuClientEvents::Find(std::string_view ItemName) const {
    const int i = IndexOf(ItemName);
    return i < 0 ? nullptr : items_[static_cast<std::size_t>(i)].get();
}

// ---------------------------------------------------------------------------
// Texts

namespace menutext {

std::string Color(TIWColor c) { return ColorToHTML(c); }

std::string GradientFilter(TIWColor from, TIWColor to, bool horizontal) {
    return "progid:DXImageTransform.Microsoft.Gradient(GradientType=" + std::string(horizontal ? "1" : "0") +
           ",StartColorStr=" + Color(from) + ", EndColorStr=" + Color(to) + ")";
}

std::string_view AlignStyle(TAlignment a) {
    switch (a) {
        case taRightJustify:
            return "text-align:right;";
        case taCenter:
            return "text-align:center;";
        default:
            return "text-align:left;";
    }
}

std::string_view AlignWord(TAlignment a) {
    switch (a) {
        case taRightJustify:
            return "Right";
        case taCenter:
            return "Center";
        default:
            return "Left";
    }
}

// Mixes channel by channel; tenthsOfA runs from 0 (all b) to 10 (all a). Both colours go through
// ColorToRGB first because the channels are read straight from the value.
TIWColor Blend(TIWColor a, TIWColor b, int tenthsOfA) {
    const TIWColor x = ColorToRGB(a), y = ColorToRGB(b);
    // Whole tenths keep the halves exact, so they round to even.
    const auto mix = [&](int ca, int cb) {
        const int v = tenthsOfA * ca + (10 - tenthsOfA) * cb;
        int q = v / 10;
        const int r = v % 10;
        // With 5 tenths of 255 and 0, v is 1275, so q is 127 and r is 5; q is odd and goes up to
        // 128. With 1 and 0, v is 5, q is 0 and even, and the result stays 0.
        if (r > 5 || (r == 5 && (q & 1))) ++q;
        return q;
    };
    return RGB(mix(GetRValue(x), GetRValue(y)), mix(GetGValue(x), GetGValue(y)), mix(GetBValue(x), GetBValue(y)));
}

// Escapes twice, in this order: first for HTML, since the caption ends up as markup, then for the
// script string that carries it. An ampersand passes through the first step unchanged, so an
// entity already written in a caption keeps its meaning.
void AppendCaption(std::string& out, std::string_view caption) {
    std::string text;
    text.reserve(caption.size() + 8);
    for (const char c : caption) {
        switch (c) {
            case '\'':
                text += "&#39;";
                break;
            case '<':
                text += "&lt;";
                break;
            case '>':
                text += "&gt;";
                break;
            default:
                text += c;
        }
    }
    AppendJSString(out, text);
}

// Copies the script but puts a backslash between the less-than sign and the slash of a closing
// script tag, in any letter case. The HTML parser would otherwise end the script element there,
// even inside a string literal; within such a literal, the backslash before a slash changes
// nothing.
void AppendScript(std::string& out, std::string_view script) {
    constexpr std::string_view kClose = "</script";
    std::size_t start = 0;
    for (std::size_t i = 0; i + kClose.size() <= script.size(); ++i) {
        if (script[i] != '<' || script[i + 1] != '/') continue;
        bool match = true;
        for (std::size_t k = 2; k < kClose.size() && match; ++k)
            match = std::tolower(static_cast<unsigned char>(script[i + k])) == kClose[k];
        if (!match) continue;
        // Copies up to and including the less-than sign; the slash becomes the start of the next
        // stretch. For a tag found at position 1, characters 0 and 1 are copied, the backslash
        // follows and copying resumes at 2.
        out.append(script.substr(start, i + 1 - start));
        out += '\\';
        start = i + 1;
    }
    out.append(script.substr(start));
}

// FontFamily wins over FontName. A text with a comma is already a list and is returned as it
// stands, an empty one stays empty, and Verdana becomes "Verdana, sans-serif".
std::string FaceText(const TIWFont& font) {
    const std::string& face = !font.FontFamily().empty() ? font.FontFamily() : font.FontName();
    // A browser without the face still draws the menu in a plain face.
    if (face.empty() || face.find(',') != std::string::npos) return face;
    return face + ", sans-serif";
}

// Accepts ASCII letters and digits only, whatever the locale. An underscore would be confused with
// the separator of item paths, and other characters could break the function names built from the
// name.
bool IsMenuName(std::string_view htmlName) {
    return !htmlName.empty() && std::all_of(htmlName.begin(), htmlName.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

}  // namespace menutext

using menutext::Color;
using menutext::kEol;

// ---------------------------------------------------------------------------
// TQorMenuControl

TQorMenuControl::TQorMenuControl(bool popup) : popup_(popup), clientEvents_(/*caseSensitive=*/popup) {
    Font().SetFontName("Verdana");
    Font().SetSize(11);
    Font().SetColor(clWindowText);
    SetZIndex(10);
    // Both callbacks capture this, so they are bound to this one object and redraw it when a
    // picture is edited in place.
    backgroundImage_.OnChange = [this](TGraphic&) { Invalidate(); };
    itemCheckedGlyph_.OnChange = [this](TGraphic&) { Invalidate(); };
}

TQorMenuControl::~TQorMenuControl() = default;

void TQorMenuControl::SetName(std::string name) {
    // An empty name is let through. A bad one throws before the base class sees it, so the old
    // name stays.
    if (!name.empty() && !menutext::IsMenuName(name))
        throw EInvalidArgument("The menu name \"" + name +
                               "\" may hold only letters and digits: the menu script joins item paths to it with "
                               "\"_\" and names functions after it.");
    TIWControl::SetName(std::move(name));
}

void TQorMenuControl::SetMenu(TMenu* v) {
    menu_ = v;
    Invalidate();
}

void TQorMenuControl::SetOpacity(int v) {
    if (v < 0 || v > 100) throw EInvalidArgument(std::string(kOpacityRangeMessage));
    opacity_ = v;
}

// The menu is referenced, not owned; dropping the pointer here keeps later renders and clicks from
// using a menu that has gone.
void TQorMenuControl::Notification(const TIWComponent* component) {
    if (component && component == menu_) menu_ = nullptr;
}

// Keeps the posted path as text. It is resolved when the event runs, so it is matched against the
// menu as it is then.
void TQorMenuControl::SetValue(const std::string& AValue) {
    TIWControl::SetValue(AValue);
    selectedItem_ = AValue;
}

// Walks from the root item, one step per one-based index. For a control named MENU1, MENU1_2_1
// leads to the second top item and then to its first child. Returns null without a menu, for
// another control's name, for an index out of range and for a path with no step at all.
TMenuItem* TQorMenuControl::FindMenuItemByPath(std::string_view id) const {
    if (!menu_) return nullptr;
    const std::string& n = HTMLName();
    // The length test must come first: it guarantees that the character after the name exists.
    // Requiring an underscore there keeps MENU1 from accepting a path that belongs to MENU12.
    if (id.size() <= n.size() || id.substr(0, n.size()) != n || id[n.size()] != '_') return nullptr;
    std::string_view rest = id.substr(n.size());
    const TMenuItem* current = &menu_->Items();
    bool stepped = false;
    while (!rest.empty()) {
        const std::size_t sep = rest.find('_');
        const std::string_view piece = rest.substr(0, sep);
        rest = sep == std::string_view::npos ? std::string_view() : rest.substr(sep + 1);
        // The rest still begins with the separator, so the first piece is always empty and is
        // passed over.
        if (piece.empty()) continue;
        std::int64_t index = 0;
        // Checked against the children of the current item, so the subtraction below yields a
        // valid index from 0 to Count() - 1.
        if (!ParsePostedInt(piece, 1, current->Count(), index)) return nullptr;
        current = current->Items(static_cast<int>(index - 1));
        stepped = true;
    }
    return stepped ? const_cast<TMenuItem*>(current) : nullptr;
}

// The path comes from the browser and may name an item the page did not offer for clicking, or one
// that has changed since. Separators and items with children are refused, and so is an item that
// is hidden or disabled itself or lies below one that is.
TMenuItem* TQorMenuControl::ClickableItem(std::string_view id) const {
    TMenuItem* item = FindMenuItemByPath(id);
    if (!item || item->IsLine() || item->Count() > 0) return nullptr;
    // Stops at the item without a parent, so the root's own state is not tested.
    for (const TMenuItem* i = item; i->Parent(); i = i->Parent())
        if (!i->Visible() || !i->Enabled()) return nullptr;
    return item;
}

void TQorMenuControl::DoAsyncMenuClick(TStringList& EventParams) {
    // With no handler or a disabled control, the posted path is not even looked up.
    if (!OnAsyncMenuClick || !Enabled()) return;
    if (TMenuItem* item = ClickableItem(selectedItem_)) OnAsyncMenuClick(*this, EventParams, *item);
}

// Must run before IconURL and AppendSubMenuScript, which read the cache directory, glyph texts and
// icon map prepared here.
void TQorMenuControl::BeginRender() {
    cacheDir_ = GetCacheURL(this);
    // The fallback is stored in the field. From here on the end colour is clNone only if
    // hoverColor_ is too, which is what the gradient test in ItemStyleRules relies on.
    if (hoverColorTo_ == clNone) hoverColorTo_ = hoverColor_;
    render_.icons.clear();
    // A URL takes precedence over a picture; with neither, the script receives a fixed marker text
    // instead of an address.
    const auto glyph = [](const std::string& url, const TIPicture& picture) {
        if (!url.empty()) return url;
        if (picture.Empty()) return std::string("%isunicode%");
        return PublishPicture(picture);
    };
    // Kept as they go into single-quoted script strings.
    render_.arrow = JSString(glyph(subMenuGlyphURL_, subMenuGlyph_));
    render_.checkMark = JSString(glyph(itemCheckedGlyphURL_, itemCheckedGlyph_));
    // Unlike the glyphs, a missing background stays empty, and AppendSubMenuScript derives its
    // background flag from that.
    render_.background = backgroundImage_.Empty() ? std::string() : JSString(PublishPicture(backgroundImage_));
}

// Gives the icon's address, already escaped for a script string, or an empty text if there is no
// image list, the index is outside it, or the item is checked. The result refers into the map that
// BeginRender clears, so it must not be kept beyond the render.
const std::string& TQorMenuControl::IconURL(const TMenuItem& item) {
    static const std::string kNone;
    const TImageList* images = menu_ ? menu_->Images() : nullptr;
    const int index = item.ImageIndex();
    if (!images || index < 0 || index >= images->Count() || item.Checked()) return kNone;
    // Items that share an image index share one file: the bitmap is written when the index is
    // first met in a render.
    auto [it, added] = render_.icons.try_emplace(index);
    if (added) {
        TIWServerControllerBase* controller = GServerController();
        if (!controller) throw EInvalidOperation("No server controller is running.");
        const std::string path = controller->NewCacheFile("bmp");
        SaveBitmapToBmpFile(images->GetBitmap(index), path, ColorToRGB(iconBackgroundColor_));
        // NewCacheFile gives a path on the server's disk; the browser needs just the file name
        // joined to the cache URL.
        it->second = JSString(cacheDir_ + std::filesystem::path(path).filename().string());
    }
    return it->second;
}

void TQorMenuControl::SetTier(int menuNumber, int level) {
    if (menuNumber < 0) return;
    const auto at = static_cast<std::size_t>(menuNumber);
    // Menu numbers need not arrive in order, so gaps are filled with the script's null. Setting
    // number 3 to level 1 in an empty list gives null, null, null, 1.
    if (tiers_.size() <= at) tiers_.resize(at + 1, "null");
    tiers_[at] = std::to_string(level);
}

// Prints what SetTier has gathered, so it has to be called after the sub-menu scripts are built,
// or their levels are absent from the array.
std::string TQorMenuControl::TierStatements() const {
    const std::string& n = HTMLName();
    std::string s = "  var " + n + "arProp = new Array();";
    s += kEol;
    for (std::size_t i = 0; i < tiers_.size(); ++i) {
        s += n + "arProp[" + std::to_string(i) + "] = " + tiers_[i] + ";";
        s += kEol;
    }
    return s;
}

// Writes the function that item clicks call with an item id. It fills the input made by
// AddHiddenInput, then either calls back asynchronously or submits the form. The handler must be
// assigned before rendering, because the choice is fixed in the script.
std::string TQorMenuControl::SubmitFunction(TIWBaseHTMLComponentContext& AContext, bool mayCallBack) {
    const std::string& n = HTMLName();
    std::string f = "function " + n + "SubmitValue(name) {";
    f += kEol;
    std::string value = "name";
    if (popup_) {
        value = "realName";
        // Cuts the first underscore and the one character after it: POP1_0_2 becomes POP1_2, the
        // form FindMenuItemByPath reads. This holds only while the name has no underscore and the
        // first step is a single character.
        f += "  var realName = name.substring(0, name.indexOf('_')) + name.substring(name.indexOf('_') + 2);";
        f += kEol;
    }
    f += "  document.getElementById('" + n + "_INPUT').value = " + value + ";";
    f += kEol;
    if (OnAsyncMenuClick && mayCallBack) {
        // The name registered here and the one in the script line below must stay the same, or the
        // browser's call finds no callback.
        RegisterAsync(AContext, "DoAsyncMenuClick", [this](TStringList& p) { DoAsyncMenuClick(p); });
        f += "  processAjaxEvent('onMenuClick', " + IWCLName() + ",'" + n + ".DoAsyncMenuClick',true, null, true);";
    } else {
        f += "  return SubmitClick('" + n + "'," + value + ",'false');";
    }
    f += kEol;
    f += "}";
    f += kEol;
    return f;
}

std::unique_ptr<TIWHTMLTag> TQorMenuControl::NewMenuDiv() const {
    auto div = TIWHTMLTag::CreateTag("DIV");
    div->AddStringParam("class", HTMLName() + "CSS");
    div->AddStringParam("name", HTMLName());
    div->AddStringParam("id", HTMLName());
    return div;
}

// The input posts under the control's name, but its id carries a suffix because the menu's DIV
// already uses the plain name as id.
void TQorMenuControl::AddHiddenInput(TIWHTMLTag& div) const {
    TIWHTMLTag* input = div.Contents().AddTag("INPUT");
    input->AddStringParam("type", "hidden");
    input->AddStringParam("name", HTMLName());
    input->AddStringParam("id", HTMLName() + "_INPUT");
}

std::unique_ptr<TIWXMLTag> TQorMenuControl::AsyncControlTag(TIWBaseHTMLComponentContext& AContext,
                                                            std::string_view type) const {
    auto tag = TIWXMLTag::CreateTag("control");
    tag->AddStringParam("id", HTMLName());
    tag->AddStringParam("type", type);
    RenderAsyncCommonProperties(AContext, *tag, acpAll);
    return tag;
}

// The caller chooses the size unit. The face is left out when none is set, while a colour without
// HTML text falls back to black.
std::string TQorMenuControl::FontText(const TIWFont& font, std::string_view sizeUnit) const {
    std::string s;
    const std::string face = menutext::FaceText(font);
    if (!face.empty()) s += "font-family:" + face + ";";
    const std::string color = menutext::Color(font.Color());
    s += "color:" + (color.empty() ? std::string("black") : color) + ";";
    if (font.Italic()) s += " font-style:italic;";
    if (font.Bold()) s += "font-weight: bold;";
    s += "font-size:" + std::to_string(font.Size()) + std::string(sizeUnit) + ";";
    return s;
}

// Returns four rules whose class names begin with the control's name, so several menus on a page
// don't share styles. Call it after BeginRender, which settles the hover end colour.
std::string TQorMenuControl::ItemStyleRules(bool ie) const {
    const std::string& n = HTMLName();
    const std::string align(menutext::AlignStyle(textAlignment_));
    // The main menu's sizes come without a unit, which browsers read as
    // pixels outside standards mode; the popup's are points.
    const std::string unit = popup_ ? "pt" : "px";
    const TIWFont& font = Font();
    std::string s = "." + n + "textItem { " + align + " ";
    if (!popup_) s += "height: " + std::to_string(itemHeight_) + "px; ";
    s += FontText(font, unit) + " }";
    s += kEol;
    // The button shadow colour, resolved as every menu colour is.
    s += "." + n + "disabled { color:" + menutext::Color(clBtnShadow) + "; " + align +
         " font-family: " + menutext::FaceText(font) + "; font-size:" + std::to_string(font.Size()) + unit + "; " +
         (font.Bold() ? "font-weight: bold; " : "") + "valign: center; }";
    s += kEol;
    s += "." + n + "checked { ";
    // The gradient is an Internet Explorer filter; other browsers get the plain hover colour as
    // background.
    if (ie && hoverColorTo_ != clNone)
        s += "filter:progid:DXImageTransform.Microsoft.Gradient(GradientType=1, StartColorStr=" +
             menutext::Color(hoverColor_) + ",EndColorStr=" + menutext::Color(hoverColorTo_) + ");";
    else
        s += "background:" + menutext::Color(hoverColor_) + ";";
    s += popup_ ? " border:1px solid darkblue; font-family: webdings;" : " font-family: arial;";
    s += " width: 20px; text-align: center; valign: center; }";
    s += kEol;
    s += "." + n + "more { color:" + menutext::Color(font.Color()) + "; }";
    s += kEol;
    return s;
}

const TMenuClientEvent* TQorMenuControl::ClientEventOf(const TMenuItem& item) const {
    // An unnamed item never has an event, even if the list holds an entry with an empty name.
    return item.Name().empty() ? nullptr : clientEvents_.Find(item.Name());
}

// Writes the menu for the children of item, then calls itself for those that have children. The
// menu number must be the one already given to the item's label, since that is how the script
// pairs a label with its menu. An item without children writes nothing and records no level.
void TQorMenuControl::AppendSubMenuScript(std::string& out, int menuNumber, const std::string& path,
                                          const TMenuItem& item, int level) {
    if (item.Count() == 0) return;
    SetTier(menuNumber, level);
    const std::string& n = HTMLName();
    const std::string p(Prefix());
    const std::string num = std::to_string(level);
    const std::string icons(Bool(showIcons_));
    const std::string iconColor = menutext::Color(iconBackgroundColor_);
    const std::string iconColorTo = menutext::Color(iconBackgroundColorTo_);
    const std::string opacity = std::to_string(opacity_);
    const std::string spacing = std::to_string(itemSpacing_);
    const std::string hasBackground(Bool(!render_.background.empty()));
    const std::string align(menutext::AlignWord(textAlignment_));

    out += p + "startMenu(" + std::to_string(menuNumber) + ",150," + num + ",'" + menutext::Color(borderColor_) +
           "','" + n + "_" + path + "','" + std::to_string(SubMenuZIndex()) + "','" + render_.background + "','" +
           opacity + "');";
    out += kEol;
    std::vector<std::pair<int, const TMenuItem*>> subMenus;
    std::vector<std::string> subPaths;
    for (int i = 0; i < item.Count(); ++i) {
        const TMenuItem& child = *item.Items(i);
        if (!child.Visible()) continue;
        // The number counts hidden siblings too: if the first child is hidden, the second still
        // gets 2. FindMenuItemByPath indexes the full list, so numbering just the visible ones
        // would select the wrong item.
        const std::string childPath = path + "_" + std::to_string(i + 1);
        const std::string id = n + "_" + childPath;
        const std::string& icon = IconURL(child);
        if (child.IsLine()) {
            out += p + "menuSpacer('" + menutext::Color(separatorColor_) + "','" + id + "','" + icons + "','" +
                   opacity + "','" + spacing + "','" + menutext::Color(itemColor_) + "','" + iconColor + "','" +
                   iconColorTo + "');";
            out += kEol;
            continue;
        }
        const TMenuClientEvent* event = ClientEventOf(child);
        if (event) {
            // The item's id doubles as the function name, which is why SetName restricts the
            // characters. The event code runs before the submit in the same function, so a return
            // in it skips the submit.
            out += "function " + id + "(el) {";
            out += kEol;
            // In a popup, an entry that opens a further menu leaves the menus showing.
            if (!popup_ || child.Count() == 0) out += p + "hideAllMenus();" + kEol;
            menutext::AppendScript(out, event->ItemScript());
            out += kEol;
            // A main menu submits after any client event; a popup does so only if the item has a
            // server handler.
            if (!popup_ || child.OnClick) out += n + "SubmitValue('" + id + "');" + kEol;
            out += "}";
            out += kEol;
        }
        std::string caption;
        menutext::AppendCaption(caption, child.Caption());
        if (child.Count() > 0) {
            // Numbers are handed out as labels are written, before any descent. If the counter
            // stands at 1, two children with menus get 2 and 3, and the first menu below child 2
            // gets 4.
            ++autoNumber_;
            out += p + "subMenuLabel('" + caption + "', " + std::to_string(autoNumber_) + ",'" + childPath + "'," +
                   num + ", '" + align + "','" + id + "','" + icon + "','" + icons + "','" + iconColor + "','" +
                   std::to_string(itemHeight_) + "','" + opacity + "','" + hasBackground + "','" + spacing + "','" +
                   std::string(Bool(child.Enabled())) + "','" + iconColorTo + "');";
            // Kept for the loop at the end: the number must be remembered because the counter
            // moves on before that menu is written.
            subMenus.emplace_back(autoNumber_, &child);
            subPaths.push_back(childPath);
        } else {
            out += p + "menuItem('" + caption + "','" + childPath + "'," + num + ",'" + id + "','" + icon + "', '" +
                   icons + "','" + iconColor + "','" + std::to_string(itemHeight_) + "','" + opacity + "','" +
                   hasBackground + "','" + spacing + "','" + std::string(Bool(event != nullptr)) + "','" +
                   std::string(Bool(child.Enabled())) + "','" + std::string(Bool(child.Checked())) + "','" +
                   iconColorTo + "', '" + render_.checkMark + "'";
            // An item that a click checks says so while unchecked too, for
            // assistive technology; the popup applies no AutoCheck.
            if (!popup_ && child.AutoCheck()) out += ",'True'";
            out += ");";
        }
        out += kEol;
    }
    out += p + "endMenu();";
    out += kEol;
    out += "changeObjectVisibility('" + n + "_" + path + "','hidden');";
    out += kEol;
    // Descends only after endMenu, so that no startMenu call falls inside a menu that is still
    // open.
    for (std::size_t k = 0; k < subMenus.size(); ++k)
        AppendSubMenuScript(out, subMenus[k].first, subPaths[k], *subMenus[k].second, level + 1);
}

}  // namespace qor
