// The per-spouse amounts of the state death tax dialog: whole dollars kept as the definition
// texts of workbook names (plain digits, a leading "-" for a negative amount), shown in the
// boxes as "#,##0 ;(#,##0 )" shows them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dnmc {

/// The largest amount a box takes, either way: fifteen digits, every whole number of which a
/// workbook holds exactly.
inline constexpr std::int64_t kMaxAmount = 999'999'999'999'999;

/// What a box's text reads as.
struct AmountReading {
    enum class Kind {
        Number,     ///< `value` holds the whole number
        NotANumber, ///< empty, a lone "-" or any other text: counts as 0
        OutOfRange, ///< a number beyond kMaxAmount either way
    };
    Kind kind = Kind::NotANumber;
    std::int64_t value = 0;
};

/// Reads a box's text or a name's definition: blanks and line breaks around it, thousands
/// separators between digits, a leading "-" or accounting parentheses for a negative amount,
/// and a decimal fraction, which is rounded to a whole number (halves away from zero).
AmountReading ReadAmountText(std::string_view text);

/// An amount as the boxes show it: "1,234,567 " for 1234567, "0 " for 0, "(5,000 )" for -5000.
std::string FormatAmount(std::int64_t value);

/// The whole number's definition text: plain digits with a leading "-" when negative.
std::string AmountDefinition(std::int64_t value);

} // namespace dnmc
