// The workbook file format: which reader a file's bytes go to (a workbook file by its header
// line, else plain text), a file read whole within the size limit, and a document written.
// workbookfile_parts.h lists the files that do the rest.
#include "workbookfile_parts.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wb {

using namespace fileformat;

namespace {

constexpr std::size_t kMaxHeaderLine = 64;

WorkbookDocument decodeWorkbook(std::string_view bytes) {
    const std::size_t eol = bytes.find('\n');
    if (eol == std::string_view::npos || eol > kMaxHeaderLine) {
        damaged("the header line \"DUNMARROW-WORKBOOK <version>\" is not complete");
    }
    std::string_view digits = bytes.substr(kWorkbookMagic.size(), eol - kWorkbookMagic.size());
    if (!digits.empty() && digits.back() == '\r')
        digits.remove_suffix(1);
    int version = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
        version < 1) {
        // An overflowing version is a later one too.
        if (ec == std::errc::result_out_of_range)
            version = std::numeric_limits<int>::max();
        else
            damaged("the header line does not end in a format version number");
    }
    if (version > kWorkbookFormatVersion) {
        throw Damage{ErrorNumber::FileVersion,
                     "the file has format version " + std::string(digits.substr(0, 12)) +
                         ", written by a later program; this one reads up to "
                         "version " +
                         std::to_string(kWorkbookFormatVersion)};
    }
    PayloadParts parts = readPayload(bytes.substr(eol + 1));
    return decodePayload(parts);
}

} // namespace

WorkbookFile decodeWorkbookFile(std::string_view bytes) {
    if (bytes.empty())
        throw WorkbookError(ErrorNumber::EmptyFile, "The workbook file is empty");
    try {
        if (bytes.size() > kMaxWorkbookFileSize) {
            throw Damage{ErrorNumber::FileTooLarge, "the file has " + std::to_string(bytes.size()) +
                                                        " bytes, more than the limit of " +
                                                        std::to_string(kMaxWorkbookFileSize)};
        }
        if (bytes.substr(0, kWorkbookMagic.size() - 1) ==
            kWorkbookMagic.substr(0, kWorkbookMagic.size() - 1)) {
            if (bytes.substr(0, kWorkbookMagic.size()) != kWorkbookMagic) {
                damaged("the header line \"DUNMARROW-WORKBOOK <version>\" is damaged");
            }
            return {decodeWorkbook(bytes), kFileTypeWorkbook};
        }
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
    std::string out(kWorkbookMagic);
    out += std::to_string(kWorkbookFormatVersion);
    out += '\n';
    // A generous guess of the size, so that the payload is not copied while it grows.
    std::size_t cells = 0;
    for (const SheetRecord& sheet : document.sheets)
        cells += sheet.cells.size();
    out.reserve(out.size() + 1024 * (document.sheets.size() + document.formats.size()) +
                32 * (cells + document.names.size()));
    encodePayload(document, out);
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
