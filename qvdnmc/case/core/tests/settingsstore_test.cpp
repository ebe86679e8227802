// The program's settings in the settings store: the start-up set-up, the registered user and
// the data folder, the navigator flag, and the value conversions of the registry layer.
#include "common/testing/withoutprivileges.h"
#include "dnmc/case/settingsstore.h"
#include "settings/desktopregistration.h"
#include "settings/testing/settingsroot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace dnmc;
using settings::HKEY_CLASSES_ROOT;
using settings::HKEY_CURRENT_USER;
using settings::HKEY_LOCAL_MACHINE;

namespace {

// Each test runs against a settings root fixture. text reads a value as text through the program's
// own reader, and putRaw plants bytes of any type through the low-level layer.
class SettingsStore : public ::testing::Test {
protected:
    settings::testing::SettingsRoot root;

    // A missing value, or one that cannot be read as text, comes back as an empty string; the
    // missing-key check at the end of the reading test relies on that.
    static std::string text(settings::HKey hive, const std::string& key, const std::string& name) {
        RegValue value;
        GetRegSetting(hive, key, name, value);
        return RegText(value);
    }
    // Creates the key if it is absent and stores the bytes unchanged under the given type. This
    // lets a test plant values the program's typed writers would not produce, such as a string
    // without its terminating zero.
    static void putRaw(settings::HKey hive, const std::string& key, const std::string& name,
                       std::uint32_t type, const std::string& bytes) {
        settings::HKey k = 0;
        ASSERT_EQ(settings::createKey(hive, key, settings::kKeyAllAccess, &k), settings::kSuccess);
        settings::setValue(k, name, type, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                           static_cast<std::uint32_t>(bytes.size()));
        settings::closeKey(k);
    }
};

TEST_F(SettingsStore, FirstStartCreatesTheKeysWithTheirDefaultsAndRegistersTheCaseFiles) {
    InitRegistry("/opt/Dunmarrow 2005/qvdnmc", false);

    const struct {
        const char* key;
        const char* name;
        const char* value;
    } defaults[] = {
        {kWindowSizeKey, "Height", "500"},    {kWindowSizeKey, "Left", "0"},
        {kWindowSizeKey, "Top", "0"},         {kWindowSizeKey, "Width", "650"},
        {kWindowSizeKey, "WindowState", "2"}, {kRecentFilesKey, "File1", ""},
        {kRecentFilesKey, "File2", ""},       {kRecentFilesKey, "File3", ""},
        {kRecentFilesKey, "File4", ""},
    };
    // Each default must exist as a string value, not just read as empty, so queryString must
    // succeed even for the empty File entries.
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.name);
        settings::HKey key = 0;
        ASSERT_EQ(settings::openKey(HKEY_CURRENT_USER, d.key, settings::kKeyRead, &key), 0);
        std::string stored;
        EXPECT_EQ(settings::queryString(key, d.name, &stored), settings::kSuccess); // present
        EXPECT_EQ(stored, d.value);
        settings::closeKey(key);
    }
    // ShowKTRV exists without a value until the navigator has been closed once.
    settings::HKey navigator = 0;
    ASSERT_EQ(settings::openKey(HKEY_CURRENT_USER, kShowKTRVKey, settings::kKeyRead, &navigator),
              settings::kSuccess);
    std::string unnamed;
    // The navigator key's unnamed value is absent, not empty, so the query reports kFileNotFound.
    EXPECT_EQ(settings::queryString(navigator, "", &unnamed), settings::kFileNotFound);
    settings::closeKey(navigator);

    // The case extension maps to its class name. The open command quotes the program path, which
    // holds a space, before the %1 argument.
    EXPECT_EQ(text(HKEY_CLASSES_ROOT, ".dnm", ""), "QVN.Brelwick");
    EXPECT_EQ(text(HKEY_CLASSES_ROOT, kOpenCommandKey, ""), "\"/opt/Dunmarrow 2005/qvdnmc\" %1");
    EXPECT_TRUE(settings::caseFileTypeRegistered("/opt/Dunmarrow 2005/qvdnmc"));
}

TEST_F(SettingsStore, ALaterStartKeepsStoredValuesAndRewritesOnlyWhatChanged) {
    InitRegistry("/opt/dnmc/qvdnmc", false);
    // A height that is not a whole number is stored and must come back as the same text after a
    // later start.
    PutRegSetting(HKEY_CURRENT_USER, kWindowSizeKey, "Height", std::string("533.3333"),
                  settings::kRegSz);
    PutRegSetting(HKEY_CURRENT_USER, kRecentFilesKey, "File1", std::string("/cases/a b.dnm"),
                  settings::kRegSz);
    // A value of another type is neither replaced nor read.
    putRaw(HKEY_CURRENT_USER, kWindowSizeKey, "Width", settings::kRegExpandSz,
           std::string("800\0", 4));

    // The same program again: the desktop registration is current and is not rewritten.
    const std::string entry = settings::registerCaseFileType("/opt/dnmc/qvdnmc", false).desktopFile;
    // Backdating the desktop entry by a day and starting again shows whether InitRegistry rewrote
    // it. An unchanged time means the entry was left alone.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(entry, old);
    InitRegistry("/opt/dnmc/qvdnmc", false);
    EXPECT_EQ(fs::last_write_time(entry), old);

    EXPECT_EQ(text(HKEY_CURRENT_USER, kWindowSizeKey, "Height"), "533.3333");
    EXPECT_EQ(text(HKEY_CURRENT_USER, kRecentFilesKey, "File1"), "/cases/a b.dnm");
    // Width was planted as an expandable string. GetRegSetting replaces the sentinel with
    // monostate rather than keeping it, so a value of another type reads as nothing.
    RegValue width = std::string("untouched");
    GetRegSetting(HKEY_CURRENT_USER, kWindowSizeKey, "Width", width);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(width));

    // The program moved: the open command and the desktop entry follow it.
    InitRegistry("/srv/dnmc/qvdnmc", false);
    EXPECT_EQ(text(HKEY_CLASSES_ROOT, kOpenCommandKey, ""), "\"/srv/dnmc/qvdnmc\" %1");
    EXPECT_TRUE(settings::caseFileTypeRegistered("/srv/dnmc/qvdnmc"));
    // The backdated time is gone, so the entry was rewritten for the new path.
    EXPECT_NE(fs::last_write_time(entry), old);
}

TEST_F(SettingsStore, ReadsTextsNumbersAndValuesOfOtherTypes) {
    // The four bytes hold 2 in their lowest byte, so the DWORD must read back as the int32 2.
    putRaw(HKEY_CURRENT_USER, kWindowSizeKey, "WindowState", settings::kRegDword,
           std::string("\x02\0\0\0", 4));
    // Written by another program without its terminating zero: the last character is lost.
    putRaw(HKEY_CURRENT_USER, kWindowSizeKey, "Top", settings::kRegSz, "1234");
    putRaw(HKEY_CURRENT_USER, kWindowSizeKey, "Left", settings::kRegBinary, "xy");

    settings::HKey key = 0;
    ASSERT_EQ(settings::openKey(HKEY_CURRENT_USER, kWindowSizeKey, kSettingsAccess, &key), 0);
    RegValue value;
    // Each read returns 0 on success and stores the value in the variant under the alternative
    // that matches its type.
    EXPECT_EQ(ReadRegValue(key, "WindowState", value), 0);
    EXPECT_EQ(std::get<std::int32_t>(value), 2);
    EXPECT_EQ(ReadRegValue(key, "Top", value), 0);
    EXPECT_EQ(std::get<std::string>(value), "123");
    value = std::string("kept");
    // A binary value is refused with -1, and the variant keeps what it held.
    EXPECT_EQ(ReadRegValue(key, "Left", value), -1);
    EXPECT_EQ(std::get<std::string>(value), "kept");
    // A name that is not present returns kFileNotFound.
    EXPECT_EQ(ReadRegValue(key, "Missing", value), settings::kFileNotFound);
    EXPECT_EQ(WriteRegValue(key, "Any", 3, std::string("x")), 0); // another type writes nothing
    settings::closeKey(key);
    EXPECT_EQ(ReadRegValue(0, "Top", value), settings::kInvalidHandle); // the key did not open

    // Writing into a key that does not exist writes nothing.
    PutRegSetting(HKEY_CURRENT_USER, "Software\\QVN\\Nowhere", "X", std::string("1"),
                  settings::kRegSz);
    // An empty read shows that the put neither created the key nor stored the value.
    EXPECT_EQ(text(HKEY_CURRENT_USER, "Software\\QVN\\Nowhere", "X"), "");
}

TEST_F(SettingsStore, RegisteredNamesAndTheUserDataFolder) {
    const std::string docs = (root.folder() / "My Docs").string();
    // The program folder is given with a trailing slash.
    const std::string app = (root.folder() / "app").string() + "/";

    // No installer values and no documents folder at all: the program folder, nothing made.
    UserInfo info = LoadUserInfo(app, "");
    // With no installer values and no documents folder, both names read "<Not Registered>". The
    // data folder is the program folder without its trailing slash, and it is not created.
    EXPECT_EQ(info.RegisteredUserName, "<Not Registered>");
    EXPECT_EQ(info.RegisteredCompanyName, "<Not Registered>");
    EXPECT_EQ(info.UserDataFolder, root.folder() / "app");
    EXPECT_FALSE(fs::exists(root.folder() / "app"));

    // The desktop's documents folder when "Personal" is not set.
    info = LoadUserInfo(app, docs);
    // The data folder is the documents folder plus two fixed subfolders, and it is created on the
    // spot.
    EXPECT_EQ(info.UserDataFolder, docs + "/Quorvane/Dunmarrow");
    EXPECT_TRUE(fs::is_directory(info.UserDataFolder));

    // "Personal" wins; empty installer values still read as not registered.
    const std::string personal = (root.folder() / "Personal").string();
    // The "Personal" shell folder takes precedence over the documents folder passed in. An empty
    // RegisteredUser reads the same as a missing one, while a set company name comes through.
    CreateRegKey(HKEY_CURRENT_USER, kShellFoldersKey);
    PutRegSetting(HKEY_CURRENT_USER, kShellFoldersKey, "Personal", personal, settings::kRegSz);
    CreateRegKey(HKEY_LOCAL_MACHINE, kInstallDefaultsKey);
    PutRegSetting(HKEY_LOCAL_MACHINE, kInstallDefaultsKey, "RegisteredUser", std::string(""),
                  settings::kRegSz);
    PutRegSetting(HKEY_LOCAL_MACHINE, kInstallDefaultsKey, "RegisteredCompany",
                  std::string("Ann Lee & Co."), settings::kRegSz);
    info = LoadUserInfo(app, docs);
    EXPECT_EQ(info.RegisteredUserName, "<Not Registered>");
    EXPECT_EQ(info.RegisteredCompanyName, "Ann Lee & Co.");
    EXPECT_EQ(info.UserDataFolder, personal + "/Quorvane/Dunmarrow");
    EXPECT_TRUE(fs::is_directory(info.UserDataFolder));
}

// Makes the machine hive file read-only and the registry folder unwritable, then reads as an
// unprivileged user. The names must still come back, so loading them must not need write access.
TEST_F(SettingsStore, TheRegisteredNamesAreReadWhereTheUserMayNotWrite) {
    CreateRegKey(HKEY_LOCAL_MACHINE, kInstallDefaultsKey);
    PutRegSetting(HKEY_LOCAL_MACHINE, kInstallDefaultsKey, "RegisteredUser", std::string("Ann Lee"),
                  settings::kRegSz);
    PutRegSetting(HKEY_LOCAL_MACHINE, kInstallDefaultsKey, "RegisteredCompany",
                  std::string("Lee & Co."), settings::kRegSz);
    const fs::path registry = root.folder() / "registry";
    ::chmod(root.hiveFile("HKEY_LOCAL_MACHINE").c_str(), 0400);
    ::chmod(registry.c_str(), 0500);
    common::testing::runWithoutPrivileges([&] {
        settings::resetForTests();
        const UserInfo info = LoadUserInfo("/opt/dnmc/", (root.folder() / "docs").string());
        EXPECT_EQ(info.RegisteredUserName, "Ann Lee");
        EXPECT_EQ(info.RegisteredCompanyName, "Lee & Co.");
    });
    ::chmod(registry.c_str(), 0700);
}

TEST_F(SettingsStore, MakePathCreatesEveryMissingLevel) {
    const std::string base = root.folder().string();
    // MakePath returns the number of levels in the path, whether they were made or already
    // existed. For a base of "/tmp/r" there are 2 slashes, and adding three folders gives 5.
    EXPECT_EQ(MakePath(base + "/Docs/Quorvane/Dunmarrow"),
              static_cast<int>(std::count(base.begin(), base.end(), '/')) + 3);
    EXPECT_TRUE(fs::is_directory(base + "/Docs/Quorvane/Dunmarrow"));
    // Levels that exist are passed over; a trailing "/" adds no level.
    EXPECT_EQ(MakePath(base + "/Docs/Quorvane/Dunmarrow/"),
              MakePath(base + "/Docs/Quorvane/Dunmarrow"));
    // A level that cannot be made stops nothing and reports nothing.
    std::ofstream(base + "/file") << "x";
    // "file" is a plain file, so "below" cannot be made, yet both levels still count. The result
    // therefore equals the count for a path of the same depth.
    EXPECT_EQ(MakePath(base + "/file/below"), MakePath(base + "/Docs/Quorvane"));
    EXPECT_FALSE(fs::exists(base + "/file/below"));

    // SplitFirstPart returns the first part together with its separator and leaves the rest in the
    // argument.
    std::string path = "a/b/c/";
    EXPECT_EQ(SplitFirstPart(path, '/'), "a/");
    EXPECT_EQ(path, "b/c/");
    path = "no separator";
    // Without a separator the whole text is taken, and the argument is left empty.
    EXPECT_EQ(SplitFirstPart(path, '/'), "no separator");
    EXPECT_EQ(path, "");
}

TEST_F(SettingsStore, NavigatorFlagRoundTrip) {
    InitRegistry("/opt/dnmc/qvdnmc", false);
    // Before any flag has been set the unnamed value is absent, and the flag reads 0.
    EXPECT_EQ(GetShowNavigatorFlag(), 0);
    SetShowNavigatorFlag(1);
    settings::HKey key = 0;
    ASSERT_EQ(settings::openKey(HKEY_CURRENT_USER, kShowKTRVKey, settings::kKeyRead, &key), 0);
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    // A null buffer asks only for the type and size. The flag must be stored as a string, not a
    // number.
    ASSERT_EQ(settings::queryValue(key, "", &type, nullptr, &size), 0);
    EXPECT_EQ(type, settings::kRegSz);
    settings::closeKey(key);
    EXPECT_EQ(text(HKEY_CURRENT_USER, kShowKTRVKey, ""), "1");
    EXPECT_EQ(GetShowNavigatorFlag(), 1);
    SetShowNavigatorFlag(0);
    EXPECT_EQ(GetShowNavigatorFlag(), 0);
    // A stored "yes" reads as 0, not as set.
    PutRegSetting(HKEY_CURRENT_USER, kShowKTRVKey, "", std::string("yes"), settings::kRegSz);
    EXPECT_EQ(GetShowNavigatorFlag(), 0);
}

} // namespace
