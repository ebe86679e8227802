// Error numbers raised by the workbook's value types and by the workbook file reader and
// writer. Every one comes with a description that names the bad value or what is wrong with
// the file; the numbers let callers tell the kinds apart.
#pragma once

namespace wb {

/// Reading a file of zero bytes.
inline constexpr int kErrEmptyFile = 20012;
/// A row, column, index, size or other argument outside its range.
inline constexpr int kErrInvalidArgument = 20100;
/// No drawing object has the id that was asked for.
inline constexpr int kErrNoSuchObject = 20101;
/// The file is missing, is not a regular file, or cannot be opened or read.
inline constexpr int kErrFileOpen = 20110;
/// The file is neither a workbook file nor plain text.
inline constexpr int kErrFileNotWorkbook = 20111;
/// The workbook file is damaged: truncated, not well-formed, wrong types, bad indices.
inline constexpr int kErrFileDamaged = 20112;
/// The workbook file was written by a later, unknown version of the format.
inline constexpr int kErrFileVersion = 20113;
/// The file, or a count inside it, is beyond the limits the reader accepts.
inline constexpr int kErrFileTooLarge = 20114;
/// Writing the file failed; the previous file at the target path is unchanged.
inline constexpr int kErrFileWrite = 20115;
/// The document handed to the writer breaks one of its own rules (see validateDocument).
inline constexpr int kErrDocumentInvalid = 20116;

} // namespace wb
