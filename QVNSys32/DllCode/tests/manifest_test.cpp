// The manifest and QVNSysIn.txt readers against fixtures; both files are treated as hostile.
#include "manifest.h"

#include <gtest/gtest.h>

#include "testsupport.h"

using namespace qvnsys;

namespace {

std::string fixture(const std::string& name)
{
    // The fixture path is built from the DNMC_SOURCE_DIR environment variable.
    return readFile(std::string(std::getenv("DNMC_SOURCE_DIR")) + "/QVNSys32/DllCode/tests/data/" +
                    name);
}

std::string rowText(const CFileInfo& r)
{
    // Joins all seven fields with "|" so that a whole row compares as one string.
    return r.m_strFolder + "|" + r.m_strFileName + "|" + r.m_strDisplayName + "|" + r.m_strDate +
           "|" + r.m_strTime + "|" + r.m_strSize + "|" + r.m_strVersion;
}

}  // namespace

TEST(Manifest, TextFormGroupedByFolder)
{
    const CFileInfoList rows = ParseManifest(fixture("QVNSysCAB.txt"));
    std::vector<std::string> got;
    for (const CFileInfo& r : rows)
        got.push_back(rowText(r));
    // Rows come out grouped by folder in the order each folder first appears, and a long file name
    // is shortened in its middle for display.
    const std::vector<std::string> expected = {
        // A separate "PM" line sets the designator; "1,234" is read in full.
        "bin|qvdnmc|qvdnmc|12/16/2026|03:45:12 PM|1234|2005.0.0.0",
        // Thumbs.db is dropped; readme.txt joins the first "bin" group.
        "bin|readme.txt|readme.txt|03/04/2026|01:30:00 PM|99|",
        "Help|QVNSys32 support library with a very long file name.so|"
        "QVNSys32 ... file name.so|01/02/2026|12:05:00 AM|20480|5.1.2600.2180",
        // A date the reader cannot parse leaves date and time empty.
        "Help|ARIAL.TTF|ARIAL.TTF|||5|",
    };
    EXPECT_EQ(got, expected);
}

TEST(Manifest, HeadingsAndFolderLines)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> folders;
    };
    // Reading starts after a line that is "version" in any letter case, but not one with a leading
    // blank. A "{app}" folder line takes the next line as the folder, "{app}\" gives an empty
    // folder, and "{abc" with no closing brace gives "abc". An entry missing its version line is
    // dropped.
    const Case cases[] = {
        {"no version line", "Name\nfile\nbin\nx\n1/1/2026\n1\n1.0\n", {}},
        {"blank around version", "Name\n version\nfile\nbin\nx\n1/1/2026\n1\n1.0\n", {}},
        {"{app} then folder", "VERSION\nf\n{app}\nData\nx\n1/1/2026\n1\n1.0\n", {"Data"}},
        {"{app}\\ is empty", "version\nf\n{app}\\\nx\n1/1/2026\n1\n1.0\n", {""}},
        {"{x without close", "version\nf\n{abc\nx\n1/1/2026\n1\n1.0\n", {"abc"}},
        {"incomplete entry", "version\nf\nbin\nx\n1/1/2026\n1\n", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> folders;
        for (const CFileInfo& r : ParseManifest(c.text))
            folders.push_back(r.m_strFolder);
        EXPECT_EQ(folders, c.folders) << c.name;
    }
}

TEST(Manifest, GroupsFollowFirstOccurrence)
{
    // Entries here are separated by blank lines and have empty versions; a2 joins the A group
    // ahead of B because A appeared first.
    const std::string text = "version\na1\nA\nx\n1/1/2026\n1\n\nb1\nB\nx\n1/1/2026\n1\n\n"
                             "a2\nA\nx\n1/1/2026\n1\n\n";
    std::vector<std::string> names;
    for (const CFileInfo& r : ParseManifest(text))
        names.push_back(r.m_strFolder + "/" + r.m_strFileName);
    EXPECT_EQ(names, (std::vector<std::string>{"A/a1", "A/a2", "B/b1"}));
}

TEST(Manifest, ConvertedFormIsReadByColumns)
{
    char row[512];
    // The converted form has fixed columns of 150, 10, 14, 14, 20, 15 and 41 characters; the
    // quoted version is cut to its 20 columns and reads back as "2005.0.0.12345".
    std::snprintf(row, sizeof row,
                  "\\par \\tab \\tab %-150.150s%-10.10s%-14.14s%-14.14s%-20.20s%-15.15s%-41.41s%s",
                  "\"QVNSys32.so\"", "12/16/2026", "03:45:12 PM", "20480",
                  "\"2005.0.0.12345678901\"", "\"\"", "\"\"", "\"\"");
    const std::string text =
        std::string("\\par >Help<\n\\par \\tab \\tab --\n") + row + "\n\\par \n\\par }}\n";
    const CFileInfoList rows = ParseManifest(text);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rowText(rows[0]), "Help|QVNSys32.so|QVNSys32.so|12/16/2026|03:45:12 PM|20480|"
                                "2005.0.0.12345");
}

TEST(Manifest, HostileInputStaysBounded)
{
    // About 200 MB of text in 2000 lines of 100,000 characters each, followed by NUL bytes and a
    // ">" with no closing "<", must still yield no rows.
    std::string text = "version\n";
    for (int i = 0; i < 2000; ++i)
        text += std::string(100000, 'x') + "\n";  // very long lines
    text += std::string(3, '\0') + "\n\\par >";
    const CFileInfoList rows = ParseManifest(text);
    EXPECT_TRUE(rows.empty());
    TempDir dir("manifest");
    // LoadManifest gives no rows for a missing file or for a folder.
    EXPECT_TRUE(LoadManifest(dir.path() + "/missing.txt").empty());
    EXPECT_TRUE(LoadManifest(dir.path()).empty());
}

TEST(QVNSysIn, RegistrySectionLines)
{
    const std::string text = "// leading comment\n[Registry Entries]\nHKEY_A\\X\n  // kept\n"
                             "// dropped\n\nHKEY_B{list}\n[Product Paths]\nHelp\\\n";
    // The section name matches in any letter case, and lines are taken up to the next "[" heading;
    // blank lines and lines starting with "//" are dropped, while an indented "//" line is kept.
    EXPECT_EQ(ReadSectionLines(text, "[registry entries]"),
              (std::vector<std::string>{"HKEY_A\\X", "  // kept", "HKEY_B{list}"}));
    // Here a heading with a trailing space does not match.
    EXPECT_TRUE(ReadSectionLines("[Registry Entries] \nX\n", "[Registry Entries]").empty());
    EXPECT_TRUE(ReadSectionLines("nothing", "[Registry Entries]").empty());
}

TEST(QVNSysIn, PathSectionsWithTheirBases)
{
    const std::string text = "[Product Paths] \nHelp\\\nsub/{list}{*.so}\n[Programs Files]\nQVN\\\n"
                             "[Program Files]\nignored\n[Common Files Paths]\nShared\\\n"
                             "[Windows Paths]\nsystem32\\\n[Product Paths]\n// note\n";
    PathBases bases;
    bases.product = "/opt/dn/";
    bases.programFiles = "/opt/";
    // The base of a heading is put in before its entries, and each entry is joined to it with
    // backslashes turned into slashes. [Program Files] is not read, [Common Files Paths] adds
    // "Common Files/" under programFiles, [Windows Paths] yields nothing with these bases, and the
    // repeated [Product Paths] adds the product base again.
    EXPECT_EQ(
        ReadPathSectionsText(text, bases),
        (std::vector<std::string>{"/opt/dn/", "/opt/dn/Help/", "/opt/dn/sub/{list}{*.so}", "/opt/",
                                  "/opt/QVN/", "/opt/Common Files/Shared/", "/opt/dn/"}));
    // No base folder: nothing is read relative to the working folder.
    EXPECT_TRUE(ReadPathSectionsText(text, PathBases{}).empty());
}
