/*
 * Builds the text pieces of the support report and reads the files it quotes: trimming, line
 * splitting, column and number formatting, middle ellipses, token picking, version comparison and
 * uptime text. The functions keep no state and call one another only downward: the number overload
 * of FormatNumber goes through the digit form, CompareVersions through GetToken, and
 * GetFileContents uses FormatNumber for its cut note. Both file readers open with O_NONBLOCK and
 * refuse anything but a regular file, so a FIFO or device path yields nothing instead of a stall.
 */
#include "reporttext.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/asciicase.h"
#include "common/trim.h"

namespace qvnsys {

namespace {

// Printf-like "%-N.Ns": cut to `width`, pad with blanks on the right.
std::string leftColumn(std::string_view text, std::size_t width)
{
    // substr clamps when the text is shorter than the width, and resize then pads it, so "abc" at
    // width 5 gives "abc  ".
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

}  // namespace

std::string Trim(std::string_view text)
{
    return std::string(common::trimmed(text, common::kWhiteSpace));
}

std::vector<std::string> SplitLines(std::string_view text, std::size_t maxLineChars)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Only one '\r' before the '\n' is dropped, so "x\r\r\n" keeps "x\r".
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line.substr(0, maxLineChars));
        // When the text ends in "\n", pos reaches its size and the loop stops, so "a\nb\n" gives
        // two lines, not three; empty text gives no lines.
        pos = end + 1;
    }
    return lines;
}

std::string WithTrailingSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::string FormatItemLine(std::string_view text, bool fileForm)
{
    if (!fileForm)
        return std::string(text);
    const std::size_t tab = text.find('\t');
    if (tab == std::string_view::npos || tab == 0)
        return std::string(text);
    // All tabs after the label are skipped: "name\t\t1.0" gives " name" padded to 32 columns, then
    // " 1.0".
    std::size_t valueStart = tab;
    while (valueStart < text.size() && text[valueStart] == '\t')
        ++valueStart;
    return " " + leftColumn(text.substr(0, tab), 32) + " " + std::string(text.substr(valueStart));
}

std::string FormatNumber(std::string_view digits, int width)
{
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes before each digit that leaves a multiple of three after it: for "1234567"
        // (n 7) that is at i 1 and i 4, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    // "1,234" at width 8 gets three leading blanks; at width 3 or 20 it stays as is.
    if (width >= 1 && width <= 13 && grouped.size() < static_cast<std::size_t>(width))
        grouped.insert(0, static_cast<std::size_t>(width) - grouped.size(), ' ');
    return grouped;
}

std::string FormatNumber(std::uint64_t value, int width)
{
    return FormatNumber(std::to_string(value), width);
}

std::string AbbreviateText(std::string_view text, int width)
{
    // A negative width counts as 0, so only an empty text comes back unchanged.
    if (text.size() <= static_cast<std::size_t>(std::max(width, 0)))
        return std::string(text);

    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t blank = text.find(' ', start);
        // Words split at single blanks; a run of blanks gives empty words, each still counting one
        // character in the total below.
        words.push_back(Trim(text.substr(
            start, blank == std::string_view::npos ? std::string_view::npos : blank - start)));
        if (blank == std::string_view::npos)
            break;
        start = blank + 1;
    }

    if (words.size() == 1) {
        // Width 15 keeps 5 at each end: "abcdefghijklmnopqrstu" becomes "abcde ... qrstu"; a width
        // of 5 or less keeps nothing but " ... ".
        const std::size_t keep = width > 5 ? static_cast<std::size_t>((width - 5) / 2) : 0;
        return std::string(text.substr(0, keep)) + " ... " +
               std::string(text.substr(text.size() - keep));
    }

    long total = 0;
    for (const std::string& w : words)
        total += static_cast<long>(w.size()) + 1;
    // Four characters are kept free for the "... " that replaces the removed words.
    const long limit = width - 4;
    const std::size_t mid = words.size() / 2;
    std::size_t first = mid;  // removed range [first, last]
    std::size_t last = mid;
    // The middle word is dropped even when the rest would already fit.
    if (total > limit) {
        total -= static_cast<long>(words[mid].size()) + 1;
        bool takeLeft = true;
        // Words are taken alternately left then right of the gap, from one side only once the
        // other is used up. "aa bb cc dd ee" at width 12: total 15, limit 8; dropping "cc" leaves
        // 12, "bb" 9, "dd" 6, giving "aa ... ee".
        while (total > limit && (first > 0 || last + 1 < words.size())) {
            if ((takeLeft && first > 0) || last + 1 >= words.size()) {
                --first;
                total -= static_cast<long>(words[first].size()) + 1;
            } else {
                ++last;
                total -= static_cast<long>(words[last].size()) + 1;
            }
            takeLeft = !takeLeft;
        }
    }

    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i == first)
            out += "... ";
        if (i >= first && i <= last)
            continue;
        out += words[i] + " ";
    }
    // Trim removes the blank left after the last kept word.
    return Trim(out);
}

std::string LongToString(std::int64_t value)
{
    return std::to_string(value);
}

std::string GetToken(std::string_view text, int index, std::string_view delimiters)
{
    // Tokens count from 1, so 0 or a negative index gives an empty string.
    if (index <= 0)
        return {};
    int current = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Leading and repeated delimiters are skipped: token 1 of "..1..2" is "1".
        pos = text.find_first_not_of(delimiters, pos);
        if (pos == std::string_view::npos)
            break;
        std::size_t end = text.find_first_of(delimiters, pos);
        if (end == std::string_view::npos)
            end = text.size();
        if (++current == index)
            return std::string(text.substr(pos, end - pos));
        pos = end;
    }
    return {};
}

bool PathExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

namespace {

// A version part as the comparison sees it: its leading decimal digits, low 16 bits.
std::uint32_t versionPart(std::string_view text, int index)
{
    // The value is kept modulo 65536 while digits are read: "70000" gives 4464, "12abc" gives 12,
    // "-1" gives 0xFFFF and "-0" gives 0.
    const std::string token = GetToken(text, index, ".");
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) {
        negative = token[i] == '-';
        ++i;
    }
    std::uint32_t value = 0;
    for (; i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])); ++i)
        value = (value * 10 + static_cast<std::uint32_t>(token[i] - '0')) & 0xFFFFu;
    if (negative)
        value = (0x10000u - value) & 0xFFFFu;
    return value;
}

}  // namespace

int CompareVersions(std::string_view first, std::string_view second)
{
    for (int step = 0; step < 2; ++step) {
        const std::uint32_t a =
            versionPart(first, 2 * step + 1) << 16 | versionPart(first, 2 * step + 2);
        const std::uint32_t b =
            versionPart(second, 2 * step + 1) << 16 | versionPart(second, 2 * step + 2);
        if (b < a)
            return 1;
        if (b > a)
            return 2;
    }
    return 3;
}

bool IsTrueTypeFile(std::string_view name)
{
    // No dot is required: "font.TTF" and "xttf" both match.
    return common::endsWithNoCase(name, "ttf");
}

std::string FormatUptime(std::int64_t seconds)
{
    // 90061 seconds give 25 hours, 1 minute and 1 second; only the hours and minutes are shown, as
    // "25:01".
    if (seconds <= 0)
        return "0";
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = (seconds - hours * 3600) / 60;
    const std::int64_t rest = seconds - hours * 3600 - minutes * 60;
    auto part = [](std::int64_t v) {
        std::string s = LongToString(v);
        // A single digit gains a leading "0"; any length other than two does too, so 123 hours
        // reads "0123".
        return s.size() == 2 ? s : "0" + s;
    };
    std::string out = part(hours) + ":" + part(minutes);
    if (seconds < 60)
        out += ":" + part(rest);
    return out;
}

bool ReadSmallFile(const std::string& path, std::uint64_t maxBytes, std::string* out)
{
    // out is emptied first so every failure leaves it empty.
    out->clear();
    // O_NONBLOCK keeps a FIFO from stalling the open; it is refused below anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // The size is checked before reading; the loop checks again because the file can grow while it
    // is read.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<std::uint64_t>(st.st_size) <= maxBytes;
    if (ok) {
        char buffer[65536];
        while (true) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            if (out->size() + static_cast<std::size_t>(n) > maxBytes) {
                ok = false;  // grew while being read
                break;
            }
            out->append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (!ok)
        out->clear();
    return ok;
}

std::string GetFileContents(const std::string& path, std::string_view label)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st {};
    std::string bytes;
    bool cut = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[65536];
        while (bytes.size() < kMaxFileBlockBytes) {
            // want never lets the total pass the limit, so a longer file stops exactly at
            // kMaxFileBlockBytes.
            const std::size_t want =
                std::min<std::size_t>(sizeof buffer, kMaxFileBlockBytes - bytes.size());
            const ssize_t n = ::read(fd, buffer, want);
            if (n <= 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        char probe = 0;
        // One more byte is read to tell a file exactly at the limit from a longer one; only the
        // longer one gets the note.
        cut = bytes.size() >= kMaxFileBlockBytes && ::read(fd, &probe, 1) == 1;
    }
    ::close(fd);
    // An empty file, or a path that is not a regular file, gives no block at all, not even the
    // path line.
    if (bytes.empty())
        return {};
    // The block starts with "\r\n", so it is set off from the text before it by a line break.
    std::string block = "\r\n [" + path + "]";
    block += label.empty() ? std::string("\r\n") : " " + std::string(label) + "\r\n";
    block += bytes;
    block += "\r\n";
    if (cut)
        block += " [The file is longer; only its first " + FormatNumber(kMaxFileBlockBytes) +
                 " bytes are shown.]\r\n";
    return block;
}

std::string GetFileContentsSection(const std::string& path)
{
    return GetFileContents(path, {});
}

}  // namespace qvnsys
