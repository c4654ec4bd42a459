// Pictures: the cache file a TIWImage writes and its session serves, the
// files-folder URL of a TIWImageFile, and click positions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CompTestUtil.h"
#include "platform/web/IWCompImage.h"
#include "testenv/TestApp.h"
#include "tests/platform/graphics/TestImages.h"
#include "tests/platform/web/stdapp/StdForms.h"

namespace qor::test {
namespace {

class TImageForm : public TIWAppForm {
public:
    TIWImage* Image1;
    TIWImageFile* File1;
    std::vector<std::string> clicks;
    TImageForm() {
        Image1 = CreateComponent<TIWImage>("Image1");
        Image1->SetBounds(0, 0, 40, 30);
        Image1->SetPicture(SamplePng());
        Image1->OnAsyncClick = [this](TIWControl&, TStringList&, int x, int y) {
            clicks.push_back("async " + std::to_string(x) + "," + std::to_string(y));
        };
        File1 = CreateComponent<TIWImageFile>("File1");
        File1->OnClick = [this](TIWControl&, int x, int y) {
            clicks.push_back("submit " + std::to_string(x) + "," + std::to_string(y));
        };
    }
};

std::string ServedCacheFile(TestApp& app, const std::string& url, std::string* contentType = nullptr) {
    const std::string prefix = app.Session().SessionURL();
    EXPECT_EQ(url.compare(0, prefix.size(), prefix), 0) << url;
    TIWRequest r;
    r.subPath = url.substr(prefix.size());
    TIWReply reply = app.Request(r);
    EXPECT_EQ(reply.status, 200) << url;
    if (contentType) *contentType = reply.contentType;
    return reply.body;
}

TEST(StdImage, PictureIsServedFromTheSessionCacheInItsOutputFormat) {
    TestApp app;
    auto* form = app.CreateForm<TImageForm>();
    std::string html = app.RenderPage();
    const std::string src = AttrOf(StartTagWithId(html, "IMAGE1_IMG"), "src");
    std::string type;
    std::string bytes = ServedCacheFile(app, src, &type);
    EXPECT_EQ(type, "image/png");
    EXPECT_EQ(bytes, SamplePng());
    // Rendering again reuses the file.
    EXPECT_EQ(AttrOf(StartTagWithId(app.RenderPage(), "IMAGE1_IMG"), "src"), src);

    // As JPEG: a new file, decoded by an outside reader at the same size.
    app.InSession([&] {
        form->Image1->SetOutputType(ioJPEG);
        form->Image1->SetJpegQuality(75);
        return 0;
    });
    const std::string jsrc = AttrOf(StartTagWithId(app.RenderPage(), "IMAGE1_IMG"), "src");
    EXPECT_NE(jsrc, src);
    bytes = ServedCacheFile(app, jsrc, &type);
    EXPECT_EQ(type, "image/jpeg");
    const testimg::TPixbuf pix = testimg::DecodeWithPixbuf(bytes, "image1.jpg");
    EXPECT_EQ(pix.Width, 40);
    EXPECT_EQ(pix.Height, 30);
    // Left edge red, right edge blue (JPEG is lossy: roughly).
    ASSERT_EQ(pix.Rgba.size(), 40u * 30 * 4);
    EXPECT_GT(pix.Rgba[(15 * 40 + 1) * 4 + 0], 200);
    EXPECT_GT(pix.Rgba[(15 * 40 + 38) * 4 + 2], 200);
}

// The picture as a fresh session's image serves it, kept as the caller's
// bytes (`shared`) or as a copy; answers the served file's bytes.
std::string ServedPicture(const std::string& picture, bool shared, TIWImageOutput output, int jpegQuality = 0) {
    TestApp app;
    auto* form = app.CreateForm<TImageForm>();
    app.InSession([&] {
        if (shared)
            form->Image1->SetStaticPicture(picture);
        else
            form->Image1->SetPicture(picture);
        form->Image1->SetOutputType(output);
        if (jpegQuality > 0) form->Image1->SetJpegQuality(jpegQuality);
        return 0;
    });
    EXPECT_EQ(form->Image1->Picture().data() == picture.data(), shared);
    return ServedCacheFile(app, AttrOf(StartTagWithId(app.RenderPage(), "IMAGE1_IMG"), "src"));
}

TEST(StdImage, StaticPictureIsSharedAndServedAsACopyWouldBe) {
    // Bytes that outlive every control, as an embedded resource does.
    static const std::string kStatic = SamplePng();
    for (const TIWImageOutput output : {ioOriginal, ioJPEG, ioPNG, ioGIF}) {
        SCOPED_TRACE(static_cast<int>(output));
        std::vector<std::string> served;
        for (const bool shared : {false, true, true}) served.push_back(ServedPicture(kStatic, shared, output));
        // Converted once for both sessions, to the bytes a copy gives.
        EXPECT_EQ(served[1], served[0]);
        EXPECT_EQ(served[2], served[0]);
    }
    TIWImage image;
    EXPECT_THROW(image.SetStaticPicture("not a picture"), EInvalidGraphic);
    EXPECT_TRUE(image.Picture().empty());
}

// Sessions that ask for a static picture while it is being made wait for
// it: every one gets the picture a copy gives. A picture that cannot be made
// fails for every one of them, and again for the next.
TEST(StdImage, StaticPictureAskedOnManyThreadsAtOnceIsTheSameForAll) {
    static const std::string kStatic = SamplePng();
    static const std::string kBroken = "not a picture";
    constexpr int kThreads = 8;
    std::atomic<int> waiting{0}, failed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            ++waiting;
            while (waiting.load() < kThreads) std::this_thread::yield();
            TIWImage::PrepareStaticPicture(kStatic, ioJPEG, 61);
            try {
                TIWImage::PrepareStaticPicture(kBroken, ioJPEG, 61);
            } catch (const EInvalidGraphic&) {
                ++failed;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed.load(), kThreads);
    EXPECT_THROW(TIWImage::PrepareStaticPicture(kBroken, ioJPEG, 61), EInvalidGraphic);
    std::vector<std::string> served;
    for (const bool shared : {false, true}) served.push_back(ServedPicture(kStatic, shared, ioJPEG, 61));
    EXPECT_EQ(served[1], served[0]);
}

TEST(StdImage, BrokenPictureRaisesAndKeepsTheOldOne) {
    TIWImage image;
    image.SetPicture(SamplePng());
    std::string broken = SamplePng();
    broken.resize(20);
    EXPECT_THROW(image.SetPicture(broken), EInvalidGraphic);
    EXPECT_THROW(image.SetPicture("not a picture"), EInvalidGraphic);
    EXPECT_EQ(image.Picture(), SamplePng());
}

TEST(StdImage, AsyncClickCarriesItsPositionOnce) {
    TestApp app;
    auto* form = app.CreateForm<TImageForm>();
    app.RenderPage();
    app.CallBack("IMAGE1.DoOnAsyncClick", {{"IMAGE1", "12,7"}});
    // The page empties the input after taking it; a replayed callback
    // without a position fires nothing.
    app.CallBack("IMAGE1.DoOnAsyncClick", {{"IMAGE1", ""}});
    app.CallBack("IMAGE1.DoOnAsyncClick", {});
    EXPECT_EQ(form->clicks, std::vector<std::string>{"async 12,7"});
    const std::string xml = app.CallBack("IMAGE1.DoOnAsyncClick", {{"IMAGE1", "x,7"}});
    // A refused position withholds the image's own click.
    EXPECT_EQ(TestApp::AlertOf(xml), "IMAGE1: \"x,7\" is not a valid click position.");
    EXPECT_EQ(form->clicks.size(), 1u);
}

TEST(StdImageFile, UrlLiesUnderFilesAndSubmitCarriesThePosition) {
    TestApp app;
    auto* form = app.CreateForm<TImageForm>();
    app.InSession([&] {
        form->File1->SetFilename("\\pics\\my pic?.png");
        return 0;
    });
    const std::string html = app.RenderPage();
    const std::string img = StartTagWithId(html, "FILE1_IMG");
    EXPECT_EQ(AttrOf(img, "src"), "/files/pics/my%20pic%3F.png");
    EXPECT_EQ(AttrOf(img, "onclick"), "return ImageClick('FILE1', event, true, '');");
    app.Submit("FILE1", "3,4");
    EXPECT_EQ(form->clicks, std::vector<std::string>{"submit 3,4"});
    for (const char* forged : {"3", "3,", ",4", "a,b", "3;-4", "3,4,5", "1e2,1"}) {
        const std::string page = app.Submit("FILE1", forged);
        EXPECT_THAT(TestApp::AlertOf(page), ::testing::HasSubstr("is not a valid click position.")) << forged;
    }
    EXPECT_EQ(form->clicks.size(), 1u);
}

}  // namespace
}  // namespace qor::test
