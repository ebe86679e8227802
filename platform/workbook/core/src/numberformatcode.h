// A number format code read into its sections: for each, the tokens it shows and what it must
// know to show a value. NumberFormat (numberformat.cpp) shows values through them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wb::detail::formatcode {

/// One thing a section shows: a literal, a placeholder, a date or time code.
struct Token {
    enum Kind : std::uint8_t {
        Literal, // text
        Digit,   // ch is '0', '#' or '?'
        Point,
        Slash,    // a fraction's bar, or a literal "/"
        Exponent, // E+, E-, e+ or e-: ch is the sign, text the letter
        // the placeholders of an exponent, a fraction's numerator and its denominator, told
        // from Digit by finishNumberSection
        ExponentDigit,
        NumeratorDigit,
        DenominatorDigit,
        Comma, // resolved after tokenising into grouping, scaling or a literal
        Percent,
        At, // the text placeholder
        General,
        // date and time codes; count is the run length
        Day,
        Month,
        Minute, // an m or mm next to hours or seconds
        Year,
        Hour,
        Second,
        AmPm,      // text holds "AM/PM" or the two letters of "A/P" as written
        SubSecond, // the decimals of the seconds ("ss.00"); count is how many
    };
    Kind kind = Literal;
    char ch = 0;
    int count = 0;
    bool elapsed = false; // [h], [mm], [ss]: the whole time in that unit
    std::string text;
};

/// One section of a code ("positive;negative;zero;text") and how it shows a value.
struct Section {
    enum Type { Literals, Number, Fraction, Date, Text };
    Type type = Literals;
    std::vector<Token> tokens;
    // Number sections.
    std::string integerPlaceholders; // the placeholders before the point, left to right
    int minDigits = 0;               // placeholders from the first 0 or ? on
    int decimals = 0;                // placeholders after the point
    bool grouping = false;
    int scale = 0; // power of ten: +2 per "%", -3 per scaling comma
    bool scientific = false;
    std::string exponentPlaceholders; // scientific sections: the placeholders after E+
    // Fraction sections: the placeholders of the numerator and the denominator, or the fixed
    // denominator ("# ?/8").
    std::string numeratorPlaceholders;
    std::string denominatorPlaceholders;
    long long fixedDenominator = 0;
    // Date sections.
    bool hasTime = false;
    bool twelveHour = false;
    bool elapsed = false; // a time in [h], [mm] or [ss]
    int subSecondDigits = 0;
};

/// The sections of a code (one to four) as they show values. `unsupported` gets what of the
/// code this engine cannot show ("[>=100], a condition"), and stays empty when it can show it
/// all.
std::vector<Section> readCode(std::string_view code, std::string& unsupported);

} // namespace wb::detail::formatcode
