/*
 * Holds the settings values with their defaults and gives access to them. Some setters only store;
 * others also signal, either by invalidating the grid through the owner pointer in TQorRGBorders
 * or by firing the OnChange callback of the pager, comment and scroll classes. Pictures, fonts,
 * lists and borders are returned by reference, so edits made through them bypass the holder's own
 * signal. Setters for such members copy into the object already held, which keeps those references
 * valid while the holder lives.
 */
#pragma once
// Settings objects the grid owns: pager bar, cell comments, bands, row
// indicator and edit glyphs, borders, sorting, node pictures, background,
// client-side event scripts, outer border, scrolling and the row header.
//
// Every class copies from another of its kind through Assign (the grid's
// setters use it, so a grid never adopts an object it was handed).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/Common.h"
#include "foundation/Picture.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Colors.h"
#include "platform/web/IWControl.h"

namespace qor {

// A declaration is enough because this header only stores and passes grid pointers. The one call
// into the grid, Invalidate, sits in Settings.cpp, which includes grid/Grid.h.
class TQorCustomWebGrid;

// These enums are unscoped, so their enumerators share the namespace. TControllerPosition and
// TControllerPager both use the cp prefix, and a new name must be unique across the two.
enum TControllerPosition { cpTop, cpBottom, cpNone, cpBoth };
enum TControllerPager { cpPrevNext, cpPageList, cpAlphaList, cpPrevNextFirstLast, cpDropDownList };
// The last enumerator is spelled ctpNone, not cptNone; code that selects it has to use that
// spelling.
enum TControllerPagerType { cptLink, cptButton, cptImage, cptImageButton, ctpNone };
enum TControllerIndicatorType { itNone, itRecordNr, itPageNr, itRecordFromTo };
enum TQorDisplayType { dtMouseOver, dtOnClick };
enum TInnerBorders { ibAll, ibRows, ibColumns, ibNone };
enum TOuterBorders { obAll, obVertical, obHorizontal, obNone };
// Used twice in TQorRGSortSettings, for the direction and for the separate initial direction.
enum TSortDirection { sdAscending, sdDescending };
enum TQorScroll { scNever, scAlways, scAuto };

// Change notification of a settings object; the grid hooks it.
using TGridNotify = std::function<void()>;

// Borders of the table, the header, the footer, the pager and the row
// header. Every change invalidates the owning grid.
class TQorRGBorders : public TPersistent {
public:
    // The owner is a plain pointer, not owned, and must outlive later changes to this object. Null
    // is allowed and makes changes silent.
    explicit TQorRGBorders(TQorCustomWebGrid* owner = nullptr) : owner_(owner) {}

    TInnerBorders Inner() const { return inner_; }
    // Stores and signals on every call, even when the value is unchanged, as do the other setters
    // of this class. Setting three properties therefore invalidates the grid three times; Assign
    // does it once.
    void SetInner(TInnerBorders v) {
        inner_ = v;
        Changed();
    }
    TOuterBorders Outer() const { return outer_; }
    void SetOuter(TOuterBorders v) {
        outer_ = v;
        Changed();
    }
    int Width() const { return width_; }
    void SetWidth(int v) {
        width_ = v;
        Changed();
    }
    TColor Color() const { return color_; }
    void SetColor(TColor v) {
        color_ = v;
        Changed();
    }
    TColor ColorLight() const { return colorLight_; }
    void SetColorLight(TColor v) {
        colorLight_ = v;
        Changed();
    }
    TColor ColorDark() const { return colorDark_; }
    void SetColorDark(TColor v) {
        colorDark_ = v;
        Changed();
    }
    int Spacing() const { return spacing_; }
    void SetSpacing(int v) {
        spacing_ = v;
        Changed();
    }
    int Padding() const { return padding_; }
    void SetPadding(int v) {
        padding_ = v;
        Changed();
    }
    bool Collapsed() const { return collapsed_; }
    void SetCollapsed(bool v) {
        collapsed_ = v;
        Changed();
    }

    // Fixed at construction; the class has no setter for it, and Assign leaves it as it is.
    TQorCustomWebGrid* Owner() const { return owner_; }
    void Assign(const TPersistent& source) override;
    // The name is a literal, here and in the other settings classes, so renaming a class means
    // changing this string by hand.
    std::string ClassName() const override { return "TQorRGBorders"; }

private:
    // Defined in Settings.cpp because calling the grid needs its complete type, which this header
    // does not have.
    void Changed();
    TQorCustomWebGrid* owner_;
    TInnerBorders inner_ = ibAll;
    TOuterBorders outer_ = obAll;
    int width_ = 1;
    // The three colours start as clNone, so a new object carries no colour of its own until one is
    // set or assigned.
    TColor color_ = clNone, colorLight_ = clNone, colorDark_ = clNone;
    int spacing_ = 0, padding_ = 0;
    bool collapsed_ = false;
};

// The pager and controller bar.
class TQorAdvWebGridController : public TPersistent {
public:
    // The grid creates the borders object (Collapsed) and hands it over.
    explicit TQorAdvWebGridController(std::unique_ptr<TQorRGBorders> borders = nullptr);

    TControllerPosition Position() const { return position_; }
    // Signals through OnChange, as do the setters for pager, pager type, alignment, caption,
    // colour, font, height, button texts and pictures. The remaining setters only store.
    void SetPosition(TControllerPosition v) {
        position_ = v;
        Changed();
    }
    TControllerPager Pager() const { return pager_; }
    void SetPager(TControllerPager v) {
        pager_ = v;
        Changed();
    }
    TControllerPagerType PagerType() const { return pagerType_; }
    void SetPagerType(TControllerPagerType v) {
        pagerType_ = v;
        Changed();
    }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) {
        alignment_ = v;
        Changed();
    }
    const std::string& Caption() const { return caption_; }
    // Taken by value and moved into place, so a temporary is not copied and a caller's named
    // string stays intact.
    void SetCaption(std::string v) {
        caption_ = std::move(v);
        Changed();
    }
    TColor Color() const { return color_; }
    void SetColor(TColor v) {
        color_ = v;
        Changed();
    }
    // Edits made through this reference do not run Changed; call SetFont, or Changed afterwards,
    // to have OnChange fire.
    TIWFont& Font() { return font_; }
    const TIWFont& Font() const { return font_; }
    void SetFont(const TIWFont& v) {
        font_.Assign(v);
        Changed();
    }
    int Height() const { return height_; }
    void SetHeight(int v) {
        height_ = v;
        Changed();
    }
    TColor Gradient1() const { return gradient1_; }
    // Stores without signalling, like the setters down to SetIndicatorFormat. A later signalling
    // setter, Assign or an explicit Changed() lets the listener pick the value up.
    void SetGradient1(TColor v) { gradient1_ = v; }
    TColor Gradient2() const { return gradient2_; }
    void SetGradient2(TColor v) { gradient2_ = v; }
    TQorGradientDirection GradientDirection() const { return gradientDirection_; }
    void SetGradientDirection(TQorGradientDirection v) { gradientDirection_ = v; }
    int MaxPages() const { return maxPages_; }
    void SetMaxPages(int v) { maxPages_ = v; }
    TControllerIndicatorType IndicatorType() const { return indicatorType_; }
    void SetIndicatorType(TControllerIndicatorType v) { indicatorType_ = v; }
    const std::string& IndicatorFormat() const { return indicatorFormat_; }
    void SetIndicatorFormat(std::string v) { indicatorFormat_ = std::move(v); }

    const std::string& TextFirst() const { return textFirst_; }
    void SetTextFirst(std::string v) {
        textFirst_ = std::move(v);
        Changed();
    }
    const std::string& TextPrev() const { return textPrev_; }
    void SetTextPrev(std::string v) {
        textPrev_ = std::move(v);
        Changed();
    }
    const std::string& TextNext() const { return textNext_; }
    void SetTextNext(std::string v) {
        textNext_ = std::move(v);
        Changed();
    }
    const std::string& TextLast() const { return textLast_; }
    void SetTextLast(std::string v) {
        textLast_ = std::move(v);
        Changed();
    }

    // Only a non-const getter exists for the pictures, so code holding a const controller cannot
    // reach them, while the URLs and texts remain readable.
    TIPicture& ImgFirst() { return *imgFirst_; }
    // Copies the content into the controller's own picture. The caller keeps v, and the object
    // behind ImgFirst() stays the same one.
    void SetImgFirst(const TIPicture& v) {
        CopyPicture(*imgFirst_, v);
        Changed();
    }
    TIPicture& ImgPrev() { return *imgPrev_; }
    void SetImgPrev(const TIPicture& v) {
        CopyPicture(*imgPrev_, v);
        Changed();
    }
    TIPicture& ImgNext() { return *imgNext_; }
    void SetImgNext(const TIPicture& v) {
        CopyPicture(*imgNext_, v);
        Changed();
    }
    TIPicture& ImgLast() { return *imgLast_; }
    void SetImgLast(const TIPicture& v) {
        CopyPicture(*imgLast_, v);
        Changed();
    }

    const std::string& ImgFirstURL() const { return imgFirstURL_; }
    // The URL is stored beside the picture: setting one neither clears the other nor, unlike
    // SetImgFirst, fires OnChange.
    void SetImgFirstURL(std::string v) { imgFirstURL_ = std::move(v); }
    const std::string& ImgPrevURL() const { return imgPrevURL_; }
    void SetImgPrevURL(std::string v) { imgPrevURL_ = std::move(v); }
    const std::string& ImgNextURL() const { return imgNextURL_; }
    void SetImgNextURL(std::string v) { imgNextURL_ = std::move(v); }
    const std::string& ImgLastURL() const { return imgLastURL_; }
    void SetImgLastURL(std::string v) { imgLastURL_ = std::move(v); }
    const std::string& HintFirst() const { return hintFirst_; }
    void SetHintFirst(std::string v) { hintFirst_ = std::move(v); }
    const std::string& HintPrev() const { return hintPrev_; }
    void SetHintPrev(std::string v) { hintPrev_ = std::move(v); }
    const std::string& HintNext() const { return hintNext_; }
    void SetHintNext(std::string v) { hintNext_ = std::move(v); }
    const std::string& HintLast() const { return hintLast_; }
    void SetHintLast(std::string v) { hintLast_ = std::move(v); }

    bool ShowPagersAlways() const { return showPagersAlways_; }
    // This and the row count and find setters below only store, so OnChange does not report them.
    void SetShowPagersAlways(bool v) { showPagersAlways_ = v; }
    bool RowCountSelect() const { return rowCountSelect_; }
    void SetRowCountSelect(bool v) { rowCountSelect_ = v; }
    const std::string& RowCountSelectLabelBefore() const { return rowCountSelectLabelBefore_; }
    void SetRowCountSelectLabelBefore(std::string v) { rowCountSelectLabelBefore_ = std::move(v); }
    const std::string& RowCountSelectLabelAfter() const { return rowCountSelectLabelAfter_; }
    void SetRowCountSelectLabelAfter(std::string v) { rowCountSelectLabelAfter_ = std::move(v); }
    // Gives the live list; lines added through it become part of the settings at once, without a
    // signal.
    TStringList& RowCountValues() { return rowCountValues_; }
    const TStringList& RowCountValues() const { return rowCountValues_; }
    // Replaces the list's content and leaves the caller's list untouched.
    void SetRowCountValues(const TStringList& v) { rowCountValues_.Assign(v); }
    bool ShowFind() const { return showFind_; }
    void SetShowFind(bool v) { showFind_ = v; }
    const std::string& HintFind() const { return hintFind_; }
    void SetHintFind(std::string v) { hintFind_ = std::move(v); }

    // Changes made through this reference invalidate the borders' owner grid, if there is one, but
    // do not fire the controller's OnChange.
    TQorRGBorders& Borders() { return *borders_; }
    const TQorRGBorders& Borders() const { return *borders_; }
    // Copies the values; the controller keeps its own borders object.
    void SetBorders(const TQorRGBorders& v) { borders_->Assign(v); }

    // Fires OnChange when one is set.
    void Changed() {
        // The test is needed because calling an empty std::function throws std::bad_function_call.
        if (OnChange) OnChange();
    }
    // Holds a single callback: assigning a new one replaces the old. Whatever the callback
    // captures must stay alive as long as it is set here.
    TGridNotify OnChange;

    // Copies every property (pictures, font and lists by value); OnChange
    // stays the receiver's own.
    void Assign(const TPersistent& source) override;
    std::string ClassName() const override { return "TQorAdvWebGridController"; }

private:
    // The initialisers from here on are the defaults of a new controller; the constructor itself
    // only creates the pictures and the borders.
    TControllerPosition position_ = cpTop;
    TControllerPager pager_ = cpPrevNext;
    TControllerPagerType pagerType_ = cptLink;
    TAlignment alignment_ = taLeftJustify;
    std::string caption_;
    TColor color_ = clNone;
    TIWFont font_;
    int height_ = 22;
    TColor gradient1_ = clNone, gradient2_ = clNone;
    TQorGradientDirection gradientDirection_ = gdHorizontal;
    int maxPages_ = 10;
    TControllerIndicatorType indicatorType_ = itNone;
    std::string indicatorFormat_ = "%d of %d";
    std::string textFirst_ = "First", textPrev_ = "Prev", textNext_ = "Next", textLast_ = "Last";
    // Each is created in the constructor and kept for the controller's life, so the getters
    // dereference without a test. They also make the class non-copyable, which leaves Assign as
    // the way to duplicate one.
    std::unique_ptr<TIPicture> imgFirst_, imgPrev_, imgNext_, imgLast_;
    std::string imgFirstURL_, imgPrevURL_, imgNextURL_, imgLastURL_;
    std::string hintFirst_, hintPrev_, hintNext_, hintLast_;
    bool showPagersAlways_ = false;
    bool rowCountSelect_ = false;
    std::string rowCountSelectLabelBefore_, rowCountSelectLabelAfter_;
    TStringList rowCountValues_;
    bool showFind_ = false;
    std::string hintFind_ = "Find";
    // Never null: when the constructor is handed no borders it creates a set without an owner,
    // whose changes then invalidate nothing.
    std::unique_ptr<TQorRGBorders> borders_;
};

// Tooltips of cell comments; every setter notifies.
class TQorAdvWebGridCellComment : public TPersistent {
public:
    // Sets the colour of font_, a nested value that the member initialisers below do not cover.
    TQorAdvWebGridCellComment();

    TColor Color() const { return color_; }
    // Signals even when the colour is the one already held.
    void SetColor(TColor v) {
        color_ = v;
        Changed();
    }
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v) {
        borderColor_ = v;
        Changed();
    }
    TQorDisplayType DisplayType() const { return displayType_; }
    void SetDisplayType(TQorDisplayType v) {
        displayType_ = v;
        Changed();
    }
    // As with the controller, writing through this reference skips OnChange; SetFont copies the
    // whole font and then signals.
    TIWFont& Font() { return font_; }
    const TIWFont& Font() const { return font_; }
    void SetFont(const TIWFont& v) {
        font_.Assign(v);
        Changed();
    }
    int Size() const { return size_; }
    void SetSize(int v) {
        size_ = v;
        Changed();
    }

    // Empty until hooked, and not copied by Assign, so a receiver keeps its own listener.
    TGridNotify OnChange;
    // Replaces all settings and fires OnChange once at the end.
    void Assign(const TPersistent& source) override;
    std::string ClassName() const override { return "TQorAdvWebGridCellComment"; }

private:
    // Private, unlike the controller's version: outside code can cause a signal only through a
    // setter or Assign.
    void Changed() {
        if (OnChange) OnChange();
    }
    TColor color_ = 0xF0D890;
    TColor borderColor_ = 0xD9A436;
    TQorDisplayType displayType_ = dtMouseOver;
    TIWFont font_;
    int size_ = 5;
};

// Alternating row colours (applied by the grid's cell-properties query).
class TQorAdvWebGridBands : public TPersistent {
public:
    bool Active() const { return active_; }
    // Only switches the flag. The two colours are kept while inactive and are there again when it
    // is switched back on.
    void SetActive(bool v) { active_ = v; }
    TColor PrimaryColor() const { return primaryColor_; }
    void SetPrimaryColor(TColor v) { primaryColor_ = v; }
    TColor SecondaryColor() const { return secondaryColor_; }
    void SetSecondaryColor(TColor v) { secondaryColor_ = v; }

    // Copies the flag as well as the colours, so assigning from an inactive object turns the
    // receiver's bands off.
    void Assign(const TPersistent& source) override;
    std::string ClassName() const override { return "TQorAdvWebGridBands"; }

private:
    // Bands start switched off, although both colours already have usable defaults.
    bool active_ = false;
    TColor primaryColor_ = clInfoBk;
    TColor secondaryColor_ = 0xFFFFFF;
};

// Pictures of the row indicator column.
class TQorRGIndicators : public TPersistent {
public:
    // Creates the three pictures, which the getters below rely on being non-null.
    TQorRGIndicators();
    TIPicture& Browse() { return *browse_; }
    // Copies into the existing picture and signals nothing; the same holds for the edit and insert
    // pictures.
    void SetBrowse(const TIPicture& v) { CopyPicture(*browse_, v); }
    TIPicture& Edit() { return *edit_; }
    void SetEdit(const TIPicture& v) { CopyPicture(*edit_, v); }
    TIPicture& Insert() { return *insert_; }
    void SetInsert(const TIPicture& v) { CopyPicture(*insert_, v); }
    const std::string& BrowseURL() const { return browseURL_; }
    // Independent of the Browse picture: both can be set at once, and this class gives neither of
    // them precedence.
    void SetBrowseURL(std::string v) { browseURL_ = std::move(v); }
    const std::string& EditURL() const { return editURL_; }
    void SetEditURL(std::string v) { editURL_ = std::move(v); }
    const std::string& InsertURL() const { return insertURL_; }
    void SetInsertURL(std::string v) { insertURL_ = std::move(v); }

    void Assign(const TPersistent& source) override;
    std::string ClassName() const override { return "TQorRGIndicators"; }

private:
    // One owner per picture, so two indicator objects never share one and changing a copy leaves
    // its source alone.
    std::unique_ptr<TIPicture> browse_, edit_, insert_;
    std::string browseURL_, editURL_, insertURL_;
};

// Edit-row buttons and editor pictures.
class TQorRGGlyphs : public TPersistent {
public:
    // Creates all six pictures; a picture member added later must be created there too, or its
    // getter dereferences null.
    TQorRGGlyphs();
    TIPicture& EditButton() { return *editButton_; }
    void SetEditButton(const TIPicture& v) { CopyPicture(*editButton_, v); }
    TIPicture& PostButton() { return *postButton_; }
    void SetPostButton(const TIPicture& v) { CopyPicture(*postButton_, v); }
    TIPicture& CancelButton() { return *cancelButton_; }
    void SetCancelButton(const TIPicture& v) { CopyPicture(*cancelButton_, v); }
    TIPicture& DropDownImage() { return *dropDownImage_; }
    void SetDropDownImage(const TIPicture& v) { CopyPicture(*dropDownImage_, v); }
    // The public names of the spin pictures differ from their members: SpinEditButtonUpImage is
    // spinUp_ and SpinEditButtonDownImage is spinDown_, and their URLs follow the same pattern.
    TIPicture& SpinEditButtonUpImage() { return *spinUp_; }
    void SetSpinEditButtonUpImage(const TIPicture& v) { CopyPicture(*spinUp_, v); }
    TIPicture& SpinEditButtonDownImage() { return *spinDown_; }
    void SetSpinEditButtonDownImage(const TIPicture& v) { CopyPicture(*spinDown_, v); }

    const std::string& EditButtonURL() const { return editButtonURL_; }
    void SetEditButtonURL(std::string v) { editButtonURL_ = std::move(v); }
    const std::string& PostButtonURL() const { return postButtonURL_; }
    void SetPostButtonURL(std::string v) { postButtonURL_ = std::move(v); }
    const std::string& CancelButtonURL() const { return cancelButtonURL_; }
    void SetCancelButtonURL(std::string v) { cancelButtonURL_ = std::move(v); }
    const std::string& DropDownImageURL() const { return dropDownImageURL_; }
    void SetDropDownImageURL(std::string v) { dropDownImageURL_ = std::move(v); }
    const std::string& SpinEditButtonUpImageURL() const { return spinUpURL_; }
    void SetSpinEditButtonUpImageURL(std::string v) { spinUpURL_ = std::move(v); }
    const std::string& SpinEditButtonDownImageURL() const { return spinDownURL_; }
    void SetSpinEditButtonDownImageURL(std::string v) { spinDownURL_ = std::move(v); }

    const std::string& EditHint() const { return editHint_; }
    // An empty text is stored as given and does not bring the default "Edit" back.
    void SetEditHint(std::string v) { editHint_ = std::move(v); }
    const std::string& PostHint() const { return postHint_; }
    void SetPostHint(std::string v) { postHint_ = std::move(v); }
    const std::string& CancelHint() const { return cancelHint_; }
    void SetCancelHint(std::string v) { cancelHint_ = std::move(v); }

    // Copies pictures, URLs and hints together, and signals no change.
    void Assign(const TPersistent& source) override;
    std::string ClassName() const override { return "TQorRGGlyphs"; }

private:
    std::unique_ptr<TIPicture> editButton_, postButton_, cancelButton_, dropDownImage_, spinUp_, spinDown_;
    std::string editButtonURL_, postButtonURL_, cancelButtonURL_, dropDownImageURL_, spinUpURL_, spinDownURL_;
    // Only the hints have text defaults; the URLs above start empty.
    std::string editHint_ = "Edit", postHint_ = "Post", cancelHint_ = "Cancel";
};

// Which column the string-cell grid sorts on, and in which direction.
class TQorRGSortSettings : public TPersistent {
public:
    // Creates the two direction pictures; the sort state takes its defaults from the member
    // initialisers.
    TQorRGSortSettings();
    bool Show() const { return show_; }
    void SetShow(bool v) { show_ = v; }
    int Column() const { return column_; }
    // Stores the index as given, with no check against the grid's columns, which this class does
    // not know. It does not touch the direction.
    void SetColumn(int v) { column_ = v; }
    TSortDirection Direction() const { return direction_; }
    void SetDirection(TSortDirection v) { direction_ = v; }
    TSortDirection InitSortDir() const { return initSortDir_; }
    // Kept apart from Direction: changing the initial direction leaves the current one alone, and
    // the reverse.
    void SetInitSortDir(TSortDirection v) { initSortDir_ = v; }
    TIPicture& Ascending() { return *ascending_; }
    // Copies the picture only; which of the two applies is not decided in this class, and setting
    // it does not change Direction.
    void SetAscending(const TIPicture& v) { CopyPicture(*ascending_, v); }
    TIPicture& Descending() { return *descending_; }
    void SetDescending(const TIPicture& v) { CopyPicture(*descending_, v); }
    const std::string& AscendingURL() const { return ascendingURL_; }
    void SetAscendingURL(std::string v) { ascendingURL_ = std::move(v); }
    const std::string& DescendingURL() const { return descendingURL_; }
    void SetDescendingURL(std::string v) { descendingURL_ = std::move(v); }

    void Assign(const TPersistent& source) override;
    std::string ClassName() const override { return "TQorRGSortSettings"; }

private:
    bool show_ = false;
    int column_ = 0;
    // Both start ascending, so the two agree until one of them is set.
    TSortDirection direction_ = sdAscending, initSortDir_ = sdAscending;
    std::unique_ptr<TIPicture> ascending_, descending_;
    std::string ascendingURL_, descendingURL_;
};

// Pictures and hints of ctNode cells.
class TIWGridNode : public TPersistent {
public:
    // Creates both node pictures, so NodeOpen() and NodeClosed() can be used at once.
    TIWGridNode();
    TIPicture& NodeOpen() { return *nodeOpen_; }
    // Pictures and URLs of a node object change only through these setters or the picture
    // references, since Assign does not carry them over.
    void SetNodeOpen(const TIPicture& v) { CopyPicture(*nodeOpen_, v); }
    TIPicture& NodeClosed() { return *nodeClosed_; }
    void SetNodeClosed(const TIPicture& v) { CopyPicture(*nodeClosed_, v); }
    const std::string& NodeOpenURL() const { return nodeOpenURL_; }
    void SetNodeOpenURL(std::string v) { nodeOpenURL_ = std::move(v); }
    const std::string& NodeClosedURL() const { return nodeClosedURL_; }
    void SetNodeClosedURL(std::string v) { nodeClosedURL_ = std::move(v); }
    const std::string& HintOpen() const { return hintOpen_; }
    void SetHintOpen(std::string v) { hintOpen_ = std::move(v); }
    const std::string& HintClosed() const { return hintClosed_; }
    void SetHintClosed(std::string v) { hintClosed_ = std::move(v); }

    // Copies only the two hints.
    void Assign(const TPersistent& source) override;
    std::string ClassName() const override { return "TIWGridNode"; }

private:
    // Owned singly and kept for the object's life; the setters write into them and do not replace
    // them.
    std::unique_ptr<TIPicture> nodeOpen_, nodeClosed_;
    std::string nodeOpenURL_, nodeClosedURL_, hintOpen_, hintClosed_;
};

// Gradient, picture and picture URL are stored side by side, with no precedence set between them
// here. There is no owner or callback, so changes are not announced.
class TIWGridBackground : public TPersistent {
public:
    TIWGridBackground();
    TColor Gradient1() const { return gradient1_; }
    // Changes one end of the gradient only. The second colour keeps its value, which is clNone
    // until set.
    void SetGradient1(TColor v) { gradient1_ = v; }
    TColor Gradient2() const { return gradient2_; }
    void SetGradient2(TColor v) { gradient2_ = v; }
    TQorGradientDirection GradientDirection() const { return gradientDirection_; }
    void SetGradientDirection(TQorGradientDirection v) { gradientDirection_ = v; }
    // Returns the picture itself, so edits through the reference take effect without SetPicture.
    TIPicture& Picture() { return *picture_; }
    // Copies the picture; the background keeps its own object.
    void SetPicture(const TIPicture& v) { CopyPicture(*picture_, v); }
    const std::string& PictureURL() const { return pictureURL_; }
    // Does not load or clear the picture; it only keeps the text.
    void SetPictureURL(std::string v) { pictureURL_ = std::move(v); }

    // Replaces both gradient colours, direction, picture and URL, so values set here earlier do
    // not survive even where the source still has defaults.
    void Assign(const TPersistent& source) override;
    std::string ClassName() const override { return "TIWGridBackground"; }

private:
    TColor gradient1_ = clNone, gradient2_ = clNone;
    TQorGradientDirection gradientDirection_ = gdHorizontal;
    std::unique_ptr<TIPicture> picture_;
    std::string pictureURL_;
};

// JavaScript lines the page runs on client-side grid events.
class TIWGridClientEvents : public TPersistent {
public:
    // Sizes both the name table and the list array. Adding an event means raising this count,
    // adding its name in Settings.cpp and giving it an accessor line with the matching index.
    static constexpr int kEventCount = 16;
    // The sixteen event names, in property order.
    static const std::string_view kEventNames[kEventCount];

// Expands to three members over one list slot. QOR_GRID_CLIENT_EVENT(EditDone, 3) gives EditDone()
// in const and non-const form, both returning lists_[3], and SetEditDone, which copies into that
// list.
#define QOR_GRID_CLIENT_EVENT(Name, Index)                    \
    TStringList& Name() { return lists_[Index]; }             \
    const TStringList& Name() const { return lists_[Index]; } \
    void Set##Name(const TStringList& v) { lists_[Index].Assign(v); }
    // The indices must match the positions in kEventNames, since code that loops with Event(i)
    // pairs a list with its name by index. Both put NodeClick at 9, for example; reordering one
    // side alone would attach scripts to the wrong event.
    QOR_GRID_CLIENT_EVENT(ButtonClick, 0)
    QOR_GRID_CLIENT_EVENT(ImageClick, 1)
    QOR_GRID_CLIENT_EVENT(EditChange, 2)
    QOR_GRID_CLIENT_EVENT(EditDone, 3)
    QOR_GRID_CLIENT_EVENT(CellClick, 4)
    QOR_GRID_CLIENT_EVENT(CheckClick, 5)
    QOR_GRID_CLIENT_EVENT(ComboChange, 6)
    QOR_GRID_CLIENT_EVENT(DynEditDone, 7)
    QOR_GRID_CLIENT_EVENT(DynEditChange, 8)
    QOR_GRID_CLIENT_EVENT(NodeClick, 9)
    QOR_GRID_CLIENT_EVENT(DynComboChange, 10)
    QOR_GRID_CLIENT_EVENT(DynCheckClick, 11)
    QOR_GRID_CLIENT_EVENT(GridKeyDown, 12)
    QOR_GRID_CLIENT_EVENT(PopupEditOk, 13)
    QOR_GRID_CLIENT_EVENT(PopupEditCancel, 14)
    QOR_GRID_CLIENT_EVENT(HoverRow, 15)
#undef QOR_GRID_CLIENT_EVENT

    // The list of event index i (property order).
    TStringList& Event(int i) { return lists_[i]; }
    // Both forms index the array directly, so i must lie between 0 and kEventCount - 1, that is 0
    // to 15.
    const TStringList& Event(int i) const { return lists_[i]; }

    // The call template (with its parameter legend) a handler of the named
    // event receives; names compare exactly; unknown names give "".
    static std::string GetJSFunction(std::string_view propName);

    // Replaces every list, so an event that is empty in the source ends up empty here too.
    void Assign(const TPersistent& source) override;
    std::string ClassName() const override { return "TIWGridClientEvents"; }

private:
    // Held by value, one list per event, and present from construction; an event without script is
    // an empty list, not a null.
    TStringList lists_[kEventCount];
};

// Two plain values with neither owner nor callback: the setters and Assign store them without
// telling the grid.
class TQorWebGridOuterBorder : public TPersistent {
public:
    bool Show() const { return show_; }
    // The colour is kept while the border is hidden and applies again when it is shown.
    void SetShow(bool v) { show_ = v; }
    TColor Color() const { return color_; }
    void SetColor(TColor v) { color_ = v; }

    void Assign(const TPersistent& source) override;
    std::string ClassName() const override { return "TQorWebGridOuterBorder"; }

private:
    bool show_ = false;
    TColor color_ = 0;
};

// Scrolling style, two behaviour flags and eight scrollbar colours. Of the setters only SetStyle
// signals; flags and colours are stored quietly.
class TQorWebGridScroll : public TPersistent {
public:
    TQorScroll Style() const { return style_; }
    void SetStyle(TQorScroll v) {
        style_ = v;
        // Skipped when nothing is hooked, because an empty std::function throws when called.
        if (OnChange) OnChange();
    }
    bool Persistent() const { return persistent_; }
    // Does not fire OnChange; to have a listener notice flags and colours as well, set them before
    // the style, the order Assign uses.
    void SetPersistent(bool v) { persistent_ = v; }
    bool ScrollIntoView() const { return scrollIntoView_; }
    void SetScrollIntoView(bool v) { scrollIntoView_ = v; }

// Generates a getter and a silent setter around a member named after the property plus an
// underscore. ScrollbarFaceColor yields ScrollbarFaceColor(), SetScrollbarFaceColor() and uses
// ScrollbarFaceColor_, which is why these members start with a capital; renaming one breaks the
// expansion.
#define QOR_GRID_SCROLL_COLOR(Name)         \
    TColor Name() const { return Name##_; } \
    void Set##Name(TColor v) { Name##_ = v; }
    // A colour added here also needs its member below and a line in Assign, since the macro
    // produces neither.
    QOR_GRID_SCROLL_COLOR(Scrollbar3DLightColor)
    QOR_GRID_SCROLL_COLOR(ScrollbarArrowColor)
    QOR_GRID_SCROLL_COLOR(ScrollbarBaseColor)
    QOR_GRID_SCROLL_COLOR(ScrollbarTrackColor)
    QOR_GRID_SCROLL_COLOR(ScrollbarDarkshadowColor)
    QOR_GRID_SCROLL_COLOR(ScrollbarFaceColor)
    QOR_GRID_SCROLL_COLOR(ScrollbarHighlightColor)
    QOR_GRID_SCROLL_COLOR(ScrollbarShadowColor)
#undef QOR_GRID_SCROLL_COLOR

    TGridNotify OnChange;
    // Fires the receiver's OnChange once, even if the style itself did not change.
    void Assign(const TPersistent& source) override;
    std::string ClassName() const override { return "TQorWebGridScroll"; }

private:
    TQorScroll style_ = scNever;
    bool persistent_ = true;
    bool scrollIntoView_ = false;
    // All eight start as clNone, so a colour that was never set can be told from one that was.
    TColor Scrollbar3DLightColor_ = clNone, ScrollbarArrowColor_ = clNone, ScrollbarBaseColor_ = clNone,
           ScrollbarTrackColor_ = clNone, ScrollbarDarkshadowColor_ = clNone, ScrollbarFaceColor_ = clNone,
           ScrollbarHighlightColor_ = clNone, ScrollbarShadowColor_ = clNone;
};

// Own setters store without a signal; only changes to the borders can reach the grid, through the
// owner pointer held there.
class TQorWebGridRowHeader : public TPersistent {
public:
    // The grid pointer is passed on to the borders object and not kept here. Null gives a header
    // whose border changes are silent.
    explicit TQorWebGridRowHeader(TQorCustomWebGrid* grid = nullptr);
    bool Show() const { return show_; }
    void SetShow(bool v) { show_ = v; }
    int Width() const { return width_; }
    // Takes effect on the stored value only; the grid is not invalidated by it.
    void SetWidth(int v) { width_ = v; }
    TColor Color() const { return color_; }
    void SetColor(TColor v) { color_ = v; }
    TColor Gradient1() const { return gradient1_; }
    void SetGradient1(TColor v) { gradient1_ = v; }
    TColor Gradient2() const { return gradient2_; }
    void SetGradient2(TColor v) { gradient2_ = v; }
    TQorGradientDirection GradientDirection() const { return gradientDirection_; }
    void SetGradientDirection(TQorGradientDirection v) { gradientDirection_ = v; }
    // The returned object invalidates the grid on each setter call, in contrast to this class's
    // own setters.
    TQorRGBorders& Borders() { return *borders_; }
    const TQorRGBorders& Borders() const { return *borders_; }
    // Copies values only, so the borders keep their grid as owner. Passing this header's own
    // borders does nothing.
    void SetBorders(const TQorRGBorders& v) { borders_->Assign(v); }

    // Copies the plain values first and the borders last, so at most one Invalidate results from
    // the whole copy.
    void Assign(const TPersistent& source) override;
    std::string ClassName() const override { return "TQorWebGridRowHeader"; }

private:
    bool show_ = false;
    int width_ = 22;
    TColor color_ = clBtnFace;
    TColor gradient1_ = clNone, gradient2_ = clNone;
    TQorGradientDirection gradientDirection_ = gdHorizontal;
    // Created in the constructor with Collapsed switched on, unlike a bare TQorRGBorders, which
    // starts with it off. Assign can change that, since the flag is copied with the other border
    // values.
    std::unique_ptr<TQorRGBorders> borders_;
};

}  // namespace qor
