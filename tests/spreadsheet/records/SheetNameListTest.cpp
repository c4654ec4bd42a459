// Sheet names: uniqueness, numbered names, renaming and valid names.
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "platform/rtl/TextCodec.h"
#include "spreadsheet/records/SheetNameList.h"
#include "tests/testenv/Raised.h"

namespace qor {
namespace {

using test::MessageOf;

TEST(SheetNameList, UniqueNamesFromARoot) {
    TSheetNameList l;
    l.Add(u"Sheet");
    EXPECT_EQ(l.AddUniqueName(u"Sheet"), u"Sheet1");
    EXPECT_EQ(l.AddUniqueName(u"Sheet"), u"Sheet2");
    TSheetNameList d;
    d.Add(u"Data");
    d.Add(u"Data1");
    EXPECT_EQ(d.AddUniqueName(u"Data"), u"Data2");
    EXPECT_EQ(d.AddUniqueName(u"Other"), u"Other");
    // A name taken as another root's number is taken all the same.
    TSheetNameList n;
    n.Add(u"Data");
    EXPECT_EQ(n.AddUniqueName(u"DATA"), u"DATA1");
    EXPECT_EQ(n.AddUniqueName(u"DATA1"), u"DATA11");
}

TEST(SheetNameList, NumberedNamesFollowTheTemplateSheet) {
    // A book made from the one-sheet template gets Sheet2, Sheet3 ... in
    // order, not "Sheet" and then numbers after it.
    TSheetNameList l;
    l.Add(u"Sheet1");
    EXPECT_EQ(l.AddNumberedName(u"Sheet"), u"Sheet2");
    EXPECT_EQ(l.AddNumberedName(u"Sheet"), u"Sheet3");
    l.DeleteSheet(u"Sheet2");
    EXPECT_EQ(l.AddNumberedName(u"Sheet"), u"Sheet2");
}

// Formulas cannot tell names apart by case, so neither does the list.
TEST(SheetNameList, CaseAndDuplicates) {
    TSheetNameList l;
    l.Add(u"Sheet");
    EXPECT_EQ(MessageOf([&] { l.Add(u"sheet"); }), "Sheet name already exists: sheet");
    EXPECT_EQ(MessageOf([&] { l.Add(u"Sheet"); }), "Sheet name already exists: Sheet");
    l.Add(u"Ärger");
    EXPECT_EQ(MessageOf([&] { l.Add(u"äRGER"); }), "Sheet name already exists: äRGER");
    EXPECT_EQ(l.Count(), 2u);
    EXPECT_EQ(l.AddUniqueName(u"SHEET"), u"SHEET1");
    l.Add(u"Sheet2");
    EXPECT_EQ(MessageOf([&] { l.Rename(u"Sheet2", u"sheet"); }), "Sheet name already exists: sheet");
    l.Rename(u"Sheet2", u"SHEET2");  // a change of case alone
    std::size_t i = 0;
    ASSERT_TRUE(l.FindFullString(u"sheet2", i));
    EXPECT_EQ(l.FullName(i), u"SHEET2");
}

TEST(SheetNameList, Rename) {
    TSheetNameList l;
    l.Add(u"Sheet1");
    l.Add(u"Sheet2");
    EXPECT_NO_THROW(l.Rename(u"Sheet1", u"Sheet1"));
    EXPECT_EQ(MessageOf([&] { l.Rename(u"Sheet1", u"Sheet2"); }), "Sheet name already exists: Sheet2");
    std::size_t i = 0;
    EXPECT_TRUE(l.FindFullString(u"Sheet1", i));
    EXPECT_TRUE(l.FindFullString(u"Sheet2", i));
    EXPECT_NE(MessageOf([&] { l.Rename(u"Missing", u"X"); }), "");
    l.Rename(u"Sheet1", u"Prices");
    EXPECT_TRUE(l.FindFullString(u"Prices", i));
    EXPECT_FALSE(l.FindFullString(u"Sheet1", i));
    EXPECT_NE(MessageOf([&] { l.DeleteSheet(u"Sheet1"); }), "");
}

// A file's names made unique at once: the first of equal names keeps it,
// later ones take a number that no name of the file has, within 31
// characters; every other name stays.
TEST(SheetNameList, LoadedNamesBecomeUniqueRenamingAsLittleAsPossible) {
    const std::u16string a30(30, u'A'), a31(31, u'A'), a29(29, u'A');
    const std::u16string smiley = u"\U0001F600";
    struct Case {
        const char* Name;
        std::vector<std::u16string> Names, Want;
    };
    const Case cases[] = {
        {"all different", {u"Data", u"Other", u"Data1"}, {u"Data", u"Other", u"Data1"}},
        {"a later sheet has the number", {u"Data", u"DATA", u"DATA1"}, {u"Data", u"DATA2", u"DATA1"}},
        {"the first keeps its name wherever it stands", {u"DATA1", u"Data", u"DATA"}, {u"DATA1", u"Data", u"DATA2"}},
        {"three alike", {u"Sheet1", u"sheet1", u"SHEET1"}, {u"Sheet1", u"sheet11", u"SHEET12"}},
        {"the same name twice", {u"Prices", u"Prices"}, {u"Prices", u"Prices1"}},
        {"31 characters equal but for case", {a31, std::u16string(31, u'a')}, {a31, std::u16string(30, u'a') + u"1"}},
        {"the cut name is taken too",
         {a31, std::u16string(31, u'a'), a30 + u"1"},
         {a31, std::u16string(30, u'a') + u"2", a30 + u"1"}},
        {"a number of two digits cuts two characters",
         {a31, a31, a31, a31, a31, a31, a31, a31, a31, a31, a31},
         {a31, a30 + u"1", a30 + u"2", a30 + u"3", a30 + u"4", a30 + u"5", a30 + u"6", a30 + u"7", a30 + u"8",
          a30 + u"9", a29 + u"10"}},
        {"a cut keeps no half character", {a29 + smiley, a29 + smiley}, {a29 + smiley, a29 + u"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TSheetNameList l;
        EXPECT_EQ(l.AddLoadedNames(c.Names), c.Want);
        EXPECT_EQ(l.Count(), c.Want.size());
        for (const std::u16string& name : c.Want) {
            EXPECT_LE(name.size(), 31u);
            EXPECT_EQ(MessageOf([&] { l.Add(name); }), "Sheet name already exists: " + Utf16ToUtf8(name));
        }
    }
    // The list goes on as after any names: a new sheet's number is free.
    TSheetNameList l;
    l.AddLoadedNames({u"Data", u"DATA", u"DATA1"});
    EXPECT_EQ(l.AddUniqueName(u"Data"), u"Data3");
    EXPECT_EQ(l.AddUniqueName(u"data1"), u"data11");
}

TEST(SheetNameList, MakeValidSheetName) {
    EXPECT_EQ(TSheetNameList::MakeValidSheetName(u"a/b:c[d]e*f\\g?"), u"a_b.c_d_e_f_g_");
    const std::u16string forty(40, u'x');
    EXPECT_EQ(TSheetNameList::MakeValidSheetName(forty), std::u16string(31, u'x'));
}

TEST(SheetNameList, OrderIsShorterFirstThenByUnits) {
    EXPECT_LT(CompareSheetNames(u"Zz", u"Aaa"), 0);
    EXPECT_EQ(CompareSheetNames(u"A", u"a"), 0);
    EXPECT_LT(CompareSheetNames(u"a", u"B"), 0);
    EXPECT_EQ(CompareSheetNames(u"\u0391", u"\u03B1"), 0);
}

}  // namespace
}  // namespace qor
