/*
 * Builds a page where a label works out a formula from three input controls. No handler here does
 * the sum: the constructor gives the label its formula and ties each token in it to a control, and
 * the label's own code takes over from there. The create handler just lines up the frames.
 */
#include "demo/CalculatingLabel.h"

namespace qor {

TformCalculatingLabel::TformCalculatingLabel() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    auto label = [this](const char* name, const char* caption, int left, int top, int width) {
        TIWLabel* l = CreateComponent<TIWLabel>(name);
        l->SetBounds(left, top, width, 21);
        l->SetCaption(caption);
        return l;
    };
    IWLabel1 = label("IWLabel1", "QVO Web Calculating Label", 264, 110, 400);
    IWLabel1->Font().SetSize(14);
    IWLabel1->Font().SetBold(true);
    IWLabel2 = label("IWLabel2", "Amount:", 264, 160, 80);
    IWLabel3 = label("IWLabel3", "Type:", 264, 195, 80);
    IWLabel4 = label("IWLabel4", "Period:", 264, 270, 80);
    IWLabel5 = label("IWLabel5", "Profit:", 264, 310, 80);
    IWLabel5->Font().SetBold(true);
    IWLabel14 = label("IWLabel14", "Immediate label updates if one of the above controls changes", 264, 350, 450);

    // Typed keys other than digits never reach the amount.
    QorAdvEdit1 = CreateComponent<TQorAdvEdit>("QorAdvEdit1");
    QorAdvEdit1->SetBounds(350, 160, 121, 21);
    QorAdvEdit1->SetEditType(etNumeric);
    QorAdvEdit1->SetSigned(false);
    QorAdvEdit1->SetDecimalPoint(',');
    QorAdvEdit1->SetText("100");

    IWListbox1 = CreateComponent<TIWListbox>("IWListbox1");
    IWListbox1->SetBounds(350, 195, 121, 65);
    // The entries stand for numbers in the formula, so each must be readable as one. Index 1
    // selects "5" here, and index 1 of the combo box selects "2".
    IWListbox1->SetItems(TStringList{"2", "5", "10"});
    IWListbox1->SetItemIndex(1);

    IWComboBox1 = CreateComponent<TIWComboBox>("IWComboBox1");
    IWComboBox1->SetBounds(350, 270, 121, 21);
    IWComboBox1->SetItems(TStringList{"1", "2", "5"});
    IWComboBox1->SetItemIndex(1);

    QorCalculatingLabel1 = CreateComponent<TQorCalculatingLabel>("QorCalculatingLabel1");
    QorCalculatingLabel1->SetBounds(350, 310, 121, 21);
    QorCalculatingLabel1->SetText("0");
    // Worked from left to right, the starting values give 100 * 5 = 500, then 500 / 100 = 5, then
    // 5 * 2 = 10.
    QorCalculatingLabel1->SetFormula("amount*type/100*period");
    // The table copies the control pointers, so it has to come after the three controls are
    // created. Each token must be spelled exactly as in the formula; a new input needs a row here
    // and its token there.
    const struct {
        TIWControl* control;
        const char* token;
    } bindings[] = {{QorAdvEdit1, "amount"}, {IWListbox1, "type"}, {IWComboBox1, "period"}};
    for (const auto& b : bindings) {
        TFormulaControlItem& item = QorCalculatingLabel1->FormulaControls().Add();
        item.SetControl(b.control);
        item.SetToken(b.token);
    }

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformCalculatingLabel::IWAppFormCreate(TIWAppForm&) { AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1}); }

void CalculatingLabelInitialization() {
    RegisterDemoPage("TformCalculatingLabel", TIWAppFormClass::Of<TformCalculatingLabel>());
}

}  // namespace qor
