// The product file check: every file of the manifest compared with the copies found in the
// folders that QVNSysIn.txt names.
#pragma once

#include <string>
#include <vector>

#include "manifest.h"

namespace qvnsys {

/// The file view of the check.
enum FileView { kAllFiles = 0, kDifferentFiles = 1 };

/// The text the check returns in the Different Files view when a file is installed twice.
inline constexpr const char* kDuplicatesResult = "DUPS";

/// An optional group heading and one row of the check's table. `lastFolder` is the folder of
/// the last heading written; it is updated when a heading is written.
std::string FormatFileCheckRow(const std::string& folder, std::string& lastFolder,
                               const std::string& sign, const std::string& localValue,
                               const std::string& comment, const CFileInfo& row, int foundCount);

/// The check's table for `rows` against every path of `paths` (each a folder ending in "/";
/// paths holding an option text "{" are passed over). Sets each row's m_strFoundIn. Returns
/// the empty text without rows, and kDuplicatesResult in the Different Files view as soon as
/// a file is found more than once. Sizes are compared in 64 bits.
std::string CompareProductFiles(CFileInfoList& rows, const std::vector<std::string>& paths,
                                FileView view);

}  // namespace qvnsys
