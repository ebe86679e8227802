// Directory lists and file views: option texts, patterns, the seen lists, and walks that end
// on symbolic-link loops.
#include "dirlist.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <unistd.h>

#include "testsupport.h"

using namespace qvnsys;

TEST(DirList, OptionTexts)
{
    struct Case {
        const char* line;
        const char* target;
        const char* option;
        LineKind kind;
        const char* pattern;
    };
    // The target keeps everything before the first "{", including a space. The option text is
    // lower-cased, and its first word sets the kind. A line starting with "{" stays a value line
    // with all of its text as the target, and an unknown option is split off but still marks a
    // value line.
    const Case cases[] = {
        {"HKEY_X\\Y", "HKEY_X\\Y", "", kValueLine, ""},
        {"HKEY_X{list}", "HKEY_X", "{list}", kListLine, ""},
        {"HKEY_X {List}{*.DLL}", "HKEY_X ", "{list}{*.dll}", kListLine, "*.dll"},
        {"HKEY_X{view}{*.ini}", "HKEY_X", "{view}{*.ini}", kViewLine, "*.ini"},
        {"HKEY_X{list view}", "HKEY_X", "{list view}", kViewLine, "iew"},
        {"{list}HKEY", "{list}HKEY", "", kValueLine, ""},
        {"HKEY_X{other}", "HKEY_X", "{other}", kValueLine, ""},
    };
    for (const Case& c : cases) {
        const SplitLine s = SplitOptionLine(c.line);
        EXPECT_EQ(s.target, c.target) << c.line;
        EXPECT_EQ(s.optionText, c.option) << c.line;
        EXPECT_EQ(s.kind, c.kind) << c.line;
        EXPECT_EQ(FilePatternOf(s.optionText), c.pattern) << c.line;
    }
}

TEST(DirList, BlockHeaders)
{
    // The file form indents with one space, and only the values header adds the column line. An
    // unknown kind such as 7 gives no header.
    EXPECT_EQ(FormatRegistryBlockHeader(false, 0, "x"), "\r\n[Registry Entry Values]\r\n");
    EXPECT_EQ(FormatRegistryBlockHeader(true, 0, "x"),
              "\r\n [Registry Entry Values]\r\n Key" + std::string(60, '-') + std::string(21, ' ') +
                  " Value" + std::string(44, '-') + "\r\n");
    EXPECT_EQ(FormatRegistryBlockHeader(true, 1, "/p"),
              "\r\n [Registry Entry File Contents] /p\r\n");
    EXPECT_EQ(FormatRegistryBlockHeader(false, 2, "/p"),
              "\r\n[Registry Entry Directory List] /p\r\n");
    EXPECT_EQ(FormatRegistryBlockHeader(true, 7, "/p"), "");
}

TEST(DirList, WalkEndsOnSymlinkLoops)
{
    TempDir dir("loop");
    const std::string root = dir.path() + "/root";
    std::filesystem::create_directories(root + "/a/b");
    std::filesystem::create_directories(root + "/c");
    writeFile(root + "/a/b/deep.ini", "[deep]");
    // Neither directory link appears in the expected list, so the walk stops at real folders.
    std::filesystem::create_directory_symlink(root, root + "/a/b/up");      // loop to the top
    std::filesystem::create_directory_symlink(root + "/a", root + "/c/a");  // link to a sibling
    std::vector<std::string> list;
    ListSubdirectories(root + "/", list);
    // The root is passed with a trailing "/" but listed without one.
    EXPECT_EQ(list, (std::vector<std::string>{root, root + "/a", root + "/a/b", root + "/c"}));

    ListingState state;
    // A view with a pattern searches subfolders, so deep.ini is found two levels down.
    const std::string view = ListDirectory(true, state, kViewLine, "{view}{*.ini}", root, "");
    // The heading names the folder of the first file found.
    EXPECT_EQ(view, "\r\n [Registry Entry File Contents] " + root + "/a/b\r\n\r\n [" + root +
                        "/a/b/deep.ini]\r\n[deep]\r\n");
}

TEST(DirList, ListsAndViews)
{
    TempDir dir("list");
    const std::string root = dir.path() + "/p";
    writeFile(root + "/one.dll", std::string(1234567, 'x'));
    writeFile(root + "/two.txt", "hello");
    writeFile(root + "/sub/three.dll", "abc");
    ::mkfifo((root + "/pipe.txt").c_str(), 0600);  // must neither hang nor show

    std::set<std::string> listed;
    ListingState state;
    state.seen = &listed;
    const std::string flat = ListDirectory(true, state, kListLine, "{list}", root + "/", "HKEY\\V");
    // The list opens with the block heading, then the folder line with the registry path, then the
    // column heading.
    EXPECT_EQ(flat.rfind("\r\n [Registry Entry Directory List] " + root + "\r\n\r\n [" + root +
                             "] HKEY\\V\r\n File--------",
                         0),
              0u)
        << flat;
    EXPECT_NE(flat.find(" one.dll                                         "), std::string::npos);
    // File sizes print with thousands separators in the file form.
    EXPECT_NE(flat.find(" 1,234,567\r\n"), std::string::npos) << flat;
    EXPECT_EQ(flat.find("three.dll"), std::string::npos);  // {list} does not descend

    // The same files reached again in the same report are not listed twice; the heading stays.
    ListingState again;
    again.seen = &listed;
    const std::string repeat = ListDirectory(true, again, kListLine, "{list}{*.*}", root, "");
    // All files were already in `listed`, so only the block heading remains.
    EXPECT_EQ(repeat, "\r\n [Registry Entry Directory List] " + root + "\r\n");

    ListingState deep;
    // The option is lower-cased, so "*.DLL" matches "three.dll", and a pattern makes the list
    // descend into sub.
    const std::string dlls = ListDirectory(true, deep, kListLine, "{list}{*.DLL}", root, "");
    EXPECT_NE(dlls.find("\r\n [" + root + "/sub] \r\n"), std::string::npos) << dlls;
    EXPECT_NE(dlls.find(" three.dll "), std::string::npos);
    EXPECT_EQ(dlls.find("two.txt"), std::string::npos);

    ListingState views;
    // A view without a pattern shows nothing at all, not even a heading.
    EXPECT_EQ(ListDirectory(true, views, kViewLine, "{view}", root, ""), "");
    const std::string texts = ListDirectory(true, views, kViewLine, "{view}{*.txt}", root, "");
    EXPECT_EQ(texts, "\r\n [Registry Entry File Contents] " + root + "\r\n\r\n [" + root +
                         "/two.txt]\r\nhello\r\n");

    ListingState nothing;
    // An empty target, the filesystem root, a missing folder and a plain file all give empty
    // output.
    EXPECT_EQ(ListDirectory(true, nothing, kListLine, "{list}", "", ""), "");
    EXPECT_EQ(ListDirectory(true, nothing, kListLine, "{list}", "/", ""), "");
    EXPECT_EQ(ListDirectory(true, nothing, kListLine, "{list}", root + "/missing", ""), "");
    EXPECT_EQ(ListDirectory(true, nothing, kListLine, "{list}", root + "/two.txt", ""), "");
}
