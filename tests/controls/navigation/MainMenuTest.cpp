// The main menu: its settings, the calls into the menu client script that
// it writes (run in node), its icons, and clicks coming back by full submit
// and by callback, forged ones included.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "controls/navigation/Menus.h"
#include "controls/navigation/PopupMenu.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWImageList.h"
#include "platform/web/IWServerController.h"
#include "platform/web/Menus.h"
#include "testenv/TestApp.h"
#include "tests/controls/navigation/MenuTestUtil.h"

namespace qor {
namespace {

using test::RawAttrOf;
using test::StartTagWithId;

// Shows one fixed menu of File, Edit and Help through the main menu control and checks both
// directions of its traffic. Going out, the page's scripts run in node, and a recorder lists the
// client calls they make. Coming back, a click is a path such as MENU1_1_4_2: the control's HTML
// name, then the position at each level counted from 1, here File, Recent, b.txt. Drawing, submits
// and callbacks all use these paths, so they must agree on the numbering. Square supplies the
// icons, a coloured block with an unpainted rim.
TRasterImage Square(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    TRasterImage img(16, 16);
    // Only the inner 12 by 12 pixels are painted. The rim of 2 pixels stays as it was created, and
    // the icon test reads the menu's background colour there.
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x) {
            std::uint8_t* p = img.Pixel(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
    return img;
}

// File (Open, Save, "-", Recent (a.txt, b.txt)), Edit (Cut, Copy), Help;
// shown by the main menu "Menu1" (HTML name MENU1), 300 x 24.
class TMainMenuForm : public TIWAppForm {
public:
    TMainMenuForm() {
        SetBounds(0, 0, 600, 400);
        Source = CreateComponent<TMainMenu>("MainMenu1");
        Images = CreateComponent<TImageList>("ImageList1", 16, 16);
        // The red square gets index 0 and the blue one index 1, the numbers given to Open and Save
        // below.
        Images->Add(Square(200, 0, 0));
        Images->Add(Square(0, 0, 200));
        Source->SetImages(Images);
        TMenuItem& r = Source->Items();
        File = Add(r, "File1", "File");
        Open = Add(*File, "Open1", "Open", 0);
        Save = Add(*File, "Save1", "Save", 1);
        // A caption of "-" makes a separator. It still takes a position, so Recent is the fourth
        // item of File.
        Line = Add(*File, "N1", "-");
        Recent = Add(*File, "Recent1", "Recent");
        Add(*Recent, "A1", "a.txt");
        Add(*Recent, "B1", "b.txt");
        Edit = Add(r, "Edit1", "Edit");
        Cut = Add(*Edit, "Cut1", "Cut");
        Copy = Add(*Edit, "Copy1", "Copy");
        Help = Add(r, "Help1", "Help");
        Menu = CreateComponent<TQorMainMenu>("Menu1");
        Menu->SetBounds(10, 10, 300, 24);
        Menu->SetMenu(Source);
    }
    // The name is what client events are matched by, the caption is what the page shows, and an
    // image index of -1 means no icon.
    static TMenuItem* Add(TMenuItem& parent, const char* name, const char* caption, int image = -1) {
        TMenuItem* i = parent.Add(caption);
        i->SetName(name);
        i->SetImageIndex(image);
        return i;
    }
    TMainMenu* Source;
    TImageList* Images;
    TMenuItem *File, *Open, *Save, *Line, *Recent, *Edit, *Cut, *Copy, *Help;
    TQorMainMenu* Menu;
};

class MainMenu : public ::testing::Test {
protected:
    void SetUp() override {
        SetGServerController(&app.Controller());
        form = app.CreateForm<TMainMenuForm>();
    }
    // The global pointer refers to a controller inside app, which dies with this fixture, so it
    // must not be left set for the next test.
    void TearDown() override { SetGServerController(nullptr); }
    // The recorded client calls of a fresh render.
    std::string Calls() { return test::RecordMenuCalls(test::ScriptElements(app.RenderPage())); }

    test::TestApp app;
    TMainMenuForm* form = nullptr;
};

TEST(MainMenuSettings, DefaultsAndOpacityRange) {
    TQorMainMenu m;
    EXPECT_EQ(m.Width(), 200);
    EXPECT_EQ(m.Height(), 20);
    EXPECT_EQ(m.ZIndex(), 10);
    EXPECT_EQ(m.Menu(), nullptr);
    EXPECT_EQ(m.Open(), moClick);
    EXPECT_EQ(m.Fade(), fdNone);
    EXPECT_TRUE(m.AutoHiding());
    EXPECT_TRUE(m.UseBorder());
    EXPECT_TRUE(m.ShowIcons());
    EXPECT_EQ(m.ItemHeight(), 20);
    EXPECT_EQ(m.ItemSpacing(), 3);
    EXPECT_EQ(m.TextAlignment(), taLeftJustify);
    EXPECT_EQ(ColorToHTML(m.HoverColor()), "#A6CAF0");
    EXPECT_EQ(m.HoverColorTo(), clNone);
    EXPECT_EQ(m.HoverBorderColor(), clHighlight);
    EXPECT_EQ(m.Font().FontName(), "Verdana");
    EXPECT_EQ(m.Font().Size(), 11);
    EXPECT_EQ(m.Font().Color(), clWindowText);
    EXPECT_EQ(m.RootItemFont().FontName(), "Verdana");
    EXPECT_EQ(m.RootItemFont().Size(), 12);
    EXPECT_EQ(m.RootItemColor(), clBtnFace);
    EXPECT_EQ(m.RootItemBorderWidth(), 1);

    // Shows that the lower end of the range is accepted; 75 is then the value that each failed
    // call must leave in place.
    m.SetOpacity(0);
    m.SetOpacity(75);
    // -1 and 101 lie just outside the two ends.
    for (int bad : {-1, 101, 1000}) {
        try {
            m.SetOpacity(bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Value required between 0 and 100");
        }
        EXPECT_EQ(m.Opacity(), 75);
    }
}

TEST(MainMenuSettings, NamesThatCannotCarryItemPathsAreRefused) {
    TIWAppForm form;
    EXPECT_NO_THROW(form.CreateComponent<TQorMainMenu>("QorMainMenu1"));
    // The underscore parts the positions in an item path, so a name that contains one could not be
    // told from the numbers after it. The last name shows that only plain ASCII letters count as
    // letters.
    for (const char* bad : {"Main_Menu", "_Menu", "Menu-1", "Menu 1", "Menü"}) {
        try {
            form.CreateComponent<TQorMainMenu>(bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const EInvalidArgument& e) {
            EXPECT_THAT(e.Message(), ::testing::HasSubstr("may hold only letters and digits")) << e.Message();
        }
        // The popup button follows the same rule and is refused with the same exception type.
        EXPECT_THROW(form.CreateComponent<TQorPopupMenuButton>(bad), EInvalidArgument) << bad;
    }
}

TEST(MainMenuSettings, ClientEventsIgnoreCaseOnlyInTheMainMenu) {
    TQorMainMenu main;
    TQorPopupMenuButton popup;
    // Both controls hand out the same list type, so everything but the treatment of case is
    // checked for both in one loop.
    for (TMenuClientEvents* events : {&main.ClientEvents(), &popup.ClientEvents()}) {
        events->Add()->SetItemName("Open1");
        events->Add()->SetItemName("Save1");
        EXPECT_EQ(events->IndexOf("Save1"), 1);
        EXPECT_EQ(events->IndexOf("Close1"), -1);
        // Two events were added, so 2 is the first index past the end.
        EXPECT_THROW(events->Items(2), EListError);
    }
    EXPECT_EQ(main.ClientEvents().IndexOf("SAVE1"), 1);
    EXPECT_EQ(popup.ClientEvents().IndexOf("SAVE1"), -1);

    // This list is told to respect case. Assign brings over the names and scripts but not that
    // setting, so "open1" finds nothing here although the source list would find it.
    TMenuClientEvents copy(true);
    main.ClientEvents()[0]->SetItemScript("go();");
    copy.Assign(main.ClientEvents());
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy[0]->ItemName(), "Open1");
    EXPECT_EQ(copy[0]->ItemScript(), "go();");
    EXPECT_EQ(copy.IndexOf("open1"), -1) << "the copy keeps its own case rule";
}

TEST(MainMenuSettings, BlendRoundsHalvesToEven) {
    struct Case {
        TColor a, b;
        // The share of a in tenths; b supplies the rest. With a black, b at 15 and 9 tenths the
        // result is 1.5, which rounds to 2, and b at 25 gives 2.5, which also rounds to 2.
        // Rounding halves up would give 3.
        int tenths;
        TColor want;
    } cases[] = {
        {RGB(0, 0, 0), RGB(5, 15, 25), 9, RGB(0, 2, 2)},            // 0.5, 1.5, 2.5
        {RGB(0, 0, 0), RGB(5, 15, 25), 1, RGB(4, 14, 22)},          // 4.5, 13.5, 22.5
        {RGB(255, 255, 255), RGB(0, 0, 0), 9, RGB(230, 230, 230)},  // 229.5
        {clWhite, clWhite, 1, clWhite},
        {clBtnFace, clBlack, 9, RGB(216, 216, 216)},  // system colour resolved first: 0xF0 * 0.9
    };
    // Both sides are turned into HTML text, so a failure prints readable colours.
    for (const Case& c : cases) EXPECT_EQ(ColorToHTML(menutext::Blend(c.a, c.b, c.tenths)), ColorToHTML(c.want));
}

TEST_F(MainMenu, WritesBarAndSubmenusAsClientCalls) {
    const std::string calls = Calls();
    const std::string open = "menuItem[\"Open\",\"1_1\",0,\"MENU1_1_1\",\"";
    // Stops early and prints the recording if the scripts did not run as far as the first item,
    // which is clearer than a difference over the whole list.
    ASSERT_THAT(calls, ::testing::HasSubstr(open)) << calls;
    // The lines in order, icons cut out.
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < calls.size()) {
        // The last line may have no line feed. It then ends at the end of the text, and the next
        // start lies beyond it, which ends the loop.
        std::size_t end = calls.find('\n', at);
        if (end == std::string::npos) end = calls.size();
        std::string line = calls.substr(at, end - at);
        const std::size_t cache = line.find("/cache/");
        // The address of an icon depends on the session, so everything between the quotes around
        // it is replaced by a fixed word before comparing.
        if (cache != std::string::npos)
            line.replace(line.rfind('"', cache) + 1, line.find('"', cache) - line.rfind('"', cache) - 1, "ICON");
        lines.push_back(line);
        at = end + 1;
    }
    // The bar comes first, then each submenu, closed and hidden at once. The root items take the
    // menu numbers 1 to 3, so the submenu of Recent gets 4, and it is written directly after its
    // parent File and before Edit. The third argument of startMenu is the depth, 1 for Recent and
    // 0 for the others. Help has no children, so it gets a blank label and no startMenu.
    const std::vector<std::string> want = {
        "getBrowser[]",
        "setProperties[\"MENU1\"]",
        "startMenuBar[\"MENU1arProp\",\"MENU1array\",\"%isunicode%\"]",
        "menuLabel[\"File\",1,100,\"Left\",\"MENU1_1\",\"24\",\"MENU1array\",\"False\",\"\",4]",
        "menuLabel[\"Edit\",2,100,\"Left\",\"MENU1_2\",\"24\",\"MENU1array\",\"False\",\"\",2]",
        "menuLabelBlank[\"Help\",3,100,\"Left\",\"MENU1_3\",\"24\",\"MENU1array\",\"False\",\"\"]",
        "endMenuBar[]",
        "startMenu[1,150,0,\"#F0F0F0\",\"MENU1_1\",\"110\",\"\",\"100\"]",
        "menuItem[\"Open\",\"1_1\",0,\"MENU1_1_1\",\"ICON\",\"True\",\"#F0F0F0\",\"20\",\"100\",\"False\",\"3\","
        "\"False\","
        "\"True\",\"False\",\"\",\"%isunicode%\"]",
        "menuItem[\"Save\",\"1_2\",0,\"MENU1_1_2\",\"ICON\",\"True\",\"#F0F0F0\",\"20\",\"100\",\"False\",\"3\","
        "\"False\","
        "\"True\",\"False\",\"\",\"%isunicode%\"]",
        "menuSpacer[\"#F0F0F0\",\"MENU1_1_3\",\"True\",\"100\",\"3\",\"#FFFFFF\",\"#F0F0F0\",\"\"]",
        "subMenuLabel[\"Recent\",4,\"1_4\",0,\"Left\",\"MENU1_1_4\",\"\",\"True\",\"#F0F0F0\",\"20\",\"100\",\"False\","
        "\"3\","
        "\"True\",\"\"]",
        "endMenu[]",
        "changeObjectVisibility[\"MENU1_1\",\"hidden\"]",
        "startMenu[4,150,1,\"#F0F0F0\",\"MENU1_1_4\",\"110\",\"\",\"100\"]",
        "menuItem[\"a.txt\",\"1_4_1\",1,\"MENU1_1_4_1\",\"\",\"True\",\"#F0F0F0\",\"20\",\"100\",\"False\",\"3\","
        "\"False\","
        "\"True\",\"False\",\"\",\"%isunicode%\"]",
        "menuItem[\"b.txt\",\"1_4_2\",1,\"MENU1_1_4_2\",\"\",\"True\",\"#F0F0F0\",\"20\",\"100\",\"False\",\"3\","
        "\"False\","
        "\"True\",\"False\",\"\",\"%isunicode%\"]",
        "endMenu[]",
        "changeObjectVisibility[\"MENU1_1_4\",\"hidden\"]",
        "startMenu[2,150,0,\"#F0F0F0\",\"MENU1_2\",\"110\",\"\",\"100\"]",
        "menuItem[\"Cut\",\"2_1\",0,\"MENU1_2_1\",\"\",\"True\",\"#F0F0F0\",\"20\",\"100\",\"False\",\"3\",\"False\","
        "\"True\",\"False\",\"\",\"%isunicode%\"]",
        "menuItem[\"Copy\",\"2_2\",0,\"MENU1_2_2\",\"\",\"True\",\"#F0F0F0\",\"20\",\"100\",\"False\",\"3\",\"False\","
        "\"True\",\"False\",\"\",\"%isunicode%\"]",
        "endMenu[]",
        "changeObjectVisibility[\"MENU1_2\",\"hidden\"]",
    };
    EXPECT_EQ(lines, want);

    // Tiers by menu number (3, Help, has no submenu), and the client's menu
    // count raised to the array's length.
    const std::string html = app.RenderPage();
    // Menu numbers begin at 1, so slot 0 stays null and numbers up to 4 need an array of 5.
    for (const char* tier : {"MENU1arProp[0] = null;", "MENU1arProp[1] = 0;", "MENU1arProp[2] = 0;",
                             "MENU1arProp[3] = null;", "MENU1arProp[4] = 1;"})
        EXPECT_THAT(html, ::testing::HasSubstr(tier)) << tier;
    // The count is only ever raised, so a larger one that is already on the page stays.
    EXPECT_THAT(html, ::testing::HasSubstr("if (parseInt(5) > parseInt(numMenus)) numMenus = 5;"));
    EXPECT_TRUE(test::NodeAccepts(test::ScriptElements(html)));
}

TEST_F(MainMenu, InvisibleItemsKeepTheirIndexAndCaptionsAreEscaped) {
    // Hidden items keep their place in the count: with Save gone the separator is still 1_3, and
    // with Edit gone Help is still 3. If the numbers closed up, a click would reach a different
    // item when the server looks up its path.
    form->Save->SetVisible(false);
    form->Edit->SetVisible(false);
    // The apostrophe and the angle brackets could break the markup, and the backslash, the double
    // quotes and the line break could break the script text. The recorder escapes its own output
    // once more, so one backslash appears as two below.
    form->Open->SetCaption("It's <b>\\ \"new\"\r\nline");
    const std::string calls = Calls();
    EXPECT_THAT(calls, ::testing::Not(::testing::HasSubstr("\"1_2\"")));
    EXPECT_THAT(calls, ::testing::HasSubstr("menuSpacer[\"#F0F0F0\",\"MENU1_1_3\""));
    EXPECT_THAT(calls, ::testing::Not(::testing::HasSubstr("MENU1_2")))
        << "an invisible root item has no label and no submenu";
    EXPECT_THAT(calls, ::testing::HasSubstr("menuLabelBlank[\"Help\",3,"));
    // The text the script receives: HTML references for ' < >, the rest as typed.
    EXPECT_THAT(calls, ::testing::HasSubstr("menuItem[\"It&#39;s &lt;b&gt;\\\\ \\\"new\\\"\\r\\nline\",\"1_1\""))
        << calls;
}

TEST_F(MainMenu, SettingsArrayFollowsTheLooks) {
    TQorMainMenu& m = *form->Menu;
    m.SetHoverColor(RGB(0x10, 0x20, 0x30));
    app.RenderPage();
    // The colour was clNone until now. The render changes the property itself and not just the
    // output, so reading it afterwards gives the hover colour.
    EXPECT_EQ(m.HoverColorTo(), m.HoverColor()) << "a render fills in the second hover colour";

    m.SetHoverColorTo(RGB(0x20, 0x40, 0x60));
    // The argument says whether the array is meant for Internet Explorer.
    std::vector<std::string> a = m.SettingsArray(false);
    ASSERT_EQ(a.size(), 32u);
    EXPECT_EQ(a[0], "#102030");
    EXPECT_EQ(a[1], "#102030") << "the second hover colour is for Internet Explorer only";
    // Slots 8 and 9 are blends of the two hover colours, nine parts to one and then one part to
    // nine. For red, 0.9 * 16 + 0.1 * 32 = 17.6 gives 18, hex 12, and 0.1 * 16 + 0.9 * 32 = 30.4
    // gives 30, hex 1E.
    EXPECT_EQ(a[8], "#122335");
    EXPECT_EQ(a[9], "#1E3D5B");
    EXPECT_EQ(a[10], "1");
    EXPECT_EQ(a[14], "0");
    EXPECT_EQ(m.SettingsArray(true)[1], "#204060");

    m.SetHoverGradientDirection(gdVertical);
    a = m.SettingsArray(false);
    EXPECT_EQ((std::vector<std::string>{a[8], a[9], a[10]}), (std::vector<std::string>{"none", "none", "0"}));

    // Taking the second colour away again leaves a plain hover, which the check of slot 14 below
    // depends on.
    m.SetHoverColorTo(clNone);
    m.SetOpen(moHover);
    m.SetFade(fdMedium);
    m.SetRootItemBorderWidth(3);
    m.SetRootItemHoverColor(clRed);
    a = m.SettingsArray(false);
    EXPECT_EQ(a[6], "1");
    EXPECT_EQ(a[14], "-1") << "plain hover outside IE: bordered items";
    EXPECT_EQ(a[16], "1");
    EXPECT_EQ(a[20], "0");
    EXPECT_EQ(a[28], "#FF0000") << "no down colour: the hover colour";
    EXPECT_EQ(a[31], "True");
    // The same settings give other numbers for Internet Explorer: slot 16 carries the border width
    // of 3, where other browsers get 1, and slot 20 is 7 instead of 0.
    const std::vector<std::string> ie = m.SettingsArray(true);
    EXPECT_EQ(ie[14], "0");
    EXPECT_EQ(ie[16], "3");
    EXPECT_EQ(ie[20], "7");
}

TEST_F(MainMenu, StyleScriptsAndEmptyBar) {
    std::string html = app.RenderPage();
    // The three script tags are checked as one text, so their order is fixed as well as their
    // presence.
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "<script src=\"/js/QVOMENU.js\"></script>\n<script src=\"/js/QVOMENUSETTINGS.js\"></script>\n"
                          "<script src=\"/js/QVOMENUUTIL.js\"></script>"));
    EXPECT_THAT(html, ::testing::HasSubstr("document.captureEvents(Event.MOUSEOVER | Event.MOUSEOUT | Event.CLICK);"));
    EXPECT_THAT(html,
                ::testing::HasSubstr(".MENU1textItem { text-align:left; height: 20px; font-family:Verdana, sans-serif;"
                                     "color:#000000;font-size:11px; }\r"));
    EXPECT_THAT(html, ::testing::HasSubstr(".MENU1checked { background:#A6CAF0; font-family: arial;"));
    const std::string div = StartTagWithId(html, "MENU1");
    EXPECT_EQ(RawAttrOf(div, "class"), "MENU1CSS");
    EXPECT_EQ(RawAttrOf(div, "name"), "MENU1");
    // The hidden field has its own id but the control's name, so the path that a click writes into
    // it is posted as the value of MENU1.
    const std::string input = StartTagWithId(html, "MENU1_INPUT");
    EXPECT_EQ(RawAttrOf(input, "type"), "hidden");
    EXPECT_EQ(RawAttrOf(input, "name"), "MENU1");

    // Internet Explorer gets no capture statement and its gradient filters.
    test::TestApp ie(TIWBrowser::brIE);
    // The second app has its own controller, and the global pointer must follow whichever app is
    // creating and rendering forms.
    SetGServerController(&ie.Controller());
    auto* other = ie.CreateForm<TMainMenuForm>();
    other->Menu->SetRootItemColorTo(clWhite);
    html = ie.RenderPage();
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("captureEvents")));
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "filter:progid:DXImageTransform.Microsoft.Gradient(GradientType=1,StartColorStr=#F0F0F0, "
                          "EndColorStr=#FFFFFF);"));
    // Switched back before the first app renders again, and before the local app is destroyed at
    // the end of the test.
    SetGServerController(&app.Controller());

    // Without items: an empty bar, the submit function and nothing else.
    form->Source->Items().Clear();
    // The handler is set on purpose: without items there is nothing to click, so even then no
    // callback may be registered.
    form->Menu->OnAsyncMenuClick = [](TIWControl&, TStringList&, TMenuItem&) {};
    html = app.RenderPage();
    EXPECT_THAT(RawAttrOf(StartTagWithId(html, "MENU1"), "style"),
                ::testing::HasSubstr("width:300px;background:#F0F0F0;"));
    EXPECT_THAT(html, ::testing::HasSubstr("&nbsp;<SCRIPT>function MENU1SubmitValue(name)"));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("startMenuBar")));
    EXPECT_FALSE(app.Session().HasCallBack("MENU1.DoAsyncMenuClick"));
    EXPECT_TRUE(test::NodeAccepts(test::ScriptElements(html)));
    // Having no menu at all must render as quietly as having an empty one.
    form->Menu->SetMenu(nullptr);
    EXPECT_THAT(app.RenderPage(), ::testing::HasSubstr("&nbsp;"));
}

TEST_F(MainMenu, IconsAreBitmapsInTheSessionCache) {
    const std::string html = app.RenderPage();
    const std::size_t at = html.find("menuItem('Open','1_1',0,'MENU1_1_1','");
    ASSERT_NE(at, std::string::npos);
    // 37 is the length of the text searched for above, so start is the first character of the
    // address. Change both together.
    const std::size_t start = at + 37;
    const std::string url = html.substr(start, html.find('\'', start) - start);
    // A search backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(url.rfind(app.Session().GetUserCacheURL(), 0), 0u) << url;
    // Only the file name is taken from the address; the folder on disk comes from the session,
    // since the two roots differ.
    const std::string path = app.Session().UserCacheDir() + "/" + url.substr(url.rfind('/') + 1);
    EXPECT_EQ(std::filesystem::path(path).extension(), ".bmp");
    // The system's file command judges the format independently of the project's own image code.
    const std::string described = test::RunCommand("file -b '" + path + "'");
    EXPECT_THAT(described, ::testing::HasSubstr("PC bitmap")) << described;
    EXPECT_THAT(described, ::testing::HasSubstr("16 x 16")) << described;
    // Drawn over the icon background where the picture is transparent.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const TDecodedImage icon = DecodeImage(bytes);
    // Pixel (0, 0) lies in the rim that Square leaves unpainted and shows the background, F0 in
    // hex. Pixel (5, 5) lies inside the first square, whose red is 200.
    EXPECT_EQ(icon.Image.Pixel(0, 0)[0], 0xF0);
    EXPECT_EQ(icon.Image.Pixel(5, 5)[0], 200);

    // A checked item shows its check mark instead; an index past the list
    // shows nothing.
    form->Open->SetChecked(true);
    // The list holds images 0 and 1, so 2 is the first index past it.
    form->Save->SetImageIndex(2);
    const std::string calls = Calls();
    EXPECT_THAT(calls, ::testing::HasSubstr("menuItem[\"Open\",\"1_1\",0,\"MENU1_1_1\",\"\""));
    EXPECT_THAT(calls, ::testing::HasSubstr("\"True\",\"True\",\"\",\"%isunicode%\"]"));
    EXPECT_THAT(calls, ::testing::HasSubstr("menuItem[\"Save\",\"1_2\",0,\"MENU1_1_2\",\"\""));
}

TEST_F(MainMenu, ClientEventsBecomeFunctions) {
    TMenuClientEvents& events = form->Menu->ClientEvents();
    auto add = [&](const char* name, const char* script) {
        TMenuClientEvent* e = events.Add();
        e->SetItemName(name);
        e->SetItemScript(script);
    };
    // The first two names differ from File1 and Help1 in case only and must still find their
    // items.
    add("file1", "log('file');");
    add("HELP1", "log('help');");
    add("Open1", "log('</script><b>');");
    const std::string html = app.RenderPage();
    // An item that opens a submenu runs its script and then shows the menu, without a submit. The
    // items that can be clicked, Help and Open below, first hide the menus, then run their script,
    // and submit last.
    EXPECT_THAT(
        html, ::testing::HasSubstr("function MENU1_1(el) {\rlog('file');\rshowMenu('1',event,'Left','MENU1_1',4);\r}"));
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "function MENU1_3(el) {\rhideAllMenus();\rlog('help');\rMENU1SubmitValue('MENU1_3');\r}"));
    // An unescaped closing tag would end the script element in the middle of the text. In a script
    // string the backslash before the slash has no effect, so the logged text stays the same.
    EXPECT_THAT(html, ::testing::HasSubstr("function MENU1_1_1(el) {\rhideAllMenus();\rlog('<\\/script><b>');\r"
                                           "MENU1SubmitValue('MENU1_1_1');\r}"));
    const std::string calls = test::RecordMenuCalls(test::ScriptElements(html));
    // This flag is "False" for a label without an event; here it tells the client that there is a
    // function to call.
    EXPECT_THAT(calls,
                ::testing::HasSubstr("menuLabel[\"File\",1,100,\"Left\",\"MENU1_1\",\"24\",\"MENU1array\",\"True\""));
    EXPECT_THAT(calls, ::testing::HasSubstr("\"3\",\"True\",\"True\",\"False\",\"\",\"%isunicode%\"]")) << calls;
}

TEST_F(MainMenu, SubmitChecksAndClicksOnlyReachableItems) {
    std::vector<std::string> clicks;
    // Each handler adds a plus sign if the item is checked while it runs, which shows whether the
    // automatic check comes before or after the click. Items(1) is b.txt, which must stay out of
    // reach below its disabled parent.
    for (TMenuItem* i : {form->Open, form->Save, form->Cut, form->Copy, form->Help, form->Recent->Items(1)})
        i->OnClick = [&](TMenuItem& s) { clicks.push_back(s.Caption() + (s.Checked() ? "+" : "")); };
    form->Open->SetAutoCheck(true);
    form->Copy->SetEnabled(false);
    form->Save->SetVisible(false);
    form->Recent->SetEnabled(false);
    app.RenderPage();

    // The first click checks Open before its handler runs and gives "Open+"; the second unchecks
    // it and gives "Open".
    app.Submit("MENU1", "MENU1_1_1");
    app.Submit("MENU1", "MENU1_1_1");
    app.Submit("MENU1", "MENU1_2_1");
    app.Submit("MENU1", "MENU1_3");
    // Empty parts between underscores are skipped, so this path means the same as MENU1_2_1 and
    // clicks Cut.
    app.Submit("MENU1", "MENU1__2___1");
    EXPECT_EQ(clicks, (std::vector<std::string>{"Open+", "Open", "Cut", "Help", "Cut"}));
    EXPECT_FALSE(form->Open->Checked());

    // Positions start at 1 and must be digits only, so 0, -1, "1x" and " 1" are refused, and the
    // 20-digit number does not fit into 64 bits. MENU12_1 begins with MENU1 but has no underscore
    // after it, so it belongs to another control.
    for (const char* forged : {"MENU1_2_2",    // disabled
                               "MENU1_1_2",    // invisible
                               "MENU1_1_4_2",  // below a disabled item
                               "MENU1_1_3",    // separator
                               "MENU1_1",      // opens a submenu
                               "MENU1_1_4",    // opens a submenu
                               "MENU1_2_3",    // past the end
                               "MENU1_4",      // past the end
                               "MENU1_2_0",   "MENU1_-1", "MENU1_2_1x", "MENU1_2_ 1", "MENU1_99999999999999999999",
                               "MENU1_",      "MENU1",    "MENU2_2_1",  "XENU1_2_1",  "",
                               "_2_1",        "MENU12_1"}) {
        // A refused click must be silent: no handler runs, no alert is raised, and the answer is a
        // normal page that still holds the menu's field.
        const std::string page = app.Submit("MENU1", forged);
        EXPECT_EQ(clicks.size(), 5u) << forged;
        EXPECT_EQ(test::TestApp::AlertOf(page), "") << forged;
        EXPECT_THAT(page, ::testing::HasSubstr("id=\"MENU1_INPUT\"")) << forged;
    }
    // The page is not rendered again, so the control must look at its enabled state when the click
    // arrives, not when it was drawn.
    form->Menu->SetEnabled(false);
    app.Submit("MENU1", "MENU1_2_1");
    EXPECT_EQ(clicks.size(), 5u);

    // FindMenuItemByPath only resolves the path, so it also finds items that are hidden or lie
    // below a disabled parent. ClickableItem adds the rules for clicking and gives null for the
    // same hidden Save.
    EXPECT_EQ(form->Menu->FindMenuItemByPath("MENU1_1_4_2"), form->Recent->Items(1));
    EXPECT_EQ(form->Menu->FindMenuItemByPath("MENU1_1_2"), form->Save);
    EXPECT_EQ(form->Menu->ClickableItem("MENU1_1_2"), nullptr);
}

TEST_F(MainMenu, AsyncClickFiresWithTheItemAndNeverSubmits) {
    std::vector<std::string> seen;
    bool clicked = false;
    form->Open->SetAutoCheck(true);
    form->Open->OnClick = [&](TMenuItem&) { clicked = true; };
    form->Cut->SetEnabled(false);
    form->Menu->OnAsyncMenuClick = [&](TIWControl& sender, TStringList& params, TMenuItem& item) {
        EXPECT_EQ(&sender, form->Menu);
        // Recording the posted event name shows that the request's parameters reach the handler
        // along with the item.
        seen.push_back(item.Caption() + ":" + params.Values("IW_Event"));
    };
    const std::string html = app.RenderPage();
    EXPECT_THAT(html,
                ::testing::HasSubstr(
                    "function MENU1SubmitValue(name) {\r  document.getElementById('MENU1_INPUT').value = name;\r"
                    "  processAjaxEvent('onMenuClick', MENU1IWCL,'MENU1.DoAsyncMenuClick',true, null, true);\r}"));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("SubmitClick('MENU1'")));
    // Rendering is what registers the callback, so this must hold before the first call below.
    ASSERT_TRUE(app.Session().HasCallBack("MENU1.DoAsyncMenuClick"));

    app.CallBack("MENU1.DoAsyncMenuClick", {{"MENU1", "MENU1_1_1"}, {"IW_Event", "onMenuClick"}});
    EXPECT_EQ(seen, (std::vector<std::string>{"Open:onMenuClick"}));
    EXPECT_FALSE(form->Open->Checked()) << "no AutoCheck on this road";
    EXPECT_FALSE(clicked);
    // These stand for a disabled item, a position past the end, an item that opens a submenu, a
    // foreign text and an empty one. Each must still get a well-formed reply.
    for (const char* forged : {"MENU1_2_1", "MENU1_9", "MENU1_1", "junk", ""}) {
        const std::string reply = app.CallBack("MENU1.DoAsyncMenuClick", {{"MENU1", forged}});
        EXPECT_EQ(test::TestApp::AlertOf(reply), "") << forged;
        EXPECT_NE(test::ExecuteTextOf(reply), "<invalid>") << forged;
    }
    EXPECT_EQ(seen.size(), 1u);
    app.CallBack("MENU1.DoAsyncMenuClick", {{"MENU1", "MENU1_3"}});
    // This request carried no IW_Event, so the part after the colon is empty.
    EXPECT_EQ(seen.back(), "Help:");

    // Without the event, clicks submit and nothing is registered.
    form->Menu->OnAsyncMenuClick = nullptr;
    // The render without the handler changes the submit function and also withdraws the callback
    // that the earlier render had registered.
    EXPECT_THAT(app.RenderPage(), ::testing::HasSubstr("  return SubmitClick('MENU1',name,'false');\r"));
    EXPECT_FALSE(app.Session().HasCallBack("MENU1.DoAsyncMenuClick"));
}

TEST_F(MainMenu, AsyncReplyCarriesTheControlOnly) {
    // The handler only marks the menu for redrawing, so what the reply holds is what the control
    // sends for itself.
    form->Menu->OnAsyncMenuClick = [&](TIWControl&, TStringList&, TMenuItem&) { form->Menu->Invalidate(); };
    app.RenderPage();
    const std::string reply = app.CallBack("MENU1.DoAsyncMenuClick", {{"MENU1", "MENU1_3"}});
    EXPECT_THAT(reply, ::testing::HasSubstr("<control id=\"MENU1\" type=\"TQORMAINMENU\"")) << reply;
    // The control comes back as markup alone, with no script to run beside it.
    EXPECT_EQ(test::ExecuteTextOf(reply), "");
}

}  // namespace
}  // namespace qor
