// The date picker's markup byte for byte against stored copies, for a table
// of column and grid settings, so that work on the speed of its filling
// cannot change what a browser receives. After a wanted change of the
// markup, QOR_UPDATE_GOLDEN=1 writes the copies afresh.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "grid/StringGrid.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Streams.h"
#include "platform/web/IWServerController.h"
#include "testenv/Golden.h"
#include "tests/grid/RenderTestUtil.h"

namespace qor {
namespace {

// Renders a date picker from a one-cell grid for each row of a settings table and compares the
// markup with a stored copy. A case passes its id, width, font, action, value and color straight
// to RenderDatePicker, while its setUp function changes what belongs to the grid, such as date
// format, names or drop-down picture. The case name is also the file name of the copy, so renaming
// a case means renaming its file.
std::string GoldenPath(const std::string& name) {
    return std::string(QOR_SOURCE_DIR) + "/tests/grid/golden/" + name + ".html";
}

void ExpectStored(const std::string& name, const std::string& markup) { test::ExpectGolden(GoldenPath(name), markup); }

// Encodes a 4 by 4 image in memory, so the picture case depends on no image file.
void LoadSmallPicture(TIPicture& picture) {
    TRasterImage image(4, 4);
    TStringStream stream(EncodePng(image));
    picture.LoadFromStream(&stream);
}

TEST(DatePickerGolden, MarkupIsExactlyAsStored) {
    struct Case {
        const char* name;
        std::string id;
        int width;
        std::string font;
        int fontSize;
        std::string action;
        std::string value;
        TColor color;
        // Grid settings the case changes.
        std::function<void(TQorAdvWebGrid&)> setUp;
    };
    // Cases without grid settings still need a callable, because the loop calls setUp unchecked
    // and an empty std::function would throw.
    const auto none = [](TQorAdvWebGrid&) {};
    const Case cases[] = {
        {"datepicker-plain", "D1", 160, "Arial", 9, "UpdDirEdit(GRID1Obj,ctrl,0,0,GRID1IWCL)", "3/4/2012", 0xC0C0C0,
         none},
        {"datepicker-empty-nocolor", "LG0C3", 7, "Tahoma", 12, "WGUpdEdit(GRID1Obj,ctrl,3,0,GRID1IWCL)", "", clNone,
         none},
        {"datepicker-us-dash", "G0AER2C1", 128, "Verdana", 8, "f(ctrl)", "12-31-2020", clWindow,
         [](TQorAdvWebGrid& g) {
             // Goes with the case's value 12-31-2020, which has the month first and dashes between
             // the parts.
             g.SetDateFormat(gdUS);
             g.SetDateSeparator('-');
         }},
        {"datepicker-typed", "D2", 200, "Courier New", 10, "f(ctrl)", "31/4/2012", 0x00FF00, none},
        {"datepicker-escaped-value", "D3", 90, "Arial", 9, "g(ctrl, 'x')", "a&quot;&lt;b", 0x123456, none},
        {"datepicker-names", "D4", 150, "Arial", 9, "f(ctrl)", "1/8/2000 12:00", 0xFFFFFF,
         [](TQorAdvWebGrid& g) {
             // The names hold quotes, a backslash, a closing script tag and a non-ASCII letter, so
             // the stored copy pins how each is written out.
             g.NameOfDays().Clear();
             for (const char* d : {"Lu'n", "Ma\"r", "Me\\r", "</script>", "Ve", "Sa", "Di\u00e9"})
                 g.NameOfDays().Add(d);
             // Four names instead of twelve, which pins the markup for a short month list.
             g.NameOfMonths().Clear();
             for (const char* m : {"janvier", "f\u00e9vrier", "mars", "avril"}) g.NameOfMonths().Add(m);
         }},
        {"datepicker-short-days", "D5", -50, "", 0, "", "29/2/2016", 0x0000FF,
         [](TQorAdvWebGrid& g) {
             g.NameOfDays().Clear();
             g.NameOfDays().Add("S");
         }},
        {"datepicker-image-url", "D6", 120, "Arial", 9, "f(ctrl)", "3/4/2012", clWindow,
         [](TQorAdvWebGrid& g) { g.Glyphs().SetDropDownImageURL("img/drop.gif?a=1&b=\"2\""); }},
        {"datepicker-image", "D7", 120, "Arial", 9, "f(ctrl)", "3/4/2012", clWindow,
         [](TQorAdvWebGrid& g) { LoadSmallPicture(g.Glyphs().DropDownImage()); }},
        {"datepicker-other-grid", "MyGrid0D1C2", 100, "Segoe UI", 11, "WGUpdEdit(MYGRIDObj,ctrl,2,1,MYGRIDIWCL)",
         "7/7/1977", 0x808080, [](TQorAdvWebGrid& g) { g.SetName("MyGrid"); }},
    };
    for (const Case& c : cases) {
        // A new app and grid for each case, so one case's settings cannot reach the next.
        test::GridRender g;
        SetGServerController(&g.app.Controller());
        TQorAdvWebGrid grid;
        test::FillGrid(grid, 1, 1);
        // Applied after FillGrid, so the case's settings are the last word before rendering.
        c.setUp(grid);
        // Twice: a render leaves nothing behind that changes the next.
        std::string html;
        // Each pass overwrites html, so the second render is the one compared.
        for (int i = 0; i < 2; ++i)
            html = g.app.InSession(
                [&] { return grid.RenderDatePicker(c.id, c.width, c.font, c.fontSize, c.action, c.value, c.color); });
        // Cleared before g, which owns the controller's app, is destroyed at the end of this pass.
        SetGServerController(nullptr);
        ExpectStored(c.name, html);
    }
}

}  // namespace
}  // namespace qor
