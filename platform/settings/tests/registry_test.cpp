// The registry-shaped calls over the hive files.
#include "common/testing/memorylimit.h"
#include "common/testing/withoutprivileges.h"
#include "settingsfixture.h"

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace settings;

namespace {

// Tests for the settings store's registry-style calls (create, open, query, set, enumerate,
// delete, close) working on per-hive text files under a fresh root from SettingsFixture. Most
// tests write through a key handle, call resetForTests so the store drops what it holds in memory,
// then check both what the calls return and the text left in the hive file. The hive files and the
// store's in-memory state are the only state shared between calls, so the order of writes, resets
// and reads within a test matters. Further cases cover access rights, failed and partial writes,
// damaged or unusual files in a hive's place, the size limit, two processes saving one hive,
// links, and temporary files left by a killed save.
const char* const kAppKey = "Software\\QVN\\Dunmarrow";

/// The start-up pattern the program uses: create the key, write a default only where the
/// value is missing (status 2), close.
void ensureDefault(const std::string& path, const std::string& name, const std::string& value) {
    HKey key = 0;
    ASSERT_EQ(createKey(HKEY_CURRENT_USER, path, kKeyAllAccess, &key), kSuccess);
    std::uint32_t type = 0;
    // Passing null data and size pointers only asks whether the value exists. Only kFileNotFound
    // leads to a write, so any other status leaves what is stored alone, including a value stored
    // with another type.
    if (queryValue(key, name, &type, nullptr, nullptr) == kFileNotFound) {
        EXPECT_EQ(setString(key, name, value), kSuccess);
    }
    closeKey(key);
}

// Returns "<no key>" when the key cannot be opened. The status of queryString is ignored, so the
// result stays "<no value>" unless queryString fills it. The damaged-hive test expects that marker
// for a value it could not read.
std::string readString(HKey hive, const std::string& path, const std::string& name) {
    HKey key = 0;
    if (openKey(hive, path, kKeyRead, &key) != kSuccess) {
        return "<no key>";
    }
    std::string value = "<no value>";
    queryString(key, name, &value);
    closeKey(key);
    return value;
}

/// The size limit the tests of the limit set, in place of the store's 64 MiB: every check
/// of the store reads the one limit, and texts that reach this one are quick to make.
constexpr std::size_t kTestLimit = 256u << 10;

std::vector<std::string> subkeys(HKey key) {
    std::vector<std::string> names;
    std::string name;
    // Indices run up from zero until the first status other than kSuccess. Any error, not only
    // kNoMoreItems, ends the list without being reported, and the same string is reused for each
    // name.
    for (std::uint32_t i = 0; enumKey(key, i, &name) == kSuccess; ++i) {
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> valueNames(HKey key) {
    std::vector<std::string> names;
    std::string name;
    // Type and data are not requested, so only the names are collected, in the store's order.
    for (std::uint32_t i = 0; enumValue(key, i, &name, nullptr, nullptr) == kSuccess; ++i) {
        names.push_back(name);
    }
    return names;
}

} // namespace

using Registry = SettingsFixture;

// A second pair of ensureDefault calls after a reset must leave the user's Height alone and still
// find WindowState.
TEST_F(Registry, DefaultsAreWrittenOnceAndLaterValuesKept) {
    const std::string placement = std::string(kAppKey) + "\\Initial Window Size";
    ensureDefault(placement, "Height", "500");
    ensureDefault(placement, "WindowState", "2");
    EXPECT_EQ(readString(HKEY_CURRENT_USER, placement, "Height"), "500");

    // A later run (the store reads the file anew) finds a user's value and keeps it.
    HKey key = 0;
    ASSERT_EQ(openKey(HKEY_CURRENT_USER, placement, kKeyAllAccess, &key), kSuccess);
    ASSERT_EQ(setString(key, "Height", "533.3333"), kSuccess);
    closeKey(key);
    // Dropping the in-memory state here means the second round of ensureDefault sees only what the
    // file holds.
    resetForTests();
    ensureDefault(placement, "Height", "500");
    ensureDefault(placement, "WindowState", "2");
    EXPECT_EQ(readString(HKEY_CURRENT_USER, placement, "Height"), "533.3333");
    EXPECT_EQ(readString(HKEY_CURRENT_USER, placement, "WindowState"), "2");

    std::string text = readText(hiveFile("HKEY_CURRENT_USER"));
    // rfind with a start position of 0 can only match at the very beginning, so this checks that
    // the header is the file's first line.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
    // Values are written under a bracketed line holding the full key path, in the order they were
    // first set: Height before WindowState.
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\QVN\\Dunmarrow\\Initial Window Size]\n"
                        "\"Height\"=\"533.3333\"\n\"WindowState\"=\"2\"\n"),
              std::string::npos)
        << text;
}

TEST_F(Registry, ValuesRoundTripThroughTheFile) {
    HKey key = 0;
    bool created = false;
    ASSERT_EQ(createKey(HKEY_LOCAL_MACHINE, "Software\\QVN\\Dunmarrow\\InstallDefaults",
                        kKeyAllAccess, &key, &created),
              kSuccess);
    // The root is fresh, so the key did not exist yet.
    EXPECT_TRUE(created);
    const std::uint8_t blob[] = {0, 1, 2, 254, 255};
    const char multi[] = "C:\\a\0D:\\b\0"; // two strings and the closing zero
    // The quotes and backslashes must survive the file's escaping and come back unchanged.
    EXPECT_EQ(setString(key, "RegisteredUser", "Ann \"Q\" Brown\\Ltd"), kSuccess);
    // An empty name stores the key's unnamed value.
    EXPECT_EQ(setString(key, "", "unnamed"), kSuccess);
    EXPECT_EQ(setDword(key, "WindowState", 0xFFFFFFFEu), kSuccess);
    EXPECT_EQ(setValue(key, "Blob", kRegBinary, blob, sizeof blob), kSuccess);
    EXPECT_EQ(setValue(key, "Paths", kRegMultiSz, reinterpret_cast<const std::uint8_t*>(multi),
                       sizeof multi),
              kSuccess);
    closeKey(key);
    resetForTests();

    // The path is spelled in different case and opened with read rights only. Finding the existing
    // key, with created false, shows that key names are matched without regard to case.
    ASSERT_EQ(createKey(HKEY_LOCAL_MACHINE, "software\\qvn\\DUNMARROW\\installdefaults", kKeyRead,
                        &key, &created),
              kSuccess);
    EXPECT_FALSE(created);
    std::string text;
    // Value names are matched without regard to case as well.
    EXPECT_EQ(queryString(key, "registereduser", &text), kSuccess);
    EXPECT_EQ(text, "Ann \"Q\" Brown\\Ltd");
    EXPECT_EQ(queryString(key, "", &text), kSuccess);
    EXPECT_EQ(text, "unnamed");
    std::uint32_t number = 0;
    EXPECT_EQ(queryDword(key, "WindowState", &number), kSuccess);
    EXPECT_EQ(number, 0xFFFFFFFEu);

    std::uint32_t type = 0;
    std::uint32_t size = 0;
    // With a null data pointer only the type and size are reported: 5 bytes for the blob.
    EXPECT_EQ(queryValue(key, "Blob", &type, nullptr, &size), kSuccess);
    EXPECT_EQ(type, kRegBinary);
    EXPECT_EQ(size, sizeof blob);
    std::vector<std::uint8_t> data;
    // Values keep the order they were set in: RegisteredUser, the unnamed value, WindowState,
    // Blob, Paths. That puts Paths at index 4.
    EXPECT_EQ(enumValue(key, 4, &text, &type, &data), kSuccess);
    EXPECT_EQ(text, "Paths");
    EXPECT_EQ(type, kRegMultiSz);
    EXPECT_EQ(data, std::vector<std::uint8_t>(multi, multi + sizeof multi));
    // A string is returned with its terminating zero, as stored.
    std::uint8_t buffer[16];
    size = sizeof buffer;
    // "unnamed" is 7 characters plus the stored zero, so 8 bytes with the zero at index 7.
    EXPECT_EQ(queryValue(key, "", &type, buffer, &size), kSuccess);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(buffer[7], 0);
    closeKey(key);
}

TEST_F(Registry, EnumerationFollowsStoredOrder) {
    HKey app = 0;
    ASSERT_EQ(createKey(HKEY_CURRENT_USER, kAppKey, kKeyAllAccess, &app), kSuccess);
    // The names are left unsorted on purpose, so a result in creation order can be told apart from
    // an alphabetical one.
    for (const char* name : {"ShowKTRV", "Initial Window Size", "RecentFiles", "another"}) {
        HKey child = 0;
        ASSERT_EQ(createKey(app, name, kKeyAllAccess, &child), kSuccess);
        closeKey(child);
    }
    for (const char* name : {"File2", "File1", "Zed", "alpha"}) {
        ASSERT_EQ(setString(app, name, name), kSuccess);
    }
    // FILE1 matches the existing File1. Its data is replaced, but it keeps its second place and
    // its original spelling, which valueNames checks below.
    EXPECT_EQ(setString(app, "FILE1", "replaced in place"), kSuccess);
    // "zed" removes the value stored as "Zed", by the same case-free matching.
    EXPECT_EQ(deleteValue(app, "zed"), kSuccess);
    closeKey(app);
    resetForTests();

    ASSERT_EQ(openKey(HKEY_CURRENT_USER, kAppKey, kKeyRead, &app), kSuccess);
    EXPECT_EQ(subkeys(app), (std::vector<std::string>{"ShowKTRV", "Initial Window Size",
                                                      "RecentFiles", "another"}));
    EXPECT_EQ(valueNames(app), (std::vector<std::string>{"File2", "File1", "alpha"}));
    EXPECT_EQ(readString(HKEY_CURRENT_USER, kAppKey, "file1"), "replaced in place");
    closeKey(app);
}

TEST_F(Registry, StatusCodes) {
    HKey app = 0;
    ASSERT_EQ(createKey(HKEY_CURRENT_USER, kAppKey, kKeyAllAccess, &app), kSuccess);
    ASSERT_EQ(setDword(app, "Number", 7), kSuccess);
    ASSERT_EQ(setString(app, "Text", "abc"), kSuccess);
    HKey readOnly = 0;
    ASSERT_EQ(openKey(HKEY_CURRENT_USER, kAppKey, kKeyRead, &readOnly), kSuccess);
    HKey closed = 0;
    // Opening "" below a key gives a second handle to that same key. Closing it at once leaves a
    // stale handle for the cases below.
    ASSERT_EQ(openKey(app, "", kKeyRead, &closed), kSuccess);
    ASSERT_EQ(closeKey(closed), kSuccess);

    HKey out = 0;
    std::string text;
    std::uint32_t number = 0;
    std::uint32_t type = 0;
    std::uint8_t small[2];
    // Two bytes, smaller than "abc" with its zero, so the query below must report kMoreData.
    std::uint32_t size = sizeof small;
    struct Case {
        const char* name;
        Status actual;
        Status expected;
    };
    // Elements of a braced initializer are evaluated left to right, so each call runs in the order
    // listed. "close twice" therefore follows the first close, and size ends up as the last query
    // set it. The key has two values (indices 0 and 1) and no subkeys, which places index 2 and
    // index 0 past the end. HKEY_USERS has no hive file under this root.
    const Case cases[] = {
        {"open a missing key", openKey(HKEY_CURRENT_USER, "Software\\Nobody", kKeyRead, &out),
         kFileNotFound},
        {"open below a hive that is not stored", openKey(HKEY_USERS, "x", kKeyRead, &out),
         kFileNotFound},
        {"open below an unknown handle", openKey(0x1234567, "x", kKeyRead, &out), kInvalidHandle},
        {"open below a closed handle", openKey(closed, "", kKeyRead, &out), kInvalidHandle},
        {"open with no result pointer", openKey(HKEY_CURRENT_USER, "", kKeyRead, nullptr),
         kInvalidParameter},
        {"empty name inside a path", openKey(HKEY_CURRENT_USER, "Software\\\\QVN", kKeyRead, &out),
         kInvalidParameter},
        {"leading backslash", createKey(HKEY_CURRENT_USER, "\\Software", kKeyRead, &out),
         kInvalidParameter},
        {"key name too long", createKey(app, std::string(256, 'k'), kKeyAllAccess, &out),
         kInvalidParameter},
        {"close twice", closeKey(closed), kInvalidHandle},
        {"close a hive", closeKey(HKEY_LOCAL_MACHINE), kSuccess},
        {"query a missing value", queryValue(app, "None", &type, nullptr, &size), kFileNotFound},
        {"buffer too small", queryValue(app, "Text", &type, small, &size), kMoreData},
        {"buffer without size", queryValue(app, "Text", &type, small, nullptr), kInvalidParameter},
        {"string of a number", queryString(app, "Number", &text), kUnsupportedType},
        {"number of a string", queryDword(app, "Text", &number), kUnsupportedType},
        {"subkey past the end", enumKey(app, 0, &text), kNoMoreItems},
        {"value past the end", enumValue(app, 2, &text, &type, nullptr), kNoMoreItems},
        {"write through a read-only key", setString(readOnly, "Text", "x"), kAccessDenied},
        {"delete through a read-only key", deleteValue(readOnly, "Text"), kAccessDenied},
        {"create below a read-only key", createKey(readOnly, "New", kKeyAllAccess, &out),
         kAccessDenied},
        {"delete a missing value", deleteValue(app, "None"), kFileNotFound},
        {"value name with a line break", setString(app, "a\nb", "x"), kInvalidParameter},
        {"data pointer missing", setValue(app, "x", kRegBinary, nullptr, 3), kInvalidParameter},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }
    // "abc" plus its terminating zero is 4 bytes: the size set by the kMoreData case.
    EXPECT_EQ(size, 4u) << "kMoreData reports the size needed";
    EXPECT_EQ(readString(HKEY_CURRENT_USER, kAppKey, "Text"), "abc");
    HKey queryOnly = 0;
    // kKeyQueryValue allows value queries but not enumerating subkeys, which enumKey must refuse.
    ASSERT_EQ(openKey(app, "", kKeyQueryValue, &queryOnly), kSuccess);
    EXPECT_EQ(enumKey(queryOnly, 0, &text), kAccessDenied);
    closeKey(queryOnly);
    closeKey(readOnly);
    closeKey(app);
}

TEST_F(Registry, ReadOnlyOpensNeverWrite) {
    // Nothing at all on a fresh root: not even the folder is made by reads.
    HKey key = 0;
    EXPECT_EQ(openKey(HKEY_LOCAL_MACHINE, "Software\\QVN", kKeyRead, &key), kFileNotFound);
    // Opening the hive itself with read rights succeeds, yet the root folder must still not exist
    // afterwards.
    EXPECT_EQ(createKey(HKEY_CURRENT_USER, "", kKeyRead, &key), kSuccess);
    closeKey(key);
    EXPECT_FALSE(std::filesystem::exists(m_root));

    writeText(hiveFile("HKEY_LOCAL_MACHINE"),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_LOCAL_MACHINE\\Software\\QVN\\Dunmarrow\\InstallDefaults]\n"
              "\"RegisteredUser\"=\"Ann\"\n");
    // Saving through a new file and a rename would change the inode. An equal inode plus identical
    // text shows that the file was not rewritten in any way.
    struct stat before {};
    ASSERT_EQ(::stat(hiveFile("HKEY_LOCAL_MACHINE").c_str(), &before), 0);
    const std::string original = readText(hiveFile("HKEY_LOCAL_MACHINE"));
    EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, "Software\\QVN\\Dunmarrow\\InstallDefaults",
                         "RegisteredUser"),
              "Ann");
    ASSERT_EQ(createKey(HKEY_LOCAL_MACHINE, "Software\\QVN", kKeyRead, &key), kSuccess);
    subkeys(key);
    closeKey(key);
    struct stat after {};
    ASSERT_EQ(::stat(hiveFile("HKEY_LOCAL_MACHINE").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(readText(hiveFile("HKEY_LOCAL_MACHINE")), original);
    // Exactly one entry: reading left no lock or temporary file beside the hive.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_root), {}), 1);
}

TEST_F(Registry, AFailedWriteIsReportedAndChangesNothing) {
    HKey key = 0;
    ASSERT_EQ(
        createKey(HKEY_CURRENT_USER, "Software\\QVN\\Dunmarrow\\RecentFiles", kKeyAllAccess, &key),
        kSuccess);
    ASSERT_EQ(setString(key, "File1", "/cases/a.dnm"), kSuccess);

    // A file-size limit makes every write of the hive fail, whoever runs the test (the
    // folder's permissions do not bind root).
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // When a write passes RLIMIT_FSIZE, the default action of SIGXFSZ ends the process. Ignoring
    // the signal makes the write fail with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    // 16 bytes is shorter than the header line alone, so no save of the hive can complete.
    tiny.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    Status changed = setString(key, "File1", "/cases/b.dnm");
    HKey child = 0;
    Status created = createKey(key, "Child", kKeyAllAccess, &child);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(changed, kWriteFault);
    EXPECT_EQ(created, kWriteFault);

    // The store holds what the file holds: the old value and no child.
    std::string value;
    // The failed saves must not have changed memory either: the old path, and no Child key.
    EXPECT_EQ(queryString(key, "File1", &value), kSuccess);
    EXPECT_EQ(value, "/cases/a.dnm");
    EXPECT_EQ(subkeys(key), std::vector<std::string>{});
    closeKey(key);
}

// Several values in one change of the hive file: every one of them lands, or none does.
TEST_F(Registry, SetValuesWritesEveryValueOrNone) {
    const std::string app = kAppKey;
    HKey root = 0;
    // Both keys must already exist, since setValues does not create keys; a missing key is a
    // refused case below.
    ASSERT_EQ(createKey(HKEY_CURRENT_USER, app + "\\RecentFiles", kKeyAllAccess, &root), kSuccess);
    closeKey(root);
    ASSERT_EQ(createKey(HKEY_CURRENT_USER, app + "\\Initial Window Size", kKeyAllAccess, &root),
              kSuccess);
    closeKey(root);
    // Builds string data with its terminating zero: text("540") gives 4 bytes.
    const auto text = [](const char* s) {
        std::vector<std::uint8_t> data(s, s + std::strlen(s) + 1);
        return data;
    };
    const std::vector<ValueToSet> both = {
        {app + "\\RecentFiles", "File1", kRegSz, text("/cases/a.dnm")},
        {app + "\\Initial Window Size", "Top", kRegSz, text("540")},
        {app + "\\RecentFiles", "File1", kRegSz, text("/cases/b.dnm")}, // the later one counts
    };
    // The two File1 entries fall in one change, and the one later in the list wins.
    ASSERT_EQ(setValues(HKEY_CURRENT_USER, both), kSuccess);
    resetForTests();
    EXPECT_EQ(readString(HKEY_CURRENT_USER, app + "\\RecentFiles", "File1"), "/cases/b.dnm");
    EXPECT_EQ(readString(HKEY_CURRENT_USER, app + "\\Initial Window Size", "Top"), "540");

    const std::string stored = readText(hiveFile("HKEY_CURRENT_USER"));
    struct Refused {
        const char* what;
        ValueToSet value;
        Status status;
    };
    // Each refused set pairs a valid value with an invalid one, so the valid value must not land
    // either.
    const Refused refused[] = {
        {"a key that is missing", {app + "\\Missing", "File1", kRegSz, text("x")}, kFileNotFound},
        {"a name a value cannot have",
         {app + "\\RecentFiles", "File\n1", kRegSz, text("x")},
         kInvalidParameter},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        std::vector<ValueToSet> values = {
            {app + "\\RecentFiles", "File1", kRegSz, text("/cases/c.dnm")}, r.value};
        EXPECT_EQ(setValues(HKEY_CURRENT_USER, values), r.status);
        // The file text must match byte for byte, and the store must still return the earlier b
        // path.
        EXPECT_EQ(readText(hiveFile("HKEY_CURRENT_USER")), stored);
        EXPECT_EQ(readString(HKEY_CURRENT_USER, app + "\\RecentFiles", "File1"), "/cases/b.dnm");
    }
}

TEST_F(Registry, AReadOnlyRootRefusesWriteRightsButStillReads) {
    HKey key = 0;
    ASSERT_EQ(createKey(HKEY_LOCAL_MACHINE, "Software\\QVN\\Dunmarrow\\InstallDefaults",
                        kKeyAllAccess, &key),
              kSuccess);
    ASSERT_EQ(setString(key, "RegisteredCompany", "Quorvane"), kSuccess);
    ::chmod(m_root.c_str(), 0500);
    ::chmod(hiveFile("HKEY_LOCAL_MACHINE").c_str(), 0400);
    common::testing::runWithoutPrivileges([&] {
        // The handle was opened with write rights before the mode change, and its write is still
        // refused.
        EXPECT_EQ(setString(key, "RegisteredCompany", "Other"), kAccessDenied);
        HKey again = 0;
        // A new open asking for write rights is refused outright, although the key exists.
        EXPECT_EQ(openKey(HKEY_LOCAL_MACHINE, "Software\\QVN\\Dunmarrow\\InstallDefaults",
                          kKeyAllAccess, &again),
                  kAccessDenied);
        // Reading through the same root still works.
        EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, "Software\\QVN\\Dunmarrow\\InstallDefaults",
                             "RegisteredCompany"),
                  "Quorvane");
    });
    closeKey(key);
}

TEST_F(Registry, ADamagedHiveIsReadAndKeptBeforeItIsReplaced) {
    // File2's string has no closing quote and the next section's bracket line is cut off, so
    // everything from File2 onward is damaged.
    const std::string damaged = "Windows Registry Editor Version 5.00\n\n"
                                "[HKEY_CURRENT_USER\\Software\\QVN\\Dunmarrow\\RecentFiles]\n"
                                "\"File1\"=\"/cases/a.dnm\"\n"
                                "\"File2\"=\"/cases/b.dn\n"
                                "[HKEY_CURRENT_USER\\Software\\QVN\\Dunmarrow\\Initial\n"
                                "\"Height\"=\"500\"\n";
    writeText(hiveFile("HKEY_CURRENT_USER"), damaged);
    const std::string recent = std::string(kAppKey) + "\\RecentFiles";
    // The value before the damaged part still reads.
    EXPECT_EQ(readString(HKEY_CURRENT_USER, recent, "File1"), "/cases/a.dnm");
    EXPECT_EQ(readString(HKEY_CURRENT_USER, recent, "File2"), "<no value>");

    HKey key = 0;
    ASSERT_EQ(openKey(HKEY_CURRENT_USER, recent, kKeyAllAccess, &key), kSuccess);
    // The first save after reading a damaged file must keep a copy of it before the hive is
    // replaced.
    ASSERT_EQ(setString(key, "File2", "/cases/c.dnm"), kSuccess);
    closeKey(key);
    // The copy sits beside the hive with ".damaged" added and holds the damaged text whole.
    EXPECT_EQ(readText(hiveFile("HKEY_CURRENT_USER") + ".damaged"), damaged);
    resetForTests();
    EXPECT_EQ(readString(HKEY_CURRENT_USER, recent, "File2"), "/cases/c.dnm");
}

TEST_F(Registry, AFileChangedByAnotherProcessIsReadAnew) {
    HKey key = 0;
    ASSERT_EQ(createKey(HKEY_CURRENT_USER, kAppKey, kKeyAllAccess, &key), kSuccess);
    ASSERT_EQ(setString(key, "A", "mine"), kSuccess);
    // Another process's write is imitated by replacing the file while the handle stays open.
    writeText(hiveFile("HKEY_CURRENT_USER"),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software\\QVN\\Dunmarrow]\n\"A\"=\"theirs, a longer text\"\n");
    std::string value;
    // The handle opened before the change returns the file's new value, not the one held in
    // memory.
    EXPECT_EQ(queryString(key, "A", &value), kSuccess);
    EXPECT_EQ(value, "theirs, a longer text");
    closeKey(key);
}

TEST_F(Registry, TheRootFollowsTheEnvironment) {
    // The fixture points the settings-root variable at the test root, which takes priority.
    EXPECT_EQ(settingsRoot(), m_root);
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::unsetenv("DNMC_SETTINGS_ROOT");
    ::setenv("XDG_CONFIG_HOME", "/home/ann/.cfg", 1);
    EXPECT_EQ(settingsRoot(), "/home/ann/.cfg/dunmarrow/registry");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    ::setenv("HOME", "/home/ann", 1);
    // A relative XDG_CONFIG_HOME is ignored, and the store falls back to HOME's .config folder.
    EXPECT_EQ(settingsRoot(), "/home/ann/.config/dunmarrow/registry");
    ::setenv("DNMC_SETTINGS_ROOT", m_root.c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(Registry, HostileHiveFilesAreReadWithinBoundsOrRefusedWithoutWaiting) {
    const std::string hive = hiveFile("HKEY_CURRENT_USER");
    const std::string sound = "Windows Registry Editor Version 5.00\n\n"
                              "[HKEY_CURRENT_USER\\Software\\QVN]\n\"Kept\"=\"yes\"\n";
    const std::string beyond = "\n[HKEY_CURRENT_USER\\Software\\QVN]\n\"Beyond\"=\"no\"\n";
    // The test's own endless device where this user may make one: never one of the system's,
    // which a faulty save could replace.
    std::string device = m_folder + "/zero";
    // mknod usually needs privileges. When it fails, the link points at the system device, and the
    // write-rights checks below then make sure that device is never replaced.
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0) {
        device = "/dev/zero";
    }
    struct Case {
        const char* name;
        std::function<void()> make; // puts the hostile file in the hive's place
        const char* kept;           // what the value before the hostile part reads as
        Status writeRights;         // of a key opened with them
    };
    const Case cases[] = {
        {"a file past the size limit",
         [&] {
             writeText(hive, sound);
             // A hole (no disk used) up to past the limit, then a value the store must not read.
             std::filesystem::resize_file(hive, kTestLimit + 4096);
             std::ofstream(hive, std::ios::app | std::ios::binary) << beyond;
         },
         "yes", kSuccess},
        {"a named pipe without a writer", [&] { ASSERT_EQ(::mkfifo(hive.c_str(), 0600), 0); },
         "<no key>", kAccessDenied},
        {"a link to an endless device", [&] { std::filesystem::create_symlink(device, hive); },
         "<no key>", kAccessDenied},
        {"a folder", [&] { std::filesystem::create_directory(hive); }, "<no key>", kAccessDenied},
    };
    // Every check against the size limit reads this one value, so files past 256 KiB count as too
    // large.
    setMaxHiveFileSizeForTests(kTestLimit);
    // A 1 GiB cap (1 << 30 bytes) makes any attempt to read the endless device whole fail quickly
    // instead of taking all memory.
    common::testing::runWithMemoryLimit(rlim_t{1} << 30, [&] {
        for (const Case& c : cases) {
            // Each case starts with an empty root and a store with nothing in memory.
            std::filesystem::remove_all(m_root);
            std::filesystem::create_directories(m_root);
            resetForTests();
            c.make();
            // symlink_status does not follow a link, so the kind recorded is that of the entry
            // itself, link included.
            const auto kind = std::filesystem::symlink_status(hive).type();
            EXPECT_EQ(readString(HKEY_CURRENT_USER, "Software\\QVN", "Kept"), c.kept) << c.name;
            // Whatever is past the limit must never be read, whether the result is a missing value
            // or a missing key.
            EXPECT_NE(readString(HKEY_CURRENT_USER, "Software\\QVN", "Beyond"), "no") << c.name;
            HKey key = 0;
            EXPECT_EQ(createKey(HKEY_CURRENT_USER, kAppKey, kKeyAllAccess, &key), c.writeRights)
                << c.name;
            // Pipes, device links and folders are never opened for writing, and the entry must
            // keep its kind.
            if (c.writeRights != kSuccess) {
                EXPECT_EQ(std::filesystem::symlink_status(hive).type(), kind)
                    << c.name << ": the store replaced it";
                continue;
            }
            closeKey(key);
            // The save wrote what was read; the damaged file is kept whole, past the limit too.
            resetForTests();
            EXPECT_EQ(readString(HKEY_CURRENT_USER, "Software\\QVN", "Kept"), "yes");
            EXPECT_LT(std::filesystem::file_size(hive), 4096u);
            // The .damaged copy is 262144 + 4096 + beyond.size() bytes: the whole file, including
            // the part the store never read.
            EXPECT_EQ(std::filesystem::file_size(hive + ".damaged"),
                      kTestLimit + 4096 + beyond.size());
        }
    });
}

TEST_F(Registry, AHiveFileItCannotReadIsNeverReplacedByAPartialCopy) {
    const std::string hive = hiveFile("HKEY_CURRENT_USER");
    const std::string text = "Windows Registry Editor Version 5.00\n\n"
                             "[HKEY_CURRENT_USER\\Software\\QVN\\Dunmarrow]\n\"Kept\"=\"yes\"\n";
    writeText(hive, text);
    ::chmod(hive.c_str(), 0200); // may be written, not read
    common::testing::runWithoutPrivileges([&] {
        HKey key = 0;
        EXPECT_EQ(openKey(HKEY_CURRENT_USER, "Software", kKeyRead, &key), kFileNotFound);
        EXPECT_EQ(createKey(HKEY_CURRENT_USER, "Software", kKeyAllAccess, &key), kAccessDenied);
        ASSERT_EQ(openKey(HKEY_CURRENT_USER, "", kKeyAllAccess, &key), kSuccess);
        EXPECT_EQ(setString(key, "Root", "value"), kAccessDenied);
        closeKey(key);
    });
    EXPECT_EQ(readText(hive), text);
}

TEST_F(Registry, NoWriteMakesAHiveLargerThanTheStoreReads) {
    setMaxHiveFileSizeForTests(kTestLimit);
    common::testing::runWithMemoryLimit(rlim_t{1} << 30, [&] {
        HKey key = 0;
        ASSERT_EQ(createKey(HKEY_CURRENT_USER, kAppKey, kKeyAllAccess, &key), kSuccess);
        ASSERT_EQ(setString(key, "Small", "kept"), kSuccess);
        const std::string before = readText(hiveFile("HKEY_CURRENT_USER"));

        // Binary data of a third of the limit take more than the limit as text (about 3.2
        // characters a byte).
        std::vector<std::uint8_t> blob(kTestLimit / 3, 0xab);
        // kTestLimit / 3 is 87381 bytes, which at about 3.2 characters a byte is roughly 279600
        // characters, past 262144.
        EXPECT_EQ(setValue(key, "Blob", kRegBinary, blob.data(), std::uint32_t(blob.size())),
                  kRegistryQuotaLimit);
        // 262145 bytes of data, past the limit before any encoding.
        blob.resize(kTestLimit + 1);
        EXPECT_EQ(setValue(key, "Blob", kRegBinary, blob.data(), std::uint32_t(blob.size())),
                  kRegistryQuotaLimit)
            << "data alone past the limit";
        blob = {};
        // Refused writes leave the file text unchanged.
        EXPECT_EQ(readText(hiveFile("HKEY_CURRENT_USER")), before);
        std::uint32_t size = 0;
        // And nothing is stored in memory either.
        EXPECT_EQ(queryValue(key, "Blob", nullptr, nullptr, &size), kFileNotFound);

        // The largest hive the store writes, a text that fills the file to the limit exactly,
        // is one it reads back whole.
        ASSERT_EQ(setString(key, "Big", ""), kSuccess);
        const std::size_t base = std::filesystem::file_size(hiveFile("HKEY_CURRENT_USER"));
        // With n = kTestLimit - base characters the file becomes base + n = 262144 bytes exactly,
        // and one character more is one byte too many.
        std::string big(kTestLimit - base, 'x');
        EXPECT_EQ(setString(key, "Big", big + "x"), kRegistryQuotaLimit);
        ASSERT_EQ(setString(key, "Big", big), kSuccess);
        EXPECT_EQ(std::filesystem::file_size(hiveFile("HKEY_CURRENT_USER")), kTestLimit);
        closeKey(key);
        resetForTests();
        ASSERT_EQ(createKey(HKEY_CURRENT_USER, kAppKey, kKeyAllAccess, &key), kSuccess);
        EXPECT_EQ(queryValue(key, "Big", nullptr, nullptr, &size), kSuccess);
        // The size counts the terminating zero.
        EXPECT_EQ(size, big.size() + 1);
        // Replacing a value with one of the same length keeps the file at the limit. The save must
        // read the file as sound, not keep it as damaged.
        EXPECT_EQ(setString(key, "Small", "KEPT"), kSuccess);
        EXPECT_FALSE(std::filesystem::exists(hiveFile("HKEY_CURRENT_USER") + ".damaged"))
            << "the file was read as damaged";
        closeKey(key);
    });
}

TEST_F(Registry, TwoProcessesChangingOneHiveKeepEachOthersValues) {
    constexpr std::uint32_t kRounds = 300;
    int start[2];
    // The pipe acts as a start gate. Each child blocks in read until every write end is closed,
    // and then read returns end of file.
    ASSERT_EQ(::pipe(start), 0);
    // Each process sets its own value to the round's number, then reads the hive as its file
    // holds it: its own value must be this round's, the other's must never go back.
    auto rounds = [&](const char* mine, const char* theirs) {
        ::close(start[1]);
        char byte = 0;
        (void)!::read(start[0], &byte, 1); // both begin when the test closes the pipe
        // Drops the store state copied from the parent at fork time.
        resetForTests();
        std::uint32_t seen = 0;
        for (std::uint32_t round = 1; round <= kRounds && !::testing::Test::HasFailure(); ++round) {
            HKey key = 0;
            ASSERT_EQ(createKey(HKEY_CURRENT_USER, kAppKey, kKeyAllAccess, &key), kSuccess);
            ASSERT_EQ(setDword(key, mine, round), kSuccess);
            closeKey(key);
            // Resetting before reading makes both values come from the file, not from this
            // process's memory.
            resetForTests();
            ASSERT_EQ(openKey(HKEY_CURRENT_USER, kAppKey, kKeyRead, &key), kSuccess);
            std::uint32_t value = 0;
            EXPECT_EQ(queryDword(key, mine, &value), kSuccess) << mine << " round " << round;
            EXPECT_EQ(value, round) << mine << " lost its value";
            value = 0;
            Status status = queryDword(key, theirs, &value);
            // The other process's value may be missing only until it has been seen once.
            EXPECT_TRUE(status == kSuccess || seen == 0) << theirs << " lost, round " << round;
            EXPECT_GE(value, seen) << theirs << " went back, round " << round;
            seen = std::max(seen, value);
            closeKey(key);
        }
    };
    auto run = [&](const char* mine, const char* theirs) {
        // Flushing before fork keeps buffered output from being printed by both the parent and the
        // child.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            rounds(mine, theirs);
            std::fflush(nullptr);
            ::_exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        return pid;
    };
    const pid_t first = run("First", "Second");
    const pid_t second = run("Second", "First");
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t pid : {first, second}) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child exits with 0 only if none of its checks failed.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a writer failed (its messages are above)";
    }
    resetForTests();
    HKey key = 0;
    ASSERT_EQ(openKey(HKEY_CURRENT_USER, kAppKey, kKeyRead, &key), kSuccess);
    for (const char* name : {"First", "Second"}) {
        std::uint32_t value = 0;
        EXPECT_EQ(queryDword(key, name, &value), kSuccess);
        // After all 300 rounds, each process's last value must still be in the file.
        EXPECT_EQ(value, kRounds) << name;
    }
    closeKey(key);
}

TEST_F(Registry, SavesFollowALinkInTheHivesPlace) {
    const std::string hive = hiveFile("HKEY_CURRENT_USER");
    const std::string elsewhere = m_folder + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    writeText(elsewhere + "/kept.reg", "Windows Registry Editor Version 5.00\n\n"
                                       "[HKEY_CURRENT_USER\\Software\\QVN\\Dunmarrow]\n"
                                       "\"Old\"=\"kept\"\n");
    struct Case {
        const char* name;
        std::string target; // what the link holds
        Status status;
    };
    const Case cases[] = {
        {"a link to a hive file elsewhere", elsewhere + "/kept.reg", kSuccess},
        {"a dangling link into an existing folder", elsewhere + "/new.reg", kSuccess},
        {"a relative dangling link", "../elsewhere/relative.reg", kSuccess},
        {"a dangling link into a missing folder", m_folder + "/missing/new.reg", kWriteFault},
    };
    std::filesystem::create_directories(m_root);
    for (const Case& c : cases) {
        std::filesystem::remove(hive);
        // The hive's place is a link to the case's target, absolute or relative.
        std::filesystem::create_symlink(c.target, hive);
        resetForTests();
        HKey key = 0;
        Status status = createKey(HKEY_CURRENT_USER, kAppKey, kKeyAllAccess, &key);
        if (status == kSuccess) {
            status = setString(key, "New", "through the link");
            closeKey(key);
        }
        EXPECT_EQ(status, c.status) << c.name;
        // After the save the hive is still a link, so the store wrote through the link rather than
        // replacing it.
        EXPECT_TRUE(std::filesystem::is_symlink(hive)) << c.name;
        // An absolute target replaces m_root when joined, and a relative one is resolved from the
        // root folder where the link lives.
        const std::filesystem::path target = std::filesystem::path(m_root) / c.target;
        if (c.status != kSuccess) {
            // No save created the missing folder.
            EXPECT_FALSE(std::filesystem::exists(target.parent_path())) << c.name;
            continue;
        }
        resetForTests();
        EXPECT_EQ(readString(HKEY_CURRENT_USER, kAppKey, "New"), "through the link") << c.name;
        EXPECT_NE(readText(target.string()).find("\"New\"=\"through the link\""), std::string::npos)
            << c.name;
    }
    std::filesystem::remove(hive);
    // Points the link back at the first target. Old must have survived the save that added New
    // there.
    std::filesystem::create_symlink(elsewhere + "/kept.reg", hive);
    resetForTests();
    EXPECT_EQ(readString(HKEY_CURRENT_USER, kAppKey, "Old"), "kept");
}

TEST_F(Registry, ASaveRemovesWhatAKilledSaveLeftBehind) {
    // A save killed part-way leaves its temporary file; no process holds it any more.
    writeText(m_root + "/.HKEY_CURRENT_USER.reg.00000000deadbeef.tmp", "[HKEY_CURRENT_USER\\Par");
    HKey key = 0;
    ASSERT_EQ(createKey(HKEY_CURRENT_USER, kAppKey, kKeyAllAccess, &key), kSuccess);
    EXPECT_EQ(setString(key, "Height", "500"), kSuccess);
    closeKey(key);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_root)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    // After the save, only the hive and its lock file remain: the stale temporary file was
    // removed.
    EXPECT_EQ(names,
              (std::vector<std::string>{"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
}
