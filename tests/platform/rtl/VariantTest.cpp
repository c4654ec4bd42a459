/*
 * Checks how Variant stores a value, turns it into other types, reports failed conversions and
 * compares. The first table fixes the type tag and text for each constructor, and the later ones
 * go through the As methods and the equality operator. Text conversions follow the current format
 * settings, so a ScopedFormatSettings changes both how a string is read as a number and how a
 * number is written.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/Variant.h"

namespace qor {
namespace {

TEST(Variant, KindsAndText) {
    struct Case {
        Variant v;
        TVarType type;
        const char* text;
    } cases[] = {
        {Variant(), TVarType::Empty, ""},
        {Null(), TVarType::Null, ""},
        {Variant(42), TVarType::Integer, "42"},
        {Variant(int64_t{-9000000000}), TVarType::Integer, "-9000000000"},
        {Variant(0.1 + 0.2), TVarType::Double, "0.3"},
        {Variant(true), TVarType::Boolean, "True"},
        {Variant("abc"), TVarType::String, "abc"},
        {Variant::FromDate(EncodeDateTime(2024, 1, 5, 13, 7, 0, 0)), TVarType::Date, "05/01/2024 13:07:00"},
        {Variant::FromDate(EncodeDate(2024, 1, 5)), TVarType::Date, "05/01/2024"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.VarType(), c.type);
        EXPECT_EQ(VarToStr(c.v), c.text);
    }
    EXPECT_EQ(Variant(size_t{7}).VarType(), TVarType::Integer);
    // The largest unsigned value does not fit a signed 64-bit integer, so it is held as a Double.
    EXPECT_EQ(Variant(UINT64_MAX).VarType(), TVarType::Double);
    EXPECT_TRUE(VarIsNull(Null()));
    EXPECT_TRUE(VarIsEmpty(Unassigned()));
    EXPECT_EQ(VarToStrDef(Null(), "n/a"), "n/a");
}

// True converts to -1, not 1. Text with a fraction is read as a number and then rounded to even,
// so "1.5" gives 2. A date gives its day number, and 45296.75 rounds up to 45297.
TEST(Variant, ConversionsTable) {
    struct Case {
        Variant v;
        int64_t i;
        double d;
        bool b;
    } cases[] = {
        {Variant(), 0, 0, false},       {Variant(7), 7, 7, true},
        {Variant(2.5), 2, 2.5, true},  // banker's rounding
        {Variant(3.5), 4, 3.5, true},   {Variant(true), -1, -1, true},
        {Variant(false), 0, 0, false},  {Variant("12"), 12, 12, true},
        {Variant("1.5"), 2, 1.5, true}, {Variant::FromDate(45296.75), 45297, 45296.75, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.AsInteger(), c.i) << VarToStr(c.v);
        EXPECT_DOUBLE_EQ(c.v.AsDouble(), c.d) << VarToStr(c.v);
        EXPECT_EQ(c.v.AsBoolean(), c.b) << VarToStr(c.v);
    }
    EXPECT_EQ(Variant("$10").AsInteger(), 16);  // integer text takes hex like StrToInt
    EXPECT_TRUE(Variant("$10").AsBoolean());
    EXPECT_TRUE(Variant("TRUE").AsBoolean());
    EXPECT_FALSE(Variant("false").AsBoolean());
    EXPECT_EQ(Variant("05/01/2024").AsDateTime(), EncodeDate(2024, 1, 5));
    EXPECT_EQ(Variant(45296).AsDateTime(), 45296);
    TFormatSettings comma = DefaultFormatSettings();
    comma.DecimalSeparator = ',';
    // Stays active to the end of the test, so checks that expect a decimal point belong above it.
    ScopedFormatSettings scope(comma);
    EXPECT_DOUBLE_EQ(Variant("1,5").AsDouble(), 1.5);
    EXPECT_EQ(Variant(1.5).AsString(), "1,5");
}

TEST(Variant, BadConversionsRaise) {
    struct Case {
        // Deferred so that each conversion raises inside the try block. The message names the type
        // held and the type asked for, whether the value has the wrong kind, is unreadable text or
        // is out of range, like 1e300.
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[] { (void)Null().AsInteger(); }, "Could not convert variant of type (Null) into type (Int64)"},
        {[] { (void)Null().AsString(); }, "Could not convert variant of type (Null) into type (String)"},
        {[] { (void)Variant("abc").AsInteger(); }, "Could not convert variant of type (String) into type (Int64)"},
        {[] { (void)Variant("abc").AsDouble(); }, "Could not convert variant of type (String) into type (Double)"},
        {[] { (void)Variant("maybe").AsBoolean(); }, "Could not convert variant of type (String) into type (Boolean)"},
        {[] { (void)Variant("abc").AsDateTime(); }, "Could not convert variant of type (String) into type (Date)"},
        {[] { (void)Variant(1e300).AsInteger(); }, "Could not convert variant of type (Double) into type (Int64)"},
        {[] { (void)Variant(true).AsDateTime(); }, "Could not convert variant of type (Boolean) into type (Date)"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.message;
        } catch (const EVariantError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

// Numbers, numeric text, booleans and dates compare by value across types, while two strings
// compare with case. Null equals Null but neither an empty Variant nor 0. Text that is no number
// makes the comparison false, although converting such text raises.
TEST(Variant, Equality) {
    EXPECT_EQ(Variant(1), Variant(1.0));
    EXPECT_EQ(Variant("2"), Variant(2));
    EXPECT_EQ(Variant(true), Variant(-1));
    EXPECT_EQ(Null(), Null());
    EXPECT_EQ(Variant(), Variant());
    EXPECT_EQ(Variant("a"), Variant(std::string("a")));
    EXPECT_FALSE(Variant("a") == Variant("A"));
    EXPECT_FALSE(Variant() == Null());
    EXPECT_FALSE(Variant("x") == Variant(0));
    EXPECT_FALSE(Null() == Variant(0));
    EXPECT_EQ(Variant::FromDate(45296), Variant(45296));
}

}  // namespace
}  // namespace qor
