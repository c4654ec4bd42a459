#pragma once
// Small page controls of the input family: the client-code control, which
// places a block of script, style sheet or raw markup into the page, on the
// base of controls without a visible body of their own; and the controls
// whose captions and items are the page author's HTML (label, list, check
// box, radio group).

#include <memory>
#include <string>

#include "controls/input/EditBase.h"
#include "foundation/HTMLPicture.h"
#include "platform/graphics/PaintCanvas.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWCompCheckbox.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompRadioGroup.h"
#include "platform/web/IWControl.h"

namespace qor {

// A page control with no visible body: in a form designer it shows as a
// small box with a caption, never larger than kMaxSize either way.
class TQorNVControl : public TIWControl {
public:
    // The design view (see the input controls' design file).
    void IWPaint() override;
    static constexpr int kMaxSize = 29;

    TQorNVControl();

    // The framework control's bounds, then width and height capped.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    // The design-view caption.
    const std::string& Caption() const { return FCaption; }

protected:
    std::string FCaption;
};

enum TCodeType { ctScript, ctCSS, ctRaw };

// Writes the lines of Code into the page as they stand: in a SCRIPT element
// (ctScript), a STYLE element of type "text/css" (ctCSS) or a DIV (ctRaw),
// each line followed by CR LF. Code is the page author's text, never input.
class TQorClientCode : public TQorNVControl {
public:
    TQorClientCode();

    TStringList& Code() { return *FCode; }
    const TStringList& Code() const { return *FCode; }
    // Copies the given lines.
    void SetCode(const TStringList& Value) { FCode->Assign(Value); }
    TCodeType CodeType() const { return FCodeType; }
    void SetCodeType(TCodeType Value);

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;

private:
    std::unique_ptr<TStringList> FCode;
    TCodeType FCodeType = ctScript;
};

// ---------------------------------------------------------------------------
// HTML-formatted controls. Captions and items are the page author's HTML and
// go into the page as they stand; what the browser posts back (the check
// state, the chosen item) is parsed strictly by the framework's controls.

// What the four share for the form designer: the folder of pictures named in
// their HTML and whether pictures load while designing, both kept on the
// control's picture cache, and the dotted frame a designer draws. Nothing
// here takes part in serving pages.
template <class Base, bool InvalidateOnDesignLive>
class TQorHTMLDesignView : public Base {
public:
    TQorHTMLDesignView() { FPictureCache.SetDesignLive(true); }

    const std::string& BaseDir() const { return FPictureCache.BaseDir(); }
    void SetBaseDir(std::string Value) { FPictureCache.SetBaseDir(std::move(Value)); }
    bool DesignLive() const { return FPictureCache.DesignLive(); }
    void SetDesignLive(bool Value) {
        FPictureCache.SetDesignLive(Value);
        if constexpr (InvalidateOnDesignLive) this->Invalidate();
    }
    bool DesignFrame() const { return FDesignFrame; }
    void SetDesignFrame(bool Value) { FDesignFrame = Value; }
    TIWHTMLPictureCache& PictureCache() { return FPictureCache; }

protected:
    // The design view's dotted frame, when DesignFrame.
    void PaintDesignFrameIfSet() {
        TPaintCanvas* c = this->Canvas();
        if (!c || !FDesignFrame) return;
        c->Brush.Style = TBrushStyle::bsClear;
        c->Pen = {clBlack, 1, TPenStyle::psDot};
        c->Rectangle(0, 0, this->Width(), this->Height());
    }

private:
    TIWHTMLPictureCache FPictureCache;
    bool FDesignFrame = false;
};

// A label whose text is HTML. A click can call the page back (OnAsyncClick,
// the framework label's); the label itself never submits.
class TQorHTMLLabel : public TQorHTMLDesignView<TIWCustomLabel, true> {
public:
    // The design view: the HTML by the formatted-text painter.
    void IWPaint() override;
    TQorHTMLLabel();

    // Also becomes the caption; a page may set the caption directly too.
    const std::string& HTMLText() const { return FHTMLText; }
    void SetHTMLText(std::string Value);
    // The text a designer paints.
    virtual std::string GetDisplText() const { return Caption(); }

protected:
    std::string_view AsyncTypeName() const override { return "TQORHTMLLABEL"; }

private:
    std::string FHTMLText;
};

// A bulleted (UL) or numbered (OL) list whose items are HTML.
class TQorHTMLList : public TQorHTMLDesignView<TIWStdControl, false> {
public:
    // The design view: the HTML by the formatted-text painter.
    void IWPaint() override;
    TQorHTMLList();

    TStringList& Items() { return FItems; }
    const TStringList& Items() const { return FItems; }
    // Copies the given lines.
    void SetItems(const TStringList& Value) { FItems.Assign(Value); }
    bool Numbered() const { return FNumbered; }
    void SetNumbered(bool Value);

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;

    // The list element with its items, as the DIV holds it.
    std::string ListHTML() const;

private:
    TStringList FItems;
    bool FNumbered = false;
};

// The framework's check box with an HTML caption.
class TQorHTMLCheckBox : public TQorHTMLDesignView<TIWCustomCheckBox, true> {
public:
    // The design view: the HTML by the formatted-text painter.
    void IWPaint() override;
    TQorHTMLCheckBox();

    // Also becomes the caption.
    const std::string& HTMLText() const { return FHTMLText; }
    void SetHTMLText(std::string Value);

protected:
    std::string_view AsyncTypeName() const override { return "TQORHTMLCHECKBOX"; }

private:
    std::string FHTMLText;
};

// The framework's radio group with HTML items.
class TQorHTMLRadioGroup : public TQorHTMLDesignView<TIWRadioGroup, false> {
public:
    // The design view: the HTML by the formatted-text painter.
    void IWPaint() override;
    TQorHTMLRadioGroup();
};

// ---------------------------------------------------------------------------
// Advanced edits. Their client half is "/js/QVOAE.js". The browser filters
// keys as a convenience; what comes back is parsed again on the server.

// Key filters; the ordinal is what the browser script receives.
enum TQorAdvEditType { etString, etNumeric, etFloat, etUppercase, etMixedCase, etLowerCase, etHex };

inline constexpr const char* kAdvEditScriptPath = "/js/QVOAE.js";
// Serves "/js/QVOAE.js" (once; called at start-up).
void RegisterAdvEditScripts();

// A single-line input with a key filter by edit type, a focus colour, an
// optional flat border, focus movement on Return and the arrow keys and
// submit on Return.
class TQorAdvEdit : public TQorEditBase {
public:
    TQorAdvEdit();

    TQorAdvEditType EditType() const { return FEditType; }
    void SetEditType(TQorAdvEditType Value) { FEditType = Value; }
    // The numeric and decimal types take a leading minus sign.
    bool Signed() const { return FSigned; }
    void SetSigned(bool Value) { FSigned = Value; }
    char DecimalPoint() const { return FDecimalPoint; }
    void SetDecimalPoint(char Value) { FDecimalPoint = Value; }
    bool AdvanceOnReturn() const { return FAdvanceOnReturn; }
    void SetAdvanceOnReturn(bool Value) { FAdvanceOnReturn = Value; }
    bool AdvanceOnUpDown() const { return FAdvanceOnUpDown; }
    void SetAdvanceOnUpDown(bool Value) { FAdvanceOnUpDown = Value; }
    bool SubmitOnReturn() const { return FSubmitOnReturn; }
    void SetSubmitOnReturn(bool Value) { FSubmitOnReturn = Value; }
    bool SelectAll() const { return FSelectAll; }
    void SetSelectAll(bool Value) { FSelectAll = Value; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value) { Change(FFlat, Value); }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value) { Change(FBorderWidth, Value); }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value) { Change(FBorderColor, Value); }
    TColor FocusColor() const { return FFocusColor; }
    void SetFocusColor(TColor Value) { FFocusColor = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { Change(FColor, Value); }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { Change(FAlignment, Value); }

    // The design view: the box, the text aligned (the picker adds its button).
    void IWPaint() override;
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    // The numeric, decimal and hexadecimal types take only text of their
    // kind (or nothing); any other text is rejected and the old one kept.
    void SetValue(const std::string& AValue) override;

    // The plain advanced edit takes Return for itself.
    bool KeepsReturnSubmit() const override { return false; }

    // The key-event scripts of the input, as the page hooks them.
    std::string KeyPressScript(TIWBaseHTMLComponentContext& AContext) const;
    std::string KeyUpScript(TIWBaseHTMLComponentContext& AContext) const;
    std::string KeyDownScript(TIWBaseHTMLComponentContext& AContext) const;

protected:
    // The input with what the advanced and lookup edits share; Lookup
    // sizes it as the lookup edit does.
    std::unique_ptr<TIWHTMLTag> NewInput(TIWBaseHTMLComponentContext& AContext, bool Lookup) const;
    // Read-only label mode: not editable, shown as a label.
    bool LabelMode() const { return !Editable() && NonEditableAsLabel(); }
    // The text the label shows ("*" per character for a password).
    std::string LabelCaption() const;
    std::string FocusScript() const;
    std::string BlurScript() const;

private:
    TQorAdvEditType FEditType = etString;
    bool FSigned = false;
    char FDecimalPoint = ',';
    bool FAdvanceOnReturn = false, FAdvanceOnUpDown = false, FSubmitOnReturn = false;
    bool FSelectAll = false, FFlat = false;
    int FBorderWidth = 1;
    TColor FBorderColor = clBlack;
    TColor FFocusColor = clNone;
    TColor FColor = clNone;
    TAlignment FAlignment = taLeftJustify;
};

// An advanced edit that completes the typed text from its lookup items.
class TQorAdvLUEdit : public TQorAdvEdit {
public:
    TQorAdvLUEdit();

    TStringList& LookupItems() { return FLookupItems; }
    const TStringList& LookupItems() const { return FLookupItems; }
    void SetLookupItems(const TStringList& Value) { FLookupItems.Assign(Value); }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    // Derived edits keep the framework's Return-key submit.
    bool KeepsReturnSubmit() const override { return true; }

private:
    TStringList FLookupItems;
    bool FCaseSensitive = true;
};

// The framework's edit with a browser-side check of the e-mail address when
// the field is left.
class TQorEmailEdit : public TQorEditBase {
public:
    TQorEmailEdit();

    const std::string& ErrorMessage() const { return FErrorMessage; }
    void SetErrorMessage(std::string Value) { FErrorMessage = std::move(Value); }
    // Only warn: the focus stays where the user put it.
    bool WarnOnly() const { return FWarnOnly; }
    void SetWarnOnly(bool Value) { FWarnOnly = Value; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value) { Change(FFlat, Value); }

    void IWPaint() override;
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;

private:
    std::string FErrorMessage = "Please enter a valid e-mail address.";
    bool FWarnOnly = false;
    bool FFlat = false;
};

// A file-selection input. A file posted with a full submit is stored in the
// session's cache folder under a name of our own while OnFileUploaded runs,
// and removed afterwards unless KeepFile is set; the browser's file name is
// kept only as text. One file is taken per request, and none while the
// cache files of every session together are at the controller's quota.
class TQorFilePicker : public TQorEditBase {
public:
    // Largest file taken by default.
    static constexpr std::size_t kDefaultMaxFileSize = 4u << 20;

    TQorFilePicker();

    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value) { Change(FBorderColor, Value); }
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value) { Change(FFlat, Value); }
    // Files larger than this are refused with the page's error.
    std::size_t MaxFileSize() const { return FMaxFileSize; }
    void SetMaxFileSize(std::size_t Value) { FMaxFileSize = Value; }
    // The stored file stays after OnFileUploaded (until the session ends or
    // its cache drops it); else it goes once the event has run.
    bool KeepFile() const { return FKeepFile; }
    void SetKeepFile(bool Value) { FKeepFile = Value; }

    // The last file taken: the browser's name for it (text only), its size
    // and where it is stored (empty once it was removed, and until a file
    // comes).
    const std::string& FileName() const { return Text(); }
    std::size_t FileSize() const { return FFileSize; }
    const std::string& StoredPath() const { return FStoredPath; }

    // Fires after a file was stored.
    TIWNotifyEvent OnFileUploaded;

    void IWPaint() override;
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    // Takes the file posted by this input, if any; other posts change
    // nothing.
    void SetValue(const std::string& AValue) override;

private:
    std::string TooLargeMessage() const;

    TColor FBorderColor = clBlack;
    bool FFlat = false;
    std::size_t FMaxFileSize = kDefaultMaxFileSize;
    bool FKeepFile = false;
    std::size_t FFileSize = 0;
    std::string FStoredPath;
};

// ---------------------------------------------------------------------------
// Clock and protected e-mail label.

// A label showing the browser's time of day, updated twice a second.
class TQorClock : public TIWCustomLabel {
public:
    // The design view (see the input controls' design file).
    void IWPaint() override;
    TQorClock();
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
};

// A link to an e-mail address that the page's script makes from the
// address's parts, so that the markup holds neither the address nor the
// mail scheme.
class TQorNoSpamEmailLabel : public TIWStdControl {
public:
    TQorNoSpamEmailLabel();

    const std::string& Email() const { return FEmail; }
    void SetEmail(std::string Value);
    const std::string& Text() const { return FText; }
    void SetText(std::string Value);
    const std::string& Subject() const { return FSubject; }
    void SetSubject(std::string Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    // The design view: the link text centred.
    void IWPaint() override;

private:
    std::string FEmail = "name@example.com";
    std::string FText = "email";
    std::string FSubject;
    TAlignment FAlignment = taLeftJustify;
    TColor FColor = clNone;
};

}  // namespace qor
