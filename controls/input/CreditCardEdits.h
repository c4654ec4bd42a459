#pragma once
// Credit-card edits: a card-number input checked by card type and check
// digit when the field is left, and a month and year pair for the expiry
// date. The browser warns; the server checks the posted values again.
#include <set>
#include <string>
#include <string_view>

#include "controls/input/EditBase.h"
#include "platform/web/IWCompBase.h"

namespace qor {

enum TCreditCard { ccMasterCard, ccVISA, ccAmex, ccDinersClub, ccEnRoute, ccDiscover, ccJCB, ccUnknown };
using TCreditCards = std::set<TCreditCard>;

// Whether a number (digits and blanks) names a card of the allowed types
// by prefix and length and passes the Luhn check.
bool IsValidCardNumber(std::string_view Number, const TCreditCards& Types);

class TQorCCNumEdit : public TQorEditBase {
public:
    TQorCCNumEdit();

    const TCreditCards& CreditCardTypes() const { return FCreditCardTypes; }
    void SetCreditCards(TCreditCards Value) { FCreditCardTypes = std::move(Value); }
    void SetCreditCardTypes(TCreditCards Value) { SetCreditCards(std::move(Value)); }
    const std::string& ErrorMessage() const { return FErrorMessage; }
    void SetErrorMessage(std::string Value) { FErrorMessage = std::move(Value); }
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value) { FFlat = Value; }

    // Return moves the focus on.
    bool KeepsReturnSubmit() const override { return false; }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    // An empty text, or a number of an allowed type that passes the check
    // digit; anything else is rejected with ErrorMessage and the old text
    // kept. The number itself never goes into a message.
    void SetValue(const std::string& AValue) override;

private:
    TCreditCards FCreditCardTypes{ccMasterCard, ccVISA, ccAmex};
    std::string FErrorMessage = "Please enter a valid CreditCard Number.";
    bool FFlat = false;
};

class TQorCCExpEdit : public TIWStdControl {
public:
    // Years in the year list.
    static constexpr int kYearCount = 11;

    TQorCCExpEdit();

    int Month() const { return FMonth; }
    // Raises "Invalid month selected" outside 1 to 12.
    void SetMonth(int Value);
    int Year() const { return FYear; }
    void SetYear(int Value);
    const std::string& ErrorMessage() const { return FErrorMessage; }
    void SetErrorMessage(std::string Value) { FErrorMessage = std::move(Value); }
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int Value) { FTabOrder = Value; }
    // "Month/Year", without leading zeros.
    std::string GetMonthYear() const;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    // Takes "M/YYYY" (month 1 to 12, a year the date controls can name);
    // anything else is rejected and the old date kept.
    void SetValue(const std::string& AValue) override;
    void Submit(const std::string& AValue) override;
    // The design view: the month's and the year's drop-down boxes.
    void IWPaint() override;

private:
    int FMonth, FYear;
    int FFirstYear;
    std::string FErrorMessage = "Expiry date should be a date in the future.";
    int FTabOrder = -1;
};

}  // namespace qor
