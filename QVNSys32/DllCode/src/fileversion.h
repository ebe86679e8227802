// File facts and file versions of the product's files.
//
// The program's own files carry their version in the freedesktop package-metadata ELF note
// (section ".note.package", owner "FDO", a JSON object with a "version" member), written by
// the build. The reader is bounded: it trusts no offset or size in the file.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace qvnsys {

/// What a directory search tells of one file.
struct FileFacts {
    bool found = false;
    bool isDirectory = false;
    std::uint64_t size = 0;
    std::time_t created = 0;  ///< birth time when the file system keeps one, else modification
};

/// Facts of the file at `path` (symbolic links followed). `found` false when it is missing.
FileFacts GetFileFacts(const std::string& path);

/// The version in the package note of an ELF file, or empty when the file is missing, not an
/// ELF file, or carries no such note. Only regular files are opened.
std::string ReadPackageNoteVersion(const std::string& path);

/// A version text as four decimal numbers joined by dots ("2005.0" -> "2005.0.0.0"): each
/// dotted part's leading digits, missing parts 0. Empty when the text has no leading digit.
std::string NormalizeVersion(std::string_view version);

/// The file version of `path`: NormalizeVersion of its package note, or empty. Fills `facts`
/// (when given) with the file's facts first.
std::string GetFileVersionString(const std::string& path, FileFacts* facts = nullptr);

}  // namespace qvnsys
