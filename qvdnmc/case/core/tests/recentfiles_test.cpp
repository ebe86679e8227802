// The recent-file list: file identity, putting a case at the top, and the list between runs.
#include "common/testing/tempfolder.h"
#include "dnmc/case/recentfiles.h"
#include "dnmc/case/settingsstore.h"
#include "settings/testing/settingsroot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace dnmc;

namespace {

namespace fs = std::filesystem;

// --- file identity and the recent-file list ----------------------------------------------------

TEST(SameFile, ComparesResolvedPaths) {
    // The same file is reached five ways: plainly, through ".", through "..", through a doubled
    // separator, and through a symlinked folder. Each must compare equal once resolved.
    const fs::path folder = common::testing::freshFolder("recentfiles/same");
    fs::create_directories(folder / "cases");
    common::testing::writeText(folder / "cases" / "smith.dnm", "x");
    fs::create_symlink(folder / "cases", folder / "link");
    const std::string smith = (folder / "cases" / "smith.dnm").string();
    const struct {
        std::string other;
        bool same;
    } cases[] = {
        {smith, true},
        {(folder / "cases" / "." / "smith.dnm").string(), true},
        {(folder / "cases" / ".." / "cases" / "smith.dnm").string(), true},
        {folder.string() + "/cases//smith.dnm", true},
        {(folder / "link" / "smith.dnm").string(), true},
        {(folder / "cases" / "Smith.dnm").string(), false},
        {(folder / "cases" / "jones.dnm").string(), false},
        {"", false},
    };
    // Letter case makes a different file, and an empty path matches no real file.
    for (const auto& c : cases)
        EXPECT_EQ(dnmc::SameFile(smith, c.other), c.same) << c.other;
    // Two empty paths still count as the same file.
    EXPECT_TRUE(dnmc::SameFile("", ""));
}

// Builds the four menu items for the given paths, each visible and captioned "&n", two spaces,
// then the path. Slots past the paths stay value-initialised and hidden.
std::array<dnmc::RecentFileItem, 4> listOf(const std::vector<std::string>& paths) {
    std::array<dnmc::RecentFileItem, 4> items{};
    for (std::size_t i = 0; i < paths.size(); ++i)
        items[i] = {"&" + std::to_string(i + 1) + "  " + paths[i], true};
    return items;
}

// Reads back the paths of the visible items in slot order. Every hidden item must carry the
// placeholder caption, which checks that putting a file on top also relabels the empty slots it
// leaves.
std::vector<std::string> pathsOf(const std::array<dnmc::RecentFileItem, 4>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) {
        if (!item.Visible) {
            EXPECT_EQ(item.Caption, dnmc::kRecentPlaceholder);
            continue;
        }
        out.push_back(dnmc::RecentFilePath(item));
    }
    return out;
}

TEST(RecentFiles, ListBeforeAndFileOpenedGiveListAfter) {
    const fs::path folder = common::testing::freshFolder("recentfiles/recent");
    for (const char* name : {"a.dnm", "b.dnm", "c.dnm", "d.dnm"})
        common::testing::writeText(folder / name, "x");
    // A symlink to c is a distinct path that resolves to the same file. aOther spells a's path
    // differently, and aUpper differs from a only in letter case.
    fs::create_symlink(folder / "c.dnm", folder / "c-link.dnm");
    const std::string a = (folder / "a.dnm").string(), b = (folder / "b.dnm").string(),
                      c = (folder / "c.dnm").string(), d = (folder / "d.dnm").string(),
                      e = (folder / "e.dnm").string(), cLink = (folder / "c-link.dnm").string(),
                      aOther = (folder / "." / "a.dnm").string(),
                      aUpper = (folder / "A.dnm").string();
    const struct {
        const char* name;
        std::vector<std::string> before;
        std::string opened;
        std::vector<std::string> after;
    } cases[] = {
        {"first file of an empty list", {}, a, {a}},
        {"a new file pushes the others down", {a, b}, c, {c, a, b}},
        {"the fourth drops out", {a, b, c, d}, e, {e, a, b, c}},
        {"slot 2 moves up, the rest stay", {a, b, c, d}, b, {b, a, c, d}},
        {"slot 3 moves up, slot 4 stays", {a, b, c, d}, c, {c, a, b, d}},
        {"slot 4 moves up", {a, b, c, d}, d, {d, a, b, c}},
        {"slot 1 again changes nothing", {a, b, c}, a, {a, b, c}},
        {"slot 1 by another spelling changes nothing", {a, b, c}, aOther, {a, b, c}},
        {"a link to slot 3 takes its place", {a, b, c, d}, cLink, {cLink, a, b, d}},
        {"other letter case is another file", {a}, aUpper, {aUpper, a}},
    };
    for (const auto& t : cases) {
        auto items = listOf(t.before);
        // The bar starts shown only when the list had entries, and every call must leave it shown.
        bool bar = !t.before.empty();
        // changed must be true exactly when the visible order differs from before. Reopening slot
        // 1, under any spelling, reports no change.
        const bool changed = dnmc::PutOnTopOfRecentFiles(items, bar, t.opened);
        EXPECT_EQ(pathsOf(items), t.after) << t.name;
        EXPECT_EQ(changed, t.after != t.before) << t.name;
        EXPECT_TRUE(bar) << t.name;
    }
}

// Five opens into an empty list. Each new path enters at the top and the oldest falls off the end,
// and the captions are renumbered from &1 to &4 each time.
TEST(RecentFiles, FiveFilesOneAfterAnotherLeaveTheLastFourNewestFirst) {
    std::array<dnmc::RecentFileItem, 4> items{};
    bool bar = false;
    for (const char* path : {"/c/1.dnm", "/c/2.dnm", "/c/3.dnm", "/c/4.dnm", "/c/5.dnm"})
        dnmc::PutOnTopOfRecentFiles(items, bar, path);
    EXPECT_EQ(pathsOf(items),
              (std::vector<std::string>{"/c/5.dnm", "/c/4.dnm", "/c/3.dnm", "/c/2.dnm"}));
    EXPECT_EQ(items[0].Caption, "&1  /c/5.dnm");
    EXPECT_EQ(items[3].Caption, "&4  /c/2.dnm");
}

// --- the list between runs ----------------------------------------------------------------------

class StoredRecentFiles : public ::testing::Test {
protected:
    // Sets up the stored keys before each test, as a first start does, so the File entries exist
    // to be overwritten.
    void SetUp() override { InitRegistry("/opt/dnmc/qvdnmc", false); }
    static void put(const char* key, const char* name, const std::string& value) {
        PutRegSetting(settings::HKEY_CURRENT_USER, key, name, value, settings::kRegSz);
    }
    static std::string get(const char* key, const char* name) {
        RegValue value;
        GetRegSetting(settings::HKEY_CURRENT_USER, key, name, value);
        return RegText(value);
    }
    settings::testing::SettingsRoot root;
};

TEST_F(StoredRecentFiles, RecentFilesFillFromTheTopAndAreWrittenBackUpToThePlaceholder) {
    struct Case {
        const char* name;
        const char* stored[4];
        int shown;
        const char* afterSave[4];
    };
    // shown is how many items load as visible. Loading stops at the first entry that is empty or
    // "0", and every later slot is hidden even when it holds a path. afterSave is what the store
    // holds after saving those items straight back.
    const Case cases[] = {
        {"fresh profile", {"", "", "", ""}, 0, {"", "", "", ""}},
        {"a 0 stops the list",
         {"/c/a.dnm", "/c/b b.dnm", "0", "/c/d.dnm"},
         2,
         {"/c/a.dnm", "/c/b b.dnm", "0", "/c/d.dnm"}},
        {"an empty first entry hides the rest",
         {"", "/c/b.dnm", "", ""},
         0,
         {"", "/c/b.dnm", "", ""}},
        {"all four", {"/1", "/2", "/3", "/4"}, 4, {"/1", "/2", "/3", "/4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n = 0; n < 4; ++n) {
            put(kRecentFilesKey, ("File" + std::to_string(n + 1)).c_str(), c.stored[n]);
        }
        RecentFileItems items{};
        bool bar = false;
        LoadRecentFiles(items, bar);
        EXPECT_EQ(bar, c.shown > 0);
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(items[n].Visible, n < c.shown) << n;
            // A visible caption is the slot's prefix plus the stored path. A hidden one reads
            // "Current Files".
            EXPECT_EQ(items[n].Caption, n < c.shown ? RecentFilePrefix(n) + c.stored[n]
                                                    : std::string("Current Files"));
        }
        // Saving writes each visible path without its prefix and stops at the first hidden item.
        // Stored values from that slot on, such as the "0" or a stray later path, stay as they
        // were.
        PutRegSettings(settings::HKEY_CURRENT_USER, RecentFilesSettings(items));
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(get(kRecentFilesKey, ("File" + std::to_string(n + 1)).c_str()),
                      c.afterSave[n]);
        }
    }
    // Items the run put at the top are stored without their prefix, blanks kept.
    RecentFileItems items{};
    // The path holds spaces, so the prefix is removed only up to its two spaces, and the spaces
    // inside the path are kept.
    items[0] = {"&1  /home/ann/My Cases/Smith estate.dnm", true};
    items[1] = {"&2  /home/ann/b.dnm", true};
    PutRegSettings(settings::HKEY_CURRENT_USER, RecentFilesSettings(items));
    EXPECT_EQ(get(kRecentFilesKey, "File1"), "/home/ann/My Cases/Smith estate.dnm");
    EXPECT_EQ(get(kRecentFilesKey, "File2"), "/home/ann/b.dnm");
    // Slot 3 is hidden, so File3 keeps the "/3" that the last case of the loop stored.
    EXPECT_EQ(get(kRecentFilesKey, "File3"), "/3"); // after the placeholder: left as stored
}

} // namespace
