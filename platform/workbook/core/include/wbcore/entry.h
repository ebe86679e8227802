// Typed entries: what a user or the program types into a cell, parsed into what the cell
// holds. The short date form is M/D/YYYY whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace wb {

struct ParsedEntry {
    enum class Kind {
        Empty,    ///< "" empties the cell
        Number,   ///< `number` holds the value (a trailing % already divided by 100)
        Date,     ///< `number` holds the day serial; the cell gets a date format when it has none
        Formula,  ///< `text` holds the formula text without its leading "="
        Text,     ///< `text` holds the entry as typed
    };
    Kind kind = Kind::Empty;
    double number = 0.0;
    std::string text;
    bool percent = false;  ///< the number was typed with a trailing "%"
};

/// Parses an entry as typed: numbers with sign, thousands separators, decimals, exponent and a
/// trailing per-cent sign (surrounding blanks allowed); dates M/D/YYYY and M/D/YY (two-digit
/// years 00-29 are 20xx, 30-99 are 19xx); "=" starts a formula; anything else is text; the
/// empty text empties the cell. Never throws; formula text is not checked here.
ParsedEntry parseEntry(std::string_view typed);

/// A number in the plain form an edit shows: up to 15 significant digits, no thousands
/// separators, no trailing zeros, exponent form only for very large or small magnitudes.
std::string plainNumberText(double value);

}  // namespace wb
