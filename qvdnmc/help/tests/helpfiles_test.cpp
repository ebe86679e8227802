// The help files and the navigator's pages as the build leaves them in the program folder, read
// the way the help viewer reads them: every help context the program sets has its topic, the
// navigator's tour is where it asks for it, Contents and Search find the topics, the detail
// screens' topics word the note at their foot as the screens do, and the two pages open in a
// browser without anything from outside.
#include "common/testing/programfolder.h"
#include "dnmc/worksheet/sheettables.h"
#include "uiservices/helpfile.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string binFolder() {
    return common::testing::programFolder().string();
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A help file of the program folder, found as the program names it.
std::optional<ui::HelpFile> loadHelp(const std::string& name) {
    const ui::HelpTarget target = ui::findHelpFile(name, {binFolder()});
    if (target.path.empty()) {
        ADD_FAILURE() << name << " is not in the program folder " << binFolder();
        return std::nullopt;
    }
    const std::optional<std::string> text = readFile(target.path);
    if (!text) {
        ADD_FAILURE() << "cannot read " << target.path;
        return std::nullopt;
    }
    std::string error;
    std::optional<ui::HelpFile> file = ui::HelpFile::parse(*text, &error);
    if (!file) {
        ADD_FAILURE() << target.path << ": " << error;
    }
    return file;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return text;
}

// The help contexts that the program's windows set, besides those of the sheets on view.
struct SetContext {
    std::int32_t context;
    const char* source;
};
constexpr SetContext kWindowContexts[] = {
    {1000, "main window and case-file commands: the grid after every workbook load"},
    {800, "Open Worksheet and Save Current Worksheet As; the state tax table file dialogs"},
    {18000, "estate sub-screen: Funeral and Administrative Expenses"},
    {14000, "estate sub-screen: Gross Estate Detail"},
    {1230, "estate sub-screen: Marital Bequests"},
    {1220, "estate sub-screen: Charitable Bequests"},
    {1240, "estate sub-screen: Credit for Tax on Prior Transfers"},
    {1610, "State Death/Inheritance Tax Method dialog"},
    {100, "Select Sheets to Print, tab Estate Tax"},
    {110, "Select Sheets to Print, tab Gift Tax"},
    {120, "Select Sheets to Print, tab Charitable Trusts"},
    {130, "Select Sheets to Print, tab Generation Skipping"},
    {65, "Select Sheets to Print, tabs Grantor Trusts and Annuities / Life Estate"},
};

constexpr const char* kProgramHelp = "QVDNMC32.HLP";
constexpr const char* kTourRequest = "MKTRVDNM.HLP>tour";
constexpr std::int32_t kTourContext = 553;

TEST(HelpFiles, EveryTopicHasTextAndKeywords) {
    for (const char* name : {kProgramHelp, "MKTRVDNM.HLP"}) {
        SCOPED_TRACE(name);
        const std::optional<ui::HelpFile> file = loadHelp(name);
        ASSERT_TRUE(file);
        EXPECT_FALSE(file->title().empty());
        ASSERT_FALSE(file->topics().empty());
        for (const ui::HelpTopic& topic : file->topics()) {
            EXPECT_FALSE(topic.text.empty()) << "topic " << topic.context << " has no text";
            EXPECT_FALSE(topic.keywords.empty()) << "topic " << topic.context << " has no keywords";
        }
    }
}

TEST(HelpFiles, EveryContextTheProgramSetsHasItsTopic) {
    const std::optional<ui::HelpFile> file = loadHelp(kProgramHelp);
    ASSERT_TRUE(file);
    for (int sheet = 1; sheet <= dnmc::worksheet::kSheetCount; ++sheet) {
        const int context = dnmc::worksheet::helpContext(sheet);
        if (context != 0) {
            EXPECT_NE(file->topic(context), nullptr)
                << "no topic for the context " << context << " of sheet " << sheet;
        }
    }
    for (const SetContext& set : kWindowContexts) {
        EXPECT_NE(file->topic(set.context), nullptr)
            << "no topic for the context " << set.context << " (" << set.source << ")";
    }
}

TEST(HelpFiles, TheTourIsWhereTheNavigatorAsksForIt) {
    const ui::HelpTarget target = ui::findHelpFile(kTourRequest, {binFolder()});
    EXPECT_EQ(target.window, "tour");
    const std::optional<ui::HelpFile> file = loadHelp(kTourRequest);
    ASSERT_TRUE(file);
    ASSERT_NE(file->topic(kTourContext), nullptr);
    // Contents of the tour window starts the tour as well.
    ASSERT_NE(file->contentsTopic(), nullptr);
    EXPECT_EQ(file->contentsTopic()->context, kTourContext);
}

TEST(HelpFiles, ContentsListsEveryTopicInTheViewersOrder) {
    const std::optional<ui::HelpFile> file = loadHelp(kProgramHelp);
    ASSERT_TRUE(file);
    const ui::HelpTopic* contents = file->contentsTopic();
    ASSERT_NE(contents, nullptr);
    // One line "- <title>" per topic, in the order of the file, which is the order of the
    // viewer's list beside it; the topic's text ends without a line break.
    const std::string lines = contents->text + "\n";
    std::size_t previous = 0;
    for (const ui::HelpTopic& topic : file->topics()) {
        if (&topic == contents) {
            continue;
        }
        const std::size_t at = lines.find("- " + topic.title + "\n");
        EXPECT_NE(at, std::string::npos) << "the contents do not list \"" << topic.title << "\"";
        if (at != std::string::npos) {
            EXPECT_GT(at, previous) << "\"" << topic.title << "\" is listed out of order";
            previous = at;
        }
    }
}

TEST(HelpFiles, SearchFindsTheTopicsForAPreparersWords) {
    const std::optional<ui::HelpFile> file = loadHelp(kProgramHelp);
    ASSERT_TRUE(file);
    struct Case {
        const char* key;
        std::int32_t context;
    };
    const Case cases[] = {
        {"Form 706", 1100},
        {"date of death", 1100},
        {"qtip", 1230},
        {"BYPASS TRUST", 1230},
        {"schedule a", 14000},
        {"inheritance tax", 1610},
        {".dnt", 800},
        {".dnt", 1610},
        {"unitrust", 6000},
        {"unitrust", 4000},
        {"unitrust", 9000},
        {"CRAT", 5000},
        {"pooled income", 7000},
        {"QPRT", 10000},
        {"life estate", 11000},
        {"inclusion ratio", 2200},
        {"inclusion ratio", 2400},
        {"GST exemption", 21000},
        {"net gift", 15000},
        {"section 303", 19000},
        {"F7", 30},
        {"F9", 40},
        {"90CM", 40},
        {"2010CM", 40},
        {"2010CM", 80},
        {"residual estate", 1230},
        {"Letter", 65},
        {"Print to File", 65},
        {"Delete", 30},
        {"Recalc", 40},
        {"recent files", 60},
        {"print", 100},
        {"7520", 70},
        {"tech. support", 75},
        {"portability", 80},
    };
    for (const Case& c : cases) {
        const std::vector<const ui::HelpTopic*> found = file->search(c.key);
        EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                                [&](const ui::HelpTopic* t) { return t->context == c.context; }))
            << "searching \"" << c.key << "\" does not find the topic " << c.context;
    }
    EXPECT_EQ(file->search("").size(), file->topics().size());
}

// The topic of each screen that a drill-down line of the estate tax worksheet opens says what
// the line at the screen's foot says when a key typed on the worksheet opened it, in its words.
TEST(HelpFiles, EachDetailScreensTopicWordsTheNoteAtItsFoot) {
    const std::string note = "Keys typed on the worksheet are not taken here. Click a line, or "
                             "press F2 to type on the highlighted one.";
    const std::optional<ui::HelpFile> file = loadHelp(kProgramHelp);
    ASSERT_TRUE(file);
    for (const std::int32_t context : {18000, 14000, 1230, 1220, 1240, 1610}) {
        const ui::HelpTopic* topic = file->topic(context);
        ASSERT_NE(topic, nullptr) << context;
        EXPECT_NE(topic->text.find(note), std::string::npos) << "topic " << context;
    }
}

TEST(HelpFiles, PresentationPagesStandAlone) {
    // The navigator opens these in the desktop's browser: nothing may be fetched or run.
    const char* forbidden[] = {"http:",   "https:",  "ftp:",   "file:",      "//",
                               "<script", "src=",    "<link",  "@import",    "url(",
                               "<iframe", "<object", "<embed", "javascript:"};
    // An event handler in a tag (onload=, onclick=, ...) would run script too.
    const std::regex handler(R"(<[^>]*\son[a-z]+\s*=)");
    for (const char* name : {"SpousalPropTrnsfr.htm", "CharitableRemainderTrusts.htm"}) {
        SCOPED_TRACE(name);
        const std::optional<std::string> page = readFile(binFolder() + "/" + name);
        ASSERT_TRUE(page) << name << " is not in the program folder";
        const std::string text = lower(*page);
        EXPECT_EQ(text.rfind("<!doctype html>", 0), 0u);
        EXPECT_NE(text.find("<meta charset=\"utf-8\">"), std::string::npos);
        EXPECT_NE(text.find("<title>"), std::string::npos);
        EXPECT_NE(text.find("</html>"), std::string::npos);
        for (const char* bad : forbidden) {
            EXPECT_EQ(text.find(bad), std::string::npos) << "the page holds \"" << bad << "\"";
        }
        EXPECT_FALSE(std::regex_search(text, handler)) << "a tag has an event handler";
    }
}

} // namespace
