// Typed entries and the plain edit form of numbers.
#include "wbcore/dateserial.h"
#include "wbcore/entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>

namespace {

using Kind = wb::ParsedEntry::Kind;

const char* kindName(Kind k)
{
    switch (k) {
    case Kind::Empty: return "Empty";
    case Kind::Number: return "Number";
    case Kind::Date: return "Date";
    case Kind::Formula: return "Formula";
    case Kind::Text: return "Text";
    }
    return "?";
}

struct EntryCase {
    const char* typed;
    Kind kind;
    double number;  // value or day serial; ignored for other kinds
    bool percent;
    const char* source;
};

std::ostream& operator<<(std::ostream& os, const EntryCase& c)
{
    return os << '"' << c.typed << "\" -> " << kindName(c.kind) << ' ' << c.number << " ("
              << c.source << ')';
}

class EntryForms : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryForms, ParseAsTyped)
{
    const EntryCase& c = GetParam();
    const wb::ParsedEntry e = wb::parseEntry(c.typed);
    EXPECT_EQ(kindName(e.kind), std::string(kindName(c.kind)));
    switch (c.kind) {
    case Kind::Number:
    case Kind::Date:
        EXPECT_EQ(e.number, c.number);
        EXPECT_FALSE(std::signbit(e.number) && e.number == 0.0) << "negative zero stored";
        EXPECT_EQ(e.percent, c.percent);
        break;
    case Kind::Text:
        EXPECT_EQ(e.text, c.typed);
        EXPECT_FALSE(e.percent);
        break;
    case Kind::Formula:
        EXPECT_EQ(e.text, std::string(c.typed).substr(1));
        break;
    case Kind::Empty:
        break;
    }
}

constexpr double kMay1999 = 36281;  // 5/1/1999

INSTANTIATE_TEST_SUITE_P(
    Numbers, EntryForms,
    testing::Values(
        EntryCase{"0", Kind::Number, 0, false, "plain integer"},
        EntryCase{"42", Kind::Number, 42, false, "plain integer"},
        EntryCase{"007", Kind::Number, 7, false, "leading zeros are digits"},
        EntryCase{"-42", Kind::Number, -42, false, "leading minus"},
        EntryCase{"+42", Kind::Number, 42, false, "leading plus"},
        EntryCase{"-0", Kind::Number, 0, false, "minus zero is stored as zero"},
        EntryCase{"3.25", Kind::Number, 3.25, false, "decimal fraction"},
        EntryCase{".5", Kind::Number, 0.5, false, "fraction without integer digits"},
        EntryCase{"5.", Kind::Number, 5, false, "point without fraction"},
        EntryCase{"-.5", Kind::Number, -0.5, false, "sign and bare fraction"},
        EntryCase{"0.1", Kind::Number, 0.1, false, "nearest double to 0.1"},
        EntryCase{"1,234", Kind::Number, 1234, false, "one thousands group"},
        EntryCase{"1,234,567.89", Kind::Number, 1234567.89, false, "groups and fraction"},
        EntryCase{"-12,345,678", Kind::Number, -12345678, false, "negative with groups"},
        EntryCase{"999,999", Kind::Number, 999999, false, "three-digit first group"},
        EntryCase{"1e5", Kind::Number, 1e5, false, "exponent"},
        EntryCase{"2.5E-3", Kind::Number, 0.0025, false, "negative exponent, capital E"},
        EntryCase{"1E+300", Kind::Number, 1e300, false, "large exponent"},
        EntryCase{"5%", Kind::Number, 0.05, true, "per cent divides by 100"},
        EntryCase{"7.1%", Kind::Number, 0.071, true,
                  "per cent folded into the exponent: exactly the double nearest 0.071"},
        EntryCase{"-1,250.5%", Kind::Number, -12.505, true, "sign, group, fraction, per cent"},
        EntryCase{"1e2%", Kind::Number, 1, true, "exponent and per cent"},
        EntryCase{"  12.5  ", Kind::Number, 12.5, false, "blanks around are dropped"},
        EntryCase{"\t3\t", Kind::Number, 3, false, "tabs around are dropped"},
        EntryCase{"123456789012345678", Kind::Number, 123456789012345678.0, false,
                  "long integer to the nearest double"}));

INSTANTIATE_TEST_SUITE_P(
    Dates, EntryForms,
    testing::Values(
        EntryCase{"5/1/1999", Kind::Date, kMay1999, false, "M/D/YYYY, known serial 36281"},
        EntryCase{"05/01/1999", Kind::Date, kMay1999, false, "two-digit month and day"},
        EntryCase{"5/1/99", Kind::Date, kMay1999, false, "two-digit year 99 is 1999"},
        EntryCase{"6/30/1999", Kind::Date, 36341, false, "known serial 36341"},
        EntryCase{"1/1/00", Kind::Date, 36526, false, "year 00 is 2000 (window 00-29)"},
        EntryCase{"12/31/29", Kind::Date, 47483, false, "year 29 is 2029 (window end)"},
        EntryCase{"1/1/30", Kind::Date, 10959, false, "year 30 is 1930 (window start)"},
        EntryCase{"2/29/2000", Kind::Date, 36585, false, "leap day of a 400-year"},
        EntryCase{"12/31/9999", Kind::Date, 2958465, false, "last day of year 9999"},
        EntryCase{"12/31/1899", Kind::Date, 1, false, "serial 1"},
        EntryCase{" 5/1/1999 ", Kind::Date, kMay1999, false, "blanks around are dropped"}));

INSTANTIATE_TEST_SUITE_P(
    FormulasEmptyAndText, EntryForms,
    testing::Values(
        EntryCase{"", Kind::Empty, 0, false, "the empty text empties the cell"},
        EntryCase{"=A1+1", Kind::Formula, 0, false, "= starts a formula"},
        EntryCase{"=", Kind::Formula, 0, false, "a lone = is an (empty) formula"},
        EntryCase{"==1", Kind::Formula, 0, false, "only the first = is dropped"},
        EntryCase{" =1", Kind::Text, 0, false, "a blank before = makes text"},
        EntryCase{" ", Kind::Text, 0, false, "blanks only are text"},
        EntryCase{"abc", Kind::Text, 0, false, "letters"},
        EntryCase{"1,23", Kind::Text, 0, false, "short thousands group"},
        EntryCase{"1,2345", Kind::Text, 0, false, "long thousands group"},
        EntryCase{"1234,567", Kind::Text, 0, false, "first group longer than three"},
        EntryCase{",123", Kind::Text, 0, false, "no digits before the separator"},
        EntryCase{"1,234.5,6", Kind::Text, 0, false, "separator in the fraction"},
        EntryCase{"1,,234", Kind::Text, 0, false, "doubled separator"},
        EntryCase{"1,", Kind::Text, 0, false, "trailing separator"},
        EntryCase{".", Kind::Text, 0, false, "point without digits"},
        EntryCase{"-", Kind::Text, 0, false, "sign without digits"},
        EntryCase{"--5", Kind::Text, 0, false, "two signs"},
        EntryCase{"- 5", Kind::Text, 0, false, "blank after the sign"},
        EntryCase{"1.2.3", Kind::Text, 0, false, "two points"},
        EntryCase{"1e", Kind::Text, 0, false, "exponent without digits"},
        EntryCase{"e5", Kind::Text, 0, false, "exponent without mantissa"},
        EntryCase{"5%%", Kind::Text, 0, false, "two per cent signs"},
        EntryCase{"%5", Kind::Text, 0, false, "per cent in front"},
        EntryCase{"5 %", Kind::Text, 0, false, "blank before the per cent sign"},
        EntryCase{"$5", Kind::Text, 0, false, "currency sign is not part of a number"},
        EntryCase{"1e400", Kind::Text, 0, false, "beyond the range of a double"},
        EntryCase{"inf", Kind::Text, 0, false, "no special values"},
        EntryCase{"nan", Kind::Text, 0, false, "no special values"},
        EntryCase{"0x10", Kind::Text, 0, false, "no hexadecimal"},
        EntryCase{"2/30/2001", Kind::Text, 0, false, "date that does not exist"},
        EntryCase{"2/29/2001", Kind::Text, 0, false, "no leap day in 2001"},
        EntryCase{"13/1/2001", Kind::Text, 0, false, "month 13"},
        EntryCase{"0/1/2001", Kind::Text, 0, false, "month 0"},
        EntryCase{"1/0/2001", Kind::Text, 0, false, "day 0"},
        EntryCase{"1/1/0000", Kind::Text, 0, false, "year 0 does not exist"},
        EntryCase{"1/1/199", Kind::Text, 0, false, "three-digit year"},
        EntryCase{"1/1/1", Kind::Text, 0, false, "one-digit year"},
        EntryCase{"1/1/19999", Kind::Text, 0, false, "five-digit year"},
        EntryCase{"001/1/1999", Kind::Text, 0, false, "three-digit month"},
        EntryCase{"5/1", Kind::Text, 0, false, "no year"},
        EntryCase{"5-1-1999", Kind::Text, 0, false, "only the slash separates"},
        EntryCase{"5/1/1999x", Kind::Text, 0, false, "trailing letter"},
        EntryCase{"-5/1/1999", Kind::Text, 0, false, "sign before a date"}));

struct PlainCase {
    double value;
    const char* text;
    const char* source;
};

class PlainForms : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainForms, ShowTheEditForm)
{
    const PlainCase& c = GetParam();
    EXPECT_EQ(wb::plainNumberText(c.value), c.text) << c.value << " (" << c.source << ")";
}

INSTANTIATE_TEST_SUITE_P(
    PlainNumberText, PlainForms,
    testing::Values(
        PlainCase{0, "0", "zero"},
        PlainCase{-0.0, "0", "negative zero shows no sign"},
        PlainCase{1, "1", "no point without fraction"},
        PlainCase{-42, "-42", "sign"},
        PlainCase{0.1, "0.1", "15 digits hide the binary error"},
        PlainCase{0.1 + 0.2, "0.3", "0.30000000000000004 to 15 digits"},
        PlainCase{2.675, "2.675", "15 digits"},
        PlainCase{1234567.89, "1234567.89", "no thousands separators"},
        PlainCase{123456789012, "123456789012", "12 digits stay plain"},
        PlainCase{123456789012345, "123456789012345", "15 digits stay plain"},
        PlainCase{1e15, "1E+15", "exponent 15 switches to the exponent form (%.15G)"},
        PlainCase{1234567890123456789.0, "1.23456789012346E+18", "15 digits, rounded"},
        PlainCase{1e300, "1E+300", "three-digit exponent"},
        PlainCase{0.0001, "0.0001", "exponent -4 stays plain (%.15G)"},
        PlainCase{0.00012345, "0.00012345", "exponent -4 with digits"},
        PlainCase{1e-5, "1E-05", "exponent -5 switches (%.15G)"},
        PlainCase{1e-7, "1E-07", "two-digit exponent"},
        PlainCase{-1.5e-7, "-1.5E-07", "sign and fraction in the exponent form"},
        PlainCase{1.0 / 3.0, "0.333333333333333", "15 significant digits"},
        PlainCase{2.0 / 3.0, "0.666666666666667", "last digit rounded"},
        PlainCase{99999999999999.99, "100000000000000", "16 digits: the 15-digit rounding carries"},
        PlainCase{999999999999999.9, "1E+15", "rounding to 15 digits carries into 1E+15"},
        PlainCase{36281, "36281", "a day serial"},
        PlainCase{std::numeric_limits<double>::infinity(), "#NUM!", "no cell holds this"},
        PlainCase{std::numeric_limits<double>::quiet_NaN(), "#NUM!", "no cell holds this"}));

TEST(PlainNumberText, ReadsBackTo15Digits)
{
    // Invariant: the edit form parses as an entry to the same value rounded to 15 digits.
    std::mt19937_64 rng(20261216);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 20000; ++i) {
        const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
        const std::string text = wb::plainNumberText(v);
        const wb::ParsedEntry e = wb::parseEntry(text);
        ASSERT_EQ(e.kind, Kind::Number) << text;
        ASSERT_EQ(wb::plainNumberText(e.number), text) << v;
        ASSERT_NEAR(e.number, v, std::fabs(v) * 1e-14) << text;
    }
}

}  // namespace
