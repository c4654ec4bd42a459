/*
 * Builds the HTML, style and script of two navigation menus, a static list of cells and a menu bar
 * with submenus, and takes their clicks back. The static menu's markup depends only on its
 * settings and items, so it is stored under a key made from them and shared across sessions
 * through one locked table of weak references. Each render first checks the markup it still holds
 * against the current key and only then searches the table or builds anew. The menu bar is rebuilt
 * on each render: BeginRender comes first, then the bar, the submenu scripts and the submit
 * function. Posted values are checked again on the server before an event handler runs.
 */
#include "controls/navigation/Menus.h"

#include <charconv>
#include <mutex>
#include <string>
#include <unordered_map>

#include "controls/navigation/NavKeys.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWCompBase.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"
#include "platform/web/Menus.h"

namespace qor {

// One finished markup together with the key it was built from. Keeping the key here lets a menu
// compare its present settings with the markup it holds without touching the shared table. It is
// shared as const, so it must not change once published.
struct TStaticMenuMarkup {
    std::string key;
    std::string markup;
};

namespace {

using menutext::kEol;

// Gives empty text for clNone, so callers that need a visible result test for clNone first.
std::string ColorHtml(TIWColor c) { return menutext::Color(c); }

std::string GradientFilter(TIWColor from, TIWColor to, TQorGradientDirection direction) {
    return menutext::GradientFilter(from, to, direction == gdHorizontal);
}

// Distinct static menu markups the process keeps; past it, gone ones are
// dropped, and a new markup that still finds no room is served uncached.
constexpr std::size_t kSharedMenuMarkups = 256;

// Static menu markup by key, shared by the menus that show it (most often
// the same menu in every session); an entry lives while a menu holds it.
struct TSharedMenuMarkups {
    // Guards byKey only. The markups themselves are const and are read without it.
    std::mutex lock;
    // Weak references keep the table from prolonging a markup's life. An entry whose menus are
    // gone stays as an expired one until it is replaced or the table fills up.
    std::unordered_map<std::string, std::weak_ptr<const TStaticMenuMarkup>> byKey;
};

// The function static is built on first use, and the language makes that first use safe between
// threads.
TSharedMenuMarkups& SharedMenuMarkups() {
    static TSharedMenuMarkups markups;
    return markups;
}

// A key's parts: a number as its digits and ','; text as its length, ':'
// and its bytes.
std::string_view KeyNumber(char (&digits)[24], long long n) {
    // 24 characters are enough for any 64-bit number, whose longest form has 20 with its sign. The
    // returned view points into the caller's buffer, so it must be used while that buffer lives.
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    return {digits, static_cast<std::size_t>(end - digits)};
}

// Builds a key.
class TKeyBuilder {
public:
    // The expected size only saves reallocations; a longer key still fits.
    explicit TKeyBuilder(std::size_t expected) { key_.reserve(expected); }
    // The length in front keeps neighbouring texts apart: "ab" and "c" give "2:ab1:c", while "a"
    // and "bc" give "1:a2:bc". Without it both pairs would read "abc", and two different menus
    // could share one markup.
    void Part(std::string_view part) {
        char digits[24];
        key_ += KeyNumber(digits, static_cast<long long>(part.size()));
        key_ += ':';
        key_ += part;
    }
    void Part(long long part) {
        char digits[24];
        key_ += KeyNumber(digits, part);
        key_ += ',';
    }
    // Moves the key out, so the builder is spent after this call.
    std::string Take() { return std::move(key_); }

private:
    std::string key_;
};

// Checks parts against a key built before, without building another.
class TKeyMatcher {
public:
    // Keeps a view, not a copy: the key must outlive the matcher.
    explicit TKeyMatcher(std::string_view key) : rest_(key) {}
    // Has to expect exactly the bytes TKeyBuilder::Part writes for the same value; a change to one
    // form needs the same change in the other.
    void Part(std::string_view part) {
        char digits[24];
        Expect(KeyNumber(digits, static_cast<long long>(part.size())));
        Expect(":");
        Expect(part);
    }
    void Part(long long part) {
        char digits[24];
        Expect(KeyNumber(digits, part));
        Expect(",");
    }
    // True while the parts seen so far are a prefix of the key, even if more of the key follows.
    // Matched also requires that nothing is left over.
    bool Same() const { return same_; }
    bool Matched() const { return same_ && rest_.empty(); }

private:
    // Consumes the bytes from the front of the rest. The first mismatch is final: later parts are
    // ignored, so a part that happens to fit afterwards cannot turn the result back to true.
    void Expect(std::string_view bytes) {
        if (!same_ || !rest_.starts_with(bytes)) {
            same_ = false;
            return;
        }
        rest_.remove_prefix(bytes.size());
    }
    std::string_view rest_;
    bool same_ = true;
};

}  // namespace

// ---------------------------------------------------------------------------
// Items

void TQorStaticMenuItem::SetCaption(std::string v) {
    // An equal value returns before Changed, so the collection's version stays and the rendered
    // markup remains valid.
    if (caption_ == v) return;
    caption_ = std::move(v);
    if (collection_) collection_->Changed();
}

void TQorStaticMenuItem::SetClientClick(std::string v) {
    if (clientClick_ == v) return;
    clientClick_ = std::move(v);
    if (collection_) collection_->Changed();
}

void TQorStaticMenuItem::SetFixed(bool v) {
    if (fixed_ == v) return;
    fixed_ = v;
    if (collection_) collection_->Changed();
}

// Goes through the setters, so each property that differs reports its own change. The tag is not
// copied here; the collection's Assign copies it separately.
void TQorStaticMenuItem::Assign(const TQorStaticMenuItem& source) {
    if (&source == this) return;
    SetClientClick(source.clientClick_);
    SetFixed(source.fixed_);
    SetCaption(source.caption_);
}

TQorStaticMenuItem* TQorStaticMenuItems::Add() { return Insert(Count()); }

// An index equal to Count appends. The collection owns the item; the returned pointer stays valid
// when the list grows, as the vector holds pointers, and ends with Delete, Clear or Assign.
TQorStaticMenuItem* TQorStaticMenuItems::Insert(int Index) {
    if (Index < 0 || Index > Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    auto item = std::make_unique<TQorStaticMenuItem>(this);
    TQorStaticMenuItem* raw = item.get();
    items_.insert(items_.begin() + Index, std::move(item));
    Changed();
    return raw;
}

TQorStaticMenuItem* TQorStaticMenuItems::Items(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return items_[static_cast<std::size_t>(Index)].get();
}

void TQorStaticMenuItems::Delete(int Index) {
    // Called only for its range check, which throws EListError before erase could be given a bad
    // position.
    Items(Index);
    items_.erase(items_.begin() + Index);
    Changed();
}

void TQorStaticMenuItems::Clear() {
    items_.clear();
    Changed();
}

void TQorStaticMenuItems::Assign(const TQorStaticMenuItems& source) {
    // Without this check, clearing the list would destroy the source before it is copied.
    if (&source == this) return;
    items_.clear();
    for (const auto& s : source.items_) {
        auto item = std::make_unique<TQorStaticMenuItem>(this);
        item->Assign(*s);
        item->SetTag(s->Tag());
        items_.push_back(std::move(item));
    }
    // Needed even though the copied items report changes themselves: a source without items, or
    // with only default ones, would otherwise replace the old list unnoticed.
    Changed();
}

// Every change of the list or of an item in it ends here. The new version makes HasMarkupKey
// compare the items again, so a change that bypassed this would leave the old markup in use.
void TQorStaticMenuItems::Changed() {
    ++version_;
    if (menu_) menu_->Invalidate();
}

// ---------------------------------------------------------------------------
// TQorStaticMenu

TQorStaticMenu::TQorStaticMenu() : items_(this) {
    SetWidth(200);
    SetHeight(150);
    SetRenderSize(true);
    Font().SetColor(clBlack);
}

TQorStaticMenu::~TQorStaticMenu() = default;

// Drops a leading quoted part that starts with a number sign: the caption "#12"Home, quotes
// included, is served as Home. Any other caption comes back whole. The result is a view into the
// argument and lives no longer than it.
std::string_view TQorStaticMenu::ServedCaption(std::string_view caption) {
    if (caption.size() < 2 || caption[0] != '"' || caption[1] != '#') return caption;
    // The search starts behind the opening quote and the number sign, so the quote at index 0 is
    // not taken for the closing one.
    const std::size_t close = caption.find('"', 2);
    // Without its closing quote the text is no prefix.
    if (close == std::string_view::npos) return caption;
    return caption.substr(close + 1);
}

// The id of the inner cell, the one the hover and selection scripts restyle. SetSel in Markup puts
// the same id together in the browser, so the form "name, it, index" must change in both places.
std::string TQorStaticMenu::ItemCellId(int i) const { return HTMLName() + "it" + std::to_string(i); }

// Lower-case letters keep the id apart from every control's HTML name, and
// the prefix apart from the outer cells of another menu on the page.
std::string TQorStaticMenu::ItemOuterCellId(int i) const { return HTMLName() + "cell" + std::to_string(i); }

// The range is tested first, as Items would throw for an index outside it. An index of -1, which
// SetValue accepts, is therefore simply not clickable.
bool TQorStaticMenu::IsClickable(int index) const {
    return index >= 0 && index < items_.Count() && !items_.Items(index)->Fixed();
}

// Produces style block, script block and table as one text. Whatever this method reads must also
// be written by WriteStyleKey or WriteItemsKey; otherwise two menus that differ in it would get
// the same key and one would show the other's markup.
std::string TQorStaticMenu::Markup(std::string_view asyncCall) const {
    const std::string& n = HTMLName();
    // The first font name that is set wins: FontFamily, then FontName, then Arial.
    const std::string face = !Font().FontFamily().empty() ? Font().FontFamily()
                             : !Font().FontName().empty() ? Font().FontName()
                                                          : std::string("Arial");
    const std::string size = std::to_string(Font().Size());
    const std::string fontColor = ColorHtml(Font().Color());
    // The cell's inner table always gets a text colour, so clNone falls back to the menu font's
    // colour.
    auto orFont = [&](TIWColor c) { return c == clNone ? fontColor : ColorHtml(c); };

    std::string h;
    // An estimate that avoids repeated growth; it sets no limit.
    h.reserve(4096 + static_cast<std::size_t>(items_.Count()) * 700);
    // Only the vertical layout uses ItemHeight, and values below 1 leave the height to the
    // browser.
    const std::string height =
        (layout_ == smlVertical && itemHeight_ >= 1) ? " height=\"" + std::to_string(itemHeight_) + "px\"" : "";

    // Style block.
    h += "<style type=\"text/css\"><!--";
    h += kEol;
    h += "." + n + "menu {font-family:" + face + "; font-size:" + size + "pt; }";
    h += kEol;
    h += "." + n + "menu a {text-decoration:none;color:" + fontColor + ";}";
    h += kEol;
    h += "--></style>";
    h += kEol;

    // Script block.
    auto line = [&](const std::string& s) {
        h += s;
        h += kEol;
    };
    h += "<script language=\"javascript\"><!--";
    h += kEol;
    // The new index is stored before the previous cell is reset. With ShowSelected, moveout gives
    // a cell the selected look again when its index equals the stored one, so in the reverse order
    // the old cell would stay marked. If no item was selected before, the lookup finds no cell and
    // moveout does nothing.
    line("function " + n + "SetSel(index) {");
    line("  var inp = document.getElementById(\"" + n + "_INPUT\");");
    line("  var prev = inp.value;");
    line("  inp.value = index;");
    line("  " + n + "moveout(document.getElementById(\"" + n + "it\" + prev), \"\", \"\", \"\", prev);");
    line("}");
    // Each item gets its own function because its ClientClick text is written into the body.
    for (int i = 0; i < items_.Count(); ++i) {
        const TQorStaticMenuItem& item = *items_.Items(i);
        line("function " + n + "ClientCode" + std::to_string(i) + "(idx,server,fixed,which) {");
        line("  if (!fixed) {");
        line("    " + n + "SetSel(idx);");
        line("    " + n + "select(which);");
        if (!item.ClientClick().empty()) line("    " + item.ClientClick());
        // The asynchronous call comes after SetSel and the item's own script, so the hidden input
        // already holds the new index when the request is made.
        if (!asyncCall.empty()) line("    " + std::string(asyncCall));
        line("  }");
        // The server argument is true only for an item that is not fixed in a menu with OnClick,
        // so for others the function ends without submitting the page.
        line("  if (server) return SubmitClick(\"" + n + "\", idx, \"false\");");
        line("}");
    }
    line("function " + n + "movein(which) {");
    line("  if (which) {");
    if (hoverColorTo_ != clNone)
        line("    which.style.filter = \"" + GradientFilter(hoverColor_, hoverColorTo_, hoverDirection_) + "\";");
    line("    which.style.backgroundColor = \"" + ColorHtml(hoverColor_) + "\";");
    if (hoverBorderColor_ != clNone) line("    which.style.borderColor = \"" + ColorHtml(hoverBorderColor_) + "\";");
    line("    which.style.color = \"" + ColorHtml(hoverFontColor_) + "\";");
    if (hoverBorderShadow_) {
        line("    which.style.borderBottom = ' 2 outset';");
        line("    which.style.borderRight = ' 2 outset';");
    }
    if (hoverBorderColor_ != clNone) {
        line("    which.style.borderWidth = \"1px\";");
        line("    which.style.borderStyle = \"solid\";");
    } else {
        line("    which.style.borderWidth = \"0\";");
        line("    which.style.borderStyle = \"none\";");
    }
    line("  }");
    line("}");
    line("function " + n + "moveout(which,bkcol,grsel,fcol,idx) {");
    line("  if (which) {");
    // Leaving the selected cell restores its selected look instead of clearing it. This line is
    // left out when ShowSelected is off, and every cell is then cleared.
    if (showSelected_)
        line("    if (idx == document.getElementById(\"" + n + "_INPUT\").value) { " + n + "select(which); return; }");
    line("    which.style.filter = \"\";");
    line("    which.style.backgroundColor = \"\";");
    line("    which.style.borderColor = \"" + ColorHtml(borderColor_) + "\";");
    line("    which.style.color = fcol;");
    line("    which.style.borderWidth = \"0\";");
    line("    which.style.borderStyle = \"solid\";");
    line("  }");
    line("}");
    line("function " + n + "select(which) {");
    // With ShowSelected off the function has an empty body, but it is still written because each
    // item's ClientCode function calls it.
    if (showSelected_) {
        line("  if (which) {");
        line("    which.style.filter = \"" +
             (selectedColorTo_ != clNone ? GradientFilter(selectedColor_, selectedColorTo_, selectedDirection_)
                                         : std::string()) +
             "\";");
        line("    which.style.backgroundColor = \"" + ColorHtml(selectedColor_) + "\";");
        line("    which.style.color = \"" + ColorHtml(selectedFontColor_) + "\";");
        line("    which.style.borderWidth = \"1px\";");
        line("    which.style.borderStyle = \"solid\";");
        line("    which.style.borderColor = \"black\";");
        line("  }");
    }
    line("}");
    h += "//-->";
    h += kEol;
    h += "</script>";
    h += kEol;

    // The table.
    h += "<table width=\"100%\" frame=\"border\" rules=\"none\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
         "style=\"border-collapse:collapse;";
    if (colorTo_ != clNone) h += "filter:" + GradientFilter(color_, colorTo_, colorDirection_) + ";";
    h += "background-color:" + ColorHtml(color_) + ";\">";
    h += kEol;
    // The horizontal layout puts all cells in one row, opened here and closed after the loop; the
    // vertical one opens and closes a row for each item.
    if (layout_ == smlHorizontal) h += "<tr>";
    for (int i = 0; i < items_.Count(); ++i) {
        const TQorStaticMenuItem& item = *items_.Items(i);
        const std::string idx = std::to_string(i);
        const bool fixed = item.Fixed();
        // A fixed item is never drawn as selected, even if SelectedIndex points at it.
        const bool selected = !fixed && i == selectedIndex_ && showSelected_;
        std::string style;
        std::string textColor;
        if (fixed) {
            // Without a first colour the cell is transparent and the second colour is ignored; a
            // gradient needs both.
            if (fixedColor_ == clNone) {
                style += " background-color:transparent;";
            } else {
                if (fixedColorTo_ != clNone)
                    style += " filter:" + GradientFilter(fixedColor_, fixedColorTo_, fixedDirection_) + ";";
                style += " background-color:" + ColorHtml(fixedColor_) + ";";
            }
            if (fixedBorderColor_ == clNone)
                style += " border-color:transparent;";
            else
                style += " border:1px solid " + ColorHtml(fixedBorderColor_) + ";";
            if (fixedFontColor_ != clNone) style += " color:" + ColorHtml(fixedFontColor_) + ";";
            style += "cursor:default";
            // The colour is needed a second time, as the table nested in the cell sets its own
            // text colour and would not show the one in the outer style.
            textColor = orFont(fixedFontColor_);
        } else if (selected) {
            style += "cursor:pointer;";
            if (selectedColor_ == clNone) {
                style += " background-color:transparent;";
            } else {
                if (selectedColorTo_ != clNone)
                    style += " filter:" + GradientFilter(selectedColor_, selectedColorTo_, selectedDirection_) + ";";
                style += " background-color:" + ColorHtml(selectedColor_) + ";";
            }
            if (selectedFontColor_ != clNone) style += " color:" + ColorHtml(selectedFontColor_) + ";";
            textColor = orFont(selectedFontColor_);
        } else {
            style += "cursor:pointer;";
            style += " background-color:transparent;";
            if (borderColor_ != clNone) style += " border:1px solid " + ColorHtml(borderColor_);
            textColor = fontColor;
        }

        if (layout_ == smlVertical) h += "<tr>";
        // The outer cell carries background, height and class. The inner cell, written further
        // down, carries the mouse and click handlers and passes itself to the scripts.
        h += "<td id=\"" + ItemOuterCellId(i) + "\"" + height + " class=\"" + n + "menu\" style=\"" + style + "\">";
        h += "<div style=\"width:100%;height:100%;\"><table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" "
             "style=\"width:100%;height:100%;color:" +
             textColor + ";font-size:" + size + "pt;\"><tr>";
        h += "<td id=\"" + ItemCellId(i) + "\" style=\"overflow:hidden;width:100%;height:100%;text-indent:3px;";
        if (selected) h += "border:1px solid black;";
        h += "\"";
        // Fixed items get no hover handlers and no place in the Tab order.
        if (!fixed) {
            std::string bkcol = "'transparent'", grsel = "0", fcol = fontColor;
            if (selected) {
                if (selectedColor_ != clNone) {
                    bkcol = "'" + ColorHtml(selectedColor_) + "'";
                    grsel = selectedColorTo_ == clNone ? "0" : "1";
                }
                // The text colour handed to moveout, so that a selected item's cell names its own
                // colour rather than the menu font's.
                fcol = orFont(selectedFontColor_);
            }
            h += " onmouseover=\"" + n + "movein(this)\"";
            h += " onmouseout=\"" + n + "moveout(this," + bkcol + "," + grsel + ",'" + fcol + "'," + idx + ")\"";
            // Reached with Tab in reading order; Enter and Space click.
            h += " tabindex=\"0\" role=\"link\" data-qvokey=\"1\"";
        }
        // The handler's presence is fixed into the markup here, which is why the key records
        // whether OnClick is assigned.
        const bool server = static_cast<bool>(OnClick) && !fixed;
        // Fixed items get the handler too, but with fixed true and server false, so it does
        // nothing. For item 2 of a menu named M with OnClick the call reads
        // MClientCode2(2,true,false ,this).
        h += " onclick=\"" + n + "ClientCode" + idx + "(" + idx + "," + (server ? "true" : "false") + "," +
             (fixed ? "true" : "false") + " ,this);\"";
        h += " align=\"left\" valign=\"middle\">";
        h += ServedCaption(item.Caption());
        h += "</td></tr></table></div></td>";
        if (layout_ == smlVertical) h += "</tr>";
        h += kEol;
    }
    if (layout_ == smlHorizontal) h += "</tr>";
    h += "</table>";
    h += kEol;
    return h;
}

// Feeds every setting Markup uses, except the items, to a builder or a matcher. One function
// serves both, so the order of the parts cannot differ between writing and comparing a key. A new
// property that affects the markup has to be added here.
template <class TKeySink>
void TQorStaticMenu::WriteStyleKey(TKeySink& sink, std::string_view asyncCall) const {
    sink.Part(HTMLName());
    sink.Part(Font().FontFamily());
    sink.Part(Font().FontName());
    sink.Part(static_cast<long long>(Font().Size()));
    sink.Part(static_cast<long long>(Font().Color()));
    // The call text stands for the asynchronous handler: it is empty when none is assigned, and
    // the markup then has no such line.
    sink.Part(asyncCall);
    // Only whether a handler is assigned matters, as the markup contains just true or false for
    // it.
    sink.Part(static_cast<bool>(OnClick) ? 1LL : 0LL);
    for (const long long part : {static_cast<long long>(layout_),
                                 static_cast<long long>(itemHeight_),
                                 static_cast<long long>(color_),
                                 static_cast<long long>(colorTo_),
                                 static_cast<long long>(colorDirection_),
                                 static_cast<long long>(borderColor_),
                                 static_cast<long long>(hoverColor_),
                                 static_cast<long long>(hoverColorTo_),
                                 static_cast<long long>(hoverDirection_),
                                 static_cast<long long>(hoverBorderColor_),
                                 static_cast<long long>(hoverBorderShadow_),
                                 static_cast<long long>(hoverFontColor_),
                                 static_cast<long long>(showSelected_),
                                 static_cast<long long>(selectedIndex_),
                                 static_cast<long long>(selectedColor_),
                                 static_cast<long long>(selectedColorTo_),
                                 static_cast<long long>(selectedDirection_),
                                 static_cast<long long>(selectedFontColor_),
                                 static_cast<long long>(fixedColor_),
                                 static_cast<long long>(fixedColorTo_),
                                 static_cast<long long>(fixedDirection_),
                                 static_cast<long long>(fixedFontColor_),
                                 static_cast<long long>(fixedBorderColor_)})
        sink.Part(part);
}

// Writes three parts per item, always as the end of the key. An item "Home" without script and not
// fixed gives "4:Home0:0,". No count is needed, since a list with more items makes a longer key
// and Matched rejects any remainder.
template <class TKeySink>
void TQorStaticMenu::WriteItemsKey(TKeySink& sink) const {
    for (int i = 0; i < items_.Count(); ++i) {
        const TQorStaticMenuItem& item = *items_.Items(i);
        sink.Part(item.Caption());
        sink.Part(item.ClientClick());
        sink.Part(item.Fixed() ? 1LL : 0LL);
    }
}

std::string TQorStaticMenu::MarkupKey(std::string_view asyncCall) const {
    // A rough size that saves reallocations for usual menus.
    TKeyBuilder builder(256 + static_cast<std::size_t>(items_.Count()) * 64);
    WriteStyleKey(builder, asyncCall);
    WriteItemsKey(builder);
    return builder.Take();
}

// Compares in two steps to stay cheap: the settings each time, the items only when their version
// has moved. It is not const because a successful full comparison records the version.
bool TQorStaticMenu::HasMarkupKey(std::string_view key, std::string_view asyncCall) {
    TKeyMatcher matcher(key);
    WriteStyleKey(matcher, asyncCall);
    // Same rather than Matched, because the items' part of the key has not been consumed yet.
    if (!matcher.Same()) return false;
    // The rest of the key is the items' part, which the items had when they
    // were last found to match it.
    if (items_.Version() == markupItemsVersion_) return true;
    WriteItemsKey(matcher);
    if (!matcher.Matched()) return false;
    // The version can move although the items end up equal, for instance when a caption is changed
    // and then changed back. Recording it spares the next render the same comparison.
    markupItemsVersion_ = items_.Version();
    return true;
}

// Returns the markup for the present state, from the table if a menu still holds it, else newly
// built. The caller must keep the returned pointer, as the table alone does not keep the markup
// alive.
std::shared_ptr<const TStaticMenuMarkup> TQorStaticMenu::SharedMarkup(std::string_view asyncCall) {
    std::string key = MarkupKey(asyncCall);
    TSharedMenuMarkups& shared = SharedMenuMarkups();
    {
        const std::lock_guard<std::mutex> hold(shared.lock);
        // An entry found may have expired; lock then gives null and the markup is built again
        // below.
        const auto it = shared.byKey.find(key);
        if (it != shared.byKey.end())
            if (std::shared_ptr<const TStaticMenuMarkup> markup = it->second.lock()) return markup;
    }
    // Rendered outside the lock; two sessions that race both render, and
    // the later one's copy is the one kept.
    auto markup = std::make_shared<const TStaticMenuMarkup>(TStaticMenuMarkup{key, Markup(asyncCall)});
    const std::lock_guard<std::mutex> hold(shared.lock);
    // Expired entries are swept only when the table is full, so an ordinary insertion does not
    // walk through it.
    if (shared.byKey.size() >= kSharedMenuMarkups)
        std::erase_if(shared.byKey, [](const auto& entry) { return entry.second.expired(); });
    // A key already present may be replaced even in a full table, as that does not enlarge it.
    if (shared.byKey.size() < kSharedMenuMarkups || shared.byKey.contains(key))
        shared.byKey.insert_or_assign(std::move(key), markup);
    return markup;
}

std::unique_ptr<TIWHTMLTag> TQorStaticMenu::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    AddNavigationKeys(AContext);
    std::string asyncCall;
    // The call text has to be ready before the markup is looked up, since it is part of the key.
    if (OnAsyncItemClick) {
        asyncCall =
            "processAjaxEvent('onItemClick', " + IWCLName() + ",'" + n + ".DoAsyncItemClick',true, null, true);";
        if (TIWApplication* app = AContext.WebApplication())
            app->RegisterCallBack(
                n + ".DoAsyncItemClick", [this](TStringList& p) { DoAsyncItemClick(p); }, this);
    }
    auto div = TIWHTMLTag::CreateTag("DIV");
    // More items than fit scroll inside the menu instead of spilling over
    // the controls below it.
    div->AddStringParam("style", "overflow-x:hidden;overflow-y:auto;");
    // Held until the next render, so that later sessions find it. A menu
    // that has not changed since its last render keeps it without a lookup.
    if (!markup_ || !HasMarkupKey(markup_->key, asyncCall)) {
        markup_ = SharedMarkup(asyncCall);
        // SharedMarkup built its key from the present items, so their version is recorded as
        // matching. Without this the next render would compare all items again.
        markupItemsVersion_ = items_.Version();
    }
    // The pointer refers to the markup text but shares ownership of the whole object. The text is
    // thus not copied and stays alive for the response even if the menu drops its markup
    // meanwhile.
    div->Contents().AddSharedText(std::shared_ptr<const std::string>(markup_, &markup_->markup));
    // The browser posts the chosen index under the menu's HTML name, while the scripts find the
    // input by its id with "_INPUT".
    auto input = TIWHTMLTag::CreateTag("INPUT");
    input->AddStringParam("type", "hidden");
    input->AddStringParam("name", n);
    input->AddStringParam("value", std::to_string(selectedIndex_));
    input->AddStringParam("id", n + "_INPUT");
    div->Contents().AddTagAsObject(std::move(input));
    return div;
}

// Of the items, only the captions are sent again, by a script that replaces the content of each
// inner cell.
std::unique_ptr<TIWXMLTag> TQorStaticMenu::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    auto tag = TIWXMLTag::CreateTag("control");
    tag->AddStringParam("id", n);
    tag->AddStringParam("type", "TQORSTATICMENU");
    RenderAsyncCommonProperties(AContext, *tag, acpAll);
    // Captions are the author's HTML; here they travel inside a script
    // string, so they are escaped for it (the reply writer keeps the CDATA
    // section intact).
    std::string script;
    for (int i = 0; i < items_.Count(); ++i) {
        // The test for the element skips an item that has no cell in the page, such as one added
        // after the last full render.
        script += "(function(e){if(e)e.innerHTML=\"";
        AppendJSString(script, ServedCaption(items_.Items(i)->Caption()));
        script += "\";})(document.getElementById(\"";
        AppendJSString(script, ItemCellId(i));
        script += "\"));";
        script += kEol;
    }
    // Without an application there is no reply to add the script to, and only the tag is returned.
    if (TIWApplication* app = AContext.WebApplication())
        app->CallBackResponse().AddJavaScriptToExecute("<![CDATA[" + script + "]]>");
    return tag;
}

void TQorStaticMenu::SetValue(const std::string& AValue) {
    TIWControl::SetValue(AValue);
    // An empty value leaves the selection as it was.
    if (AValue.empty()) return;
    std::int64_t v = 0;
    // The posted text must be a number from -1, meaning no selection, to the last index; in a menu
    // without items only -1 is in range. Fixed items are not refused here but by IsClickable when
    // a click is handled.
    if (!ParsePostedInt(AValue, -1, items_.Count() - 1, v)) throw EConvertError("Invalid menu item index.");
    selectedIndex_ = static_cast<int>(v);
}

// Runs OnClick for the posted index. Text that is no valid index, a fixed item or a disabled menu
// ends the call without an event or an exception.
void TQorStaticMenu::Submit(const std::string& AValue) {
    if (!OnClick || !Enabled()) return;
    std::int64_t v = 0;
    if (!ParsePostedInt(AValue, 0, items_.Count() - 1, v) || !IsClickable(static_cast<int>(v))) return;
    OnClick(*this, static_cast<int>(v));
}

// Takes the item from the stored selection, not from EventParams, so SetValue must have received
// the posted index before this callback runs.
void TQorStaticMenu::DoAsyncItemClick(TStringList& EventParams) {
    if (!OnAsyncItemClick || !Enabled() || !IsClickable(selectedIndex_)) return;
    OnAsyncItemClick(*this, EventParams, selectedIndex_);
}

// ---------------------------------------------------------------------------
// TQorMainMenu

TQorMainMenu::TQorMainMenu() : TQorMenuControl(/*popup=*/false) {
    SetWidth(200);
    SetHeight(20);
    rootItemFont_.SetFontName("Verdana");
    rootItemFont_.SetSize(12);
    rootItemFont_.SetColor(clBlack);
}

// The position of each entry is its meaning: BarScript writes entry k as element k of the client
// array. A new setting inserted in the middle would shift all that follow. Browsers other than
// Internet Explorer get a plain hover colour, a border width of 1 and no fade.
std::vector<std::string> TQorMainMenu::SettingsArray(bool ie) const {
    using menutext::Blend;
    const auto c = [](TIWColor v) { return menutext::Color(v); };
    const bool gradient = HoverColorTo() != clNone;
    const bool horizontal = hoverDirection_ == gdHorizontal;
    // Indexed by TQorFade, so the order must follow the enumeration: fdNone gives "0", fdSlow
    // "10", fdMedium "7" and fdFast "4".
    static constexpr const char* kFadeSteps[] = {"0", "10", "7", "4"};
    // Without a down colour both down entries take the hover colours. The test covers the pair, so
    // a down colour is never combined with a hover end colour.
    const bool rootDown = rootItemDownColor_ != clNone;
    // The two blends lie just inside the ends of a horizontal hover gradient. For a channel
    // running from 100 to 200, nine tenths of the first gives 110 and one tenth gives 190.
    return {
        c(HoverColor()),
        c(ie && gradient ? HoverColorTo() : HoverColor()),
        c(ItemColor()),
        c(rootItemColor_),
        c(rootItemColorTo_),
        c(rootItemBorderColor_),
        Open() == moClick ? "0" : "1",
        c(IconBackgroundColor()),
        gradient && horizontal ? c(Blend(HoverColor(), HoverColorTo(), 9)) : "none",
        gradient && horizontal ? c(Blend(HoverColor(), HoverColorTo(), 1)) : "none",
        !gradient    ? "none"
        : horizontal ? "1"
                     : "0",
        AutoHiding() ? "true" : "false",
        c(HoverFontColor()),
        c(Font().Color()),
        (ie || !BackgroundImage().Empty() || !UseBorder() || gradient) ? "0" : "-1",
        c(HoverBorderColor()),
        ie ? std::to_string(rootItemBorderWidth_) : "1",
        c(rootItemHoverFontColor_),
        c(rootItemFont_.Color()),
        std::to_string(Opacity()),
        ie ? kFadeSteps[Fade()] : "0",
        std::string(Bool(ShowIcons())),
        std::to_string(ItemSpacing()),
        std::string(Bool(!BackgroundImage().Empty())),
        c(IconBackgroundColorTo()),
        c(rootItemHoverColor_),
        c(rootItemHoverColorTo_),
        c(rootItemBorderHoverColor_),
        c(rootDown ? rootItemDownColor_ : rootItemHoverColor_),
        c(rootDown ? rootItemDownColorTo_ : rootItemHoverColorTo_),
        rootDirection_ == gdHorizontal ? "1" : "0",
        "True",
    };
}

std::string TQorMainMenu::StyleBlock(bool ie) const {
    const std::string& n = HTMLName();
    // The sizes the menu writes without a unit are pixels (what a browser
    // reads them as outside standards mode).
    std::string s = "<style type=text/css>";
    s += kEol;
    // The root rule begins with the menu's colour as background. A second background written below
    // overrides it, as the later declaration wins in CSS; where the gradient filter is written
    // instead, this first one stays.
    s += "." + n + "root { background: " + ColorHtml(Color()) + "; " + FontText(rootItemFont_, "px") +
         " border: " + (ie ? std::to_string(rootItemBorderWidth_) : std::string("1")) + "px solid " +
         ColorHtml(rootItemBorderColor_) + "; padding: 1px; padding-left: 7px; padding-right: 7px; margin:6px; ";
    // The filter needs Internet Explorer and both colours. In every other case the item colour is
    // used alone, or clBtnFace if there is none.
    if (ie && rootItemColor_ != clNone && rootItemColorTo_ != clNone)
        s += "filter:" + menutext::GradientFilter(rootItemColor_, rootItemColorTo_, rootDirection_ == gdHorizontal) +
             ";";
    else
        s += "background:" + ColorHtml(rootItemColor_ == clNone ? clBtnFace : rootItemColor_) + ";";
    s += " }";
    s += kEol;
    s += ItemStyleRules(ie);
    s += "</style>";
    s += kEol;
    return s;
}

// Needs a menu with at least one top-level item, since the width is divided by their number, and a
// BeginRender before it for the arrow and the icons. RenderHTML ensures both.
std::string TQorMainMenu::BarScript(bool ie) {
    const std::string& n = HTMLName();
    const TMenuItem& root = Menu()->Items();
    const std::string align(menutext::AlignWord(TextAlignment()));
    // Integer division, so 200 pixels for 3 items give 66 each. Hidden items count too, so the
    // visible ones do not widen to fill the bar.
    const std::string width = std::to_string(Width() / root.Count());
    const std::string height = std::to_string(Height());
    std::string s = "<SCRIPT>";
    s += kEol;
    s += "var " + n + "array = new Array();";
    s += kEol;
    const std::vector<std::string> settings = SettingsArray(ie);
    for (std::size_t k = 0; k < settings.size(); ++k) {
        s += n + "array[" + std::to_string(k) + "] = \"" + settings[k] + "\";";
        s += kEol;
    }
    s += "getBrowser();";
    s += kEol;
    s += "setProperties(" + n + "array,'" + n + "');";
    s += kEol;
    // Opens the bar with the settings array written above; the label calls of the items must stand
    // between this call and endMenuBar.
    s += "startMenuBar('" + n + "arProp','" + n + "array','" + Render().arrow + "');";
    s += kEol;
    for (int i = 0; i < root.Count(); ++i) {
        const TMenuItem& item = *root.Items(i);
        // A hidden item is skipped but still uses up its index. If the second of three is hidden,
        // the others keep the numbers 1 and 3, which FindMenuItemByPath needs to find the right
        // item from a posted id.
        if (!item.Visible()) continue;
        const std::string q = std::to_string(i + 1);
        const std::string id = n + "_" + q;
        const std::string& icon = IconURL(item);
        std::string caption;
        // The caption goes into a single-quoted script string, which a quote in the raw text would
        // end early.
        menutext::AppendCaption(caption, item.Caption());
        const TMenuClientEvent* event = ClientEventOf(item);
        const bool sub = item.Count() > 0;
        // An item with a client event gets a function named after its id. The author's script runs
        // first; then the function opens the submenu or, for an item without one, submits the id.
        if (event) {
            s += "function " + id + "(el) {";
            s += kEol;
            if (!sub) s += std::string("hideAllMenus();") + kEol;
            menutext::AppendScript(s, event->ItemScript());
            s += kEol;
            if (sub)
                s += "showMenu('" + q + "',event,'" + align + "','" + id + "'," + std::to_string(item.Count()) + ");";
            else
                s += n + "SubmitValue('" + id + "');";
            s += kEol;
            s += "}";
            s += kEol;
        }
        // An item with sub-items uses a different label function, which takes their number as an
        // extra last argument. The "True" or "False" before the icon tells whether the item has a
        // function of its own.
        s += (sub ? "menuLabel('" : "menuLabelBlank('") + caption + "'," + q + "," + width + ",'" + align + "','" + id +
             "','" + height + "','" + n + "array','" + std::string(Bool(event != nullptr)) + "','" + icon + "'" +
             (sub ? "," + std::to_string(item.Count()) : std::string()) + ");";
        s += kEol;
    }
    s += "endMenuBar();";
    s += kEol;
    s += "</SCRIPT>";
    return s;
}

std::unique_ptr<TIWHTMLTag> TQorMainMenu::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    // Must come before any script is built, as it prepares the arrow, check mark, background and
    // icons of this render.
    BeginRender();
    const bool ie = IsIEBrowser(AContext);
    // A partial update carries only the style block, the hidden input and, for an empty menu, the
    // space. The scripts are left out.
    const bool full = !AContext.IsPartialUpdate();
    if (full) {
        AddNavigationKeys(AContext);
        AContext.AddScriptFile("/js/QVOMENU.js");
        AContext.AddScriptFile("/js/QVOMENUSETTINGS.js");
        AContext.AddScriptFile("/js/QVOMENUUTIL.js");
        if (!ie) AContext.AddToInitProc("document.captureEvents(Event.MOUSEOVER | Event.MOUSEOUT | Event.CLICK);");
    }
    const bool hasItems = Menu() && Menu()->Items().Count() > 0;

    std::string bar, sub;
    if (hasItems) {
        bar = BarScript(ie);
        const TMenuItem& root = Menu()->Items();
        // The numbers 1 to Count belong to the top-level items, so numbering for deeper submenus
        // starts from Count and cannot collide with them.
        AutoNumber() = root.Count();
        // At the top level the menu number and the path are the same, the 1-based index, which is
        // also the number BarScript gives the label.
        for (int i = 0; i < root.Count(); ++i)
            if (root.Items(i)->Visible()) AppendSubMenuScript(sub, i + 1, std::to_string(i + 1), *root.Items(i), 0);
    }
    // Called for partial updates too, although its text is then not sent, because it also
    // registers the callback. A menu without items is not allowed one.
    sub += SubmitFunction(AContext, hasItems);

    auto div = NewMenuDiv();
    div->AddStringParam(
        "style", hasItems ? "background-color:" + ColorHtml(Color()) + ";"
                          : "width:" + std::to_string(Width()) + "px;background:" + ColorHtml(RootItemColor()) + ";");
    std::string content = StyleBlock(ie);
    if (full) {
        // The script raises the page's numMenus to this count but never lowers it, so several
        // menus on a page leave the largest: a count of 5 turns 3 into 5 and leaves 8 alone.
        const std::string count = std::to_string(TierCount());
        content += "<SCRIPT>";
        content += kEol;
        content += TierStatements();
        content +=
            "</SCRIPT><SCRIPT>if (parseInt(" + count + ") > parseInt(numMenus)) numMenus = " + count + ";</SCRIPT>";
        content += bar;
    }
    // Gives the DIV of an empty menu some content, as it has no bar to show.
    if (!hasItems) content += "&nbsp;";
    div->Contents().AddText(content);
    if (full) {
        TIWHTMLTag* script = div->Contents().AddTag("SCRIPT");
        script->Contents().AddText(sub);
    }
    AddHiddenInput(*div);
    return div;
}

std::unique_ptr<TIWXMLTag> TQorMainMenu::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    return AsyncControlTag(AContext, "TQORMAINMENU");
}

void TQorMainMenu::Submit(const std::string& AValue) {
    if (!Enabled()) return;
    // An id that names no reachable item, such as a hidden or disabled one or one with sub-items,
    // gives nullptr and the post is ignored.
    if (TMenuItem* item = ClickableItem(AValue)) item->Click();
}

}  // namespace qor
