// Special folders: which folder each identifier stands for, read from the user's XDG
// user-directory settings.
#include "specialfolders.h"
#include "testfolders.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace tresslin {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

class SpecialFoldersTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
    // home is declared after scratch and before env, so it exists and env can use it; .config is
    // left uncreated.
    fs::path home = scratch.folder("home");
    XdgEnvironment env{home, home / ".config"};
};

TEST_F(SpecialFoldersTest, IdentifiersMapToTheUserDirectories) {
    const fs::path music = scratch.folder("elsewhere/Music");
    // Each expected folder is created, because specialFolderRoot gives nothing for a folder that
    // does not exist.
    scratch.folder("home/Desk top");
    scratch.folder("home/Docs");
    scratch.folder("home/Vid\"eos");
    // Covers a comment line, leading blanks, an absolute path, an escaped quote, a bare $HOME, and
    // an unquoted value that fails to parse and so falls back to home.
    scratch.file("home/.config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                                "XDG_DESKTOP_DIR=\"$HOME/Desk top\"\n"
                                                "  XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
                                                "XDG_MUSIC_DIR=\"" +
                                                    music.string() +
                                                    "\"\n"
                                                    "XDG_VIDEOS_DIR=\"$HOME/Vid\\\"eos\"\n"
                                                    "XDG_PICTURES_DIR=\"$HOME\"\n"
                                                    "XDG_TEMPLATES_DIR=Templates\n");
    struct Case {
        const char* name;
        int csidl;
        fs::path expected;
    };
    const Case cases[] = {
        {"desktop: the whole tree", CSIDL_DESKTOP, fs::path()},
        {"documents", CSIDL_PERSONAL, home / "Docs"},
        {"documents on the desktop", CSIDL_MYDOCUMENTS, home / "Docs"},
        {"music, an absolute path", CSIDL_MYMUSIC, music},
        {"videos, an escaped quote", CSIDL_MYVIDEO, home / "Vid\"eos"},
        {"desktop folder, a space", CSIDL_DESKTOPDIRECTORY, home / "Desk top"},
        {"templates, an unquoted value falls back to home", CSIDL_TEMPLATES, home},
        {"pictures, set to home", CSIDL_MYPICTURES, home},
        {"profile", CSIDL_PROFILE, home},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<fs::path> root = specialFolderRoot(c.csidl, env);
        ASSERT_TRUE(root.has_value());
        EXPECT_EQ(*root, c.expected);
    }
}

TEST_F(SpecialFoldersTest, WithoutUserDirectorySettingsEveryFolderIsHome) {
    for (int csidl : {CSIDL_PERSONAL, CSIDL_MYMUSIC, CSIDL_MYVIDEO, CSIDL_DESKTOPDIRECTORY,
                      CSIDL_TEMPLATES, CSIDL_MYPICTURES}) {
        SCOPED_TRACE(csidl);
        // No user-dirs.dirs, so file_size fails and every key gives home, which exists.
        EXPECT_EQ(specialFolderRoot(csidl, env), home);
    }
}

TEST_F(SpecialFoldersTest, UnknownIdentifiersAndMissingFoldersGiveNothing) {
    scratch.file("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    // Every number here except CSIDL_PERSONAL is absent from the table. CSIDL_PERSONAL maps to
    // home/Documents, which is never created.
    for (int csidl : {0x0001, 0x0002, 0x0011, 0x0024, 0x0026, 0x8005, -1, int{CSIDL_PERSONAL}}) {
        SCOPED_TRACE(csidl);
        EXPECT_FALSE(specialFolderRoot(csidl, env).has_value());
    }
    // homeless names a home that does not exist, so even the profile, which reads no file, gives
    // nothing.
    XdgEnvironment homeless{scratch.path() / "nobody", scratch.path() / "nobody/.config"};
    EXPECT_FALSE(specialFolderRoot(CSIDL_PROFILE, homeless).has_value());
}

TEST_F(SpecialFoldersTest, LaterEntryForAKeyWins) {
    scratch.folder("home/Old");
    scratch.folder("home/New");
    // Both entries parse, and the second one replaces the first.
    scratch.file("home/.config/user-dirs.dirs",
                 "XDG_DOCUMENTS_DIR=\"$HOME/Old\"\nXDG_DOCUMENTS_DIR=\"$HOME/New\"\n");
    EXPECT_EQ(xdgUserDir("DOCUMENTS", env), home / "New");
}

TEST(XdgEnvironmentTest, ConfigFolderComesFromTheEnvironmentWhenAbsolute) {
    const char* savedHome = std::getenv("HOME");
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string oldHome = savedHome ? savedHome : "";
    // The environment belongs to the whole process, so the old values are saved and restored
    // before any check runs; a failed expectation cannot leak them into later tests. An unset HOME
    // is restored as empty, which fromProcess treats as unset.
    const std::optional<std::string> oldConfig =
        savedConfig ? std::optional<std::string>(savedConfig) : std::nullopt;

    setenv("HOME", "/home/preparer", 1);
    setenv("XDG_CONFIG_HOME", "/etc/preparer-config", 1);
    XdgEnvironment absolute = XdgEnvironment::fromProcess();
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    XdgEnvironment relative = XdgEnvironment::fromProcess();

    setenv("HOME", oldHome.c_str(), 1);
    if (oldConfig) {
        setenv("XDG_CONFIG_HOME", oldConfig->c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(absolute.home, "/home/preparer");
    EXPECT_EQ(absolute.configHome, "/etc/preparer-config");
    // A relative XDG_CONFIG_HOME is ignored, and home/.config is used instead.
    EXPECT_EQ(relative.configHome, "/home/preparer/.config");
}

} // namespace
} // namespace tresslin
