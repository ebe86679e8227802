// Directory lists and file views of the support report: the folders that registry values and
// the path sections of QVNSysIn.txt name.
//
// Walks never follow a symbolic link to a folder, and remember every folder they entered, so
// a loop (a bind mount of a parent, say) ends.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace qvnsys {

/// Kind of a "[Registry Entries]" or path line, from its option text.
enum LineKind { kValueLine = 0, kViewLine = 1, kListLine = 2 };

/// A line split at its first "{" (when that is not its first character): the target before
/// it and the lower-cased option text from it.
struct SplitLine {
    std::string target;
    std::string optionText;
    LineKind kind = kValueLine;
};

SplitLine SplitOptionLine(const std::string& line);

/// The file pattern of an option text: without its first 7 and its last character
/// ("{list}{*.dll}" gives "*.dll", "{list}" gives "").
std::string FilePatternOf(const std::string& optionText);

/// The block heading of a pass: values (kind 0), file contents (1) or a directory list (2).
std::string FormatRegistryBlockHeader(bool fileForm, int kind, const std::string& text);

/// State shared by the listings of one pass and one report.
struct ListingState {
    bool headerWritten = false;             ///< the pass has written its block heading
    std::string lastListedFolder;           ///< folder of the last directory sub-heading
    std::set<std::string>* seen = nullptr;  ///< files already listed (or shown) in this report
};

/// `folder` (one trailing "/" removed) followed by every folder below it, depth first, parents
/// before children, in name order; nothing when the folder cannot be read. Symbolic links to
/// folders are not entered, and no folder is entered twice.
void ListSubdirectories(const std::string& folder, std::vector<std::string>& list);

/// The view (kind 1: each file's contents) or list (kind 2: a table of name, version, date,
/// time and size) of the files matching the option text's pattern in `folder` (and, for a
/// pattern other than one ending in "*.*", in every folder below it). `label` names the
/// registry value that gave the folder, or is empty. An empty folder gives nothing.
std::string ListDirectory(bool fileForm, ListingState& state, int kind,
                          const std::string& optionText, std::string folder,
                          const std::string& label);

}  // namespace qvnsys
