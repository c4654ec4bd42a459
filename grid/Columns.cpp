/*
 * Keeps a web grid's columns: a list of integers that reports its changes, the settings of a
 * column, and the collection that owns the columns. A column points back to its collection and the
 * collection to its grid; a setter that affects drawing follows that chain to invalidate the grid,
 * as Update does after the collection changes. Copies run downwards: the collection's Add and
 * Assign call the column's Assign, which refuses a source of another class. The collection raises
 * on a bad index, while the integer list is more lenient when reading and writing values.
 */
#include "grid/Columns.h"

#include <algorithm>

#include "grid/Grid.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

// ---- TIntList -----------------------------------------------------------------

void TIntList::Add(int32_t value) {
    if (Count() >= kMaxCount) RaiseListIndexError(Count());
    items_.push_back(value);
    Changed();
}

void TIntList::Delete(int index) {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    items_.erase(items_.begin() + index);
    Changed();
}

// An index equal to Count appends. A full list raises too, even when the index itself is in range.
void TIntList::Insert(int index, int32_t value) {
    if (index < 0 || index > Count() || Count() >= kMaxCount) RaiseListIndexError(index);
    items_.insert(items_.begin() + index, value);
}

// An already empty list returns early, so OnChange does not fire when nothing changed.
void TIntList::Clear() {
    if (items_.empty()) return;
    items_.clear();
    Changed();
}

// Reading can change the list: Get(3) on a list holding just 7 appends three zeros, fires OnChange
// three times and returns 0. Use Peek where a read must leave the list alone.
int32_t TIntList::Get(int index) {
    if (index < 0 || index >= kMaxCount) return 0;
    while (Count() <= index) {
        items_.push_back(0);
        Changed();
    }
    return items_[static_cast<size_t>(index)];
}

// Set(2, 5) on an empty list appends three zeros and then stores 5, firing OnChange four times; a
// handler therefore sees the intermediate states.
void TIntList::Set(int index, int32_t value) {
    if (index < 0) return;
    if (index >= kMaxCount) RaiseListIndexError(index);
    while (Count() <= index) {
        items_.push_back(0);
        Changed();
    }
    items_[static_cast<size_t>(index)] = value;
    Changed();
}

int32_t TIntList::Peek(int index) const {
    if (index < 0 || index >= Count()) return 0;
    return items_[static_cast<size_t>(index)];
}

std::string TIntList::StrValue() const {
    std::string out;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(items_[i]);
    }
    return out;
}

void TIntList::SetStrValue(std::string_view text) {
    TStringList parts;
    parts.SetCommaText(text);
    // Cleared directly, so the events come from the Add calls below: for "4,5" a handler runs
    // twice and sees only the 4 the first time. Add also applies the size cap.
    items_.clear();
    for (const std::string& part : parts) Add(StrToInt(part));
}

// Copies the values but not OnChange, so this list keeps its own handler.
void TIntList::Assign(const TIntList& source) {
    if (&source == this) return;
    items_ = source.items_;
    Changed();
}

// ---- TQorWebGridColumn ------------------------------------------------------------

TQorWebGridColumn::TQorWebGridColumn(TQorWebGridColumns* collection)
    : collection_(collection),
      font_(std::make_unique<TIWFont>()),
      columnHeaderFont_(std::make_unique<TIWFont>()),
      detailFont_(std::make_unique<TIWFont>()),
      comboItems_(std::make_unique<TStringList>()),
      comboValues_(std::make_unique<TStringList>()),
      filterList_(std::make_unique<TStringList>()),
      comboIndexList_(std::make_unique<TIntList>()) {}

TQorWebGridColumn::~TQorWebGridColumn() = default;

// Searched for on demand rather than stored, so it stays right after columns are moved or deleted.
// A column without a collection gives -1.
int TQorWebGridColumn::Index() const { return collection_ ? collection_->IndexOf(this) : -1; }

// A column without a collection, or whose collection has no grid, can be changed freely; there is
// just nothing to invalidate.
void TQorWebGridColumn::Changed() {
    if (collection_ && collection_->Grid()) collection_->Grid()->Invalidate();
}

// The comparisons bind tighter than the conditional, so either match picks CheckTrue. With "Y" and
// "N" as the two texts, a posted "y" gives "Y" and "on" gives "N". The result refers to the
// column's own string, so copy it before changing that setting.
const std::string& TQorWebGridColumn::CheckText(std::string_view Posted) const {
    return SameText(Posted, "true") || SameText(Posted, CheckTrue()) ? CheckTrue() : CheckFalse();
}

std::string TQorWebGridColumn::GetDisplayName() const {
    if (!Name_.empty()) return Name_;
    return "Column " + std::to_string(Index());
}

void TQorWebGridColumn::CheckSameClass(const TQorWebGridColumn& source) const {
    // Compares the exact runtime classes, so a base or derived class is refused as well.
    // TQorDBWebGridColumn::Assign relies on this: it downcasts the source after the base Assign
    // has returned.
    if (typeid(source) != typeid(*this)) throw EInvalidCast("Invalid class typecast");
}

// Settings that affect drawing go through their setters, which invalidate the grid; the others are
// stored directly. Fonts and lists are copied into this column's own objects, so the two columns
// share none afterwards. A new setting has to be added here by hand to be copied.
void TQorWebGridColumn::Assign(const TQorWebGridColumn& source) {
    CheckSameClass(source);
    if (&source == this) return;
    const TQorWebGridColumn& s = source;
    SetAlignment(s.Alignment_);
    AllowSizing_ = s.AllowSizing_;
    SetButtonText(s.ButtonText_);
    ButtonWidth_ = s.ButtonWidth_;
    CheckTrue_ = s.CheckTrue_;
    CheckFalse_ = s.CheckFalse_;
    ClickConfirm_ = s.ClickConfirm_;
    SetColor(s.Color_);
    SetColumnHeaderAlignment(s.ColumnHeaderAlignment_);
    ColumnHeaderClick_ = s.ColumnHeaderClick_;
    SetColumnHeaderColor(s.ColumnHeaderColor_);
    SetColumnHeaderFont(*s.columnHeaderFont_);
    ColumnHeaderGradient1_ = s.ColumnHeaderGradient1_;
    ColumnHeaderGradient2_ = s.ColumnHeaderGradient2_;
    ColumnHeaderGradientDirection_ = s.ColumnHeaderGradientDirection_;
    ColumnHeaderCheckBox_ = s.ColumnHeaderCheckBox_;
    ColumnHeaderNode_ = s.ColumnHeaderNode_;
    FooterGradient1_ = s.FooterGradient1_;
    FooterGradient2_ = s.FooterGradient2_;
    SetColumnType(s.ColumnType_);
    ComboEditorPromptIndex_ = s.ComboEditorPromptIndex_;
    ComboEditorPromptSave_ = s.ComboEditorPromptSave_;
    ComboEditorPromptValue_ = s.ComboEditorPromptValue_;
    comboItems_->Assign(*s.comboItems_);
    comboValues_->Assign(*s.comboValues_);
    comboIndexList_->Assign(*s.comboIndexList_);
    DetailColor_ = s.DetailColor_;
    DetailTemplate_ = s.DetailTemplate_;
    DetailSpan_ = s.DetailSpan_;
    DynPrecision_ = s.DynPrecision_;
    DynEditor_ = s.DynEditor_;
    Hint_ = s.Hint_;
    ImageIndex_ = s.ImageIndex_;
    Filter_ = s.Filter_;
    FilterIndex_ = s.FilterIndex_;
    filterList_->Assign(*s.filterList_);
    SetFont(*s.font_);
    SetFooterAlignment(s.FooterAlignment_);
    SetFooterFormat(s.FooterFormat_);
    SetFooterText(s.FooterText_);
    SetFooterType(s.FooterType_);
    Formula_ = s.Formula_;
    MaxLength_ = s.MaxLength_;
    PopupColor_ = s.PopupColor_;
    PopupColorTo_ = s.PopupColorTo_;
    PopupColorGradientDirection_ = s.PopupColorGradientDirection_;
    PopupHeight_ = s.PopupHeight_;
    PopupWidth_ = s.PopupWidth_;
    ProgressColor_ = s.ProgressColor_;
    RequiredMsg_ = s.RequiredMsg_;
    ShowHint_ = s.ShowHint_;
    SetSubTitle(s.SubTitle_);
    SetSubTitleSpan(s.SubTitleSpan_);
    SubTitleVAlign_ = s.SubTitleVAlign_;
    SetTemplate(s.Template_);
    Tag_ = s.Tag_;
    SetTitle(s.Title_);
    SetTitleRowSpan(s.TitleRowSpan_);
    SetTitleSpan(s.TitleSpan_);
    TitleVAlign_ = s.TitleVAlign_;
    VAlign_ = s.VAlign_;
    SetVisible(s.Visible_);
    SetWidth(s.Width_);
    SetWidthType(s.WidthType_);
    CanSort_ = s.CanSort_;
}

// Leaves what the column contains and how it is edited: its type, titles, spans, templates, footer
// text and type, combo and filter lists, formula and visibility stay as they are.
void TQorWebGridColumn::AssignVisualProperties(const TQorWebGridColumn& source) {
    CheckSameClass(source);
    if (&source == this) return;
    const TQorWebGridColumn& s = source;
    SetAlignment(s.Alignment_);
    AllowSizing_ = s.AllowSizing_;
    SetButtonText(s.ButtonText_);
    ButtonWidth_ = s.ButtonWidth_;
    CheckTrue_ = s.CheckTrue_;
    CheckFalse_ = s.CheckFalse_;
    ClickConfirm_ = s.ClickConfirm_;
    SetColor(s.Color_);
    SetColumnHeaderAlignment(s.ColumnHeaderAlignment_);
    ColumnHeaderClick_ = s.ColumnHeaderClick_;
    SetColumnHeaderColor(s.ColumnHeaderColor_);
    SetColumnHeaderFont(*s.columnHeaderFont_);
    ColumnHeaderGradient1_ = s.ColumnHeaderGradient1_;
    ColumnHeaderGradient2_ = s.ColumnHeaderGradient2_;
    ColumnHeaderGradientDirection_ = s.ColumnHeaderGradientDirection_;
    ColumnHeaderCheckBox_ = s.ColumnHeaderCheckBox_;
    ColumnHeaderNode_ = s.ColumnHeaderNode_;
    FooterGradient1_ = s.FooterGradient1_;
    FooterGradient2_ = s.FooterGradient2_;
    DetailColor_ = s.DetailColor_;
    DynPrecision_ = s.DynPrecision_;
    Hint_ = s.Hint_;
    ImageIndex_ = s.ImageIndex_;
    SetFont(*s.font_);
    SetFooterAlignment(s.FooterAlignment_);
    SetFooterFormat(s.FooterFormat_);
    PopupColor_ = s.PopupColor_;
    PopupColorTo_ = s.PopupColorTo_;
    PopupColorGradientDirection_ = s.PopupColorGradientDirection_;
    PopupHeight_ = s.PopupHeight_;
    PopupWidth_ = s.PopupWidth_;
    ProgressColor_ = s.ProgressColor_;
    RequiredMsg_ = s.RequiredMsg_;
    ShowHint_ = s.ShowHint_;
    SubTitleVAlign_ = s.SubTitleVAlign_;
    Tag_ = s.Tag_;
    TitleVAlign_ = s.TitleVAlign_;
    VAlign_ = s.VAlign_;
    SetWidth(s.Width_);
    SetWidthType(s.WidthType_);
    CanSort_ = s.CanSort_;
}

// ---- TQorWebGridColumns ---------------------------------------------------------------

TQorWebGridColumns::TQorWebGridColumns(TQorCustomWebGrid* grid) : grid_(grid) {}

TQorWebGridColumns::~TQorWebGridColumns() = default;

std::unique_ptr<TQorWebGridColumn> TQorWebGridColumns::NewItem() { return std::make_unique<TQorWebGridColumn>(this); }

void TQorWebGridColumns::Update() {
    if (grid_) grid_->Invalidate();
}

// The collection owns the column through a pointer of its own, so the returned address stays valid
// when the vector grows, until the column is deleted.
TQorWebGridColumn* TQorWebGridColumns::AddDefault() {
    items_.push_back(NewItem());
    Update();
    return items_.back().get();
}

TQorWebGridColumn* TQorWebGridColumns::Add() {
    TQorWebGridColumn* column = AddDefault();
    // The new column is already in the list, so its predecessor is at size minus 2: with four
    // columns now, index 3 copies index 2. The title is emptied afterwards because Assign copied
    // it; AddAllFieldColumns fills in a field name only where the title is empty.
    if (Count() > 1) {
        column->Assign(*items_[items_.size() - 2]);
        column->SetTitle({});
    }
    return column;
}

TQorWebGridColumn* TQorWebGridColumns::Insert(int index) {
    if (index < 0 || index > Count()) RaiseListIndexError(index);
    auto it = items_.insert(items_.begin() + index, NewItem());
    Update();
    // The iterator is read after Update, so an override of Update must not add or remove columns.
    return it->get();
}

TQorWebGridColumn* TQorWebGridColumns::Items(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return items_[static_cast<size_t>(index)].get();
}

// Destroys the column, so pointers to it obtained from Items or Add end here.
void TQorWebGridColumns::Delete(int index) {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    items_.erase(items_.begin() + index);
    Update();
}

void TQorWebGridColumns::Clear() {
    items_.clear();
    Update();
}

// Both indexes are checked before anything moves. The target is the final position, counted with
// the column already taken out: moving 0 to 2 in A, B, C, D gives B, C, A, D.
void TQorWebGridColumns::Move(int from, int to) {
    if (from < 0 || from >= Count()) RaiseListIndexError(from);
    if (to < 0 || to >= Count()) RaiseListIndexError(to);
    auto column = std::move(items_[static_cast<size_t>(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(column));
    Update();
}

// Compares addresses, not settings, so two columns with equal settings are still told apart.
int TQorWebGridColumns::IndexOf(const TQorWebGridColumn* column) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == column) return static_cast<int>(i);
    return -1;
}

void TQorWebGridColumns::Assign(const TQorWebGridColumns& source) {
    if (&source == this) return;
    items_.clear();
    for (const auto& column : source.items_) {
        // NewItem makes the column of this collection's item class and ties it to this collection;
        // the source's columns must be of that same class or Assign raises.
        items_.push_back(NewItem());
        items_.back()->Assign(*column);
    }
    // Needed for an empty source, where no column setter runs to invalidate the grid.
    Update();
}

}  // namespace qor
