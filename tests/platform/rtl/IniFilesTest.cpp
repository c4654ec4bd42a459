/*
 * Checks reading and writing of ini files. TMemIniFile keeps changes in memory until UpdateFile is
 * called, while TIniFile puts each change into the file at once. The tests write raw text and read
 * it through the class, or change values and compare the exact bytes produced.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

class IniFiles : public ::testing::Test {
protected:
    void SetUp() override { path_ = scratch_.File("settings.ini"); }
    void Write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    test::ScratchFolder scratch_{"qor-ini"};
    // This refers into scratch_, so it must stay declared after it: members are initialised in
    // order of declaration.
    const std::filesystem::path& dir_ = scratch_.Dir();
    std::string path_;
};

TEST_F(IniFiles, ReadsSectionsKeysAndTypedValuesIgnoringCase) {
    // The text mixes both line endings and puts blanks around a section name, a key and a value,
    // which must all be trimmed. The orphan key stands before the first section and must not turn
    // up in a listing.
    Write(
        "; comment\r\norphan=1\r\n[Fill]\r\nColor = 255 \r\nOpacity=0.5\r\nVisible=1\r\nHidden=0\r\n"
        "Word=true\r\nBad=abc\r\n\r\n[ Other ]\nname=x=y\n;skip=1\n");
    TMemIniFile ini(path_);
    EXPECT_EQ(ini.ReadInteger("FILL", "color", 0), 255);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("fill", "Opacity", 0), 0.5);
    EXPECT_TRUE(ini.ReadBool("Fill", "Visible", false));
    EXPECT_FALSE(ini.ReadBool("Fill", "Hidden", true));
    EXPECT_TRUE(ini.ReadBool("Fill", "Word", false));
    EXPECT_TRUE(ini.ReadBool("Fill", "Bad", true));  // unreadable: the default
    EXPECT_EQ(ini.ReadInteger("Fill", "Bad", -1), -1);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Fill", "Bad", 2.5), 2.5);
    EXPECT_EQ(ini.ReadString("Other", "NAME", ""), "x=y");
    EXPECT_EQ(ini.ReadString("Other", "skip", "none"), "none");
    EXPECT_EQ(ini.ReadString("Nowhere", "orphan", "none"), "none");
    EXPECT_TRUE(ini.SectionExists("other"));
    EXPECT_TRUE(ini.ValueExists("fill", "OPACITY"));
    EXPECT_FALSE(ini.ValueExists("fill", "missing"));
    TStringList names;
    ini.ReadSections(names);
    EXPECT_EQ(names.CommaText(), "Fill,Other");
    // The list still holds the section names from the call above; ReadSection replaces them
    // instead of adding to them.
    ini.ReadSection("fill", names);
    EXPECT_EQ(names.CommaText(), "Color,Opacity,Visible,Hidden,Word,Bad");
    ini.ReadSectionValues("other", names);
    EXPECT_EQ(names[0], "name=x=y");
}

TEST_F(IniFiles, WritesSaveAndReloadTheSame) {
    {
        TMemIniFile ini(path_);
        ini.WriteString("Main", "Title", "Caf\xC3\xA9");
        ini.WriteInteger("Main", "Count", -3);
        ini.WriteBool("Main", "On", true);
        // The sum is really 0.30000000000000004 in binary floating point, but it is saved as 0.3.
        ini.WriteFloat("Main", "Ratio", 0.1 + 0.2);
        ini.WriteString("main", "TITLE", "Again");  // same key, any case
        ini.WriteString("Second", "k", "v");
        EXPECT_FALSE(std::filesystem::exists(path_));  // nothing until UpdateFile
        ini.UpdateFile();
    }
    // Overwriting under another spelling kept the first spelling and position of Title. A blank
    // line follows each section, the last included.
    EXPECT_EQ(Read(), "[Main]\r\nTitle=Again\r\nCount=-3\r\nOn=1\r\nRatio=0.3\r\n\r\n[Second]\r\nk=v\r\n\r\n");
    TMemIniFile ini(path_);
    EXPECT_EQ(ini.ReadInteger("Main", "Count", 0), -3);
    ini.DeleteKey("main", "count");
    EXPECT_FALSE(ini.ValueExists("Main", "Count"));
    ini.EraseSection("SECOND");
    EXPECT_FALSE(ini.SectionExists("Second"));
}

TEST_F(IniFiles, FloatsIgnoreTheSessionDecimalSeparator) {
    TFormatSettings comma = DefaultFormatSettings();
    comma.DecimalSeparator = ',';
    ScopedFormatSettings scope(comma);
    TMemIniFile ini;
    // The value is stored with a point although the session uses a comma, so the file does not
    // depend on the settings of whoever wrote it.
    ini.WriteFloat("S", "f", 1.5);
    EXPECT_EQ(ini.ReadString("S", "f", ""), "1.5");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "f", 0), 1.5);
    ini.WriteString("S", "g", "2,5");  // a value written by hand in the session's form
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "g", 0), 2.5);
}

TEST_F(IniFiles, IniFileWritesThroughAndRejectsStructureChanges) {
    TIniFile ini(path_);
    ini.WriteString("A", "k", "v");
    EXPECT_EQ(Read(), "[A]\r\nk=v\r\n\r\n");
    ini.DeleteKey("A", "k");
    // Deleting the last key leaves the section heading in place.
    EXPECT_EQ(Read(), "[A]\r\n\r\n");
    // A value or name must not be able to forge keys or sections.
    EXPECT_THROW(ini.WriteString("A", "k", "v\r\n[Admin]\r\npass=1"), EIniFileException);
    // An equals sign would end the key too early, a leading bracket would make the line look like
    // a section, and a closing bracket would cut the section name short.
    EXPECT_THROW(ini.WriteString("A", "k=x", "v"), EIniFileException);
    EXPECT_THROW(ini.WriteString("A", "[k", "v"), EIniFileException);
    EXPECT_THROW(ini.WriteString("A]", "k", "v"), EIniFileException);
    EXPECT_THROW(ini.WriteString("A", "", "v"), EIniFileException);
    // The refused writes left the file exactly as it was.
    EXPECT_EQ(Read(), "[A]\r\n\r\n");
    // The folder does not exist, but that surfaces at the first write, not on construction.
    TIniFile cannotWrite((dir_ / "no" / "dir.ini").string());
    EXPECT_THROW(cannotWrite.WriteString("A", "k", "v"), EFCreateError);
}

}  // namespace
}  // namespace qor
