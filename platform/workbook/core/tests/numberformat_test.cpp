// Displayed text through number format codes, General and the short date form.
#include "wbcore/numberformat.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <random>

namespace {

using wb::NumberFormat;

// One row of a display table: the format code to parse, the number to show, the exact text
// expected, and a note on where that expected text comes from, which only appears in failure
// messages.
struct FormatCase {
    const char* code;
    double value;
    const char* shown;
    const char* source;
};

// Lets GoogleTest print a failing row as its code, value, expected text and source, both in its
// own parameter dump and through the streamed message in the test below.
std::ostream& operator<<(std::ostream& os, const FormatCase& c) {
    return os << "code [" << c.code << "] value " << c.value << " -> [" << c.shown << "] ("
              << c.source << ')';
}

// A value-parameterised fixture; each INSTANTIATE_TEST_SUITE_P below adds one named group of
// FormatCase rows to the same test body.
class Shown : public testing::TestWithParam<FormatCase> {};

// Parses the code afresh for every row and dereferences the result at once, so every code in the
// tables, including unsupported ones, must yield a format object rather than null.
TEST_P(Shown, ThroughItsCode) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(NumberFormat::parse(c.code)->formatNumber(c.value), c.shown) << c;
}

// Neither NaN nor infinity can sit in a cell, so both rows at the end of the General group expect
// the error text #NUM!, even under the fixed code 0.00.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// General fits a number into 11 characters, not counting the sign. 123456789012 has 12 digits, so
// it switches to exponent form, and 1.23457E+11 is exactly 11 characters. 1234567890.56 has 10
// integer digits; a point would leave no room for a decimal, so it rounds to 1234567891. For
// 1.2345678e100, "E+100" and "1." take 7 characters, which leaves 4 decimals: 1.2346E+100. Plain
// form holds down to exponent -4; 0.00001 goes to exponent form.
INSTANTIATE_TEST_SUITE_P(
    General, Shown,
    testing::Values(
        FormatCase{"General", 0, "0", "spreadsheet convention"},
        FormatCase{"General", -0.0, "0", "spreadsheet convention: negative zero shows no sign"},
        FormatCase{"", 42, "42", "spreadsheet convention: an empty code is General"},
        FormatCase{"general", 1.5, "1.5", "spreadsheet convention: the keyword in any case"},
        FormatCase{"General", -1234.5, "-1234.5",
                   "spreadsheet convention: no thousands separators"},
        FormatCase{"General", 0.1, "0.1",
                   "spreadsheet convention: 15 digits hide the binary error"},
        FormatCase{"General", 0.1 + 0.2, "0.3",
                   "spreadsheet convention: 15 digits hide the binary error"},
        FormatCase{"General", 12345678901, "12345678901", "spreadsheet convention: 11 digits fit"},
        FormatCase{"General", -12345678901, "-12345678901",
                   "spreadsheet convention: the sign is not counted"},
        FormatCase{"General", 123456789012, "1.23457E+11",
                   "spreadsheet convention: 12 digits: exponent form, 11 chars"},
        FormatCase{"General", -123456789012, "-1.23457E+11",
                   "spreadsheet convention: sign before the exponent form"},
        FormatCase{"General", 99999999999.5, "1E+11",
                   "spreadsheet convention: carry past 11 digits"},
        FormatCase{"General", 1234567890.56, "1234567891",
                   "spreadsheet convention: 10 digits leave no room for a point"},
        FormatCase{"General", 123456.123456789, "123456.1235",
                   "spreadsheet convention: rounded to the width"},
        FormatCase{"General", 0.123456789012, "0.123456789",
                   "spreadsheet convention: 9 decimals after 0."},
        FormatCase{"General", 2.0 / 3.0, "0.666666667",
                   "spreadsheet convention: half away from zero"},
        FormatCase{"General", 9.99999999999, "10",
                   "spreadsheet convention: carry drops the decimals"},
        FormatCase{"General", 0.0001, "0.0001", "spreadsheet convention: exponent -4 stays plain"},
        FormatCase{"General", 0.000123456789, "0.000123457",
                   "spreadsheet convention: plain, rounded to the width"},
        FormatCase{"General", 0.0000999999999, "0.0001",
                   "spreadsheet convention: carries into the plain range"},
        FormatCase{"General", 0.00001, "1E-05",
                   "spreadsheet convention: exponent -5: exponent form"},
        FormatCase{"General", 1.5e-7, "1.5E-07", "spreadsheet convention: two-digit exponent"},
        FormatCase{"General", 1e100, "1E+100", "spreadsheet convention: three-digit exponent"},
        FormatCase{"General", 1.2345678e100, "1.2346E+100",
                   "spreadsheet convention: three-digit exponent: 4 decimals"},
        FormatCase{"General", 36281, "36281",
                   "spreadsheet convention: a date serial under General"},
        FormatCase{"General", kNaN, "#NUM!", "spreadsheet convention: no cell holds this"},
        FormatCase{"0.00", kInf, "#NUM!", "spreadsheet convention: no cell holds this"}));

// Rounding is half away from zero on the decimal value, not on the binary double. 2.675 is stored
// just below 2.675 but must show as 2.68. A result that rounds to zero loses its minus sign, so
// -0.4 under the code 0 shows as 0. # suppresses a zero digit, ? puts a blank in its place, and 0
// always shows a digit. Literal dashes sit between the digit positions, so 12345 under 000-00-0000
// fills from the right: 000-01-2345.
INSTANTIATE_TEST_SUITE_P(
    Fixed, Shown,
    testing::Values(
        FormatCase{"0", 0, "0", "hand computation"},
        FormatCase{"0", 2.5, "3", "hand computation: half away from zero"},
        FormatCase{"0", -2.5, "-3", "hand computation: half away from zero"},
        FormatCase{"0", -0.4, "0", "hand computation: negative zero after rounding has no sign"},
        FormatCase{"0", 1e20, "100000000000000000000", "hand computation: large number in full"},
        FormatCase{"0.00", 2.675, "2.68",
                   "hand computation: decimal rounding (the double is 2.67499...)"},
        FormatCase{"0.00", 1.005, "1.01",
                   "hand computation: decimal rounding (the double is 1.00499...)"},
        FormatCase{"0.00", -1.005, "-1.01",
                   "hand computation: half away from zero on the decimal value"},
        FormatCase{"0.00", 0.125, "0.13", "hand computation: exact half"},
        FormatCase{"0.00", -0.004, "0.00",
                   "hand computation: negative zero after rounding has no sign"},
        FormatCase{"0.00", -0.005, "-0.01", "hand computation: half away from zero"},
        FormatCase{"0.00", 9.995, "10.00", "hand computation: carry into a new digit"},
        FormatCase{"0.00", 1234567.891, "1234567.89",
                   "hand computation: no separators without a comma"},
        FormatCase{"0.00", 1e-10, "0.00", "hand computation: tiny value"},
        FormatCase{"#.00", 0.5, ".50", "hand computation: # shows no zero integer"},
        FormatCase{"0.##", 5, "5.", "hand computation: # drops trailing zeros, the point stays"},
        FormatCase{"0.##", 5.1, "5.1", "hand computation: # drops trailing zeros"},
        FormatCase{"0.0?", 1.5, "1.5 ", "hand computation: ? shows a blank for a trailing zero"},
        FormatCase{"???0", 12, "  12", "hand computation: ? pads with blanks"},
        FormatCase{"00000", 42, "00042", "hand computation: 0 pads with zeros"},
        FormatCase{"000-00-0000", 12345, "000-01-2345",
                   "hand computation: literals between placeholders"},
        FormatCase{"000-00-0000", 123456789, "123-45-6789",
                   "hand computation: literals between placeholders"}));

// A comma between digit placeholders groups thousands. Each comma after the last placeholder
// divides by 1000: under #,##0, 1234567 becomes 1234.567 and shows as 1,235; under 0.0,, it
// becomes 1.234567 and shows as 1.2. Only 15 significant digits are kept. 123456789012345678
// rounds at the fifteenth digit to ...346, and the remaining places show as zeros. #,### has no 0
// placeholder, so zero shows as empty text.
INSTANTIATE_TEST_SUITE_P(
    Thousands, Shown,
    testing::Values(
        FormatCase{"#,##0", 0, "0", "hand computation"},
        FormatCase{"#,##0", 999, "999", "hand computation: no separator below 1000"},
        FormatCase{"#,##0", 999.5, "1,000", "hand computation: carry adds a group"},
        FormatCase{"#,##0", 1234567, "1,234,567", "hand computation: two separators"},
        FormatCase{"#,##0", -1234567.5, "-1,234,568",
                   "hand computation: sign and half away from zero"},
        FormatCase{"#,##0", -0.4, "0",
                   "hand computation: negative zero after rounding has no sign"},
        FormatCase{"#,##0", 1e15, "1,000,000,000,000,000", "hand computation: large number"},
        FormatCase{"#,##0", 123456789012345678.0, "123,456,789,012,346,000",
                   "hand computation: digits past 15 show as zeros, as a spreadsheet does"},
        FormatCase{"#,##0.00", 1234.5, "1,234.50", "hand computation"},
        FormatCase{"#,##0.00", -1234.565, "-1,234.57", "hand computation: half away from zero"},
        FormatCase{"#,##0.00", 0.001, "0.00", "hand computation: rounds to zero"},
        FormatCase{"#,###", 0, "", "hand computation: no 0 placeholder: zero shows nothing"},
        FormatCase{"#,##0,", 1234567, "1,235",
                   "hand computation: a trailing comma divides by 1000"},
        FormatCase{"0.0,,", 1234567, "1.2",
                   "hand computation: two trailing commas divide by a million"}));

INSTANTIATE_TEST_SUITE_P(
    PerCent, Shown,
    testing::Values(
        FormatCase{"0%", 0.05, "5%", "hand computation: times 100"},
        FormatCase{"0%", 0.005, "1%", "hand computation: half away from zero after scaling"},
        FormatCase{"0%", -0.005, "-1%", "hand computation: half away from zero after scaling"},
        FormatCase{"0%", 0.004, "0%", "hand computation"},
        FormatCase{"0%", 12.345, "1235%", "hand computation: large per cent"},
        FormatCase{"0.00%", 0.071, "7.10%",
                   "hand computation: scaled in decimal (0.071 * 100 = 7.1)"},
        FormatCase{"0.00%", 0.0825, "8.25%", "hand computation: rate as typed"},
        FormatCase{"0.00%", -0.00001, "0.00%",
                   "hand computation: negative zero after rounding has no sign"},
        FormatCase{"0.00%", 0, "0.00%", "hand computation: zero"}));

// With a single section, the minus goes in front of everything, the currency sign included:
// -1234.4 shows as -$1,234. The quoted "$" row gives the same output as the bare sign.
INSTANTIATE_TEST_SUITE_P(
    Currency, Shown,
    testing::Values(FormatCase{"$#,##0", 1234567.5, "$1,234,568", "hand computation"},
                    FormatCase{"$#,##0", -1234.4, "-$1,234",
                               "hand computation: the sign goes before the currency sign"},
                    FormatCase{"$#,##0", 0, "$0", "hand computation: zero"},
                    FormatCase{"$#,##0.00", 1234.5, "$1,234.50", "hand computation"},
                    FormatCase{"$#,##0.00", -0.001, "$0.00",
                               "hand computation: negative zero after rounding has no sign"},
                    FormatCase{"\"$\"#,##0.00", 5, "$5.00",
                               "hand computation: quoted currency sign"}));

// Sections separated by semicolons are taken as positive;negative;zero;text. A negative value
// shown by its own section loses its minus. The section is chosen from the value after rounding:
// -0.3 under #,##0 rounds to 0 and takes the first section, and -0.001 under 0.00 takes the zero
// section. An unsupported condition falls back to General. In the escape row, the quote holds " \"
// as text, then q, an escaped quote and an unclosed empty quote follow, which gives 3 \q". A fill
// "* " with no column width adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Sections, Shown,
    testing::Values(
        FormatCase{"#,##0 ;(#,##0 )", 1234.5, "1,235 ",
                   "spreadsheet convention: first section, literal blank"},
        FormatCase{"#,##0 ;(#,##0 )", -1234.5, "(1,235 )",
                   "spreadsheet convention: second section, no minus"},
        FormatCase{"#,##0 ;(#,##0 )", 0, "0 ",
                   "spreadsheet convention: zero takes the first of two sections"},
        FormatCase{"#,##0 ;(#,##0 )", -0.3, "0 ",
                   "spreadsheet convention: a negative value that shows as zero is zero, not (0 )"},
        FormatCase{"#,##0_);(#,##0)", 1234, "1,234 ", "spreadsheet convention: _) adds one blank"},
        FormatCase{"#,##0_);(#,##0)", -1234, "(1,234)", "spreadsheet convention: second section"},
        FormatCase{"#,##0.00_);[Red](#,##0.00)", -5, "(5.00)",
                   "spreadsheet convention: colour bracket ignored"},
        FormatCase{"0.00;-0.00;\"zero\"", 0, "zero",
                   "spreadsheet convention: third section for zero"},
        FormatCase{"0.00;-0.00;\"zero\"", -0.001, "zero",
                   "spreadsheet convention: shows as zero: zero section"},
        FormatCase{"0.00;-0.00;\"zero\"", 0.001, "0.00",
                   "spreadsheet convention: positive tiny: first section"},
        FormatCase{"0.00;\\(0.00\\);\"-\"", -2, "(2.00)",
                   "spreadsheet convention: backslash escapes"},
        FormatCase{"0;0;0;\"text\"@", -7, "7",
                   "spreadsheet convention: text section not used for numbers"},
        FormatCase{"0.00;;", -5, "", "spreadsheet convention: empty section hides"},
        FormatCase{";;;", 5, "", "spreadsheet convention: all sections empty"},
        FormatCase{"[>=100]0;[<100]0.0", 5.25, "5.25",
                   "not supported (a condition): shown as General, never wrongly"},
        FormatCase{"\"Total: \"0.0", -5, "-Total: 5.0",
                   "spreadsheet convention: one section: minus in front"},
        FormatCase{"0 \"yrs\"", 3, "3 yrs", "spreadsheet convention: quoted literal after"},
        FormatCase{"0\" \\\"q\\\"\"", 3, "3 \\q\"",
                   "spreadsheet convention: a backslash inside quotes is text; outside it escapes"},
        FormatCase{"0.00\"", 1, "1.00",
                   "spreadsheet convention: an unclosed quote runs to the end"},
        FormatCase{"\\$0", 1, "$1", "spreadsheet convention: escaped character"},
        FormatCase{"* #,##0", 1234, "1,234",
                   "spreadsheet convention: fill character: no width here"},
        FormatCase{"General;(General)", -1.5, "(1.5)",
                   "spreadsheet convention: General inside sections"},
        FormatCase{"@", -5, "-5",
                   "spreadsheet convention: a text-only code shows numbers as General"},
        FormatCase{"\"x\";\"y\";\"z\"", -1, "y", "spreadsheet convention: literal sections"}));

// The number of integer placeholders before E sets the exponent step. ##0.0E+0 has three, so 12345
// becomes 12.345E+3 and shows as 12.3E+3. In fractions, a whole value blanks out the whole
// fraction field: "3" plus four blanks for " ?/?". A fixed denominator rounds the numerator: 0.3 ×
// 8 = 2.4 gives 2/8, while 2.97 has 7.76 eighths, which rounds up to a whole 3. When there is no
// whole-part placeholder, the fraction is improper. Numerators are capped at 15 digits, and past
// that cap the value shows as General.
INSTANTIATE_TEST_SUITE_P(
    ScientificAndFractions, Shown,
    testing::Values(
        FormatCase{"0.00E+00", 12345, "1.23E+04", "scientific form: one digit before the point"},
        FormatCase{"0.00E+00", 0.000123, "1.23E-04", "scientific form: negative exponent"},
        FormatCase{"0.00E+00", -12345, "-1.23E+04", "scientific form: one section, minus"},
        FormatCase{"0.00E+00", 0, "0.00E+00", "scientific form: zero"},
        FormatCase{"0.00E+00", 1e100, "1.00E+100", "scientific form: three exponent digits"},
        FormatCase{"0.00E-00", 12345, "1.23E04", "scientific form: E- shows no plus"},
        FormatCase{"0.00E-00", 0.001, "1.00E-03", "scientific form: E- shows a minus"},
        FormatCase{"0.00e+00", 12345, "1.23e+04", "scientific form: the letter as written"},
        FormatCase{"0.0E+0", 9.99, "1.0E+1", "scientific form: rounding carries the exponent"},
        FormatCase{"0E+0", 12345, "1E+4", "scientific form: no decimals"},
        FormatCase{"##0.0E+0", 12345, "12.3E+3", "engineering form: exponent a multiple of 3"},
        FormatCase{"##0.0E+0", 0.00123, "1.2E-3", "engineering form: small"},
        FormatCase{"##0.0E+0", 1234567, "1.2E+6", "engineering form: millions"},
        FormatCase{"0.00E+00;(0.00E+00)", -0.5, "(5.00E-01)", "scientific form: two sections"},
        FormatCase{"# ?/?", 0.5, " 1/2", "fraction: no whole part, its blank stays"},
        FormatCase{"# ?/?", 1.25, "1 1/4", "fraction: whole and quarter"},
        FormatCase{"# ?/?", 3, "3    ", "fraction: nothing left over shows blanks"},
        FormatCase{"# ?/?", 0, "0    ", "fraction: zero"},
        FormatCase{"# ?/?", -1.25, "-1 1/4", "fraction: one section, minus"},
        FormatCase{"# ?/?", 0.33, " 1/3", "fraction: nearest with one-digit denominator"},
        FormatCase{"# ?\?/??", 3.14159265, "3 14/99",
                   "fraction: nearest with two digits (continued fraction of 0.14159)"},
        FormatCase{"# ?\?/??", 0.5, "  1/2 ", "fraction: ? placeholders keep the bar in place"},
        FormatCase{"0 ?/?", 0.5, "0 1/2", "fraction: a 0 placeholder shows the zero"},
        FormatCase{"?/?", 1.5, "3/2", "fraction: no whole part"},
        FormatCase{"# ?/8", 0.3, " 2/8", "fraction: eighths, 2.4 rounds to 2"},
        FormatCase{"# ?/8", 2.97, "3    ", "fraction: 7.76 eighths round up to a whole"},
        FormatCase{"# ?/16", 1.5, "1 8/16", "fraction: a two-digit fixed denominator"},
        FormatCase{"#,##0 ?/?", 12345.5, "12,345 1/2", "fraction: grouped whole part"},
        FormatCase{"?/?????????", 5e11, "500000000000/1        ",
                   "fraction: a whole number with nine denominator digits is itself over 1"},
        FormatCase{"?/?????????", 5e11 + 0.5, "1000000000001/2        ",
                   "fraction: the numerator grows only as far as it must"},
        FormatCase{"?/?", 999999999999999, "999999999999999/1",
                   "fraction: the largest numerator, 15 digits"},
        FormatCase{"# ?/?", 1e15, "1E+15", "fraction: a 16-digit whole part shows as General"},
        FormatCase{"# ?/?%%%%%%%%%%%%%%%%%%", 5e11, "5E+11",
                   "fraction: 10^36 times too large once the per cents scale it: General"},
        FormatCase{"?/16", 6e13, "960000000000000/16", "fraction: fixed denominator, 15 digits"},
        FormatCase{"?/16", 1e14, "1E+14",
                   "fraction: a fixed denominator whose numerator would pass 15 digits"},
        FormatCase{"0.00 \"a/b\"", 1, "1.00 a/b", "a quoted bar is text"},
        FormatCase{"0/", 1, "1/", "a bar with nothing after it is text"}));

INSTANTIATE_TEST_SUITE_P(
    ElapsedTimesAndBrackets, Shown,
    testing::Values(
        FormatCase{"[h]:mm", 1.5, "36:00", "calendar by hand: a day and a half is 36 hours"},
        FormatCase{"[h]:mm:ss", 1 + 1.0 / 86400, "24:00:01", "calendar by hand: past a day"},
        FormatCase{"[mm]:ss", 0.5 / 24, "30:00", "calendar by hand: elapsed minutes"},
        FormatCase{"[ss]", 1.0 / 1440, "60", "calendar by hand: elapsed seconds"},
        FormatCase{"[h]:mm", -0.25, "-6:00", "calendar by hand: a negative elapsed time"},
        FormatCase{"mm:ss.00", 1.5 / 86400, "00:01.50", "calendar by hand: hundredths"},
        FormatCase{"h:mm:ss.0", 0.5 + 0.3 / 86400, "12:00:00.3", "calendar by hand: tenths"},
        FormatCase{"[$€-407]#,##0.00", 1234.5, "€1,234.50", "a currency bracket shows its sign"},
        FormatCase{"[$-409]0.00", 1, "1.00", "a locale alone shows nothing"},
        FormatCase{"0.00 [$USD]", 1, "1.00 USD", "a currency name"},
        FormatCase{"[Color10]0.0", 1, "1.0", "a numbered colour is ignored"}));

// Serial 1 is 12/31/1899 and serial 60 is 2/28/1900, so no 29 February 1900 is counted. 36526 is
// 1/1/2000. Adding 3288 days for 2000 to 2008 gives 39814, which is 1/1/2009, so 40000 is day 187
// of 2009, July 6. Serials past 2958465 fall back to General. An m right after h, or right before
// ss, means minutes. Times round to the second: 0.5001 day is 43208.64 s, which shows as 12:00:09.
INSTANTIATE_TEST_SUITE_P(
    Dates, Shown,
    testing::Values(
        FormatCase{"m/d/yyyy", 36281, "5/1/1999", "calendar by hand: known serial"},
        FormatCase{"m/d/yyyy", 36281.99, "5/1/1999",
                   "calendar by hand: time of day does not change the date"},
        FormatCase{"M/D/YYYY", 36341, "6/30/1999", "calendar by hand: codes in any case"},
        FormatCase{"m/d/yyyy", 1, "12/31/1899", "calendar by hand: serial 1"},
        FormatCase{"m/d/yyyy", 60, "2/28/1900", "calendar by hand: no fictitious 2/29/1900"},
        FormatCase{"m/d/yyyy", 2958465, "12/31/9999", "calendar by hand: last serial"},
        FormatCase{"m/d/yyyy", 2958466, "2958466", "calendar by hand: past year 9999: General"},
        FormatCase{"mmmm d, yyyy", 1e300, "1E+300",
                   "calendar by hand: far past year 9999: General"},
        FormatCase{"h:mm", -1e300, "-1E+300", "calendar by hand: far before year 1: General"},
        FormatCase{"mm/dd/yy", 36281, "05/01/99", "calendar by hand: padded two-digit fields"},
        FormatCase{"mm/dd/yy", 40000, "07/06/09",
                   "calendar by hand: hand count from 1/1/2000 (36526)"},
        FormatCase{"mmmm d, yyyy", 36281, "May 1, 1999", "calendar by hand: month name"},
        FormatCase{"mmm d, yyyy", 36341, "Jun 30, 1999", "calendar by hand: month abbreviation"},
        FormatCase{"mmmmm", 36281, "M", "calendar by hand: month letter"},
        FormatCase{"dddd, mmmm dd", 36281, "Saturday, May 01",
                   "calendar by hand: 1 May 1999 was a Saturday"},
        FormatCase{"ddd", 1, "Sun", "calendar by hand: 31 Dec 1899 was a Sunday"},
        FormatCase{"yyyy-mm-dd", 36526, "2000-01-01", "calendar by hand: literal dashes"},
        FormatCase{"h:mm", 0.75, "18:00", "calendar by hand: m after h is minutes"},
        FormatCase{"h:mm AM/PM", 0.75, "6:00 PM", "calendar by hand: 12-hour clock"},
        FormatCase{"h:mm AM/PM", 0, "12:00 AM", "calendar by hand: midnight"},
        FormatCase{"hh:mm:ss", 0.5001, "12:00:09",
                   "calendar by hand: 8.64 s rounded to the second"},
        FormatCase{"mm:ss", 1.0 / 1440 + 30.0 / 86400, "01:30",
                   "calendar by hand: mm before ss is minutes"},
        FormatCase{"h:mm a/p", 0.25, "6:00 a", "calendar by hand: A/P as written"},
        FormatCase{"m/d/yyyy h:mm", 36281.9999999, "5/2/1999 0:00",
                   "calendar by hand: rounding to the second rolls the day over"}));

// Codes this engine cannot show say what of them is not supported; they show as General.
TEST(NumberFormat, NamesWhatItDoesNotSupport) {
    // One row of the check: a code, and text that its unsupported() report must contain, or an
    // empty string when the code is fully supported.
    struct Case {
        const char* code;
        const char* mentions; ///< "" for a supported code
    };
    // Rows are copied by value from the initializer list; each row holds only two pointers.
    for (const Case c : {
             Case{"[>=100]0;[<100]0.0", "condition"},
             Case{"0;0;0;@;0", "more than four sections"},
             Case{"[DBNum1]0", "[DBNum1]"},
             Case{"0@", "@ with digit"},
             Case{"# ?.?/?", "decimal point in a fraction"},
             Case{"0.00E+00", ""},
             Case{"# ?\?/??", ""},
             Case{"[Red][h]:mm", ""},
             Case{"#,##0 ;(#,##0 )", ""},
         }) {
        const auto format = NumberFormat::parse(c.code);
        // A supported code must report nothing. For any other code, the report must name the
        // offending feature, and the number must fall back to General, which shows 1234.5
        // unchanged.
        if (*c.mentions == '\0') {
            EXPECT_EQ(format->unsupported(), "") << c.code;
        } else {
            EXPECT_NE(format->unsupported().find(c.mentions), std::string::npos)
                << c.code << ": " << format->unsupported();
            EXPECT_EQ(format->formatNumber(1234.5), "1234.5") << c.code;
        }
    }
}

// Shows that a date or time token counts only in the first section, that a quoted "d" is text and
// not a token, and that a leading colour bracket does not hide a date.
TEST(NumberFormat, KnowsDateCodes) {
    struct Case {
        const char* code;
        bool isDate;
    };
    for (const Case c :
         {Case{"m/d/yyyy", true}, Case{"mm/dd/yy", true}, Case{"h:mm", true},
          Case{"mmmm d, yyyy", true}, Case{"[Red]m/d/yy", true}, Case{"General", false},
          Case{"", false}, Case{"#,##0", false}, Case{"0.00%", false}, Case{"\"d\"0", false},
          Case{"@", false}, Case{"0;m/d/yy", false}}) {
        EXPECT_EQ(NumberFormat::parse(c.code)->isDate(), c.isDate) << c.code;
    }
}

// code() hands back the text exactly as it was parsed. general() returns the same shared object on
// each call, which is why the two raw pointers compare equal. That shared object formats with
// General's 11-character rule.
TEST(NumberFormat, KeepsItsCodeAndSharesGeneral) {
    EXPECT_EQ(NumberFormat::parse("#,##0 ;(#,##0 )")->code(), "#,##0 ;(#,##0 )");
    EXPECT_EQ(NumberFormat::general().get(), NumberFormat::general().get());
    EXPECT_EQ(NumberFormat::general()->formatNumber(123456789012), "1.23457E+11");
}

// formatText leaves text as it is whenever the code has no text section. A fourth section, or a
// lone @ code, is applied to text, and an empty fourth section hides the text entirely.
TEST(NumberFormat, ShowsTexts) {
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

// The edit form is m/d/yyyy with the time of day dropped. The year is padded to four digits so
// that it reads back as typed, and a serial with no date shows as the plain number.
TEST(ShortDateText, IsTheEditFormOfADate) {
    EXPECT_EQ(wb::shortDateText(36281), "5/1/1999");
    EXPECT_EQ(wb::shortDateText(36341.75), "6/30/1999");
    EXPECT_EQ(wb::shortDateText(1), "12/31/1899");
    EXPECT_EQ(wb::shortDateText(2958465), "12/31/9999");
    EXPECT_EQ(wb::shortDateText(-693593), "1/1/0001"); // four-digit year reads back as typed
    EXPECT_EQ(wb::shortDateText(2958466), "2958466");  // no date: the plain number
}

TEST(NumberFormat, TwoDecimalsAgreeWithDecimalRounding) {
    // Invariant: every amount with three decimals, typed as text (so the double is the
    // nearest to that text), shows rounded half away from zero on its decimal digits.
    const auto format = NumberFormat::parse("0.00");
    // Steps by 7 through -100.000 to 100.000 so that about 28,600 amounts cover every last digit
    // with many carries, while keeping the run short.
    for (int thousandths = -100000; thousandths <= 100000; thousandths += 7) {
        // Dividing the integer by 1000.0 gives the double nearest to the three-decimal text, which
        // is the same value that parsing the typed amount would give.
        const double value = thousandths / 1000.0;
        const int magnitude = std::abs(thousandths);
        // Integer rounding on the magnitude gives the expected result. For example, 2675
        // thousandths gives (2675 + 5) / 10 = 268, which should show as 2.68, while 4 thousandths
        // gives 0.
        const int hundredths = (magnitude + 5) / 10; // half away from zero
        // The minus appears only when the rounded amount is nonzero, which matches the rule that
        // negative zero shows no sign.
        std::string expected = thousandths < 0 && hundredths != 0 ? "-" : "";
        // Pads the hundredths part to two digits: 101 hundredths becomes "1" + "." + "0" + "1",
        // giving 1.01.
        expected += std::to_string(hundredths / 100) + "." + (hundredths % 100 < 10 ? "0" : "") +
                    std::to_string(hundredths % 100);
        // ASSERT stops the loop at the first mismatch, so one rounding fault does not flood the
        // output with thousands of failures.
        ASSERT_EQ(format->formatNumber(value), expected) << value;
    }
}

} // namespace
