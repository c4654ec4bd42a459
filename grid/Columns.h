#pragma once
// Grid columns: everything the renderer needs to draw one table column.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Common.h"
#include "grid/Settings.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Colors.h"
#include "platform/web/IWControl.h"

namespace qor {

class TQorCustomWebGrid;
class TQorWebGridColumns;

enum TQorWidthType { wtNone, wtAbsolute, wtPercent };
enum TQorDynEditType { deText, deUnsigned, deSigned, deFloatUnsigned, deFloatSigned };
enum TQorFooterType {
    ftText,
    ftPageSum,
    ftPageMin,
    ftPageMax,
    ftPageAvg,
    ftNone,
    ftDynSum,
    ftDynMin,
    ftDynMax,
    ftDynAvg
};
enum TQorColumnEditor {
    edNone,
    edEdit,
    edPassword,
    edCombo,
    edMemo,
    edCheckbox,
    edEditNumeric,
    edEditFloat,
    edEditLower,
    edEditUpper,
    edEditHex,
    edDatePicker,
    edSpinEdit,
    edPopupEdit
};
enum TQorVAlign { vaNone, vaTop, vaBottom, vaMiddle };
enum TQorDataButtonType { dbtButton, dbtImage, dbtLink };
enum TQorSortFormat { sfAlphabetic, sfNumeric, sfDate, sfFinancial, sfCustom };
enum TQorColumnType {
    ctNormal,
    ctCheckbox,
    ctButton,
    ctRowIndicator,
    ctRowNumber,
    ctScroll,
    ctPopup,
    ctLink,
    ctLinkField,
    ctLinkRowNumber,
    ctDataCheckbox,
    ctImage,
    ctDataImage,
    ctURL,
    ctEmail,
    ctDataButton,
    ctRadioButton,
    ctDynEdit,
    ctDynText,
    ctDynMemo,
    ctDynCombo,
    ctDynCheckBox,
    ctNode,
    ctPassword,
    ctProgress,
    ctPopupImage,
    ctImageCheckBox,
    ctDataImageCheckBox,
    ctNoWrap
};
// The mouse cursor over a column's cells.
enum TIWCursor {
    crAuto,
    crHandPoint,
    crCrossHair,
    crDefault,
    crPointer,
    crMove,
    crEResize,
    crNEResize,
    crNWResize,
    crNResize,
    crSEResize,
    crSWResize,
    crSResize,
    crWResize,
    crText,
    crWait,
    crHelp
};

// Column types whose values live in the grid's dynamic-edit list.
constexpr bool IsDynColumnType(TQorColumnType t) { return t >= ctDynEdit && t <= ctDynCheckBox; }

// A list of 32-bit integers with a change event and a comma-separated text
// form (row selection, detail states, combo indexes). Reading past the end
// grows the list with zeros, so growth is capped: an index at or beyond
// kMaxCount reads 0 without growing and is refused on write.
class TIntList {
public:
    static constexpr int32_t kMaxCount = 1 << 24;

    int Count() const { return static_cast<int>(items_.size()); }
    void Add(int32_t value);
    void Delete(int index);
    // Inserts without firing OnChange (the grid's row shifting).
    void Insert(int index, int32_t value);
    void Clear();

    // Index < 0 reads 0; beyond the end zeros are appended first (each
    // append fires OnChange).
    int32_t Get(int index);
    // Index < 0 is ignored; beyond the end zeros are appended first.
    void Set(int index, int32_t value);
    int32_t operator[](int index) { return Get(index); }
    // Reads without growing (0 outside the list).
    int32_t Peek(int index) const;

    std::string StrValue() const;
    // Comma text; each part must be an integer (EConvertError otherwise;
    // parts before it stay added).
    void SetStrValue(std::string_view text);

    void Assign(const TIntList& source);
    const std::vector<int32_t>& Items() const { return items_; }

    std::function<void()> OnChange;

private:
    void Changed() {
        if (OnChange) OnChange();
    }
    std::vector<int32_t> items_;
};

class TQorWebGridColumn {
public:
    explicit TQorWebGridColumn(TQorWebGridColumns* collection = nullptr);
    virtual ~TQorWebGridColumn();
    TQorWebGridColumn(const TQorWebGridColumn&) = delete;
    TQorWebGridColumn& operator=(const TQorWebGridColumn&) = delete;

    // Copies the column's settings (not Name, Editor, Enabled, Cursor,
    // DataButtonType, the dyn defaults, DetailFont, image size, spin
    // limits, ButtonColor and the CSS classes). Raises EInvalidCast when
    // source is not of this column's class.
    virtual void Assign(const TQorWebGridColumn& source);
    // Copies only the look of a column.
    virtual void AssignVisualProperties(const TQorWebGridColumn& source);
    // Name, else "Column " + index.
    virtual std::string GetDisplayName() const;
    virtual std::string ClassName() const { return "TQorWebGridColumn"; }

    TQorWebGridColumns* Collection() const { return collection_; }
    int Index() const;
    // Invalidates the grid that owns the collection.
    void Changed();

    double FooterValue() const { return calcValue_; }
    void SetFooterValue(double v) { calcValue_ = v; }

    TIWFont& Font() { return *font_; }
    const TIWFont& Font() const { return *font_; }
    void SetFont(const TIWFont& v) {
        font_->Assign(v);
        Changed();
    }
    TIWFont& ColumnHeaderFont() { return *columnHeaderFont_; }
    const TIWFont& ColumnHeaderFont() const { return *columnHeaderFont_; }
    void SetColumnHeaderFont(const TIWFont& v) {
        columnHeaderFont_->Assign(v);
        Changed();
    }
    TIWFont& DetailFont() { return *detailFont_; }
    const TIWFont& DetailFont() const { return *detailFont_; }
    void SetDetailFont(const TIWFont& v) {
        detailFont_->Assign(v);
        Changed();
    }

    TStringList& ComboItems() { return *comboItems_; }
    const TStringList& ComboItems() const { return *comboItems_; }
    void SetComboItems(const TStringList& v) { comboItems_->Assign(v); }
    TStringList& ComboValues() { return *comboValues_; }
    const TStringList& ComboValues() const { return *comboValues_; }
    void SetComboValues(const TStringList& v) { comboValues_->Assign(v); }
    TStringList& FilterList() { return *filterList_; }
    const TStringList& FilterList() const { return *filterList_; }
    void SetFilterList(const TStringList& v) { filterList_->Assign(v); }
    TIntList& ComboIndexList() { return *comboIndexList_; }
    const TIntList& ComboIndexList() const { return *comboIndexList_; }
    void SetComboIndexList(const TIntList& v) { comboIndexList_->Assign(v); }

// A property whose setter stores and invalidates the grid.
#define QOR_COLUMN_CHANGES(Type, Name, Init)     \
public:                                          \
    const Type& Name() const { return Name##_; } \
    void Set##Name(Type v) {                     \
        Name##_ = std::move(v);                  \
        Changed();                               \
    }                                            \
                                                 \
private:                                         \
    Type Name##_ = Init;
// A property whose setter only stores.
#define QOR_COLUMN_STORES(Type, Name, Init)            \
public:                                                \
    const Type& Name() const { return Name##_; }       \
    void Set##Name(Type v) { Name##_ = std::move(v); } \
                                                       \
private:                                               \
    Type Name##_ = Init;

    QOR_COLUMN_CHANGES(std::string, Title, {})
    QOR_COLUMN_CHANGES(std::string, SubTitle, {})
    QOR_COLUMN_STORES(std::string, Name, {})
    QOR_COLUMN_STORES(int, Tag, 0)
    QOR_COLUMN_CHANGES(int, Width, 128)
    QOR_COLUMN_CHANGES(TQorWidthType, WidthType, wtAbsolute)
    QOR_COLUMN_CHANGES(TAlignment, Alignment, taLeftJustify)
    QOR_COLUMN_STORES(TQorVAlign, VAlign, vaNone)
    QOR_COLUMN_CHANGES(bool, Visible, true)
    QOR_COLUMN_STORES(bool, AllowSizing, false)
    QOR_COLUMN_STORES(bool, CanSort, true)
    QOR_COLUMN_STORES(bool, Enabled, true)
    QOR_COLUMN_CHANGES(TColor, Color, clNone)
    QOR_COLUMN_STORES(TIWCursor, Cursor, crAuto)
    QOR_COLUMN_STORES(std::string, Hint, {})
    QOR_COLUMN_STORES(bool, ShowHint, false)
    QOR_COLUMN_STORES(std::string, CellClass, {})
    QOR_COLUMN_CHANGES(TQorColumnType, ColumnType, ctNormal)
    QOR_COLUMN_CHANGES(std::string, Template, {})
    QOR_COLUMN_STORES(int, MaxLength, 0)
    QOR_COLUMN_STORES(std::string, RequiredMsg, {})
    QOR_COLUMN_STORES(std::string, ClickConfirm, {})
    QOR_COLUMN_STORES(std::string, Formula, {})

    QOR_COLUMN_CHANGES(TAlignment, ColumnHeaderAlignment, taLeftJustify)
    QOR_COLUMN_CHANGES(TColor, ColumnHeaderColor, clNone)
    QOR_COLUMN_STORES(TColor, ColumnHeaderGradient1, clNone)
    QOR_COLUMN_STORES(TColor, ColumnHeaderGradient2, clNone)
    QOR_COLUMN_STORES(TQorGradientDirection, ColumnHeaderGradientDirection, gdHorizontal)
    QOR_COLUMN_STORES(std::string, ColumnHeaderClass, {})
    QOR_COLUMN_STORES(bool, ColumnHeaderClick, true)
    QOR_COLUMN_STORES(bool, ColumnHeaderCheckBox, false)
    QOR_COLUMN_STORES(bool, ColumnHeaderNode, false)
    QOR_COLUMN_CHANGES(int, TitleSpan, 0)
    QOR_COLUMN_CHANGES(bool, TitleRowSpan, false)
    QOR_COLUMN_STORES(TQorVAlign, TitleVAlign, vaNone)
    QOR_COLUMN_CHANGES(int, SubTitleSpan, 0)
    QOR_COLUMN_STORES(TQorVAlign, SubTitleVAlign, vaNone)
    QOR_COLUMN_CHANGES(TQorFooterType, FooterType, ftText)
    QOR_COLUMN_CHANGES(std::string, FooterText, {})
    QOR_COLUMN_CHANGES(std::string, FooterFormat, "%g")
    QOR_COLUMN_CHANGES(TAlignment, FooterAlignment, taLeftJustify)
    QOR_COLUMN_STORES(TColor, FooterGradient1, clNone)
    QOR_COLUMN_STORES(TColor, FooterGradient2, clNone)
    QOR_COLUMN_STORES(std::string, FooterClass, {})
    QOR_COLUMN_STORES(bool, Filter, false)
    QOR_COLUMN_STORES(int, FilterIndex, 0)

    QOR_COLUMN_STORES(TQorColumnEditor, Editor, edNone)
    QOR_COLUMN_STORES(TQorDynEditType, DynEditor, deText)
    QOR_COLUMN_STORES(int, DynPrecision, 0)
    QOR_COLUMN_STORES(std::string, DefaultDynEdit, {})
    QOR_COLUMN_STORES(std::string, DefaultDynText, {})
    QOR_COLUMN_STORES(std::string, CheckTrue, "true")
    QOR_COLUMN_STORES(std::string, CheckFalse, "false")
public:
    // What a check box cell stores for a posted value: CheckTrue for "true"
    // or CheckTrue, in any case (as a cell is drawn checked), else CheckFalse.
    const std::string& CheckText(std::string_view Posted) const;
    QOR_COLUMN_CHANGES(std::string, ButtonText, {})
    QOR_COLUMN_STORES(int, ButtonWidth, 64)
    QOR_COLUMN_STORES(TColor, ButtonColor, clNone)
    QOR_COLUMN_STORES(TQorDataButtonType, DataButtonType, dbtButton)
    QOR_COLUMN_STORES(int, ComboEditorPromptIndex, -1)
    QOR_COLUMN_STORES(bool, ComboEditorPromptSave, true)
    QOR_COLUMN_STORES(std::string, ComboEditorPromptValue, {})
    QOR_COLUMN_STORES(int, SpinEditMinValue, 0)
    QOR_COLUMN_STORES(int, SpinEditMaxValue, 100)
    QOR_COLUMN_STORES(bool, SpinEditAutoSpin, true)
    QOR_COLUMN_STORES(TColor, ProgressColor, 255)

    QOR_COLUMN_STORES(int, ImageIndex, -1)
    QOR_COLUMN_STORES(int, ImageWidth, 0)
    QOR_COLUMN_STORES(int, ImageHeight, 0)
    QOR_COLUMN_STORES(int, PopupWidth, 200)
    QOR_COLUMN_STORES(int, PopupHeight, 200)
    QOR_COLUMN_STORES(TColor, PopupColor, 0xFFFFFF)
    QOR_COLUMN_STORES(TColor, PopupColorTo, clNone)
    QOR_COLUMN_STORES(TQorGradientDirection, PopupColorGradientDirection, gdHorizontal)
    QOR_COLUMN_STORES(std::string, DetailTemplate, {})
    QOR_COLUMN_STORES(int, DetailSpan, 0)
    QOR_COLUMN_STORES(TColor, DetailColor, clNone)

#undef QOR_COLUMN_CHANGES
#undef QOR_COLUMN_STORES

protected:
    // Raises the invalid-cast error unless source has this column's class.
    void CheckSameClass(const TQorWebGridColumn& source) const;

private:
    friend class TQorWebGridColumns;
    TQorWebGridColumns* collection_;
    double calcValue_ = 0;
    std::unique_ptr<TIWFont> font_, columnHeaderFont_, detailFont_;
    std::unique_ptr<TStringList> comboItems_, comboValues_, filterList_;
    std::unique_ptr<TIntList> comboIndexList_;
};

// The grid's owned column collection.
class TQorWebGridColumns {
public:
    explicit TQorWebGridColumns(TQorCustomWebGrid* grid);
    virtual ~TQorWebGridColumns();
    TQorWebGridColumns(const TQorWebGridColumns&) = delete;
    TQorWebGridColumns& operator=(const TQorWebGridColumns&) = delete;

    TQorCustomWebGrid* Grid() const { return grid_; }
    int Count() const { return static_cast<int>(items_.size()); }

    // Appends a column; from the second on it copies the column before it
    // (Assign) and gets an empty Title.
    TQorWebGridColumn* Add();
    // Appends a column with its initial values (no copy).
    TQorWebGridColumn* AddDefault();
    // Inserts a column with its initial values at index (0..Count).
    TQorWebGridColumn* Insert(int index);
    // The column at index; EListError outside 0..Count-1.
    TQorWebGridColumn* Items(int index) const;
    TQorWebGridColumn* GetItem(int index) const { return Items(index); }
    TQorWebGridColumn& operator[](int index) const { return *Items(index); }
    void Delete(int index);
    void Clear();
    // Moves a column to a new position.
    void Move(int from, int to);
    int IndexOf(const TQorWebGridColumn* column) const;
    // Copies the other collection's columns (count and settings).
    void Assign(const TQorWebGridColumns& source);

    // Invalidates the owning grid (after adding, deleting, moving columns).
    virtual void Update();

protected:
    // A new column of the collection's item class.
    virtual std::unique_ptr<TQorWebGridColumn> NewItem();

private:
    TQorCustomWebGrid* grid_;
    std::vector<std::unique_ptr<TQorWebGridColumn>> items_;
};

}  // namespace qor
