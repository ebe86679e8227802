// Typed entries: what a user or the program types into a cell, parsed into what the cell
// holds. The short date form is M/D/YYYY whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace wb {

struct ParsedEntry {
    enum class Kind {
        Empty,   ///< "" empties the cell
        Number,  ///< `number` holds the value (a trailing % already divided by 100)
        Date,    ///< `number` holds the day serial; the cell gets a date format when it has none
        Formula, ///< `text` holds the formula text without its leading "="
        Text,    ///< `text` holds the entry as typed
    };
    Kind kind = Kind::Empty;
    double number = 0.0;
    std::string text;
    bool percent = false; ///< the number was typed with a trailing "%"
};

/// Parses an entry as typed. Never throws; formula text is not checked here.
/// - "" empties the cell; a first character "=" makes a formula (the rest is its text, even
///   when empty).
/// - Numbers, with blanks (space, tab) around them allowed: an optional sign, digits with
///   optional thousands separators in well-placed groups of three ("1,234,567"; "1,23",
///   "1234,567" and ",123" are text), an optional decimal point and fraction (".5", "5."), an
///   optional exponent ("1e5", "2.5E-3") and an optional trailing "%" that divides by 100. A
///   number out of the range of a double ("1e400") is text; "-0" is 0.
/// - Amounts as preparers type them: a dollar sign after the sign ("$1,000.50", "-$5"); a
///   negative in brackets ("(5,000)", "($1,234.50)") or with a trailing minus ("5,000-"), with
///   no sign inside; no per cent with a dollar sign ("$5%" is text).
/// - Dates M/D/YYYY and M/D/YY (month and day of one or two digits; two-digit years 00-29 are
///   20xx, 30-99 are 19xx; four-digit years 0001 to 9999), whatever the locale; a date that
///   does not exist ("2/30/2001") is text.
/// - Anything else, blanks only included, is text, kept exactly as typed.
ParsedEntry parseEntry(std::string_view typed);

/// A number in the plain form an edit shows (the edit form of a number cell): 15 significant
/// digits, no thousands separators, no trailing zeros, a point only before a fraction; the
/// exponent form, as "1E-07" or "1.5E+20", only when the decimal exponent is below -4 or at
/// least 15 (0.0001 and 123456789012345 stay plain). -0 shows "0"; NaN and infinities, which no
/// cell holds, show "#NUM!". Parsing the text gives the value back to 15 digits.
std::string plainNumberText(double value);

} // namespace wb
