#include "dnmc/estate/statetablefile.h"

#include "common/atomicfile.h"
#include "dnmc/case/programerror.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dnmc {

namespace {

[[noreturn]] void badContent(const std::string& why) {
    throw ProgramError(RunTimeError::BadFileContent, why);
}

[[noreturn]] void accessFailed(const std::string& what, int error) {
    throw ProgramError(RunTimeError::FileAccess, what + " (" + std::strerror(error) + ")");
}

// The characters of Windows-1252's bytes 0x80 to 0x9F; 0 marks a byte without one.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next character of UTF-8 text at `i`, which moves past it; false for a malformed or
// overlong sequence.
bool nextUtf8(std::string_view text, std::size_t& i, char32_t& c) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    if (lead < 0x80) {
        c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        c = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        c = lead & 0x0F;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        c = lead & 0x07;
        extra = 3;
    } else {
        return false;
    }
    if (i + static_cast<std::size_t>(extra) >= text.size() && extra > 0) {
        return false;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return false;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

// Whether a byte may stand in a table file: text of Windows-1252 with tabs and line ends.
bool isTextByte(unsigned char b) {
    if (b < 0x20) {
        return b == '\t' || b == '\r' || b == '\n';
    }
    if (b == 0x7F) {
        return false;
    }
    return b < 0x80 || b > 0x9F || kHighControls[b - 0x80] != 0;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Reads the fields of the file's bytes, checked to be text, in file order.
class FieldReader {
public:
    explicit FieldReader(std::string_view bytes) : m_bytes(bytes) {}

    std::vector<std::string> fields() {
        std::vector<std::string> fields;
        while (m_pos < m_bytes.size()) {
            skipBlanks();
            if (m_pos >= m_bytes.size()) {
                break;
            }
            if (isLineEnd(m_bytes[m_pos])) {
                endLine(); // a line of blanks or nothing holds no field
                continue;
            }
            // The fields of one line: commas separate them, the line end ends the last.
            for (;;) {
                fields.push_back(field());
                if (fields.size() > 3 * kStateTableFileMaxRows) {
                    badContent("it holds more than " + std::to_string(kStateTableFileMaxRows) +
                               " rows");
                }
                if (m_pos < m_bytes.size() && m_bytes[m_pos] == ',') {
                    ++m_pos;
                    continue;
                }
                if (m_pos < m_bytes.size()) {
                    endLine();
                }
                break;
            }
        }
        return fields;
    }

private:
    void skipBlanks() {
        while (m_pos < m_bytes.size() && isBlank(m_bytes[m_pos])) {
            ++m_pos;
        }
    }

    // Moves past the line end at m_pos: CR LF, LF or a lone CR.
    void endLine() {
        if (m_bytes[m_pos] == '\r' && m_pos + 1 < m_bytes.size() && m_bytes[m_pos + 1] == '\n') {
            ++m_pos;
        }
        ++m_pos;
        ++m_line;
    }

    std::string field() {
        skipBlanks();
        if (m_pos < m_bytes.size() && m_bytes[m_pos] == '"') {
            return quotedField();
        }
        // An unquoted field runs to the next comma or line end, without its outer blanks.
        const std::size_t start = m_pos;
        while (m_pos < m_bytes.size() && m_bytes[m_pos] != ',' && !isLineEnd(m_bytes[m_pos])) {
            ++m_pos;
        }
        std::size_t end = m_pos;
        while (end > start && isBlank(m_bytes[end - 1])) {
            --end;
        }
        return decoded(m_bytes.substr(start, end - start));
    }

    // A field in double quotes: everything up to the closing quote, line breaks included; two
    // double quotes in a row stand for one.
    std::string quotedField() {
        const int firstLine = m_line;
        std::string raw;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_bytes.size()) {
                badContent("the quoted field that begins on line " + std::to_string(firstLine) +
                           " has no closing quote");
            }
            const char c = m_bytes[m_pos++];
            if (c == '"') {
                if (m_pos < m_bytes.size() && m_bytes[m_pos] == '"') {
                    raw += '"';
                    ++m_pos;
                    continue;
                }
                break;
            }
            if (c == '\n' || (c == '\r' && (m_pos >= m_bytes.size() || m_bytes[m_pos] != '\n'))) {
                ++m_line;
            }
            raw += c;
        }
        skipBlanks();
        if (m_pos < m_bytes.size() && m_bytes[m_pos] != ',' && !isLineEnd(m_bytes[m_pos])) {
            badContent("line " + std::to_string(m_line) + " has text after a closing quote");
        }
        return decoded(raw);
    }

    static std::string decoded(std::string_view raw) {
        std::string text;
        DecodeWindows1252(raw, text); // every byte was checked to be text before
        return text;
    }

    std::string_view m_bytes;
    std::size_t m_pos = 0;
    int m_line = 1;
};

// A UTF-8 byte order mark, which an editor may put at the start of a file it saves.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Refuses bytes that no table file holds, and lines longer than the bound; the text starts at
// `first` (after a byte order mark), and a fault names its byte as the file counts them.
void checkBytes(std::string_view bytes, std::size_t first) {
    std::size_t lineStart = first;
    int line = 1;
    for (std::size_t i = first; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (!isTextByte(b)) {
            badContent("it is not a table file: byte " + std::to_string(i + 1) + " is not text");
        }
        if (b == '\n' || (b == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
            lineStart = i + 1;
            ++line;
        } else if (b != '\r' && i - lineStart >= kStateTableFileMaxLineBytes) {
            badContent("line " + std::to_string(line) + " is longer than " +
                       std::to_string(kStateTableFileMaxLineBytes) + " characters");
        }
    }
}

std::string quotedBytes(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

} // namespace

bool DecodeWindows1252(std::string_view bytes, std::string& out) {
    out.clear();
    out.reserve(bytes.size());
    for (char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b >= 0x80 && b <= 0x9F) {
            const char32_t c = kHighControls[b - 0x80];
            if (c == 0) {
                return false;
            }
            appendUtf8(out, c);
        } else {
            appendUtf8(out, b);
        }
    }
    return true;
}

bool EncodeWindows1252(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        if (!nextUtf8(text, i, c)) {
            return false;
        }
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            if (!isTextByte(static_cast<unsigned char>(c))) {
                return false; // a control character, which a reader takes for binary data
            }
            out += static_cast<char>(c);
            continue;
        }
        std::size_t k = 0;
        while (k < kHighControls.size() && kHighControls[k] != c) {
            ++k;
        }
        if (k == kHighControls.size()) {
            return false;
        }
        out += static_cast<char>(0x80 + k);
    }
    return true;
}

std::vector<StateTableRow> ParseStateTableFile(std::string_view bytes) {
    const std::size_t first = bytes.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    checkBytes(bytes, first);
    const std::vector<std::string> fields = FieldReader(bytes.substr(first)).fields();
    if (fields.empty()) {
        badContent("it holds no table rows");
    }
    if (fields.size() % 3 != 0) {
        badContent("it ends inside a row: its last row has " + std::to_string(fields.size() % 3) +
                   " of the three fields");
    }
    std::vector<StateTableRow> rows(fields.size() / 3);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        rows[i / 3][i % 3] = fields[i];
    }
    return rows;
}

std::string FormatStateTableFile(const std::vector<StateTableRow>& rows) {
    std::string out;
    std::string bytes;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (!EncodeWindows1252(rows[r][c], bytes)) {
                badContent("row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1) +
                           " holds a character that a table file cannot hold");
            }
            out += quotedBytes(bytes);
            out += c < 2 ? "," : "\r\n";
        }
    }
    return out;
}

std::vector<StateTableRow> ReadStateTableFile(const std::filesystem::path& path) {
    // Not blocking on a pipe or device: only an ordinary file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        accessFailed("it cannot be opened", errno);
    }
    std::string bytes;
    int error = 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        badContent("it is not an ordinary file");
    } else if (static_cast<std::size_t>(info.st_size) > kStateTableFileMaxBytes) {
        ::close(fd);
        badContent("it is larger than a table file can be (" +
                   std::to_string(kStateTableFileMaxBytes) + " bytes)");
    } else {
        // Read at most one byte past the bound, in case the file grows meanwhile.
        char buffer[16384];
        while (bytes.size() <= kStateTableFileMaxBytes) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                error = errno;
                break;
            }
            if (got == 0) {
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    if (error != 0) {
        accessFailed("it cannot be read", error);
    }
    if (bytes.size() > kStateTableFileMaxBytes) {
        badContent("it is larger than a table file can be (" +
                   std::to_string(kStateTableFileMaxBytes) + " bytes)");
    }
    return ParseStateTableFile(bytes);
}

void WriteStateTableFile(const std::filesystem::path& path,
                         const std::vector<StateTableRow>& rows) {
    const std::string content = FormatStateTableFile(rows);
    const common::WriteResult result = common::writeFileAtomically(path, content);
    if (!result.ok()) {
        accessFailed(std::string(common::describe(result.step)) + " failed", result.error);
    }
}

} // namespace dnmc
