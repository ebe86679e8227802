// Cutting blanks off the ends of a text: one routine for every reader and every typed entry, with
// the blanks each one means.
#pragma once

#include <string_view>

namespace common {

/// The blanks of typed text and of the program's own text files: space and tab.
inline constexpr std::string_view kBlanks = " \t";
/// White space as the C locale has it: space, tab, line feed, vertical tab, form feed and
/// carriage return.
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

/// `text` without the characters of `blanks` at either end; a view into `text`.
std::string_view trimmed(std::string_view text, std::string_view blanks = kBlanks);

/// `text` without the characters of `blanks` at its start only.
std::string_view trimmedFront(std::string_view text, std::string_view blanks = kBlanks);

/// `text` without the characters of `blanks` at its end only.
std::string_view trimmedBack(std::string_view text, std::string_view blanks = kBlanks);

} // namespace common
