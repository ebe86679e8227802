// Displayed text through number format codes, General and the short date form.
#include "wbcore/numberformat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>

namespace {

using wb::NumberFormat;

struct FormatCase {
    const char* code;
    double value;
    const char* shown;
    const char* source;
};

std::ostream& operator<<(std::ostream& os, const FormatCase& c)
{
    return os << "code [" << c.code << "] value " << c.value << " -> [" << c.shown << "] ("
              << c.source << ')';
}

class Shown : public testing::TestWithParam<FormatCase> {};

TEST_P(Shown, ThroughItsCode)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(NumberFormat::parse(c.code)->formatNumber(c.value), c.shown) << c;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    General, Shown,
    testing::Values(
        FormatCase{"General", 0, "0", "spreadsheet convention"},
        FormatCase{"General", -0.0, "0", "negative zero shows no sign"},
        FormatCase{"", 42, "42", "an empty code is General"},
        FormatCase{"general", 1.5, "1.5", "the keyword in any case"},
        FormatCase{"General", -1234.5, "-1234.5", "no thousands separators"},
        FormatCase{"General", 0.1, "0.1", "15 digits hide the binary error"},
        FormatCase{"General", 0.1 + 0.2, "0.3", "15 digits hide the binary error"},
        FormatCase{"General", 12345678901, "12345678901", "11 digits fit"},
        FormatCase{"General", -12345678901, "-12345678901", "the sign is not counted"},
        FormatCase{"General", 123456789012, "1.23457E+11", "12 digits: exponent form, 11 chars"},
        FormatCase{"General", -123456789012, "-1.23457E+11", "sign before the exponent form"},
        FormatCase{"General", 99999999999.5, "1E+11", "carry past 11 digits"},
        FormatCase{"General", 1234567890.56, "1234567891", "10 digits leave no room for a point"},
        FormatCase{"General", 123456.123456789, "123456.1235", "rounded to the width"},
        FormatCase{"General", 0.123456789012, "0.123456789", "9 decimals after 0."},
        FormatCase{"General", 2.0 / 3.0, "0.666666667", "half away from zero"},
        FormatCase{"General", 9.99999999999, "10", "carry drops the decimals"},
        FormatCase{"General", 0.0001, "0.0001", "exponent -4 stays plain"},
        FormatCase{"General", 0.000123456789, "0.000123457", "plain, rounded to the width"},
        FormatCase{"General", 0.0000999999999, "0.0001", "carries into the plain range"},
        FormatCase{"General", 0.00001, "1E-05", "exponent -5: exponent form"},
        FormatCase{"General", 1.5e-7, "1.5E-07", "two-digit exponent"},
        FormatCase{"General", 1e100, "1E+100", "three-digit exponent"},
        FormatCase{"General", 1.2345678e100, "1.2346E+100", "three-digit exponent: 4 decimals"},
        FormatCase{"General", 36281, "36281", "a date serial under General"},
        FormatCase{"General", kNaN, "#NUM!", "no cell holds this"},
        FormatCase{"0.00", kInf, "#NUM!", "no cell holds this"}));

INSTANTIATE_TEST_SUITE_P(
    Fixed, Shown,
    testing::Values(
        FormatCase{"0", 0, "0", "hand computation"},
        FormatCase{"0", 2.5, "3", "half away from zero"},
        FormatCase{"0", -2.5, "-3", "half away from zero"},
        FormatCase{"0", -0.4, "0", "negative zero after rounding has no sign"},
        FormatCase{"0", 1e20, "100000000000000000000", "large number in full"},
        FormatCase{"0.00", 2.675, "2.68", "decimal rounding (the double is 2.67499...)"},
        FormatCase{"0.00", 1.005, "1.01", "decimal rounding (the double is 1.00499...)"},
        FormatCase{"0.00", -1.005, "-1.01", "half away from zero on the decimal value"},
        FormatCase{"0.00", 0.125, "0.13", "exact half"},
        FormatCase{"0.00", -0.004, "0.00", "negative zero after rounding has no sign"},
        FormatCase{"0.00", -0.005, "-0.01", "half away from zero"},
        FormatCase{"0.00", 9.995, "10.00", "carry into a new digit"},
        FormatCase{"0.00", 1234567.891, "1234567.89", "no separators without a comma"},
        FormatCase{"0.00", 1e-10, "0.00", "tiny value"},
        FormatCase{"#.00", 0.5, ".50", "# shows no zero integer"},
        FormatCase{"0.##", 5, "5.", "# drops trailing zeros, the point stays"},
        FormatCase{"0.##", 5.1, "5.1", "# drops trailing zeros"},
        FormatCase{"0.0?", 1.5, "1.5 ", "? shows a blank for a trailing zero"},
        FormatCase{"???0", 12, "  12", "? pads with blanks"},
        FormatCase{"00000", 42, "00042", "0 pads with zeros"},
        FormatCase{"000-00-0000", 12345, "000-01-2345", "literals between placeholders"},
        FormatCase{"000-00-0000", 123456789, "123-45-6789", "literals between placeholders"}));

INSTANTIATE_TEST_SUITE_P(
    Thousands, Shown,
    testing::Values(
        FormatCase{"#,##0", 0, "0", "hand computation"},
        FormatCase{"#,##0", 999, "999", "no separator below 1000"},
        FormatCase{"#,##0", 999.5, "1,000", "carry adds a group"},
        FormatCase{"#,##0", 1234567, "1,234,567", "two separators"},
        FormatCase{"#,##0", -1234567.5, "-1,234,568", "sign and half away from zero"},
        FormatCase{"#,##0", -0.4, "0", "negative zero after rounding has no sign"},
        FormatCase{"#,##0", 1e15, "1,000,000,000,000,000", "large number"},
        FormatCase{"#,##0", 123456789012345678.0, "123,456,789,012,346,000",
                   "digits past 15 show as zeros, as a spreadsheet does"},
        FormatCase{"#,##0.00", 1234.5, "1,234.50", "hand computation"},
        FormatCase{"#,##0.00", -1234.565, "-1,234.57", "half away from zero"},
        FormatCase{"#,##0.00", 0.001, "0.00", "rounds to zero"},
        FormatCase{"#,###", 0, "", "no 0 placeholder: zero shows nothing"},
        FormatCase{"#,##0,", 1234567, "1,235", "a trailing comma divides by 1000"},
        FormatCase{"0.0,,", 1234567, "1.2", "two trailing commas divide by a million"}));

INSTANTIATE_TEST_SUITE_P(
    PerCent, Shown,
    testing::Values(
        FormatCase{"0%", 0.05, "5%", "times 100"},
        FormatCase{"0%", 0.005, "1%", "half away from zero after scaling"},
        FormatCase{"0%", -0.005, "-1%", "half away from zero after scaling"},
        FormatCase{"0%", 0.004, "0%", "hand computation"},
        FormatCase{"0%", 12.345, "1235%", "large per cent"},
        FormatCase{"0.00%", 0.071, "7.10%", "scaled in decimal (0.071 * 100 = 7.1)"},
        FormatCase{"0.00%", 0.0825, "8.25%", "rate as typed"},
        FormatCase{"0.00%", -0.00001, "0.00%", "negative zero after rounding has no sign"},
        FormatCase{"0.00%", 0, "0.00%", "zero"}));

INSTANTIATE_TEST_SUITE_P(
    Currency, Shown,
    testing::Values(
        FormatCase{"$#,##0", 1234567.5, "$1,234,568", "hand computation"},
        FormatCase{"$#,##0", -1234.4, "-$1,234", "the sign goes before the currency sign"},
        FormatCase{"$#,##0", 0, "$0", "zero"},
        FormatCase{"$#,##0.00", 1234.5, "$1,234.50", "hand computation"},
        FormatCase{"$#,##0.00", -0.001, "$0.00", "negative zero after rounding has no sign"},
        FormatCase{"\"$\"#,##0.00", 5, "$5.00", "quoted currency sign"}));

INSTANTIATE_TEST_SUITE_P(
    Sections, Shown,
    testing::Values(
        FormatCase{"#,##0 ;(#,##0 )", 1234.5, "1,235 ", "first section, literal blank"},
        FormatCase{"#,##0 ;(#,##0 )", -1234.5, "(1,235 )", "second section, no minus"},
        FormatCase{"#,##0 ;(#,##0 )", 0, "0 ", "zero takes the first of two sections"},
        FormatCase{"#,##0 ;(#,##0 )", -0.3, "0 ",
                   "a negative value that shows as zero is zero, not (0 )"},
        FormatCase{"#,##0_);(#,##0)", 1234, "1,234 ", "_) adds one blank"},
        FormatCase{"#,##0_);(#,##0)", -1234, "(1,234)", "second section"},
        FormatCase{"#,##0.00_);[Red](#,##0.00)", -5, "(5.00)", "colour bracket ignored"},
        FormatCase{"0.00;-0.00;\"zero\"", 0, "zero", "third section for zero"},
        FormatCase{"0.00;-0.00;\"zero\"", -0.001, "zero", "shows as zero: zero section"},
        FormatCase{"0.00;-0.00;\"zero\"", 0.001, "0.00", "positive tiny: first section"},
        FormatCase{"0.00;\\(0.00\\);\"-\"", -2, "(2.00)", "backslash escapes"},
        FormatCase{"0;0;0;\"text\"@", -7, "7", "text section not used for numbers"},
        FormatCase{"0.00;;", -5, "", "empty section hides"},
        FormatCase{";;;", 5, "", "all sections empty"},
        FormatCase{"[>=100]0;[<100]0.0", 5, "5", "conditions ignored: positive, first section"},
        FormatCase{"\"Total: \"0.0", -5, "-Total: 5.0", "one section: minus in front"},
        FormatCase{"0 \"yrs\"", 3, "3 yrs", "quoted literal after"},
        FormatCase{"0\" \\\"q\\\"\"", 3, "3 \\q\"",
                   "a backslash inside quotes is text; outside it escapes"},
        FormatCase{"0.00\"", 1, "1.00", "an unclosed quote runs to the end"},
        FormatCase{"\\$0", 1, "$1", "escaped character"},
        FormatCase{"* #,##0", 1234, "1,234", "fill character: no width here"},
        FormatCase{"General;(General)", -1.5, "(1.5)", "General inside sections"},
        FormatCase{"@", -5, "-5", "a text-only code shows numbers as General"},
        FormatCase{"\"x\";\"y\";\"z\"", -1, "y", "literal sections"}));

INSTANTIATE_TEST_SUITE_P(
    Dates, Shown,
    testing::Values(
        FormatCase{"m/d/yyyy", 36281, "5/1/1999", "known serial"},
        FormatCase{"m/d/yyyy", 36281.99, "5/1/1999", "time of day does not change the date"},
        FormatCase{"M/D/YYYY", 36341, "6/30/1999", "codes in any case"},
        FormatCase{"m/d/yyyy", 1, "12/31/1899", "serial 1"},
        FormatCase{"m/d/yyyy", 60, "2/28/1900", "no fictitious 2/29/1900"},
        FormatCase{"m/d/yyyy", 2958465, "12/31/9999", "last serial"},
        FormatCase{"m/d/yyyy", 2958466, "2958466", "past year 9999: General"},
        FormatCase{"mm/dd/yy", 36281, "05/01/99", "padded two-digit fields"},
        FormatCase{"mm/dd/yy", 40000, "07/06/09", "hand count from 1/1/2000 (36526)"},
        FormatCase{"mmmm d, yyyy", 36281, "May 1, 1999", "month name"},
        FormatCase{"mmm d, yyyy", 36341, "Jun 30, 1999", "month abbreviation"},
        FormatCase{"mmmmm", 36281, "M", "month letter"},
        FormatCase{"dddd, mmmm dd", 36281, "Saturday, May 01", "1 May 1999 was a Saturday"},
        FormatCase{"ddd", 1, "Sun", "31 Dec 1899 was a Sunday"},
        FormatCase{"yyyy-mm-dd", 36526, "2000-01-01", "literal dashes"},
        FormatCase{"h:mm", 0.75, "18:00", "m after h is minutes"},
        FormatCase{"h:mm AM/PM", 0.75, "6:00 PM", "12-hour clock"},
        FormatCase{"h:mm AM/PM", 0, "12:00 AM", "midnight"},
        FormatCase{"hh:mm:ss", 0.5001, "12:00:09", "8.64 s rounded to the second"},
        FormatCase{"mm:ss", 1.0 / 1440 + 30.0 / 86400, "01:30", "mm before ss is minutes"},
        FormatCase{"h:mm a/p", 0.25, "6:00 a", "A/P as written"},
        FormatCase{"m/d/yyyy h:mm", 36281.9999999, "5/2/1999 0:00",
                   "rounding to the second rolls the day over"}));

TEST(NumberFormat, KnowsDateCodes)
{
    struct Case {
        const char* code;
        bool isDate;
    };
    for (const Case c : {Case{"m/d/yyyy", true}, Case{"mm/dd/yy", true}, Case{"h:mm", true},
                         Case{"mmmm d, yyyy", true}, Case{"[Red]m/d/yy", true},
                         Case{"General", false}, Case{"", false}, Case{"#,##0", false},
                         Case{"0.00%", false}, Case{"\"d\"0", false}, Case{"@", false},
                         Case{"0;m/d/yy", false}}) {
        EXPECT_EQ(NumberFormat::parse(c.code)->isDate(), c.isDate) << c.code;
    }
}

TEST(NumberFormat, KeepsItsCodeAndSharesGeneral)
{
    EXPECT_EQ(NumberFormat::parse("#,##0 ;(#,##0 )")->code(), "#,##0 ;(#,##0 )");
    EXPECT_EQ(NumberFormat::general().get(), NumberFormat::general().get());
    EXPECT_EQ(NumberFormat::general()->formatNumber(123456789012), "1.23457E+11");
}

TEST(NumberFormat, ShowsTexts)
{
    struct Case {
        const char* code;
        const char* text;
        const char* shown;
        const char* source;
    };
    for (const Case& c : {
             Case{"General", "abc", "abc", "text as it is"},
             Case{"0.00", "abc", "abc", "number codes leave text alone"},
             Case{"#,##0 ;(#,##0 )", "abc", "abc", "two sections leave text alone"},
             Case{"@", "abc", "abc", "the text placeholder"},
             Case{"\"Name: \"@", "Ann", "Name: Ann", "literal before the text"},
             Case{"0;0;0;[Blue]\"<\"@\">\"", "x", "<x>", "fourth section for text"},
             Case{"0;0;0;@_)", "x", "x ", "underscore blank in the text section"},
             Case{";;;", "abc", "", "an empty text section hides"},
         }) {
        EXPECT_EQ(NumberFormat::parse(c.code)->formatText(c.text), c.shown)
            << c.code << " (" << c.source << ")";
    }
}

TEST(ShortDateText, IsTheEditFormOfADate)
{
    EXPECT_EQ(wb::shortDateText(36281), "5/1/1999");
    EXPECT_EQ(wb::shortDateText(36341.75), "6/30/1999");
    EXPECT_EQ(wb::shortDateText(1), "12/31/1899");
    EXPECT_EQ(wb::shortDateText(2958465), "12/31/9999");
    EXPECT_EQ(wb::shortDateText(-693593), "1/1/0001");  // four-digit year reads back as typed
    EXPECT_EQ(wb::shortDateText(2958466), "2958466");   // no date: the plain number
}

TEST(NumberFormat, TwoDecimalsAgreeWithDecimalRounding)
{
    // Invariant: every amount with three decimals, typed as text (so the double is the
    // nearest to that text), shows rounded half away from zero on its decimal digits.
    const auto format = NumberFormat::parse("0.00");
    for (int thousandths = -100000; thousandths <= 100000; thousandths += 7) {
        const double value = thousandths / 1000.0;
        const int magnitude = std::abs(thousandths);
        const int hundredths = (magnitude + 5) / 10;  // half away from zero
        std::string expected = thousandths < 0 && hundredths != 0 ? "-" : "";
        expected += std::to_string(hundredths / 100) + "." + (hundredths % 100 < 10 ? "0" : "") +
                    std::to_string(hundredths % 100);
        ASSERT_EQ(format->formatNumber(value), expected) << value;
    }
}

}  // namespace
