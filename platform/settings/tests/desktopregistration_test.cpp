// The case-file type on the Linux desktop.
#include "settings/desktopregistration.h"
#include "settingsfixture.h"

using namespace settings;

// Each case pairs a program path with the Exec value desktopExecLine gives for it. Inside the
// quotes, a quote, dollar sign, backquote or backslash gets a backslash. That backslash is then
// doubled again because the entry file's own string escaping applies on top, so one quote becomes
// two backslashes and the quote. A percent sign is doubled so it is not taken as a field code. The
// path holding a newline yields an empty string.
TEST(DesktopExecLine, QuotesThePathByTheDesktopEntryRules) {
    struct Case {
        const char* path;
        const char* expected; // as written in the file
    };
    const Case cases[] = {
        {"/opt/dunmarrow/qvdnmc", "\"/opt/dunmarrow/qvdnmc\" %f"},
        {"/home/ann/My Programs/qvdnmc", "\"/home/ann/My Programs/qvdnmc\" %f"},
        {"/a\"b/q", "\"/a\\\\\"b/q\" %f"},
        {"/a$HOME/q", "\"/a\\\\$HOME/q\" %f"},
        {"/a`id`/q", "\"/a\\\\`id\\\\`/q\" %f"},
        {"/a\\b/q", "\"/a\\\\\\\\b/q\" %f"},
        {"/100%/q", "\"/100%%/q\" %f"},
        {"/a\nb/q", ""},
    };
    for (const Case& c : cases) {
        // Streaming c.path names the failing case in the message.
        EXPECT_EQ(desktopExecLine(c.path), c.expected) << c.path;
    }
}

using DesktopRegistrationTest = SettingsFixture;

TEST_F(DesktopRegistrationTest, WritesTheMimeTypeAndTheDesktopEntryForThisUser) {
    // The path has a space, so the Exec line must quote it whole rather than split it.
    DesktopRegistration result = registerCaseFileType("/opt/my apps/qvdnmc", false);
    ASSERT_TRUE(result.ok) << result.error;
    // Both files land under the fixture folder's data/ tree, the per-user data location, not in
    // the real home.
    EXPECT_EQ(result.mimeFile, m_folder + "/data/mime/packages/dunmarrow-case.xml");
    EXPECT_EQ(result.desktopFile, m_folder + "/data/applications/dunmarrow.desktop");
    std::string mime = readText(result.mimeFile);
    EXPECT_NE(mime.find("<mime-type type=\"application/x-dunmarrow-case\">"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.dnm\"/>"), std::string::npos);
    EXPECT_NE(mime.find("<comment>DNMC Worksheet</comment>"), std::string::npos);
    std::string entry = readText(result.desktopFile);
    // rfind from position 0 can only match at the start, so this checks that the entry begins with
    // its group header.
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(entry.find("\nExec=\"/opt/my apps/qvdnmc\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=application/x-dunmarrow-case;\n"), std::string::npos);
    EXPECT_NE(entry.find("\nIcon=dunmarrow\n"), std::string::npos) << entry;

    // Every start rewrites it, so it follows the program when its folder moves.
    ASSERT_TRUE(registerCaseFileType("/srv/qvdnmc", false).ok);
    // result.desktopFile from the first call still names the file the second call rewrote.
    EXPECT_NE(readText(result.desktopFile).find("\nExec=\"/srv/qvdnmc\" %f\n"), std::string::npos);
}

TEST_F(DesktopRegistrationTest, InstallsTheIconTheEntryNamesOnceForEachPicture) {
    EXPECT_EQ(programIconFile(), m_folder + "/data/icons/hicolor/256x256/apps/dunmarrow.png");
    ASSERT_EQ(installProgramIcon("picture one"), "");
    EXPECT_EQ(readText(programIconFile()), "picture one");
    // The modification time taken here shows whether the next call with the same picture writes
    // the file again.
    const auto written = std::filesystem::last_write_time(programIconFile());
    ASSERT_EQ(installProgramIcon("picture one"), "");
    EXPECT_EQ(std::filesystem::last_write_time(programIconFile()), written) << "left alone";
    ASSERT_EQ(installProgramIcon("picture two"), "");
    EXPECT_EQ(readText(programIconFile()), "picture two");
}

TEST_F(DesktopRegistrationTest, RefusesAPathItCannotWriteSafely) {
    // A relative name, an empty path and a path whose newline would add a line of its own to the
    // entry are each refused with a message.
    for (const char* path : {"qvdnmc", "", "/a\nExec=/bin/sh"}) {
        DesktopRegistration result = registerCaseFileType(path, false);
        EXPECT_FALSE(result.ok) << path;
        EXPECT_FALSE(result.error.empty());
    }
    // Refusal comes before anything is written, so not even the data folder is created.
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/data"));
}

TEST_F(DesktopRegistrationTest, TellsWhetherTheFilesHoldTheRegistrationOfAPath) {
    EXPECT_FALSE(caseFileTypeRegistered("/opt/dunmarrow/qvdnmc")); // nothing written yet
    ASSERT_TRUE(registerCaseFileType("/opt/dunmarrow/qvdnmc", false).ok);
    EXPECT_TRUE(caseFileTypeRegistered("/opt/dunmarrow/qvdnmc"));
    // The files must name exactly the asked path, so a moved or relative program counts as
    // unregistered.
    EXPECT_FALSE(caseFileTypeRegistered("/srv/qvdnmc")); // the program has moved
    EXPECT_FALSE(caseFileTypeRegistered("qvdnmc"));

    // A file changed by hand, or only one of the two present, is not the registration.
    const std::string entry = m_folder + "/data/applications/dunmarrow.desktop";
    // Appending one line makes the entry differ from what a registration writes. The next
    // registration restores it before the mime file is removed.
    writeText(entry, readText(entry) + "NoDisplay=true\n");
    EXPECT_FALSE(caseFileTypeRegistered("/opt/dunmarrow/qvdnmc"));
    ASSERT_TRUE(registerCaseFileType("/opt/dunmarrow/qvdnmc", false).ok);
    std::filesystem::remove(m_folder + "/data/mime/packages/dunmarrow-case.xml");
    EXPECT_FALSE(caseFileTypeRegistered("/opt/dunmarrow/qvdnmc"));
}
