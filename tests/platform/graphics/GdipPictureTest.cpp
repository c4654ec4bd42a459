// Pictures, header size readers and the encoders of the drawing-object
// layer; encoded files are opened by outside decoders (Pillow, file(1)).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/graphics/DrawProbe.h"
#include "platform/graphics/TestImages.h"
#include "platform/rtl/Resources.h"

namespace qor::drawtest {
namespace {

// 20 x 12: the left half transparent, the right half opaque red with a blue
// pixel.
TGPBitmap& Scene() {
    // The static bitmap is shared by the tests that call Scene(), and they only save it. A test
    // that drew on it would change what later tests encode, so a test needing other pixels should
    // make its own bitmap.
    static TGPBitmap scene(20, 12);
    // The lambda is a static initialiser, so the drawing happens on the first call alone. The flag
    // exists only to trigger it; later calls go straight to the return.
    static const bool drawn = [] {
        TGPGraphics g(&scene);
        const TGPSolidBrush red(kRed);
        g.FillRectangle(&red, 10.0f, 0.0f, 10.0f, 12.0f);
        scene.SetPixel(15, 6, kBlue);
        return true;
    }();
    (void)drawn;
    return scene;
}

// The quality goes along for every type, even those that ignore it. A failed save is recorded by
// EXPECT_EQ without stopping, so the caller then gets whatever the stream holds, possibly nothing.
std::string Encode(TGPImage& image, TImageType type, int quality = 90) {
    const TQualityEncoderParameters params = MakeQualityEncoderParameters(quality);
    TMemoryStream out;
    EXPECT_EQ(image.Save(&out, FindEncoderClsid(type), &params), Status::Ok);
    return std::string(out.Bytes());
}

TEST(GdipEncoders, EveryImageTypeIsReadBackByOutsideDecoders) {
    struct Case {
        TImageType type;
        // fileSays is matched as a substring, so it holds only the part of the description that
        // must be there. For PNG and GIF that part includes the size.
        std::string ext, pillowFormat, fileSays;
        bool keepsAlpha;
    } cases[] = {
        {itPNG, "png", "PNG", "PNG image data, 20 x 12", true},
        {itTIFF, "tif", "TIFF", "TIFF image data", true},
        {itGIF, "gif", "GIF", "GIF image data, version 89a, 20 x 12", true},
        {itBMP, "bmp", "BMP", "PC bitmap", true},
        {itJPEG, "jpg", "JPEG", "JPEG image data", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ext);
        const std::string bytes = Encode(Scene(), k.type);
        const std::string said = testimg::FileDescription(bytes, "enc." + k.ext);
        EXPECT_THAT(said, ::testing::HasSubstr(k.fileSays)) << said;
        // The probes are one point per region: (0, 0) in the transparent half, (12, 3) in the red
        // half, which starts at x = 10, and (15, 6) on the single blue pixel.
        const TPillowView view = ReadWithPillow(bytes, "enc." + k.ext, {{0, 0}, {12, 3}, {15, 6}});
        EXPECT_EQ(view.Format, k.pillowFormat);
        EXPECT_EQ(view.Width, 20);
        EXPECT_EQ(view.Height, 12);
        // This has to be an ASSERT, because the references below index the vector and would reach
        // past its end if a probe were missing.
        ASSERT_EQ(view.Pixels.size(), 3u);
        const std::vector<int>& corner = view.Pixels[0];
        const std::vector<int>& red = view.Pixels[1];
        const std::vector<int>& blue = view.Pixels[2];
        if (k.keepsAlpha) {
            // Only the alpha of the corner is compared; the colour stored under a fully
            // transparent pixel is left open.
            EXPECT_EQ(corner[3], 0) << "corner alpha";
            EXPECT_EQ(red, (std::vector<int>{255, 0, 0, 255}));
            EXPECT_EQ(blue, (std::vector<int>{0, 0, 255, 255}));
        } else {
            // No alpha in JPEG: transparent pixels lie on black.
            EXPECT_LE(corner[0] + corner[1] + corner[2], 12);
            // JPEG is lossy, so the values get limits instead of exact matches. The lone blue
            // pixel is not compared in this branch, since compression mixes it with the red around
            // it.
            EXPECT_GE(red[0], 230);
            EXPECT_EQ(red[3], 255);
        }
        // GIF marks transparency through a palette entry instead of an alpha channel, so it is
        // checked by the decoder's transparency flag and not by the mode.
        if (k.type == itGIF) {
            EXPECT_TRUE(view.Transparency);
        }
        if (k.type == itPNG || k.type == itTIFF) {
            EXPECT_THAT(view.Mode, ::testing::HasSubstr("A")) << view.Mode;
        }
    }
}

TEST(GdipEncoders, QualityParametersAreClampedAndReachTheJpegEncoder) {
    // The first number is the quality asked for, the second the one stored: 150 comes down to 100,
    // -5 goes up to 0, and 42 passes unchanged.
    for (const auto& [asked, kept] : {std::pair{150, 100}, {-5, 0}, {42, 42}}) {
        const TQualityEncoderParameters p = MakeQualityEncoderParameters(asked);
        EXPECT_EQ(p.Count, 1u);
        EXPECT_EQ(p.Parameter[0].Guid, EncoderQuality);
        EXPECT_EQ(p.Parameter[0].NumberOfValues, 1u);
        EXPECT_EQ(p.Parameter[0].Type, 4u);
        // Value is an untyped pointer to the number, so it must be read with the width it was
        // stored in, a 32-bit integer.
        EXPECT_EQ(*static_cast<const std::int32_t*>(p.Parameter[0].Value), kept);
    }
    // A noisy picture, so that quality shows in the size.
    TGPBitmap noisy(64, 64);
    // The casts keep the low eight bits, so the channels jump between neighbours: at y = 0, x = 6
    // gives red 222 and x = 7 gives 259, which wraps to 3. Smooth colours would compress well at
    // either quality and hide the difference.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            noisy.SetPixel(x, y,
                           PackARGB(255, std::uint8_t(x * 37 + y * 11), std::uint8_t(x * y), std::uint8_t(y * 53)));
    EXPECT_LT(Encode(noisy, itJPEG, 10).size(), Encode(noisy, itJPEG, 95).size());
    // Formats without a quality setting ignore it.
    EXPECT_EQ(Encode(noisy, itPNG, 10), Encode(noisy, itPNG, 95));
}

TEST(GdipEncoders, EncodersAreFoundByMimeTypeAndAMissingOneFailsQuietly) {
    std::vector<TGUID> ids;
    for (TImageType t : {itPNG, itBMP, itJPEG, itTIFF, itGIF}) {
        const TGUID id = FindEncoderClsid(t);
        EXPECT_NE(id, TGUID{});
        // Comparing with the ids collected so far covers each pair once, so two types sharing an
        // encoder would show up here.
        for (const TGUID& other : ids) EXPECT_NE(id, other);
        ids.push_back(id);
    }
    EXPECT_EQ(ImageTypeMimeType(itTIFF), "image/tiff");
    EXPECT_EQ(FindEncoderClsid(TImageType(9)), TGUID{});
    TMemoryStream out;
    // The default id that FindEncoderClsid returns for an unmatched type can be handed straight to
    // Save: it answers with a status, and the size check below shows that no byte was written.
    EXPECT_EQ(Scene().Save(&out, TGUID{}, nullptr), Status::UnknownImageFormat);
    EXPECT_EQ(out.Size(), 0);
    const std::string path = (testimg::TempDir() / "scene.png").string();
    // The file is reopened on the next line, so a failed save ends the test here. This overload
    // takes a path, and the encoder parameters are left out.
    ASSERT_EQ(Scene().Save(path, FindEncoderClsid(itPNG)), Status::Ok);
    EXPECT_EQ(TGPImage(path).GetWidth(), 20u);
}

// Bad files never raise: the image has no handle, no size and a status.
TEST(GdipImages, UndecodableBytesGiveAnImageWithoutHandle) {
    const std::string png = Encode(Scene(), itPNG);
    // Three kinds of failure: bytes with no picture signature, a PNG cut in half, and no bytes at
    // all. The cut PNG still starts with a valid header giving 20 x 12, so a width of 0 shows that
    // a readable header alone is not enough.
    for (const std::string& bytes : {std::string("not a picture"), png.substr(0, png.size() / 2), std::string()}) {
        TStringStream stream(bytes);
        TGPImage image(&stream);
        EXPECT_EQ(image.Native(), nullptr);
        EXPECT_EQ(image.GetWidth(), 0u);
        EXPECT_NE(image.GetLastStatus(), Status::Ok);
        TCanvasFixture c(4, 4);
        // An image without a handle may still be passed to DrawImage; the call reports the problem
        // as a status.
        EXPECT_EQ(c.Graphics.DrawImage(&image, 0, 0), Status::InvalidParameter);
    }
    TGPImage missing("/nonexistent/picture.png");
    EXPECT_EQ(missing.GetLastStatus(), Status::FileNotFound);
    // The same bytes uncut must decode, which ties the failures above to the damage and not to the
    // encoder.
    TStringStream good(png);
    TGPImage decoded(&good);
    EXPECT_EQ(decoded.GetFormat(), ifPNG);
    EXPECT_EQ(decoded.GetWidth(), 20u);
    EXPECT_TRUE(decoded.HasAlphaChannel());
}

using testimg::Bytes;

TEST(GdipHeaders, SizesComeFromTheHeaderOfEachFormat) {
    const std::string png = Encode(Scene(), itPNG), gif = Encode(Scene(), itGIF), tif = Encode(Scene(), itTIFF),
                      jpg = Encode(Scene(), itJPEG);
    std::string bmp = Encode(Scene(), itBMP);
    std::string topDown = bmp;
    // BMP keeps its height as a little-endian 32-bit integer at offset 22, so F4 FF FF FF reads as
    // -12. A negative height means the rows run from the top down; the reader must drop the sign
    // and still give 12.
    topDown[22] = char(0xF4), topDown[23] = topDown[24] = topDown[25] = char(0xFF);  // height -12
    // Frame headers of other kinds, after an application segment.
    auto jpegWith = [](int sof) {
        // After the start marker comes an FF E0 segment of length 4, counting its two length
        // bytes, so the reader must skip two more to reach the frame header. There the height, 0
        // 30, stands before the width, 0 40, which makes the expected size 40 x 30.
        return Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 1, 2, 0xFF, sof, 0, 11, 8, 0, 30, 0, 40, 1, 1, 0x11, 0});
    };
    // Big-endian TIFF: width as SHORT, height as LONG.
    const std::string motorola = Bytes(
        {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 2, 1, 0, 0, 3, 0, 0, 0, 1, 0, 77, 0, 0, 1, 1, 0, 4, 0, 0, 0, 1, 0, 0, 0, 33});
    using Reader = void (*)(TStream&, std::uint16_t&, std::uint16_t&);
    // A size of 0 x 0 stands for a header the reader gives up on. The PNG cut at 20 bytes ends
    // right after the width, and that width must not be reported alone. The GIF cut at 13 bytes
    // still has its logical screen size but no image descriptor, so the screen size does not
    // count. The last TIFF points its directory at offset 65535 in an 8-byte file.
    struct Case {
        const char* name;
        std::string bytes;
        Reader reader;
        int width, height;
    } cases[] = {
        {"png", png, ReadPngImageSize, 20, 12},
        {"gif", gif, ReadGifImageSize, 20, 12},
        {"bmp", bmp, ReadBmpImageSize, 20, 12},
        {"top-down bmp", topDown, ReadBmpImageSize, 20, 12},
        {"tiff", tif, ReadTiffImageSize, 20, 12},
        {"big-endian tiff", motorola, ReadTiffImageSize, 77, 33},
        {"jpeg", jpg, ReadJpegImageSize, 20, 12},
        {"progressive jpeg", jpegWith(0xC2), ReadJpegImageSize, 40, 30},
        {"lossless jpeg", jpegWith(0xC3), ReadJpegImageSize, 0, 0},
        {"png read as jpeg", png, ReadJpegImageSize, 0, 0},
        {"truncated png", png.substr(0, 20), ReadPngImageSize, 0, 0},
        {"gif without image", gif.substr(0, 13), ReadGifImageSize, 0, 0},
        {"tiff directory past the end", Bytes({'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0}), ReadTiffImageSize, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TStringStream stream(k.bytes);
        // Starting at 9 makes the 0 x 0 cases meaningful: a reader that returned early without
        // writing its results would leave the 9s behind.
        std::uint16_t w = 9, h = 9;
        k.reader(stream, w, h);
        EXPECT_EQ(w, k.width);
        EXPECT_EQ(h, k.height);
    }
    TStringStream stream(Bytes({0x12, 0x34}));
    EXPECT_EQ(ReadBigEndianWord(stream), 0x1234);
    // The first read used up both bytes, so this one meets the end of the stream. Unlike the size
    // readers, it throws.
    EXPECT_THROW(ReadBigEndianWord(stream), EReadError);
}

// Records what a picture announces, in order.
struct TEvents {
    std::vector<std::string> Seen;
    // The handlers capture this object's address, so it must stay in place for as long as the
    // hooked picture can announce something. Assigning them replaces handlers set before.
    void Hook(TAdvGDIPPicture& p) {
        p.OnChange = [this](TGraphic&) { Seen.push_back("change"); };
        p.OnClear = [this](TGraphic&) { Seen.push_back("clear"); };
    }
};

TEST(GdipPicture, LoadingAndAssigningKeepTheBytesAndAnnounceIt) {
    const std::string png = Encode(Scene(), itPNG);
    TAdvGDIPPicture picture;
    TEvents events;
    events.Hook(picture);
    EXPECT_TRUE(picture.Empty());
    TMemoryStream nothing;
    // An empty stream counts as nothing to load: the picture stays empty and no event fires.
    picture.LoadFromStream(&nothing);
    EXPECT_TRUE(events.Seen.empty());
    EXPECT_TRUE(picture.Empty());

    TStringStream stream(png);
    picture.LoadFromStream(&stream);
    EXPECT_FALSE(picture.Empty());
    // The picture keeps the encoded bytes exactly as they came, without encoding them again.
    EXPECT_EQ(picture.Bytes(), png);
    EXPECT_EQ(picture.Width(), 20);
    EXPECT_EQ(picture.Height(), 12);
    EXPECT_EQ(events.Seen, std::vector<std::string>{"change"});

    TAdvGDIPPicture copy;
    copy.Assign(picture);
    EXPECT_EQ(copy.Bytes(), png);
    EXPECT_EQ(copy.Width(), 20);
    copy.Assign(TAdvGDIPPicture());
    EXPECT_TRUE(copy.Empty());

    // The earlier load left a "change" in the list, so it is emptied to see the events of this
    // call alone.
    events.Seen.clear();
    picture.Assign(nullptr);
    EXPECT_TRUE(picture.Empty());
    // Clearing through Assign announces the change first and the clear second, the reverse of the
    // order LoadFromFile gives.
    EXPECT_EQ(events.Seen, (std::vector<std::string>{"change", "clear"}));

    TBitmap bitmap(3, 2);
    picture.Assign(bitmap);
    EXPECT_FALSE(picture.Empty());
    // A bitmap has no encoded bytes of its own, so assigning one stores it as BMP data.
    EXPECT_EQ(DetectImageFormat(picture.Bytes()), TImageFormat::Bmp);
    EXPECT_EQ(picture.Width(), 3);
    // An object that is neither a picture nor a bitmap empties the target instead of leaving the
    // old bitmap in it.
    picture.Assign(TStringList());
    EXPECT_TRUE(picture.Empty());
}

TEST(GdipPicture, FilesTakeTheirSizeFromTheHeaderByExtension) {
    const std::string png = Encode(Scene(), itPNG), tif = Encode(Scene(), itTIFF);
    struct Case {
        // The extension picks the header reader, whatever its case. ".tif" and ".dat" pick none,
        // so their width stays 0 although the bytes are loaded, until GetImageSizes decodes them.
        std::string name, bytes;
        int width;
    } cases[] = {{"a.PNG", png, 20}, {"a.tiff", tif, 20}, {"a.tif", tif, 0}, {"a.dat", png, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string path = testimg::WriteTemp(k.name, k.bytes).string();
        TAdvGDIPPicture picture;
        TEvents events;
        events.Hook(picture);
        picture.LoadFromFile(path);
        EXPECT_FALSE(picture.Empty());
        EXPECT_EQ(picture.Width(), k.width);
        EXPECT_EQ(events.Seen, (std::vector<std::string>{"clear", "change"}));
        // The next decoding finds the real size.
        EXPECT_TRUE(picture.GetImageSizes());
        EXPECT_EQ(picture.Width(), 20);
    }
    TAdvGDIPPicture missing;
    EXPECT_NO_THROW(missing.LoadFromFile("/nonexistent/a.png"));
    EXPECT_TRUE(missing.Empty());
    // With no bytes to decode, the call reports failure through its result.
    EXPECT_FALSE(missing.GetImageSizes());
}

TEST(GdipPicture, UrlsNameResourcesOrFilesInAnyCase) {
    // The first two cases rely on this resource; without it they would fail for a reason unrelated
    // to URL handling.
    ASSERT_TRUE(ResourceExists("DBNAV_First"));
    const std::string path = testimg::WriteTemp("url.png", Encode(Scene(), itPNG)).string();
    // The scheme is matched in any case. A scheme with nothing after it, an unknown resource and a
    // web address all leave the picture empty without an exception.
    struct Case {
        std::string url;
        bool loads;
    } cases[] = {
        {"res://DBNAV_First", true},
        {"RES://DBNAV_First", true},
        {"Res://", false},
        {"res://NoSuchResource", false},
        {"file://" + path, true},
        {"FILE://", false},
        {"http://example.invalid/a.png", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.url);
        TAdvGDIPPicture picture;
        picture.LoadFromURL(k.url);
        EXPECT_EQ(!picture.Empty(), k.loads);
    }
    TAdvGDIPPicture byId;
    // Loading by number is stricter than loading by URL: an unknown id throws.
    EXPECT_THROW(byId.LoadFromResourceID(987654), EResNotFound);
}

// A transparent BMP drawn on a surface loses every pixel of its key colour:
// the bottom-left pixel's (tmAuto) or the given one (tmFixed).
TEST(GdipPicture, TransparentBitmapsLoseTheirKeyColour) {
    // The rows are blue, red, green above red, green, red. The bottom-left pixel makes red the
    // automatic key. The 24-bit format has no alpha, so transparency in the result can come only
    // from the key.
    TGPBitmap source(3, 2, PixelFormat24bppRGB);
    source.SetPixel(0, 0, kBlue), source.SetPixel(1, 0, kRed), source.SetPixel(2, 0, kGreen);
    source.SetPixel(0, 1, kRed), source.SetPixel(1, 1, kGreen), source.SetPixel(2, 1, kRed);
    TStringStream bmp(Encode(source, itBMP));
    TAdvGDIPPicture picture;
    picture.LoadFromStream(&bmp);
    picture.SetTransparent(true);
    TCanvasFixture c(3, 2);
    picture.GDIPDraw(c.Graphics, Rect(0, 0, 30, 20));  // drawn at its own size
    // The red pixel at (1, 0) vanishes too, so the key applies to the whole picture and not just
    // its corner. Had the 3 x 2 picture been stretched to 30 x 20, this point would show blue.
    EXPECT_EQ(c.At(1, 0), kTransparent);
    EXPECT_EQ(c.At(0, 1), kTransparent);
    EXPECT_EQ(c.At(0, 0), kBlue);
    EXPECT_EQ(c.At(1, 1), kGreen);
    EXPECT_EQ(picture.PixelDepth(), 24);
    EXPECT_FALSE(picture.HasAlpha());

    picture.SetTransparentMode(tmFixed);
    // With a fixed key of lime, the green pixel that survived above disappears and the red one
    // stays, so the bottom-left pixel no longer matters.
    picture.SetTransparentColor(clLime);
    TCanvasFixture fixed(3, 2);
    picture.GDIPDraw(fixed.Graphics, Rect(0, 0, 3, 2));
    EXPECT_EQ(fixed.At(1, 1), kTransparent);
    EXPECT_EQ(fixed.At(1, 0), kRed);

    // Not transparent: scaled into the rectangle.
    picture.SetTransparent(false);
    TCanvasFixture scaled(6, 4);
    picture.GDIPDraw(scaled.Graphics, Rect(0, 0, 6, 4));
    // At its own size the picture would end at x = 2, y = 1. An opaque pixel at (5, 3) therefore
    // shows that it was stretched to 6 x 4.
    EXPECT_EQ(A(scaled.At(5, 3)), 255);
}

TEST(GdipPicture, PicturesTileAndDrawOnCanvases) {
    TGPBitmap tile(2, 1);
    tile.SetPixel(0, 0, kRed), tile.SetPixel(1, 0, kBlue);
    TStringStream png(Encode(tile, itPNG));
    TAdvGDIPPicture picture;
    picture.LoadFromStream(&png);
    TCanvasFixture c(6, 2);
    // Tiles are laid from the surface's origin, not from the rectangle's corner: even columns are
    // red and odd ones blue, so x = 2 is red. Counted from the rectangle's left edge at 1, it
    // would be blue.
    picture.FillRect(c.Graphics, TGPRectF{1, 0, 4, 2});
    EXPECT_EQ(c.At(2, 1), kRed);
    EXPECT_EQ(c.At(3, 1), kBlue);
    EXPECT_EQ(c.At(0, 1), kTransparent);

    TCanvas canvas(4, 2);
    picture.Draw(canvas, Rect(0, 0, 4, 2));
    // The 2 x 1 picture is stretched to 4 x 2, so red fills the left two columns and blue the
    // right two. Index 0 is the red channel and index 2 the blue.
    EXPECT_EQ(canvas.Bitmap().Pixel(0, 0)[0], 255);
    EXPECT_EQ(canvas.Bitmap().Pixel(3, 0)[2], 255);

    const std::unique_ptr<TMemoryStream> stream = BitmapToHGlobalStream(TBitmap(5, 4));
    // The stream is handed back positioned at its end, so a caller that reads from it must rewind
    // first. Bytes() gives the whole content regardless.
    EXPECT_EQ(stream->Position(), stream->Size());
    EXPECT_EQ(ReadImageInfo(stream->Bytes()).Width, 5);
}

}  // namespace
}  // namespace qor::drawtest
