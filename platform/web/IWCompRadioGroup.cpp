/*
 * Renders a list of items as a table of radio buttons and takes the posted index back as the
 * selection. TableHTML builds the markup for both the full page and async replies; RenderHTML
 * first stores the click script in lastEvents_, which later async renders reuse. The selection is
 * an item index or -1, kept within the list by the setter, the list's change handler and the check
 * of posted values.
 */
#include "platform/web/IWCompRadioGroup.h"

#include <algorithm>

#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

TIWRadioGroup::TIWRadioGroup() {
    SetBounds(0, 0, 121, 65);
    // A shortened list drops a selection past its end; an index still inside stays, even if
    // another item now sits there.
    items_.OnChange = [this](TStringList&) {
        if (itemIndex_ >= items_.Count()) itemIndex_ = -1;
        Invalidate();
    };
}

void TIWRadioGroup::SetItemIndex(int v) {
    if (v < -1 || v >= items_.Count()) v = -1;
    if (itemIndex_ == v) return;
    itemIndex_ = v;
    Invalidate();
}

void TIWRadioGroup::SetColumns(int v) {
    if (v < 1) v = 1;
    if (columns_ == v) return;
    columns_ = v;
    Invalidate();
}

void TIWRadioGroup::SetLayout(TIWRadioGroupLayout v) {
    if (layout_ == v) return;
    layout_ = v;
    Invalidate();
}

void TIWRadioGroup::SetRawText(bool v) {
    if (rawText_ == v) return;
    rawText_ = v;
    Invalidate();
}

std::string TIWRadioGroup::TableHTML() const {
    const std::string& n = HTMLName();
    const int count = items_.Count();
    // At least 1 even without items, so the division below is defined; the table then has 0 rows.
    // Two items in 4 columns use just 2.
    const int cols = std::min(columns_, std::max(count, 1));
    const int rows = (count + cols - 1) / cols;
    std::string out = "<table style=\"border-collapse:collapse;\">";
    for (int r = 0; r < rows; ++r) {
        out += "<tr>";
        for (int c = 0; c < cols; ++c) {
            // With 5 items in 2 columns there are 3 rows: vertical puts items 0 and 3 in the first
            // row, horizontal 0 and 1. The last cell computes index 5 either way and stays empty.
            const int i = layout_ == glVertical ? c * rows + r : r * cols + c;
            out += "<td>";
            if (i < count) {
                // The id ties the label to its button, so a click on the text selects the item.
                const std::string id = n + "_" + std::to_string(i);
                out += "<input type=\"radio\" name=\"";
                AppendHTMLAttr(out, n);
                out += "\" id=\"";
                AppendHTMLAttr(out, id);
                out += "\" value=\"" + std::to_string(i) + "\"";
                if (i == ItemIndex()) out += " checked";
                if (!Enabled()) out += " disabled";
                if (!lastEvents_.empty()) {
                    out += " onclick=\"";
                    AppendHTMLAttr(out, lastEvents_);
                    out += '"';
                }
                out += "><label for=\"";
                AppendHTMLAttr(out, id);
                out += "\">";
                if (rawText_)
                    out += items_[i];
                else
                    AppendHTMLText(out, items_[i]);
                out += "</label>";
            }
            out += "</td>";
        }
        out += "</tr>";
    }
    out += "</table>";
    return out;
}

std::unique_ptr<TIWHTMLTag> TIWRadioGroup::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    std::string events = AsyncClickCall(AContext, OnAsyncClick);
    // The async handler wins; the full submit is used when OnClick is set without it.
    if (events.empty() && OnClick) events = SubmitCall("", DoSubmitValidation());
    lastEvents_ = events;
    auto div = TIWHTMLTag::CreateTag("DIV");
    div->AddStringParam("style", FontStyle(AContext));
    div->AddStringParam("class", Css());
    div->Contents().AddText(TableHTML());
    return div;
}

std::unique_ptr<TIWXMLTag> TIWRadioGroup::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = NewAsyncTag(AContext, "TIWRADIOGROUP");
    AddAsyncHTML(*tag, TableHTML());
    return tag;
}

void TIWRadioGroup::SetValue(const std::string& AValue) {
    if (!Enabled()) return;
    std::int64_t v = 0;
    // On failure the old selection stays, and the message quotes at most 32 bytes of the input.
    if (!ParsePostedInt(AValue, 0, items_.Count() - 1, v))
        throw EIWInvalidValue("\"" + AValue.substr(0, 32) + "\" is not a valid item index.");
    // Stored without Invalidate, as the browser already shows this choice.
    itemIndex_ = static_cast<int>(v);
}

void TIWRadioGroup::Submit(const std::string&) {
    if (CanFire() && OnClick) OnClick(*this);
}

}  // namespace qor
