/*
 * Checks card numbers by prefix, length and check digit, and draws two edits, one for the number
 * and one for the expiry month and year. A single rule table feeds both the server check and the
 * script written into the page, so a changed rule reaches both. The number is posted by its own
 * text input, and SetValue throws before the base class stores a number that fails. The expiry
 * date is posted through a hidden input that the script fills from two lists, and SetValue splits
 * that text again at the slash.
 */
#include "controls/input/CreditCardEdits.h"

#include <algorithm>
#include <vector>

#include "controls/input/DateParts.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

namespace {

// A posted card number is never longer than this (digits and blanks).
constexpr std::size_t kMaxCardText = 64;

// The card-type rules, in the order they are tried: the first rule whose
// prefix matches and whose type is allowed decides. Lengths of 0 accept any.
struct TCardRule {
    TCreditCard Type;
    // The views point at string literals, which live as long as the program; a prefix built at run
    // time would need storage of its own.
    std::vector<std::string_view> Prefixes;
    std::vector<std::size_t> Lengths;
};

// The order matters where prefixes overlap. The JCB rule for "3" takes whatever starts with 3, so
// Amex and Diners Club have to stand before it, and the last rule's empty prefix matches every
// number.
const TCardRule kCardRules[] = {
    {ccAmex, {"34", "37"}, {15}},
    {ccMasterCard, {"51", "52", "53", "54", "55"}, {16}},
    {ccVISA, {"4"}, {13, 16}},
    {ccDinersClub, {"300", "301", "302", "303", "304", "305", "36", "38"}, {14}},
    {ccEnRoute, {"2014", "2149"}, {15}},
    {ccDiscover, {"6011"}, {16}},
    {ccJCB, {"3"}, {16}},
    {ccJCB, {"2131", "1800"}, {15}},
    {ccUnknown, {""}, {}},
};

std::string WithoutBlanks(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

bool IsValidCardType(const std::string& Digits, const TCreditCards& Types) {
    for (const TCardRule& rule : kCardRules) {
        const bool prefix = std::any_of(rule.Prefixes.begin(), rule.Prefixes.end(),
                                        [&](std::string_view p) { return Digits.rfind(p, 0) == 0; });
        // A type that is not allowed is passed over, not refused, so a later rule may still take
        // the number: without Amex in the set, one starting with 34 is tried as JCB.
        if (!prefix || !Types.count(rule.Type)) continue;
        if (rule.Lengths.size() == 0) return true;
        // A wrong length ends the search. With VISA and ccUnknown both allowed, a 15-digit number
        // starting with 4 fails here and never reaches the rule that accepts any length.
        return std::find(rule.Lengths.begin(), rule.Lengths.end(), Digits.size()) != rule.Lengths.end();
    }
    return false;
}

// Counts from the right and doubles every second digit, taking 9 off a result above 9. For "59"
// the 9 counts as it is and the 5 becomes 10, then 1; the total of 10 divides by ten, so it
// passes. Expects digits only.
bool PassesLuhn(const std::string& Digits) {
    int total = 0;
    bool twice = false;
    for (auto it = Digits.rbegin(); it != Digits.rend(); ++it, twice = !twice) {
        int d = *it - '0';
        if (twice) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        total += d;
    }
    return total % 10 == 0;
}

}  // namespace

// The characters are checked first because PassesLuhn turns each one into a number by subtracting
// '0', which means nothing for other characters.
bool IsValidCardNumber(std::string_view Number, const TCreditCards& Types) {
    if (!std::all_of(Number.begin(), Number.end(), [](char c) { return c == ' ' || (c >= '0' && c <= '9'); }))
        return false;
    const std::string digits = WithoutBlanks(Number);
    return IsValidCardType(digits, Types) && PassesLuhn(digits);
}

// ---- Card number ------------------------------------------------------------------

TQorCCNumEdit::TQorCCNumEdit() = default;

// An empty text skips the checks and clears the edit. The size limit counts blanks too and is
// tested before the number is looked at.
void TQorCCNumEdit::SetValue(const std::string& AValue) {
    if (!AValue.empty() && (AValue.size() > kMaxCardText || !IsValidCardNumber(AValue, FCreditCardTypes)))
        throw EIWInvalidValue(FErrorMessage);
    // The text is stored as typed, blanks included; they are removed only for the check.
    TIWCustomEdit::SetValue(AValue);
}

std::unique_ptr<TIWHTMLTag> TQorCCNumEdit::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& N = HTMLName();
    AddRequiredValidation(AContext, N);
    std::string s = "<script language=\"JavaScript1.2\">\r";
    s += "function removeBlanks(s) { return String(s).split(' ').join(''); }\r";
    // Shared by the functions below: the type check fills it with the digits, and the check-digit
    // loop reads it, so the type check has to run first.
    s += "var strField = '';\r";
    s += "function " + N + "IsValidCardType(field) {\rstrField = removeBlanks(field.value);\r";
    // Turns each table row into one script "if". Whether a type is allowed is settled here, as a
    // constant condition: an allowed Amex gives a test for 34 or 37 that returns whether the
    // length is 15.
    for (const TCardRule& rule : kCardRules) {
        std::string alternatives;
        for (std::string_view p : rule.Prefixes) alternatives += (alternatives.empty() ? "" : "|") + std::string(p);
        const std::string allowed = FCreditCardTypes.count(rule.Type) ? "1>0" : "1<0";
        // No prefix test is written for a row without lengths, which fits the last row with its
        // empty prefix. A new row with a prefix but no lengths would accept every number in the
        // browser, while the server still tested the prefix.
        if (rule.Lengths.size() == 0) {
            s += "if (" + allowed + "){\rreturn true;\r}\r";
            continue;
        }
        std::string lengths;
        for (std::size_t l : rule.Lengths)
            lengths += (lengths.empty() ? "" : " || ") + std::string("strField.length == ") + std::to_string(l);
        s += "if ((strField.search(/^(" + alternatives + ")/) != -1) && (" + allowed + ")){\rreturn (" + lengths +
             ");\r}\r";
    }
    s += "return false;\r}\r";
    // Return moves to the next element of the form, from the last one round to the first, and
    // returning false keeps it from submitting. Codes 0 and 8 pass as control keys; otherwise only
    // digits (48 to 57) and the blank (32) are let in.
    s += "function " + N +
         "KeyPress(ctrl,event) {\r var key = event.which !== undefined ? event.which : event.keyCode;\r"
         " if (key == 13) { var f = ctrl.form; if (f) { var i = 0; for (; i < f.elements.length; i++) if "
         "(f.elements[i] == ctrl) break; var nx = f.elements[(i + 1) % f.elements.length]; if (nx && nx.focus) "
         "nx.focus(); } return false; }\r"
         " if (key == 0 || key == 8) return true;\r"
         " if ((key < 48 || key > 57) && key != 32) { event.returnValue = false; return false; }\r return true;\r}\r";
    std::string message;
    AppendJSString(message, FErrorMessage);
    // The warning shows once per value, after the blur and the press that
    // caused it are over: an alert inside the handler can make a browser
    // fire the blur again, and one shown mid-press swallows the click.
    s += "var " + N + "Warned = null;\r";
    // Remembers the value it warned about, so leaving the field again unchanged stays quiet. A
    // number that passes sets this back to null, and the same wrong number typed later warns anew.
    s += "function " + N + "Warn(field) {\r if (" + N + "Warned === field.value) return;\r " + N +
         "Warned = field.value;\r IWShowError('" + message + "');\r}\r";
    // An empty field is no wrong number: Tab passes through it without a
    // warning.
    s += "function " + N + "ValidateCardNumber(field) {\r if (/^\\s*$/.test(field.value)) return true;\r if (!" + N +
         "IsValidCardType(field)) { " + N +
         "Warn(field); return false; }\r var total = 0, twice = false;\r for (var i = strField.length - 1; i >= 0; "
         "i--) {\r"
         "  var d = strField.charCodeAt(i) - 48;\r  if (twice) { d = d * 2; if (d > 9) d = d - 9; }\r"
         "  total += d; twice = !twice;\r }\r if (total % 10 != 0) " +
         N + "Warn(field);\r else " + N + "Warned = null;\r return true;\r}\r</script>";
    std::string input = "<input type=\"text\"  id=\"" + N + "\"  name=\"" + N + "\" ";
    if (FFlat) input += " style=\"border-style:solid;border-width:1px\"";
    input +=
        " onkeypress=\"return " + N + "KeyPress(this,event)\"  onblur=\"" + N + "ValidateCardNumber(this)\" value=\"";
    AppendHTMLAttr(input, Text());
    input += "\" ";
    if (!Css().empty()) input += " class=\"" + HTMLAttr(Css()) + "\"";
    input += " autocomplete=\"off\">";
    auto div = TIWHTMLTag::CreateTag("DIV");
    // The suffix keeps the wrapper's id apart from that of the input, which carries the plain
    // name.
    div->AddStringParam("id", N + "DIV");
    if (!Css().empty()) div->AddStringParam("class", " ");
    div->Contents().AddText(s + input);
    return div;
}

// ---- Expiry date ------------------------------------------------------------------

TQorCCExpEdit::TQorCCExpEdit() {
    int y = 0, m = 0, d = 0;
    DecodeDate(Now(), y, m, d);
    FMonth = m;
    FYear = y;
    FFirstYear = y;
    SetBounds(Left(), Top(), 105, 24);
    SetNeedsFormTag(true);
}

void TQorCCExpEdit::SetMonth(int Value) {
    if (Value < 1 || Value > kMonthsInYear) throw EInvalidArgument("Invalid month selected");
    FMonth = Value;
    Invalidate();
}

// Takes any year: one outside the list gets an entry of its own when the control is drawn.
void TQorCCExpEdit::SetYear(int Value) {
    FYear = Value;
    Invalidate();
}

std::string TQorCCExpEdit::GetMonthYear() const { return std::to_string(FMonth) + "/" + std::to_string(FYear); }

void TQorCCExpEdit::SetValue(const std::string& AValue) {
    // A disabled control ignores the text before reading it, so nothing posted to it changes the
    // date or raises an error.
    if (!Enabled()) return;
    const std::size_t slash = AValue.find('/');
    int month = 0, year = 0;
    // The missing slash has to be tested first: npos + 1 wraps to 0, and the whole text would be
    // read as the year. Both parts go into locals, so month and year change together or not at
    // all.
    if (slash == std::string::npos || !TryParseDatePart(std::string_view(AValue).substr(0, slash), month) ||
        !TryParseDatePart(std::string_view(AValue).substr(slash + 1), year) || month < 1 || month > kMonthsInYear ||
        year < kMinDateYear || year > kMaxDateYear)
        throw EIWInvalidValue("Not an expiry date of the form month/year.");
    FMonth = month;
    FYear = year;
}

void TQorCCExpEdit::Submit(const std::string& AValue) {
    TIWStdControl::Submit(AValue);
    // An empty text keeps the date held; SetValue would reject it for having no slash.
    if (!AValue.empty()) SetValue(AValue);
}

std::unique_ptr<TIWHTMLTag> TQorCCExpEdit::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& N = HTMLName();
    // The list holds the eleven years from the one the control was created
    // in, and a year outside them as an entry of its own: the lists show,
    // and an untouched control posts, the date it holds.
    const int first = FFirstYear, last = FFirstYear + kYearCount - 1;
    const std::string shown = GetMonthYear();
    AContext.AddToInitProc("FindElem('" + N + "').value=\"" + shown + "\";\r\n");
    // The script compares with the server's month and year at the time of drawing, not with the
    // browser's clock.
    int y = 0, m = 0, d = 0;
    DecodeDate(Now(), y, m, d);
    std::string message;
    AppendJSString(message, FErrorMessage);
    // The flag limits the alert to one per check: Validate clears it, and ValidateExpDate sets it
    // again afterwards.
    std::string s = "<SCRIPT LANGUAGE=\"JavaScript\">\rvar " + N + "in_validate;\r" + N + "in_validate = true;\r";
    s += "function " + N + "Validate() { if (" + N + "in_validate) { " + N + "in_validate = false; alert('" + message +
         "'); } }\r";
    // A year before the current one is in the past as well.
    s += "function " + N + "LookForYear(mi,yi) {\r var currentYear = " + std::to_string(y) +
         ";\r var currentMonth = " + std::to_string(m) +
         ";\r if (Number(yi) < currentYear || (Number(yi) == currentYear && Number(mi) < currentMonth)) " + N +
         "Validate();\r}\r";
    // The warning does not hold the choice back: the hidden input takes the month and year picked
    // either way. Drawn in June 2025, the script warns for 5/2025 but not for 6/2025.
    s += "function " + N + "ValidateExpDate(field1,field2) {\r " + N + "LookForYear(field1.value,field2.value);\r " +
         N + "in_validate = true;\r var yr = document.getElementById('" + N +
         "YEAR').value;\r var mo = document.getElementById('" + N + "MONTH').value;\r FindElem('" + N +
         "').value = mo + '/' + yr;\r}\r</script>\r";
    const std::string call =
        N + "ValidateExpDate(document.getElementById('" + N + "MONTH'),document.getElementById('" + N + "YEAR'))";
    const std::string tab = FTabOrder >= 0 ? " tabindex=\"" + std::to_string(FTabOrder + 1) + "\"" : "";
    // Both ends are included, so the same number for both gives a single entry, which is how a
    // year outside the range is added.
    const auto options = [](int from, int to, int selected) {
        std::string o;
        for (int v = from; v <= to; ++v) {
            const std::string t = std::to_string(v);
            o += v == selected ? "<option selected value=" + t + ">" + t + "</option>"
                               : "<option value=" + t + ">" + t + "</option>";
        }
        return o;
    };
    std::string years = options(first, last, FYear);
    // An earlier year goes in front and a later one at the end, which keeps the list in ascending
    // order.
    if (FYear < first) years.insert(0, options(FYear, FYear, FYear));
    if (FYear > last) years += options(FYear, FYear, FYear);
    s += "<table border=0 cellspacing=\"0\" cellpadding=\"0\"><tr><td align=center><select id=\"" + N + "MONTH\"" +
         tab + " style=\"" + HTMLAttr(FontStyle(AContext)) + "\" onchange=\"" + call + "\">" +
         options(1, kMonthsInYear, FMonth) + "</select></td><td><select id=\"" + N + "YEAR\"" + tab + " style=\"" +
         HTMLAttr(FontStyle(AContext)) + "\" onchange=\"" + call + "\">" + years + "</select></td></tr></table>";
    auto div = TIWHTMLTag::CreateTag("DIV");
    // The only named element here, and so the one the form posts; the two lists have ids alone.
    TIWHTMLTag* hidden = div->Contents().AddTag("INPUT");
    hidden->AddStringParam("TYPE", "hidden");
    hidden->AddStringParam("NAME", N);
    hidden->AddStringParam("ID", N + "_INPUT");
    hidden->AddStringParam("VALUE", shown);
    div->Contents().AddText(s);
    return div;
}

}  // namespace qor
