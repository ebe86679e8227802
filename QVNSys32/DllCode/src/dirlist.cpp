/*
 * Builds the directory-list and file-view text of the support report. SplitOptionLine and
 * FilePatternOf turn a line's brace option into a kind and a file pattern. ListDirectory picks the
 * folders to search: either the folder alone or, through ListSubdirectories and walk, its whole
 * tree. It matches entries with fnmatch and writes each file's contents or a table row built from
 * GetFileVersionString and dateAndTime. ListingState carries the heading flag, the last
 * sub-heading folder and an optional set of already listed files, so heading and duplicate
 * suppression depend on the caller reusing one state.
 */
#include "dirlist.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include "common/asciicase.h"
#include "fileversion.h"
#include "reporttext.h"

namespace qvnsys {

namespace {

// Truncates to width, then pads with spaces, at the front when right-aligned. column("12", 4,
// true) is "  12"; column("abcdef", 4) is "abcd".
std::string column(std::string_view text, std::size_t width, bool rightAligned = false)
{
    std::string out(text.substr(0, width));
    if (out.size() < width)
        out.insert(rightAligned ? 0 : out.size(), width - out.size(), ' ');
    return out;
}

// Names in a folder, sorted, without "." and ".."; nothing when it cannot be read.
std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    // An empty folder text reads the root folder. Names sort by byte value, so upper-case names
    // come before lower-case ones.
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir)
        return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool isRealFolder(const std::string& path)
{
    struct stat st {};
    // lstat does not follow links, so a link to a folder is not a real folder here, whereas
    // isFolderEntry's stat follows it.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder entry in the search's sense: a folder or a link to one. Neither is listed.
bool isFolderEntry(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void walk(const std::string& folder, std::vector<std::string>& list,
          std::set<std::pair<dev_t, ino_t>>& entered)
{
    for (const std::string& name : folderEntries(folder)) {
        const std::string child = folder + "/" + name;
        struct stat st {};
        // lstat skips links to folders. The device and inode pair then keeps a folder reachable by
        // two paths from being entered twice.
        if (::lstat(child.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        if (!entered.insert({st.st_dev, st.st_ino}).second)
            continue;
        // Each folder is pushed before recursing, so every parent precedes its children.
        list.push_back(child);
        walk(child, list, entered);
    }
}

std::string stripOneSlash(std::string folder)
{
    // Only one slash goes, so "/" becomes empty and "a//" becomes "a/".
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string dateAndTime(std::time_t created, std::string* time)
{
    std::tm tm{};
    char date[32];
    char clock[32];
    // A negative time or a failed conversion gives fixed placeholder texts.
    if (::localtime_r(&created, &tm) == nullptr || created < 0) {
        std::snprintf(date, sizeof date, "00/00/0000");
        std::snprintf(clock, sizeof clock, "-1:-1:-1 AM");
    } else {
        // Hours 0 and 12 both show as 12: 00:05 is "12:05:00 AM" and 14:05:09 is "02:05:09 PM".
        const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
        std::snprintf(date, sizeof date, "%02d/%02d/%04d", tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_year + 1900);
        std::snprintf(clock, sizeof clock, "%02d:%02d:%02d %s", hour12, tm.tm_min, tm.tm_sec,
                      tm.tm_hour < 12 ? "AM" : "PM");
    }
    *time = clock;
    return date;
}

}  // namespace

SplitLine SplitOptionLine(const std::string& line)
{
    SplitLine out;
    const std::size_t brace = line.find('{');
    // A brace at position 0 leaves the whole line as the target, with the value kind.
    if (brace == std::string::npos || brace == 0) {
        out.target = line;
        return out;
    }
    out.target = line.substr(0, brace);
    out.optionText = common::lowerAscii(line.substr(brace));
    // "view" is tested first, so an option text holding both words is a view; one holding neither
    // stays a value line.
    if (out.optionText.find("view") != std::string::npos)
        out.kind = kViewLine;
    else if (out.optionText.find("list") != std::string::npos)
        out.kind = kListLine;
    return out;
}

std::string FilePatternOf(const std::string& optionText)
{
    // Drops the seven characters of "{list}{" or "{view}{" and the closing brace. "{list}{*.dll}"
    // (13 characters) gives substr(7, 5), "*.dll"; eight characters or fewer give nothing.
    if (optionText.size() <= 8)
        return {};
    return optionText.substr(7, optionText.size() - 8);
}

std::string FormatRegistryBlockHeader(bool fileForm, int kind, const std::string& text)
{
    const std::string indent = fileForm ? " " : "";
    switch (kind) {
    case kValueLine:
        // The file form indents by one space and, for values, adds a dashed column heading.
        // Unknown kinds give no heading.
        if (!fileForm)
            return "\r\n[Registry Entry Values]\r\n";
        return "\r\n" + indent + "[Registry Entry Values]\r\n" + indent +
               column("Key" + std::string(60, '-'), 84) + " " + "Value" + std::string(44, '-') +
               "\r\n";
    case kViewLine:
        return "\r\n" + indent + "[Registry Entry File Contents] " + text + "\r\n";
    case kListLine:
        return "\r\n" + indent + "[Registry Entry Directory List] " + text + "\r\n";
    default:
        return {};
    }
}

void ListSubdirectories(const std::string& folder, std::vector<std::string>& list)
{
    const std::string base = stripOneSlash(folder);
    if (base.empty() || !isRealFolder(base))
        return;
    struct stat st {};
    ::lstat(base.c_str(), &st);
    // The starting folder is recorded as entered, so a path looping back to it is not walked
    // again. It is added to the list only when the list is empty.
    std::set<std::pair<dev_t, ino_t>> entered{{st.st_dev, st.st_ino}};
    if (list.empty())
        list.push_back(base);
    walk(base, list, entered);
}

std::string ListDirectory(bool fileForm, ListingState& state, int kind,
                          const std::string& optionText, std::string folder,
                          const std::string& label)
{
    std::string pattern = FilePatternOf(optionText);
    std::replace(pattern.begin(), pattern.end(), '\\', '/');
    if (pattern.empty()) {
        // Only a list defaults to every file; a view without a pattern returns nothing below.
        if (kind == kListLine)
            pattern = "/*.*";
    } else if (pattern.front() != '/') {
        pattern.insert(0, "/");
    }
    folder = stripOneSlash(folder);
    if (folder.empty() || pattern.empty())
        return {};

    std::vector<std::string> folders;
    // A pattern ending in "*.*" searches the folder alone, following a link to it. Any other
    // pattern searches the folder and every real folder below it.
    const bool flat = pattern.size() >= 3 && pattern.compare(pattern.size() - 3, 3, "*.*") == 0;
    if (flat) {
        if (isFolderEntry(folder))
            folders.push_back(folder);
    } else {
        ListSubdirectories(folder, folders);
    }

    // A pattern may name a subfolder before its file mask.
    const std::size_t slash = pattern.rfind('/');
    const std::string subfolder = pattern.substr(0, slash);
    std::string mask = pattern.substr(slash + 1);
    if (mask == "*.*")
        mask = "*";  // the search's "*.*" takes names without a dot too

    std::string out;
    for (const std::string& listed : folders) {
        const std::string searched = listed + subfolder;
        for (const std::string& name : folderEntries(searched)) {
            // Matching ignores case, and FNM_PERIOD keeps wildcards from matching a leading dot,
            // so names starting with a dot are not listed.
            if (::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) != 0)
                continue;
            const std::string full = searched + "/" + name;
            if (isFolderEntry(full))
                continue;
            // The block heading is written at the first match, before the seen check, so a pass
            // whose files were all seen already still gets its heading.
            if (!state.headerWritten) {
                state.headerWritten = true;
                state.lastListedFolder.clear();
                out += FormatRegistryBlockHeader(fileForm, kind, listed);
            }
            // With no set, nothing is deduplicated.
            if (state.seen && !state.seen->insert(full).second)
                continue;
            if (kind == kViewLine) {
                out += GetFileContents(full, label);
                continue;
            }
            // A new sub-heading and column heading are written whenever the listed folder changes.
            if (state.lastListedFolder.empty() || state.lastListedFolder != listed) {
                const std::string dashes(48, '-');
                out += "\r\n [" + searched + "] " + label + "\r\n";
                state.lastListedFolder = listed;
                out += " " + column("File" + dashes, 32) + " " + column("Version" + dashes, 14) +
                       " " + column("Date" + dashes, 10) + " " + column("Time" + dashes, 11) + " " +
                       column("Size" + dashes, 10) + "\r\n";
            }
            FileFacts facts;
            const std::string version = GetFileVersionString(full, &facts);
            std::string time;
            const std::string date = dateAndTime(facts.created, &time);
            out += " " + column(AbbreviateText(name, 32), 32) + " " + column(version, 14) + " " +
                   column(date, 10) + " " + column(time, 11) + " " +
                   column(FormatNumber(facts.size), 10, true) + "\r\n";
        }
    }
    return out;
}

}  // namespace qvnsys
