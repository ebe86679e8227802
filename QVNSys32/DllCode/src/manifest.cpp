/*
 * Turns product file manifests into CFileInfoList rows and reads bracketed sections of list files.
 * ParseManifest splits the text into lines; if any line starts with \par it uses
 * parseConvertedManifest, which walks folder headings and fixed-column rows, and otherwise
 * parseTextManifest, which reads six-line entries after a version header and groups them by
 * folder. Both skip names that isDroppedName rejects, keep sizes as plain digits and stop at
 * kMaxManifestRows. ReadSectionLines and ReadPathSectionsText read [Section] blocks, the latter
 * prefixing each path with the base its section names. The file-reading forms give nullopt or
 * empty when ReadSmallFile fails.
 */
#include "manifest.h"

#include <cctype>
#include <cstdio>

#include "common/asciicase.h"
#include "common/trim.h"
#include "reporttext.h"

namespace qvnsys {

namespace {

// Entries beyond this many are ignored: a manifest of the product is a few hundred rows.
constexpr std::size_t kMaxManifestRows = 100000;

// Parsed calendar values; hour is 0 to 23 once parseDateTime has applied AM or PM.
struct DateTime {
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
};

// Reads 1 to `maxDigits` decimal digits at `pos`.
bool readNumber(std::string_view s, std::size_t* pos, int maxDigits, int* out)
{
    // Stops after maxDigits even if more digits follow: 12345 with 4 reads 1234 and leaves pos at
    // the 5. With no digit, out is 0 and pos is unchanged.
    int value = 0;
    int digits = 0;
    while (*pos < s.size() && digits < maxDigits &&
           std::isdigit(static_cast<unsigned char>(s[*pos]))) {
        value = value * 10 + (s[*pos] - '0');
        ++*pos;
        ++digits;
    }
    *out = value;
    return digits > 0;
}

bool skipChar(std::string_view s, std::size_t* pos, char c)
{
    if (*pos < s.size() && s[*pos] == c) {
        ++*pos;
        return true;
    }
    return false;
}

void skipBlanks(std::string_view s, std::size_t* pos)
{
    while (*pos < s.size() && (s[*pos] == ' ' || s[*pos] == '\t'))
        ++*pos;
}

// A date with an optional time: "M/D/YYYY [h:mm[:ss] [AM|PM]]" or "YYYY-MM-DD[ |T]HH:MM[:SS]".
std::optional<DateTime> parseDateTime(std::string_view s)
{
    DateTime t;
    std::size_t pos = 0;
    int first = 0;
    // The separator after the first number picks the form: / for month first, - for year first.
    if (!readNumber(s, &pos, 4, &first))
        return std::nullopt;
    if (skipChar(s, &pos, '/')) {
        t.month = first;
        if (!readNumber(s, &pos, 2, &t.day) || !skipChar(s, &pos, '/'))
            return std::nullopt;
        const std::size_t yearStart = pos;
        if (!readNumber(s, &pos, 4, &t.year))
            return std::nullopt;
        // A one- or two-digit year is pivoted, so 05 becomes 2005 and 99 becomes 1999; a
        // three-digit year stays under 100 and is rejected below.
        if (pos - yearStart <= 2)
            t.year += t.year < 30 ? 2000 : 1900;
    } else if (skipChar(s, &pos, '-')) {
        t.year = first;
        if (!readNumber(s, &pos, 2, &t.month) || !skipChar(s, &pos, '-') ||
            !readNumber(s, &pos, 2, &t.day))
            return std::nullopt;
        // An optional T joins the date and the time in the year-first form.
        skipChar(s, &pos, 'T');
    } else {
        return std::nullopt;
    }
    // The day is checked only against 31, not against the month's length.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.year < 100)
        return std::nullopt;
    skipBlanks(s, &pos);
    // The time is optional, but anything after the date must be a valid time with an optional AM
    // or PM.
    if (pos < s.size()) {
        if (!readNumber(s, &pos, 2, &t.hour) || !skipChar(s, &pos, ':') ||
            !readNumber(s, &pos, 2, &t.minute))
            return std::nullopt;
        if (skipChar(s, &pos, ':') && !readNumber(s, &pos, 2, &t.second))
            return std::nullopt;
        skipBlanks(s, &pos);
        const std::string designator = common::lowerAscii(s.substr(pos));
        if (designator == "pm" || designator == "am") {
            if (t.hour < 1 || t.hour > 12)
                return std::nullopt;
            // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13; the designator is matched in
            // any case.
            t.hour = t.hour % 12 + (designator == "pm" ? 12 : 0);
        } else if (!designator.empty()) {
            return std::nullopt;
        }
        if (t.hour > 23 || t.minute > 59 || t.second > 59)
            return std::nullopt;
    }
    return t;
}

std::string formatDate(const DateTime& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", t.month, t.day, t.year);
    return text;
}

// The 12-hour time "hh:mm:ss AM"; `designator` (when not empty) replaces the parsed one.
std::string formatTime(const DateTime& t, const std::string& designator)
{
    // Hour 0 prints as 12 and hour 13 as 01.
    const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    // A separate designator only relabels the hour and does not shift it: a parsed 3:05 with PM
    // prints 03:05:00 PM.
    const std::string ampm = !designator.empty() ? designator : (t.hour < 12 ? "AM" : "PM");
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d %s", hour12, t.minute, t.second, ampm.c_str());
    return text;
}

// A size as plain digits: thousands separators between digits are dropped.
std::string plainSize(std::string_view size)
{
    std::string out;
    for (char c : size) {
        // Commas are dropped except a leading one, so 1,234,567 becomes 1234567; if anything but
        // digits remains, as with 12 KB or a leading comma, the original text is returned.
        if (c == ',' && !out.empty())
            continue;
        out += c;
    }
    bool allDigits = !out.empty();
    for (char c : out)
        allDigits = allDigits && std::isdigit(static_cast<unsigned char>(c));
    return allDigits ? out : std::string(size);
}

bool isDroppedName(std::string_view name)
{
    return name.empty() || common::equalsNoCase(name, "vssver.scc") ||
           common::equalsNoCase(name, "thumbs.db");
}

struct TextEntry {
    std::string name;
    std::string folder;
    std::string dateTime;
    std::string designator;  // a separate AM/PM line
    std::string size;
    std::string version;
};

CFileInfoList parseTextManifest(const std::vector<std::string>& lines)
{
    std::size_t start = 0;
    // Entries start after the first line equal to version in any case; without such a line, no
    // entry is read.
    while (start < lines.size() && !common::equalsNoCase(lines[start], "version"))
        ++start;
    std::vector<TextEntry> entries;
    TextEntry current;
    int field = 0;
    for (std::size_t i = start + 1; i < lines.size() && entries.size() < kMaxManifestRows; ++i) {
        const std::string line = Trim(lines[i]);
        // field counts the lines of the current entry: 0 name, 1 folder, 2 ignored, 3 date and
        // time, 4 size, 5 version, which completes the entry. A trailing entry with fewer lines is
        // dropped.
        switch (field) {
        case 0:
            current.name = line;
            break;
        case 1:
            if (!line.empty() && line.front() == '{' && line.back() == '}')
                continue;  // a folder placeholder: the next line is the folder
            if (!line.empty() && line.front() == '{') {
                const std::size_t close = line.find('}');
                // Keeps the text after the closing brace and one more character, so {app} bin
                // gives bin; without a closing brace only the brace is dropped.
                const std::size_t cut = close == std::string::npos ? 1 : close + 2;
                current.folder = cut < line.size() ? line.substr(cut) : "";
            } else {
                current.folder = line;
            }
            break;
        case 2:
            break;
        case 3:
            current.dateTime = line;
            break;
        case 4:
            if (line == "AM" || line == "PM") {
                current.designator = line;
                // field stays 4, so the next line is still read as the size.
                continue;  // the size follows on a later line
            }
            current.size = line;
            break;
        case 5:
            current.version = line;
            entries.push_back(current);
            current = TextEntry{};
            field = 0;
            continue;
        }
        ++field;
    }

    // Group by folder in the order the folders first occur; rows keep manifest order.
    CFileInfoList rows;
    // Rows come out grouped by folder in first-seen order: entries in folders A, B, A yield A1,
    // A3, B2. written marks entries already placed, dropped ones included.
    std::vector<bool> written(entries.size(), false);
    for (std::size_t g = 0; g < entries.size(); ++g) {
        if (written[g])
            continue;
        for (std::size_t i = g; i < entries.size(); ++i) {
            if (written[i] || entries[i].folder != entries[g].folder)
                continue;
            written[i] = true;
            const TextEntry& e = entries[i];
            if (isDroppedName(e.name))
                continue;
            CFileInfo row;
            row.m_strFolder = e.folder;
            row.m_strFileName = AbbreviateText(e.name, 128);
            row.m_strDisplayName = AbbreviateText(e.name, 32);
            // An unparsable date leaves both date and time empty.
            if (const auto t = parseDateTime(e.dateTime)) {
                row.m_strDate = formatDate(*t);
                row.m_strTime = formatTime(*t, e.designator);
            }
            row.m_strSize = plainSize(e.size);
            row.m_strVersion = e.version;
            if (row.m_strVersion.size() >= 2 && row.m_strVersion.front() == '"' &&
                row.m_strVersion.back() == '"')
                row.m_strVersion = row.m_strVersion.substr(1, row.m_strVersion.size() - 2);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

CFileInfoList parseConvertedManifest(const std::vector<std::string>& lines)
{
    CFileInfoList rows;
    // state 0 seeks a folder heading, 1 waits for the dashed line under it, and 2 reads rows until
    // a bare \par line.
    int state = 0;
    std::string folder;
    for (const std::string& line : lines) {
        if (rows.size() >= kMaxManifestRows || common::equalsNoCase(line, "\\par }}"))
            break;
        if (state == 0) {
            if (line.find("\\par >") != std::string::npos) {
                // The folder, without the blanks and "<" at its ends.
                const std::string_view f =
                    line.size() > 6 ? std::string_view(line).substr(6) : std::string_view();
                folder = std::string(common::trimmed(f, " <"));
                state = 1;
            }
        } else if (state == 1) {
            if (line.find("\\par \\tab \\tab --") != std::string::npos)
                state = 2;
        } else if (common::equalsNoCase(line, "\\par ") || common::equalsNoCase(line, "\\par")) {
            state = 0;
        } else {
            const std::string name = ExtractManifestField(line, 15, 128);
            // A row with no name column ends the folder: the folder is cleared and a new heading
            // is sought.
            if (name.empty()) {
                folder.clear();
                state = 0;
                continue;
            }
            if (isDroppedName(name))
                continue;
            // The date column is the first digit at or after column 71, and the other columns sit
            // at fixed offsets from it: with the date at 75, the time is at 85, the size at 99,
            // the version at 111 and the extra field at 144.
            std::size_t x = 71;
            while (x < line.size() && !std::isdigit(static_cast<unsigned char>(line[x])))
                ++x;
            if (x >= line.size())
                continue;  // no date column: not a row
            CFileInfo row;
            row.m_strFolder = folder;
            row.m_strFileName = name;
            row.m_strDisplayName = ExtractManifestField(line, 15, 32);
            row.m_strDate = ExtractManifestField(line, x, 10);
            row.m_strTime = ExtractManifestField(line, x + 10, 11);
            row.m_strSize = plainSize(ExtractManifestField(line, x + 24, 11));
            row.m_strVersion = ExtractManifestField(line, x + 36, 17);
            row.m_strExtra = ExtractManifestField(line, x + 69, 38);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

}  // namespace

std::vector<std::string> SplitInputLines(std::string_view text)
{
    return SplitLines(text, kMaxInputLineChars);
}

std::string ExtractManifestField(std::string_view line, std::size_t start, std::size_t width)
{
    // A start past the end gives empty.
    if (start >= line.size())
        return {};
    const std::string_view field = line.substr(start, width);
    if (!field.empty() && field.front() == '"') {
        // A quoted field runs to its closing quote anywhere further on the line and is then cut to
        // width; with no closing quote the field is empty.
        const std::size_t close = line.find('"', start + 1);
        if (close == std::string_view::npos)
            return {};
        return AbbreviateText(line.substr(start + 1, close - start - 1), static_cast<int>(width));
    }
    // A field with a colon, such as a time, keeps its padding untouched.
    if (field.find(':') != std::string_view::npos)
        return std::string(field);
    // An unquoted field loses the blanks and double quotes at both of its ends.
    return std::string(common::trimmed(field, " \""));
}

CFileInfoList ParseManifest(std::string_view text)
{
    const std::vector<std::string> lines = SplitInputLines(text);
    // One line starting with \par anywhere selects the converted form for the whole text.
    for (const std::string& line : lines)
        if (line.rfind("\\par", 0) == 0)
            return parseConvertedManifest(lines);
    return parseTextManifest(lines);
}

CFileInfoList LoadManifest(const std::string& path)
{
    std::string text;
    // An unreadable file gives an empty list, the same as an empty manifest.
    if (!ReadSmallFile(path, kMaxInputFileBytes, &text))
        return {};
    return ParseManifest(text);
}

std::vector<std::string> ReadSectionLines(std::string_view text, std::string_view sectionLine)
{
    std::vector<std::string> out;
    bool inSection = false;
    bool found = false;
    for (const std::string& line : SplitInputLines(text)) {
        if (!found) {
            // Only the first header line that matches in any case starts the section; lines are
            // compared and kept untrimmed.
            if (common::equalsNoCase(line, sectionLine))
                found = inSection = true;
            continue;
        }
        if (!inSection)
            break;
        // The next bracketed line ends the section; blank lines and // comments inside it are
        // skipped.
        if (!line.empty() && line.front() == '[')
            break;
        if (line.empty() || line.rfind("//", 0) == 0)
            continue;
        out.push_back(line);
    }
    return out;
}

std::optional<std::vector<std::string>> ReadSectionFromFile(const std::string& path,
                                                            std::string_view sectionLine)
{
    std::string text;
    // nullopt tells a failed read apart from a missing or empty section, which gives an empty
    // vector.
    if (!ReadSmallFile(path, kMaxInputFileBytes, &text))
        return std::nullopt;
    return ReadSectionLines(text, sectionLine);
}

std::vector<std::string> ReadPathSectionsText(std::string_view text, const PathBases& bases)
{
    std::vector<std::string> out;
    std::string base;
    for (const std::string& raw : SplitInputLines(text)) {
        std::string line = Trim(raw);
        if (!line.empty() && line.front() == '[') {
            // An unknown section leaves base empty, so its lines are skipped.
            base.clear();
            bool addBase = true;
            if (common::equalsNoCase(line, "[Common Files Paths]")) {
                // The base is programFiles with Common Files/ appended directly, and unlike the
                // other known sections it is not listed itself.
                base = bases.programFiles.empty() ? "" : bases.programFiles + "Common Files/";
                addBase = false;
            } else if (common::equalsNoCase(line, "[Product Paths]")) {
                base = bases.product;
            } else if (common::equalsNoCase(line, "[Windows Paths]")) {
                base = bases.windows;
            } else if (common::equalsNoCase(line, "[Windows System Paths]")) {
                base = bases.system;
            } else if (common::equalsNoCase(line, "[Programs Files]")) {
                base = bases.programFiles;
            }
            // A known section with a non-empty base lists the base folder itself before its paths.
            if (addBase && !base.empty())
                out.push_back(base);
            continue;
        }
        if (line.empty() || line.rfind("//", 0) == 0 || base.empty())
            continue;
        const std::size_t option = line.find('{');
        // Backslashes become slashes only before the first {; option is npos when there is none,
        // so the whole line converts. With base /opt/p/, the line bin\tool {a\b} gives
        // /opt/p/bin/tool {a\b}.
        for (std::size_t i = 0; i < line.size() && i < option; ++i)
            if (line[i] == '\\')
                line[i] = '/';
        out.push_back(base + line);
    }
    return out;
}

std::optional<std::vector<std::string>> ReadPathSections(const std::string& path,
                                                         const PathBases& bases)
{
    std::string text;
    // nullopt only when the file cannot be read.
    if (!ReadSmallFile(path, kMaxInputFileBytes, &text))
        return std::nullopt;
    return ReadPathSectionsText(text, bases);
}

}  // namespace qvnsys
