/*
 * Checks the image codec by round trips and by broken input. Small rasters are encoded, the bytes
 * are decoded again, and the result is compared with the source pixels and with what gdk-pixbuf,
 * giflib or file(1) make of the same bytes. Interlaced and multi-frame GIFs are written directly
 * through giflib. Broken files start as good ones whose bytes are patched, cut or randomly
 * overwritten, and the one exception accepted from them is EInvalidGraphic. The tests share no
 * raster or byte string, but the outside readers work on files in one temporary folder per
 * process, where a repeated name overwrites the earlier file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/TestImages.h"

namespace qor {
namespace {

using testimg::Pattern;

// The short rows pin down how much evidence detection needs: "GIF8" lacks the version and a bare
// "BM" has nothing after its two letters, so both stay Unknown. The TIFF rows pass a length of 8
// because their signatures contain a zero byte, at which a plain literal would end.
TEST(ImageCodec, FormatFollowsMagicBytesNotNames) {
    struct Case {
        std::string bytes;
        TImageFormat format;
        std::string_view ext, mime;
    } cases[] = {
        {"GIF89a......", TImageFormat::Gif, "gif", "image/gif"},
        {"GIF87a......", TImageFormat::Gif, "gif", "image/gif"},
        {"GIF8", TImageFormat::Unknown, "", "application/octet-stream"},
        {"\x89PNG\r\n\x1a\n....", TImageFormat::Png, "png", "image/png"},
        {"\xFF\xD8\xFF\xE0", TImageFormat::Jpeg, "jpg", "image/jpeg"},
        {"BM" + std::string(20, '\0'), TImageFormat::Bmp, "bmp", "image/bmp"},
        {"BM", TImageFormat::Unknown, "", "application/octet-stream"},
        {std::string("II*\0....", 8), TImageFormat::Tiff, "tif", "image/tiff"},
        {std::string("MM\0*....", 8), TImageFormat::Tiff, "tif", "image/tiff"},
        {"<html>", TImageFormat::Unknown, "", "application/octet-stream"},
        {"", TImageFormat::Unknown, "", "application/octet-stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(DetectImageFormat(c.bytes), c.format);
        // Extension and MIME type are looked up from the expected format, not the detected one, so
        // a detection failure does not also show up as two lookup failures.
        EXPECT_EQ(ImageFormatExtension(c.format), c.ext);
        EXPECT_EQ(ImageFormatMimeType(c.format), c.mime);
    }
    EXPECT_THROW(DecodeImage("<html>"), EInvalidGraphic);
}

// Every encoder's output is read back by outside readers (file(1) and, for
// pixels, gdk-pixbuf) and by our own decoder.
TEST(ImageCodec, EncodersWriteFilesOutsideReadersDecode) {
    // An odd width makes row padding matter: 7 pixels of 24 bits take 21 bytes, which BMP pads to
    // 24. A slip there would shift the rows that follow.
    const TRasterImage opaque = Pattern(7, 5);
    struct Case {
        TImageFormat format;
        std::string bytes;
        std::string fileSays;
        int tolerance;  // mean error per channel; JPEG is lossy
    } cases[] = {
        {TImageFormat::Png, EncodePng(opaque), "PNG image data, 7 x 5", 0},
        {TImageFormat::Bmp, EncodeBmp(opaque), "PC bitmap, Windows 3.x format, 7 x 5 x 24", 0},
        {TImageFormat::Bmp, EncodeBmp(opaque, true), "PC bitmap, Windows 95/NT4 and newer format, 7 x 5 x 32", 0},
        {TImageFormat::Tiff, EncodeTiff(opaque), "TIFF image data", 0},
        {TImageFormat::Gif, EncodeGif(opaque), "GIF image data, version 89a, 7 x 5", 0},
        {TImageFormat::Jpeg, EncodeJpeg(opaque, 100), "JPEG image data", 30},
    };
    for (const Case& c : cases) {
        // The expected description is part of the trace because two cases are BMP and the
        // extension alone would not tell them apart.
        SCOPED_TRACE(std::string(ImageFormatExtension(c.format)) + " / " + c.fileSays);
        EXPECT_EQ(DetectImageFormat(c.bytes), c.format);
        const std::string ext(ImageFormatExtension(c.format));
        EXPECT_THAT(testimg::FileDescription(c.bytes, "probe." + ext), ::testing::HasSubstr(c.fileSays))
            << testimg::FileDescription(c.bytes, "probe." + ext);

        const TDecodedImage ours = DecodeImage(c.bytes);
        const testimg::TPixbuf theirs = testimg::DecodeWithPixbuf(c.bytes, "pix." + ext);
        // The sizes must be fatal checks: DecodeWithPixbuf returns an empty Rgba when it fails,
        // and the loop below indexes both buffers by the same offset.
        ASSERT_EQ(ours.Image.Width, 7);
        ASSERT_EQ(ours.Image.Height, 5);
        ASSERT_EQ(theirs.Width, 7);
        ASSERT_EQ(theirs.Height, 5);
        double error = 0;
        for (std::size_t i = 0; i < opaque.Pixels.size(); ++i) {
            // The integer division gives 0 for the lossless formats, so both decoders must agree
            // exactly, and 30 / 4 = 7 for JPEG, where decoders may round differently. This limit
            // holds for each byte, while the one after the loop is a mean against the source.
            EXPECT_NEAR(ours.Image.Pixels[i], theirs.Rgba[i], c.tolerance / 4) << "byte " << i;
            error += std::abs(int(ours.Image.Pixels[i]) - int(opaque.Pixels[i]));
        }
        EXPECT_LE(error / double(opaque.Pixels.size()), c.tolerance);
        const TImageInfo info = ReadImageInfo(c.bytes);
        EXPECT_EQ(info.Format, c.format);
        EXPECT_EQ(info.Width, 7);
        EXPECT_EQ(info.Height, 5);
        EXPECT_EQ(info.FrameCount, 1);
    }
}

TEST(ImageCodec, TransparencySurvivesTheFormatsThatHoldIt) {
    // Pattern clears only pixel (0, 0), so its neighbour (1, 0) shows that the transparency did
    // not spread.
    const TRasterImage image = Pattern(6, 4, true);
    for (const std::string& bytes : {EncodePng(image), EncodeGif(image), EncodeTiff(image), EncodeBmp(image, true)}) {
        SCOPED_TRACE(std::string(ImageFormatExtension(DetectImageFormat(bytes))));
        const TDecodedImage d = DecodeImage(bytes);
        EXPECT_EQ(d.Image.Pixel(0, 0)[3], 0);
        EXPECT_EQ(d.Image.Pixel(1, 0)[3], 255);
    }
    // Without alpha the transparent pixel is laid over the background.
    const TDecodedImage flat = DecodeImage(EncodeBmp(image, false, 0x102030));
    // The background is read as 0xRRGGBB. Its three bytes differ, so swapping red and blue would
    // give 0x30 here instead of 0x10.
    EXPECT_EQ(flat.Image.Pixel(0, 0)[0], 0x10);
    EXPECT_EQ(flat.Image.Pixel(0, 0)[1], 0x20);
    EXPECT_EQ(flat.Image.Pixel(0, 0)[2], 0x30);
    EXPECT_EQ(flat.Image.Pixel(0, 0)[3], 255);
}

// A picture of more colours than a GIF palette holds, with soft edges: every
// pixel under half alpha becomes the one transparent entry, every other one
// opaque, and the palette keeps 255 colours beside it.
TEST(ImageCodec, GifColourReductionKeepsOneTransparentEntry) {
    TRasterImage image(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            p[0] = std::uint8_t(x * 6), p[1] = std::uint8_t(y * 6), p[2] = std::uint8_t((x * y) % 256);
            // Alpha crosses the half mark between columns 9 (117) and 10 (130) and is capped at
            // 255 from column 20 on, where x * 13 reaches 260.
            p[3] = std::uint8_t(std::min(255, x * 13));  // a soft left edge
        }
    const std::string gif = EncodeGif(image);
    // giflib reads the file independently of our decoder, and ReadWithGiflib records a test
    // failure itself if the data cannot be opened or read.
    const testimg::TGiflibView view = testimg::ReadWithGiflib(gif);
    ASSERT_EQ(view.Images.size(), 1u);
    const TDecodedImage d = DecodeImage(gif);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(d.Image.Pixel(x, y)[3], image.Pixel(x, y)[3] < 128 ? 0 : 255) << x << "," << y;
    // The colours stay close although there are more than 256 of them.
    double error = 0;
    // Columns 0 to 9 are transparent in the GIF and have no colour to compare, so the sum starts
    // at x = 10 and the divisor counts 30 columns, not 40.
    for (int y = 0; y < 40; ++y)
        for (int x = 10; x < 40; ++x)
            for (int c = 0; c < 3; ++c) error += std::abs(int(d.Image.Pixel(x, y)[c]) - int(image.Pixel(x, y)[c]));
    EXPECT_LT(error / (40 * 30 * 3), 12);
}

TEST(ImageCodec, GifInfoListsEveryImageAndDecodeShowsTheFirst) {
    const std::string gif = testimg::ThreeFrameGif();
    const TImageInfo info = ReadImageInfo(gif);
    EXPECT_EQ(info.Width, 12);
    EXPECT_EQ(info.Height, 10);
    // Fatal, because the loop indexes GifFrames up to 2.
    ASSERT_EQ(info.FrameCount, 3);
    for (int i = 0; i < 3; ++i) {
        const testimg::TGifFrameSpec& want = testimg::kThreeFrames[std::size_t(i)];
        const TGifFrameInfo& got = info.GifFrames[std::size_t(i)];
        EXPECT_EQ(got.Left, want.Left);
        EXPECT_EQ(got.Top, want.Top);
        EXPECT_EQ(got.Width, want.Width);
        EXPECT_EQ(got.Height, want.Height);
        EXPECT_EQ(got.DelayCs, want.DelayCs);
    }
    const TDecodedImage first = DecodeImage(gif);
    EXPECT_EQ(first.ScreenWidth, 12);
    EXPECT_EQ(first.Image.Width, 12);
    EXPECT_EQ(first.Image.Pixel(11, 9)[0], 255);  // colour 1 is red
    EXPECT_EQ(first.Image.Pixel(11, 9)[1], 0);
}

// Interlaced rows arrive in four passes (every 8th from 0, every 8th from
// 4, every 4th from 2, every 2nd from 1); each row lands where it belongs.
TEST(ImageCodec, InterlacedGifRowsLandInTheirPlaces) {
    // With 11 rows every pass has work: rows 0 and 8, then 4, then 2, 6 and 10, then 1, 3, 5, 7
    // and 9.
    const int height = 11;
    std::string gif;
    int error = 0;
    GifFileType* writer = EGifOpen(&gif, testimg::AppendToString, &error);
    ASSERT_NE(writer, nullptr);
    ColorMapObject* map = GifMakeMapObject(4, testimg::kGifPalette.data());
    EGifPutScreenDesc(writer, 3, height, 2, 0, map);
    // giflib keeps its own copy of the map in the screen descriptor, so ours can be freed at once.
    GifFreeMapObject(map);
    // The true flag only marks the image as interlaced. giflib stores lines in the order they are
    // put, so the loop below has to supply the pass order itself.
    EGifPutImageDesc(writer, 0, 0, 3, height, true, nullptr);
    for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = start; y < height; y += step) {
            // The colour depends on the row's final place, not on when it is written. The second
            // line written is row 8 with colour 0; a decoder that ignored interlacing would show
            // it as row 1, where colour 1 is expected.
            std::vector<GifPixelType> line(3, GifPixelType(y % 4));
            EGifPutLine(writer, line.data(), 3);
        }
    // Closing writes the trailer and frees the writer, so the string is a complete GIF only from
    // here on.
    ASSERT_EQ(EGifCloseFile(writer, &error), GIF_OK);

    const TDecodedImage ours = DecodeImage(gif);
    const testimg::TPixbuf theirs = testimg::DecodeWithPixbuf(gif, "interlaced.gif");
    ASSERT_EQ(theirs.Height, height);
    for (int y = 0; y < height; ++y) {
        SCOPED_TRACE(y);
        const GifColorType want = testimg::kGifPalette[std::size_t(y % 4)];
        const std::uint8_t* p = ours.Image.Pixel(2, y);
        EXPECT_EQ(p[0], want.Red);
        EXPECT_EQ(p[1], want.Green);
        EXPECT_EQ(p[2], want.Blue);
        // Rgba is packed at four bytes a pixel and three pixels a row, so for row 1 this is (3 +
        // 2) * 4 + 1 = 21, the green byte of column 2.
        EXPECT_EQ(theirs.Rgba[std::size_t(y * 3 + 2) * 4 + 1], want.Green);
    }
}

// Sizes in headers are checked before anything is allocated for them.
TEST(ImageCodec, OversizedHeadersAreRefusedBeforeAllocation) {
    std::string png = EncodePng(Pattern(2, 2));
    // IHDR width sits at byte 16; the CRC no longer matches either way.
    png[16] = 0, png[17] = 0x01, png[18] = 0x86, png[19] = 0xA0;  // 100000

    std::string gif = testimg::MakeGif(4, 4, {{0, 0, 4, 4, 1, 0}});
    // The logical screen size follows the six signature bytes, low byte first. The frame itself
    // stays 4 x 4, so the screen size alone must cause the refusal.
    gif[6] = char(0xFF), gif[7] = char(0xFF), gif[8] = char(0xFF), gif[9] = char(0xFF);  // 65535 x 65535 screen

    std::string jpeg = EncodeJpeg(Pattern(8, 8));
    // FF C0 opens the baseline frame header: two marker bytes, two of length and one of precision
    // put the height at offset 5 and the width at 7, high byte first.
    const std::size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    jpeg[sof + 5] = char(0xFF), jpeg[sof + 6] = char(0xF0);  // height 65520
    jpeg[sof + 7] = char(0xFF), jpeg[sof + 8] = char(0xF0);  // width 65520

    std::string bmp = EncodeBmp(Pattern(2, 2));
    // Low byte first, so 0x4E20 = 20000. The two upper bytes of the field are already zero because
    // the width was 2.
    bmp[18] = 0x20, bmp[19] = 0x4E;  // width 20000

    std::string tiff = EncodeTiff(Pattern(2, 2));
    const TImageInfo tiffInfo = ReadImageInfo(tiff);
    ASSERT_EQ(tiffInfo.Width, 2);

    for (const std::string& bytes : {png, gif, jpeg, bmp}) {
        SCOPED_TRACE(std::string(ImageFormatExtension(DetectImageFormat(bytes))));
        EXPECT_THROW(DecodeImage(bytes), EInvalidGraphic);
        EXPECT_THROW(ReadImageInfo(bytes), EInvalidGraphic);
    }
    EXPECT_THROW(TRasterImage(kMaxImageSide + 1, 1), EInvalidGraphic);
    EXPECT_THROW(TRasterImage(10000, 10000), EInvalidGraphic);
}

// Every prefix of every format and a run of damaged copies either decode or
// raise EInvalidGraphic; the sanitizer build watches for anything worse.
TEST(ImageCodec, TruncatedAndDamagedDataRaisesAndNeverCrashes) {
    const TRasterImage image = Pattern(9, 7, true);
    const std::vector<std::string> files = {EncodePng(image), EncodeJpeg(image),      testimg::ThreeFrameGif(),
                                            EncodeBmp(image), EncodeBmp(image, true), EncodeTiff(image),
                                            EncodeGif(image)};
    for (const std::string& file : files) {
        SCOPED_TRACE(std::string(ImageFormatExtension(DetectImageFormat(file))));
        // Starts at n = 0, so empty input is covered too. Decoding successfully is accepted as
        // well; an exception of another type escapes the catch and fails the test.
        for (std::size_t n = 0; n < file.size(); ++n) {
            const std::string_view prefix(file.data(), n);
            try {
                DecodeImage(prefix);
            } catch (const EInvalidGraphic&) {
            }
            // A separate try block, so that a throw from DecodeImage does not skip the header walk
            // for the same prefix.
            try {
                ReadImageInfo(prefix);
            } catch (const EInvalidGraphic&) {
            }
        }
        // Cut in the middle of the pixel data: always an error (for the
        // three-frame GIF the cut lies in a later frame, which only the walk
        // over all images reaches).
        const std::string_view half(file.data(), file.size() / 2 + 8);
        if (ReadImageInfo(file).FrameCount > 1)
            EXPECT_THROW(ReadImageInfo(half), EInvalidGraphic);
        else
            EXPECT_THROW(DecodeImage(half), EInvalidGraphic);

        // The fixed seed makes a failing round repeatable, and a fresh generator per file keeps
        // its damage independent of the other files in the list.
        std::mt19937 random(1234);
        for (int round = 0; round < 1000; ++round) {
            std::string damaged = file;
            for (int k = 0; k < 4; ++k) damaged[random() % damaged.size()] = char(random());
            try {
                DecodeImage(damaged);
            } catch (const EInvalidGraphic&) {
            }
        }
    }
}

TEST(ImageCodec, JpegErrorsRaiseWithTheLibraryText) {
    std::string jpeg = EncodeJpeg(Pattern(16, 16));
    // A quantisation table that refers to table 9 is a hard error in the library.
    const std::size_t dqt = jpeg.find("\xFF\xDB");
    ASSERT_NE(dqt, std::string::npos);
    // The byte after the marker and length holds the precision in its high half and the table
    // number in its low half. 0x09 therefore names table 9, while JPEG allows only 0 to 3.
    jpeg[dqt + 4] = 0x09;
    try {
        DecodeImage(jpeg);
        FAIL() << "no error";
    } catch (const EInvalidGraphic& e) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that leaves the library's own wording open.
        EXPECT_EQ(e.Message().rfind("JPEG image: ", 0), 0u) << e.Message();
    }
    // The process is still here, and a good JPEG still decodes.
    EXPECT_EQ(DecodeImage(EncodeJpeg(Pattern(16, 16))).Image.Width, 16);
}

TEST(ImageCodec, EncodersRefuseInconsistentRasters) {
    TRasterImage broken;
    broken.Width = 4;
    broken.Height = 4;
    // A 4 x 4 raster at four bytes a pixel needs 64 bytes. With only 10, an encoder that trusted
    // Width and Height would read past the end of the buffer.
    broken.Pixels.resize(10);
    EXPECT_THROW(EncodePng(broken), EInvalidGraphic);
    EXPECT_THROW(EncodeBmp(broken), EInvalidGraphic);
    EXPECT_THROW(EncodeImage(TRasterImage(), TImageFormat::Jpeg), EInvalidGraphic);
    // The raster is valid here, so the refusal comes from the format alone.
    EXPECT_THROW(EncodeImage(Pattern(2, 2), TImageFormat::Unknown), EInvalidGraphic);
}

}  // namespace
}  // namespace qor
