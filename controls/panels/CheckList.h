#pragma once
// Lists of texts with a check box each: a drop-down check list (a read-only
// edit showing the checked texts, and a floating panel of boxes) and a
// check list box (the boxes in a framed box on the page), each with an
// optional box that checks or unchecks all. The checked indexes travel in a
// hidden input; a click can raise OnAsyncCheckClick.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Common.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWCompEdit.h"

namespace qor {

enum TQorHelpTypes { htNone, htLabel, htHint };

using TIWAsyncCheckClick = std::function<void(TIWControl& Sender, TStringList& EventParams, int Index, bool Check)>;

class TQorCheckListBase : public TIWCustomEdit {
public:
    TQorCheckListBase();
    ~TQorCheckListBase() override;

    TStringList& Items() { return *FItems; }
    const TStringList& Items() const { return *FItems; }
    void SetItems(const TStringList& v);
    // Beyond the flags: not checked. Writing grows the flags.
    bool Selected(int Index) const;
    void SetSelected(int Index, bool Value);
    bool CheckAllBox() const { return FCheckAllBox; }
    void SetCheckAllBox(bool v) { FCheckAllBox = v; }
    TQorHelpTypes CheckAllHelp() const { return FCheckAllHelp; }
    void SetCheckAllHelp(TQorHelpTypes v) { FCheckAllHelp = v; }
    const std::string& CheckAllText() const { return FCheckAllText; }
    void SetCheckAllText(std::string v) { FCheckAllText = std::move(v); }
    const std::string& UnCheckAllText() const { return FUnCheckAllText; }
    void SetUnCheckAllText(std::string v) { FUnCheckAllText = std::move(v); }
    // False (or ReadOnly) disables the boxes.
    bool Editable() const { return FEditable; }
    void SetEditable(bool v) { FEditable = v; }
    bool Required() const { return FRequired; }
    void SetRequired(bool v) { FRequired = v; }
    const std::string& FriendlyName() const { return FFriendlyName; }
    void SetFriendlyName(std::string v) { FFriendlyName = std::move(v); }
    // Index of the box whose click raised the last check-click callback; -1
    // for none.
    int CheckClick() const { return FCheckClick; }
    // The field beside the state that names the clicked box for the
    // check-click callback: the HTML name + "CLICK".
    std::string ClickFieldName() const { return HTMLName() + "CLICK"; }

    TIWAsyncCheckClick OnAsyncCheckClick;

    void CheckAll();
    void UnCheckAll() { FSelected.clear(); }
    void AsyncUpdate() { Invalidate(); }
    // At least as many flags as items, and every flag set.
    bool AllChecked() const;

    // "0,2,": the checked indexes, each followed by a comma, and nothing
    // else. Parsed strictly: each index an item, none twice; anything else
    // is refused (EIWInvalidValue) and changes nothing.
    void SetValue(const std::string& AValue) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    // A sunken frame and the text.
    void IWPaint() override;

protected:
    bool BoxesEnabled() const { return FEditable && !ReadOnly() && Enabled(); }
    // The label and the title of the check-all box as it stands now.
    std::string CheckAllLabel() const;
    std::string CheckAllHint() const;
    // The check-all script (first in the markup).
    std::string CheckAllScript(bool withAsync) const;
    // The check-all box line.
    std::string CheckAllHTML(bool withTabIndex) const;
    // The boxes of the items; `async` for the reply's refill.
    virtual std::string ItemsHTML(bool async) const = 0;
    virtual std::string_view ContainerId() const = 0;
    virtual std::string_view TypeName() const = 0;
    // The statement that registers the change and posts, for UpdateList.
    std::string ChangedControl() const;
    // UpdateList's end: the clicked box's index in the click field while the
    // callback takes the form's fields, then the field emptied again.
    std::string AsyncCheckCall() const;
    // The hidden click field.
    std::string ClickFieldHTML() const;
    void RegisterCheckCallbacks(TIWBaseHTMLComponentContext& AContext, bool withCheckAll);

    std::unique_ptr<TStringList> FItems;
    std::vector<bool> FSelected;
    int FCheckClick = -1;
    bool FCheckAllBox = false;
    TQorHelpTypes FCheckAllHelp = htNone;
    std::string FCheckAllText = "Check All";
    std::string FUnCheckAllText = "UnCheck All";
    bool FEditable = true;
    bool FRequired = false;
    std::string FFriendlyName;
};

// The drop-down check list.
class TQorCheckList : public TQorCheckListBase {
public:
    TQorCheckList();

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    TColor FocusColor() const { return FFocusColor; }
    void SetFocusColor(TColor v) { FFocusColor = v; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool v);
    TIWFont& DropDownFont() { return *FDropDownFont; }
    void SetDropDownFont(const TIWFont& v) { FDropDownFont->Assign(v); }
    TColor PopUpColor() const { return FPopUpColor; }
    void SetPopUpColor(TColor v) { FPopUpColor = v; }
    TColor PopUpColorTo() const { return FPopUpColorTo; }
    void SetPopUpColorTo(TColor v) { FPopUpColorTo = v; }
    TQorGradientDirection PopUpColorGradientDirection() const { return FPopUpDirection; }
    void SetPopUpColorGradientDirection(TQorGradientDirection v) { FPopUpDirection = v; }
    int PopUpHeight() const { return FPopUpHeight; }
    void SetPopUpHeight(int v) { FPopUpHeight = v; }
    int PopUpWidth() const { return FPopUpWidth; }
    void SetPopUpWidth(int v) { FPopUpWidth = v; }
    bool SelectAll() const { return FSelectAll; }
    void SetSelectAll(bool v) { FSelectAll = v; }
    bool AdvanceOnReturn() const { return FAdvanceOnReturn; }
    void SetAdvanceOnReturn(bool v) { FAdvanceOnReturn = v; }
    bool SubmitOnReturn() const { return FSubmitOnReturn; }
    void SetSubmitOnReturn(bool v) { FSubmitOnReturn = v; }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    // The frame (a plain one when Flat), the text aligned, and the
    // drop-down arrow at the right.
    void IWPaint() override;

protected:
    std::string ItemsHTML(bool async) const override;
    std::string_view ContainerId() const override { return "checklistCB"; }
    std::string_view TypeName() const override { return "TQORCHECKLIST"; }

private:
    TAlignment FAlignment = taLeftJustify;
    TColor FBorderColor = clBlack;
    int FBorderWidth = 1;
    TColor FColor = clWindow;
    TColor FFocusColor = clWindow;
    bool FFlat = false;
    std::unique_ptr<TIWFont> FDropDownFont;
    TColor FPopUpColor = clWhite;
    TColor FPopUpColorTo = clNone;
    TQorGradientDirection FPopUpDirection = gdHorizontal;
    int FPopUpHeight = 0, FPopUpWidth = 0;
    bool FSelectAll = false, FAdvanceOnReturn = false, FSubmitOnReturn = false;
};

// The check list box.
class TQorCheckListBox : public TQorCheckListBase {
public:
    TQorCheckListBox();

    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v) { FBorderColor = v; }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int v) { FBorderWidth = v; }
    TColor BGColorTo() const { return FBGColorTo; }
    void SetBGColorTo(TColor v) { FBGColorTo = v; }
    TQorGradientDirection BGColorGradientDirection() const { return FBGDirection; }
    void SetBGColorGradientDirection(TQorGradientDirection v) { FBGDirection = v; }
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int v) { FTabOrder = v; }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;

protected:
    std::string ItemsHTML(bool async) const override;
    std::string_view ContainerId() const override { return "checklist"; }
    std::string_view TypeName() const override { return "TQORCHECKLISTBOX"; }

private:
    TColor FBorderColor = clBlack;
    int FBorderWidth = 1;
    TColor FBGColorTo = clNone;
    TQorGradientDirection FBGDirection = gdHorizontal;
    int FTabOrder = 0;
};

}  // namespace qor
