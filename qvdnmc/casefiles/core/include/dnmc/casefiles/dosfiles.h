// Data files of the program's old DOS edition, which cannot be read, and the leftover files of
// that edition's data converter.
#pragma once

#include <array>
#include <string>

namespace dnmc {

/// The first 12 bytes of every DOS-edition data file.
inline constexpr std::array<unsigned char, 12> kDosSignature = {0x73, 0x73, 0x49, 0x50, 0x80, 0x00,
                                                                0x00, 0x00, 0x20, 0x00, 0x10, 0x08};

/// The DOS converter's files, which a refusal removes from the program folder, in this order.
inline constexpr std::array<const char*, 4> kDosConverterFiles = {"DNMCB2F1.EXE", "DNMCB2F1.WKB",
                                                                  "DNMCB2F1.TXF", "DNMCB2F1.XQX"};

/// Whether the file at `path` is a DOS-edition data file: a regular file whose first 12 bytes
/// are kDosSignature (nothing after them is read; a shorter file never is one). The file is
/// opened read-only, without waiting on a pipe or device, and closed before the call returns.
/// Never fails: a file that cannot be opened or read gives false, and the read of the case
/// that follows reports why.
bool IsDosDataFile(const std::string& path);

/// Deletes the converter files found in `programFolder`, in the order of kDosConverterFiles;
/// a missing one is skipped. Only an entry of that exact name directly in the folder is
/// removed: a symbolic link of that name is removed itself, never the file it points to, and
/// nothing outside the folder is touched. A read-only file goes too (its folder allows it).
/// The first entry that cannot be removed ends the clean-up silently.
void RemoveDosConverterFiles(const std::string& programFolder);

} // namespace dnmc
