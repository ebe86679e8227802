// Small text and file helpers shared by the support report's section builders.
//
// All texts are 8-bit strings; report lines end in "\r\n". Nothing here keeps state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvnsys {

/// Line end of every report line.
inline constexpr std::string_view kCrLf = "\r\n";

/// In the short form (`fileForm` false) returns `text` unchanged. In the file form a text of
/// the shape label, tab(s), value becomes " %-32.32s %s" of label and value (the value keeps
/// its line end). A text without a tab, or whose first character is a tab, comes back as is.
std::string FormatItemLine(std::string_view text, bool fileForm);

/// Groups `digits` in threes from the right with commas (1234567 -> 1,234,567). Every
/// character counts as a digit. A width of 1 to 13 pads with leading blanks up to the width
/// when the grouped text is not longer; any other width pads nothing.
std::string FormatNumber(std::string_view digits, int width = 0);

/// FormatNumber of an unsigned 64-bit number.
std::string FormatNumber(std::uint64_t value, int width = 0);

/// Shortens `text` to about `width` characters by putting an ellipsis in its middle: a single
/// word keeps (width - 5) / 2 characters at each end around " ... "; several words lose whole
/// words from the middle outwards. A text not longer than `width` comes back unchanged.
std::string AbbreviateText(std::string_view text, int width);

/// Decimal text of a signed number.
std::string LongToString(std::int64_t value);

/// The index-th token (counting from 1) of `text` split at any of `delimiters`; runs of
/// delimiters count as one and leading ones are skipped. Empty when there is no such token.
std::string GetToken(std::string_view text, int index, std::string_view delimiters);

/// True when a file or folder exists at `path` (following symbolic links).
bool PathExists(const std::string& path);

/// Compares two dotted versions by their first four parts, each reduced to its low 16 bits:
/// 1 when `first` is higher, 2 when `second` is, 3 when equal. Missing or non-numeric parts
/// count as 0.
int CompareVersions(std::string_view first, std::string_view second);

/// True when the last three characters of `name` are "ttf" in any case.
bool IsTrueTypeFile(std::string_view name);

/// Hours and minutes of an uptime ("25:01"), with seconds added below one minute
/// ("00:00:59"); "0" for zero or fewer seconds. Parts shorter or longer than two digits get a
/// leading "0" (123 hours read "0123").
std::string FormatUptime(std::int64_t seconds);

/// Largest file the report copies in whole; longer files are cut with a note.
inline constexpr std::uint64_t kMaxFileBlockBytes = 4u << 20;

/// The report block of a whole text file: "\r\n [" path "] " label "\r\n", the file's bytes,
/// "\r\n" (with an empty label the first line is " [path]"). Empty when the file cannot be
/// opened, is not a regular file, or is empty. Files above kMaxFileBlockBytes are cut there.
std::string GetFileContents(const std::string& path, std::string_view label);

/// GetFileContents with an empty label.
std::string GetFileContentsSection(const std::string& path);

/// Reads a whole regular file of at most `maxBytes` bytes into `out`; false when the file
/// cannot be opened, is not a regular file or is larger. Never blocks on a FIFO.
bool ReadSmallFile(const std::string& path, std::uint64_t maxBytes, std::string* out);

/// The lines of `text` without their line ends ("\n" or "\r\n"); each line is cut to
/// `maxLineChars` characters.
std::vector<std::string> SplitLines(std::string_view text, std::size_t maxLineChars);

/// Removes white space (blanks, tabs, line-end characters) from both ends, as the report trims
/// the paths and texts it reads.
std::string Trim(std::string_view text);

/// `folder` with a "/" appended when it is not empty and does not end in one.
std::string WithTrailingSlash(std::string folder);

}  // namespace qvnsys
