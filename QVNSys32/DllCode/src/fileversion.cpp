/*
 * Finds a file's version in the package note of an ELF file and reports basic stat facts of a
 * path. GetFileVersionString first takes GetFileFacts, and only for an existing non-directory
 * calls ReadPackageNoteVersion, whose text NormalizeVersion turns into four dotted numbers. The
 * ELF reader checks the identification bytes and fills an ElfLayout (class and swap first, then
 * readHeader). It then checks the section table and the name table against the file size and scans
 * the section headers for a note section named .note.package. That section's bytes, at most
 * kMaxNoteBytes, go to versionFromNotes, which parses the JSON descriptor of the first FDO note of
 * the wanted type.
 */
#include "fileversion.h"

#include <cctype>
#include <cstring>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "reporttext.h"

namespace qvnsys {

namespace {

// Note type that a record with owner FDO must carry before its descriptor is parsed as JSON.
constexpr std::uint32_t kPackageNoteType = 0xcafe1a7e;
// A matching section larger than this ends the search with no version instead of being read.
constexpr std::uint64_t kMaxNoteBytes = 64 * 1024;
// Upper bound on the section count taken from the header, so the scan reads at most this many
// headers.
constexpr std::uint64_t kMaxSections = 65535;

// Reads exactly `size` bytes at `offset`; false on a short read.
bool readAt(int fd, std::uint64_t offset, void* out, std::size_t size)
{
    auto* p = static_cast<char*>(out);
    while (size > 0) {
        // pread reads at an explicit offset without moving the file position; a partial read loops
        // on the rest, while 0 (end of file) or -1 (error) fails the whole read.
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// The ELF fields the reader needs, in host order whatever the file's class and byte order.
struct ElfLayout {
    bool is64 = false;
    bool swap = false;
    std::uint64_t shoff = 0;
    std::uint64_t shentsize = 0;
    std::uint64_t shnum = 0;
    std::uint64_t shstrndx = 0;
};

struct Section {
    std::uint32_t name = 0;
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// Reverses the bytes of v when swap is set, e.g. a uint16_t 0x0102 becomes 0x0201; otherwise v
// comes back unchanged.
template <typename T> T fix(T v, bool swap)
{
    if (!swap)
        return v;
    T out{};
    auto* src = reinterpret_cast<unsigned char*>(&v);
    auto* dst = reinterpret_cast<unsigned char*>(&out);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        dst[i] = src[sizeof(T) - 1 - i];
    return out;
}

// Reads the ELF header's section-table fields into `elf` (is64 and swap already set).
template <typename Ehdr, typename Shdr> bool readHeader(int fd, ElfLayout* elf)
{
    Ehdr h{};
    if (!readAt(fd, 0, &h, sizeof h))
        return false;
    elf->shoff = fix(h.e_shoff, elf->swap);
    elf->shentsize = fix(h.e_shentsize, elf->swap);
    elf->shnum = fix(h.e_shnum, elf->swap);
    elf->shstrndx = fix(h.e_shstrndx, elf->swap);
    // Each entry is read as sizeof(Shdr) bytes, so a smaller entry size is rejected; a larger one
    // is allowed and used only as the stride between entries.
    return elf->shentsize >= sizeof(Shdr);
}

template <typename Shdr>
bool readSectionAs(int fd, const ElfLayout& elf, std::uint64_t at, Section* s)
{
    Shdr h{};
    if (!readAt(fd, at, &h, sizeof h))
        return false;
    *s = {fix(h.sh_name, elf.swap), fix(h.sh_type, elf.swap), fix(h.sh_offset, elf.swap),
          fix(h.sh_size, elf.swap)};
    return true;
}

bool readSection(int fd, const ElfLayout& elf, std::uint64_t index, Section* s)
{
    // Entry offset, e.g. shoff 4096, shentsize 64 and index 3 give 4288; the caller's checks keep
    // this inside the file for any index below shnum.
    const std::uint64_t at = elf.shoff + index * elf.shentsize;
    return elf.is64 ? readSectionAs<Elf64_Shdr>(fd, elf, at, s)
                    : readSectionAs<Elf32_Shdr>(fd, elf, at, s);
}

// The JSON "version" member of the FDO package note in `bytes`, or empty.
std::string versionFromNotes(const std::vector<unsigned char>& bytes, bool swap)
{
    // Each record is a 12-byte header (name size, descriptor size, type, in the file's byte
    // order), then the name and the descriptor, each padded to a multiple of 4.
    std::size_t pos = 0;
    while (pos + 12 <= bytes.size()) {
        std::uint32_t namesz = 0, descsz = 0, type = 0;
        std::memcpy(&namesz, &bytes[pos], 4);
        std::memcpy(&descsz, &bytes[pos + 4], 4);
        std::memcpy(&type, &bytes[pos + 8], 4);
        namesz = fix(namesz, swap);
        descsz = fix(descsz, swap);
        type = fix(type, swap);
        pos += 12;
        // Padding rounds up to 4: a 4-byte name ends 4 bytes on, a 5-byte name 8 bytes on.
        const std::uint64_t nameEnd = pos + ((std::uint64_t{namesz} + 3) & ~std::uint64_t{3});
        const std::uint64_t descEnd = nameEnd + ((std::uint64_t{descsz} + 3) & ~std::uint64_t{3});
        // The name and the unpadded descriptor must fit; the descriptor's padding may run past the
        // end, which is why pos is clamped below.
        if (nameEnd > bytes.size() || nameEnd + descsz > bytes.size())
            return {};
        // namesz 4 counts the terminating NUL, so the 4 compared bytes are the owner text and its
        // NUL.
        const bool fdo = namesz == 4 && std::memcmp(&bytes[pos], "FDO", 4) == 0;
        if (fdo && type == kPackageNoteType) {
            std::string json(reinterpret_cast<const char*>(&bytes[nameEnd]), descsz);
            // The descriptor may be NUL-padded, so the text is cut at the first NUL before
            // parsing.
            json = json.substr(0, json.find('\0'));
            // With exceptions off, bad JSON yields a discarded value whose is_object is false, so
            // it ends in an empty result.
            const auto doc = nlohmann::json::parse(json, nullptr, false);
            if (doc.is_object()) {
                const auto it = doc.find("version");
                if (it != doc.end() && it->is_string())
                    return it->get<std::string>();
            }
            // The first FDO note of this type decides; later notes are not tried.
            return {};
        }
        pos = static_cast<std::size_t>(std::min<std::uint64_t>(descEnd, bytes.size()));
    }
    return {};
}

}  // namespace

FileFacts GetFileFacts(const std::string& path)
{
    FileFacts facts;
    // Flags 0 follow symbolic links; an empty path or a failed statx leaves found false.
    struct statx sx {};
    if (path.empty() ||
        ::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return facts;
    facts.found = true;
    facts.isDirectory = S_ISDIR(sx.stx_mode);
    facts.size = sx.stx_size;
    // Birth time only when statx reports it in stx_mask; otherwise the modification time.
    facts.created = (sx.stx_mask & STATX_BTIME) ? static_cast<std::time_t>(sx.stx_btime.tv_sec)
                                                : static_cast<std::time_t>(sx.stx_mtime.tv_sec);
    return facts;
}

std::string ReadPackageNoteVersion(const std::string& path)
{
    // O_NONBLOCK keeps the open of a FIFO from blocking before the S_ISREG check rejects it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string version;
    struct stat st {};
    unsigned char ident[EI_NIDENT] = {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readAt(fd, 0, ident, sizeof ident) &&
        std::memcmp(ident, ELFMAG, SELFMAG) == 0 &&
        (ident[EI_CLASS] == ELFCLASS32 || ident[EI_CLASS] == ELFCLASS64) &&
        (ident[EI_DATA] == ELFDATA2LSB || ident[EI_DATA] == ELFDATA2MSB)) {
        const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
        ElfLayout elf;
        elf.is64 = ident[EI_CLASS] == ELFCLASS64;
        // The host is little-endian when the first byte of the value 1 holds 1.
        const bool hostLittle = [] {
            const std::uint16_t one = 1;
            unsigned char b = 0;
            std::memcpy(&b, &one, 1);
            return b == 1;
        }();
        elf.swap = (ident[EI_DATA] == ELFDATA2LSB) != hostLittle;
        bool ok = elf.is64 ? readHeader<Elf64_Ehdr, Elf64_Shdr>(fd, &elf)
                           : readHeader<Elf32_Ehdr, Elf32_Shdr>(fd, &elf);
        // The whole section table must lie inside the file; the subtraction cannot wrap because
        // shoff < fileSize is checked first.
        ok = ok && elf.shnum > 0 && elf.shnum <= kMaxSections && elf.shstrndx < elf.shnum &&
             elf.shoff < fileSize && elf.shnum * elf.shentsize <= fileSize - elf.shoff;
        Section names;
        ok = ok && readSection(fd, elf, elf.shstrndx, &names) && names.offset <= fileSize &&
             names.size <= fileSize - names.offset;
        static constexpr char kWanted[] = ".note.package";
        for (std::uint64_t i = 0; ok && i < elf.shnum && version.empty(); ++i) {
            Section s;
            // The name offset must leave room for the full wanted name with its NUL, 14 bytes, so
            // a longer name such as .note.package.x does not match.
            if (!readSection(fd, elf, i, &s) || s.type != SHT_NOTE || s.name >= names.size ||
                names.size - s.name < sizeof kWanted)
                continue;
            char name[sizeof kWanted] = {};
            if (!readAt(fd, names.offset + s.name, name, sizeof name) ||
                std::memcmp(name, kWanted, sizeof kWanted) != 0)
                continue;
            // The first section with the wanted name ends the scan, whether or not a version came
            // from it.
            if (s.size > kMaxNoteBytes || s.offset > fileSize || s.size > fileSize - s.offset)
                break;
            std::vector<unsigned char> bytes(static_cast<std::size_t>(s.size));
            if (readAt(fd, s.offset, bytes.data(), bytes.size()))
                version = versionFromNotes(bytes, elf.swap);
            break;
        }
    }
    ::close(fd);
    return version;
}

std::string NormalizeVersion(std::string_view version)
{
    // Text that does not start with a digit, such as v1.2, gives empty.
    if (version.empty() || !std::isdigit(static_cast<unsigned char>(version.front())))
        return {};
    std::string out;
    for (int part = 1; part <= 4; ++part) {
        const std::string token = GetToken(version, part, ".");
        std::uint64_t value = 0;
        for (std::size_t i = 0;
             i < token.size() && i < 9 && std::isdigit(static_cast<unsigned char>(token[i])); ++i)
            value = value * 10 + static_cast<std::uint64_t>(token[i] - '0');
        if (part > 1)
            out += '.';
        out += std::to_string(value);
    }
    return out;
}

std::string GetFileVersionString(const std::string& path, FileFacts* facts)
{
    const FileFacts found = GetFileFacts(path);
    // facts is filled even when the file is missing or is a directory.
    if (facts)
        *facts = found;
    if (!found.found || found.isDirectory)
        return {};
    return NormalizeVersion(ReadPackageNoteVersion(path));
}

}  // namespace qvnsys
