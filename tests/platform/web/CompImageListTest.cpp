// The image list: equal sizes, drawing with the background colour, the
// extraction into the server-wide cache and the BMP files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/web/IWImageList.h"
#include "testenv/TestApp.h"
#include "tests/platform/graphics/TestImages.h"

namespace qor::test {
namespace {

// Checks an image list from adding pictures to reading, drawing and exporting them. Most pictures
// come from Solid, which fills a raster with one RGBA value so the expected pixels are known
// beforehand. Entries are read back with and without a background colour, and drawing is checked
// by counting painted pixels. Written files are opened again by a decoder outside the list code.
// The extraction test points the global server controller at its own app before asking for URLs,
// and resets it before that app is destroyed.
TRasterImage Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    TRasterImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.Pixel(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = a;
        }
    return img;
}

TEST(ImageList, EntriesShareOneSize) {
    TImageList list;
    // The list is built without a size, so its first picture sets it; the 4 x 4 and 8 x 6 lists
    // further down rely on this too.
    EXPECT_EQ(list.Add(EncodePng(Solid(16, 16, 255, 0, 0, 255))), 0);
    EXPECT_EQ(list.Width(), 16);
    EXPECT_EQ(list.Add(Solid(16, 16, 0, 255, 0, 255)), 1);
    try {
        list.Add(Solid(24, 16, 0, 0, 255, 255));
        FAIL() << "accepted";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "The picture is 24 x 16 pixels; the image list holds 16 x 16.");
    }
    EXPECT_THROW(list.Add(std::string_view("garbage")), EInvalidGraphic);
    // Neither refused picture left an entry behind, so 0 and 1 are the valid indexes, and 2 is the
    // first one past the end.
    EXPECT_EQ(list.Count(), 2);
    EXPECT_THROW(list.GetBitmap(2), EListError);
    EXPECT_THROW(list.GetBitmap(-1), EListError);
    EXPECT_THROW(list.SetSize(8, 8), EInvalidOperation);
    int changes = 0;
    // Attached only now, so the earlier adds are not counted. Delete gives one change, the first
    // clRed a second, and setting the same colour again gives none.
    list.OnChange = [&](TImageList&) { ++changes; };
    list.Delete(0);
    list.SetBkColor(clRed);
    list.SetBkColor(clRed);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(list.Count(), 1);
}

TEST(ImageList, BackgroundShowsThroughTransparentPixels) {
    TImageList list(2, 1);
    TRasterImage img(2, 1);
    std::uint8_t* p = img.Pixel(0, 0);
    p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255;  // opaque blue
    p = img.Pixel(1, 0);
    p[0] = 255, p[1] = 255, p[2] = 255, p[3] = 0;  // transparent
    list.Add(img);
    EXPECT_EQ(list.GetBitmap(0).Pixel(1, 0)[3], 0) << "no background: transparency kept";
    // The clear pixel is white underneath, so a result of FE FD D3 shows that its own colour is
    // dropped and not blended in.
    list.SetBkColor(RGB(0xFE, 0xFD, 0xD3));
    const TRasterImage b = list.GetBitmap(0);
    EXPECT_EQ(std::vector<std::uint8_t>(b.Pixel(1, 0), b.Pixel(1, 0) + 4),
              (std::vector<std::uint8_t>{0xFE, 0xFD, 0xD3, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(b.Pixel(0, 0), b.Pixel(0, 0) + 4), (std::vector<std::uint8_t>{0, 0, 255, 255}));
}

TEST(ImageList, DrawClipsAtEveryEdge) {
    TImageList list;
    list.Add(Solid(4, 4, 10, 20, 30, 255));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {-2, -2}, {3, 3}, {-100, 0}, {1000, 1000}, {INT32_MIN, INT32_MIN}, {INT32_MAX, 0}}) {
        TRasterImage dest(5, 5);
        list.Draw(dest, x, y, 0);
        int painted = 0;
        for (int yy = 0; yy < 5; ++yy)
            for (int xx = 0; xx < 5; ++xx) painted += dest.Pixel(xx, yy)[3] == 255;
        // The overlap of [x, x + 4) with [0, 5), in long long because INT32_MAX + 4 overflows an
        // int. For x = -2 it is min(5, 2) - max(0, -2) = 2, and for x = 1000 it is 5 - 1000,
        // raised to 0.
        const long long w = std::max(0LL, std::min(5LL, (long long)x + 4) - std::max(0LL, (long long)x));
        const long long h = std::max(0LL, std::min(5LL, (long long)y + 4) - std::max(0LL, (long long)y));
        EXPECT_EQ(painted, w * h) << x << "," << y;
    }
}

TEST(ImageList, ExtractionWritesOneServerCacheFilePerPicture) {
    TestApp app;
    SetGServerController(&app.Controller());
    TImageList list;
    list.Add(Solid(8, 6, 200, 10, 10, 255));
    // Half transparent, so that a background colour set later alters its pixels and must lead to
    // another file.
    list.Add(Solid(8, 6, 10, 200, 10, 128));
    const std::string url0 = list.ExtractImageURL(0);
    const std::string url1 = list.ExtractImageURL(1, TImageFormat::Gif);
    EXPECT_EQ(url0.rfind(std::string(kServerCacheURLPath), 0), 0u);
    EXPECT_NE(url0, url1);
    // Equal content (another list, another page) shares the file.
    TImageList other;
    other.Add(Solid(8, 6, 200, 10, 10, 255));
    EXPECT_EQ(other.ExtractImageURL(0), url0);
    // The background changes the picture, hence the file.
    list.SetBkColor(clWhite);
    EXPECT_NE(list.ExtractImageURL(1, TImageFormat::Gif), url1);

    const auto path = std::filesystem::path(app.Controller().CacheDir()) / url0.substr(kServerCacheURLPath.size());
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const testimg::TPixbuf pix = testimg::DecodeWithPixbuf(bytes, "extracted.png");
    EXPECT_EQ(pix.Width, 8);
    EXPECT_EQ(pix.Height, 6);
    EXPECT_EQ(std::vector<std::uint8_t>(pix.Rgba.begin(), pix.Rgba.begin() + 4),
              (std::vector<std::uint8_t>{200, 10, 10, 255}));
    // The controller belongs to app, which ends with this scope; the global pointer must not
    // outlive it.
    SetGServerController(nullptr);
}

TEST(ImageList, BmpFileIsReadByAnOutsideDecoder) {
    TImageList list;
    list.Add(testimg::Pattern(7, 5));
    list.SetBkColor(clWhite);
    const auto path = testimg::TempDir() / "entry.bmp";
    SaveBitmapToBmpFile(list.GetBitmap(0), path.string());
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_THAT(testimg::FileDescription(bytes, "entry.bmp"), ::testing::HasSubstr("PC bitmap"));
    const testimg::TPixbuf pix = testimg::DecodeWithPixbuf(bytes, "entry.bmp");
    const TRasterImage expected = list.GetBitmap(0);
    ASSERT_EQ(pix.Width, 7);
    ASSERT_EQ(pix.Height, 5);
    EXPECT_EQ(pix.Rgba, expected.Pixels);
    EXPECT_THROW(SaveBitmapToBmpFile(expected, "/nonexistent-dir/x.bmp"), EFCreateError);
}

}  // namespace
}  // namespace qor::test
