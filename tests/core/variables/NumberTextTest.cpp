/*
 * Checks the conversions between numbers and text, which must not depend on the numeric locale.
 * The tables for leadingNumber and formatFixed sit in plain functions so that they run twice, once
 * as the program starts and once with a decimal comma.
 */
#include "core/variables/NumberText.h"
#include "core/variables/ScriptVariable.h"
#include "support/NumericLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace kv {
namespace {

void expectLeadingNumbers()
{
    struct Case {
        std::string text;
        double expected;
    };
    // Reading stops where the number ends: "1e" gives 1 because the exponent has no digits, and
    // "0x" gives the 0 before the x.
    const Case cases[] = {
        {"", 0.0},          {"abc", 0.0},        {"1,5", 1.0},          {"  \t42", 42.0},
        {"-2.5x", -2.5},    {"+7", 7.0},         {".5", 0.5},           {"1e3", 1000.0},
        {"1e", 1.0},        {"0x1A", 26.0},      {"0x", 0.0},           {"- 1", 0.0},
        {"3.25.7", 3.25},   {"1e999", HUGE_VAL}, {"-1e999", -HUGE_VAL}, {"1e-999", 0.0},
        {"inf", HUGE_VAL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leadingNumber(c.text), c.expected) << "'" << c.text << "'";
    // NaN equals nothing, itself included, so it can't be a table row.
    EXPECT_TRUE(std::isnan(leadingNumber("nan")));
}

void expectFixedTexts()
{
    struct Case {
        double value;
        int32_t decimals;
        std::string expected;
    };
    // Decimals are held to 0 to 20, so 25 gives 20 zeros and -4 gives none. 2.5 without decimals
    // is a tie and goes to the even 2.
    const Case cases[] = {
        {2.5, 6, "2.500000"}, {2.5, 2, "2.50"},  {2.5, 0, "2"},  {-0.125, 1, "-0.1"},
        {1.0, 25, "1.00000000000000000000"},     {1.0, -4, "1"}, {1e20, 0, "100000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatFixed(c.value, c.decimals), c.expected) << c.value << " with " << c.decimals;
}

TEST(NumberText, LeadingNumberReadsLikeTheCLibrary)
{
    expectLeadingNumbers();
}

TEST(NumberText, FixedTextClampsTheDecimals)
{
    expectFixedTexts();
}

TEST(NumberText, TruncationHoldsToTheInt32Range)
{
    EXPECT_EQ(truncateToInt32(2.9), 2);
    EXPECT_EQ(truncateToInt32(-2.9), -2);
    EXPECT_EQ(truncateToInt32(1e12), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(truncateToInt32(-1e12), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(truncateToInt32(std::nan("")), 0);
}

TEST(NumberText, ADecimalCommaLocaleChangesNothing)
{
    // Made before the switch, since a C locale holds for the whole process.
    test::NumericLocaleGuard guard;
    if (!test::useDecimalCommaLocale())
        GTEST_FAIL() << test::NO_DECIMAL_COMMA_LOCALE;
    expectLeadingNumbers();
    expectFixedTexts();
    ScriptVariable cell;
    cell.setNumber(2.5f);
    EXPECT_EQ(cell.asText(), "2.500000");
    // A reader that followed the locale would give 1.5 here.
    cell.setText("1,5");
    EXPECT_EQ(cell.asNumber(), 1.0f);
}

} // namespace
} // namespace kv
