#pragma once
// The data-set navigator: a row (or column) of image buttons that move
// through and edit the records of a data source by full submits. Each
// button's enabled state follows the data set; the built-in images are
// served under "/gfx/".
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/data/DB.h"
#include "platform/web/IWCompBase.h"

namespace qor {

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
inline constexpr int kNavigateButtonCount = 10;

// A set of navigator buttons, one bit per TNavigateBtn.
using TNavButtonSet = std::uint16_t;
constexpr TNavButtonSet NavButton(TNavigateBtn b) { return static_cast<TNavButtonSet>(1u << b); }
inline constexpr TNavButtonSet kAllNavButtons = (1u << kNavigateButtonCount) - 1;

enum TIWOrientation { orHorizontal, orVertical };

// A file the page refers to; controls use its URL.
class TIWFileReference {
public:
    const std::string& URL() const { return url_; }
    void SetURL(std::string v) { url_ = std::move(v); }
    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string v) { fileName_ = std::move(v); }

private:
    std::string url_, fileName_;
};

// One text per button (the question asked before its action).
class TIWDBNavConfirmations {
public:
    const std::string& Text(TNavigateBtn b) const { return texts_[b]; }
    void SetText(TNavigateBtn b, std::string v) { texts_[b] = std::move(v); }

private:
    std::array<std::string, kNavigateButtonCount> texts_;
};

// Per button an image for the enabled and one for the disabled state; an
// empty URL keeps the built-in image.
class TIWDBNavImages {
public:
    TIWFileReference& Enabled(TNavigateBtn b) { return enabled_[b]; }
    const TIWFileReference& Enabled(TNavigateBtn b) const { return enabled_[b]; }
    TIWFileReference& Disabled(TNavigateBtn b) { return disabled_[b]; }
    const TIWFileReference& Disabled(TNavigateBtn b) const { return disabled_[b]; }

private:
    std::array<TIWFileReference, kNavigateButtonCount> enabled_, disabled_;
};

class TIWDBNavigator : public TIWStdControl {
public:
    TIWDBNavigator();
    ~TIWDBNavigator() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* v);
    TNavButtonSet VisibleButtons() const { return visibleButtons_; }
    void SetVisibleButtons(TNavButtonSet v);
    TIWOrientation Orientation() const { return orientation_; }
    void SetOrientation(TIWOrientation v);
    TIWDBNavConfirmations& Confirmations() { return confirmations_; }
    const TIWDBNavConfirmations& Confirmations() const { return confirmations_; }
    TIWDBNavImages& CustomImages() { return customImages_; }
    const TIWDBNavImages& CustomImages() const { return customImages_; }
    int ImageWidth() const { return imageWidth_; }
    void SetImageWidth(int v);
    int ImageHeight() const { return imageHeight_; }
    void SetImageHeight(int v);

    // Fired after the action of a full submit.
    TIWNotifyEvent OnFirst, OnPrior, OnNext, OnLast, OnInsert, OnDelete, OnEdit, OnPost, OnCancel, OnRefresh;

    // "First" ... "Refresh".
    static std::string_view ButtonName(TNavigateBtn b);
    // The button of that exact name; false when none.
    static bool ButtonByName(std::string_view name, TNavigateBtn& b);
    // "/gfx/DBNAV_" + name + ".gif" (or "Disabled.gif").
    static std::string DefaultImageURL(TNavigateBtn b, bool disabled);
    // Whether the button is usable in the data set's present state: none
    // without an open data set; First and Prior not at the start, Next and
    // Last not at the end; Post and Cancel only while editing or inserting,
    // Edit, Insert, Delete and Refresh only while not; Delete not on an empty
    // set; no changes to a read-only set.
    bool ButtonEnabled(TNavigateBtn b) const;
    // The image URL a button shows now.
    std::string ButtonImageURL(TNavigateBtn b) const;
    // The parameter of the last full submit.
    const std::string& LastAction() const { return lastAction_; }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    // AValue names a button. With an open data set the button's action runs
    // (a record being edited is posted first before moving, editing or
    // inserting, and cancelled before deleting or refreshing), then its
    // event fires. Names of no button, and buttons hidden or disabled, do
    // nothing. Errors of the data set (a failing post) pass to the caller.
    void Submit(const std::string& AValue) override;

protected:
    // Runs the data-set action of a button on an open data set.
    void DoAction(TNavigateBtn b);
    const TIWNotifyEvent& EventOf(TNavigateBtn b) const;
    // The buttons' markup (the inside of the control's tag).
    std::string ButtonsHTML() const;

private:
    class Link : public TDataLink {
    public:
        explicit Link(TIWDBNavigator& owner) : owner_(owner) {}

    protected:
        void ActiveChanged() override { owner_.Invalidate(); }
        void DataSetChanged() override { owner_.Invalidate(); }
        void DataSetScrolled(int) override { owner_.Invalidate(); }
        void RecordChanged(TField*) override { owner_.Invalidate(); }
        void EditingChanged() override { owner_.Invalidate(); }

    private:
        TIWDBNavigator& owner_;
    };

    Link link_{*this};
    TNavButtonSet visibleButtons_ = kAllNavButtons;
    TIWOrientation orientation_ = orHorizontal;
    TIWDBNavConfirmations confirmations_;
    TIWDBNavImages customImages_;
    int imageWidth_ = 24, imageHeight_ = 24;
    std::string lastAction_;
};

// Registers the built-in button images with the server under "/gfx/".
// Runs once, when the program starts.
void RegisterDBNavigatorImages();

}  // namespace qor
