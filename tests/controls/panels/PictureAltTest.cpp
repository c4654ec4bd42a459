// The alternative texts of the panels' pictures, as Python's HTML parser
// reads them from a rendered page: a picture that works a button names what
// it does, one beside its caption or one that does nothing is decoration
// (an empty text), and the author's text stands as it was given.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/panels/ImageButton.h"
#include "controls/panels/ImageControls.h"
#include "controls/panels/MultiColumnComboBox.h"
#include "controls/panels/ScrollPanel.h"
#include "controls/panels/TickerPanel.h"
#include "platform/web/IWAppForm.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

// The form gives each picture a file name of its own, so that a case can pick its tag out of the
// page by src alone. A picture added here needs a name no other one has.
class TPicturesForm : public TIWAppForm {
public:
    TPicturesForm() {
        SetBounds(0, 0, 800, 600);
        Ticker = CreateComponent<TQorTickerPanel>("Ticker");
        Ticker->SetLines(TStringList{"first", "second"});
        // The two bars name their glyphs in opposite ways: while closed, the ticker shows its
        // Collaps glyph and the smart panel its Expand glyph, yet both must read "Expand".
        Ticker->SetButtonCollapsGlyphURL("/files/ticker-closed.gif");
        Ticker->SetButtonExpandGlyphURL("/files/ticker-open.gif");
        Smart = CreateComponent<TQorSmartPanel>("Smart");
        Smart->SetLines(TStringList{"a line"});
        Smart->SetButtonExpandGlyphURL("/files/smart-expand.gif");
        Smart->SetButtonCollapsGlyphURL("/files/smart-collapse.gif");
        Scroll = CreateComponent<TQorScrollPanel>("Scroll");
        Scroll->SetScrollButtonGlyphUpURL("/files/up.gif");
        Scroll->SetScrollButtonGlyphDownURL("/files/down.gif");
        // Only the down button loses its caption. The up button keeps the one it has by default,
        // so its picture counts as decoration while this one has to say "Scroll down".
        Scroll->SetScrollButtonTextDown("");
        Combo = CreateComponent<TQorMultiColumnComboBox>("Combo");
        Combo->SetDropDownImageURL("/files/dd.gif");
        Image = CreateComponent<TQorAdvImage>("Image");
        Image->SetPicturURL("/files/photo.gif");
        Button = CreateComponent<TQorAdvImageButton>("Btn");
        Button->SetFilePicture("/files/save.gif");
    }
    TQorTickerPanel* Ticker;
    TQorSmartPanel* Smart;
    TQorScrollPanel* Scroll;
    TQorMultiColumnComboBox* Combo;
    TQorAdvImage* Image;
    TQorAdvImageButton* Button;
};

// What the page's scripts write with document.write (the bars write their
// own markup), run under node with a small DOM.
std::string Written(const std::string& page) {
    // Each id yields a fresh stub element, window is the global object so that what a script hangs
    // on it is also found by its bare name, and setTimeout drops its function, so delayed code
    // does not run.
    const std::string dom =
        "var out = ''; var el = function () { return {style: {}, innerHTML: '', parentNode: {style: {}}}; };\n"
        "var document = {write: function (t) { out += t; }, getElementById: el};\n"
        "var window = globalThis; var setTimeout = function () {};\n";
    std::string written;
    for (const std::string& s : test::ScriptsOf(page)) {
        if (s.find("document.write(") == std::string::npos) continue;
        const std::string out = test::RunNode(dom + s + "\nprocess.stdout.write(out);");
        // An EXPECT rather than an ASSERT: the output is shown in the message and the remaining
        // scripts still run.
        EXPECT_EQ(out.find("<rc="), std::string::npos) << out;
        written += out;
    }
    return written;
}

TEST(PanelPictures, EveryPictureHasItsAlternativeText) {
    struct Case {
        const char* what;
        std::function<void(TPicturesForm&)> setUp;
        const char* src;
        const char* alt;
    };
    const auto nothing = [](TPicturesForm&) {};
    const std::vector<Case> cases = {
        {"ticker closed: its button opens", nothing, "/files/ticker-closed.gif", "Expand"},
        {"ticker open: its button closes", [](TPicturesForm& f) { f.Ticker->SetState(stExpanded); },
         "/files/ticker-open.gif", "Collapse"},
        {"smart panel closed", nothing, "/files/smart-expand.gif", "Expand"},
        {"scroll button beside its caption", nothing, "/files/up.gif", ""},
        {"scroll button alone", nothing, "/files/down.gif", "Scroll down"},
        {"drop-down picture", nothing, "/files/dd.gif", "Open the list"},
        {"drop-down picture that opens nothing", [](TPicturesForm& f) { f.Combo->SetEditable(false); }, "/files/dd.gif",
         ""},
        {"image without a text", nothing, "/files/photo.gif", ""},
        {"image with its text", [](TPicturesForm& f) { f.Image->SetAltText("Our \"shop\" & <more>"); },
         "/files/photo.gif", "Our \"shop\" & <more>"},
        {"image button named by its hint", [](TPicturesForm& f) { f.Button->SetHint("Save"); }, "/files/save.gif",
         "Save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new app and form for each case, since setUp changes the form for good: a ticker
        // expanded by one case would otherwise be open in the next.
        test::TestApp app;
        auto* form = app.CreateForm<TPicturesForm>();
        c.setUp(*form);
        const std::string page = app.RenderPage();
        bool found = false;
        // The markup the scripts write is searched together with the page, as the bars' pictures
        // are found only there. Each picture met must carry an alt, not just the one the case asks
        // for.
        for (const test::PictureTag& p : test::PicturesOf(page + Written(page))) {
            EXPECT_TRUE(p.hasAlt) << p.src;
            if (p.src != c.src) continue;
            found = true;
            EXPECT_EQ(p.alt, c.alt);
        }
        // Without this, a case would pass when its picture is missing from the page.
        EXPECT_TRUE(found) << page;
    }
}

}  // namespace
}  // namespace qor
