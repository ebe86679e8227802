// The workbook file format, file type 5: reading and writing a WorkbookDocument.
//
// A workbook file is the line "DUNMARROW-WORKBOOK <version> <size> <checksum>" followed by
// the document as a tree of the JSON data model encoded as CBOR (RFC 8949), the payload whose
// size and checksum the line gives; docs/workbook-file-format.md describes it. The reader
// treats every file as hostile: it refuses a file whose payload does not match its checksum,
// caps the file's size and every count, checks every type, row, column and index, holds only
// what it keeps, and raises one WorkbookError naming what is wrong instead of crashing or
// allocating without bound. The writer replaces the target atomically, so a failed write
// leaves the previous file whole.
#pragma once

#include "common/atomicfile.h"
#include "wbcore/workbookdocument.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace wb {

/// The file type of a workbook file.
inline constexpr int kFileTypeWorkbook = 5;
/// The file type of plain tab-separated text, read as one sheet of entries.
inline constexpr int kFileTypeTabText = 3;
/// The format version this program writes; it reads versions 1 up to this one.
inline constexpr int kWorkbookFormatVersion = 2;
/// The first bytes of every workbook file, followed by the rest of its header line.
inline constexpr std::string_view kWorkbookMagic = "DUNMARROW-WORKBOOK ";
/// The largest file the reader accepts, in bytes.
inline constexpr std::size_t kMaxWorkbookFileSize = 16u * 1024 * 1024;

struct WorkbookFile {
    WorkbookDocument document;
    int fileType = kFileTypeWorkbook; ///< kFileTypeWorkbook or kFileTypeTabText
};

/// Reads a file. Throws WorkbookError: ErrorNumber::EmptyFile (20012) for a file of zero bytes,
/// ErrorNumber::FileOpen for a missing, unreadable or non-regular file, ErrorNumber::FileTooLarge
/// beyond kMaxWorkbookFileSize, and whatever decodeWorkbookFile raises.
WorkbookFile readWorkbookFile(const std::filesystem::path& path);

/// Decodes the bytes of a file. A workbook file gives its document and kFileTypeWorkbook;
/// text without control characters other than tab, carriage return and line feed gives one
/// sheet "Sheet1" of its tab-separated fields, each read as a typed entry (parseEntry:
/// numbers, dates with the format m/d/yyyy, formulas after "=", texts), and kFileTypeTabText.
/// Throws WorkbookError: ErrorNumber::EmptyFile for no bytes; ErrorNumber::FileNotWorkbook for
/// other bytes; ErrorNumber::FileVersion for a later format version; ErrorNumber::FileDamaged for a
/// bad or cut header line, a payload whose size or checksum differs from the header's, malformed
/// or truncated data, a wrong type, a bad row, column or index or a broken rule of
/// validateDocument; ErrorNumber::FileTooLarge for a count or nesting beyond the limits.
WorkbookFile decodeWorkbookFile(std::string_view bytes);

/// The bytes of a workbook file holding `document`. Throws WorkbookError
/// ErrorNumber::DocumentInvalid naming the first broken rule of validateDocument.
std::string encodeWorkbookFile(const WorkbookDocument& document);

/// The system calls through which writeWorkbookFile writes, gives permissions to and flushes
/// its temporary file; tests replace them to simulate a full disk or a failing device. Empty
/// ones use the system's.
using FileWriteHooks = common::FileWriteHooks;

/// Writes `document` to `path` atomically, as common::writeFileAtomically replaces a file: a
/// temporary file in the same folder is written, flushed to the disk and renamed over the
/// target, which keeps the mode of a file it replaces; a symbolic link is followed and stays;
/// a read-only file, a folder or a device is not replaced. Throws WorkbookError
/// ErrorNumber::DocumentInvalid for an unsound document and ErrorNumber::FileWrite naming the
/// step that failed and the system's reason; the previous file at `path` is then
/// byte-for-byte intact and no temporary file is left behind.
void writeWorkbookFile(const std::filesystem::path& path, const WorkbookDocument& document,
                       const FileWriteHooks& hooks = {});

} // namespace wb
