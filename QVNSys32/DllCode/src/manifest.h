// The product folder's two input files: the manifest QVNSysCAB.txt (every file the product
// installs, with folder, date, time, size and version) and QVNSysIn.txt (sections naming the
// folders to check and the registry entries to show).
//
// Both are outside input: every reader is bounded in file size, line count and line length,
// and parses in memory (no temporary file is written).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvnsys {

/// One file of the manifest, as the product file check sees it.
struct CFileInfo {
    std::string m_strFolder;       ///< the manifest group's folder (a label)
    std::string m_strFoundIn;      ///< set by the check: the folder it last found the file in
    std::string m_strFileName;     ///< the name the check appends to a folder path
    std::string m_strDisplayName;  ///< the name shortened to 32 characters
    std::string m_strDate;         ///< MM/DD/YYYY
    std::string m_strTime;         ///< hh:mm:ss AM (12-hour clock)
    std::string m_strSize;         ///< size in bytes, plain decimal digits
    std::string m_strVersion;      ///< dotted numbers, no quotes
    std::string m_strExtra;        ///< trailing columns of a converted manifest; never shown
};

using CFileInfoList = std::vector<CFileInfo>;

/// Largest input file read (manifest or QVNSysIn.txt); larger files read as missing.
inline constexpr std::uint64_t kMaxInputFileBytes = 8u << 20;
/// Longest line kept; longer lines are cut there.
inline constexpr std::size_t kMaxInputLineChars = 4096;

/// The manifest's rows from its text: either the text form (headings up to a line "version",
/// then six lines per file) or the fixed-column converted form (lines starting "\par"). Rows
/// named vssver.scc or thumbs.db, and rows without a name, are dropped. Sizes written with
/// thousands separators ("1,234") are read in full.
CFileInfoList ParseManifest(std::string_view text);

/// ParseManifest of the file at `path`; empty when it is missing, unreadable or too large.
CFileInfoList LoadManifest(const std::string& path);

/// A field of a converted-manifest row: `width` characters from `start` (counting from 0); a
/// quoted field gives the text between its quotes shortened to `width`, a field holding a
/// colon comes back as is, any other is trimmed of blanks and quotes.
std::string ExtractManifestField(std::string_view line, std::size_t start, std::size_t width);

/// The lines of `text` after the first line equal to `sectionLine` (without regard to case,
/// whole line), up to the next line beginning with "[", without comment ("//") and empty
/// lines, each unchanged. Empty when the section is missing.
std::vector<std::string> ReadSectionLines(std::string_view text, std::string_view sectionLine);

/// ReadSectionLines of the file at `path`; nothing when the file cannot be read.
std::optional<std::vector<std::string>> ReadSectionFromFile(const std::string& path,
                                                            std::string_view sectionLine);

/// Base folders of the path sections; each ends in "/" when set. An empty base skips its
/// section, so nothing is ever read relative to the working folder.
struct PathBases {
    std::string programFiles;
    std::string product;
    std::string windows;
    std::string system;
};

/// The full paths named by the path sections of `text` ([Programs Files], [Common Files
/// Paths], [Product Paths], [Windows Paths], [Windows System Paths]): each section's base
/// folder (except for Common Files) and the base followed by each of its lines, in file order.
/// Lines are trimmed; backslashes before any "{" become "/".
std::vector<std::string> ReadPathSectionsText(std::string_view text, const PathBases& bases);

/// ReadPathSectionsText of the file at `path`; nothing when the file cannot be read.
std::optional<std::vector<std::string>> ReadPathSections(const std::string& path,
                                                         const PathBases& bases);

/// The lines of `text` without their line ends (bounded: kMaxInputLineChars per line).
std::vector<std::string> SplitInputLines(std::string_view text);

}  // namespace qvnsys
