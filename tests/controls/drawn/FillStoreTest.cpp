// Fills stored in INI files and carried on the clipboard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "controls/drawn/Fill.h"
#include "platform/graphics/DrawProbe.h"
#include "platform/rtl/Clipboard.h"

namespace qor {
namespace {

// Checks that a TIWGDIPFILL survives its two stored forms, an INI section and the object text put
// on the clipboard, and what loading does with bad or incomplete input. Customise moves a fill
// away from its defaults, with pictures made by PngOf and loaded through LoadPicture; a test saves
// it, loads it into a fresh fill and hands both to ExpectSameFill. Other tests write the INI or
// stream text by hand to reach values a save would not produce. The hexadecimal helpers that spell
// the pictures are tested on their own as well.
std::string PngOf(int width, int height, ARGB colour) {
    TGPBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, colour);
    TMemoryStream out;
    bitmap.Save(&out, FindEncoderClsid(itPNG));
    return std::string(out.Bytes());
}

// The encoded bytes go in through a stream, so a test can later compare Picture().Bytes() with the
// very string it passed.
void LoadPicture(TAdvGDIPPicture& picture, const std::string& bytes) {
    TStringStream stream(bytes);
    picture.LoadFromStream(&stream);
}

// A fill with every stored property away from its default and two pictures.
void Customise(TIWGDIPFILL& f) {
    f.SetColor(clRed);
    f.SetColorTo(clNone);
    f.SetColorMirror(clBlue);
    f.SetColorMirrorTo(clAqua);
    f.SetGradientType(gtAngle);
    f.SetGradientMirrorType(gtHatch);
    f.SetHatchStyle(HatchStyleWeave);
    f.SetHatchStyleMirror(HatchStyleSolidDiamond);
    f.SetBackGroundPictureMode(pmInsideFill);
    f.SetBackGroundPicturePosition(ppCustom);
    f.SetBackGroundPictureLeft(-3);
    f.SetBackGroundPictureTop(7);
    f.SetPicturePosition(ppBottomRight);
    f.SetPictureLeft(11);
    f.SetPictureTop(12);
    f.SetPictureSize(psCustom);
    f.SetPictureWidth(13);
    f.SetPictureHeight(14);
    // The opacities and the numbers after them differ from one another, so a value stored under
    // another property's key shows up in the comparison.
    f.SetOpacity(1);
    f.SetOpacityTo(2);
    f.SetOpacityMirror(3);
    f.SetOpacityMirrorTo(4);
    f.SetBorderColor(clGreen);
    f.SetBorderOpacity(5);
    f.SetBorderWidth(6);
    f.SetRounding(7);
    f.SetRoundingType(rtRight);
    f.SetShadowOffset(8);
    f.SetShadowColor(clMaroon);
    f.SetAngle(135);
    // The two pictures differ in size and colour, so a load that swapped them would fail
    // ExpectSameFill.
    LoadPicture(f.Picture(), PngOf(3, 2, 0xFF112233));
    LoadPicture(f.BackGroundPicture(), PngOf(5, 4, 0x80445566));
}

// Compares the published properties pair by pair in list order, then the raw picture bytes. The
// size assertion leaves this helper before vb could be indexed past its end, but the calling test
// goes on.
void ExpectSameFill(const TIWGDIPFILL& a, const TIWGDIPFILL& b) {
    const std::vector<TPublishedValue> va = a.GetPublishedProperties(), vb = b.GetPublishedProperties();
    ASSERT_EQ(va.size(), vb.size());
    for (std::size_t i = 0; i < va.size(); ++i) {
        EXPECT_EQ(va[i].Name, vb[i].Name);
        EXPECT_EQ(va[i].Value, vb[i].Value) << va[i].Name;
    }
    EXPECT_EQ(a.Picture().Bytes(), b.Picture().Bytes());
    EXPECT_EQ(a.BackGroundPicture().Bytes(), b.BackGroundPicture().Bytes());
}

std::string TempPath(const std::string& name) { return (testimg::TempDir() / name).string(); }

TEST(FillStore, AFillSavedToAnIniSectionLoadsBackEqual) {
    TIWGDIPFILL saved;
    Customise(saved);
    const std::string path = TempPath("fill.ini");
    // A file left by an earlier run must not supply keys that this save failed to write.
    std::filesystem::remove(path);
    saved.SaveToFile(path, "Gauge Face");

    TIWGDIPFILL loaded;
    int changes = 0;
    loaded.OnChange = [&](TIWGDIPFILL&) { ++changes; };
    loaded.LoadFromFile(path, "Gauge Face");
    ExpectSameFill(saved, loaded);
    // The whole load raises one notification, however many properties it sets.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(loaded.Picture().Width(), 3);

    // Keys as written: colours as TColor numbers, pictures as hexadecimal
    // text with its length.
    const TMemIniFile ini(path);
    // 536870911 is 0x1FFFFFFF, the number of clNone.
    EXPECT_EQ(ini.ReadInteger("Gauge Face", "ColorTo", 0), 536870911);
    // The size mode has its own key because "PictureSize" holds the length of the hexadecimal
    // text, two digits for each byte of the picture.
    EXPECT_EQ(ini.ReadInteger("Gauge Face", "PictureSizeMode", -1), int(psCustom));
    // These are the first four bytes of the PNG signature.
    EXPECT_EQ(ini.ReadString("Gauge Face", "Picture", "").substr(0, 8), "89504E47");
    EXPECT_EQ(ini.ReadInteger("Gauge Face", "PictureSize", 0), int(2 * saved.Picture().Bytes().size()));
    EXPECT_EQ(ini.ReadInteger("Gauge Face", "BackgroundPictureSize", 0),
              int(2 * saved.BackGroundPicture().Bytes().size()));
    TStringList keys;
    ini.ReadSection("Gauge Face", keys);
    // The first, ninth and last keys pin both the order of writing and the exact spelling, which
    // differs between "BackGround" and "Background".
    EXPECT_EQ(keys.Strings(0), "Color");
    EXPECT_EQ(keys.Strings(8), "BackGroundPictureMode");
    EXPECT_EQ(keys.Strings(keys.Count() - 1), "BackgroundPictureSize");
}

// Files written before the picture size mode had a key of its own hold the
// picture text's length under "PictureSize".
TEST(FillStore, OlderFilesWithTheSharedPictureSizeKeyStillLoad) {
    const std::string png = PngOf(2, 2, 0xFFFF0000);
    TMemoryStream bytes;
    bytes.WriteBytes(png);
    const std::string hex = StreamToHex(bytes);
    const std::string path = TempPath("old.ini");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadFromFile opens it.
    std::ofstream(path) << "[Fill]\nColor=255\nPictureSize=" << hex.size() << "\nPicture=" << hex << "\n";
    TIWGDIPFILL fill;
    fill.LoadFromFile(path, "Fill");
    EXPECT_EQ(fill.Color(), clRed);
    EXPECT_EQ(fill.Picture().Bytes(), png);
    // The text length found under "PictureSize" must not be taken for a size mode, so the default
    // stays.
    EXPECT_EQ(fill.PictureSize(), psOriginal);
}

TEST(FillStore, MissingSectionsAndBadValuesChangeNothingTheyShouldNot) {
    const std::string path = TempPath("odd.ini");
    // The picture text has the stated length of 4, so it is the G that makes it fail.
    std::ofstream(path) << "[Fill]\nColor=255\nGradientType=99\nRoundingType=300\nOpacity=300\n"
                           "PictureSize=4\nPicture=0G12\n";
    TIWGDIPFILL fill;
    int changes = 0;
    fill.OnChange = [&](TIWGDIPFILL&) { ++changes; };
    fill.LoadFromFile(path, "Elsewhere");
    EXPECT_EQ(fill.Color(), clSilver);
    // A missing section leaves the values alone but still counts as one change.
    EXPECT_EQ(changes, 1);

    changes = 0;
    try {
        fill.LoadFromFile(path, "Fill");
        ADD_FAILURE() << "bad hexadecimal text was taken";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "No Hex-Number");
    }
    // The exception leaves the load before its notification, yet the values already read stay in
    // the fill; nothing is rolled back.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(fill.Color(), clRed);              // read before the picture
    EXPECT_EQ(fill.GradientType(), gtVertical);  // 99 is no gradient type
    EXPECT_EQ(fill.RoundingType(), rtBoth);      // 300 & 0xFF = 44 is none either
    EXPECT_EQ(fill.Opacity(), 44);               // 300 keeps its low byte
}

TEST(FillStore, HexadecimalTextSpellsBytes) {
    TMemoryStream s;
    HexToStream("0aff", s);
    EXPECT_EQ(s.Bytes(), std::string("\x0A\xFF", 2));
    // An odd last digit is dropped, and the stream's earlier content is replaced, not appended to.
    HexToStream("ABC", s);
    EXPECT_EQ(s.Bytes(), "\xAB");
    EXPECT_THROW(HexToStream("0G", s), EConvertError);
    EXPECT_EQ(HexToByte("7f"), 0x7F);
    TMemoryStream bytes;
    // The explicit length keeps the leading zero byte, at which a plain C string would end.
    bytes.WriteBytes(std::string("\x00\x7F", 2));
    EXPECT_EQ(StreamToHex(bytes), "007F");
    TMemoryStream empty;
    EXPECT_EQ(StreamToHex(empty), "");
}

TEST(FillStore, TheClipboardCarriesPublishedPropertiesButNotTheFocus) {
    TIWGDIPFILL source;
    Customise(source);
    // Focus is switched on so that its absence from the text, and from the loaded fill, proves it
    // was skipped.
    source.SetFocus(true);
    source.SetFocusColor(clYellow);
    source.SaveToClipBoard();
    const std::vector<std::uint8_t> block = Clipboard().GetFormat("GDI+ Fill");
    const std::string text(block.begin(), block.end());
    EXPECT_EQ(text.rfind("object TSaver\r\n", 0), 0u);
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("Focus")));

    TIWGDIPFILL target;
    target.LoadFromClipBoard();
    ExpectSameFill(source, target);
    EXPECT_FALSE(target.Focus());

    // Values at their stream default are left out.
    TIWGDIPFILL plain;
    TMemoryStream stream;
    SaveObjectToStream(stream, &plain);
    EXPECT_THAT(std::string(stream.Bytes()), ::testing::Not(::testing::HasSubstr("Opacity")));
    // Rounding is written although this fill is untouched: its stream default is not the 0 it
    // starts with.
    EXPECT_THAT(std::string(stream.Bytes()), ::testing::HasSubstr("SaveObject.Rounding = 0"));
    // Text after the end is ignored.
    stream.WriteBytes("trailing bytes");
    // Loading reads from the current position, which writing has left at the end.
    stream.SetPosition(0);
    TIWGDIPFILL again;
    // Starting from Rounding 7 and Opacity 1 tells a value that was loaded from one that was kept.
    Customise(again);
    LoadObjectFromStream(stream, &again);
    EXPECT_EQ(again.Rounding(), 0);
    EXPECT_EQ(again.Opacity(), 1);  // not in the stream: kept
}

TEST(FillStore, UnreadableStreamsRaiseReadErrors) {
    TIWGDIPFILL fill;
    // In order: no text, a wrong class, no closing end, an unknown property, a colour that is no
    // number, an enumeration value out of range and a picture that is not hexadecimal. An INI load
    // passes over an out-of-range enumeration value; here it is an error.
    const std::string bad[] = {
        "",
        "object TSomethingElse\r\nend\r\n",
        "object TSaver\r\n  SaveObject.Color = 255\r\n",
        "object TSaver\r\n  SaveObject.Colour = 255\r\nend\r\n",
        "object TSaver\r\n  SaveObject.Color = red\r\nend\r\n",
        "object TSaver\r\n  SaveObject.RoundingType = 9\r\nend\r\n",
        "object TSaver\r\n  SaveObject.Picture = XYZ\r\nend\r\n",
    };
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        TMemoryStream s;
        s.WriteBytes(text);
        // Without the rewind each text would read as empty, which also raises EReadError, and the
        // cases would pass untested.
        s.SetPosition(0);
        EXPECT_THROW(LoadObjectFromStream(s, &fill), EReadError);
    }
    TMemoryStream s;
    EXPECT_THROW(SaveObjectToStream(s, nullptr), EAssertionFailed);
    TStringList notAFill;
    EXPECT_THROW(SaveObjectToStream(s, &notAFill), EInvalidCast);
    Clipboard().Clear();
    // Red differs from the default silver, so a load from the empty clipboard that reset the fill
    // would be noticed.
    fill.SetColor(clRed);
    fill.LoadFromClipBoard();
    EXPECT_EQ(fill.Color(), clRed);
}

}  // namespace
}  // namespace qor
