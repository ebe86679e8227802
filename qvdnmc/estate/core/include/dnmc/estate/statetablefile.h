// State tax table files (".dnt"): the text files in which a preparer keeps a state death tax
// table to load into any case. This is the only reader and writer of the format; it is
// described in qvdnmc/estate/core/docs/statetablefile.md.
//
// Reading treats the file as hostile: it is bounded (file size, line length, row count),
// checks every byte and never crashes; a fault throws ProgramError whose description is a
// clause that completes "... cannot be loaded, because <description>".
#pragma once

#include "dnmc/case/newcase.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dnmc {

/// One row of a table: the entries of its three columns (UTF-8, as typed into the cells).
using StateTableRow = std::array<std::string, 3>;

/// The bounds of reading.
inline constexpr std::size_t kStateTableFileMaxBytes = 1024 * 1024;
inline constexpr std::size_t kStateTableFileMaxLineBytes = 4096;
/// As many rows as a case's table holds (kStateTableMaxRows).
inline constexpr std::size_t kStateTableFileMaxRows = kStateTableMaxRows;

/// The rows of a table file's bytes (Windows-1252), three fields a row in file order; a UTF-8
/// byte order mark at the start is read as nothing. Throws
/// ProgramError (RunTimeError::BadFileContent) for bytes that are not a table file, a line longer
/// than kStateTableFileMaxLineBytes, more than kStateTableFileMaxRows rows, no row at all, or
/// fields that do not fill whole rows.
std::vector<StateTableRow> ParseStateTableFile(std::string_view bytes);

/// The bytes of a table file holding these rows: one line a row, each field quoted, a double
/// quote inside a field doubled, every line ended by CR LF. Throws ProgramError
/// (RunTimeError::BadFileContent) naming the row and column of an entry with a character that
/// Windows-1252 has not.
std::string FormatStateTableFile(const std::vector<StateTableRow>& rows);

/// Reads and parses a table file; a file larger than kStateTableFileMaxBytes is refused
/// without being read. Throws ProgramError (Access) when it cannot be read, else as
/// ParseStateTableFile.
std::vector<StateTableRow> ReadStateTableFile(const std::filesystem::path& path);

/// Writes a table file atomically (common::writeFileAtomically), so a failed save leaves any
/// earlier file whole; a new file gets the usual permissions, a replaced one keeps its own.
/// Throws ProgramError (Access) naming the step that failed and why, or as
/// FormatStateTableFile (before anything is written).
void WriteStateTableFile(const std::filesystem::path& path, const std::vector<StateTableRow>& rows);

/// Windows-1252 bytes as UTF-8; false when a byte has no character in Windows-1252 (0x81,
/// 0x8D, 0x8F, 0x90, 0x9D), with `out` then incomplete.
bool DecodeWindows1252(std::string_view bytes, std::string& out);
/// UTF-8 text as Windows-1252 bytes; false when the text is not valid UTF-8, or holds a
/// character that Windows-1252 has not or a control character other than tab, CR and LF.
bool EncodeWindows1252(std::string_view text, std::string& out);

} // namespace dnmc
