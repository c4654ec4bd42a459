/*
 * Implements the copying side of the grid's settings objects: constructors that allocate their
 * pictures and borders, and one Assign per class. Assign first resolves the source to its own
 * type, usually through SourceAs, then overwrites the receiver field by field, writing into the
 * pictures, fonts, lists and borders it already holds. Owner pointers and OnChange callbacks are
 * left alone, so a copy stays wired to its own grid. Classes that signal a change do so at the
 * end, when their fields are in place. The client event class also keeps its name table and call
 * templates here.
 */
#include "grid/Settings.h"

#include "grid/Grid.h"

namespace qor {

namespace {

// Gives a settings object a picture of its own at construction. The picture pointers are not reset
// afterwards, which is what lets getters and CopyPicture calls dereference them without a null
// test.
std::unique_ptr<TIPicture> NewPicture() { return std::make_unique<TIPicture>(); }

// The source as T, or the platform's assignment error.
template <class T>
const T* SourceAs(const TPersistent& source, TPersistent& dest) {
    // The pointer form of dynamic_cast yields null on a mismatch instead of throwing. It also
    // accepts a class derived from T, of which only the T part is then copied.
    const T* s = dynamic_cast<const T*>(&source);
    // The qualified name calls the base version directly. A plain dest.Assign(source) would
    // dispatch back to the override that called SourceAs and recurse without end.
    if (!s) dest.TPersistent::Assign(source);
    // Null means the source was of another kind. Callers test for it, so nothing is copied even if
    // the base Assign returns.
    return s;
}

}  // namespace

// ---- TQorRGBorders ---------------------------------------------------------

void TQorRGBorders::Changed() {
    // Borders without an owner, such as the ones a controller makes for itself by default, change
    // silently.
    if (owner_) owner_->Invalidate();
}

// Writes the fields directly because nine setter calls would invalidate the grid nine times; this
// way it happens once. owner_ is not copied, so the receiver keeps reporting to its own grid.
void TQorRGBorders::Assign(const TPersistent& source) {
    const auto* s = SourceAs<TQorRGBorders>(source, *this);
    // Self-assignment leaves early, which also spares the grid a needless Invalidate.
    if (!s || s == this) return;
    inner_ = s->inner_;
    outer_ = s->outer_;
    width_ = s->width_;
    color_ = s->color_;
    colorLight_ = s->colorLight_;
    colorDark_ = s->colorDark_;
    spacing_ = s->spacing_;
    padding_ = s->padding_;
    collapsed_ = s->collapsed_;
    Changed();
}

// ---- TQorAdvWebGridController ----------------------------------------------

TQorAdvWebGridController::TQorAdvWebGridController(std::unique_ptr<TQorRGBorders> borders)
    : imgFirst_(NewPicture()),
      imgPrev_(NewPicture()),
      imgNext_(NewPicture()),
      imgLast_(NewPicture()),
      borders_(borders ? std::move(borders) : std::make_unique<TQorRGBorders>()) {}

// Copies by explicit list, so a property added to the class needs a line here or it is silently
// left behind.
void TQorAdvWebGridController::Assign(const TPersistent& source) {
    const auto* s = SourceAs<TQorAdvWebGridController>(source, *this);
    if (!s || s == this) return;
    position_ = s->position_;
    pager_ = s->pager_;
    pagerType_ = s->pagerType_;
    alignment_ = s->alignment_;
    caption_ = s->caption_;
    color_ = s->color_;
    // The font is copied into the existing member, so a reference obtained earlier from Font()
    // stays valid and shows the new values.
    font_.Assign(s->font_);
    height_ = s->height_;
    gradient1_ = s->gradient1_;
    gradient2_ = s->gradient2_;
    gradientDirection_ = s->gradientDirection_;
    maxPages_ = s->maxPages_;
    indicatorType_ = s->indicatorType_;
    indicatorFormat_ = s->indicatorFormat_;
    textFirst_ = s->textFirst_;
    textPrev_ = s->textPrev_;
    textNext_ = s->textNext_;
    textLast_ = s->textLast_;
    // Content is copied between two separately owned pictures. The unique_ptr members cannot be
    // shared, and references handed out by ImgFirst() and its siblings must keep pointing at a
    // live object.
    CopyPicture(*imgFirst_, *s->imgFirst_);
    CopyPicture(*imgPrev_, *s->imgPrev_);
    CopyPicture(*imgNext_, *s->imgNext_);
    CopyPicture(*imgLast_, *s->imgLast_);
    imgFirstURL_ = s->imgFirstURL_;
    imgPrevURL_ = s->imgPrevURL_;
    imgNextURL_ = s->imgNextURL_;
    imgLastURL_ = s->imgLastURL_;
    hintFirst_ = s->hintFirst_;
    hintPrev_ = s->hintPrev_;
    hintNext_ = s->hintNext_;
    hintLast_ = s->hintLast_;
    showPagersAlways_ = s->showPagersAlways_;
    rowCountSelect_ = s->rowCountSelect_;
    rowCountSelectLabelBefore_ = s->rowCountSelectLabelBefore_;
    rowCountSelectLabelAfter_ = s->rowCountSelectLabelAfter_;
    rowCountValues_.Assign(s->rowCountValues_);
    showFind_ = s->showFind_;
    hintFind_ = s->hintFind_;
    // The borders run their own Assign and so invalidate their owner grid, if they have one,
    // before OnChange fires below.
    borders_->Assign(*s->borders_);
    // One signal for the whole copy, made last so that the callback sees the new values
    // throughout.
    Changed();
}

// ---- TQorAdvWebGridCellComment ---------------------------------------------

TQorAdvWebGridCellComment::TQorAdvWebGridCellComment() { font_.SetColor(0x8E5F15); }

// Uses font_.Assign rather than SetFont, which would fire OnChange while size_ still held its old
// value.
void TQorAdvWebGridCellComment::Assign(const TPersistent& source) {
    const auto* s = SourceAs<TQorAdvWebGridCellComment>(source, *this);
    if (!s || s == this) return;
    color_ = s->color_;
    borderColor_ = s->borderColor_;
    displayType_ = s->displayType_;
    font_.Assign(s->font_);
    size_ = s->size_;
    Changed();
}

// ---- TQorAdvWebGridBands -----------------------------------------------------

void TQorAdvWebGridBands::Assign(const TPersistent& source) {
    // No self test is needed: the three values are plain, copying them onto themselves changes
    // nothing, and no signal follows.
    const auto* s = SourceAs<TQorAdvWebGridBands>(source, *this);
    if (!s) return;
    active_ = s->active_;
    primaryColor_ = s->primaryColor_;
    secondaryColor_ = s->secondaryColor_;
}

// ---- TQorRGIndicators ----------------------------------------------------------

TQorRGIndicators::TQorRGIndicators() : browse_(NewPicture()), edit_(NewPicture()), insert_(NewPicture()) {}

// Neither this copy nor the class's setters signal a change; a caller that wants the grid to react
// must arrange it.
void TQorRGIndicators::Assign(const TPersistent& source) {
    const auto* s = SourceAs<TQorRGIndicators>(source, *this);
    if (!s || s == this) return;
    // Reads the source's private members because Browse(), Edit() and Insert() are non-const and
    // cannot be called on the const source.
    CopyPicture(*browse_, *s->browse_);
    CopyPicture(*edit_, *s->edit_);
    CopyPicture(*insert_, *s->insert_);
    browseURL_ = s->browseURL_;
    editURL_ = s->editURL_;
    insertURL_ = s->insertURL_;
}

// ---- TQorRGGlyphs ------------------------------------------------------------------

TQorRGGlyphs::TQorRGGlyphs()
    : editButton_(NewPicture()),
      postButton_(NewPicture()),
      cancelButton_(NewPicture()),
      dropDownImage_(NewPicture()),
      spinUp_(NewPicture()),
      spinDown_(NewPicture()) {}

// Pictures and their URLs are copied independently. An empty URL in the source replaces one set
// here, so the result does not mix the two objects.
void TQorRGGlyphs::Assign(const TPersistent& source) {
    const auto* s = SourceAs<TQorRGGlyphs>(source, *this);
    if (!s || s == this) return;
    CopyPicture(*editButton_, *s->editButton_);
    CopyPicture(*postButton_, *s->postButton_);
    CopyPicture(*cancelButton_, *s->cancelButton_);
    CopyPicture(*dropDownImage_, *s->dropDownImage_);
    CopyPicture(*spinUp_, *s->spinUp_);
    CopyPicture(*spinDown_, *s->spinDown_);
    editButtonURL_ = s->editButtonURL_;
    postButtonURL_ = s->postButtonURL_;
    cancelButtonURL_ = s->cancelButtonURL_;
    dropDownImageURL_ = s->dropDownImageURL_;
    spinUpURL_ = s->spinUpURL_;
    spinDownURL_ = s->spinDownURL_;
    editHint_ = s->editHint_;
    postHint_ = s->postHint_;
    cancelHint_ = s->cancelHint_;
}

// ---- TQorRGSortSettings --------------------------------------------------------------

TQorRGSortSettings::TQorRGSortSettings() : ascending_(NewPicture()), descending_(NewPicture()) {}

// Takes over the source's sort column and direction along with its pictures. It only records them;
// no rows are sorted here.
void TQorRGSortSettings::Assign(const TPersistent& source) {
    const auto* s = SourceAs<TQorRGSortSettings>(source, *this);
    if (!s || s == this) return;
    show_ = s->show_;
    column_ = s->column_;
    direction_ = s->direction_;
    initSortDir_ = s->initSortDir_;
    CopyPicture(*ascending_, *s->ascending_);
    CopyPicture(*descending_, *s->descending_);
    ascendingURL_ = s->ascendingURL_;
    descendingURL_ = s->descendingURL_;
}

// ---- TIWGridNode -----------------------------------------------------------------------

TIWGridNode::TIWGridNode() : nodeOpen_(NewPicture()), nodeClosed_(NewPicture()) {}

void TIWGridNode::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TIWGridNode*>(&source);
    // Thrown before a field is written, so a failed call leaves the node settings as they were.
    // Here a wrong type raises EInvalidCast directly instead of going through SourceAs.
    if (!s) throw EInvalidCast("Invalid class typecast");
    hintClosed_ = s->hintClosed_;
    hintOpen_ = s->hintOpen_;
}

// ---- TIWGridBackground -------------------------------------------------------------------

TIWGridBackground::TIWGridBackground() : picture_(NewPicture()) {}

void TIWGridBackground::Assign(const TPersistent& source) {
    const auto* s = SourceAs<TIWGridBackground>(source, *this);
    // The self test also keeps CopyPicture from getting the same picture as source and target.
    if (!s || s == this) return;
    gradient1_ = s->gradient1_;
    gradient2_ = s->gradient2_;
    gradientDirection_ = s->gradientDirection_;
    CopyPicture(*picture_, *s->picture_);
    pictureURL_ = s->pictureURL_;
}

// ---- TIWGridClientEvents -------------------------------------------------------------------

const std::string_view TIWGridClientEvents::kEventNames[kEventCount] = {
    "ButtonClick", "ImageClick",  "EditChange",      "EditDone",  "CellClick",      "CheckClick",
    "ComboChange", "DynEditDone", "DynEditChange",   "NodeClick", "DynComboChange", "DynCheckClick",
    "GridKeyDown", "PopupEditOk", "PopupEditCancel", "HoverRow"};

// Searches a fixed table by text, not by event index, so the table's order need not follow the
// property order, and it does not.
std::string TIWGridClientEvents::GetJSFunction(std::string_view propName) {
    // Built once, on the first call. The views point at string literals and stay valid for the
    // whole run.
    static const std::pair<std::string_view, std::string_view> kTemplates[] = {
        {"ButtonClick", "ButtonClick(obj,c,r,s); // obj=Object, c=Column, r=Row, s=Confirm Message"},
        {"ImageClick", "ImageClick(obj,c,r,s); // obj=Object, c=Column, r=Row, s=Confirm Message"},
        {"CellClick", "CellClick(obj,c,r); // obj=Object, c=Column, r=Row"},
        {"CheckClick", "CheckClick(obj,ctrl,c,r); // obj=Object, ctrl=dyn. edit, c=Column, r=Row"},
        {"ComboChange", "ComboChange(obj,ctrl,c,r); // obj=Object, ctrl=combobox, c=Column, r=Row"},
        {"DynEditChange", "DynEditChange(obj,ctrl,c,r); // obj=Object, ctrl=dyn. edit, c=Column, r=Row"},
        {"DynComboChange", "DynComboChange(obj,ctrl,c,r); // obj=Object, ctrl=dyn. edit, c=Column, r=Row"},
        {"DynCheckClick", "DynCheckClick(obj,ctrl,c,r); // obj=Object, ctrl=dyn. edit, c=Column, r=Row"},
        {"DynEditDone", "DynEditDone(obj,ctrl,c,r); // obj=Object, ctrl=dyn. edit, c=Column, r=Row"},
        {"EditDone", "EditDone(obj,ctrl,c,r); // obj=Object, ctrl=dyn. edit, c=Column, r=Row"},
        {"PopupEditOk",
         "PopupEditOk(obj,ctrl,cellid,c,r); // obj=Object, ctrl=edit, cellid = id of cell, c=Column, r=Row"},
        {"PopupEditCancel", "PopupEditCancel(obj,ctrl,c,r); // obj=Object, ctrl=edit, c=Column, r=Row"},
        {"NodeClick", "NodeClick(obj,r); // obj=Object, r=Row"},
        {"GridKeyDown", "GridKeyDown(obj,c,r); // obj=Object, c=Column, r=Row"},
        {"HoverRow", "HoverRow(obj,r,active); //obj=Object, r = row, active=true on hover over row"},
    };
    // For example "NodeClick" returns "NodeClick(obj,r); // obj=Object, r=Row", while "nodeclick"
    // matches no entry and falls through to the empty string.
    for (const auto& [name, text] : kTemplates)
        if (name == propName) return std::string(text);
    return {};
}

void TIWGridClientEvents::Assign(const TPersistent& source) {
    const auto* s = SourceAs<TIWGridClientEvents>(source, *this);
    if (!s || s == this) return;
    // Lists are paired by index, which has the same meaning in both objects: the ButtonClick lines
    // at 0 land in ButtonClick.
    for (int i = 0; i < kEventCount; ++i) lists_[i].Assign(s->lists_[i]);
}

// ---- TQorWebGridOuterBorder ------------------------------------------------------------------

void TQorWebGridOuterBorder::Assign(const TPersistent& source) {
    const auto* s = SourceAs<TQorWebGridOuterBorder>(source, *this);
    if (!s) return;
    show_ = s->show_;
    color_ = s->color_;
}

// ---- TQorWebGridScroll ------------------------------------------------------------------------

void TQorWebGridScroll::Assign(const TPersistent& source) {
    const auto* s = SourceAs<TQorWebGridScroll>(source, *this);
    // Needed although the fields are plain values: without it a self-assignment would still fire
    // OnChange through SetStyle.
    if (!s || s == this) return;
    persistent_ = s->persistent_;
    scrollIntoView_ = s->scrollIntoView_;
    Scrollbar3DLightColor_ = s->Scrollbar3DLightColor_;
    ScrollbarArrowColor_ = s->ScrollbarArrowColor_;
    ScrollbarBaseColor_ = s->ScrollbarBaseColor_;
    ScrollbarTrackColor_ = s->ScrollbarTrackColor_;
    ScrollbarDarkshadowColor_ = s->ScrollbarDarkshadowColor_;
    ScrollbarFaceColor_ = s->ScrollbarFaceColor_;
    ScrollbarHighlightColor_ = s->ScrollbarHighlightColor_;
    ScrollbarShadowColor_ = s->ScrollbarShadowColor_;
    // The style goes last and through its setter, which fires OnChange once, when flags and
    // colours are already copied.
    SetStyle(s->style_);
}

// ---- TQorWebGridRowHeader ----------------------------------------------------------------------

TQorWebGridRowHeader::TQorWebGridRowHeader(TQorCustomWebGrid* grid) : borders_(std::make_unique<TQorRGBorders>(grid)) {
    // The setter runs the borders' Changed, so a non-null grid receives Invalidate while this
    // constructor is still running. The grid must already be able to take that call.
    borders_->SetCollapsed(true);
}

void TQorWebGridRowHeader::Assign(const TPersistent& source) {
    const auto* s = SourceAs<TQorWebGridRowHeader>(source, *this);
    if (!s || s == this) return;
    show_ = s->show_;
    width_ = s->width_;
    color_ = s->color_;
    gradient1_ = s->gradient1_;
    gradient2_ = s->gradient2_;
    gradientDirection_ = s->gradientDirection_;
    // The only step that can reach the grid, so it follows the plain fields; Invalidate then finds
    // the new width and colours in place.
    borders_->Assign(*s->borders_);
}

}  // namespace qor
