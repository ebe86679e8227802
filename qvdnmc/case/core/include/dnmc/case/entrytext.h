// The cleaning of an ended in-cell edit that every grid of the program applies alike (the
// main grid, the estate sub-screens' and the state death tax table's): an entry with a
// misplaced "/" is abandoned, dollar signs go, and an entry is cut to the length the grids
// take. And the characters a per-cent figure is typed with, which the main grid and the
// estate sub-screens check before the workbook reads the entry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dnmc {

/// The longest entry the grids take; a longer one is cut to this many characters.
inline constexpr std::size_t kMaxEntryLength = 35;

/// Whether an entry holding "/" is to be abandoned: the cell's number format has none (a date
/// format has one).
bool isMisplacedSlash(std::string_view entry, std::string_view numberFormat);

/// The entry without any "$", wherever it stands ("$1,250" gives "1,250").
std::string withoutDollars(std::string_view entry);

/// Cuts an entry (UTF-8) to its first kMaxEntryLength characters, never inside one; whether
/// it was longer.
bool cutToEntryLength(std::string& entry);

/// Whether every character of an entry is a digit 0 to 9 or a point, the characters a
/// decimal figure of the "Percent2" to "Decimal6" cells is typed with; true for "".
bool hasOnlyDigitsAndPoints(std::string_view entry);

/// Whether an entry is to be refused in a cell of this validation text before the workbook
/// reads it: the cell holds a per-cent figure typed as a number (5.2 for 5.2 per cent: the
/// tags "Percent2" and "RateErr", the trust sheets' rates, compared exactly) and the entry
/// holds a character other than the digits and the point (a per-cent sign, a sign, a blank, a
/// comma, a letter). The workbook reads "6%" as 0.06, which passes the cell's own validation
/// rule, so that rule alone would store a hundredth of the rate meant.
bool isRefusedPercentEntry(std::string_view entry, std::string_view validationText);

} // namespace dnmc
