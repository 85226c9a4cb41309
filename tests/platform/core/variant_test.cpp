/*
 * Tests core::Variant, which holds a typed value such as an integer, double, string, currency or
 * date and converts it by the platform's rules. Empty and Null are distinct types. The three truth
 * tests isOne, isNotZero and notEmptyAsText each read the kinds in their own way. Text forms use
 * comma decimals and day-first dates.
 */
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/core/variant.h"

#include <gtest/gtest.h>

using core::Variant;
using core::VarType;

TEST(Variant, NullAndEmptyAreApartAndNeitherZeroNorOne) {
    const Variant never;
    const Variant null = Variant::Null();
    EXPECT_EQ(never.type(), VarType::Empty);
    EXPECT_EQ(null.type(), VarType::Null);
    for (const Variant& v : {never, null}) {
        EXPECT_FALSE(core::isOne(v));
        // Empty and Null count as not zero, yet not as one and not as non-empty text.
        EXPECT_TRUE(core::isNotZero(v));
        EXPECT_FALSE(core::notEmptyAsText(v));
        EXPECT_EQ(v.toString(), "");
    }
    // equals treats Empty and Null as the same value.
    EXPECT_TRUE(null.equals(never));
}

TEST(Variant, TheThreeTests) {
    struct Case { Variant v; bool one; bool notZero; bool notEmpty; };
    // An empty string is not zero yet fails notEmptyAsText, and 2 is not zero without being one.
    const Case cases[] = {
        {Variant(1), true, true, true},
        {Variant(0), false, false, true},
        {Variant(1.0), true, true, true},
        {Variant("1"), true, true, true},
        {Variant("0"), false, false, true},
        {Variant(2), false, true, true},
        {Variant(""), false, true, false},
        {Variant::ofType(VarType::Int8, 1), true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v.toString().toStdString());
        EXPECT_EQ(core::isOne(c.v), c.one);
        EXPECT_EQ(core::isNotZero(c.v), c.notZero);
        EXPECT_EQ(core::notEmptyAsText(c.v), c.notEmpty);
    }
}

TEST(Variant, TextForms) {
    struct Case { Variant v; const char* text; };
    // 0.1 + 0.2 prints as 0,3, and a date at midnight prints without its time.
    const Case cases[] = {
        {Variant(10.0), "10"},
        {Variant(1.5), "1,5"},
        {Variant(-0.25), "-0,25"},
        {Variant(0.1 + 0.2), "0,3"},
        {Variant(1e20), "1E20"},
        {Variant(123456789012LL), "123456789012"},
        {Variant(true), "True"},
        {Variant::currency(12.5), "12,5"},
        {Variant::dateTime(core::encodeDate(2026, 12, 16)), "16/12/2026"},
        {Variant::dateTime(core::encodeDateTime(2026, 1, 2, 3, 4, 5)), "02/01/2026 03:04:05"},
        {Variant::ansiString("ção"), "ção"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.toString(), QString::fromUtf8(c.text));
}

TEST(Variant, ConversionsThePlatformRefusesRaise) {
    EXPECT_THROW(Variant::Null().toDouble(), core::VariantError);
    EXPECT_THROW(Variant::Null().toInt(), core::VariantError);
    EXPECT_THROW(Variant::Null().toBool(), core::VariantError);
    EXPECT_THROW(Variant("abc").toDouble(), core::VariantError);
    // Empty text, unlike Empty, cannot become an integer.
    EXPECT_THROW(Variant("").toInt(), core::VariantError);
    EXPECT_EQ(Variant().toInt(), 0);  // Empty converts to 0
}

TEST(Variant, NumericConversions) {
    EXPECT_DOUBLE_EQ(Variant("1.234,5").toDouble(), 1234.5);
    EXPECT_EQ(Variant("42").toInt(), 42);
    EXPECT_EQ(Variant(2.5).toInt(), 2);   // half to even, as the platform rounds
    EXPECT_EQ(Variant(3.5).toInt(), 4);
    // True converts to -1 as an integer.
    EXPECT_EQ(Variant(true).toInt(), -1);
    EXPECT_TRUE(Variant("True").toBool());
    EXPECT_FALSE(Variant(0).toBool());
    // Currency keeps four decimals as whole units, so 1.23456 rounds to 12346.
    EXPECT_EQ(Variant::currency(1.23456).currencyUnits(), 12346);
}

TEST(Variant, Equality) {
    EXPECT_TRUE(Variant(1).equals(Variant(1.0)));
    EXPECT_TRUE(Variant("10").equals(Variant(10)));
    // Text that is not a number never equals a number, not even zero.
    EXPECT_FALSE(Variant("abc").equals(Variant(0)));
    EXPECT_FALSE(Variant::Null().equals(Variant(0)));
    EXPECT_TRUE(Variant("SB").equals(Variant::ansiString("SB")));
}
