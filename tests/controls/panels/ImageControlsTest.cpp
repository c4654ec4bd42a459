// The picture controls: sources from URLs or cached pictures, the hover
// swap, presses per browser family, the fade functions by fade type, and
// the image button's states, click function and disabled form.
#include <gtest/gtest.h>

#include <string>

#include "controls/panels/ImageButton.h"
#include "controls/panels/ImageControls.h"
#include "foundation/Common.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWPageContext.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"
#include "tests/platform/web/CompTestUtil.h"

namespace qor {
namespace {

using test::Has;

// Encodes a 4 by 3 raster with every byte set to `shade` and loads the result into `p`. Going
// through the encoded bytes, and not the raster, gives the picture a GIF or PNG kind, which the
// tests later look for in cached file names.
void FillShade(TIPicture& p, std::uint8_t shade, bool gif) {
    TRasterImage img(4, 3);
    for (auto& b : img.Pixels) b = shade;
    const std::string bytes = gif ? EncodeGif(img) : EncodePng(img);
    TStringStream s;
    s.WriteString(bytes);
    // Writing leaves the stream at its end, so it is rewound for the load to start at the first
    // byte.
    s.SetPosition(0);
    p.LoadFromStream(&s);
}

// One control of each kind on a form. The names given here come back in upper case in pages and
// posts: "Image" is submitted as IMAGE, "Btn" is drawn as BTN.
class TPictureForm : public TIWAppForm {
public:
    TPictureForm() {
        SetBounds(0, 0, 600, 400);
        Image = CreateComponent<TQorAdvImage>("Image");
        Fade = CreateComponent<TQorFadeImage>("Fade");
        Button = CreateComponent<TQorAdvImageButton>("Btn");
    }
    TQorAdvImage* Image;
    TQorFadeImage* Fade;
    TQorAdvImageButton* Button;
};

TEST(AdvImage, SourcesAndHoverSwap) {
    test::TestApp app;
    auto* form = app.CreateForm<TPictureForm>();
    std::string page = app.RenderPage();
    EXPECT_FALSE(Has(page, "onmouseover=\"this.src")) << "no hot picture, no swap";

    form->Image->SetPicturURL("/files/a b.gif");
    TIPicture hot;
    FillShade(hot, 200, true);
    form->Image->SetHotPicture(hot);
    page = app.RenderPage();
    EXPECT_TRUE(Has(page, "src=\"/files/a b.gif\"")) << page;
    const std::string cache = app.InSession([] { return GetCacheURL(); });
    // The match stops after "GIF", so the rest of the cached file's name is left open.
    EXPECT_TRUE(Has(page, "onmouseover=\"this.src='" + cache + "GIF")) << page;
    EXPECT_TRUE(Has(page, "onmouseout=\"this.src='/files/a b.gif';\"")) << page;
    // No size is set on the controls and the hot picture is 4 by 3, so this size does not come
    // from the picture's pixels.
    EXPECT_TRUE(Has(page, "width=\"100\" height=\"100\""));

    // A press replaces the swap outside IE.
    form->Image->SetOnMouseDown([](TIWControl&, int, int) {});
    page = app.RenderPage();
    EXPECT_TRUE(Has(page, "onmouseover=\"return ImageSetEvent(this,'IMAGE',true,'');\"")) << page;
    // The browser is chosen when the app is built, so IE needs an app and a form of its own, with
    // the handler set again.
    test::TestApp ie(TIWBrowser::brIE);
    auto* ieForm = ie.CreateForm<TPictureForm>();
    ieForm->Image->SetOnMouseDown([](TIWControl&, int, int) {});
    EXPECT_TRUE(Has(ie.RenderPage(), "onmousedown=\"return ImageClick(this.name,event,true, '');\""));

    // Starting at -1 tells a handler that never ran from one that got a coordinate. "7,8" arrives
    // as x = 7, while "7;x" has no comma and ends in an alert.
    int x = -1;
    form->Image->SetOnMouseDown([&](TIWControl&, int ax, int) { x = ax; });
    app.Submit("IMAGE", "7,8");
    EXPECT_EQ(x, 7);
    const std::string reply = app.Submit("IMAGE", "7;x");
    EXPECT_FALSE(test::TestApp::AlertOf(reply).empty());
}

TEST(FadeImage, FadeFunctionsFollowTheType) {
    test::TestApp app;
    auto* form = app.CreateForm<TPictureForm>();
    TQorFadeImage& f = *form->Fade;
    EXPECT_EQ(f.Opacity(), 40);
    EXPECT_EQ(f.Speed(), 40);
    EXPECT_FALSE(f.UseSize());
    std::string page = app.RenderPage();
    EXPECT_TRUE(Has(page, "style=\"opacity:0.40"));
    EXPECT_TRUE(Has(page, "onmouseover=\"FADEhigh(this);\" onmouseout=\"FADElow(this);\""));
    // The second argument is the opacity to reach: 100 on entering, the control's own 40 on
    // leaving. The third is 5 for a gradual fade and 0 for a jump, as the one-way fade types below
    // show.
    EXPECT_TRUE(Has(f.FadeScript(), "FADEhigh(which2) {\r QorFadeTo(which2, 100, 5, 40);"));
    EXPECT_TRUE(Has(f.FadeScript(), "FADElow(which2) {\r QorFadeTo(which2, 40, 5, 40);"));
    f.SetFadeType(fade::ftFadeIn);
    EXPECT_TRUE(Has(f.FadeScript(), "FADElow(which2) {\r QorFadeTo(which2, 40, 0, 40);")) << "straight back down";
    f.SetFadeType(fade::ftFadeOut);
    EXPECT_TRUE(Has(f.FadeScript(), "FADEhigh(which2) {\r QorFadeTo(which2, 100, 0, 40);")) << "straight up";
    // Out of range values are clamped, not refused: 250 becomes 100 and -3 becomes 1.
    f.SetOpacity(250);
    f.SetSpeed(-3);
    EXPECT_EQ(f.Opacity(), 100);
    EXPECT_EQ(f.Speed(), 1);
    for (const std::string& script : test::ScriptsOf(app.RenderPage())) EXPECT_TRUE(test::NodeAccepts(script));

    // A new form has the default opacity of 40 again. IE gets it as a whole percentage in a
    // filter, where the other page has the fraction 0.40.
    test::TestApp ie(TIWBrowser::brIE);
    ie.CreateForm<TPictureForm>();
    EXPECT_TRUE(Has(ie.RenderPage(), "style=\"filter:alpha(opacity=40)\""));
}

TEST(AdvImageButton, StatesClickFunctionAndDisabledForm) {
    test::TestApp app;
    auto* form = app.CreateForm<TPictureForm>();
    TQorAdvImageButton& b = *form->Button;
    TIPicture normal, down, disabled;
    // Only the down picture is a PNG, so a ".png" in the tag can come from no other picture.
    FillShade(normal, 10, true);
    FillShade(down, 90, false);
    FillShade(disabled, 150, true);
    b.SetPicture(normal);
    b.SetDownPicture(down);
    b.SetDisabledPicture(disabled);
    b.ScriptEvents().HookEvent("OnClick", "window.before = 1;");
    std::string page = app.RenderPage();
    // No hot picture: the release shows the normal picture again.
    const std::size_t img = page.find("<IMG id=\"BTN_IMG\"");
    ASSERT_NE(img, std::string::npos) << page;
    const std::string tag = page.substr(img, page.find('>', img) - img);
    EXPECT_FALSE(Has(tag, "OnMouseOver"));
    // The 5 skips `SRC="` itself. Reading the address from the tag lets the release handler be
    // compared with it without knowing the cached name.
    const std::size_t srcAt = tag.find("SRC=\"") + 5;
    const std::string src = tag.substr(srcAt, tag.find('"', srcAt) - srcAt);
    EXPECT_TRUE(Has(tag, "OnMouseUp=\"this.src=&#39;" + src + "&#39;;\"")) << tag;
    EXPECT_TRUE(Has(tag, ".png&#39;;\" OnMouseUp")) << "the PNG down picture keeps its kind: " << tag;
    // With no OnClick set, the function holds just the hooked script and two line ends, without a
    // submit call.
    EXPECT_EQ(app.InSession([&] {
        TIWPageContext ctx(&app.Session(), TIWBrowser::brChrome, false);
        return b.ClickFunction(ctx);
    }),
              "window.before = 1;\r\n\r\n");
    EXPECT_TRUE(Has(page, "function BTN_onclick(event) {")) << page;
    EXPECT_TRUE(Has(page, "IWHookEvent(\"BTN\",\"onclick\",BTN_onclick);"));
    EXPECT_TRUE(app.Session().HasCallBack("BTN.DoOnAsyncClick")) << "registered even without a handler";

    int clicks = 0;
    b.OnClick = [&](TIWControl&) { ++clicks; };
    test::TestApp app2;
    auto* form2 = app2.CreateForm<TPictureForm>();
    // The handler is set before the first render, so the page carries the submit call. Both
    // handlers add to `clicks`, but only this app gets a submit, hence 1.
    form2->Button->OnClick = [&](TIWControl&) { ++clicks; };
    page = app2.RenderPage();
    EXPECT_TRUE(Has(page, " return SubmitClickConfirm(\"BTN\",'', true, '');")) << page;
    app2.Submit("BTN", "");
    EXPECT_EQ(clicks, 1);

    b.SetEnabled(false);
    test::TestApp app3;
    auto* form3 = app3.CreateForm<TPictureForm>();
    form3->Button->SetDisabledPicture(disabled);
    form3->Button->SetEnabled(false);
    page = app3.RenderPage();
    EXPECT_TRUE(Has(page, "<DIV name=\"BTN\" href=\"#\"")) << page;
    EXPECT_FALSE(Has(page, "OnMouseOut=")) << "no mouse handlers when disabled";
    EXPECT_EQ(app3.InSession([&] {
        TIWPageContext ctx(&app3.Session(), TIWBrowser::brChrome, false);
        return form3->Button->ClickFunction(ctx);
    }),
              "");
    // `page` now holds the disabled form, so its scripts are the ones parsed here.
    for (const std::string& script : test::ScriptsOf(page)) EXPECT_TRUE(test::NodeAccepts(script));
}

}  // namespace
}  // namespace qor
