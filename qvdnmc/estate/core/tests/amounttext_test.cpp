// The per-spouse amounts: what a box's text or a name's definition reads as, and how an
// amount shows.
#include "dnmc/estate/amounttext.h"

#include <gtest/gtest.h>

namespace dnmc {
namespace {

// Halves round away from zero (12.5 reads as 13, -12.5 as -13, 12.49 as 12). Parentheses mean a
// negative amount. Leading zeros still count toward the bound: 0001000000000000000 is 10^15, one
// past kMaxAmount, and 999999999999999.5 rounds up to that same 10^15.
TEST(AmountText, ReadsTheFormsABoxOrANameHolds) {
    using Kind = AmountReading::Kind;
    struct Case {
        const char* text;
        Kind kind;
        // Every case that is not a Number expects 0 here, so the loop checks the value for those
        // cases too.
        std::int64_t value;
    };
    const Case cases[] = {
        {"1234", Kind::Number, 1234},
        {"1,234,567 ", Kind::Number, 1234567},
        {"(5,000 )", Kind::Number, -5000},
        {"-5000", Kind::Number, -5000},
        {"0\r\n", Kind::Number, 0},
        {"-0", Kind::Number, 0},
        {"12.5", Kind::Number, 13},
        {"-12.5", Kind::Number, -13},
        {"12.49", Kind::Number, 12},
        {".7", Kind::Number, 1},
        {"999,999,999,999,999", Kind::Number, kMaxAmount},
        {"-999999999999999", Kind::Number, -kMaxAmount},
        {"0001000000000000000", Kind::OutOfRange, 0},
        {"999999999999999.5", Kind::OutOfRange, 0},
        {"1e300", Kind::NotANumber, 0},
        {"", Kind::NotANumber, 0},
        {"-", Kind::NotANumber, 0},
        {".", Kind::NotANumber, 0},
        {"(-5)", Kind::NotANumber, 0},
        {",5", Kind::NotANumber, 0},
        {"5,", Kind::NotANumber, 0},
        {"abc", Kind::NotANumber, 0},
    };
    for (const Case& c : cases) {
        const AmountReading reading = ReadAmountText(c.text);
        EXPECT_EQ(reading.kind, c.kind) << c.text;
        EXPECT_EQ(reading.value, c.value) << c.text;
    }
}

// Each shown amount ends in a space, which a negative amount keeps inside its parentheses, as in
// "(5,000 )". AmountDefinition writes a plain signed number with no grouping.
TEST(AmountText, ShowsAmountsInTheDisplayFormat) {
    EXPECT_EQ(FormatAmount(1234567), "1,234,567 ");
    EXPECT_EQ(FormatAmount(0), "0 ");
    EXPECT_EQ(FormatAmount(999), "999 ");
    EXPECT_EQ(FormatAmount(1000), "1,000 ");
    EXPECT_EQ(FormatAmount(-5000), "(5,000 )");
    EXPECT_EQ(FormatAmount(-kMaxAmount), "(999,999,999,999,999 )");
    EXPECT_EQ(AmountDefinition(-5), "-5");
    EXPECT_EQ(AmountDefinition(1234), "1234");
}

} // namespace
} // namespace dnmc
