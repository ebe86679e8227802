// The system information lines of a report from fixed machine facts.
#include "systeminfo.h"

#include <gtest/gtest.h>

using namespace qvnsys;

namespace {

MachineFacts sampleFacts()
{
    MachineFacts f;
    f.osName = "Debian GNU/Linux 12 (bookworm)";
    f.osVersion = "12 (bookworm)";
    f.kernelRelease = "6.1.0-18-amd64";
    f.computerName = "deskpc";
    f.cpuModel = "Intel(R) Core(TM) i5";
    f.cpuVendor = "GenuineIntel";
    f.cpuMhz = 2793;
    f.cpuCount = 1;
    f.architecture = "x86_64";
    f.drives = {{"/", "ext4", 80023715840u, 2147483648u, ""},
                {"/data", "xfs", std::nullopt, std::nullopt, ""}};
    f.memory = MemoryFacts{536412160u, 2147483648u, 0, 0};
    f.uptimeSeconds = 90061;
    f.tempDir = "/tmp/";
    f.pathVariable = "/usr/bin:/bin";
    return f;
}

}  // namespace

TEST(SystemInformation, ShortFormLines)
{
    ReportFolders folders;
    folders.productDir = "/opt/dunmarrow/";
    folders.myDocumentsDir = "";
    const std::string text = SystemInformationText(false, sampleFacts(), folders);
    const std::string expected =
        "[Item]\t\t\t\t[Value]\r\n"
        "OS Name\t\t\t\tDebian GNU/Linux 12 (bookworm)\r\n"
        "OS Version\t\t\t12 (bookworm) Kernel 6.1.0-18-amd64\r\n"
        "System Name\t\t\tdeskpc\r\n"
        "Processor\t\t\t\tIntel(R) Core(TM) i5 GenuineIntel ~2793 Mhz (1 x86_64 processor)\r\n"
        "Product Directory\t\t\t/opt/dunmarrow/\r\n"
        "My Documents Directory\t\t\r\n"
        "Temporary Directory\t\t/tmp/\r\n"
        "Environment Directory\t\t/usr/bin:/bin\r\n"
        "Drive / Type\t\t\tFixed (ext4)\r\n"
        "Total Physical Space\t\t76,316 MB \r\n"
        "Total Available Space\t\t2,048 MB \r\n"
        "Drive /data Type\t\t\tFixed (xfs)\r\n"
        "Total Physical Space\t\t MB \r\n"
        "Total Available Space\t\t MB \r\n"
        "Total Physical Memory\t\t512 MB\r\n"
        "Total Available Memory\t\t2,048 MB\r\n"
        "Total Physical Memory In Use\t\t0%\r\n"
        "Total Page File Memory\t\t0 MB\r\n"
        "Total Available Page File\t\t0 MB\r\n"
        "System Uptime\t\t\t25:01\r\n";
    EXPECT_EQ(text, expected);
}

TEST(SystemInformation, FileFormColumns)
{
    MachineFacts facts = sampleFacts();
    facts.memory = MemoryFacts{std::uint64_t{8} << 30, std::uint64_t{6} << 30, 0, 0};  // 25% in use
    const std::string text = SystemInformationText(true, facts, ReportFolders{});
    auto has = [&](const std::string& line) {
        EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\n" << text;
    };
    EXPECT_EQ(text.rfind(" [System Information]\r\n Item----------------------------"
                         " Value---------------------------\r\n",
                         0),
              0u);
    has(" OS Name                          Debian GNU/Linux 12 (bookworm)\r\n");
    has(" Total Physical Space              76,316 MB \r\n");
    has(" Total Physical Space                     MB \r\n");
    has(" Total Physical Memory              8,192 MB\r\n");
    has(" Total Physical Memory In Use          25%\r\n");
}
