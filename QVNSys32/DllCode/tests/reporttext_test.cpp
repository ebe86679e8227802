// Tables of cases for the report text utilities; expected values worked out by hand from the
// column and grouping rules.
#include "reporttext.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "testsupport.h"

using namespace qvnsys;

TEST(FormatItemLine, FileFormPutsLabelInA32CharacterColumn)
{
    struct Case {
        const char* in;
        bool fileForm;
        std::string expected;
    };
    const std::string label40(40, 'L');
    // The file form puts a space and the label, padded to 32 columns, then a space and the text
    // after the first run of tabs: "OS Name" is 7 characters plus 25 spaces. Later tabs stay as
    // they are, and a line with no tab or with a leading tab comes back unchanged.
    const Case cases[] = {
        {"OS Name\t\t\t\tDebian\r\n", true, " OS Name" + std::string(25, ' ') + " Debian\r\n"},
        {"OS Name\t\t\t\tDebian\r\n", false, "OS Name\t\t\t\tDebian\r\n"},
        {"no tab here\r\n", true, "no tab here\r\n"},
        {"\tleading tab\r\n", true, "\tleading tab\r\n"},
        {"a\tb\tc", true, " a" + std::string(31, ' ') + " b\tc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatItemLine(c.in, c.fileForm), c.expected) << c.in;
    // A label over 32 characters is cut to its first 32.
    EXPECT_EQ(FormatItemLine(label40 + "\tv", true), " " + std::string(32, 'L') + " v");
}

TEST(FormatNumber, GroupsInThreesAndPadsWithinWidth)
{
    struct Case {
        const char* digits;
        int width;
        const char* expected;
    };
    // Digits are grouped in threes, and the width pads on the left only when the result is
    // shorter: "1234" at width 7 gives two spaces and "1,234", while eight digits at width 7 stay
    // 10 characters long. With width 14 "1234" gets no padding, though "1000" at width 13 does.
    const Case cases[] = {
        {"1234567", 0, "1,234,567"},
        {"123", 0, "123"},
        {"1234", 7, "  1,234"},
        {"12345678", 7, "12,345,678"},
        {"1234", 14, "1,234"},
        {"", 0, ""},
        {"", 3, "   "},
        {"100", 3, "100"},
        {"1000", 13, "        1,000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.digits, c.width), c.expected) << c.digits << " width " << c.width;
    EXPECT_EQ(FormatNumber(std::uint64_t{5368709120}), "5,368,709,120");
}

TEST(AbbreviateText, CutsTheMiddle)
{
    const std::string name44 = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH";
    ASSERT_EQ(name44.size(), 44u);
    struct Case {
        std::string in;
        int width;
        std::string expected;
    };
    // A name with no spaces keeps 13 characters at each end around " ... ", so the 44 characters
    // become 31. Text with spaces keeps whole words at both ends, and text that already fits comes
    // back unchanged.
    const Case cases[] = {
        {name44, 32, "abcdefghijklm ... 56789ABCDEFGH"},
        {"alpha beta gamma delta epsilon", 20, "alpha ... epsilon"},
        {"short", 32, "short"},
        {"one two three four five six", 20, "one two ... six"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbbreviateText(c.in, c.width), c.expected) << c.in << " width " << c.width;
    EXPECT_EQ(AbbreviateText(name44, 32).size(), 31u);
}

TEST(GetToken, SplitsAtRunsOfDelimiters)
{
    struct Case {
        const char* text;
        int index;
        const char* expected;
    };
    // Indexes start at 1, a run of delimiters counts as one, and leading delimiters are skipped;
    // an index of 0 or below, or past the last token, gives an empty string.
    const Case cases[] = {
        {"2004.0.3.10", 3, "3"}, {"2004.0", 3, ""}, {"1..2", 2, "2"}, {"..1", 1, "1"}, {"", 1, ""},
        {"a.b", 0, ""},          {"a.b", -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetToken(c.text, c.index, "."), c.expected) << c.text << " #" << c.index;
}

TEST(CompareVersions, ComparesFourPartsOfSixteenBits)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // The result is 1 when the first version is higher, 2 when the second is, and 3 when they are
    // equal. Each part counts only modulo 65536, so 65537.0 equals 1.0, and parts past the fourth
    // are ignored; a part with no leading digit reads as 0, and trailing letters after digits are
    // dropped.
    const Case cases[] = {
        {"2004.0.3.10", "2004.0.3.9", 1},
        {"1.2", "1.2.0.0", 3},
        {"1.2.3", "1.10", 2},
        {"65537.0", "1.0", 3},
        {"5.1.2600.2096", "5.1.2600.2180", 2},
        {"2005.0.0.0", "2005.0", 3},
        {"1.2.3.4.9", "1.2.3.4.1", 3},
        {"x.1", "0.1", 3},
        {"3a.0", "3.0", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(IsTrueTypeFile, LooksAtTheLastThreeCharacters)
{
    // The last three characters are compared with "ttf" in any letter case; "tf" is too short to
    // match.
    EXPECT_TRUE(IsTrueTypeFile("ARIAL.ttf"));
    EXPECT_TRUE(IsTrueTypeFile("XTTF"));
    EXPECT_FALSE(IsTrueTypeFile("arial.ttc"));
    EXPECT_FALSE(IsTrueTypeFile("tf"));
}

TEST(FormatUptime, HoursAndMinutes)
{
    struct Case {
        std::int64_t seconds;
        const char* expected;
    };
    // Zero and negative times give "0", and times under a minute show hours, minutes and seconds.
    // Longer ones show hours and minutes only: 90061 seconds is 25 hours and 1 minute, so "25:01".
    // 5,000,000,000 seconds is 1,388,888 hours and 53 minutes, shown as "01388888:53".
    const Case cases[] = {
        {0, "0"},
        {-5, "0"},
        {59, "00:00:59"},
        {61, "00:01"},
        {3600, "01:00"},
        {90061, "25:01"},
        {359999, "99:59"},
        {360000, "0100:00"},
        {5000000000, "01388888:53"},  // past the 32-bit tick count, shown in full
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatUptime(c.seconds), c.expected) << c.seconds;
}

TEST(GetFileContents, BlockOfAWholeFile)
{
    TempDir dir("contents");
    const std::string full = dir.path() + "/notes.txt";
    const std::string empty = dir.path() + "/empty.txt";
    writeFile(full, "line 1\r\nline 2");
    writeFile(empty, "");
    // The block starts with "\r\n [path] " and the label, then the file's text and a closing
    // "\r\n"; the section variant leaves the label out.
    EXPECT_EQ(GetFileContents(full, "HKEY_X\\Y"),
              "\r\n [" + full + "] HKEY_X\\Y\r\nline 1\r\nline 2\r\n");
    EXPECT_EQ(GetFileContentsSection(full), "\r\n [" + full + "]\r\nline 1\r\nline 2\r\n");
    // An empty file, a missing one and a folder all give no block.
    EXPECT_EQ(GetFileContentsSection(empty), "");
    EXPECT_EQ(GetFileContentsSection(dir.path() + "/missing.txt"), "");
    EXPECT_EQ(GetFileContentsSection(dir.path()), "");  // a folder is no file
}
