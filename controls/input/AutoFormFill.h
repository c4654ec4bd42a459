#pragma once
// Automatic form fill: while the user types into one of several edits of a
// page, a drop-down under that edit lists the preset records one of whose
// fields begins with the typed text; choosing a record fills every listed
// edit with its field. The control shows nothing of its own: its markup is
// the drop-down, two hidden inputs and the page script that hooks the edits.
//
// Records come from the server (PresetValues) or from a cookie in which the
// browser keeps what the user entered (PersistMode). Preset text is
// "field;field;...", records separated by "#"; the browser keeps each
// record as its fields joined by "~". Everything shown in the drop-down is
// escaped there, so presets and typed text show as they are.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Common.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWCompEdit.h"

namespace qor {

using TIWAsyncClickEvent = std::function<void(TIWControl& Sender, TStringList& EventParams, int Index)>;

enum TQorPersistMode { pmServer, pmCookies };

// Look of the typed part inside an entry of the drop-down.
class TIWAFFHighLight {
public:
    bool Bold() const { return FBold; }
    void SetBold(bool Value) { FBold = Value; }
    // clNone for none.
    TIWColor BackColor() const { return FBackColor; }
    void SetBackColor(TIWColor Value) { FBackColor = Value; }
    // clNone for none.
    TIWColor ForeColor() const { return FForeColor; }
    void SetForeColor(TIWColor Value) { FForeColor = Value; }
    bool Italic() const { return FItalic; }
    void SetItalic(bool Value) { FItalic = Value; }
    bool Underline() const { return FUnderline; }
    void SetUnderline(bool Value) { FUnderline = Value; }

    void Assign(const TIWAFFHighLight& Source) { *this = Source; }

    // "background-color:...;color:...;font-weight:bold;..." ("" for none).
    std::string Style() const;

private:
    bool FBold = false;
    TIWColor FBackColor = clBlack;
    TIWColor FForeColor = clRed;
    bool FItalic = false;
    bool FUnderline = false;
};

// Look of the drop-down. It always has its border, whatever Border says.
class TIWAFFDropDown {
public:
    TIWColor BackColor() const { return FBackColor; }
    void SetBackColor(TIWColor Value) { FBackColor = Value; }
    // End of the background gradient.
    TIWColor BackColorTo() const { return FBackColorTo; }
    void SetBackColorTo(TIWColor Value) { FBackColorTo = Value; }
    bool Border() const { return FBorder; }
    void SetBorder(bool Value) { FBorder = Value; }
    TIWColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TIWColor Value) { FBorderColor = Value; }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value) { FBorderWidth = Value; }
    // Text of the entries.
    TIWColor ForeColor() const { return FForeColor; }
    void SetForeColor(TIWColor Value) { FForeColor = Value; }
    // How an entry reads: "%1, %2 (%3)" puts field n at "%n" (its first
    // place only). The page author's HTML. Empty: the fields joined by ", ".
    const std::string& Format() const { return FFormat; }
    void SetFormat(std::string Value) { FFormat = std::move(Value); }
    TQorGradientDirection GradientDirection() const { return FGradientDirection; }
    void SetGradientDirection(TQorGradientDirection Value) { FGradientDirection = Value; }
    TIWAFFHighLight& HighLightStyle() { return FHighLightStyle; }
    const TIWAFFHighLight& HighLightStyle() const { return FHighLightStyle; }
    void SetHighLightStyle(const TIWAFFHighLight& Value) { FHighLightStyle.Assign(Value); }
    // Background and text of the entry under the mouse or the arrow keys.
    TIWColor HoverColor() const { return FHoverColor; }
    void SetHoverColor(TIWColor Value) { FHoverColor = Value; }
    TIWColor HoverForeColor() const { return FHoverForeColor; }
    void SetHoverForeColor(TIWColor Value) { FHoverForeColor = Value; }

    void Assign(const TIWAFFDropDown& Source) { *this = Source; }

private:
    TIWColor FBackColor = clWhite;
    TIWColor FBackColorTo = clWhite;
    bool FBorder = false;
    TIWColor FBorderColor = clBlack;
    int FBorderWidth = 1;
    TIWColor FForeColor = clBlack;
    std::string FFormat;
    TQorGradientDirection FGradientDirection = gdHorizontal;
    TIWAFFHighLight FHighLightStyle;
    TIWColor FHoverColor = clLime;
    TIWColor FHoverForeColor = clBlack;
};

// One edit to fill; field k of a record goes to item k. An item without a
// control takes no part, and its field is not used.
class TFormControlItem {
public:
    // A control of the same page; not owned.
    TIWControl* Control() const { return FControl; }
    void SetControl(TIWControl* Value) { FControl = Value; }

private:
    TIWControl* FControl = nullptr;
};

// The edits to fill, in field order; owns its items.
class TFormControls {
public:
    TFormControlItem* Add();
    // A new item at Index (0 to Count); raises EListError outside.
    TFormControlItem* Insert(int Index);
    // Raises EListError outside 0 to Count - 1.
    TFormControlItem* Items(int Index) const;
    TFormControlItem* operator[](int Index) const { return Items(Index); }
    int Count() const { return static_cast<int>(FItems.size()); }
    void Delete(int Index);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TFormControlItem>> FItems;
};

class TQorAutoFormFill : public TIWCustomEdit {
public:
    // The design view: a grey box with the control's kind.
    void IWPaint() override;
    // The cookie keeps at most this many records and this many bytes; the
    // oldest records go first.
    static constexpr int kMaxPersistedRecords = 50;
    static constexpr int kMaxCookieBytes = 3800;

    TQorAutoFormFill();

    TFormControls& FormControls() { return FFormControls; }
    const TFormControls& FormControls() const { return FFormControls; }
    TStringList& PresetValues() { return FPresetValues; }
    const TStringList& PresetValues() const { return FPresetValues; }
    // Copies the given lines.
    void SetPresetValues(const TStringList& Value) { FPresetValues.Assign(Value); }
    // The browser sorts the records (plain text order) after loading them.
    bool PresetSort() const { return FPresetSort; }
    void SetPresetSort(bool Value) { FPresetSort = Value; }
    TQorPersistMode PersistMode() const { return FPersistMode; }
    void SetPersistMode(TQorPersistMode Value) { FPersistMode = Value; }
    TIWAFFDropDown& DropDown() { return FDropDown; }
    const TIWAFFDropDown& DropDown() const { return FDropDown; }
    void SetDropDown(const TIWAFFDropDown& Value) { FDropDown.Assign(Value); }

    // The chosen record: its place in the browser's list (sorted when
    // PresetSort is set).
    int Index() const { return FIndex; }

    // A record was chosen.
    TIWAsyncClickEvent OnAsyncClick;

    // The preset records as the browser gets them: the lines joined, split
    // at "#" (a "#" at the very end adds nothing), ";" turned into "~".
    std::vector<std::string> PresetRecords() const;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    // The control element and a script that replaces the browser's records
    // by the current presets (in cookie mode, by the cookie's records).
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    // The chosen index, a whole number within the records; anything else is
    // rejected. Ignored while disabled and when empty.
    void SetValue(const std::string& AValue) override;

private:
    // Statements that fill the browser's records.
    std::string PresetLines() const;
    // The per-control variables and functions of the page script.
    std::string PageScript(const std::string& AsyncClick) const;
    int HighestIndex() const;

    TFormControls FFormControls;
    TStringList FPresetValues;
    bool FPresetSort = false;
    TQorPersistMode FPersistMode = pmServer;
    TIWAFFDropDown FDropDown;
    int FIndex = 0;
};

}  // namespace qor
