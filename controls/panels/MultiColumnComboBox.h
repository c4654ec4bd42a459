#pragma once
// The multi-column combo box: an edit with a drop-down list whose rows have
// several columns. Typing opens the list and highlights or filters the rows
// whose first column begins with the typed text; picking a row (mouse, or
// arrows and Return) copies its first column into the edit. The chosen row
// and the edit text travel in one hidden input, "index~text"; a pick can
// submit the page (OnChange) or raise a callback (OnAsyncChange). Lookup,
// highlighting and keys all run in the browser: a script per control plus a
// block of shared functions the page receives once.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Common.h"
#include "foundation/Picture.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWCompEdit.h"

namespace qor {

class TQorMultiColumnComboBox;

enum TQorDropDownDisplay { ddOnFocus, ddOnLookup, ddManual };
enum TQorLookupMethod { lmSelect, lmSelectSorted, lmFilter };

using TQorMultiColumnComboBoxEvent = std::function<void(TIWControl& Sender, int Index)>;
using TIWAsyncMultiColumnComboBoxEvent =
    std::function<void(TIWControl& Sender, TStringList& EventParams, int Index, const std::string& Value)>;

// One row; RowData item j is column j, item 0 the row's key text (what the
// edit shows and the lookup compares).
class TTComboRow {
public:
    TStringList& RowData() { return rowData_; }
    const TStringList& RowData() const { return rowData_; }
    void SetRowData(const TStringList& v) { rowData_.Assign(v); }
    // The first column, "" for a row without data.
    std::string KeyText() const { return rowData_.Count() > 0 ? rowData_[0] : std::string(); }

private:
    TStringList rowData_;
};

// The rows of a combo box; owns them. Adding or inserting invalidates the
// combo box.
class TTComboRows {
public:
    explicit TTComboRows(TQorMultiColumnComboBox* owner) : FOwner(owner) {}
    TTComboRows(const TTComboRows&) = delete;
    TTComboRows& operator=(const TTComboRows&) = delete;

    int Count() const { return static_cast<int>(rows_.size()); }
    // Raises EListError outside 0 to Count - 1.
    TTComboRow* GetItem(int Index) const;
    TTComboRow* operator[](int Index) const { return GetItem(Index); }
    TTComboRow* Add() { return Insert(Count()); }
    // Raises EListError outside 0 to Count.
    TTComboRow* Insert(int Index);
    void Delete(int Index);
    void Clear();

private:
    TQorMultiColumnComboBox* FOwner;
    std::vector<std::unique_ptr<TTComboRow>> rows_;
};

// The optional title row of the drop-down.
class TQorColumnTitles : public TPersistent {
public:
    TQorColumnTitles();
    std::string ClassName() const override { return "TQorColumnTitles"; }

    TIWColor BackColor() const { return backColor_; }
    void SetBackColor(TIWColor v) { backColor_ = v; }
    TStringList& Titles() { return titles_; }
    const TStringList& Titles() const { return titles_; }
    void SetTitles(const TStringList& v) { titles_.Assign(v); }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    TIWFont& Font() { return font_; }
    const TIWFont& Font() const { return font_; }
    void SetFont(const TIWFont& v) { font_.Assign(v); }

    // From another TQorColumnTitles; any other source raises EConvertError.
    void Assign(const TPersistent& Source) override;

private:
    TIWColor backColor_ = clBtnFace;
    TStringList titles_;
    bool visible_ = false;
    TIWFont font_;
};

class TQorMultiColumnComboBox : public TIWCustomEdit {
public:
    TQorMultiColumnComboBox();
    ~TQorMultiColumnComboBox() override;

    // Stored only.
    bool AdvanceOnReturn() const { return advanceOnReturn_; }
    void SetAdvanceOnReturn(bool v) { advanceOnReturn_ = v; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) { SetAndInvalidate(alignment_, v); }
    // Border of the edit when Flat.
    TIWColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TIWColor v) { SetAndInvalidate(borderColor_, v); }
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v) { SetAndInvalidate(borderWidth_, v); }
    // Background of the edit, restored on blur.
    TIWColor Color() const { return color_; }
    void SetColor(TIWColor v) { SetAndInvalidate(color_, v); }
    TQorDropDownDisplay DropDownDisplay() const { return dropDownDisplay_; }
    void SetDropDownDisplay(TQorDropDownDisplay v) { dropDownDisplay_ = v; }
    TIPicture& DropDownImage() { return *dropDownImage_; }
    void SetDropDownImage(const TIPicture& v) { CopyPicture(*dropDownImage_, v); }
    // Wins over DropDownImage.
    const std::string& DropDownImageURL() const { return dropDownImageURL_; }
    void SetDropDownImageURL(std::string v) { dropDownImageURL_ = std::move(v); }
    // Minimum text length before a key-up runs the lookup.
    int LookupAfterChars() const { return lookupAfterChars_; }
    void SetLookupAfterChars(int v) { lookupAfterChars_ = v; }
    TQorLookupMethod LookupMethod() const { return lookupMethod_; }
    void SetLookupMethod(TQorLookupMethod v) { lookupMethod_ = v; }
    // Stored only.
    bool LookupTypeAhead() const { return lookupTypeAhead_; }
    void SetLookupTypeAhead(bool v) { lookupTypeAhead_ = v; }
    TIWColor PopUpColor() const { return popUpColor_; }
    void SetPopUpColor(TIWColor v) { popUpColor_ = v; }
    TIWColor PopUpColorTo() const { return popUpColorTo_; }
    void SetPopUpColorTo(TIWColor v) { popUpColorTo_ = v; }
    TQorGradientDirection PopUpColorGradientDirection() const { return popUpDirection_; }
    void SetPopUpColorGradientDirection(TQorGradientDirection v) { popUpDirection_ = v; }
    // In pixels; 0 is the list's natural size.
    int PopUpHeight() const { return popUpHeight_; }
    void SetPopUpHeight(int v) { popUpHeight_ = v; }
    int PopUpWidth() const { return popUpWidth_; }
    void SetPopUpWidth(int v) { popUpWidth_ = v; }
    TIWColor FocusColor() const { return focusColor_; }
    void SetFocusColor(TIWColor v) { focusColor_ = v; }
    bool Flat() const { return flat_; }
    void SetFlat(bool v) { SetAndInvalidate(flat_, v); }
    // Text of the row the filter shows when nothing matches; "" for none.
    const std::string& NoMatchingItems() const { return noMatchingItems_; }
    void SetNoMatchingItems(std::string v) { noMatchingItems_ = std::move(v); }
    bool SelectAll() const { return selectAll_; }
    void SetSelectAll(bool v) { selectAll_ = v; }
    // Stored only.
    bool SubmitOnReturn() const { return submitOnReturn_; }
    void SetSubmitOnReturn(bool v) { submitOnReturn_ = v; }
    // Text is the edit's: free text when no row is chosen.

    // Columns shown; values below 2 are stored as 1. The constructor's 0
    // renders one column as well.
    int ColCount() const { return colCount_; }
    void SetColCount(int v);
    TIWColor SelectionColor() const { return selectionColor_; }
    void SetSelectionColor(TIWColor v) { selectionColor_ = v; }
    TIWColor SelectionTextColor() const { return selectionTextColor_; }
    void SetSelectionTextColor(TIWColor v) { selectionTextColor_ = v; }
    TTComboRows& Items() { return items_; }
    const TTComboRows& Items() const { return items_; }
    bool CaseSensitiveLookUp() const { return caseSensitive_; }
    void SetCaseSensitiveLookUp(bool v) { caseSensitive_ = v; }
    bool ShowGridBorder() const { return showGridBorder_; }
    void SetShowGridBorder(bool v) { showGridBorder_ = v; }
    TIWFont& PopUpFont() { return popUpFont_; }
    const TIWFont& PopUpFont() const { return popUpFont_; }
    void SetPopUpFont(const TIWFont& v) { popUpFont_.Assign(v); }
    TQorColumnTitles& ColumnTitles() { return columnTitles_; }
    const TQorColumnTitles& ColumnTitles() const { return columnTitles_; }
    void SetColumnTitles(const TQorColumnTitles& v);
    // Separator of AddRow.
    char ColumnSeparator() const { return columnSeparator_; }
    void SetColumnSeparator(char v) { columnSeparator_ = v; }
    // The chosen row; -1 for none.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int v) { SetAndInvalidate(itemIndex_, v); }

    // The edit side of the framework's edit that the combo uses.
    bool Editable() const { return editable_; }
    void SetEditable(bool v) { SetAndInvalidate(editable_, v); }
    bool Required() const { return required_; }
    void SetRequired(bool v) { required_ = v; }
    const std::string& FriendlyName() const { return friendlyName_; }
    void SetFriendlyName(std::string v) { friendlyName_ = std::move(v); }
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int v) { tabOrder_ = v; }

    // Full submit when a row is picked, with the row's index.
    TQorMultiColumnComboBoxEvent OnChange;
    // Callback when a row is picked (replaces the submit); hides the edit's
    // event of that name.
    TIWAsyncMultiColumnComboBoxEvent OnAsyncChange;

    // Appends a row of the texts between ColumnSeparator; double quotes
    // become "&quot;". Answers "".
    std::string AddRow(std::string_view a);
    // The next full render opens the drop-down.
    void Expand() { isExpanded_ = true; }
    // During a callback: opens the drop-down with a lookup in the browser.
    void AsyncExpand();
    // The next full render focuses the edit.
    void SetFocus() { setFocus_ = true; }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    // "index~text": the index is -1 or a row, the text percent-decoded.
    // Anything else is rejected whole and changes nothing.
    void SetValue(const std::string& AValue) override;
    // The picked row's index; fires OnChange.
    void Submit(const std::string& AValue) override;
    void IWPaint() override;

    // Handler of the callback HTMLName + ".DoAsyncChange".
    void DoAsyncChange(TStringList& EventParams);

    // The functions every combo box on a page shares.
    static std::string SharedScript();
    // The control's own variables and functions (without the SCRIPT tag).
    std::string ControlScript() const;
    // Columns rendered: ColCount, at least 1.
    int RenderedColumns() const { return colCount_ < 1 ? 1 : colCount_; }
    // The edit's text as shown: the chosen row's key text, else Text.
    std::string ShownText() const;

private:
    template <class T>
    void SetAndInvalidate(T& field, T v) {
        if (field == v) return;
        field = v;
        Invalidate();
    }
    std::string ListTable(bool forScript) const;
    std::string HiddenValue() const;
    bool ValidRow(int index) const { return index >= 0 && index < items_.Count(); }

    bool advanceOnReturn_ = false;
    TAlignment alignment_ = taLeftJustify;
    TIWColor borderColor_ = clBlack;
    int borderWidth_ = 1;
    TIWColor color_ = clWhite;
    TQorDropDownDisplay dropDownDisplay_ = ddOnLookup;
    std::unique_ptr<TIPicture> dropDownImage_;
    std::string dropDownImageURL_;
    int lookupAfterChars_ = 0;
    TQorLookupMethod lookupMethod_ = lmFilter;
    bool lookupTypeAhead_ = false;
    TIWColor popUpColor_ = clWhite;
    TIWColor popUpColorTo_ = clNone;
    TQorGradientDirection popUpDirection_ = gdHorizontal;
    int popUpHeight_ = 0;
    int popUpWidth_ = 0;
    TIWColor focusColor_ = clWhite;
    bool flat_ = false;
    std::string noMatchingItems_ = "No matching items found";
    bool selectAll_ = false;
    bool submitOnReturn_ = false;
    int colCount_ = 0;
    TIWColor selectionColor_ = clNavy;
    TIWColor selectionTextColor_ = clWhite;
    TTComboRows items_;
    bool caseSensitive_ = false;
    bool showGridBorder_ = false;
    TIWFont popUpFont_;
    TQorColumnTitles columnTitles_;
    char columnSeparator_ = ';';
    int itemIndex_ = -1;
    bool editable_ = true;
    bool required_ = false;
    std::string friendlyName_;
    int tabOrder_ = -1;
    bool isExpanded_ = false;
    bool setFocus_ = false;
};

}  // namespace qor
