#pragma once
// A group of radio items in a framed box with an optional legend, laid out
// in columns, shown as native radio buttons or as four pictures. An item
// text may hold a text field whose content comes back as the item's custom
// value. The chosen index travels in a hidden input; a click submits the
// page (OnClick) or raises a callback (OnAsyncClick).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/web/IWCompRadioGroup.h"
#include "platform/web/IWControl.h"

namespace qor {

// The group's own integer list, apart from the grid's list of that name.
namespace radiogroup {

// Integers with a change event. Reading past the end grows the list with
// the value 1; there is no indexed write.
class TIntList {
public:
    // Reads at or beyond this index are refused rather than grown.
    static constexpr int kMaxCount = 1 << 20;

    int Count() const { return static_cast<int>(FItems.size()); }
    // Appends, then fires OnChange.
    void Add(std::int32_t Value);
    // Removes, then fires OnChange; raises EListError outside the list.
    void Delete(int Index);
    // A negative index reads 0; beyond the end 1s are appended first (each
    // append fires OnChange). Raises EListError at kMaxCount or beyond.
    std::int32_t Items(int Index);

    // "1,0,12"; empty for an empty list.
    std::string StrValue() const;
    // Comma text (commas or unquoted blanks separate, double quotes group);
    // the list is emptied without notification, then every item added. A
    // non-integer item raises EConvertError after the items before it.
    void SetStrValue(std::string_view Value);

    std::function<void(TIntList& Sender)> OnChange;

private:
    std::vector<std::int32_t> FItems;
};

}  // namespace radiogroup

class TQorAdvRadioGroup : public TIWControl {
public:
    // The design view (see the panels' design file).
    void IWPaint() override;
    TQorAdvRadioGroup();
    ~TQorAdvRadioGroup() override;

    TColor BackGroundColor() const { return FBackGroundColor; }
    void SetBackGroundColor(TColor v) { FBackGroundColor = v; }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v) { FBorderColor = v; }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int v) { FBorderWidth = v; }
    // Legend (HTML); none when empty.
    const std::string& Caption() const { return FCaption; }
    void SetCaption(std::string v) { FCaption = std::move(v); }
    TIWFont& CaptionFont() { return *FCaptionFont; }
    const TIWFont& CaptionFont() const { return *FCaptionFont; }
    void SetCaptionFont(const TIWFont& v);
    TColor ColumnBorderColor() const { return FColumnBorderColor; }
    void SetColumnBorderColor(TColor v) { FColumnBorderColor = v; }
    int ColumnBorderWidth() const { return FColumnBorderWidth; }
    void SetColumnBorderWidth(int v) { FColumnBorderWidth = v; }
    // At least 1; smaller values are taken as 1.
    int Columns() const { return FColumns; }
    void SetColumns(int v) { FColumns = v < 1 ? 1 : v; }
    // False disables every item, as Enabled does.
    bool Editable() const { return FEditable; }
    void SetEditable(bool v) { FEditable = v; }
    // Item texts (HTML; see the custom values).
    TStringList& Items() { return *FItems; }
    const TStringList& Items() const { return *FItems; }
    void SetItems(const TStringList& v) { FItems->Assign(v); }
    // -1 for none.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int v) { FItemIndex = v; }
    TIWRadioGroupLayout Layout() const { return FLayout; }
    void SetLayout(TIWRadioGroupLayout v) { FLayout = v; }
    // Custom values by item index, as the browser posts them.
    TStringList& Values() { return *FValues; }
    const TStringList& Values() const { return *FValues; }
    void SetValues(const TStringList& v) { FValues->Assign(v); }
    // Picture URLs; the group shows pictures when all four are set.
    const std::string& RadioChecked() const { return FRadioChecked; }
    void SetRadioChecked(std::string v) { FRadioChecked = std::move(v); }
    const std::string& RadioCheckedDisabled() const { return FRadioCheckedDisabled; }
    void SetRadioCheckedDisabled(std::string v) { FRadioCheckedDisabled = std::move(v); }
    const std::string& RadioUnchecked() const { return FRadioUnchecked; }
    void SetRadioUnchecked(std::string v) { FRadioUnchecked = std::move(v); }
    const std::string& RadioUncheckedDisabled() const { return FRadioUncheckedDisabled; }
    void SetRadioUncheckedDisabled(std::string v) { FRadioUncheckedDisabled = std::move(v); }

    // OnClick (full submit) and OnAsyncClick are the control's own click
    // events (TIWControl); the group registers its callback itself.

    bool ImageMode() const;
    // An item can be chosen: the group is enabled and editable and the
    // item's flag is 1.
    bool ItemEnabled(int Index);

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    // "3" (the chosen index) or "3|red^^blue" (with the custom values);
    // parsed strictly, applied only when all of it is valid.
    void SetValue(const std::string& AValue) override;
    void Submit(const std::string& AValue) override;

private:
    std::string ItemHTML(int Index);
    std::string ItemText(int Index) const;
    std::string TableHTML();
    std::string ScriptText(const std::string& asyncCall, const std::string& submitCall) const;
    int CustomValueCount() const;

    TColor FBackGroundColor = clNone;
    TColor FBorderColor = clBlack;
    int FBorderWidth = 1;
    std::string FCaption;
    std::unique_ptr<TIWFont> FCaptionFont;
    TColor FColumnBorderColor = clNone;
    int FColumnBorderWidth = 0;
    int FColumns = 1;
    bool FEditable = true;
    std::unique_ptr<TStringList> FItems;
    int FItemIndex = 0;
    TIWRadioGroupLayout FLayout = glVertical;
    std::unique_ptr<TStringList> FValues;
    std::string FRadioChecked, FRadioCheckedDisabled, FRadioUnchecked, FRadioUncheckedDisabled;
    std::unique_ptr<radiogroup::TIntList> FEnabledItems;
};

}  // namespace qor
