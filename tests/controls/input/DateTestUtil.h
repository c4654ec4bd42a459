#pragma once
// Helpers of the date controls' tests: a page with one calendar, one date
// picker and one date selector, the scripts a render produces, and a run of
// a calendar's month grid under node.
#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include "controls/input/Calendar.h"
#include "foundation/Common.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWServerController.h"
#include "testenv/TestApp.h"
#include "tests/controls/navigation/MenuTestUtil.h"

namespace qor::test {

// HTML names: CAL1, PICKER1, SEL1.
class TDateForm : public TIWAppForm {
public:
    TDateForm() {
        SetBounds(0, 0, 800, 600);
        Cal = CreateComponent<TQorCalendar>("Cal1");
        Cal->SetDate(EncodeDate(2008, 2, 6));
        Picker = CreateComponent<TQorDatePicker>("Picker1");
        Picker->SetTop(300);
        Picker->SetDate(EncodeDate(2008, 2, 6));
        Sel = CreateComponent<TQorDateSelector>("Sel1");
        Sel->SetTop(400);
        Sel->SetYearFrom(2003);
        Sel->SetYearTo(2012);
        Sel->SetDate(EncodeDate(2008, 1, 1));
    }
    TQorCalendar* Cal;
    TQorDatePicker* Picker;
    TQorDateSelector* Sel;
};

// A session with the date page shown, whose controller writes cache files.
struct DatePage {
    TestApp app;
    TDateForm* form;
    DatePage() : form(app.CreateForm<TDateForm>()) { SetGServerController(&app.Controller()); }
    ~DatePage() { SetGServerController(nullptr); }
    DatePage(const DatePage&) = delete;
    DatePage& operator=(const DatePage&) = delete;
};

// The bodies of the inline script blocks of a page, in order.
// A scan, not a regular expression: the standard library's matcher recurses
// once per character of a script and overflows the stack of a sanitizer build.
inline std::vector<std::string> InlineScripts(const std::string& html) {
    std::string lower(html);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> out;
    for (std::size_t at = lower.find("<script"); at != std::string::npos; at = lower.find("<script", at)) {
        const std::size_t after = at + 7;
        if (after < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[after])) || lower[after] == '_')) {
            at = after;
            continue;
        }
        const std::size_t open = lower.find('>', after);
        const std::size_t close = open == std::string::npos ? open : lower.find("</script", open);
        if (close == std::string::npos) break;
        if (lower.substr(after, open - after).find("src=") == std::string::npos)
            out.push_back(html.substr(open + 1, close - open - 1));
        at = close + 8;
    }
    return out;
}

// The script blocks of one control's markup: those naming its functions.
inline std::string ControlScripts(const std::string& html, const std::string& N) {
    std::string all;
    for (const std::string& s : InlineScripts(html))
        if (s.find("function " + N) != std::string::npos) all += s + "\n";
    return all;
}

// True when node accepts the control's script blocks and the page's
// start-up script, which holds the control's start-up code.
inline bool ScriptsParse(const std::string& html, const std::string& N) {
    const std::vector<std::string> scripts = InlineScripts(html);
    return !scripts.empty() && NodeAccepts(ControlScripts(html, N)) && NodeAccepts(scripts.back());
}

// Stand-ins for the page and the framework script, enough to run a
// control's script outside a browser, and the controls' shared script.
inline const char* kNodeStandIns = R"(
var window = globalThis; window.ChangedControls = '';
var document = { getElementById: function () { return null; }, addEventListener: function () {},
                 removeEventListener: function () {}, createElement: function () { return {}; } };
var navigator = { userAgent: 'node' };
function FindElem() { return null; }
function containsName() { return false; }
)";
inline std::string NodePage() { return kNodeStandIns + LoadResourceText("IW_JS_QVOCAL") + "\n"; }

// Runs the calendar N's GetCalendar under node on the month shown (set by
// `setup`, e.g. "CAL1year = 2008; CAL1month = 1;") and answers the day
// table: the weekday names on the first line, then one line per row, each
// cell as suffix[:colspan][rROWSPAN][=text]; the selected day's text starts
// with "*" and names its inner table's background.
inline std::string MonthGrid(const std::string& scripts, const std::string& N, const std::string& setup = "") {
    std::string run = R"JS(
var s = @N@GetCalendar();
var days = s.slice(s.indexOf('id="@N@days"'));
days = days.replace(/<table[^>]*background-color:([^">]*)"><tr><td id="@N@sel"[^>]*>(\d+)<\/td><\/tr><\/table>/g, '*$2@$1');
var rows = days.split('<tr>').slice(1);
var names = [], re = /<div[^>]*>([^<]*)<\/div><\/td>/g, m;
while ((m = re.exec(rows[0]))) names.push(m[1]);
var out = [names.join(' ')];
for (var i = 1; i < rows.length; i++) {
  var cells = [], cre = /<td id="@N@(\w+)"([^>]*)>([^<]*)/g;
  while ((m = cre.exec(rows[i]))) {
    var cs = /colspan="(\d+)"/.exec(m[2]), rs = /rowspan="(\d+)"/.exec(m[2]);
    cells.push(m[1] + (cs ? ':' + cs[1] : '') + (rs ? 'r' + rs[1] : '') + (m[3] ? '=' + m[3] : ''));
  }
  out.push(cells.join(' '));
}
console.log(out.join('\n'));
)JS";
    for (std::size_t at; (at = run.find("@N@")) != std::string::npos;) run.replace(at, 3, N);
    return RunNode(NodePage() + scripts + setup + run);
}

}  // namespace qor::test
