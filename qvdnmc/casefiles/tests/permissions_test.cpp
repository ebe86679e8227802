// Saving into a folder or over a file that the user may not write, and opening a file the user
// may not read.
//
// Permission bits stop an ordinary user but not an administrator, whose capabilities override
// them, and the test suite runs as root in CI. Each check therefore runs through
// runWithoutPrivileges: as root, in a child process that has given up the capabilities that
// override file permissions, so the kernel checks the mode bits for it as for any user. The
// parent never starts the GUI application, so each child makes its own.
#include "casefilestesting.h"
#include "common/testing/tempfolder.h"
#include "common/testing/withoutprivileges.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

using casetest::Bench;
namespace fs = std::filesystem;

// Sets a file's or folder's mode for the test and puts the old one back afterwards.
class ModeFor {
public:
    ModeFor(fs::path path, fs::perms mode) : m_path(std::move(path)) {
        m_old = fs::status(m_path).permissions();
        fs::permissions(m_path, mode);
    }
    ~ModeFor() { fs::permissions(m_path, m_old); }
    ModeFor(const ModeFor&) = delete;
    ModeFor& operator=(const ModeFor&) = delete;

private:
    fs::path m_path;
    fs::perms m_old;
};

// Runs the checks as an ordinary user; a folder an interrupted run left read-only is cleared
// first, while this process still may.
void asOrdinaryUser(const std::function<void()>& checks) {
    fs::remove_all(common::testing::testFilesRoot() / "permissions");
    common::testing::runWithoutPrivileges(checks);
}

void expectNothingSaved(Bench& b, const std::string& path, const std::string& before,
                        std::size_t messages) {
    EXPECT_EQ(common::testing::readText(path), before);
    const auto texts = b.messageTexts();
    ASSERT_EQ(texts.size(), messages + 1);
    EXPECT_NE(texts.back().find("Unable to save to file"), std::string::npos) << texts.back();
    EXPECT_NE(texts.back().find("Permission denied"), std::string::npos) << texts.back();
    EXPECT_EQ(b.f.ui.messages().back().icon, ui::Icon::Exclamation);
    EXPECT_TRUE(b.f.ctx.DirtyFlag);
    EXPECT_EQ(b.f.ctx.CurrentFile, path);
    EXPECT_EQ(b.caption, "Dunmarrow - " + path);
    EXPECT_EQ(b.recentPaths(), std::vector<std::string>{path});
    EXPECT_EQ(b.client(), "unsaved work");
}

TEST(Permissions, SaveIntoAReadOnlyFolderKeepsTheOldFile) {
    asOrdinaryUser([] {
        Bench b("permissions");
        const std::string path = b.makeCase("jones.dnm", "Jones");
        b.open(path);
        b.change("unsaved work");
        const std::string before = common::testing::readText(path);
        const std::size_t messages = b.f.ui.messages().size();
        {
            const ModeFor readOnly(b.folder / "cases",
                                   fs::perms::owner_read | fs::perms::owner_exec);
            b.files.mnuFileSave_Click();
        }
        expectNothingSaved(b, path, before, messages);
        for (const auto& entry : fs::directory_iterator(b.folder / "cases"))
            EXPECT_EQ(entry.path().filename(), "jones.dnm");
    });
}

TEST(Permissions, SaveOverAReadOnlyFileLeavesIt) {
    asOrdinaryUser([] {
        Bench b("permissions");
        const std::string path = b.makeCase("jones.dnm", "Jones");
        b.open(path);
        b.change("unsaved work");
        const std::string before = common::testing::readText(path);
        const std::size_t messages = b.f.ui.messages().size();
        const ModeFor readOnly(path, fs::perms::owner_read);
        b.files.mnuFileSave_Click();
        expectNothingSaved(b, path, before, messages);
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read);
    });
}

TEST(Permissions, SaveAsIntoAReadOnlyFolderKeepsTheFormerPath) {
    asOrdinaryUser([] {
        Bench b("permissions");
        const std::string path = b.makeCase("jones.dnm", "Jones");
        b.open(path);
        b.change("unsaved work");
        const std::string before = common::testing::readText(path);
        fs::create_directories(b.folder / "locked");
        const std::size_t messages = b.f.ui.messages().size();
        {
            const ModeFor readOnly(b.folder / "locked",
                                   fs::perms::owner_read | fs::perms::owner_exec);
            b.f.ui.queueFileDialog((b.folder / "locked" / "smith.dnm").string());
            b.files.mnuFileSaveAs_Click();
        }
        expectNothingSaved(b, path, before, messages);
        EXPECT_FALSE(fs::exists(b.folder / "locked" / "smith.dnm"));
    });
}

TEST(Permissions, AFileTheUserMayNotReadLeavesTheOpenCase) {
    asOrdinaryUser([] {
        Bench b("permissions");
        const std::string jones = b.makeCase("jones.dnm", "Jones");
        const std::string secret = b.makeCase("secret.dnm", "Secret");
        b.open(jones);
        const ModeFor unreadable(secret, fs::perms::none);
        b.open(secret);
        ASSERT_EQ(b.messageTexts().size(), 1u);
        EXPECT_NE(b.messageTexts()[0].find("File cannot be opened."), std::string::npos);
        EXPECT_NE(b.messageTexts()[0].find("secret.dnm"), std::string::npos);
        EXPECT_NE(b.messageTexts()[0].find("secret.dnm\" cannot be read (permission denied)."),
                  std::string::npos)
            << b.messageTexts()[0];
        EXPECT_EQ(b.client(), "Jones");
        EXPECT_EQ(b.f.ctx.CurrentFile, jones);
        EXPECT_EQ(b.recentPaths(), std::vector<std::string>{jones});
    });
}

} // namespace
