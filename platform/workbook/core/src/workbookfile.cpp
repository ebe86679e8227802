// The workbook file format: which reader a file's bytes go to (a workbook file by its header
// line, else plain text), the header line with the size and checksum of the payload, a file
// read whole within the size limit, and a document written. workbookfile_parts.h lists the
// files that do the rest.
#include "workbookfile_parts.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wb {

using namespace fileformat;

namespace {

constexpr std::size_t kMaxHeaderLine = 64;

// The CRC-32C (Castagnoli) tables, eight for eight bytes a step.
struct CrcTables {
    std::uint32_t t[8][256];
};

constexpr CrcTables makeCrcTables() {
    CrcTables tables{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
        tables.t[0][i] = c;
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
        for (int k = 1; k < 8; ++k)
            tables.t[k][i] = (tables.t[k - 1][i] >> 8) ^ tables.t[0][tables.t[k - 1][i] & 0xFF];
    }
    return tables;
}

constexpr CrcTables kCrc = makeCrcTables();

std::uint32_t load32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool isDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isChecksum(std::string_view text) {
    return text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string checksumText(std::uint32_t crc) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i, crc >>= 4)
        text[static_cast<std::size_t>(i)] = kHex[crc & 0xF];
    return text;
}

// The fields of the header line after the magic, from version 2 on: "<version> <size>
// <checksum>"; empty fields when the line does not have that shape.
struct HeaderFields {
    std::string_view version, size, checksum;
};

HeaderFields headerFields(std::string_view fields) {
    const std::size_t first = fields.find(' ');
    const std::size_t second = fields.find(' ', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos)
        return {};
    HeaderFields f{fields.substr(0, first), fields.substr(first + 1, second - first - 1),
                   fields.substr(second + 1)};
    if (!isDigits(f.version) || !isDigits(f.size) || !isChecksum(f.checksum))
        return {};
    return f;
}

// A file whose first line has the shape of a header line from version 2 on but does not
// begin with the magic: a workbook file whose first bytes were damaged. (Every payload holds
// control characters, so such a file is never plain text.)
bool hasDamagedMagic(std::string_view bytes) {
    const std::size_t eol = bytes.substr(0, kMaxHeaderLine + 1).find('\n');
    if (eol == std::string_view::npos || eol <= kWorkbookMagic.size() ||
        bytes[kWorkbookMagic.size() - 1] != ' ') {
        return false;
    }
    return !headerFields(bytes.substr(kWorkbookMagic.size(), eol - kWorkbookMagic.size()))
                .version.empty() &&
           !isPlainText(bytes);
}

// The version a header gives; a number too large for an int is a later version too.
int versionOf(std::string_view digits) {
    int version = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
    if (ec == std::errc::result_out_of_range && isDigits(digits))
        return std::numeric_limits<int>::max();
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
        version < 1) {
        damaged("the header line does not end in a format version number");
    }
    return version;
}

[[noreturn]] void laterVersion(std::string_view digits) {
    throw Damage{ErrorNumber::FileVersion,
                 "the file has format version " + std::string(digits.substr(0, 12)) +
                     ", written by a later program; this one reads up to version " +
                     std::to_string(kWorkbookFormatVersion)};
}

// The payload of a workbook file whose header line is sound and whose data is whole.
std::string_view checkedPayload(std::string_view bytes) {
    const std::size_t eol = bytes.substr(0, kMaxHeaderLine + 1).find('\n');
    if (eol == std::string_view::npos)
        damaged("the header line \"DUNMARROW-WORKBOOK <version>\" is not complete");
    const std::string_view line = bytes.substr(kWorkbookMagic.size(), eol - kWorkbookMagic.size());
    const std::string_view payload = bytes.substr(eol + 1);
    if (line.find(' ') == std::string_view::npos) {
        // Version 1: the version alone, its payload unchecked.
        std::string_view digits = line;
        if (!digits.empty() && digits.back() == '\r')
            digits.remove_suffix(1);
        const int version = versionOf(digits);
        if (version > kWorkbookFormatVersion)
            laterVersion(digits);
        if (version != 1)
            damaged("the header line lacks the size and checksum of the data");
        return payload;
    }
    // From version 2 on every header line has this shape, so the integrity of a later
    // version's file is checked before it is told apart from a damaged one.
    const HeaderFields fields = headerFields(line);
    if (fields.version.empty())
        damaged("the header line \"DUNMARROW-WORKBOOK <version> <size> <checksum>\" is damaged");
    const int version = versionOf(fields.version);
    if (version < 2)
        damaged("the header line of a version 1 file holds more than its version");
    std::uint64_t size = 0;
    const auto [end, ec] =
        std::from_chars(fields.size.data(), fields.size.data() + fields.size.size(), size);
    if (ec != std::errc() || size != payload.size()) {
        const std::string given = std::string(fields.size.substr(0, 12));
        if (ec == std::errc() && size > payload.size()) {
            damaged("the data ends too early: the header line gives " + given + " bytes, " +
                    std::to_string(payload.size()) + " are there (the file is truncated)");
        }
        damaged("the data has " + std::to_string(payload.size()) +
                " bytes, the header line gives " + given);
    }
    const std::size_t checksumAt = static_cast<std::size_t>(fields.checksum.data() - bytes.data());
    if (checksumText(crc32c(payload, crc32c(bytes.substr(0, checksumAt)))) != fields.checksum)
        damaged("the checksum does not match: the file was changed after it was written");
    if (version > kWorkbookFormatVersion)
        laterVersion(fields.version);
    return payload;
}

} // namespace

namespace {

std::uint32_t crc32cByTables(const unsigned char* p, std::size_t n, std::uint32_t crc) {
    const auto& t = kCrc.t;
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t lo = load32(p) ^ crc;
        const std::uint32_t hi = load32(p + 4);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    for (; n > 0; --n, ++p)
        crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The processor's own CRC-32C instruction (SSE 4.2), eight bytes at a time: several times
// quicker than the tables.
__attribute__((target("sse4.2"))) std::uint32_t
crc32cByInstruction(const unsigned char* p, std::size_t n, std::uint32_t crc) {
    std::uint64_t c = crc;
    for (; n >= 8; n -= 8, p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        c = __builtin_ia32_crc32di(c, word);
    }
    for (; n > 0; --n, ++p)
        c = __builtin_ia32_crc32qi(static_cast<std::uint32_t>(c), *p);
    return static_cast<std::uint32_t>(c);
}

const bool kHasCrcInstruction = __builtin_cpu_supports("sse4.2");
#endif

} // namespace

std::uint32_t fileformat::crc32c(std::string_view bytes, std::uint32_t crc, bool tablesOnly) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (kHasCrcInstruction && !tablesOnly)
        return ~crc32cByInstruction(p, bytes.size(), ~crc);
#else
    (void)tablesOnly;
#endif
    return ~crc32cByTables(p, bytes.size(), ~crc);
}

WorkbookFile decodeWorkbookFile(std::string_view bytes) {
    if (bytes.empty())
        throw WorkbookError(ErrorNumber::EmptyFile, "The workbook file is empty");
    try {
        if (bytes.size() > kMaxWorkbookFileSize) {
            throw Damage{ErrorNumber::FileTooLarge, "the file has " + std::to_string(bytes.size()) +
                                                        " bytes, more than the limit of " +
                                                        std::to_string(kMaxWorkbookFileSize)};
        }
        const std::string_view word = kWorkbookMagic.substr(0, kWorkbookMagic.size() - 1);
        if (bytes.size() < kWorkbookMagic.size() && kWorkbookMagic.starts_with(bytes))
            damaged("the file ends within its header line (it is truncated)");
        if (bytes.starts_with(word)) {
            if (!bytes.starts_with(kWorkbookMagic))
                damaged("the header line \"DUNMARROW-WORKBOOK <version>\" is damaged");
            PayloadParts parts = readPayload(checkedPayload(bytes));
            return {decodePayload(parts), kFileTypeWorkbook};
        }
        if (hasDamagedMagic(bytes))
            damaged("the header line does not begin with \"DUNMARROW-WORKBOOK\"");
        if (isPlainText(bytes))
            return {decodeTabText(bytes), kFileTypeTabText};
    } catch (const Damage& d) {
        std::string prefix =
            d.number == ErrorNumber::FileVersion    ? "The workbook file cannot be read: "
            : d.number == ErrorNumber::FileTooLarge ? "The workbook file is too large: "
                                                    : "The workbook file is damaged: ";
        throw WorkbookError(d.number, prefix + d.what);
    }
    throw WorkbookError(ErrorNumber::FileNotWorkbook,
                        "The file is not a workbook file: it does not begin with "
                        "\"DUNMARROW-WORKBOOK\" and is not plain text");
}

std::string encodeWorkbookFile(const WorkbookDocument& document) {
    if (auto broken = validateDocument(document)) {
        throw WorkbookError(ErrorNumber::DocumentInvalid,
                            "The workbook cannot be written: " + *broken);
    }
    std::string payload;
    // A generous guess of the size, so that the payload is not copied while it grows.
    std::size_t cells = 0;
    for (const SheetRecord& sheet : document.sheets)
        cells += sheet.cells.size();
    payload.reserve(1024 * (document.sheets.size() + document.formats.size()) +
                    32 * (cells + document.names.size()));
    encodePayload(document, payload);
    std::string out(kWorkbookMagic);
    out += std::to_string(kWorkbookFormatVersion);
    out += ' ';
    out += std::to_string(payload.size());
    out += ' ';
    out += checksumText(crc32c(payload, crc32c(out)));
    out += '\n';
    out.reserve(out.size() + payload.size());
    out += payload;
    return out;
}

WorkbookFile readWorkbookFile(const std::filesystem::path& path) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        throw WorkbookError(ErrorNumber::FileOpen,
                            "Cannot open " + quotedPath(path) + ": " + systemError(err));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        throw WorkbookError(ErrorNumber::FileOpen,
                            "Cannot examine " + quotedPath(path) + ": " + systemError(errno));
    }
    if (!S_ISREG(st.st_mode)) {
        throw WorkbookError(ErrorNumber::FileOpen,
                            "Cannot open " + quotedPath(path) + ": not a regular file");
    }
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxWorkbookFileSize) {
        throw WorkbookError(ErrorNumber::FileTooLarge, "The workbook file " + quotedPath(path) +
                                                           " has " + std::to_string(st.st_size) +
                                                           " bytes, more than the limit of " +
                                                           std::to_string(kMaxWorkbookFileSize));
    }
    // Read up to one byte past the limit: the file may grow while it is read.
    std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() > kMaxWorkbookFileSize)
                break;
            bytes.resize(std::min(bytes.size() * 2, kMaxWorkbookFileSize + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw WorkbookError(ErrorNumber::FileOpen,
                                "Cannot read " + quotedPath(path) + ": " + systemError(errno));
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    if (bytes.empty()) {
        throw WorkbookError(ErrorNumber::EmptyFile,
                            "The workbook file " + quotedPath(path) + " is empty");
    }
    try {
        return decodeWorkbookFile(bytes);
    } catch (const WorkbookError& e) {
        // The same error, told with the file it concerns.
        throw WorkbookError(e.number(), quotedPath(path) + ": " + e.description());
    }
}

void writeWorkbookFile(const std::filesystem::path& path, const WorkbookDocument& document,
                       const FileWriteHooks& hooks) {
    const std::string bytes = encodeWorkbookFile(document);
    common::WriteOptions options;
    options.hooks = hooks;
    const common::WriteResult written = common::writeFileAtomically(path, bytes, options);
    if (!written.ok()) {
        throw WorkbookError(ErrorNumber::FileWrite, "Cannot write " + quotedPath(path) + ": " +
                                                        common::describe(written.step) +
                                                        " failed (" + systemError(written.error) +
                                                        "); the previous file is unchanged");
    }
}

} // namespace wb
