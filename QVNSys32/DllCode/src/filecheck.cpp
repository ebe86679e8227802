/*
 * Compares the manifest's files with the copies found on disk and writes the check's table.
 * CompareProductFiles tries each row's file name in every plain path. It rates each copy by
 * version when the copy's version text has a dot, and by byte size otherwise. Each rating goes to
 * FormatFileCheckRow, which writes a folder heading whenever the row's folder changes. Copies of
 * files found more than once are gathered and listed after the table.
 */
#include "filecheck.h"

#include <cctype>
#include <cstdio>

#include "fileversion.h"
#include "reporttext.h"

namespace qvnsys {

namespace {

std::string padLeft(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

std::string column(std::string_view text, std::size_t width, bool rightAligned = false)
{
    std::string out(text.substr(0, width));
    if (out.size() < width)
        out.insert(rightAligned ? 0 : out.size(), width - out.size(), ' ');
    return out;
}

// The manifest's size as a number: its digits (thousands separators are dropped when the
// manifest is read); saturates instead of wrapping.
std::uint64_t manifestSize(const std::string& size)
{
    std::uint64_t value = 0;
    for (char c : size) {
        // Reading stops at the first non-digit: "12a" gives 12 and empty text gives 0.
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // The check comes before multiplying, so value * 10 + digit cannot exceed UINT64_MAX.
        if (value > (UINT64_MAX - digit) / 10)
            return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

std::string FormatFileCheckRow(const std::string& folder, std::string& lastFolder,
                               const std::string& sign, const std::string& localValue,
                               const std::string& comment, const CFileInfo& row, int foundCount)
{
    std::string out;
    // An empty folder never matches, so it gets a heading before each of its rows.
    if (folder.empty() || folder != lastFolder) {
        out += "\r\n [" + folder + "] " + row.m_strFoundIn + "\r\n";
        lastFolder = folder;
        const std::string dashes(48, '-');
        out += " " + column("File" + dashes, 32) + " " + column("Date" + dashes, 10) + " " +
               column("Time" + dashes, 11) + " " + column("Size" + dashes, 10) + " " +
               column("QVN Version" + dashes, 14) + " " + column("Local Version" + dashes, 14) +
               " " + column("Comment", 7) + "\r\n";
    }
    // When the local value is a version, the manifest's version is shown; otherwise the manifest
    // size is shown, right-aligned like the local size.
    const std::string manifestColumn = localValue.find('.') != std::string::npos
                                           ? row.m_strVersion
                                           : padLeft(FormatNumber(row.m_strSize), 14);
    // The sign sits directly between the two value columns. "*" marks each copy after the first
    // one found, since foundCount counts only copies so far.
    out += (foundCount > 1 ? "*" : " ") + column(row.m_strDisplayName, 32) + " " +
           column(row.m_strDate, 10) + " " + column(row.m_strTime, 11) + " " +
           column(FormatNumber(row.m_strSize), 10, true) + " " + column(manifestColumn, 14) + sign +
           column(localValue, 14) + " " + column(comment, 7) + "\r\n";
    return out;
}

std::string CompareProductFiles(CFileInfoList& rows, const std::vector<std::string>& paths,
                                FileView view)
{
    if (rows.empty())
        return {};
    std::string text;
    std::string lastFolder;
    std::vector<std::string> duplicates;
    for (CFileInfo& row : rows) {
        int foundCount = 0;
        for (const std::string& path : paths) {
            // Only a brace after the first character excludes a path; a path starting with "{" is
            // still tried.
            const std::size_t brace = path.find('{');
            if (brace != std::string::npos && brace != 0)
                continue;
            std::string comment;
            std::string localValue;
            const std::string full = path + row.m_strFileName;
            if (!PathExists(full))
                continue;
            ++foundCount;
            // Code 3 is the match default, and TrueType fonts keep it without being read.
            int code = 3;
            if (!IsTrueTypeFile(full)) {
                FileFacts facts;
                const std::string version = GetFileVersionString(full, &facts);
                if (version.find('.') != std::string::npos) {
                    localValue = version;
                    code = CompareVersions(version, row.m_strVersion);
                } else {
                    const std::uint64_t expected = manifestSize(row.m_strSize);
                    const std::uint64_t actual = facts.size;
                    if (actual != expected) {
                        // A larger local file gives code 1, shown as "<". A difference of more
                        // than 6 bytes is a WARNING: 1000 against 1010 bytes warns, while 1000
                        // against 1004 gives "OK?".
                        code = actual > expected ? 1 : 2;
                        const std::uint64_t diff =
                            actual > expected ? actual - expected : expected - actual;
                        comment = diff > 6 ? "WARNING" : "OK?";
                    }
                    localValue = padLeft(FormatNumber(actual), 14);
                }
            }
            row.m_strFoundIn = path;
            std::string sign = "=";
            if (code == 1) {
                sign = "<";
                if (comment.empty())
                    comment = "OK?";
            } else if (code == 2) {
                sign = ">";
                if (comment.empty())
                    comment = "WARNING";
            } else {
                // Any code other than 1 or 2 replaces the comment with "OK".
                comment = "OK";
            }
            // The Different Files view leaves matching copies out of the table.
            if (!(view == kDifferentFiles && code == 3))
                text += FormatFileCheckRow(row.m_strFolder, lastFolder, sign, localValue, comment,
                                           row, foundCount);
            // Every found copy is recorded. A file found once has its single entry removed, so the
            // list keeps all copies of the files found at least twice.
            duplicates.push_back(full);
        }
        if (foundCount == 0) {
            text += FormatFileCheckRow(row.m_strFolder, lastFolder, "!", "", "MISSING", row, 0);
        } else if (foundCount == 1) {
            duplicates.pop_back();
        } else if (view == kDifferentFiles) {
            // The table built so far is dropped.
            return kDuplicatesResult;
        }
    }
    if (!duplicates.empty()) {
        text += "\r\n*[Duplicate files are present. The list below shows duplicate files and "
                "directories.]\r\n";
        for (const std::string& d : duplicates)
            text += " " + d + "\r\n";
    }
    return text;
}

}  // namespace qvnsys
