// The calculating label: its script, run by node over stand-ins for the
// page's fields, computes the formula from the bound controls' values;
// typed text is taken as a number or not at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "controls/panels/CalculatingLabel.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

class TCalcForm : public TIWAppForm {
public:
    TCalcForm() {
        Amount = CreateComponent<TIWEdit>("Amount");
        Type = CreateComponent<TIWListbox>("Type");
        Period = CreateComponent<TIWComboBox>("Period");
        Other = CreateComponent<TIWLabel>("Other");
        Calc = CreateComponent<TQorCalculatingLabel>("Calc");
    }
    void Bind(TIWControl* c, const char* token) {
        TFormulaControlItem& item = Calc->FormulaControls().Add();
        item.SetControl(c);
        item.SetToken(token);
    }
    TIWEdit* Amount;
    TIWListbox* Type;
    TIWComboBox* Period;
    TIWLabel* Other;
    TQorCalculatingLabel* Calc;
};

std::string Q(const std::string& s) { return "\"" + JSString(s) + "\""; }

// Runs the label's script with the fields' values and answers the text the
// label shows.
std::string Evaluate(TQorCalculatingLabel& calc, const std::string& amount, const std::string& type,
                     const std::string& period) {
    TIWPageContext ctx(nullptr, TIWBrowser::brChrome, false);
    const std::string html = calc.RenderHTML(ctx)->Render();
    std::string js =
        "var out = { textContent: '' };\n"
        "var fields = { AMOUNT: { value: " +
        Q(amount) +
        " },\n"
        "  TYPE: { selectedIndex: 0, options: [{ value: '1', text: " +
        Q(type) +
        " }] },\n"
        "  PERIOD: { selectedIndex: 0, options: [{ value: " +
        (period.empty() ? "'-1'" : "'0'") + ", text: " + Q(period) +
        " }] },\n"
        "  OTHER: { value: '7' } };\n"
        "for (var k in fields) fields[k].addEventListener = function () {};\n"
        "function FindElem(n) { return fields[n] || null; }\n"
        "var document = { getElementById: function (id) { return id == 'CALCResult' ? out : null; } };\n";
    for (const std::string& s : ctx.JavaScriptOnce()) js += s + "\n";
    for (const std::string& s : test::ScriptsOf(html)) js += s + "\n";
    js += "calculateCALC();\nprocess.stdout.write(out.textContent);\n";
    return test::RunNode(js);
}

TEST(CalculatingLabel, FormulaOverTheBoundControls) {
    test::TestApp app;
    auto* f = app.CreateForm<TCalcForm>();
    f->Calc->SetFormula("amount*type/100*period");
    f->Bind(f->Amount, "amount");
    f->Bind(f->Type, "type");
    f->Bind(f->Period, "period");
    const struct {
        const char *amount, *type, *period, *shown;
    } cases[] = {
        {"1000", "5", "12", "600"},
        {"", "5", "12", "0"},       // an empty edit counts as 0: the label's text
        {"1,5", "10", "2", "0.3"},  // a decimal comma
        {" 20 ", "10", "", "0"},    // no period chosen
        {"-200", "10", "1", "-20"},
        // Not a number: never run, and said so.
        {"alert(1)", "5", "12", "Not a number"},
        {"1;process.exit(3)", "5", "12", "Not a number"},
        {"1.2.3", "5", "12", "Not a number"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app.InSession([&] { return Evaluate(*f->Calc, c.amount, c.type, c.period); }), c.shown) << c.amount;
    }

    // A label of another class adds 0; a formula whose value is 0 shows Text.
    f->Calc->SetText("none");
    f->Calc->FormulaControls().Clear();
    f->Calc->SetFormula("amount+other");
    f->Bind(f->Amount, "amount");
    f->Bind(f->Other, "other");
    EXPECT_EQ(app.InSession([&] { return Evaluate(*f->Calc, "4", "", ""); }), "4");
    EXPECT_EQ(app.InSession([&] { return Evaluate(*f->Calc, "0", "", ""); }), "none");
    // A token is replaced at its first occurrence only.
    f->Calc->SetFormula("amount*amount");
    EXPECT_EQ(app.InSession([&] { return Evaluate(*f->Calc, "3", "", ""); }), "none");
}

TEST(CalculatingLabel, MarkupAndCollection) {
    test::TestApp app;
    auto* f = app.CreateForm<TCalcForm>();
    f->Calc->SetFormula("a\"+\"</script>");
    f->Bind(f->Amount, "a");
    f->Calc->FormulaControls().Insert(0);  // without a control: left out
    EXPECT_THROW(f->Calc->FormulaControls().Insert(5), EListError);
    EXPECT_THROW(f->Calc->FormulaControls().Items(2), EListError);
    EXPECT_EQ(f->Calc->FormulaControls().Items(1).GetOwner(), &f->Calc->FormulaControls());
    const std::string page = app.RenderPage();
    EXPECT_THAT(page, ::testing::HasSubstr("calculateCALC();"));
    EXPECT_THAT(page,
                ::testing::HasSubstr("<span id=\"CALCResult\" style=\"font-family:Arial;font-size:10pt;\">0</span>"));
    for (const std::string& s : test::ScriptsOf(page)) {
        if (s.find("CALC") != std::string::npos) {
            EXPECT_TRUE(test::NodeAccepts(s)) << s;
        }
    }
    // Nothing is posted for the label and a post changes only its text.
    EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("name=\"CALC\"")));
}

}  // namespace
}  // namespace qor
