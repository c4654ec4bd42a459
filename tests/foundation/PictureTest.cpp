/*
 * Checks a picture object from its raw bytes up to the page that shows it. Load feeds bytes
 * through a stream and Saved reads them back, so tests can compare the stored bytes with the input
 * while a selected GIF frame changes just what is decoded. Further tests cover drawing, damaged
 * data, files, URLs, assignment and form streaming. The last ones render forms whose controls
 * publish their pictures, then fetch the cached files in process and over HTTP. The server
 * controller and the main form are set globally, before the first page is rendered.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "testenv/HttpClient.h"

#include <filesystem>
#include <fstream>

#include "foundation/Common.h"
#include "foundation/Picture.h"
#include "platform/graphics/TestImages.h"
#include "platform/rtl/Resources.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWServer.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

using testimg::kThreeFrames;
using testimg::MakeGif;
using testimg::Pattern;
using testimg::ThreeFrameGif;

// The stream ends with this call, and often the bytes passed in do too, so the picture has to hold
// its own copy for Saved and for later frame changes. A failed decode comes out of here as
// EInvalidGraphic.
void Load(TIPicture& picture, std::string_view bytes) {
    TStringStream stream(bytes);
    picture.LoadFromStream(&stream);
}

std::string Saved(const TIPicture& picture) {
    TStringStream out;
    picture.SaveToStream(&out);
    return out.DataString();
}

// Offset of the n-th (1-based) graphic control extension that starts a frame.
std::size_t FrameStart(std::string_view gif, int n) {
    // Each frame start found lowers n, and the one that brings it to zero is returned. With n = 2
    // the first match leaves 1 and the second returns its offset. Too few frames give npos.
    for (std::size_t p = 0; p < gif.size(); ++p)
        if (IsGifFrameStart(gif, p) && --n == 0) return p;
    return std::string::npos;
}

TEST(TIPicture, StartsEmptyWithTheDefaults) {
    TIPicture picture;
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(picture.Frame(), 0);
    // The count tells three states apart: -1 for no GIF at all, 0 for a GIF without graphic
    // control extensions, and above 0 for the number of frames that have one.
    EXPECT_EQ(picture.FrameCount(), -1);
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(picture.GetMaxWidth(), 0);
    EXPECT_EQ(picture.Picture(), nullptr);
    EXPECT_FALSE(picture.IsGIF());
}

TEST(TIPicture, GifDetectionAndFrameCounting) {
    const std::string png = EncodePng(Pattern(5, 3));
    const std::string jpeg = EncodeJpeg(Pattern(5, 3));
    const std::string noControl = MakeGif(6, 4, {{0, 0, 6, 4, 1, 0, false}, {1, 1, 2, 2, 2, 0, false}});
    const struct {
        const char* name;
        std::string bytes;
        bool gif;
        int frames;
    } cases[] = {
        {"GIF8 alone", "GIF8", false, -1},
        {"GIF89", "GIF89", true, 0},
        {"PNG", png, false, -1},
        {"JPEG", jpeg, false, -1},
        {"GIF without control extensions", noControl, true, 0},
        {"three frames", ThreeFrameGif(), true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Four characters are not enough to be taken for a GIF, but "GIF89" is, even with nothing
        // after it. It then counts as a GIF with zero frames.
        EXPECT_EQ(IsGIFData(c.bytes), c.gif);
        EXPECT_EQ(CountGifFrames(c.bytes), c.frames);
    }
    // Whole decodes: PNG and JPEG, and the GIF without extensions.
    for (const std::string& bytes : {png, jpeg}) {
        TIPicture picture;
        Load(picture, bytes);
        EXPECT_FALSE(picture.IsGIF());
        EXPECT_EQ(picture.FrameCount(), -1);
        EXPECT_EQ(picture.Width(), 5);
        EXPECT_EQ(picture.Height(), 3);
        EXPECT_EQ(picture.GetMaxWidth(), 5);
    }
    TIPicture plain;
    Load(plain, noControl);
    EXPECT_EQ(plain.FrameCount(), 0);
    EXPECT_EQ(plain.Width(), 6);
    EXPECT_EQ(plain.GetMaxWidth(), 6);  // the screen is not read without frames
}

TEST(TIPicture, SelectingFrameTwoHandsTheLoaderTheDataWithoutTheFirstFrame) {
    const std::string gif = ThreeFrameGif();
    TIPicture picture;
    Load(picture, gif);
    ASSERT_EQ(picture.FrameCount(), 3);
    // Loading a GIF with frames moves the frame number from 0 to 1, the first frame.
    EXPECT_EQ(picture.Frame(), 1);
    EXPECT_EQ(picture.FrameXPos(), 0);
    EXPECT_EQ(picture.Width(), 12);
    EXPECT_EQ(picture.GetMaxWidth(), 12);
    EXPECT_EQ(picture.GetMaxHeight(), 10);

    int frameChanges = 0, changes = 0;
    picture.OnFrameChange = [&](TIPicture&) { ++frameChanges; };
    picture.OnChange = [&](TGraphic&) { ++changes; };
    picture.SetFrame(2);
    // Choosing a frame is reported through OnFrameChange alone. OnChange stays silent, since the
    // stored bytes are the same.
    EXPECT_EQ(frameChanges, 1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(picture.FrameXPos(), kThreeFrames[1].Left);
    EXPECT_EQ(picture.FrameYPos(), kThreeFrames[1].Top);
    // The decoded image is frame 2: 4 x 5 in colour 2 (green); the animation
    // keeps the screen size.
    ASSERT_NE(picture.Picture(), nullptr);
    EXPECT_EQ(picture.Width(), 4);
    EXPECT_EQ(picture.Height(), 5);
    EXPECT_EQ(picture.Picture()->Pixel(0, 0)[1], 255);
    EXPECT_EQ(picture.GetMaxWidth(), 12);
    EXPECT_EQ(picture.GetMaxHeight(), 10);

    // The block: everything before frame 1, then frame 2 on; giflib reads it
    // as frames 2 and 3.
    const TPictureBlock block = SelectPictureFrame(gif, 2, 3);
    // The part before frame 1 holds the header and the screen size, and without it the rest could
    // not be decoded. Leaving out just the bytes of frame 1 makes frame 2 the first image, which
    // is the one the decoder picks up.
    EXPECT_EQ(block.Bytes, gif.substr(0, FrameStart(gif, 1)) + gif.substr(FrameStart(gif, 2)));
    const testimg::TGiflibView view = testimg::ReadWithGiflib(block.Bytes);
    EXPECT_EQ(view.ScreenWidth, 12);
    ASSERT_EQ(view.Images.size(), 2u);
    EXPECT_EQ(view.Images[0].Left, 3);
    EXPECT_EQ(view.Images[0].Top, 2);
    EXPECT_EQ(view.Images[0].Width, 4);
    EXPECT_EQ(view.Images[0].Height, 5);
    EXPECT_EQ(view.Images[0].FirstIndex, 2);

    // Saving writes every byte as loaded, whatever the frame.
    EXPECT_EQ(Saved(picture), gif);
    EXPECT_EQ(testimg::ReadWithGiflib(Saved(picture)).Images.size(), 3u);

    picture.SetFrame(3);
    EXPECT_EQ(picture.FrameXPos(), 5);
    EXPECT_EQ(picture.FrameYPos(), 4);
    EXPECT_EQ(picture.Width(), 6);
    // Frames 0 and 1 keep every byte.
    EXPECT_EQ(SelectPictureFrame(gif, 0, 3).Bytes, gif);
    EXPECT_EQ(SelectPictureFrame(gif, 1, 3).Bytes, gif);
    // One event for each of the two SetFrame calls. SelectPictureFrame works on the bytes it is
    // given and fires nothing.
    EXPECT_EQ(frameChanges, 2);
}

TEST(TIPicture, LoadingAgainResetsFrameAndCount) {
    TIPicture picture;
    Load(picture, ThreeFrameGif());
    picture.SetFrame(3);
    ASSERT_EQ(picture.FrameCount(), 3);
    Load(picture, MakeGif(8, 8, {{0, 0, 8, 8, 1, 5}, {2, 2, 2, 2, 3, 5}}));
    // The frame number goes back from 3 to 1. If it were kept, it would point past the end of this
    // two-frame GIF, and selecting a frame that doesn't exist fails.
    EXPECT_EQ(picture.FrameCount(), 2);
    EXPECT_EQ(picture.Frame(), 1);
    EXPECT_EQ(picture.Width(), 8);
}

TEST(TIPicture, DrawPaintsTheFrameAtItsPosition) {
    TIPicture picture;
    Load(picture, ThreeFrameGif());
    picture.SetFrame(2);
    TCanvas canvas(20, 20);
    // The rectangle has the size of frame 2 but starts at the origin; Draw adds the frame's offset
    // (3, 2) itself. The paint covers x 3 to 6 and y 2 to 6, and the probes take two of its
    // corners and the columns just beside it.
    picture.Draw(canvas, Rect(0, 0, 4, 5));
    const TRasterImage& out = canvas.Bitmap();
    EXPECT_EQ(out.Pixel(3, 2)[1], 255);  // green frame moved by (3, 2)
    EXPECT_EQ(out.Pixel(6, 6)[1], 255);
    EXPECT_EQ(out.Pixel(2, 2)[3], 0);  // left of it nothing was drawn
    EXPECT_EQ(out.Pixel(7, 2)[3], 0);

    TIPicture empty;
    TCanvas untouched(4, 4);
    empty.Draw(untouched, Rect(0, 0, 4, 4));
    EXPECT_EQ(untouched.Bitmap().Pixel(0, 0)[3], 0);
}

// Damaged pictures of each kind raise the decode error and keep their bytes;
// the same file through LoadFromFile leaves an empty picture and no error.
TEST(TIPicture, CorruptOrTruncatedBytesRaiseTheDecodeErrors) {
    const std::string png = EncodePng(Pattern(16, 16));
    const std::string jpeg = EncodeJpeg(Pattern(16, 16));
    const std::string gif = ThreeFrameGif();
    std::string badPngCrc = png;
    // In a PNG the signature takes 8 bytes, then come 4 of length, 4 of type and 13 of IHDR data,
    // so offset 29 is the first byte of the stored checksum. Flipping bits by XOR is sure to
    // change it.
    badPngCrc[29] ^= 0x55;  // inside IHDR: its CRC no longer matches
    std::string badJpeg = jpeg;
    // After the two marker bytes and two length bytes comes the byte with the table's precision
    // and number. JPEG allows table numbers 0 to 3 there.
    badJpeg[jpeg.find("\xFF\xDB") + 4] = 0x0F;  // quantisation table 15
    std::string badGif = gif;
    // The graphic control extension is 8 bytes long, so the image descriptor starts at + 8, and
    // its own 10 bytes put the LZW code size at + 18. The first write keeps the separator that
    // belongs there; the second one does the damage.
    badGif[FrameStart(gif, 1) + 8] = 0x2C;
    badGif[FrameStart(gif, 1) + 18] = 0x0F;  // LZW code size 15
    const struct {
        const char* name;
        std::string bytes;
        std::string_view message;
    } cases[] = {
        {"PNG cut in half", png.substr(0, png.size() / 2), kPictureInvalidFormat},
        {"PNG with a bad CRC", badPngCrc, kPictureInvalidFormat},
        {"PNG signature only", png.substr(0, 8), kPictureInvalidFormat},
        {"JPEG cut in half", jpeg.substr(0, jpeg.size() / 2), kPictureInvalidFormat},
        {"JPEG with a bad table", badJpeg, kPictureInvalidFormat},
        {"JPEG markers only", jpeg.substr(0, 3), kPictureInvalidFormat},
        {"GIF cut in frame 1", gif.substr(0, FrameStart(gif, 1) + 20), kPictureInvalidFormat},
        {"GIF with a bad code size", badGif, kPictureInvalidFormat},
        {"GIF header only", gif.substr(0, 6), kPictureInvalidFormat},
        {"text", "not a picture at all", kPictureInvalidFormat},
        {"nothing", "", kPictureEmptyStream},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TIPicture picture;
        int changes = 0;
        picture.OnChange = [&](TGraphic&) { ++changes; };
        try {
            Load(picture, c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(changes, 0);
        // Empty tells whether something was loaded, not whether it could be decoded. After a
        // failed load it is false even for zero bytes, so check Picture() for null before using
        // the image.
        EXPECT_FALSE(picture.Empty());  // as the load set it
        EXPECT_EQ(picture.Picture(), nullptr);
        EXPECT_EQ(picture.Width(), 0);
        EXPECT_EQ(Saved(picture), c.bytes);

        const auto path = testimg::WriteTemp("damaged.bin", c.bytes);
        TIPicture fromFile;
        EXPECT_NO_THROW(fromFile.LoadFromFile(path.string()));
        EXPECT_TRUE(fromFile.Empty());
    }
    // Selecting a frame that does not exist leaves the loader no image.
    TIPicture picture;
    Load(picture, gif);
    // The failed selection drops the image decoded before, but the stored bytes survive it. That
    // is why going back to frame 1 can decode again without a new load.
    EXPECT_THROW(picture.SetFrame(7), EInvalidGraphic);
    EXPECT_EQ(picture.Picture(), nullptr);
    EXPECT_NO_THROW(picture.SetFrame(1));
    EXPECT_NE(picture.Picture(), nullptr);
}

TEST(TIPicture, FilesOfEveryFormatLoadAndMissingFilesLeaveItEmpty) {
    const TRasterImage image = Pattern(7, 5);
    for (const std::string& bytes :
         {EncodePng(image), EncodeJpeg(image), EncodeBmp(image), EncodeTiff(image), EncodeGif(image)}) {
        // The extension is worked out from the bytes, so each format is written to a file with a
        // fitting name.
        const std::string ext(PictureCacheExtension(bytes));
        SCOPED_TRACE(ext);
        TIPicture picture;
        int changes = 0;
        picture.OnChange = [&](TGraphic&) { ++changes; };
        picture.LoadFromFile(testimg::WriteTemp("picture." + ext, bytes).string());
        EXPECT_FALSE(picture.Empty());
        // A load from a file that succeeds fires OnChange exactly once.
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(picture.Width(), 7);
        EXPECT_EQ(picture.Height(), 5);
        EXPECT_EQ(Saved(picture), bytes);
    }
    TIPicture missing;
    missing.LoadFromFile("/nonexistent/picture.png");
    EXPECT_TRUE(missing.Empty());
}

TEST(TIPicture, LoadFromURLKnowsResourcesAndFiles) {
    const std::string png = EncodePng(Pattern(3, 2));
    const std::string path = testimg::WriteTemp("url.png", png).string();
    {
        // The scheme in any case; a resource that is no picture still loads
        // its bytes before the decode fails.
        TIPicture picture;
        // The ID and the bytes are stored before decoding starts, so both remain after the
        // exception, as the next two lines check.
        EXPECT_THROW(picture.LoadFromURL("res://IW_JS_QVOJQUERY"), EInvalidGraphic);
        EXPECT_EQ(picture.ID(), "res://IW_JS_QVOJQUERY");
        EXPECT_EQ(Saved(picture), std::string(ResourceBytes("IW_JS_QVOJQUERY")));
    }
    {
        TIPicture picture;
        // An unknown resource name is no error here: the ID is taken over and the picture stays
        // empty. Asking by number, as below, throws for a missing resource.
        picture.LoadFromURL("RES://NO_SUCH_PICTURE");
        EXPECT_EQ(picture.ID(), "RES://NO_SUCH_PICTURE");
        EXPECT_TRUE(picture.Empty());
        EXPECT_THROW(picture.LoadFromResourceID(4711), EResNotFound);
    }
    {
        TIPicture picture;
        picture.LoadFromURL("File://" + path);
        EXPECT_EQ(picture.ID(), "File://" + path);
        EXPECT_EQ(picture.Width(), 3);
        // Nothing behind the scheme: only the ID changes.
        picture.LoadFromURL("FILE://");
        EXPECT_EQ(picture.ID(), "FILE://");
        EXPECT_EQ(picture.Width(), 3);
        // Any other beginning changes nothing, the ID included.
        picture.LoadFromURL("http://example.invalid/a.png");
        EXPECT_EQ(picture.ID(), "FILE://");
        EXPECT_EQ(Saved(picture), png);
    }
}

TEST(TIPicture, SizeSettersDoNothing) {
    TIPicture picture;
    Load(picture, EncodePng(Pattern(9, 4)));
    picture.SetWidth(100);
    picture.SetHeight(100);
    picture.ChangeWidth(1);
    EXPECT_EQ(picture.Width(), 9);
    EXPECT_EQ(picture.Height(), 4);
}

TEST(TIPicture, AssignCopiesPicturesOnlyAndKeepsItsOwnFrame) {
    TIPicture source;
    Load(source, ThreeFrameGif());
    TIPicture target;
    Load(target, EncodePng(Pattern(2, 2)));
    // A PNG has no frames, so any number is accepted and merely remembered, whereas a GIF throws
    // for a frame it lacks.
    target.SetFrame(3);  // decodes the PNG whole; the number stays
    int changes = 0;
    target.OnChange = [&](TGraphic&) { ++changes; };

    target.Assign(source);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Saved(target), Saved(source));
    // The source stands at frame 1, but the target decodes the copied bytes with its own number 3,
    // which gives the x offset 5.
    EXPECT_EQ(target.Frame(), 3);
    EXPECT_EQ(target.FrameXPos(), 5);  // frame 3 of the copied GIF
    EXPECT_FALSE(target.Empty());

    TStringList foreign;
    // An object that is no picture empties the target without an event and leaves its old bytes in
    // place. Assigning null, further down, clears the bytes too and does fire OnChange.
    target.Assign(foreign);
    EXPECT_TRUE(target.Empty());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Saved(target), Saved(source));  // old bytes kept
    EXPECT_EQ(target.Picture(), nullptr);

    target.Assign(nullptr);
    EXPECT_TRUE(target.Empty());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Saved(target), "");
}

TEST(TIPicture, FormStreamingKeepsFrameAndFiresNothing) {
    TIPicture picture;
    // A frame can be chosen before there is any data. ReadData then respects it and decodes frame
    // 2 at x = 3, where LoadFromStream would start again at frame 1.
    picture.SetFrame(2);
    int changes = 0;
    picture.OnChange = [&](TGraphic&) { ++changes; };
    TStringStream stored(ThreeFrameGif());
    picture.ReadData(&stored);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(picture.Frame(), 2);
    EXPECT_EQ(picture.FrameXPos(), 3);
    TStringStream written;
    picture.WriteData(&written);
    EXPECT_EQ(written.DataString(), ThreeFrameGif());
}

TEST(TIPicture, PixelSizesSurviveTheHimetricRoundTrip) {
    for (int px = 1; px <= kMaxImageSide; ++px) {
        // An inch has 2540 himetric units and 96 pixels; adding 48, half of 96, rounds to the
        // nearest. One pixel gives 2588 / 96 = 26, and 26 units must come back as 1. The product
        // is taken in 64 bits so that a large side can't overflow it.
        const int himetric = int((std::int64_t(px) * 2540 + 48) / 96);
        ASSERT_EQ(HimetricToPixels(himetric, kPictureLogPixels), px);
    }
}

// A control that publishes its picture as every control family does.
class TPictureControl : public TIWControl {
public:
    TIPicture Picture;
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext&) override {
        auto img = TIWHTMLTag::CreateTag("IMG");
        // Publishing happens while the page is rendered: the picture goes to the session's cache
        // and its URL becomes the src. An empty picture yields no URL.
        img->AddStringParam("src", PublishPicture(Picture));
        return img;
    }
};

class TPictureForm : public TIWAppForm {
public:
    TPictureForm() {
        // The names given here turn up as the id attributes in the markup, and SrcOf finds the
        // tags by them.
        Gif = CreateComponent<TPictureControl>("GIFPIC");
        Png = CreateComponent<TPictureControl>("PNGPIC");
        Empty = CreateComponent<TPictureControl>("EMPTYPIC");
    }
    TPictureControl* Gif;
    TPictureControl* Png;
    TPictureControl* Empty;
};

std::string SrcOf(const std::string& html, const std::string& id) {
    const std::size_t tag = html.find("id=\"" + id + "\"");
    // Goes back from the id to the start of its IMG tag and searches for src from there, so the
    // order of the attributes doesn't matter. A src beyond the tag's closing bracket belongs to
    // another element and counts as none.
    const std::size_t start = html.rfind("<IMG", tag);
    const std::size_t src = html.find("src=\"", start);
    if (tag == std::string::npos || src == std::string::npos || src > html.find('>', start)) return {};
    return html.substr(src + 5, html.find('"', src + 5) - src - 5);
}

TEST(TIPicture, PublishedPicturesAreServedFromTheSessionCacheAsTheirRealFormat) {
    test::TestApp app;
    SetGServerController(&app.Controller());
    auto* form = app.CreateForm<TPictureForm>();
    const std::string gif = ThreeFrameGif();
    const std::string png = EncodePng(Pattern(6, 6));
    // The pictures are loaded inside the session and before RenderPage, because rendering is what
    // writes them to the cache.
    app.InSession([&] {
        Load(form->Gif->Picture, gif);
        form->Gif->Picture.SetFrame(2);
        Load(form->Png->Picture, png);
        return 0;
    });
    const std::string html = app.RenderPage();
    const std::string cacheURL = app.Session().GetUserCacheURL();

    const struct {
        const char* id;
        std::string bytes;
        std::string_view ext, mime, fileSays;
    } cases[] = {
        {"GIFPIC", gif, ".gif", "image/gif", "GIF image data, version 89a, 12 x 10"},
        {"PNGPIC", png, ".png", "image/png", "PNG image data, 6 x 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string src = SrcOf(html, c.id);
        // A search limited to position 0 is a test for a prefix: the src must start with the
        // session's cache URL, and what follows is the file name.
        ASSERT_EQ(src.rfind(cacheURL, 0), 0u) << html;
        const std::string name = src.substr(cacheURL.size());
        EXPECT_EQ(name.substr(name.size() - 4), c.ext);

        TIWRequest get;
        get.subPath = "cache/" + name;
        const TIWReply reply = app.Request(get);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.contentType, c.mime);
        // A reply carries its content either as a file path or as a body, so the bytes are taken
        // from whichever is filled.
        std::ifstream in(reply.filePath.empty() ? std::string() : reply.filePath, std::ios::binary);
        const std::string served =
            reply.filePath.empty() ? reply.body : std::string(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(served, c.bytes);
        EXPECT_THAT(testimg::FileDescription(served), ::testing::HasSubstr(c.fileSays))
            << testimg::FileDescription(served);
    }
    // Frame 2 was selected, yet the published file holds all three frames.
    const std::string gifFile =
        (std::filesystem::path(app.Session().UserCacheDir()) / SrcOf(html, "GIFPIC").substr(cacheURL.size())).string();
    std::ifstream in(gifFile, std::ios::binary);
    const testimg::TGiflibView view = testimg::ReadWithGiflib(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(view.Images.size(), 3u);
    // An empty picture publishes nothing.
    EXPECT_EQ(SrcOf(html, "EMPTYPIC"), "");
    // The global pointer refers to the controller inside app, which is destroyed at the end of
    // this test, so it must not outlive it.
    SetGServerController(nullptr);
}

// The same over real HTTP: a new session's first page publishes the
// pictures, and the browser fetches them by the URLs in the markup.
class TServedPictureForm : public TPictureForm {
public:
    // The base constructor has already created the controls, so Gif and Png are valid here.
    // Loading belongs in the constructor because the server creates this form itself for a new
    // session, and no test code runs in between.
    TServedPictureForm() {
        Load(Gif->Picture, ThreeFrameGif());
        Gif->Picture.SetFrame(2);
        Load(Png->Picture, EncodePng(Pattern(6, 6)));
    }
};

TEST(TIPicture, CacheUrlsAreServedOverHttpWithAnImageContentType) {
    // Must come before the first request, since that request starts a session that shows the main
    // form.
    TIWAppForm::SetAsMainForm<TServedPictureForm>();
    TIWServerControllerBase controller;
    TIWServer server(controller);
    // Port 0 lets the system choose a free port, and Start returns the one it got.
    const int port = server.Start("127.0.0.1", 0);
    test::HttpClient client("127.0.0.1", port);
    const auto first = client.Get("/");
    ASSERT_TRUE(first);
    // The first request is answered with a redirect, and the page with the pictures is found at
    // its Location.
    ASSERT_EQ(first->status, 302);
    const auto page = client.Get(first->get_header_value("Location"));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);

    const struct {
        const char* id;
        std::string bytes;
        std::string_view mime, fileSays;
    } cases[] = {
        {"GIFPIC", ThreeFrameGif(), "image/gif", "GIF image data, version 89a, 12 x 10"},
        {"PNGPIC", EncodePng(Pattern(6, 6)), "image/png", "PNG image data, 6 x 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string src = SrcOf(page->body, c.id);
        ASSERT_FALSE(src.empty()) << page->body;
        const auto reply = client.Get(src);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->get_header_value("Content-Type"), c.mime);
        // Tells browsers to keep to the declared content type and not guess one from the bytes, so
        // the type checked above has to be right.
        EXPECT_EQ(reply->get_header_value("X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(reply->body, c.bytes);
        EXPECT_THAT(testimg::FileDescription(reply->body), ::testing::HasSubstr(c.fileSays));
    }
    const auto gif = client.Get(SrcOf(page->body, "GIFPIC"));
    ASSERT_TRUE(gif);
    EXPECT_EQ(testimg::ReadWithGiflib(gif->body).Images.size(), 3u);
    server.Stop();
}

}  // namespace
}  // namespace qor
