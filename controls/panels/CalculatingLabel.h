#pragma once
// A label that shows the result of an arithmetic formula over the current
// values of other controls of the page. The formula names its operands by
// tokens bound to controls; the browser evaluates it when the page loads
// and whenever a bound control changes. The server never evaluates it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/IWCompEdit.h"

namespace qor {

class TFormulaControls;

class TFormulaControlItem {
public:
    explicit TFormulaControlItem(TFormulaControls* Owner = nullptr) : FOwner(Owner) {}

    TIWControl* Control() const { return FControl; }
    void SetControl(TIWControl* v) { FControl = v; }
    const std::string& Token() const { return FToken; }
    void SetToken(std::string v) { FToken = std::move(v); }
    TFormulaControls* GetOwner() const { return FOwner; }
    void Assign(const TFormulaControlItem& Source) {
        FControl = Source.FControl;
        FToken = Source.FToken;
    }

private:
    TFormulaControls* FOwner;
    TIWControl* FControl = nullptr;  // not owning
    std::string FToken;
};

class TFormulaControls {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TFormulaControlItem& Add();
    // Raises EListError outside 0..Count.
    TFormulaControlItem& Insert(int Index);
    // Raises EListError outside the list.
    TFormulaControlItem& Items(int Index) const;
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TFormulaControlItem>> FItems;
};

class TQorCalculatingLabel : public TIWCustomEdit {
public:
    // The design view (see the panels' design file).
    void IWPaint() override;
    // Shown instead of a result while a bound field holds text that is no
    // number.
    static constexpr std::string_view kNotANumber = "Not a number";

    TQorCalculatingLabel();
    ~TQorCalculatingLabel() override;

    // Text: shown first, and whenever the formula gives a false value.
    // A script expression in which the tokens stand for control values.
    const std::string& Formula() const { return FFormula; }
    void SetFormula(std::string v) { FFormula = std::move(v); }
    TFormulaControls& FormulaControls() { return *FFormulaControls; }
    const TFormulaControls& FormulaControls() const { return *FFormulaControls; }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    void SetValue(const std::string& AValue) override { TIWCustomEdit::SetValue(AValue); }

private:
    std::string FFormula;
    std::unique_ptr<TFormulaControls> FFormulaControls;
};

}  // namespace qor
