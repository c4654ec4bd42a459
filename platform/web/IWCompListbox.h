#pragma once
// List box and combo box. Options carry their item index as value. A
// single-selection list posts the index of the chosen item under its HTML
// name; a multi-selection list keeps the chosen indexes, comma-separated,
// in a hidden input of that name. With ItemsHaveValues each item is
// text "=" value: the option shows the text and keeps the value in its
// data-value attribute, for page scripts that carry items elsewhere. A
// text holding "=" (or starting with a double quote) is stored in double
// quotes, a quote inside doubled: "x=y"=7 is the text x=y with the value 7.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/web/IWCompBase.h"

namespace qor {

class TIWCustomListCombo : public TIWStdControl {
public:
    // The design view (see the framework controls' design file).
    void IWPaint() override;
    TIWCustomListCombo();

    TStringList& Items() { return items_; }
    const TStringList& Items() const { return items_; }
    void SetItems(const TStringList& v) { items_.Assign(v); }
    bool ItemsHaveValues() const { return itemsHaveValues_; }
    void SetItemsHaveValues(bool v);
    // The text an item shows: with ItemsHaveValues the part before the first
    // "=" (the whole item without one), or the quoted text.
    std::string ItemText(int index) const;
    // With ItemsHaveValues the part after the text's "="; empty otherwise.
    std::string ItemValue(int index) const;
    // The item of a list with values that holds `text` and `value`.
    static std::string ValueItem(std::string_view text, std::string_view value);
    // The text and the value of an item of a list with values.
    static std::pair<std::string, std::string> SplitValueItem(std::string_view item);
    // -1 for none. Values outside the items count as none.
    int ItemIndex() const;
    void SetItemIndex(int v);
    TColor BGColor() const { return bgColor_; }
    void SetBGColor(TColor v);

    TIWNotifyEvent OnChange;
    TIWAsyncEvent OnAsyncChange;

    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void SetValue(const std::string& AValue) override;
    void Submit(const std::string& AValue) override;

protected:
    // The OPTION tags (with their selection) as markup.
    std::string OptionsHTML() const;
    // The new inner markup of the element named HTMLName in a reply.
    virtual std::string AsyncInnerHTML() const { return OptionsHTML(); }
    // Whether the "no selection" option (-1) is offered.
    virtual bool OffersNoSelection() const { return false; }
    virtual std::string_view AsyncTypeName() const = 0;
    std::unique_ptr<TIWHTMLTag> NewSelectTag(TIWBaseHTMLComponentContext& AContext);
    virtual bool IsSelected(int index) const { return index == itemIndex_; }
    virtual void ApplyPosted(const std::string& AValue);
    // Makes index (or none for -1) the one selection.
    virtual void SelectOnly(int index);
    // Keeps the selection within the items after they change.
    virtual void ItemsChanged();
    const std::string& NoSelectionCaption() const { return noSelectionText_; }
    void SetNoSelectionCaption(std::string v);

    int itemIndex_ = -1;

private:
    TStringList items_;
    bool posting_ = false;
    bool itemsHaveValues_ = false;
    TColor bgColor_ = clNone;
    std::string noSelectionText_ = "-- No Selection --";
};

class TIWCustomListbox : public TIWCustomListCombo {
public:
    TIWCustomListbox();

    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    bool Selected(int index) const;
    void SetSelected(int index, bool v);
    // The chosen indexes in ascending order.
    std::vector<int> SelectedIndexes() const;
    void ClearSelection();

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;

protected:
    std::string_view AsyncTypeName() const override { return "TIWLISTBOX"; }
    bool IsSelected(int index) const override;
    void ApplyPosted(const std::string& AValue) override;
    void SelectOnly(int index) override;
    void ItemsChanged() override;
    std::string AsyncInnerHTML() const override;

private:
    std::unique_ptr<TIWHTMLTag> MultiSelectTags(TIWBaseHTMLComponentContext* AContext, std::string_view events);
    std::string lastEvents_;

    bool multiSelect_ = false;
    std::vector<bool> selected_;
};

class TIWListbox : public TIWCustomListbox {};

class TIWCustomComboBox : public TIWCustomListCombo {
public:
    TIWCustomComboBox();

    // Without a required selection the "no selection" entry is always
    // offered; with it, only while nothing is chosen.
    bool RequireSelection() const { return requireSelection_; }
    void SetRequireSelection(bool v);
    const std::string& NoSelectionText() const { return NoSelectionCaption(); }
    void SetNoSelectionText(std::string v) { SetNoSelectionCaption(std::move(v)); }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;

protected:
    std::string_view AsyncTypeName() const override { return "TIWCOMBOBOX"; }
    bool OffersNoSelection() const override { return !requireSelection_ || ItemIndex() < 0; }

private:
    bool requireSelection_ = true;
};

class TIWComboBox : public TIWCustomComboBox {};

}  // namespace qor
