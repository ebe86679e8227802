// The cleaning of an ended in-cell edit that every grid of the program applies alike (the
// main grid, the estate sub-screens' and the state death tax table's): an entry with a
// misplaced "/" is abandoned, dollar signs go, and an entry is cut to the length the grids
// take. And the characters a decimal figure is typed with.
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
/// decimal figure of the "Percent2" to "Decimal6" cells and the per-cent cells
/// (dnmc/case/figurecells.h) is typed with; true for "".
bool hasOnlyDigitsAndPoints(std::string_view entry);

} // namespace dnmc
