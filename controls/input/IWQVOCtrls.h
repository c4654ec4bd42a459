#pragma once
// Small page controls of the input family: the client-code control, which
// places a block of script, style sheet or raw markup into the page, on the
// base of controls without a visible body of their own; and the controls
// whose captions and items are the page author's HTML (label, list, check
// box, radio group).

#include <memory>
#include <string>

#include "foundation/IWPicCntnr.h"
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

private:
    TIWHTMLPictureCache FPictureCache;
    bool FDesignFrame = false;
};

// A label whose text is HTML. A click can call the page back (OnAsyncClick,
// the framework label's); the label itself never submits.
class TQorHTMLLabel : public TQorHTMLDesignView<TIWCustomLabel, true> {
public:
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
    TQorHTMLRadioGroup();
};

}  // namespace qor
