// End to end: WriteAppInfoToFile from the built library, loaded with dlopen as a program
// would, writing the report of a temporary product folder.
#include "QVNSys32/QVNSys32.h"

#include <dlfcn.h>

#include <filesystem>

#include "common/testing/programfolder.h"
#include "registryfixture.h"

using namespace qvnsys;

namespace {

class ExportsTest : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        const std::string library = (common::testing::programFolder() / "libQVNSys32.so").string();
        m_handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << ::dlerror();
        m_write = reinterpret_cast<WriteAppInfoToFileFn>(::dlsym(m_handle, "WriteAppInfoToFile"));
        ASSERT_NE(m_write, nullptr);
        m_library = library;
    }
    // The library stays loaded, as it does in the program: unloading Qt with it is not
    // something the program ever does.

    void* m_handle = nullptr;
    WriteAppInfoToFileFn m_write = nullptr;
    std::string m_library;
};

}  // namespace

TEST_F(ExportsTest, OnlyTheThreeExportsAreVisible)
{
    EXPECT_NE(::dlsym(m_handle, "GetAppInfo"), nullptr);
    EXPECT_NE(::dlsym(m_handle, "GetAppInfoEx"), nullptr);
    // Internal names stay hidden, also those of the static libraries linked in.
    EXPECT_EQ(
        ::dlsym(m_handle,
                "_ZN6qvnsys14FormatItemLineB5cxx11ESt17basic_string_viewIcSt11char_traitsIcEEb"),
        nullptr);
    EXPECT_EQ(::dlsym(m_handle, "_ZN8settings12resetForTestsEv"), nullptr);
}

TEST_F(ExportsTest, TheDialogExportsNeedAWidgetApplication)
{
    // This test program runs no QApplication: the calls return without a window.
    auto getAppInfo = reinterpret_cast<GetAppInfoFn>(::dlsym(m_handle, "GetAppInfo"));
    auto getAppInfoEx = reinterpret_cast<GetAppInfoExFn>(::dlsym(m_handle, "GetAppInfoEx"));
    ASSERT_NE(getAppInfo, nullptr);
    ASSERT_NE(getAppInfoEx, nullptr);
    getAppInfo(nullptr, nullptr);
    getAppInfoEx(m_dir->path().c_str(), nullptr, "extra");
    EXPECT_FALSE(std::filesystem::exists(m_dir->path() + "/QVNOstrelle.txt"));
}

TEST_F(ExportsTest, WriteAppInfoToFileWritesTheFullReport)
{
    const std::string product = m_dir->path() + "/product";
    std::filesystem::create_directories(product);
    std::filesystem::copy_file(m_library, product + "/libQVNSys32.so");
    writeFile(product + "/QVNSysSupport.txt", "User:\t%s\r\nCompany:\t%s\r\n");
    writeFile(product + "/QVNSysCAB.txt",
              "Name\nFolder\nType\nDate\nSize\nVersion\n"
              "libQVNSys32.so\nbin\nShared library\n12/16/2026 11:20:33 AM\n1\n2004.0.0.0\n"
              "gone.so\nbin\nShared library\n12/16/2026 11:20:33 AM\n1\n2005.0.0.0\n");
    setString("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\InstallDefaults", "RegisteredUser", "Ann Lee");

    m_write(product.c_str());  // no trailing slash: the library adds it
    const std::string report = readFile(product + "/QVNOstrelle.txt");
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.rfind("User:\tAnn Lee\r\nCompany:\t \r\n\r\n [System Information]\r\n", 0), 0u)
        << report.substr(0, 200);
    EXPECT_NE(report.find(" Product Directory                " + product + "/\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("\r\n [Installed QVN Applications]\r\n"), std::string::npos);
    // Without QVNSysIn.txt the product folder itself is checked.
    EXPECT_NE(report.find(" libQVNSys32.so                   12/16/2026 11:20:33 AM          1 "
                          "2004.0.0.0    <2005.0.0.0     OK?    \r\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("gone.so"), std::string::npos);
    EXPECT_NE(report.find("MISSING"), std::string::npos);
}

TEST_F(ExportsTest, NullProductFolderWritesNothingIntoTheWorkingFolder)
{
    const std::string home = m_dir->path() + "/home";
    std::filesystem::create_directories(home + "/Documents");
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(m_dir->path());
    m_write(nullptr);  // no product folder and no documents folder without the dialog
    std::filesystem::current_path(cwd);
    EXPECT_FALSE(std::filesystem::exists(m_dir->path() + "/QVNOstrelle.txt"));
    EXPECT_FALSE(std::filesystem::exists(home + "/Documents/QVNOstrelle.txt"));
}
