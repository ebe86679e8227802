// The bounded reader of the package note: the build stamps this test program itself, so its
// own file must read back as the product version; damaged files must read as "no version".
#include "fileversion.h"

#include <gtest/gtest.h>

#include "reporttext.h"
#include "testsupport.h"

using namespace qvnsys;

namespace {

// Follows the /proc/self/exe link to the path of the running test program.
std::string selfPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

}  // namespace

TEST(PackageNote, TheBuildStampsTheProductVersion)
{
    // The note holds "2005.0", and GetFileVersionString widens it to four dotted parts.
    EXPECT_EQ(ReadPackageNoteVersion(selfPath()), "2005.0");
    EXPECT_EQ(GetFileVersionString(selfPath()), "2005.0.0.0");
}

TEST(PackageNote, DamagedOrForeignFilesHaveNoVersion)
{
    TempDir dir("elf");
    const std::string self = readFile(selfPath());
    // The header edits below and the half-length cut need a file well past its first page.
    ASSERT_GT(self.size(), 4096u);

    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each damaged case is a copy of this program's own bytes with a few header bytes changed.
    std::string badSections = self;
    // Point the section table far past the end of the file.
    badSections[0x28] = '\xff';
    badSections[0x2f] = '\x7f';
    std::string hugeCount = self;
    // Sets two header bytes to 0xff for the section count out of range case.
    hugeCount[0x3c] = '\xff';
    hugeCount[0x3d] = '\xff';
    const Case cases[] = {
        {"text", "not an ELF file at all"},
        {"empty", ""},
        {"truncated", self.substr(0, 200)},
        {"cut before the note", self.substr(0, self.size() / 2)},
        {"section table out of range", badSections},
        {"section count out of range", hugeCount},
    };
    for (const Case& c : cases) {
        const std::string path = dir.path() + "/f";
        // Every case is written over the same file, so each read sees only that case's bytes.
        writeFile(path, c.bytes);
        EXPECT_EQ(ReadPackageNoteVersion(path), "") << c.name;
    }
    // A folder and a path that does not exist also read as no version.
    EXPECT_EQ(ReadPackageNoteVersion(dir.path()), "");
    EXPECT_EQ(ReadPackageNoteVersion(dir.path() + "/missing"), "");
}

TEST(PackageNote, FactsOfAFile)
{
    TempDir dir("facts");
    writeFile(dir.path() + "/a.txt", "12345");
    FileFacts facts;
    // A plain text file has no version, yet the facts are still filled in: found, its 5-byte size
    // and a creation time above zero.
    EXPECT_EQ(GetFileVersionString(dir.path() + "/a.txt", &facts), "");
    EXPECT_TRUE(facts.found);
    EXPECT_EQ(facts.size, 5u);
    EXPECT_GT(facts.created, 0);
    GetFileVersionString(dir.path() + "/none", &facts);
    // The same FileFacts is reused, and a missing file sets found back to false.
    EXPECT_FALSE(facts.found);
}

TEST(NormalizeVersion, FourDottedNumbers)
{
    struct Case {
        const char* in;
        const char* expected;
    };
    const Case cases[] = {
        {"2005.0", "2005.0.0.0"},
        {"1.2.3.4.5", "1.2.3.4"},
        {"1.0~rc1", "1.0.0.0"},
        {"v1", ""},
        {"", ""},
        {"3..4", "3.4.0.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeVersion(c.in), c.expected) << c.in;
}
