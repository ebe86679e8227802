// Report assembly: the header template, the installed applications, the registry entries,
// golden files of both report forms from fixed machine facts, and where the file goes.
#include "supportreport.h"

#include <filesystem>

#include <sys/stat.h>

#include "registryfixture.h"
#include "testfacts.h"

using namespace qvnsys;

namespace {

std::string sourceFile(const std::string& name)
{
    return std::string(std::getenv("DNMC_SOURCE_DIR")) + "/QVNSys32/DllCode/tests/data/" + name;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

void expectGolden(const std::string& actual, const std::string& name)
{
    const std::string path = sourceFile(name);
    if (std::getenv("DNMC_UPDATE_GOLDEN")) {
        writeFile(path, actual);
        return;
    }
    EXPECT_EQ(actual, readFile(path)) << "golden file " << path;
}

}  // namespace

class SupportReportTest : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        m_product = m_dir->path() + "/product/";
        std::filesystem::create_directories(m_product);
        m_report.setProductDir(m_product.substr(0, m_product.size() - 1));
        m_report.m_facts = fixedMachineFacts();
        m_report.m_strMyDocumentsDir = "/home/ann/Documents";
    }

    // A product folder with its three input files, a few files and the registry entries.
    void installProduct()
    {
        const std::string self = readFile(std::filesystem::read_symlink("/proc/self/exe").string());
        writeFile(m_product + "qvdnmc", self);
        writeFile(m_product + "notes.dat", std::string(1500, 'n'));
        writeFile(m_product + "Help/guide.txt", "guide");
        writeFile(m_product + "data/settings.ini", "[Window]\r\nWidth=650\r\n");
        writeFile(m_product + "QVNSysOut.txt", "extra output\r\n");
        writeFile(m_product + "QVNSysSupport.txt",
                  "Registered User:\t%s\r\nRegistered Company:\t%s\r\n");
        writeFile(m_product + "QVNSysIn.txt",
                  "// Support report input\n[Product Paths]\nHelp/\n[Registry Entries]\n"
                  "HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\InstallDefaults\n"
                  "HKEY_CURRENT_USER\\Software\\QVN\\Dunmarrow\n"
                  "HKEY_CURRENT_USER\\Software\\QVN\\Dunmarrow{view}{*.ini}\n");
        writeFile(m_product + "QVNSysCAB.txt",
                  "Name\nFolder\nType\nDate\nSize\nVersion\n"
                  "qvdnmc\nbin\nApplication\n12/16/2026 11:20:33 AM\n1000\n2005.0.0.0\n"
                  "notes.dat\nbin\nData\n12/16/2026 11:20:33 AM\n1,234\n\n"
                  "guide.txt\nbin/Help\nText\n12/1/2026 9:00:00 AM\n5\n\n"
                  "gone.so\nbin\nLibrary\n12/16/2026 11:20:34 AM\n77\n2005.0.0.0\n");

        setString("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\InstallDefaults", "RegisteredUser",
                  "Ann Lee");
        setString("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\InstallDefaults", "RegisteredCompany",
                  "Lee & Co. %s 100%");
        setDword("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\InstallDefaults", "Seats", 0xFFFFFFFFu);
        setValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\InstallDefaults", "Blob", settings::kRegBinary,
                 std::string("bin\0ary", 7));
        setValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\InstallDefaults", "Multi",
                 settings::kRegMultiSz, std::string("a\0b\0\0", 5));
        setString("HKEY_CURRENT_USER\\Software\\QVN\\Dunmarrow", "DataFolder", m_product + "data");
        setString("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\Dunmarrow\\InstallDefaults", "AppPath",
                  " " + m_product + "bin ");
        const std::string appPaths =
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\qvdnmc";
        setString(appPaths, "", m_product + "qvdnmc");
        setString(appPaths, "Path", m_product + "BIN");
        const std::string uninstall =
            "HKEY_LOCAL_"
            "MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Dunmarrow";
        setString(uninstall, "DisplayName", "QVN Dunmarrow");
        setString(uninstall, "DisplayVersion", "2005.0");
        setString(uninstall + "2", "DisplayName", "QVN Without Version");
        std::filesystem::create_directories(m_product + "bin");
    }

    std::string normalized(const std::string& text) const
    {
        return replaceAll(text, m_product, "<PRODUCT>/");
    }

    std::string m_product;
    SupportReport m_report;
};

TEST(HeaderTemplate, PlaceholdersAndLineBreaks)
{
    struct Case {
        const char* templ;
        const char* expected;
    };
    const Case cases[] = {
        {"User:\t%s\r\nCompany:\t%s\r\n", "User:\tAnn\r\nCompany:\t%d 100%\r\n\r\n"},
        {"100%% sure %s %s %s %d\r\n\r\n", "100% sure Ann %d 100% %s %d\r\n\r\n"},
        {"", "\r\n"},
        {"%", "%\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SupportReport::FillHeaderTemplate(c.templ, "Ann", "%d 100%"), c.expected)
            << c.templ;
}

TEST_F(SupportReportTest, HeaderWithoutRegistrationReadsBlanks)
{
    writeFile(m_product + "QVNSysSupport.txt", "User:\t%s\r\nCompany:\t%s\r\n");
    EXPECT_EQ(m_report.GetSupportHeader(), "User:\t \r\nCompany:\t \r\n\r\n");
    m_report.setProductDir("");
    EXPECT_EQ(m_report.GetSupportHeader(), "\r\n");
}

TEST_F(SupportReportTest, InstalledApplicationsWithNothingInstalled)
{
    EXPECT_EQ(m_report.GetInstalledApplications(false), "\r\n\r\n[Installed QVN Applications]\r\n");
    EXPECT_EQ(m_report.GetInstalledApplications(true), "\r\n\r\n [Installed QVN Applications]\r\n");
}

TEST_F(SupportReportTest, InstalledApplicationsMatchFoldersAndDisplayNames)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string folder = std::filesystem::path(self).parent_path().string();
    const std::string appPaths =
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
    setString(appPaths + "first", "", self);
    setString(appPaths + "first", "Path", folder);
    setString(appPaths + "second", "", "/nowhere/else");
    setString(appPaths + "second", "Path", folder);
    // Found in lower case at any depth, with blanks and another case around the folder.
    setString("HKEY_CURRENT_USER\\SOFTWARE\\QVN\\Suite\\tool\\installdefaults", "apppath",
              "  " + folder + "  ");
    // Not found: a value that only begins with AppPath, and a folder no App Paths value names.
    setString("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\Other\\InstallDefaults", "AppPathOld", folder);
    setString("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\Lost\\InstallDefaults", "AppPath", "/lost");
    const std::string uninstall =
        "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    setString(uninstall + "a", "DisplayName", "qvn lower case");
    setString(uninstall + "a", "DisplayVersion", "1");
    setValue(uninstall + "b", "DisplayName", settings::kRegExpandSz,
             std::string("QVN expandable") + '\0');
    setString(uninstall + "b", "DisplayVersion", "1");
    setString(uninstall + "c", "DisplayName", "QVN Tool");
    setString(uninstall + "c", "DisplayVersion", "3.1");
    setString(uninstall + "c", "InstallLocation", "/opt/tool");

    const std::string name = std::filesystem::path(folder).filename().string();
    EXPECT_EQ(m_report.GetInstalledApplications(false), "\r\n\r\n[Installed QVN Applications]\r\n" +
                                                            name + " (2005.0.0.0) - " + folder +
                                                            "\r\nQVN Tool (3.1) - /opt/tool\r\n");
}

TEST_F(SupportReportTest, GoldenShortReport)
{
    installProduct();
    m_report.BuildReportText(false);
    expectGolden(normalized(m_report.m_strReport), "report_short.txt");
}

TEST_F(SupportReportTest, GoldenFullReport)
{
    installProduct();
    m_report.m_strSysOutFlag = "yes";
    m_report.BuildReportText(true);
    expectGolden(normalized(m_report.m_strReport), "report_full.txt");
    EXPECT_EQ(m_report.m_nFileView, kDifferentFiles);
}

TEST_F(SupportReportTest, DuplicatesSwitchTheTableToAllFiles)
{
    installProduct();
    writeFile(m_product + "Help/notes.dat", std::string(1500, 'n'));
    m_report.BuildReportText(true);
    const std::string& text = m_report.m_strReport;
    EXPECT_NE(text.find(" qvdnmc "), std::string::npos);  // equal rows are listed too
    EXPECT_NE(text.find("*notes.dat"), std::string::npos);
    EXPECT_NE(text.find("*[Duplicate files are present."), std::string::npos);
    EXPECT_EQ(m_report.m_nFileView, kDifferentFiles);
}

TEST_F(SupportReportTest, MissingQVNSysInChecksTheProductFolder)
{
    installProduct();
    std::filesystem::remove(m_product + "QVNSysIn.txt");
    m_report.m_nFileView = kAllFiles;
    const std::string table = m_report.CompareProductFiles();
    EXPECT_NE(table.find("\r\n [bin] " + m_product + "\r\n"), std::string::npos) << table;
    EXPECT_NE(table.find("guide.txt"), std::string::npos);
    EXPECT_NE(table.find("MISSING"), std::string::npos);
}

TEST_F(SupportReportTest, ReportFileGoesToTheFirstFolderThatTakesIt)
{
    m_report.m_strReport = "report text\r\n";
    const std::string docs = m_dir->path() + "/docs";
    std::filesystem::create_directories(docs);
    m_report.m_strMyDocumentsDir = docs;

    ReportFileResult result = WriteReportFile(m_report);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.path, m_product + "QVNOstrelle.txt");
    EXPECT_EQ(readFile(result.path), "report text\r\n");

    m_report.m_strReport = "second\r\n";  // a second report replaces the first
    EXPECT_TRUE(WriteReportFile(m_report).written);
    EXPECT_EQ(readFile(m_product + "QVNOstrelle.txt"), "second\r\n");

    m_report.setProductDir("");  // after a cancelled Browse
    result = WriteReportFile(m_report);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.path, docs + "/QVNOstrelle.txt");

    m_report.setProductDir(m_dir->path() + "/no such folder");
    m_report.m_strMyDocumentsDir = m_dir->path() + "/nor this";
    result = WriteReportFile(m_report);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.message,
              "The text file QVNOstrelle.txt cannot be created using one of the paths below.\n\n"
              "Product Path:\t\t" +
                  m_dir->path() +
                  "/no such folder/\n"
                  "My Documents Path:\t" +
                  m_dir->path() + "/nor this/\nCommon Documents Path:\t");
}

TEST_F(SupportReportTest, AWriteErrorMovesOnAndLeavesNoPartialFile)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // A folder whose files cannot take the report: simulate a full disk with a folder whose
    // report name is a directory, so the final rename fails after the data was written.
    std::filesystem::create_directories(m_product + "QVNOstrelle.txt/inside");
    const std::string docs = m_dir->path() + "/docs";
    std::filesystem::create_directories(docs);
    m_report.m_strMyDocumentsDir = docs;
    m_report.m_strReport = "text";
    const ReportFileResult result = WriteReportFile(m_report);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.path, docs + "/QVNOstrelle.txt");
    for (const auto& entry : std::filesystem::directory_iterator(m_product))
        EXPECT_EQ(entry.path().filename().string().rfind(".QVNOstrelle", 0), std::string::npos)
            << "temporary file left behind: " << entry.path();
}
