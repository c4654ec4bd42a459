#pragma once
// A multi-line text area whose length the browser holds to a limit, with an
// optional label showing the limit, the characters left and the characters
// used while the user types.
#include <string>

#include "controls/input/EditBase.h"

namespace qor {

enum TQorLabelPosition { lpTopLeft, lpTopRight, lpBottomLeft, lpBottomRight };

class TQorTextAreaLimiter : public TQorEditBase {
public:
    // The design view: the text in a sunken frame.
    void IWPaint() override;
    TQorTextAreaLimiter();

    int CharacterLimit() const { return FCharacterLimit; }
    void SetCharacterLimit(int Value) { Change(FCharacterLimit, Value < 0 ? 0 : Value); }
    // "(%0)" becomes the characters left, "(%1)" the limit and "(%2)" the
    // characters used, each kept current in the browser.
    const std::string& LabelText() const { return FLabelText; }
    void SetLabelText(const std::string& Value) { Change(FLabelText, Value); }
    TQorLabelPosition LabelPosition() const { return FLabelPosition; }
    void SetLabelPosition(TQorLabelPosition Value) { Change(FLabelPosition, Value); }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { Change(FColor, Value); }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value) { Change(FBorderWidth, Value); }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value) { Change(FBorderColor, Value); }
    TColor FocusColor() const { return FFocusColor; }
    void SetFocusColor(TColor Value) { Change(FFocusColor, Value); }
    bool AdvanceOnReturn() const { return FAdvanceOnReturn; }
    void SetAdvanceOnReturn(bool Value) { FAdvanceOnReturn = Value; }
    bool SubmitOnReturn() const { return FSubmitOnReturn; }
    void SetSubmitOnReturn(bool Value) { FSubmitOnReturn = Value; }

    // Return makes a new line in a text area.
    bool KeepsReturnSubmit() const override { return false; }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;

    // The label with its placeholders replaced by their counters.
    std::string CounterLabelHTML() const;

private:
    int FCharacterLimit = 300;
    std::string FLabelText;
    TQorLabelPosition FLabelPosition = lpTopLeft;
    TColor FColor = clWhite;
    int FBorderWidth = 1;
    TColor FBorderColor = clBlack;
    TColor FFocusColor = clNone;
    bool FAdvanceOnReturn = false, FSubmitOnReturn = false;
};

}  // namespace qor
