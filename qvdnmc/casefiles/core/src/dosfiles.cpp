#include "dnmc/casefiles/dosfiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dnmc {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

bool IsDosDataFile(const std::string& path) {
    // O_NONBLOCK: a pipe named in the dialog must not make the test wait for a writer.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    unsigned char head[kDosSignature.size()];
    std::size_t got = 0;
    while (got < sizeof head) {
        const ssize_t n = ::read(fd.get(), head + got, sizeof head - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return std::memcmp(head, kDosSignature.data(), sizeof head) == 0;
}

void RemoveDosConverterFiles(const std::string& programFolder) {
    // Every name is looked up and removed relative to the folder itself, so a symbolic link
    // among the names is never followed out of it.
    const Descriptor folder(::open(programFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return;
    for (const char* name : kDosConverterFiles) {
        struct stat st {};
        if (::fstatat(folder.get(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            return;
        }
        // Removing an entry needs only the folder's permission on this system, so a read-only
        // file needs no change of its mode first.
        if (::unlinkat(folder.get(), name, 0) != 0)
            return;
    }
}

} // namespace dnmc
