// The atomic file write: permissions, symbolic links, targets that are no file, failed steps
// that leave the old file whole, and the temporary files of writes that were killed.
#include "common/atomicfile.h"
#include "common/testing/tempfolder.h"
#include "common/testing/withoutprivileges.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using common::writeFileAtomically;
using common::WriteOptions;
using common::WriteResult;
using common::WriteStep;

namespace {

class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::make_unique<common::testing::TempFolder>("atomicfile");
        m_dir = m_folder->path();
        m_oldUmask = ::umask(022);
    }
    void TearDown() override {
        ::umask(m_oldUmask);
        m_folder.reset();
    }

    fs::path file(const std::string& name) const { return m_dir / name; }

    static void put(const fs::path& path, const std::string& text) {
        common::testing::writeText(path, text);
    }
    static std::string get(const fs::path& path) { return common::testing::readText(path); }
    static mode_t modeOf(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }
    /// The names in the test folder, sorted.
    std::vector<std::string> entries() const { return entriesOf(m_dir); }
    static std::vector<std::string> entriesOf(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<common::testing::TempFolder> m_folder;
    fs::path m_dir;
    mode_t m_oldUmask = 022;
};

/// Makes a socket file at `path`: a file that is neither regular nor a folder, which any user
/// may make.
void makeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path) << path;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

/// A name of the pattern the write uses for its temporary files of `target`.
std::string temporaryName(const std::string& target, const char* digits = "0123456789abcdef") {
    return "." + target.substr(0, 64) + "." + digits + ".tmp";
}

} // namespace

TEST_F(AtomicFile, NewFilesGetTheirModeAndReplacedFilesKeepTheirs) {
    struct Case {
        const char* name;
        int existingMode; // -1: no file yet
        std::optional<mode_t> newFileMode;
        mode_t expected;
    };
    const Case cases[] = {
        {"new file, default mode less the umask", -1, std::nullopt, 0644},
        {"new file, mode given", -1, 0600, 0600},
        {"new file, mode given wider than the umask", -1, 0666, 0666},
        {"replaced file keeps its mode", 0604, std::nullopt, 0604},
        {"replaced file keeps its mode over the one for new files", 0640, 0600, 0640},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path path = file("file" + std::to_string(n++));
        struct stat before {};
        if (c.existingMode >= 0) {
            put(path, "old");
            ::chmod(path.c_str(), static_cast<mode_t>(c.existingMode));
            ASSERT_EQ(::stat(path.c_str(), &before), 0);
        }
        WriteOptions options;
        options.newFileMode = c.newFileMode;
        const WriteResult result = writeFileAtomically(path, "new content", options);
        ASSERT_TRUE(result.ok()) << c.name << ": " << common::describe(result.step) << " "
                                 << std::strerror(result.error);
        EXPECT_EQ(get(path), "new content") << c.name;
        EXPECT_EQ(modeOf(path), c.expected) << c.name;
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // The result names the file written, which now stands at the path: a new file, not
        // the old one written over.
        EXPECT_EQ(result.written.st_ino, after.st_ino) << c.name;
        EXPECT_EQ(result.written.st_size, 11) << c.name;
        if (c.existingMode >= 0) {
            EXPECT_NE(after.st_ino, before.st_ino) << c.name;
        }
    }
    EXPECT_EQ(entries().size(), std::size(cases)) << "a temporary file was left behind";
}

TEST_F(AtomicFile, SymbolicLinksAreFollowedAndKept) {
    fs::create_directory(file("real"));
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link name -> what it holds
        const char* written;                                    // the file that gets the bytes
    };
    const std::string realDir = file("real").string();
    const Case cases[] = {
        {"absolute link to a file", {{"a.dnm", realDir + "/a.dnm"}}, "real/a.dnm"},
        {"relative link", {{"b.dnm", "real/b.dnm"}}, "real/b.dnm"},
        {"chain of links", {{"c.dnm", "c2.dnm"}, {"c2.dnm", "real/c.dnm"}}, "real/c.dnm"},
        {"dangling link into an existing folder", {{"d.dnm", "real/new.dnm"}}, "real/new.dnm"},
        {"dangling relative link from a subfolder",
         {{"real/e.dnm", "../e-target.dnm"}},
         "e-target.dnm"},
    };
    put(file("real/a.dnm"), "old");
    put(file("real/b.dnm"), "old");
    put(file("real/c.dnm"), "old");
    for (const Case& c : cases) {
        for (const auto& [link, content] : c.links) {
            fs::create_symlink(content, file(link));
        }
        const fs::path requested = file(c.links.front().first);
        const WriteResult result = writeFileAtomically(requested, "saved");
        ASSERT_TRUE(result.ok()) << c.name << ": " << std::strerror(result.error);
        EXPECT_EQ(get(file(c.written)), "saved") << c.name;
        for (const auto& link : c.links) {
            EXPECT_TRUE(fs::is_symlink(file(link.first))) << c.name << ": " << link.first;
        }
    }
}

TEST_F(AtomicFile, TargetsItMayNotReplaceAreRefused) {
    fs::create_directory(file("folder.dnm"));
    ASSERT_EQ(::mkfifo(file("pipe.reg").c_str(), 0600), 0);
    // The test's own device node (never one of the system's: a faulty write would replace
    // it), where this user may make one; a socket stands in otherwise.
    const bool device = ::mknod(file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (!device) {
        makeSocket(file("null"));
    }
    fs::create_symlink("null", file("device.reg"));
    makeSocket(file("socket.reg"));
    fs::create_symlink("missing/case.dnm", file("dangling.dnm"));
    fs::create_symlink("loop2.dnm", file("loop1.dnm"));
    fs::create_symlink("loop1.dnm", file("loop2.dnm"));
    struct Case {
        const char* name;
        const char* path;
        WriteStep step;
        int error;
    };
    const Case cases[] = {
        {"a folder", "folder.dnm", WriteStep::CheckTarget, EISDIR},
        {"a named pipe, refused without waiting for a reader", "pipe.reg", WriteStep::CheckTarget,
         EPERM},
        {"a link to a device", "device.reg", WriteStep::CheckTarget, EPERM},
        {"a socket", "socket.reg", WriteStep::CheckTarget, EPERM},
        {"a missing folder", "nowhere/case.dnm", WriteStep::CreateTemporary, ENOENT},
        {"a dangling link into a missing folder", "dangling.dnm", WriteStep::CreateTemporary,
         ENOENT},
        {"a loop of links", "loop1.dnm", WriteStep::FollowLink, ELOOP},
    };
    const std::vector<std::string> before = entries();
    for (const Case& c : cases) {
        const WriteResult result = writeFileAtomically(file(c.path), "x");
        EXPECT_EQ(result.step, c.step) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name << ": " << std::strerror(result.error);
    }
    EXPECT_EQ(entries(), before) << "something was created or replaced";
    EXPECT_TRUE(fs::is_fifo(file("pipe.reg")));
    EXPECT_TRUE(device ? fs::is_character_file(file("null")) : fs::is_socket(file("null")));
    EXPECT_TRUE(fs::is_symlink(file("dangling.dnm")));
}

TEST_F(AtomicFile, ALinkThatAnotherUserPlantedInASharedFolderIsNotFollowed) {
    // A folder like /tmp: everyone may write it, and its sticky bit keeps each one's files.
    fs::create_directory(file("shared"));
    ::chmod(file("shared").c_str(), 01777);
    put(file("mine.dnm"), "mine");
    fs::create_symlink(file("mine.dnm"), file("shared/own.dnm"));
    fs::create_symlink(file("mine.dnm"), file("shared/planted.dnm"));
    if (::lchown(file("shared/planted.dnm").c_str(), 54321, 54321) != 0) {
        GTEST_SKIP() << "only root can give a link to another user";
    }
    const WriteResult planted = writeFileAtomically(file("shared/planted.dnm"), "theirs");
    EXPECT_EQ(planted.step, WriteStep::FollowLink);
    EXPECT_EQ(planted.error, EACCES) << std::strerror(planted.error);
    EXPECT_EQ(get(file("mine.dnm")), "mine");
    ASSERT_TRUE(writeFileAtomically(file("shared/own.dnm"), "saved").ok());
    EXPECT_EQ(get(file("mine.dnm")), "saved") << "a link of this user is followed";
}

TEST_F(AtomicFile, ReadOnlyFilesAndFoldersStayAsTheyAre) {
    put(file("locked.dnm"), "old");
    ::chmod(file("locked.dnm").c_str(), 0444);
    fs::create_directory(file("shelf"));
    put(file("shelf/case.dnm"), "old");
    ::chmod(file("shelf").c_str(), 0555);
    common::testing::runWithoutPrivileges([&] {
        WriteResult result = writeFileAtomically(file("locked.dnm"), "new");
        EXPECT_EQ(result.step, WriteStep::CheckTarget);
        EXPECT_EQ(result.error, EACCES) << std::strerror(result.error);
        result = writeFileAtomically(file("shelf/case.dnm"), "new");
        EXPECT_EQ(result.step, WriteStep::CreateTemporary);
        EXPECT_EQ(result.error, EACCES) << std::strerror(result.error);
    });
    EXPECT_EQ(get(file("locked.dnm")), "old");
    EXPECT_EQ(get(file("shelf/case.dnm")), "old");
    EXPECT_EQ(entries(), (std::vector<std::string>{"locked.dnm", "shelf"}));
    EXPECT_EQ(entriesOf(file("shelf")), std::vector<std::string>{"case.dnm"});
}

TEST_F(AtomicFile, AFailedStepLeavesTheOldFileWholeAndNoTemporaryFile) {
    const std::string content(100'000, 'n');
    struct Case {
        const char* name;
        std::function<void(common::FileWriteHooks&)> fault;
        WriteStep step;
        int error;
    };
    const Case cases[] = {
        {"disk full half-way",
         [](common::FileWriteHooks& h) {
             h.write = [budget = std::size_t{1024}](int fd, const void* data,
                                                    std::size_t size) mutable -> long {
                 if (budget == 0) {
                     errno = ENOSPC;
                     return -1;
                 }
                 const std::size_t n = std::min(size, budget);
                 budget -= n;
                 return ::write(fd, data, n);
             };
         },
         WriteStep::Write, ENOSPC},
        {"a write that writes nothing",
         [](common::FileWriteHooks& h) {
             h.write = [](int, const void*, std::size_t) { return 0L; };
         },
         WriteStep::Write, EIO},
        {"a failed flush",
         [](common::FileWriteHooks& h) {
             h.fsync = [](int) {
                 errno = EIO;
                 return -1;
             };
         },
         WriteStep::Flush, EIO},
        {"permissions that cannot be set",
         [](common::FileWriteHooks& h) {
             h.fchmod = [](int, mode_t) {
                 errno = EPERM;
                 return -1;
             };
         },
         WriteStep::SetMode, EPERM},
    };
    const fs::path path = file("case.dnm");
    put(path, "old");
    for (const Case& c : cases) {
        WriteOptions options;
        c.fault(options.hooks);
        const WriteResult result = writeFileAtomically(path, content, options);
        EXPECT_EQ(result.step, c.step) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name << ": " << std::strerror(result.error);
        EXPECT_EQ(get(path), "old") << c.name;
        EXPECT_EQ(entries(), std::vector<std::string>{"case.dnm"}) << c.name;
    }

    WriteOptions trickle;
    trickle.hooks.write = [](int fd, const void* data, std::size_t size) -> long {
        return ::write(fd, data, std::min<std::size_t>(size, 999));
    };
    ASSERT_TRUE(writeFileAtomically(path, content, trickle).ok());
    EXPECT_EQ(get(path), content) << "short writes are completed";
}

TEST_F(AtomicFile, TemporaryFilesThatNoProcessHoldsAreRemovedByTheNextWrite) {
    const std::string longName = std::string(200, 'L') + ".dnm";
    put(file("case.dnm"), "old");
    // Left over: removed.
    put(file(temporaryName("case.dnm")), "partial");
    put(file(temporaryName(longName, "fedcba9876543210")), "partial");
    // Held open and locked by a writer that is still running: kept.
    put(file(temporaryName("case.dnm", "00000000000000ff")), "in progress");
    const int held = ::open(file(temporaryName("case.dnm", "00000000000000ff")).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Other names: kept.
    const std::vector<std::string> others = {
        temporaryName("case.dnm", "0123456789ABCDEF"), // not the writer's digits
        temporaryName("case.dnm", "0123456789abcde"),  // one digit short
        ".case.dnm.backup.tmp",
        "case.dnm.0123456789abcdef.tmp",
        temporaryName("other.dnm"),
        temporaryName("case.dn"),
    };
    for (const std::string& name : others) {
        put(file(name), "someone else's");
    }
    fs::create_directory(file(temporaryName("case.dnm", "1111111111111111")));
    fs::create_symlink("case.dnm", file(temporaryName("case.dnm", "2222222222222222")));
    ASSERT_EQ(::mkfifo(file(temporaryName("case.dnm", "3333333333333333")).c_str(), 0600), 0);

    ASSERT_TRUE(writeFileAtomically(file("case.dnm"), "new").ok());
    ASSERT_TRUE(writeFileAtomically(file(longName), "new").ok());
    std::vector<std::string> expected = others;
    expected.push_back("case.dnm");
    expected.push_back(longName);
    expected.push_back(temporaryName("case.dnm", "00000000000000ff"));
    expected.push_back(temporaryName("case.dnm", "1111111111111111"));
    expected.push_back(temporaryName("case.dnm", "2222222222222222"));
    expected.push_back(temporaryName("case.dnm", "3333333333333333"));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(get(file("case.dnm")), "new");

    // Once its writer is gone, the next write removes it.
    ::close(held);
    ASSERT_TRUE(writeFileAtomically(file("case.dnm"), "newer").ok());
    EXPECT_FALSE(fs::exists(file(temporaryName("case.dnm", "00000000000000ff"))));
}

TEST_F(AtomicFile, AWriteKilledPartWayIsCleanedUpOnceItsProcessIsGone) {
    const fs::path path = file("case.dnm");
    put(path, "old");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Writes the first part, tells the test, and waits there until it is killed.
        WriteOptions stall;
        stall.hooks.write = [&](int fd, const void* data, std::size_t size) -> long {
            const long n = ::write(fd, data, std::min<std::size_t>(size, 10));
            (void)!::write(ready[1], "x", 1);
            for (;;) {
                ::pause();
            }
            return n;
        };
        writeFileAtomically(path, std::string(1000, 'k'), stall);
        ::_exit(1);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(entries().size(), 2u) << "the stalled write's temporary file";

    // The stalled writer is alive: its file stays.
    ASSERT_TRUE(writeFileAtomically(path, "first").ok());
    EXPECT_EQ(entries().size(), 2u);
    ASSERT_EQ(::kill(writer, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_EQ(entries().size(), 2u) << "nothing cleans up until the next write";

    ASSERT_TRUE(writeFileAtomically(path, "second").ok());
    EXPECT_EQ(entries(), std::vector<std::string>{"case.dnm"});
    EXPECT_EQ(get(path), "second");
}
