// The client-code control: its element by code type, the lines it writes,
// the copy its setter makes, and the size cap of controls without a body.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "controls/input/SmallControls.h"
#include "platform/web/IWAppForm.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

class TCodeForm : public TIWAppForm {
public:
    TCodeForm() {
        SetBounds(0, 0, 400, 300);
        Code1 = CreateComponent<TQorClientCode>("QorClientCode1");
    }
    TQorClientCode* Code1;
};

// The element whose id is `id`, from its start tag to its end tag.
std::string ElementWithId(const std::string& html, const std::string& id) {
    std::smatch m;
    const std::regex re("<(\\w+)[^>]*\\bid=\"" + id + "\"[^>]*>([\\s\\S]*?)</\\1>");
    return std::regex_search(html, m, re) ? m.str(0) : "";
}

TEST(ClientCode, ElementByCodeType) {
    struct Case {
        TCodeType type;
        std::string start;  // the element and, for CSS, its type
        std::string end;
    };
    const Case cases[] = {
        {ctScript, "<script", "</script>"},
        {ctCSS, "<style type=\"text/css\"", "</style>"},
        {ctRaw, "<div", "</div>"},
    };
    for (const Case& c : cases) {
        test::TestApp app;
        auto* form = app.CreateForm<TCodeForm>();
        form->Code1->SetCodeType(c.type);
        form->Code1->Code().Add(".gridcell { color: #ff0000; }");
        form->Code1->Code().Add("p > a { font-family: \"Verdana\"; }");
        const std::string el = ElementWithId(app.RenderPage(), "QORCLIENTCODE1");
        ASSERT_FALSE(el.empty()) << c.start;
        std::string lower = el;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(lower.rfind(c.start, 0), 0u) << el;
        // The lines as they stand, each ended by CR LF.
        EXPECT_THAT(lower, ::testing::HasSubstr(
                               ">.gridcell { color: #ff0000; }\r\np > a { font-family: \"verdana\"; }\r\n" + c.end))
            << el;
    }
}

TEST(ClientCode, DefaultsAndCopies) {
    TQorClientCode code;
    EXPECT_EQ(code.CodeType(), ctScript);
    EXPECT_EQ(code.Caption(), "JS");
    EXPECT_EQ(code.Code().Count(), 0);

    TStringList lines{"var a = 1;", "var b = 2;"};
    code.ClearInvalidation();
    code.SetCode(lines);
    EXPECT_TRUE(code.Invalidated());
    lines.Add("var c = 3;");
    EXPECT_EQ(code.Code().Count(), 2);  // a copy, not the caller's list

    // An empty list still writes its (empty) element.
    test::TestApp app;
    auto* form = app.CreateForm<TCodeForm>();
    const std::string el = ElementWithId(app.RenderPage(), "QORCLIENTCODE1");
    EXPECT_THAT(el, ::testing::HasSubstr("></SCRIPT>")) << el;
    (void)form;
}

TEST(ClientCode, NoBodyControlsStaySmall) {
    TQorClientCode code;
    EXPECT_LE(code.Width(), TQorNVControl::kMaxSize);
    EXPECT_LE(code.Height(), TQorNVControl::kMaxSize);
    code.SetBounds(10, 20, 100, 50);
    EXPECT_EQ(code.Left(), 10);
    EXPECT_EQ(code.Top(), 20);
    EXPECT_EQ(code.Width(), 29);
    EXPECT_EQ(code.Height(), 29);
    code.SetBounds(0, 0, 12, 8);
    EXPECT_EQ(code.Width(), 12);
    EXPECT_EQ(code.Height(), 8);
}

}  // namespace
}  // namespace qor
