#pragma once
// A modal dialog over the page: an overlay, a box with a caption bar, notes,
// an optional input field, password field or check box, an optional region
// of the page moved into the box, an expandable detail text, common and
// custom buttons and a verification check box. A button click reaches the
// server by full submit (OnButtonClick) or callback (OnAsyncButtonClick);
// the handler decides whether the dialog closes.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/Common.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWControl.h"

namespace qor {

// The dialog's enumerations live apart: other families use the same
// member names.
namespace msgdlg {

enum TIWInputType : std::uint8_t { itNone, itCheck, itString, itInteger, itLogin, itPassword };
enum TIWPosition : std::uint8_t {
    pCentered,
    pTopLeft,
    pTopCenter,
    pTopRight,
    pMidLeft,
    pMidRight,
    pBottomLeft,
    pBottomCenter,
    pBottomRight
};
enum TIWPositionType : std::uint8_t { ptDefault, ptAtControl, ptAbsolute };
enum TIWCommonButton : std::uint8_t { cbOK, cbYes, cbNo, cbCancel, cbRetry, cbClose };

// A set of common buttons, one bit per member in enumeration order.
class TIWCommonButtons {
public:
    constexpr TIWCommonButtons() = default;
    constexpr TIWCommonButtons(std::initializer_list<TIWCommonButton> buttons) {
        for (TIWCommonButton b : buttons) bits_ |= Bit(b);
    }
    constexpr bool Contains(TIWCommonButton b) const { return (bits_ & Bit(b)) != 0; }
    constexpr void Include(TIWCommonButton b) { bits_ |= Bit(b); }
    constexpr void Exclude(TIWCommonButton b) { bits_ &= static_cast<std::uint8_t>(~Bit(b)); }
    constexpr std::uint8_t Bits() const { return bits_; }
    constexpr bool operator==(const TIWCommonButtons&) const = default;

private:
    static constexpr std::uint8_t Bit(TIWCommonButton b) { return static_cast<std::uint8_t>(1u << b); }
    std::uint8_t bits_ = 0;
};

}  // namespace msgdlg

using msgdlg::TIWCommonButton;
using msgdlg::TIWCommonButtons;
using msgdlg::TIWInputType;
using msgdlg::TIWPosition;
using msgdlg::TIWPositionType;

// Index a button posts and its events receive: the common buttons 0 to 5
// (OK, Yes, No, Cancel, Close, Retry: Close before Retry), custom button i
// kCustomButtonBase + i.
inline constexpr int kCustomButtonBase = 100;
int CommonButtonIndex(TIWCommonButton button);

// Allow enters as true; a handler sets it false to keep the dialog open.
using TIWButtonClickEvent = std::function<void(TIWControl& Sender, int ButtonIndex, const std::string& InputString,
                                               const std::string& InputPassword, bool InputCheck, bool& Allow)>;
using TIWAsyncButtonClickEvent =
    std::function<void(TIWControl& Sender, TStringList& EventParams, int ButtonIndex, const std::string& InputString,
                       const std::string& InputPassword, bool InputCheck, bool& Allow)>;

class TQorAdvMessageDialog : public TIWControl {
public:
    // The design view (see the panels' design file).
    void IWPaint() override;
    // Overlay opacity in tenths.
    static constexpr int kMaxOverlayOpacity = 10;

    TQorAdvMessageDialog();
    ~TQorAdvMessageDialog() override;

    // What a form designer puts into a new dialog; a dialog made in code
    // keeps its texts empty.
    void SetDesignDefaults();
    // After the page is built: the page renders invisible controls, so an
    // invisible content region is still written into it.
    void Loaded();

    TColor BGColor() const { return FBGColor; }
    void SetBGColor(TColor v) { FBGColor = v; }
    TColor BGColorTo() const { return FBGColorTo; }
    void SetBGColorTo(TColor v) { FBGColorTo = v; }
    TQorGradientDirection BGGradientDirection() const { return FBGGradientDirection; }
    void SetBGGradientDirection(TQorGradientDirection v) { FBGGradientDirection = v; }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v) { FBorderColor = v; }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int v) { FBorderWidth = v; }
    TColor ButtonBarBGColor() const { return FButtonBarBGColor; }
    void SetButtonBarBGColor(TColor v) { FButtonBarBGColor = v; }
    TColor ButtonBarBGColorTo() const { return FButtonBarBGColorTo; }
    void SetButtonBarBGColorTo(TColor v) { FButtonBarBGColorTo = v; }
    TColor ButtonBarBorderColor() const { return FButtonBarBorderColor; }
    void SetButtonBarBorderColor(TColor v) { FButtonBarBorderColor = v; }
    TIWFont& ButtonBarFont() { return *FButtonBarFont; }
    const TIWFont& ButtonBarFont() const { return *FButtonBarFont; }
    void SetButtonBarFont(const TIWFont& v) { FButtonBarFont->Assign(v); }
    TQorGradientDirection ButtonBarGradientDirection() const { return FButtonBarGradientDirection; }
    void SetButtonBarGradientDirection(TQorGradientDirection v) { FButtonBarGradientDirection = v; }
    // HTML.
    const std::string& Caption() const { return FCaption; }
    void SetCaption(std::string v) { SetString(FCaption, std::move(v)); }
    TColor CaptionBGColor() const { return FCaptionBGColor; }
    void SetCaptionBGColor(TColor v) { FCaptionBGColor = v; }
    TColor CaptionBGColorTo() const { return FCaptionBGColorTo; }
    void SetCaptionBGColorTo(TColor v) { FCaptionBGColorTo = v; }
    TColor CaptionBorderColor() const { return FCaptionBorderColor; }
    void SetCaptionBorderColor(TColor v) { FCaptionBorderColor = v; }
    TIWFont& CaptionFont() { return *FCaptionFont; }
    const TIWFont& CaptionFont() const { return *FCaptionFont; }
    void SetCaptionFont(const TIWFont& v) { FCaptionFont->Assign(v); }
    TQorGradientDirection CaptionGradientDirection() const { return FCaptionGradientDirection; }
    void SetCaptionGradientDirection(TQorGradientDirection v) { FCaptionGradientDirection = v; }
    TColor CloseButtonColor() const { return FCloseButtonColor; }
    void SetCloseButtonColor(TColor v) { FCloseButtonColor = v; }
    const std::string& CloseButtonHint() const { return FCloseButtonHint; }
    void SetCloseButtonHint(std::string v) { SetString(FCloseButtonHint, std::move(v)); }
    const std::string& CollapseControlHint() const { return FCollapseControlHint; }
    void SetCollapseControlHint(std::string v) { SetString(FCollapseControlHint, std::move(v)); }
    // HTML.
    const std::string& CollapseControlText() const { return FCollapseControlText; }
    void SetCollapseControlText(std::string v) { SetString(FCollapseControlText, std::move(v)); }
    TIWCommonButtons CommonButtons() const { return FCommonButtons; }
    void SetCommonButtons(TIWCommonButtons v);
    // A region of the page shown inside the dialog (not owned). The dialog
    // moves it while it renders and gives back its place and visibility
    // when another region, or none, is set.
    TIWControl* ContentRegion() const;
    void SetContentRegion(TIWControl* v);
    // Captions of further buttons; their text is escaped when written.
    TStringList& CustomButtons() { return *FCustomButtons; }
    const TStringList& CustomButtons() const { return *FCustomButtons; }
    void SetCustomButtons(const TStringList& v);
    int DefaultButton() const { return FDefaultButton; }
    void SetDefaultButton(int v) { SetInt(FDefaultButton, v); }
    bool EnableDragging() const { return FEnableDragging; }
    void SetEnableDragging(bool v) { SetBool(FEnableDragging, v); }
    // Grey placeholder text of the input field.
    const std::string& EmptyText() const { return FEmptyText; }
    void SetEmptyText(std::string v) { SetString(FEmptyText, std::move(v)); }
    const std::string& ExpandControlHint() const { return FExpandControlHint; }
    void SetExpandControlHint(std::string v) { SetString(FExpandControlHint, std::move(v)); }
    // HTML.
    const std::string& ExpandControlText() const { return FExpandControlText; }
    void SetExpandControlText(std::string v) { SetString(FExpandControlText, std::move(v)); }
    // HTML; the detail controls appear only when it is not empty.
    const std::string& ExpandedText() const { return FExpandedText; }
    void SetExpandedText(std::string v) { SetString(FExpandedText, std::move(v)); }
    // Font (of the content area) is the control's own.
    bool InputCheck() const { return FInputCheck; }
    void SetInputCheck(bool v) { SetBool(FInputCheck, v); }
    // Text of the input field (the login name for itLogin); as posted by
    // the browser, so escaped wherever it is written.
    const std::string& InputString() const { return FInputString; }
    void SetInputString(std::string v) { SetString(FInputString, std::move(v)); }
    // Posted password; never written back into the page.
    const std::string& InputPassword() const { return FInputPassword; }
    void ClearInputPassword();
    TIWInputType InputType() const { return FInputType; }
    void SetInputType(TIWInputType v);
    // HTML.
    const std::string& Notes() const { return FNotes; }
    void SetNotes(std::string v) { SetString(FNotes, std::move(v)); }
    TColor OverlayColor() const { return FOverlayColor; }
    void SetOverlayColor(TColor v) { FOverlayColor = v; }
    int OverlayOpacity() const { return FOverlayOpacity; }
    // Values outside 0 to kMaxOverlayOpacity are ignored.
    void SetOverlayOpacity(int v);
    TIWPosition Position() const { return FPosition; }
    void SetPosition(TIWPosition v) { FPosition = v; }
    // The control beside which the dialog opens with ptAtControl (not owned).
    TIWControl* PositionControl() const;
    void SetPositionControl(TIWControl* v);
    int PositionLeft() const { return FPositionLeft; }
    void SetPositionLeft(int v) { FPositionLeft = v; }
    int PositionTop() const { return FPositionTop; }
    void SetPositionTop(int v) { FPositionTop = v; }
    TIWPositionType PositionType() const { return FPositionType; }
    void SetPositionType(TIWPositionType v) { FPositionType = v; }
    int RoundedBorderRadius() const { return FRoundedBorderRadius; }
    void SetRoundedBorderRadius(int v) { FRoundedBorderRadius = v; }
    bool ShowCloseButton() const { return FShowCloseButton; }
    void SetShowCloseButton(bool v) { SetBool(FShowCloseButton, v); }
    bool ShowShadow() const { return FShowShadow; }
    void SetShowShadow(bool v) { FShowShadow = v; }
    bool ShowVerificationCheckBox() const { return FShowVerificationCheckBox; }
    void SetShowVerificationCheckBox(bool v) { SetBool(FShowVerificationCheckBox, v); }
    bool VerificationCheckBoxChecked() const { return FVerificationCheckBoxChecked; }
    void SetVerificationCheckBoxChecked(bool v) { SetBool(FVerificationCheckBoxChecked, v); }
    // HTML.
    const std::string& VerificationText() const { return FVerificationText; }
    void SetVerificationText(std::string v) { SetString(FVerificationText, std::move(v)); }

    TIWButtonClickEvent OnButtonClick;
    TIWAsyncButtonClickEvent OnAsyncButtonClick;

    // Opens the dialog with the next rendering: the next page, or the reply
    // of the callback under way.
    void Show();
    void ShowAsync() { Show(); }
    // Whether the next rendering opens the dialog.
    bool ShowDialog() const { return FShowDialog; }
    // The last button index the browser posted; -1 before any.
    int ButtonIndex() const { return FButtonIndex; }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    // The posted state of a click or of a hide; parsed strictly, applied
    // only when all of it is valid.
    void SetValue(const std::string& AValue) override;
    void Submit(const std::string& AValue) override;

    // The dialog body both renderings write (exposed for tests).
    std::string DialogBody() const;

private:
    void DoOnAsyncButtonClick(TStringList& EventParams);
    bool ButtonShown(int index) const;
    std::string Script(const std::string& asyncCall, const std::string& submitCall);
    std::string StyleSheet(TIWBaseHTMLComponentContext& AContext) const;
    std::string InputFields() const;
    std::string ButtonBar() const;
    // The region and anchor while they are still controls of the page.
    TIWControl* LiveControl(TIWControl* c) const;
    // Moves the region to (pos, pos), shown while the dialog is.
    void PlaceRegion(TIWControl* region, int pos);
    void ReturnRegion();
    void SetString(std::string& field, std::string v);
    void SetBool(bool& field, bool v);
    void SetInt(int& field, int v);

    TColor FBGColor = clWhite;
    TColor FBGColorTo = clNone;
    TQorGradientDirection FBGGradientDirection = gdVertical;
    TColor FBorderColor = clBlack;
    int FBorderWidth = 2;
    TColor FButtonBarBGColor = 0xF0F0F0;
    TColor FButtonBarBGColorTo = clNone;
    TColor FButtonBarBorderColor = 0xDFDFDF;
    std::unique_ptr<TIWFont> FButtonBarFont;
    TQorGradientDirection FButtonBarGradientDirection = gdVertical;
    std::string FCaption;
    TColor FCaptionBGColor = 0xFCFCFC;
    TColor FCaptionBGColorTo = 0xEDEDED;
    TColor FCaptionBorderColor = 0x7A7A7A;
    std::unique_ptr<TIWFont> FCaptionFont;
    TQorGradientDirection FCaptionGradientDirection = gdVertical;
    TColor FCloseButtonColor = clBlack;
    std::string FCloseButtonHint;
    std::string FCollapseControlHint = "Show details";
    std::string FCollapseControlText = "Show details";
    TIWCommonButtons FCommonButtons{msgdlg::cbOK};
    TIWControl* FContentRegion = nullptr;
    std::unique_ptr<TStringList> FCustomButtons;
    int FDefaultButton = 0;
    bool FEnableDragging = true;
    std::string FEmptyText;
    std::string FExpandControlHint;
    std::string FExpandControlText;
    std::string FExpandedText;
    bool FInputCheck = false;
    std::string FInputString;
    std::string FInputPassword;
    TIWInputType FInputType = msgdlg::itNone;
    std::string FNotes;
    TColor FOverlayColor = clBlack;
    int FOverlayOpacity = 2;
    TIWPosition FPosition = msgdlg::pCentered;
    TIWControl* FPositionControl = nullptr;
    int FPositionLeft = 0;
    int FPositionTop = 0;
    TIWPositionType FPositionType = msgdlg::ptDefault;
    int FRoundedBorderRadius = 8;
    bool FShowCloseButton = true;
    bool FShowShadow = true;
    bool FShowVerificationCheckBox = false;
    bool FVerificationCheckBoxChecked = false;
    std::string FVerificationText;

    bool FShowDialog = false;
    int FButtonIndex = -1;
    // A click state arrived with the request under way; the click event
    // fires only then.
    bool FClickPosted = false;
    // Where the borrowed content region stood before the dialog moved it.
    struct TRegionPlace {
        int Left = 0, Top = 0;
        bool Visible = true;
    } FRegionPlace;
};

}  // namespace qor
