#pragma once
// Spin, time and date edits: an integer, a time of day or a date typed into
// fields with up and down buttons at the right. Stepping happens in the
// browser; the server reads the posted text strictly and can be told of each
// step by an asynchronous callback.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "controls/input/EditBase.h"
#include "foundation/Picture.h"
#include "platform/rtl/DateUtils.h"

namespace qor {

class TStringList;

// What the three edits share: the two spin buttons (image URL, picture or
// glyph), their press and release protocol, focus colour and Return keys.
class TQorSpinBase : public TQorEditBase {
public:
    TQorSpinBase();
    ~TQorSpinBase() override;
    // The design view: the text in a sunken frame with two arrow buttons.
    void IWPaint() override;

    bool AutoSpin() const { return FAutoSpin; }
    void SetAutoSpin(bool Value) { FAutoSpin = Value; }
    bool SelectAll() const { return FSelectAll; }
    void SetSelectAll(bool Value) { FSelectAll = Value; }
    bool AdvanceOnReturn() const { return FAdvanceOnReturn; }
    void SetAdvanceOnReturn(bool Value) { FAdvanceOnReturn = Value; }
    bool SubmitOnReturn() const { return FSubmitOnReturn; }
    void SetSubmitOnReturn(bool Value) { FSubmitOnReturn = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { Change(FColor, Value); }
    TColor FocusColor() const { return FFocusColor; }
    void SetFocusColor(TColor Value) { FFocusColor = Value; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value) { Change(FFlat, Value); }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value) { Change(FBorderWidth, Value); }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value) { Change(FBorderColor, Value); }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { Change(FAlignment, Value); }
    TIPicture& ButtonUpImage() { return *FButtonUpImage; }
    void SetButtonUpImage(const TIPicture& Value) { FButtonUpImage->Assign(&Value); }
    TIPicture& ButtonDownImage() { return *FButtonDownImage; }
    void SetButtonDownImage(const TIPicture& Value) { FButtonDownImage->Assign(&Value); }
    const std::string& ButtonUpImageURL() const { return FButtonUpImageURL; }
    void SetButtonUpImageURL(std::string Value) { FButtonUpImageURL = std::move(Value); }
    const std::string& ButtonDownImageURL() const { return FButtonDownImageURL; }
    void SetButtonDownImageURL(std::string Value) { FButtonDownImageURL = std::move(Value); }

    // Return belongs to the edit's own key handler.
    bool KeepsReturnSubmit() const override { return false; }

protected:
    // The text the design view shows.
    virtual std::string DesignText() const { return Text(); }

    // The markup of the up (Up true) or down button. PartsEdit selects the
    // time and date edits' variant.
    std::string ButtonHTML(TIWBaseHTMLComponentContext& AContext, bool Up, bool PartsEdit, bool Disabled);
    // The two-row table: content in the first cell, the buttons beside it.
    std::string SpinTable(TIWBaseHTMLComponentContext& AContext, const std::string& Content, bool PartsEdit,
                          bool ButtonsDisabled);
    // Script lines that set the glyph buttons' disabled state.
    std::string ButtonsDisabledScript(bool Disabled) const;
    // The key code of the event, as every control script reads it.
    static constexpr std::string_view kKeyCode = "var key = (isIE && window.event) ? window.event.keyCode : e.which;\r";
    // Moves the focus to the next element of ctrl's form.
    static std::string AdvanceScript();

private:
    bool FAutoSpin = true, FSelectAll = false, FAdvanceOnReturn = false, FSubmitOnReturn = false;
    TColor FColor = clWhite, FFocusColor = clWhite;
    bool FFlat = false;
    int FBorderWidth = 1;
    TColor FBorderColor = clBlack;
    TAlignment FAlignment = taLeftJustify;
    std::unique_ptr<TIPicture> FButtonUpImage, FButtonDownImage;
    std::string FButtonUpImageURL, FButtonDownImageURL;
};

// Asynchronous step events of the spin edit: the value after the step.
using TIWAsyncClickEvent = std::function<void(TIWControl& Sender, TStringList& EventParams, int Value)>;

// An integer edit with up and down buttons.
class TQorAdvSpinEdit : public TQorSpinBase {
public:
    TQorAdvSpinEdit();

    // The text read as an integer: leading blanks skipped, "$" or "0x" for
    // hexadecimal, digits up to the first other character; 0 without digits.
    int Value() const;
    void SetValue(int Value);
    int MinValue() const { return FMinValue; }
    void SetMinValue(int Value) { FMinValue = Value; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int Value) { FMaxValue = Value; }
    // The minus key toggles the sign.
    bool Signed() const { return FSigned; }
    void SetSigned(bool Value) { FSigned = Value; }
    char DecimalPoint() const { return FDecimalPoint; }
    void SetDecimalPoint(char Value) { FDecimalPoint = Value; }

    TIWAsyncClickEvent OnAsyncUpClick;
    TIWAsyncClickEvent OnAsyncDownClick;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    // Takes an integer from MinValue to MaxValue (or nothing); other text is
    // rejected and the old value kept. A disabled edit ignores posts.
    void SetValue(const std::string& AValue) override;

private:
    std::string ControlScript(TIWBaseHTMLComponentContext& AContext);

    int FMinValue = 0, FMaxValue = 100;
    bool FSigned = false;
    char FDecimalPoint = ',';
};

// What the time and date edits share: three numeric parts in fields inside
// one box, the parts joined with commas in a hidden input.
class TQorPartsEdit : public TQorSpinBase {
public:
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    // Takes "a,b,c": three parts of digits each in its range (an empty part
    // gives the part's empty value). Anything else is rejected and the old
    // parts kept. An empty text leaves the parts as they are.
    void SetValue(const std::string& AValue) override;

protected:
    struct TPartRule {
        int Min, Max;
        // Shown for a value out of range (and for an empty field when
        // EmptyIsOver).
        const char* Over;
        bool EmptyIsOver;
        int Empty;  // the value of a posted empty part
        int MaxLength, Width;
        bool Pad;  // two digits
    };
    virtual const TPartRule& Rule(int Part) const = 0;
    virtual int Part(int Index) const = 0;
    virtual void StorePart(int Index, int Value) = 0;
    // Refuses parts that are each in range but name nothing together (by
    // raising); Text is the posted text. Nothing is refused by default.
    virtual void CheckParts(const std::array<int, 3>& /*Values*/, std::string_view /*Text*/) const {}
    // The field order in the box (indexes of parts) and how many fields.
    virtual std::array<int, 3> FieldOrder() const { return {0, 1, 2}; }
    virtual int FieldCount() const { return 3; }
    virtual char Separator() const = 0;
    std::string_view AsyncTypeName() const override = 0;
    virtual const char* FieldName(int Index) const = 0;
    // The text a part shows.
    std::string PartText(int Index) const;
    // The parts an asynchronous step reports.
    void FireStep(bool Up, TStringList& EventParams);
    virtual void FireStepEvent(bool Up, TStringList& EventParams) = 0;
    virtual bool HasStepEvent(bool Up) const = 0;

private:
    std::string ControlScript(TIWBaseHTMLComponentContext& AContext);
    std::string FieldHTML(TIWBaseHTMLComponentContext& AContext, int Index) const;
};

using TIWAsyncTimeClickEvent =
    std::function<void(TIWControl& Sender, TStringList& EventParams, int Hour, int Minutes, int Seconds)>;

// A time of day in the 24-hour clock: hours, minutes and optional seconds.
class TQorAdvTimeEdit : public TQorPartsEdit {
public:
    TQorAdvTimeEdit();

    int Hour() const { return FParts[0]; }
    void SetHour(int Value) { SetChecked(0, Value); }
    int Minutes() const { return FParts[1]; }
    void SetMinutes(int Value) { SetChecked(1, Value); }
    int Seconds() const { return FParts[2]; }
    void SetSeconds(int Value) { SetChecked(2, Value); }
    bool ShowSeconds() const { return FShowSeconds; }
    void SetShowSeconds(bool Value) {
        FShowSeconds = Value;
        Invalidate();
    }
    char TimeSeparator() const { return FTimeSeparator; }
    void SetTimeSeparator(char Value) { Change(FTimeSeparator, Value); }
    // The time of day of the parts; writing drops the milliseconds.
    TDateTime Time() const;
    void SetTime(TDateTime Value);

    TIWAsyncTimeClickEvent OnAsyncUpClick;
    TIWAsyncTimeClickEvent OnAsyncDownClick;

protected:
    const TPartRule& Rule(int Index) const override;
    int Part(int Index) const override { return FParts[Index]; }
    void StorePart(int Index, int Value) override;
    int FieldCount() const override { return FShowSeconds ? 3 : 2; }
    char Separator() const override { return FTimeSeparator; }
    std::string_view AsyncTypeName() const override { return "TQORADVTIMEEDIT"; }
    const char* FieldName(int Index) const override;
    void FireStepEvent(bool Up, TStringList& EventParams) override;
    bool HasStepEvent(bool Up) const override { return static_cast<bool>(Up ? OnAsyncUpClick : OnAsyncDownClick); }

    std::string DesignText() const override;

private:
    void SetChecked(int Index, int Value);
    std::array<int, 3> FParts{0, 0, 0};
    bool FShowSeconds = false;
    char FTimeSeparator = ':';
};

enum TQorDateFormat { dfDayMonthYear, dfMonthDayYear };

using TIWAsyncDateClickEvent =
    std::function<void(TIWControl& Sender, TStringList& EventParams, int Year, int Month, int Day)>;

// A date as day, month and four-digit year fields. The browser bounds each
// part on its own; the server refuses a posted day the month does not have.
class TQorAdvDateEdit : public TQorPartsEdit {
public:
    TQorAdvDateEdit();

    int Day() const { return FParts[0]; }
    void SetDay(int Value);
    int Month() const { return FParts[1]; }
    void SetMonth(int Value);
    int Year() const { return FParts[2]; }
    void SetYear(int Value);
    TQorDateFormat DateFormat() const { return FDateFormat; }
    void SetDateFormat(TQorDateFormat Value) { Change(FDateFormat, Value); }
    char DateSeparator() const { return FDateSeparator; }
    void SetDateSeparator(char Value) { Change(FDateSeparator, Value); }
    // The date of the parts; raises the date error for a day that does not
    // exist.
    TDateTime Date() const;
    void SetDate(TDateTime Value);

    TIWAsyncDateClickEvent OnAsyncUpClick;
    TIWAsyncDateClickEvent OnAsyncDownClick;

protected:
    const TPartRule& Rule(int Index) const override;
    int Part(int Index) const override { return FParts[Index]; }
    void StorePart(int Index, int Value) override { FParts[Index] = Value; }
    // A day the month does not have (31 February) is refused.
    void CheckParts(const std::array<int, 3>& Values, std::string_view Text) const override;
    std::array<int, 3> FieldOrder() const override;
    char Separator() const override { return FDateSeparator; }
    std::string_view AsyncTypeName() const override { return "TQORADVDATEEDIT"; }
    const char* FieldName(int Index) const override;
    void FireStepEvent(bool Up, TStringList& EventParams) override;
    bool HasStepEvent(bool Up) const override { return static_cast<bool>(Up ? OnAsyncUpClick : OnAsyncDownClick); }

    std::string DesignText() const override;

private:
    std::array<int, 3> FParts{1, 1, 1};
    TQorDateFormat FDateFormat = dfDayMonthYear;
    char FDateSeparator = '/';
};

}  // namespace qor
