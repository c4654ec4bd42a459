/*
 * Keeps a list of items with a selection, draws it as a SELECT and reads the posted choice back.
 * Options are posted by position, not by text or value, and positions are checked against the
 * current item count. The base class holds one itemIndex_; the list box adds a flag per item for
 * multiple selection and overrides the selection hooks, so base code reaches either form through
 * IsSelected, SelectOnly, ItemsChanged and ApplyPosted. In a request SetValue stores the choice,
 * and Submit or the registered callback reports it. A full render also keeps the change script
 * that later asynchronous renders repeat.
 */
#include "platform/web/IWCompListbox.h"

#include <algorithm>

#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {
namespace {

// Copies a multi-selection list's chosen option values into its hidden
// input.
constexpr std::string_view kListSyncScript =
    "function IWStdListSync(name) {\r"
    "  var s = document.getElementById(name + '_SELECT'), v = [];\r"
    "  if (!s) return;\r"
    "  for (var i = 0; i < s.options.length; i++) if (s.options[i].selected) v.push(s.options[i].value);\r"
    "  var h = document.getElementById(name + '_INPUT');\r"
    "  if (h) h.value = v.join(',');\r"
    "}\r";

// A text of a list with values that must be quoted to come back whole.
bool ItemTextNeedsQuotes(std::string_view text) {
    // An "=" inside the text would be taken for the separator, and a leading quote for the start
    // of a quoted text.
    return text.find('=') != std::string_view::npos || (!text.empty() && text.front() == '"');
}

std::string InvalidIndexMessage(std::string_view value) {
    // Keeps a long posted value from filling the message.
    std::string v(value.substr(0, 32));
    return "\"" + v + "\" is not a valid item index.";
}

}  // namespace

// ---------------------------------------------------------------------------
// TIWCustomListCombo

TIWCustomListCombo::TIWCustomListCombo() {
    items_.OnChange = [this](TStringList&) {
        // The selection is adjusted to the new count before the control is invalidated. While
        // SetValue is applying a posted value, item changes do not invalidate.
        ItemsChanged();
        if (!posting_) Invalidate();
    };
}

int TIWCustomListCombo::ItemIndex() const {
    // Asks IsSelected instead of returning itemIndex_, so a multiple selection reports its lowest
    // chosen position.
    for (int i = 0; i < items_.Count(); ++i)
        if (IsSelected(i)) return i;
    return -1;
}

void TIWCustomListCombo::SetItemIndex(int v) {
    // An index outside the list means no selection rather than an error.
    if (v < -1 || v >= items_.Count()) v = -1;
    if (ItemIndex() == v && itemIndex_ == v) return;
    SelectOnly(v);
    Invalidate();
}

void TIWCustomListCombo::SelectOnly(int index) { itemIndex_ = index; }

void TIWCustomListCombo::SetItemsHaveValues(bool v) {
    if (itemsHaveValues_ == v) return;
    itemsHaveValues_ = v;
    Invalidate();
}

std::string TIWCustomListCombo::ValueItem(std::string_view text, std::string_view value) {
    std::string item;
    // Quotes inside a quoted text are doubled, and the value is written as it is. Text a=b with
    // value 1 becomes "a=b"=1, which SplitValueItem takes apart again.
    if (ItemTextNeedsQuotes(text)) {
        item += '"';
        for (char c : text) {
            if (c == '"') item += '"';
            item += c;
        }
        item += '"';
    } else {
        item += text;
    }
    item += '=';
    item += value;
    return item;
}

std::pair<std::string, std::string> TIWCustomListCombo::SplitValueItem(std::string_view item) {
    if (!item.empty() && item.front() == '"') {
        // Only the form ValueItem writes is read as quoted; any other item
        // (a plain text that merely starts with a quote) reads as before.
        std::string text;
        for (std::size_t i = 1; i < item.size(); ++i) {
            if (item[i] != '"') {
                text += item[i];
                continue;
            }
            if (i + 1 < item.size() && item[i + 1] == '"') {
                text += '"';
                ++i;
                continue;
            }
            // A single quote closes the text only at the end of the item or before "=". In "a=b"=1
            // the closing quote is at position 4, so the value starts at position 6.
            const bool ends = i + 1 == item.size() || item[i + 1] == '=';
            // A text that needed no quoting was not written by ValueItem, so "abc"=1 falls through
            // to the plain reading and keeps its quotes as part of the text.
            if (ends && ItemTextNeedsQuotes(text))
                return {std::move(text), i + 1 < item.size() ? std::string(item.substr(i + 2)) : std::string()};
            break;
        }
    }
    // Splits at the first "=", so k=a=b gives the text k and the value a=b. Without one the whole
    // item is text and the value is empty.
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) return {std::string(item), std::string()};
    return {std::string(item.substr(0, eq)), std::string(item.substr(eq + 1))};
}

std::string TIWCustomListCombo::ItemText(int index) const {
    const std::string& s = items_[index];
    if (!itemsHaveValues_) return s;
    return SplitValueItem(s).first;
}

std::string TIWCustomListCombo::ItemValue(int index) const {
    if (!itemsHaveValues_) return {};
    return SplitValueItem(items_[index]).second;
}

void TIWCustomListCombo::SetBGColor(TColor v) {
    if (bgColor_ == v) return;
    bgColor_ = v;
    Invalidate();
}

void TIWCustomListCombo::SetNoSelectionCaption(std::string v) {
    if (noSelectionText_ == v) return;
    noSelectionText_ = std::move(v);
    Invalidate();
}

void TIWCustomListCombo::ItemsChanged() {
    // The selection is a position: with three items and index 2, removing one gives -1, while a
    // smaller index stays as it is.
    if (itemIndex_ >= items_.Count()) itemIndex_ = -1;
}

std::string TIWCustomListCombo::OptionsHTML() const {
    std::string out;
    if (OffersNoSelection()) {
        // The value -1 matches the lower bound ApplyPosted accepts when this entry is offered.
        out += "<option value=\"-1\"";
        if (ItemIndex() < 0) out += " selected";
        out += '>';
        AppendHTMLText(out, noSelectionText_);
        out += "</option>";
    }
    for (int i = 0; i < items_.Count(); ++i) {
        out += "<option value=\"";
        // The position is what the browser posts. An item's value goes into data-value, where page
        // scripts can read it, and takes no part in the post.
        out += std::to_string(i);
        out += '"';
        if (itemsHaveValues_) {
            out += " data-value=\"";
            AppendHTMLAttr(out, ItemValue(i));
            out += '"';
        }
        if (IsSelected(i)) out += " selected";
        out += '>';
        AppendHTMLText(out, ItemText(i));
        out += "</option>";
    }
    return out;
}

std::unique_ptr<TIWHTMLTag> TIWCustomListCombo::NewSelectTag(TIWBaseHTMLComponentContext& AContext) {
    auto tag = TIWHTMLTag::CreateTag("SELECT");
    tag->AddBoolParam("disabled", !Enabled());
    std::string style = FontStyle(AContext);
    if (const std::string bg = ColorToHTML(bgColor_); !bg.empty()) style += "background-color:" + bg + ";";
    tag->AddStringParam("style", style);
    tag->AddStringParam("class", Css());
    tag->Contents().AddText(OptionsHTML());
    return tag;
}

std::unique_ptr<TIWXMLTag> TIWCustomListCombo::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = NewAsyncTag(AContext, AsyncTypeName());
    AddAsyncHTML(*tag, AsyncInnerHTML());
    return tag;
}

void TIWCustomListCombo::ApplyPosted(const std::string& AValue) {
    std::int64_t v = 0;
    // With three items the range is 0 to 2, or -1 to 2 when no selection is offered. The index is
    // stored only after the check, so a rejected value leaves the selection alone.
    if (!ParsePostedInt(AValue, OffersNoSelection() ? -1 : 0, items_.Count() - 1, v))
        throw EIWInvalidValue(InvalidIndexMessage(AValue));
    itemIndex_ = static_cast<int>(v);
}

void TIWCustomListCombo::SetValue(const std::string& AValue) {
    // A posted value for a disabled control is ignored without an error.
    if (!Enabled()) return;
    // The destructor resets the flag even when ApplyPosted throws; left set, it would stop later
    // item changes from invalidating the control.
    struct Posting {
        bool& flag;
        explicit Posting(bool& f) : flag(f) { flag = true; }
        ~Posting() { flag = false; }
    } posting(posting_);
    ApplyPosted(AValue);
}

void TIWCustomListCombo::Submit(const std::string&) {
    // The submit parameter is not used, as the chosen position comes through SetValue.
    if (CanFire() && OnChange) OnChange(*this);
}

// ---------------------------------------------------------------------------
// TIWCustomListbox

TIWCustomListbox::TIWCustomListbox() { SetBounds(0, 0, 121, 121); }

void TIWCustomListbox::SelectOnly(int index) {
    itemIndex_ = index;
    // Sizes the flags to the current items and drops all earlier choices. The index must be -1 or
    // a valid position, which the callers check beforehand.
    selected_.assign(static_cast<std::size_t>(Items().Count()), false);
    if (index >= 0) selected_[static_cast<std::size_t>(index)] = true;
}

void TIWCustomListbox::SetMultiSelect(bool v) {
    if (multiSelect_ == v) return;
    multiSelect_ = v;
    // Rebuilds the flags around itemIndex_, so at most one item is selected after the mode
    // changes.
    SelectOnly(itemIndex_ >= 0 && itemIndex_ < Items().Count() ? itemIndex_ : -1);
    Invalidate();
}

bool TIWCustomListbox::IsSelected(int index) const {
    if (!multiSelect_) return index == itemIndex_;
    // The flags may be fewer than the items, since adding items does not extend them; a position
    // beyond them counts as not selected.
    return index >= 0 && static_cast<std::size_t>(index) < selected_.size() && selected_[index];
}

bool TIWCustomListbox::Selected(int index) const { return IsSelected(index); }

void TIWCustomListbox::SetSelected(int index, bool v) {
    if (index < 0 || index >= Items().Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    if (!multiSelect_) {
        if (v)
            itemIndex_ = index;
        else if (itemIndex_ == index)
            itemIndex_ = -1;
        Invalidate();
        return;
    }
    // Flags missing for items added since the last sizing are created here, unselected, before the
    // index is used.
    if (selected_.size() < static_cast<std::size_t>(Items().Count())) selected_.resize(Items().Count(), false);
    if (selected_[index] == v) return;
    selected_[index] = v;
    Invalidate();
}

std::vector<int> TIWCustomListbox::SelectedIndexes() const {
    std::vector<int> out;
    for (int i = 0; i < Items().Count(); ++i)
        if (IsSelected(i)) out.push_back(i);
    return out;
}

void TIWCustomListbox::ClearSelection() {
    itemIndex_ = -1;
    selected_.assign(selected_.size(), false);
    Invalidate();
}

void TIWCustomListbox::ItemsChanged() {
    TIWCustomListCombo::ItemsChanged();
    // Only cuts off flags beyond the last item. Growth is left to SetSelected, and IsSelected
    // copes with the shorter vector until then.
    if (selected_.size() > static_cast<std::size_t>(Items().Count())) selected_.resize(Items().Count());
}

void TIWCustomListbox::ApplyPosted(const std::string& AValue) {
    if (!multiSelect_) return TIWCustomListCombo::ApplyPosted(AValue);
    // Comma-separated indexes; the whole value is checked before any is kept.
    std::vector<bool> chosen(Items().Count(), false);
    // An empty value skips the loop and clears the selection. "0,2" sets flags 0 and 2; order and
    // repeats make no difference.
    std::string_view rest = AValue;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view part = rest.substr(0, comma);
        std::int64_t v = 0;
        if (!ParsePostedInt(part, 0, Items().Count() - 1, v)) throw EIWInvalidValue(InvalidIndexMessage(part));
        chosen[static_cast<std::size_t>(v)] = true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
        // Needed for a trailing comma: after "1," nothing is left, and the loop would otherwise
        // end as if the value were complete.
        if (rest.empty()) throw EIWInvalidValue(InvalidIndexMessage(AValue));
    }
    selected_ = std::move(chosen);
    const auto it = std::find(selected_.begin(), selected_.end(), true);
    // Keeps itemIndex_ at the lowest chosen position, so "3,1" gives 1.
    itemIndex_ = it == selected_.end() ? -1 : static_cast<int>(it - selected_.begin());
}

std::unique_ptr<TIWHTMLTag> TIWCustomListbox::MultiSelectTags(TIWBaseHTMLComponentContext* AContext,
                                                              std::string_view events) {
    const std::string& n = HTMLName();
    auto div = TIWHTMLTag::CreateTag("DIV");
    std::unique_ptr<TIWHTMLTag> select;
    if (AContext) {
        select = NewSelectTag(*AContext);
    } else {
        select = TIWHTMLTag::CreateTag("SELECT");
        select->AddBoolParam("disabled", !Enabled());
        select->Contents().AddText(OptionsHTML());
    }
    // The SELECT gets an id but no name. The hidden input carries the name, so the whole selection
    // is posted as one comma-separated value.
    select->AddStringParam("id", n + "_SELECT");
    select->AddBoolParam("multiple", true);
    select->AddIntegerParam("size", 2);
    select->AddStringParam("style", select->Param("style") + "width:100%;height:100%;box-sizing:border-box;");
    // The copy into the hidden input comes first, so that the callback or submit after it posts
    // the new selection.
    std::string change = "IWStdListSync('" + JSString(n) + "');";
    change += events;
    select->AddStringParam("onchange", change);
    // Starts the hidden input with the current selection, such as "1,3", so a list the user leaves
    // alone posts back what it had.
    std::string value;
    for (const int i : SelectedIndexes()) {
        if (!value.empty()) value += ',';
        value += std::to_string(i);
    }
    auto* hidden = div->Contents().AddTag("INPUT");
    hidden->AddStringParam("type", "hidden");
    hidden->AddStringParam("name", n);
    hidden->AddStringParam("id", n + "_INPUT");
    hidden->AddStringParam("value", value);
    div->Contents().AddTagAsObject(std::move(select));
    return div;
}

std::string TIWCustomListbox::AsyncInnerHTML() const {
    // In single mode the control's element is the SELECT itself, so its options are the whole
    // inner markup.
    if (!multiSelect_) return OptionsHTML();
    // The tags of the full render; the change script is that of the last
    // full render, whose callbacks are the registered ones.
    auto div = const_cast<TIWCustomListbox*>(this)->MultiSelectTags(nullptr, lastEvents_);
    const std::string all = div->Render();
    // The outer DIV has no attributes, so the first ">" and the last "</" enclose exactly the
    // SELECT and the hidden input.
    const std::size_t open = all.find('>');
    const std::size_t close = all.rfind("</");
    return all.substr(open + 1, close - open - 1);
}

std::unique_ptr<TIWHTMLTag> TIWCustomListbox::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    std::string events = AsyncClickCall(AContext, OnAsyncChange, "DoOnAsyncChange", "onChange");
    // The full submit is a fallback for a list without an asynchronous change handler.
    if (events.empty() && OnChange) events = SubmitCall("", DoSubmitValidation());
    lastEvents_ = events;
    if (multiSelect_) {
        AContext.AddToJavaScriptOnce(kListSyncScript);
        return MultiSelectTags(&AContext, events);
    }
    auto tag = NewSelectTag(AContext);
    tag->AddStringParam("name", HTMLName());
    tag->AddIntegerParam("size", 2);
    tag->AddStringParam("onchange", events);
    return tag;
}

// ---------------------------------------------------------------------------
// TIWCustomComboBox

TIWCustomComboBox::TIWCustomComboBox() { SetBounds(0, 0, 121, 21); }

void TIWCustomComboBox::SetRequireSelection(bool v) {
    if (requireSelection_ == v) return;
    requireSelection_ = v;
    Invalidate();
}

std::unique_ptr<TIWHTMLTag> TIWCustomComboBox::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    std::string events = AsyncClickCall(AContext, OnAsyncChange, "DoOnAsyncChange", "onChange");
    if (events.empty() && OnChange) events = SubmitCall("", DoSubmitValidation());
    // The SELECT carries the HTML name itself, so the browser posts the single chosen position
    // directly and no hidden input is needed.
    auto tag = NewSelectTag(AContext);
    tag->AddStringParam("name", HTMLName());
    tag->AddIntegerParam("size", 1);
    tag->AddStringParam("onchange", events);
    return tag;
}

}  // namespace qor
