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
