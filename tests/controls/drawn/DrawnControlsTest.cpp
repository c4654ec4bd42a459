// The server-drawn web controls on a page: their images in the session's
// cache as outside readers see them, the gauge's click by callback and by
// full submit, strict posted clicks, and the replacement of image files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "controls/drawn/Gauge.h"
#include "controls/drawn/Label.h"
#include "controls/drawn/LedLabel.h"
#include "controls/drawn/TimeLine.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWAppForm.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"
#include "tests/platform/graphics/TestImages.h"

namespace qor {
namespace {

using test::ExecuteTextOf;
using test::NodeAccepts;
using testimg::DecodeWithPixbuf;
using testimg::FileDescription;

class TDrawnForm : public TIWAppForm {
public:
    TDrawnForm() {
        SetBounds(0, 0, 800, 600);
        Label = CreateComponent<TQorSmoothLabel>("Label");
        Label->SetTop(300);
        Label->Appearance().Caption().SetText("Smooth");
        Label->Appearance().Fill().SetRounding(12);
        Led = CreateComponent<TQorSmoothLEDLabel>("Led");
        Led->SetTop(400);
        Led->Appearance().Caption().SetValue(12.5);
        Gauge = CreateComponent<TQorSmoothGauge>("Gauge");
        Gauge->OnAsyncValueChanged = [this](TQorSmoothGauge&, double v) { AsyncValues.push_back(v); };
    }
    TQorSmoothLabel* Label;
    TQorSmoothLEDLabel* Led;
    TQorSmoothGauge* Gauge;
    std::vector<double> AsyncValues;
};

class DrawnControls : public ::testing::Test {
protected:
    void SetUp() override {
        SetGServerController(&app.Controller());
        form = app.CreateForm<TDrawnForm>();
    }
    void TearDown() override { SetGServerController(nullptr); }

    // The SRC of the IMG named `name` in a page.
    static std::string SrcOf(const std::string& page, const std::string& name) {
        std::smatch m;
        const std::regex img("<IMG[^>]*src=\"([^\"]+)\"[^>]*name=\"" + name + "\"", std::regex::icase);
        return std::regex_search(page, m, img) ? m[1].str() : std::string();
    }
    // The cache file behind a URL, as the session serves it.
    TIWReply Fetch(const std::string& url) {
        TIWRequest get;
        get.subPath = "cache/" + url.substr(url.rfind('/') + 1);
        return app.Request(get);
    }
    std::filesystem::path FileOf(const std::string& url) {
        return std::filesystem::path(app.Session().UserCacheDir()) / url.substr(url.rfind('/') + 1);
    }
    static bool HasNoSniff(const TIWReply& r) {
        for (const auto& h : r.headers)
            if (h.first == "X-Content-Type-Options" && h.second == "nosniff") return true;
        return false;
    }
    static std::uint8_t AlphaAt(const testimg::TPixbuf& p, int x, int y) {
        return p.Rgba[(std::size_t(y) * std::size_t(p.Width) + std::size_t(x)) * 4 + 3];
    }

    test::TestApp app;
    TDrawnForm* form = nullptr;
};

TEST_F(DrawnControls, EachControlServesAPngOfItsSizeToItsSession) {
    const std::string page = app.RenderPage();
    struct Case {
        std::string name, size;
        bool roundCorners;
    };
    for (const Case& c :
         std::vector<Case>{{"LABEL", "280 x 50", true}, {"LED", "200 x 50", false}, {"GAUGE", "200 x 200", true}}) {
        SCOPED_TRACE(c.name);
        const std::string url = SrcOf(page, c.name);
        ASSERT_TRUE(std::regex_match(url, std::regex("/[0-9a-f]{32}/cache/PNG[0-9A-F]{10}\\.png"))) << url;
        const TIWReply r = Fetch(url);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.contentType, "image/png");
        EXPECT_TRUE(HasNoSniff(r));
        EXPECT_EQ(FileDescription(r.body, c.name + ".png").rfind("PNG image data, " + c.size + ", 8-bit/color RGBA", 0),
                  0u)
            << FileDescription(r.body, c.name + ".png");
        const testimg::TPixbuf pix = DecodeWithPixbuf(r.body, c.name + ".png");
        ASSERT_EQ(pix.Width * pix.Height * 4, int(pix.Rgba.size()));
        // Rounded fills and the dial leave the corners to the page.
        if (c.roundCorners) {
            EXPECT_EQ(AlphaAt(pix, 0, 0), 0);
            EXPECT_EQ(AlphaAt(pix, pix.Width - 1, pix.Height - 1), 0);
        } else {
            EXPECT_EQ(AlphaAt(pix, 0, 0), 255);
        }
        EXPECT_EQ(AlphaAt(pix, pix.Width / 2, pix.Height / 2), 255);
    }
    // The markup: one IMG for a label, a DIV with script, IMG and hidden
    // input for the gauge.
    EXPECT_THAT(page, ::testing::HasSubstr("name=\"LABEL\" width=\"280\" height=\"50\""));
    EXPECT_THAT(
        page, ::testing::HasSubstr(
                  "name=\"GAUGE\" id=\"GAUGE_IMG\" width=\"200\" height=\"200\" onmouseup=\"GAUGEDoMouseUp(event)\""));
    EXPECT_THAT(page, ::testing::HasSubstr("<INPUT type=\"hidden\" name=\"GAUGE\" id=\"GAUGE_INPUT\""));
    const std::string script = form->Gauge->MouseScript();
    const std::size_t body = script.find("function");
    EXPECT_TRUE(NodeAccepts("function FindElem(){return {};}\nfunction processAjaxEvent(){}\nvar GAUGEIWCL;\n" +
                            script.substr(body, script.find("</script>") - body)));
    EXPECT_THAT(script,
                ::testing::HasSubstr(
                    "processAjaxEvent('onValueChanged', GAUGEIWCL,'GAUGE.DoAsyncValueChanged',true, null, true);"));

    // Another session cannot fetch them.
    test::TestApp other;
    TIWRequest get;
    get.subPath = "cache/" + SrcOf(page, "GAUGE").substr(SrcOf(page, "GAUGE").rfind('/') + 1);
    EXPECT_EQ(other.Request(get).status, 404);
}

TEST_F(DrawnControls, ClickAboveTheCentreSetsFiftyAndPointsTheImageAtANewFile) {
    const std::string page = app.RenderPage();
    const std::string before = SrcOf(page, "GAUGE");
    const std::string xml = app.CallBack("GAUGE.DoAsyncValueChanged", {{"GAUGE", "100;40"}});
    EXPECT_EQ(form->Gauge->Appearance().Value(), 50);
    EXPECT_EQ(form->AsyncValues, std::vector<double>{50});
    const std::string execute = ExecuteTextOf(xml);
    ASSERT_NE(execute, "<invalid>") << xml;
    EXPECT_THAT(xml, ::testing::HasSubstr("<control id=\"GAUGE\" type=\"TQorSmoothGauge\"")) << xml;
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(execute, m, std::regex("document\\.getElementById\\(\"GAUGE_IMG\"\\)\\.src = \"([^\"]+)\"")))
        << execute;
    const std::string after = m[1].str();
    EXPECT_NE(after, before);
    // The new picture replaces the old one in the cache.
    EXPECT_FALSE(std::filesystem::exists(FileOf(before)));
    const TIWReply r = Fetch(after);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(FileDescription(r.body, "after.png").rfind("PNG image data, 200 x 200", 0), 0u);
    // The click is one-shot: the reply empties the hidden input.
    EXPECT_THAT(execute, ::testing::HasSubstr("FindElem(\"GAUGE_INPUT\").value = \"\";"));
    EXPECT_TRUE(NodeAccepts("function FindElem(){return {};}\n" + execute));
    // A callback without a click (the input was emptied) keeps the value.
    app.CallBack("GAUGE.DoAsyncValueChanged", {{"GAUGE", ""}});
    EXPECT_EQ(form->Gauge->Appearance().Value(), 50);
    EXPECT_EQ(form->AsyncValues, (std::vector<double>{50, 50}));
}

TEST_F(DrawnControls, PostedClicksAreParsedStrictlyAndClamped) {
    app.RenderPage();
    form->Gauge->Appearance().SetValue(30);
    app.RenderPage();
    struct Case {
        std::string posted;
        bool rejected;
    };
    for (const Case& c : std::vector<Case>{{"12", false},
                                           {"100;150", false},  // the gap below the dial
                                           {"-70000;-5", false},
                                           {"2147483647;99999", false},
                                           {"a;5", true},
                                           {"0x10;5", true},
                                           {" 5;5", true},
                                           {"5;", true},
                                           {"99999999999;5", true},
                                           {"5;5;5", true}}) {
        SCOPED_TRACE(c.posted);
        const std::string xml = app.CallBack("GAUGE.DoAsyncValueChanged", {{"GAUGE", c.posted}});
        EXPECT_NE(ExecuteTextOf(xml), "<invalid>");
        EXPECT_EQ(!test::TestApp::AlertOf(xml).empty(), c.rejected) << xml;
        EXPECT_EQ(form->Gauge->Appearance().Value(), 30);
    }
    EXPECT_THAT(test::TestApp::AlertOf(app.CallBack("GAUGE.DoAsyncValueChanged", {{"GAUGE", "a;5"}})),
                ::testing::HasSubstr("'a' is not a valid integer value"));
}

// A key pressed on the focused gauge comes as "key:" and its virtual-key
// code: the arrows move a unit, the page keys a division (10 by default),
// Home and End to the ends; the value stays on the scale; other codes
// change nothing; a code that is no number is refused as a click's is.
TEST_F(DrawnControls, KeysPostedFromTheGaugeMoveItsValue) {
    app.RenderPage();
    form->Gauge->Appearance().SetValue(30);
    const std::string page = app.RenderPage();
    EXPECT_THAT(page, ::testing::HasSubstr("role=\"slider\""));
    EXPECT_THAT(page, ::testing::HasSubstr("aria-valuenow=\"30\""));
    EXPECT_THAT(page, ::testing::HasSubstr("tabindex=\"0\""));
    struct Case {
        const char* posted;
        double value;
        bool rejected;
    };
    for (const Case& c : std::vector<Case>{{"key:38", 31, false},
                                           {"key:39", 32, false},
                                           {"key:37", 31, false},
                                           {"key:40", 30, false},
                                           {"key:33", 40, false},
                                           {"key:34", 30, false},
                                           {"key:35", 100, false},
                                           {"key:33", 100, false},
                                           {"key:36", 0, false},
                                           {"key:37", 0, false},
                                           {"key:13", 0, false},
                                           {"key:65", 0, false},
                                           {"key:x", 0, true},
                                           {"key:", 0, true}}) {
        SCOPED_TRACE(c.posted);
        const double before = form->Gauge->Appearance().Value();
        const std::string xml = app.CallBack("GAUGE.DoAsyncValueChanged", {{"GAUGE", c.posted}});
        EXPECT_EQ(!test::TestApp::AlertOf(xml).empty(), c.rejected) << xml;
        EXPECT_EQ(form->Gauge->Appearance().Value(), c.value);
        // A new value is drawn, and the picture's value attribute follows.
        if (c.value != before) {
            EXPECT_THAT(ExecuteTextOf(xml), ::testing::HasSubstr("aria-valuenow\", \"" + FloatToStr(c.value) + "\""));
        }
    }
}

// A key or a click that leaves the value where it is (Home at the start of
// the scale, End at its end, a click on the step shown) draws nothing new;
// the callback still runs with the value.
TEST_F(DrawnControls, AKeyOrClickThatLeavesTheValueDrawsNothing) {
    struct Case {
        double at;
        const char* posted;
    };
    const Case cases[] = {
        {0, "key:36"},   {0, "key:34"},   {0, "key:37"},   {0, "key:40"},  {100, "key:35"},
        {100, "key:33"}, {100, "key:38"}, {100, "key:39"}, {50, "100;40"}, {50, "key:65"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posted);
        form->Gauge->Appearance().SetValue(c.at);
        const std::string page = app.RenderPage();
        const int draws = form->Gauge->DrawCount();
        form->AsyncValues.clear();
        const std::string xml = app.CallBack("GAUGE.DoAsyncValueChanged", {{"GAUGE", c.posted}});
        EXPECT_EQ(form->Gauge->Appearance().Value(), c.at);
        EXPECT_EQ(form->AsyncValues, std::vector<double>{c.at});
        EXPECT_THAT(xml, ::testing::Not(::testing::HasSubstr("<control id=\"GAUGE\""))) << xml;
        EXPECT_EQ(SrcOf(app.RenderPage(), "GAUGE"), SrcOf(page, "GAUGE"));
        EXPECT_EQ(form->Gauge->DrawCount(), draws);
    }
}

TEST_F(DrawnControls, FullSubmitWhenOnValueChangedIsAssigned) {
    std::vector<double> values;
    form->Gauge->OnValueChanged = [&](TPersistent& sender, double v) {
        EXPECT_EQ(&sender, &form->Gauge->Drawing());
        values.push_back(v);
    };
    const std::string page = app.RenderPage();
    // Minimum, maximum and value of the render.
    EXPECT_EQ(values, (std::vector<double>{0, 0, 0}));
    EXPECT_THAT(page, ::testing::HasSubstr("return SubmitClick('GAUGE', 0, 'false');"));
    values.clear();
    app.Submit("", "", {{"GAUGE", "100;40"}});
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 50);
    EXPECT_EQ(form->Gauge->Appearance().Value(), 50);
}

TEST_F(DrawnControls, ImageFilesFollowTheImageTypeAndAreReplaced) {
    const std::string first = SrcOf(app.RenderPage(), "LABEL");
    form->Label->Appearance().Caption().SetText("Other");
    const std::string second = SrcOf(app.RenderPage(), "LABEL");
    EXPECT_NE(first, second);
    EXPECT_FALSE(std::filesystem::exists(FileOf(first)));
    EXPECT_TRUE(std::filesystem::exists(FileOf(second)));

    form->Label->ClearInvalidation();
    form->Label->SetImageType(itPNG);
    EXPECT_FALSE(form->Label->Invalidated());
    form->Label->SetImageType(itTIFF);
    EXPECT_TRUE(form->Label->Invalidated());
    const std::string tif = SrcOf(app.RenderPage(), "LABEL");
    EXPECT_TRUE(std::regex_search(tif, std::regex("/cache/TIF[0-9A-F]{10}\\.tif$"))) << tif;
    const TIWReply r = Fetch(tif);
    EXPECT_EQ(r.contentType, "image/tiff");
    EXPECT_THAT(FileDescription(r.body, "label.tif"), ::testing::HasSubstr("TIFF image data"));

    // A label changed in an event: its refresh points its own element at
    // the next file.
    form->Gauge->OnAsyncValueChanged = [this](TQorSmoothGauge&, double) {
        form->Label->Appearance().Caption().SetText("Changed");
        EXPECT_TRUE(form->Label->Invalidated());
    };
    const std::string execute = ExecuteTextOf(app.CallBack("GAUGE.DoAsyncValueChanged", {{"GAUGE", ""}}));
    EXPECT_THAT(execute, ::testing::HasSubstr("document.getElementById(\"LABEL\").src = ")) << execute;
    EXPECT_FALSE(std::filesystem::exists(FileOf(tif)));
}

// Each picture has a name for assistive technology: the hint, else what a
// label shows (its caption, an LED label's number; a label that shows no
// text is decoration); the gauge, a slider, its hint or "Gauge", and its
// picture that name and the value it points at. A refresh renames the
// picture with its picture.
TEST_F(DrawnControls, PicturesAreNamedByTheirHintOrWhatTheyShow) {
    const auto attrOf = [](const std::string& page, const std::string& name, const std::string& attr) {
        std::smatch tag, value;
        if (!std::regex_search(page, tag, std::regex("<IMG[^>]*name=\"" + name + "\"[^>]*>", std::regex::icase)))
            return std::string("<no picture>");
        const std::string text = tag.str();
        return std::regex_search(text, value, std::regex(" " + attr + "=\"([^\"]*)\"", std::regex::icase))
                   ? value[1].str()
                   : std::string("<none>");
    };
    struct Case {
        std::string what, name, attr, expected;
        std::function<void()> setUp;
    };
    const std::vector<Case> cases = {
        {"label caption", "LABEL", "alt", "Smooth", [] {}},
        {"LED number as drawn", "LED", "alt", "012.50", [] {}},
        {"gauge", "GAUGE", "aria-label", "Gauge", [] {}},
        {"gauge picture", "GAUGE", "alt", "Gauge: 30", [&] { form->Gauge->Appearance().SetValue(30); }},
        {"label hint", "LABEL", "alt", "Greeting", [&] { form->Label->SetHint("Greeting"); }},
        {"LED hint", "LED", "alt", "Speed", [&] { form->Led->SetHint("Speed"); }},
        {"gauge hint", "GAUGE", "aria-label", "Pressure &amp; flow", [&] { form->Gauge->SetHint("Pressure & flow"); }},
        {"gauge picture, hinted", "GAUGE", "alt", "Pressure &amp; flow: 30", [] {}},
        {"label without text", "LABEL", "alt", "",
         [&] {
             form->Label->SetHint("");
             form->Label->Appearance().Caption().SetText("");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        EXPECT_EQ(attrOf(app.RenderPage(), c.name, c.attr), c.expected);
    }
    // A caption changed in an event: the refresh names the new picture; a
    // "]]>" in the caption keeps the reply well-formed.
    form->Label->SetHint("");
    form->Gauge->OnAsyncValueChanged = [this](TQorSmoothGauge&, double) {
        form->Label->Appearance().Caption().SetText("A ]]> B");
    };
    const std::string execute = ExecuteTextOf(app.CallBack("GAUGE.DoAsyncValueChanged", {{"GAUGE", ""}}));
    EXPECT_THAT(execute, ::testing::HasSubstr("document.getElementById(\"LABEL\").alt = \"A ]]\\x3E B\"")) << execute;
}

// A render redraws a control only when what it draws has changed; otherwise
// the page shows the file of the last picture again, as long as it exists.
TEST_F(DrawnControls, RendersWithNothingChangedReuseTheLastPicture) {
    const std::string page = app.RenderPage();
    const int gaugeDraws = form->Gauge->DrawCount(), labelDraws = form->Label->DrawCount();
    const std::string again = app.RenderPage();
    for (const char* name : {"LABEL", "LED", "GAUGE"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SrcOf(again, name), SrcOf(page, name));
        EXPECT_EQ(Fetch(SrcOf(again, name)).status, 200);
    }
    EXPECT_EQ(form->Gauge->DrawCount(), gaugeDraws);
    EXPECT_EQ(form->Label->DrawCount(), labelDraws);

    // Every change is drawn; one that leaves the bytes of the picture as
    // they were (the PNG encoder reads no quality, a scale of whole numbers
    // shows no decimal separator, both font names fall back to one face)
    // keeps the file the page shows.
    struct Change {
        const char* what;
        TQorSmoothControl* control;
        const char* name;
        std::function<void()> change;
        bool samePicture = false;
    };
    const std::vector<Change> changes = {
        {"value", form->Gauge, "GAUGE", [&] { form->Gauge->Appearance().SetValue(40); }},
        {"part of the Appearance", form->Gauge, "GAUGE", [&] { form->Gauge->Appearance().Needle().SetColor(clRed); }},
        {"value font", form->Gauge, "GAUGE", [&] { form->Gauge->Appearance().ValueFont().SetSize(12); }},
        {"dial font", form->Gauge, "GAUGE", [&] { form->Gauge->Appearance().Font().SetName("Arial"); }, true},
        {"section", form->Gauge, "GAUGE", [&] { form->Gauge->Appearance().Sections().Add().SetColor(clBlue); }},
        {"size", form->Gauge, "GAUGE", [&] { form->Gauge->SetWidth(180); }},
        {"image quality", form->Gauge, "GAUGE", [&] { form->Gauge->SetImageQuality(50); }, true},
        {"session's decimal separator", form->Gauge, "GAUGE",
         [&] { app.Session().FormatSettings().DecimalSeparator = ','; }, true},
        {"caption font", form->Label, "LABEL", [&] { form->Label->Appearance().Caption().Font().SetSize(24); }},
        {"fill", form->Label, "LABEL", [&] { form->Label->Appearance().Fill().SetColor(clYellow); }},
        {"LED value", form->Led, "LED", [&] { form->Led->Appearance().Caption().SetValue(7); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const std::string before = SrcOf(app.RenderPage(), c.name);
        const int draws = c.control->DrawCount();
        c.change();
        const std::string after = SrcOf(app.RenderPage(), c.name);
        EXPECT_EQ(c.control->DrawCount(), draws + 1);
        EXPECT_EQ(after == before, c.samePicture);
        EXPECT_EQ(std::filesystem::exists(FileOf(before)), c.samePicture);
        EXPECT_EQ(Fetch(after).status, 200);
    }

    const std::string before = SrcOf(app.RenderPage(), "GAUGE");
    // A purged file is drawn again into a new one that is served.
    std::filesystem::remove(FileOf(before));
    const std::string redrawn = SrcOf(app.RenderPage(), "GAUGE");
    EXPECT_NE(redrawn, before);
    const TIWReply r = Fetch(redrawn);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(DecodeWithPixbuf(r.body, "gauge.png").Width, 180);

    // A refresh of an unchanged control leaves its image as it is (a browser
    // may fetch a source set again) and still empties the posted click.
    form->Gauge->OnAsyncValueChanged = [this](TQorSmoothGauge&, double) { form->Gauge->Invalidate(); };
    const std::string xml = app.CallBack("GAUGE.DoAsyncValueChanged", {{"GAUGE", ""}});
    const std::string execute = ExecuteTextOf(xml);
    EXPECT_THAT(xml, ::testing::HasSubstr("<control id=\"GAUGE\"")) << xml;
    EXPECT_THAT(execute, ::testing::Not(::testing::HasSubstr(".src = "))) << execute;
    EXPECT_THAT(execute, ::testing::HasSubstr("FindElem(\"GAUGE_INPUT\").value = \"\";")) << execute;
    EXPECT_EQ(SrcOf(app.RenderPage(), "GAUGE"), redrawn);
}

// A change that draws the very picture the page shows (a style or a
// setting given again, a value set and put back) is drawn, but the file
// stays: the refresh leaves the image alone, so the browser fetches
// nothing, and the cache holds no new file.
TEST_F(DrawnControls, AChangeThatDrawsTheShownPictureAgainKeepsItsFile) {
    auto* line = form->CreateComponent<TQorSmoothTimeLine>("Line");
    line->SetTop(500);
    line->Appearance().Range().SetMaximumRange(10);
    line->Appearance().Range().SetRangeTo(10);
    line->Appearance().TimeLineIndicators().Add().SetAnnotation("note");
    line->SetComponentStyle(tsWindows7);
    struct Case {
        const char* what;
        TQorSmoothControl* control;
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"label caption given again", form->Label, "LABEL",
         [&] { form->Label->Appearance().SetCaption(form->Label->Appearance().Caption()); }},
        {"label text set and put back", form->Label, "LABEL",
         [&] {
             form->Label->Appearance().Caption().SetText("Other");
             form->Label->Appearance().Caption().SetText("Smooth");
         }},
        {"LED value set and put back", form->Led, "LED",
         [&] {
             form->Led->Appearance().Caption().SetValue(7);
             form->Led->Appearance().Caption().SetValue(12.5);
         }},
        {"gauge needle colour set and put back", form->Gauge, "GAUGE",
         [&] {
             const TColor color = form->Gauge->Appearance().Needle().Color();
             form->Gauge->Appearance().Needle().SetColor(clRed);
             form->Gauge->Appearance().Needle().SetColor(color);
         }},
        {"time line style again", line, "LINE", [&] { line->SetComponentStyle(tsWindows7); }},
    };
    const auto cacheFiles = [&] {
        return std::distance(std::filesystem::directory_iterator(app.Session().UserCacheDir()),
                             std::filesystem::directory_iterator());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shown = SrcOf(app.RenderPage(), c.name);
        ASSERT_FALSE(shown.empty());
        const int draws = c.control->DrawCount();
        const auto files = cacheFiles();
        form->Gauge->OnAsyncValueChanged = [&](TQorSmoothGauge&, double) { c.change(); };
        const std::string xml = app.CallBack("GAUGE.DoAsyncValueChanged", {{"GAUGE", ""}});
        EXPECT_THAT(xml, ::testing::HasSubstr(std::string("<control id=\"") + c.name + "\"")) << xml;
        EXPECT_EQ(c.control->DrawCount(), draws + 1);
        EXPECT_THAT(ExecuteTextOf(xml), ::testing::Not(::testing::HasSubstr(".src = ")));
        EXPECT_EQ(cacheFiles(), files);
        EXPECT_EQ(Fetch(shown).status, 200);
        EXPECT_EQ(SrcOf(app.RenderPage(), c.name), shown);
    }
}

TEST_F(DrawnControls, VersionsAndStyleOfTheWebGauge) {
    EXPECT_EQ(form->Gauge->Version(), "1.1.0.0 JAN, 2012");
    EXPECT_EQ(form->Label->GetVersionNr(), 0x01010000u);
    EXPECT_EQ(form->Gauge->Drawing().Version(), "1.3.3.0");
    EXPECT_EQ(form->Label->Drawing().Version(), "1.1.0.1");
    EXPECT_EQ(form->Led->Drawing().Version(), "1.1.0.2");
    form->Gauge->ClearInvalidation();
    form->Gauge->SetComponentStyle(tsWindows7);
    EXPECT_EQ(form->Gauge->Appearance().Digit().BackGroundColor(), 0xFFFFFF);
    EXPECT_EQ(form->Gauge->Appearance().Digit().Color(), 0x000000);
    EXPECT_TRUE(form->Gauge->Invalidated());
    // The Appearance has no copy of its own.
    const TQorSmoothGaugeAppearance other(nullptr, &form->Gauge->Drawing());
    EXPECT_THROW(form->Gauge->SetAppearance(other), EConvertError);
    // Sections reach the web gauge through its drawing gauge.
    form->Gauge->ClearInvalidation();
    form->Gauge->Appearance().Sections().Add();
    EXPECT_TRUE(form->Gauge->Invalidated());
    // The Appearance keeps what the drawing gauge refuses.
    form->Gauge->Appearance().SetMinimumValue(100);
    app.RenderPage();
    EXPECT_EQ(form->Gauge->Appearance().MinimumValue(), 100);
    EXPECT_EQ(form->Gauge->Drawing().MinimumValue(), 0);
    // A range wholly above the old one takes effect in one render.
    form->Gauge->Appearance().SetMinimumValue(200);
    form->Gauge->Appearance().SetMaximumValue(300);
    app.RenderPage();
    EXPECT_EQ(form->Gauge->Drawing().MinimumValue(), 200);
    EXPECT_EQ(form->Gauge->Drawing().MaximumValue(), 300);
    EXPECT_EQ(form->Gauge->Drawing().Value(), 200);
}

}  // namespace
}  // namespace qor
