// The product file check in a temporary product folder: newer, older, equal, unversioned
// sizes, TrueType, missing, duplicated and case-different names.
#include "filecheck.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "reporttext.h"
#include "testsupport.h"

using namespace qvnsys;

namespace {

// Builds one manifest row the way a parsed manifest would hold it, with a fixed date and time, so
// only folder, name, size and version vary between cases; the display name is cut to 32 columns
// with AbbreviateText, as the table's file column shows it.
CFileInfo row(const std::string& folder, const std::string& name, const std::string& size,
              const std::string& version)
{
    CFileInfo r;
    r.m_strFolder = folder;
    r.m_strFileName = name;
    r.m_strDisplayName = AbbreviateText(name, 32);
    r.m_strDate = "12/16/2026";
    r.m_strTime = "11:20:33 AM";
    r.m_strSize = size;
    r.m_strVersion = version;
    return r;
}

// Reads the running test program's own bytes through the /proc/self/exe link; copies of it serve
// as versioned files, carrying the version the build stamps into this program.
std::string selfBytes()
{
    return readFile(std::filesystem::read_symlink("/proc/self/exe").string());
}

// The row line of `name` in `table`, or empty.
std::string rowOf(const std::string& table, const std::string& name)
{
    // Only the first match of the name counts; the line runs from just after the nearest "\r\n"
    // before it to the next "\r\n" after it.
    const std::size_t at = table.find(name);
    if (at == std::string::npos)
        return {};
    const std::size_t begin = table.rfind("\r\n", at) + 2;
    return table.substr(begin, table.find("\r\n", at) - begin);
}

}  // namespace

// Each case checks one row against one real file; in the 105-character row, column 82 holds the
// sign, columns 83 to 96 the local version or size, and column 98 onward the comment.
TEST(FileCheck, SignsAndComments)
{
    TempDir dir("check");
    // The folder is passed with its trailing slash, and m_strFoundIn is later compared with this
    // exact string.
    const std::string product = dir.path() + "/";
    writeFile(product + "plain1000.dat", std::string(1000, 'a'));
    writeFile(product + "ARIAL.TTF", "font");
    writeFile(product + "newer.so", selfBytes());  // carries version 2005.0.0.0
    writeFile(product + "older.so", selfBytes());
    writeFile(product + "same.so", selfBytes());
    writeFile(product + "Readme.TXT", "x");

    struct Case {
        std::string name, size, version, sign, local, comment;
    };
    // The sign compares the manifest value with the local one: a manifest version below the local
    // one gives "<" and OK?, above it ">" and WARNING. For unversioned sizes against 1000 local
    // bytes, 1005 and 994 stay OK?, while 1010 and 993 turn to WARNING. The TrueType row reads "="
    // and OK although its size differs from the 4-byte file.
    const Case cases[] = {
        {"newer.so", "5", "2004.9.0.0", "<", "2005.0.0.0", "OK?"},
        {"older.so", "5", "2005.1", ">", "2005.0.0.0", "WARNING"},
        {"same.so", "5", "2005.0.0.0", "=", "2005.0.0.0", "OK"},
        {"plain1000.dat", "1005", "", ">", "1,000", "OK?"},
        {"plain1000.dat", "1010", "", ">", "1,000", "WARNING"},
        {"plain1000.dat", "994", "", "<", "1,000", "OK?"},
        {"plain1000.dat", "993", "", "<", "1,000", "WARNING"},
        {"plain1000.dat", "1000", "", "=", "1,000", "OK"},
        {"ARIAL.TTF", "99", "", "=", "", "OK"},
        {"readme.txt", "1", "", "!", "", "MISSING"},  // names compare with case
    };
    for (const Case& c : cases) {
        // The rows go in by reference because the check writes m_strFoundIn back into them.
        CFileInfoList rows = {row("bin", c.name, c.size, c.version)};
        const std::string table = CompareProductFiles(rows, {product}, kAllFiles);
        const std::string line = rowOf(table, c.name);
        ASSERT_EQ(line.size(), 105u) << c.name << "\n" << table;
        EXPECT_EQ(line.substr(82, 1), c.sign) << line;
        EXPECT_EQ(Trim(line.substr(83, 14)), c.local) << line;
        EXPECT_EQ(Trim(line.substr(98)), c.comment) << line;
        // m_strFoundIn names the folder where the file was found, and stays empty when it is
        // missing.
        EXPECT_EQ(rows[0].m_strFoundIn, c.comment == "MISSING" ? "" : product) << c.name;
    }
}

// Each folder group gets a "\r\n [folder] path" heading and the column header; when no version is
// given, the QVN version column repeats the grouped size. Here the local file is 7 bytes larger
// than the manifest's 1,234,560, so the row shows "<" and WARNING.
TEST(FileCheck, TableLayout)
{
    TempDir dir("layout");
    const std::string product = dir.path() + "/";
    writeFile(product + "a.dat", std::string(1234567, 'a'));
    // The second row names no folder and has no file, so its heading shows an empty folder and
    // path, and the row reads "!" and MISSING.
    CFileInfoList rows = {row("bin", "a.dat", "1234560", ""), row("", "gone.dat", "12", "")};
    const std::string table = CompareProductFiles(rows, {product}, kDifferentFiles);
    const std::string header =
        " File---------------------------- Date------ Time------- Size------ "
        "QVN Version--- Local Version- Comment\r\n";
    const std::string expected =
        "\r\n [bin] " + product + "\r\n" + header +
        " a.dat                            12/16/2026 11:20:33 AM  1,234,560      1,234,560<     "
        "1,234,567 WARNING\r\n"
        "\r\n [] \r\n" +
        header +
        " gone.dat                         12/16/2026 11:20:33 AM         12             12!     "
        "          MISSING\r\n";
    EXPECT_EQ(table, expected);
}

TEST(FileCheck, ViewsAndDuplicates)
{
    TempDir dir("dups");
    const std::string product = dir.path() + "/";
    const std::string lib = dir.path() + "/lib/";
    writeFile(product + "twice.dat", "12345");
    writeFile(lib + "twice.dat", "12345");
    writeFile(product + "once.dat", "12");
    auto rows = [] {
        return CFileInfoList{row("bin", "once.dat", "2", ""), row("bin", "twice.dat", "5", "")};
    };

    CFileInfoList different = rows();
    // Both rows match in size here, and twice.dat lies in both folders, so the different-files
    // view returns only the marker DUPS.
    EXPECT_EQ(CompareProductFiles(different, {product, lib}, kDifferentFiles), "DUPS");

    CFileInfoList all = rows();
    // In the all-files view a "*" in the first column marks the duplicated row, a space marks the
    // others, and a block after the table lists every path where the duplicate was found.
    const std::string table = CompareProductFiles(all, {product, lib + "{list}", lib}, kAllFiles);
    EXPECT_EQ(rowOf(table, "once.dat").substr(0, 1), " ");
    const std::size_t second = table.find("*twice.dat");
    ASSERT_NE(second, std::string::npos) << table;
    EXPECT_NE(table.find("\r\n*[Duplicate files are present. The list below shows duplicate "
                         "files and directories.]\r\n " +
                         product + "twice.dat\r\n " + lib + "twice.dat\r\n"),
              std::string::npos)
        << table;
    // Of the two folders holding twice.dat, m_strFoundIn ends as lib, the later one.
    EXPECT_EQ(all[1].m_strFoundIn, lib);

    CFileInfoList none;
    // With no rows there is no table at all.
    EXPECT_EQ(CompareProductFiles(none, {product}, kAllFiles), "");
}

TEST(FileCheck, SizesOfFourGibibytesAndMore)
{
    TempDir dir("big");
    const std::string product = dir.path() + "/";
    {
        // A sparse file of 4 GiB + 10 bytes: its low 32 bits alone would read as 10.
        std::FILE* f = std::fopen((product + "big.dat").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // ftruncate grows the file to 4,294,967,306 bytes without writing data; the manifest's 10
        // bytes is then smaller, so the row shows "<" and WARNING.
        ASSERT_EQ(::ftruncate(fileno(f), (off_t{1} << 32) + 10), 0);
        std::fclose(f);
    }
    CFileInfoList rows = {row("bin", "big.dat", "10", "")};
    const std::string line = rowOf(CompareProductFiles(rows, {product}, kAllFiles), "big.dat");
    EXPECT_EQ(line.substr(82, 1), "<") << line;
    EXPECT_EQ(Trim(line.substr(83, 14)), "4,294,967,306") << line;
    EXPECT_EQ(Trim(line.substr(98)), "WARNING") << line;
}
