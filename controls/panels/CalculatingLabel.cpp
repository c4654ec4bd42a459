/*
 * Writes the page script that computes a formula in the browser, together with the span that shows
 * the result. The bindings pair a token in the formula with a control, and rendering turns them
 * into two functions per label. One reads the bound fields, puts their values into the formula and
 * evaluates it. The other runs it once from the page's init code and then attaches it to the
 * fields' events. Both carry the control's HTML name, so several labels can share a page.
 */
#include "controls/panels/CalculatingLabel.h"

#include "controls/panels/Common.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWCompListbox.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

TFormulaControlItem& TFormulaControls::Add() { return Insert(Count()); }

// Index may equal Count, which appends; Add relies on that. The list holds pointers, so a
// reference handed out earlier stays valid when the vector grows or shifts, until Clear.
TFormulaControlItem& TFormulaControls::Insert(int Index) {
    if (Index < 0 || Index > Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    auto it = FItems.insert(FItems.begin() + Index, std::make_unique<TFormulaControlItem>(this));
    return **it;
}

TFormulaControlItem& TFormulaControls::Items(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return *FItems[static_cast<std::size_t>(Index)];
}

namespace {

// Script lines end in a bare carriage return, which JavaScript accepts as a line end.
constexpr char kLabelCR = '\r';

// Only a number (with "." or "," as the decimal point) becomes part of the
// expression, in brackets; anything typed otherwise gives NaN, so what the
// user types is never run as script.
constexpr std::string_view kOperandFunction =
    "function QorCalcOperand(v) {\r"
    "  if (v === null || v === undefined) return '0';\r"
    "  v = String(v).replace(/^\\s+|\\s+$/g, '');\r"
    "  if (v === '') return '0';\r"
    "  if (!/^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$/.test(v)) return 'NaN';\r"
    "  return '(' + v.replace(',', '.') + ')';\r"
    "}";

}  // namespace

TQorCalculatingLabel::TQorCalculatingLabel() : FFormulaControls(std::make_unique<TFormulaControls>()) {
    SetText("0");
    SetRenderSize(true);
    SetNeedsFormTag(true);
    SetBGColor(clWhite);
    Font().SetFontName("Arial");
    Font().SetSize(10);
}

TQorCalculatingLabel::~TQorCalculatingLabel() = default;

std::unique_ptr<TIWHTMLTag> TQorCalculatingLabel::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    AContext.AddToInitProc("calculate" + n + "();");
    // The function carries no control name and keeps no state, so a single copy serves the labels
    // of a page.
    AContext.AddToJavaScriptOnce(kOperandFunction);

    // Bindings without a control take no part.
    std::vector<const TFormulaControlItem*> bound;
    for (int i = 0; i < FFormulaControls->Count(); ++i)
        if (FFormulaControls->Items(i).Control()) bound.push_back(&FFormulaControls->Items(i));

    std::string s = "<Script Language=\"JavaScript\">";
    s += kLabelCR;
    s += "function " + n + "showresult() {";
    s += kLabelCR;
    s += "  var formula = " + JSQuoted(FFormula) + ", bad = false;";
    s += kLabelCR;
    // Tokens first become control names, and the next loop swaps the names for values. With A
    // bound to EDIT1 holding "2,5" and B bound to an empty EDIT2, "A+B" becomes "EDIT1+EDIT2",
    // then "(2.5)+0", and shows 2.5.
    for (const TFormulaControlItem* b : bound) {
        s += "  formula = formula.replace(" + JSQuoted(b->Token()) + ", " + JSQuoted(b->Control()->HTMLName()) + ");";
        s += kLabelCR;
    }
    for (const TFormulaControlItem* b : bound) {
        const std::string c = JSQuoted(b->Control()->HTMLName());
        s += "  var v = '';";
        s += kLabelCR;
        s += "  var el = FindElem(" + c + ");";
        s += kLabelCR;
        // Another kind of control matches neither branch and leaves v empty, which counts as 0.
        if (dynamic_cast<const TIWCustomEdit*>(b->Control())) {
            s += "  if (el) v = el.value;";
        } else if (dynamic_cast<const TIWCustomListCombo*>(b->Control())) {
            // The operand is the option's visible text, not its value. No selection, or an option
            // whose value is "-1", counts as 0.
            s += "  if (el && el.selectedIndex >= 0 && el.options[el.selectedIndex].value != '-1')"
                 " v = el.options[el.selectedIndex].text;";
        }
        s += kLabelCR;
        s += "  var o = QorCalcOperand(v);";
        s += kLabelCR;
        // Text that is no number is said so, at the label and on the field.
        s += "  if (o == 'NaN') bad = true;";
        s += kLabelCR;
        s += "  if (el && el.tagName == 'INPUT') { if (o == 'NaN') el.setAttribute('aria-invalid', 'true');"
             " else el.removeAttribute('aria-invalid'); }";
        s += kLabelCR;
        s += "  formula = formula.replace(" + c + ", o);";
        s += kLabelCR;
    }
    s += "  var result;";
    s += kLabelCR;
    // A formula that does not evaluate gives 0, which the test for a false result below turns into
    // the label's Text.
    s += "  try { result = eval(formula); } catch (e) { result = 0; }";
    s += kLabelCR;
    // This test has to come first: NaN is false in script, so "abc" in a field would otherwise
    // show Text instead of the message.
    s += "  if (bad) result = " + JSQuoted(kNotANumber) + ";";
    s += kLabelCR;
    // A true result of 0 ends up here as well, so with the constructor's Text of "0" it still
    // reads 0.
    s += "  else if (!result) result = " + JSQuoted(Text()) + ";";
    s += kLabelCR;
    s += "  var out = document.getElementById(" + JSQuoted(n + "Result") + ");";
    s += kLabelCR;
    // The label's text may have come from a post: shown as text.
    s += "  if (out) out.textContent = String(result);";
    s += kLabelCR;
    s += "}";
    s += kLabelCR;
    s += "</script>";
    s += kLabelCR;

    s += "<span id=\"" + n + "Result\" style=\"font-family:";
    AppendQuotedAttr(s, Font().FontName());
    s += ";font-size:" + std::to_string(Font().Size()) + "pt;\">";
    AppendHTMLText(s, Text());
    s += "</span>";

    s += "<Script Language=\"JavaScript\">";
    s += kLabelCR;
    s += "function calculate" + n + "() {";
    s += kLabelCR;
    s += "  " + n + "showresult();";
    s += kLabelCR;
    // The DOM ignores a listener that is already attached, so running this function again would
    // not double the events.
    for (const TFormulaControlItem* b : bound) {
        s += "  var e = FindElem(" + JSQuoted(b->Control()->HTMLName()) + ");";
        // Typing shows its result at once, not only when the field is left.
        s += " if (e) { e.addEventListener('change', " + n + "showresult); e.addEventListener('input', " + n +
             "showresult); }";
        s += kLabelCR;
    }
    s += "}";
    s += kLabelCR;
    s += "</script>";

    auto div = TIWHTMLTag::CreateTag("div");
    div->Contents().AddText(s);
    return div;
}

}  // namespace qor
