// The help-file format and the finding of help files.
#include "common/testing/tempfolder.h"
#include "uiservices/helpfile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace ui;

namespace {

const char* const kSound = "DUNMARROW HELP 1\r\n"
                           "@title Dunmarrow Help\r\n"
                           "@contents 1000\r\n"
                           "\r\n"
                           "@topic 553 Guided Tour\r\n"
                           "@keywords tour; presentation\r\n"
                           "Welcome.\r\n"
                           "@@home is written with an at sign.\r\n"
                           "\r\n"
                           "@topic 1000 Estate Tax Worksheet\r\n"
                           "@keywords Estate tax; worksheet\r\n"
                           "The worksheet.\r\n"
                           "\r\n"
                           "Second paragraph.\r\n"
                           "\r\n"
                           "@topic -5 Gift Tax\r\n";

} // namespace

TEST(HelpFile, ReadsTopicsKeywordsAndText) {
    std::string error;
    auto file = HelpFile::parse(kSound, &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->title(), "Dunmarrow Help");
    ASSERT_EQ(file->topics().size(), 3u);
    EXPECT_EQ(file->contentsTopic()->context, 1000);
    const HelpTopic* tour = file->topic(553);
    ASSERT_NE(tour, nullptr);
    EXPECT_EQ(tour->title, "Guided Tour");
    EXPECT_EQ(tour->keywords, (std::vector<std::string>{"tour", "presentation"}));
    EXPECT_EQ(tour->text, "Welcome.\n@home is written with an at sign.");
    EXPECT_EQ(file->topic(1000)->text, "The worksheet.\n\nSecond paragraph.");
    EXPECT_EQ(file->topic(-5)->text, "");
    EXPECT_EQ(file->topic(7), nullptr);

    auto titles = [](const std::vector<const HelpTopic*>& topics) {
        std::vector<std::string> out;
        for (const HelpTopic* topic : topics) {
            out.push_back(topic->title);
        }
        return out;
    };
    EXPECT_EQ(titles(file->search("TAX")),
              (std::vector<std::string>{"Estate Tax Worksheet", "Gift Tax"}));
    EXPECT_EQ(titles(file->search("pres")), std::vector<std::string>{"Guided Tour"});
    EXPECT_EQ(file->search("").size(), 3u);
    EXPECT_TRUE(file->search("nothing like it").empty());
}

TEST(HelpFile, DamagedFilesGiveAReasonWithTheLine) {
    struct Case {
        const char* name;
        std::string text;
        std::string reason;
    };
    const std::string head = "DUNMARROW HELP 1\n";
    const Case cases[] = {
        {"another kind of file", "?_\x03\x01 binary", "line 1: not a help file of this program"},
        {"empty file", "", "the file is empty"},
        {"text before a topic", head + "loose text\n", "line 2: text before the first @topic"},
        {"context not a number", head + "@topic x1 Title\n", "line 2: @topic needs a context"},
        {"context out of range", head + "@topic 2147483648 Title\n",
         "line 2: @topic needs a context"},
        {"topic without title", head + "@topic 5\n", "line 2: the topic 5 has no title"},
        {"second topic of a number", head + "@topic 5 A\n@topic 5 B\n",
         "line 3: a second topic with the context number 5"},
        {"unknown directive", head + "@topic 5 A\n@bold text\n",
         "line 3: \"@bold\" is not a directive here"},
        {"title inside a topic", head + "@topic 5 A\n@title X\n",
         "line 3: \"@title\" is not a directive here"},
        {"contents without its topic", head + "@contents 9\n@topic 5 A\n",
         "@contents names the context number 9, which no topic has"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(HelpFile::parse(c.text, &error)) << c.name;
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.name << ": " << error;
    }
}

TEST(HelpFile, FindsTheFileAndTheWindowName) {
    namespace fs = std::filesystem;
    const common::testing::TempFolder temp("help");
    const fs::path& folder = temp.path();
    std::ofstream(folder / "MKTRVDNM.HLP") << kSound;
    std::ofstream(folder / "qvdnmc32.hlp") << kSound;
    const std::vector<std::string> folders = {"/nonexistent", folder.string()};

    HelpTarget tour = findHelpFile("MKTRVDNM.HLP>tour", folders);
    EXPECT_EQ(tour.path, (folder / "MKTRVDNM.HLP").string());
    EXPECT_EQ(tour.window, "tour");
    HelpTarget otherCase = findHelpFile("QVDNMC32.HLP", folders);
    EXPECT_EQ(otherCase.path, (folder / "qvdnmc32.hlp").string());
    EXPECT_EQ(otherCase.window, "");
    EXPECT_EQ(findHelpFile((folder / "MKTRVDNM.HLP").string(), {}).path,
              (folder / "MKTRVDNM.HLP").string());
    EXPECT_EQ(findHelpFile("MISSING.HLP", folders).path, "");
    EXPECT_EQ(findHelpFile("", folders).path, "");
    EXPECT_EQ(helpTopicMissingMessage("QVDNMC32.HLP", 42),
              "The help file \"QVDNMC32.HLP\" has no topic for the context number 42.");
}
