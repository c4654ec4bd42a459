#pragma once
// A rich-text editor that runs in the browser: an editable frame under a
// toolbar of formatting buttons and a row of lists (paragraph style, font
// name, size, colour, background). The edited HTML comes back in a hidden
// field and becomes Lines.
#include <array>
#include <memory>
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/web/IWCompBase.h"

namespace qor {

namespace htmledit {
enum TQorScrollType { stAuto, stShow, stHidden };

// The editor's buttons in declared order; New has no toolbar button.
enum TQorHTMLEdButton {
    hbBold,
    hbItalic,
    hbUnderline,
    hbStrike,
    hbSubscript,
    hbSuperscript,
    hbLeft,
    hbCenter,
    hbRight,
    hbUnorderedList,
    hbOrderedList,
    hbIndent,
    hbUnindent,
    hbCut,
    hbCopy,
    hbPaste,
    hbNew,
    hbLink,
    hbInsertImage,
    hbInsertHorizontalRule
};
inline constexpr int kHTMLEdButtonCount = hbInsertHorizontalRule + 1;
}  // namespace htmledit

// One flag per button, all on at creation.
class TQorHTMLEdGlyphs {
public:
    bool Button(htmledit::TQorHTMLEdButton B) const { return FFlags[B]; }
    void SetButton(htmledit::TQorHTMLEdButton B, bool Value) { FFlags[B] = Value; }
    void Assign(const TQorHTMLEdGlyphs& Source) { FFlags = Source.FFlags; }

private:
    std::array<bool, htmledit::kHTMLEdButtonCount> FFlags = [] {
        std::array<bool, htmledit::kHTMLEdButtonCount> a{};
        a.fill(true);
        return a;
    }();
};

// One hint per button; stored with double quotes as "&quot;".
class TQorHTMLEdHints {
public:
    TQorHTMLEdHints();
    const std::string& Hint(htmledit::TQorHTMLEdButton B) const { return FHints[B]; }
    void SetHint(htmledit::TQorHTMLEdButton B, std::string_view Value);
    void Assign(const TQorHTMLEdHints& Source) { FHints = Source.FHints; }

private:
    std::array<std::string, htmledit::kHTMLEdButtonCount> FHints;
};

class TQorComboboxes {
public:
    bool BackColors() const { return FBackColors; }
    void SetBackColors(bool v) { FBackColors = v; }
    bool Paragraph() const { return FParagraph; }
    void SetParagraph(bool v) { FParagraph = v; }
    bool FontNames() const { return FFontNames; }
    void SetFontNames(bool v) { FFontNames = v; }
    bool FontSizes() const { return FFontSizes; }
    void SetFontSizes(bool v) { FFontSizes = v; }
    bool FontColors() const { return FFontColors; }
    void SetFontColors(bool v) { FFontColors = v; }
    void Assign(const TQorComboboxes& Source) { *this = Source; }

private:
    bool FBackColors = true, FParagraph = true, FFontNames = true, FFontSizes = true, FFontColors = true;
};

class TQorCustomHTMLEdit : public TIWStdControl {
public:
    TQorCustomHTMLEdit();
    ~TQorCustomHTMLEdit() override;

    // clNone writes no background.
    TColor BackgroundColor() const { return FBackground; }
    void SetBackgroundColor(TColor Value);
    TQorComboboxes& ComboBoxes() { return FComboboxes; }
    void SetComboBoxes(const TQorComboboxes& Value) { FComboboxes.Assign(Value); }
    bool ContentEditable() const { return FContentEditable; }
    void SetContentEditable(bool Value) { FContentEditable = Value; }
    TStringList& FontList() { return FFontList; }
    void SetFontList(const TStringList& Value) { FFontList.Assign(Value); }
    TQorHTMLEdGlyphs& Glyphs() { return FGlyphs; }
    void SetGlyphs(const TQorHTMLEdGlyphs& Value) { FGlyphs.Assign(Value); }
    TQorHTMLEdHints& Hints() { return FHints; }
    void SetHints(const TQorHTMLEdHints& Value) { FHints.Assign(Value); }
    // The edited HTML, one text line per entry.
    TStringList& Lines() { return FLines; }
    const TStringList& Lines() const { return FLines; }
    void SetLines(const TStringList& Value);
    bool ShowToolBar() const { return FShowToolBar; }
    void SetShowToolBar(bool Value);
    bool ShowComboBoxes() const { return FShowComboboxes; }
    void SetShowComboBoxes(bool Value);
    htmledit::TQorScrollType Scroll() const { return FScroll; }
    void SetScroll(htmledit::TQorScrollType Value) { FScroll = Value; }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    void SetValue(const std::string& AValue) override;
    // The places of the toolbar and the lists, then the lines.
    void IWPaint() override;

    // The hidden field's start-up value: each line escaped for a script
    // string, "<BR>" after a line that ends no block of its own.
    std::string StartupValue() const;
    // The markup inside the editor's DIV (template, toolbar, lists, frame).
    std::string EditorMarkup() const;

private:
    TColor FBackground = clWhite;
    TQorComboboxes FComboboxes;
    bool FContentEditable = true;
    TStringList FFontList;
    TQorHTMLEdGlyphs FGlyphs;
    TQorHTMLEdHints FHints;
    TStringList FLines;
    bool FShowToolBar = true;
    bool FShowComboboxes = true;
    bool FViewHTML = false;
    htmledit::TQorScrollType FScroll = htmledit::stAuto;
};

class TQorHTMLEdit : public TQorCustomHTMLEdit {};

}  // namespace qor
