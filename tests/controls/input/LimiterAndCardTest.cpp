// The text-area limiter (counters, escaping, a stable round trip) and the
// credit-card edits (card rules and check digit in the browser and on the
// server, the expiry lists and their posted value).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "controls/input/CreditCardEdits.h"
#include "controls/input/TextAreaLimiter.h"
#include "foundation/Common.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWAppForm.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"
#include "tests/platform/web/CompTestUtil.h"

namespace qor {
namespace {

class TLimiterForm : public TIWAppForm {
public:
    TLimiterForm() {
        SetBounds(0, 0, 600, 600);
        Limiter = CreateComponent<TQorTextAreaLimiter>("Limiter1");
        Number = CreateComponent<TQorCCNumEdit>("Number1");
        Expiry = CreateComponent<TQorCCExpEdit>("Expiry1");
    }
    TQorTextAreaLimiter* Limiter;
    TQorCCNumEdit* Number;
    TQorCCExpEdit* Expiry;
};

std::string ScriptWith(const std::string& html, const std::string& marker) {
    for (const std::string& s : test::ScriptsOf(html))
        if (s.find(marker) != std::string::npos) return s;
    // An empty string means that no script block holds the marker.
    return {};
}

// The text area's content as a browser reads it: the line end right after
// the start tag dropped, entities decoded.
std::string TextAreaValue(const std::string& html) {
    const std::size_t open = html.find("<textarea");
    const std::size_t from = html.find('>', open) + 1;
    std::string raw = html.substr(from, html.find("</textarea>", from) - from);
    // HTML parsers drop one line end directly after the start tag. Text that itself begins with a
    // line end therefore survives only if the control writes an extra one, and removing exactly
    // one here checks that.
    if (!raw.empty() && raw.front() == '\n') raw.erase(0, 1);
    return test::HTMLUnescape(raw);
}

TEST(TextAreaLimiter, CountersShowLimitLeftAndUsed) {
    test::TestApp app;
    auto* form = app.CreateForm<TLimiterForm>();
    TQorTextAreaLimiter& l = *form->Limiter;
    l.SetCharacterLimit(15);
    // The parentheses belong to the placeholders and vanish with them: "(%1)" becomes the span of
    // the limit, "(%2)" that of the characters used and "(%0)" that of those left.
    l.SetLabelText("max: (%1) - used (%2) - left: (%0)");
    l.SetText("0123456789");
    const std::string html = app.RenderPage();
    const std::string script = ScriptWith(html, "function LIMITER1textCounter");
    ASSERT_TRUE(test::NodeAccepts(script));
    const std::string run =
        "var els = {}; function mk(id, v) { return els[id] = {value: v, innerHTML: '15'}; }\n"
        "var document = {getElementById: function (id) { return els[id]; }, querySelectorAll: function (s) {"
        " var id = s.match(/\"(.*)\"/)[1]; return els[id] ? [els[id]] : []; }};\n"
        "var rem = mk('LIMITER1remLen', 15), avail = mk('LIMITER1availchars'), used = mk('LIMITER1usedchars');\n" +
        script +
        "\nvar f = {value: '0123456789'}; LIMITER1textCounter(f, 15);"
        "var out = [rem.value, used.innerHTML, avail.innerHTML];"
        "f.value = '0123456789abcdefg'; LIMITER1textCounter(f, 15); out.push(f.value);"
        "console.log(out.join(' '));";
    // Ten characters against a limit of 15 leave 5, so the remaining field, the used span and the
    // available span read 5, 10 and 5. These are collected before the second call, where 17
    // characters are cut to the first 15, ending in "e".
    EXPECT_EQ(test::RunNode(run), "5 10 5 0123456789abcde\n");
    // The server writes the limit into both spans; the count of ten comes from the script.
    EXPECT_THAT(html,
                ::testing::HasSubstr(
                    "max: <span id=\"LIMITER1maxchars\">15</span> - used <span id=\"LIMITER1usedchars\">15</span>"));
    // The label sits above the text area, left-aligned.
    EXPECT_LT(html.find("LIMITER1maxchars"), html.find("<textarea"));
}

TEST(TextAreaLimiter, PostedMarkupStaysTextAndRoundTrips) {
    test::TestApp app;
    auto* form = app.CreateForm<TLimiterForm>();
    // Each piece tests one risk: the leading line end may be dropped by the browser, the end tag
    // could close the text area early, the script could run, and the CR LF and the ampersand could
    // change on the way.
    const std::string hostile = "\n</textarea><script>alert(1)</script>\r\n& end";
    std::string html = app.Submit("", "", {{"LIMITER1", hostile}});
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<script>alert(1)")));
    EXPECT_EQ(TextAreaValue(html), hostile);
    // Posting back what the page shows must change nothing. Double escaping, or a line end lost on
    // each trip, would show up in this second round.
    html = app.Submit("", "", {{"LIMITER1", TextAreaValue(html)}});
    EXPECT_EQ(form->Limiter->Text(), hostile);
    EXPECT_EQ(TextAreaValue(html), hostile);
    // Not editable: a span in the font, still escaped; the label goes below
    // for a bottom position.
    form->Limiter->SetEditable(false);
    form->Limiter->SetLabelText("(%1)");
    form->Limiter->SetLabelPosition(lpBottomRight);
    html = app.RenderPage();
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<textarea")));
    EXPECT_THAT(html, ::testing::HasSubstr("&lt;/textarea&gt;&lt;script&gt;"));
    // No limit was set on this form, so 300 is the control's default. The break after the label's
    // span separates it from what follows.
    EXPECT_THAT(html, ::testing::HasSubstr("text-align:right;\"><span id=\"LIMITER1maxchars\">300</span></span><br>"));
}

TEST(CreditCard, RulesAndCheckDigit) {
    // Most rows use this set, so the rows that differ show the effect of the allowed card types.
    const TCreditCards defaults{ccMasterCard, ccVISA, ccAmex};
    struct Case {
        const char* number;
        TCreditCards types;
        bool valid;
    } cases[] = {
        {"4111 1111 1111 1111", defaults, true},
        {"4111111111111112", defaults, false},
        {"4222222222222", defaults, true},  // 13-digit VISA
        {"41111111111111", defaults, false},
        {"378282246310005", defaults, true},  // Amex
        {"378282246310005", {ccMasterCard, ccVISA}, false},
        {"378282246310005", {ccJCB}, false},  // JCB wants 16 digits
        {"378282246310005", {ccUnknown}, true},
        {"5555555555554444", defaults, true},
        {"30569309025904", {ccDinersClub}, true},
        {"", defaults, false},
        {"", {ccUnknown}, true},
        {"4111-1111-1111-1111", defaults, false},
    };
    // The first two numbers differ in the last digit only. Doubling every second digit from the
    // right gives a sum of 30 for the one ending in 1, which is divisible by ten, and 31 for the
    // one ending in 2. Blanks between the digits are allowed but dashes are not, and an empty
    // number passes only with ccUnknown.
    for (const Case& c : cases) EXPECT_EQ(IsValidCardNumber(c.number, c.types), c.valid) << c.number;
}

TEST(CreditCard, BrowserAndServerAgreeAndNumbersStayOutOfMessages) {
    test::TestApp app;
    auto* form = app.CreateForm<TLimiterForm>();
    form->Number->SetCreditCards({ccMasterCard, ccVISA, ccAmex, ccDinersClub});
    // The apostrophes would end a script string in single quotes, so the message has to be escaped
    // both in the page's script and in the alert after a refused post.
    form->Number->SetErrorMessage("It's a 'bad' number");
    const std::string html = app.RenderPage();
    const std::string script = ScriptWith(html, "function NUMBER1ValidateCardNumber");
    ASSERT_TRUE(test::NodeAccepts(script));
    EXPECT_THAT(script,
                ::testing::HasSubstr(
                    "if ((strField.search(/^(34|37)/) != -1) && (1>0)){\rreturn (strField.length == 15);\r}\r"));
    // The rule of a card type that was not chosen stays in the script but is switched off by a
    // condition that is always false, 1<0; a chosen one gets 1>0.
    EXPECT_THAT(script, ::testing::HasSubstr("(strField.search(/^(6011)/) != -1) && (1<0)"));
    // Each wrong value warns once, after the blur, however often the field
    // is left with it; an empty field warns of nothing.
    const std::string run =
        "var alerts = [], timers = []; function alert(m) { alerts.push(m); }\n"
        "var window = { setTimeout(f) { timers.push(f); } };\n" +
        LoadResourceText("IW_JS_IWCORE") + script +
        "\nfor (const v of ['4111 1111 1111 1111', '4111111111111112', '30569309025904', '', '4111111111111112']) {"
        " alerts.length = 0; for (let blur = 0; blur < 3; ++blur) NUMBER1ValidateCardNumber({value: v});"
        " if (alerts.length) throw new Error('alert inside the blur');"
        " while (timers.length) timers.shift()(); console.log(alerts.length); }";
    // The lines stand for a valid number, a wrong check digit, a valid Diners Club number, an
    // empty field and the wrong number again. Three blurs with the same wrong value give one
    // alert, and the last line shows that the value warns again once others came between.
    EXPECT_EQ(test::RunNode(run), "0\n1\n0\n0\n1\n");

    std::string page = app.Submit("", "", {{"NUMBER1", "4111 1111 1111 1111"}});
    EXPECT_EQ(form->Number->Text(), "4111 1111 1111 1111");
    page = app.Submit("", "", {{"NUMBER1", "4111111111111112"}});
    // The refused number is not stored: the control keeps the last accepted one, with its blanks.
    EXPECT_EQ(form->Number->Text(), "4111 1111 1111 1111");
    EXPECT_THAT(test::TestApp::AlertOf(page), ::testing::HasSubstr("It\\'s a \\'bad\\' number"));
    // The refused number must not be repeated anywhere in the page, neither in the message nor in
    // the field.
    EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("4111111111111112")));
    page = app.Submit("", "", {{"NUMBER1", "\"><b>x"}});
    EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("<b>x")));
    EXPECT_EQ(form->Number->Text(), "4111 1111 1111 1111");
    // An empty post clears the number, although IsValidCardNumber refuses an empty string for
    // these card types. The server therefore has to treat an empty field apart from the card
    // rules, as the browser script does.
    app.Submit("", "", {{"NUMBER1", ""}});
    EXPECT_EQ(form->Number->Text(), "");
}

TEST(CreditCard, ExpiryListsPostsAndMonthCheck) {
    test::TestApp app;
    auto* form = app.CreateForm<TLimiterForm>();
    TQorCCExpEdit& e = *form->Expiry;
    int y = 0, m = 0, d = 0;
    DecodeDate(Now(), y, m, d);
    // A new control starts with the current month and year, written without a leading zero for the
    // month.
    EXPECT_EQ(e.GetMonthYear(), std::to_string(m) + "/" + std::to_string(y));
    EXPECT_THROW(e.SetMonth(13), Exception);
    app.Submit("", "", {{"EXPIRY1", "12/2015"}});
    EXPECT_EQ(e.GetMonthYear(), "12/2015");
    std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr("<option selected value=12>12</option>"));
    // The year list holds the eleven years from the one the control was
    // created in, and a year outside them as an entry of its own, before
    // or after them, selected: the lists show, and the hidden field posts,
    // the date the control holds.
    const auto yearsOf = [](const std::string& page) {
        const std::string list = page.substr(page.find("id=\"EXPIRY1YEAR\""));
        std::string years;
        // The loop ends at the close of the year list. When no option is left, find answers npos,
        // which is greater than any position, so the loop ends then as well.
        for (std::size_t at = list.find("<option"); at < list.find("</select>"); at = list.find("<option", at + 1)) {
            const std::size_t value = list.find("value=", at) + 6;
            if (!years.empty()) years += ' ';
            // Sixteen is the length of "<option selected"; the star marks the chosen year in the
            // result.
            if (list.compare(at, 16, "<option selected") == 0) years += '*';
            years += list.substr(value, list.find('>', value) - value);
        }
        return years;
    };
    std::string inList;
    // Every year gets a leading blank, so the list can follow "*2015" directly; where it comes
    // first, substr(1) removes that blank.
    for (int year = y; year <= y + 10; ++year) inList += " " + std::to_string(year);
    EXPECT_EQ(yearsOf(html), "*2015" + inList);
    EXPECT_THAT(html, ::testing::HasSubstr("FindElem('EXPIRY1').value=\"12/2015\";"));
    EXPECT_EQ(test::AttrOf(test::StartTagWithId(html, "EXPIRY1_INPUT"), "value"), "12/2015");
    // Taken as it came, an untouched control keeps its date.
    app.Submit("", "", {{"EXPIRY1", "12/2015"}});
    EXPECT_EQ(e.GetMonthYear(), "12/2015");
    // A year twenty years ahead lies past the end of the list, so its own entry must come last,
    // where 2015 came first.
    const std::string later = app.Submit("", "", {{"EXPIRY1", "1/" + std::to_string(y + 20)}});
    EXPECT_EQ(yearsOf(later), inList.substr(1) + " *" + std::to_string(y + 20));
    EXPECT_EQ(test::AttrOf(test::StartTagWithId(later, "EXPIRY1_INPUT"), "value"), "1/" + std::to_string(y + 20));
    // The first, a middle and the last year of the list are selected in place.
    for (const int year : {y, y + 4, y + 10}) {
        app.Submit("", "", {{"EXPIRY1", "3/" + std::to_string(year)}});
        const std::string shown = app.RenderPage();
        EXPECT_THAT(shown, ::testing::HasSubstr("<option selected value=" + std::to_string(year) + ">")) << year;
        EXPECT_EQ(test::AttrOf(test::StartTagWithId(shown, "EXPIRY1_INPUT"), "value"), "3/" + std::to_string(year));
    }
    // The loop above left another date, so a known one is set again for the refusals to be
    // compared with.
    app.Submit("", "", {{"EXPIRY1", "12/2015"}});
    // These lack a part, have a month outside 1 to 12, hold letters, have one part too many or
    // carry a sign.
    for (const char* bad : {"2015", "0/2015", "13/2015", "12/", "12/abc", "1/2/3", "-1/2015"}) {
        const std::string page = app.Submit("", "", {{"EXPIRY1", bad}});
        EXPECT_FALSE(test::TestApp::AlertOf(page).empty()) << bad;
        EXPECT_EQ(e.GetMonthYear(), "12/2015") << bad;
    }
    // The browser warns for a month or a year already past.
    const std::string script = ScriptWith(html, "function EXPIRY1LookForYear");
    const std::string run = "var alerts = []; function alert(m) { alerts.push(m); }\n" + script +
                            "\nvar out = []; for (const [mo, yr] of [[1, " + std::to_string(y + 1) +
                            "], [12, 2015], [12, " + std::to_string(y) +
                            "]]) { alerts.length = 0; EXPIRY1in_validate = true;"
                            " EXPIRY1LookForYear(mo, yr); out.push(alerts.length); } console.log(out.join(' '));";
    // January of next year is fine although its month number may be lower than the current one,
    // December 2015 is past and warns once, and December of this year can't be past in any month.
    // The test therefore holds whenever it is run.
    EXPECT_EQ(test::RunNode(run), "0 1 0\n");
}

}  // namespace
}  // namespace qor
