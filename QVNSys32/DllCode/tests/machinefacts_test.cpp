// The Linux fact parsers against small fixtures, and the processor line of what they read.
#include "machinefacts.h"
#include "systeminfo.h"

#include <gtest/gtest.h>

using namespace qvnsys;

// Double and single quotes around a value are removed, an unquoted value is taken as it stands,
// and keys must match in full, so "NAM" does not find NAME.
TEST(MachineFacts, OsRelease)
{
    const char* text = "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
                       "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION='12 (bookworm)'\n"
                       "ID=debian\n";
    EXPECT_EQ(OsReleaseValue(text, "PRETTY_NAME"), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(OsReleaseValue(text, "VERSION"), "12 (bookworm)");
    EXPECT_EQ(OsReleaseValue(text, "ID"), "debian");
    EXPECT_EQ(OsReleaseValue(text, "VERSION_CODENAME"), "");
    EXPECT_EQ(OsReleaseValue(text, "NAM"), "");
}

// Model, vendor and clock come from the first processor block only, while every "processor" line
// is counted; 2199.998 MHz is cut down to 2199.
TEST(MachineFacts, CpuInfoTakesTheFirstProcessorAndCountsAll)
{
    const char* text = "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) "
                       "CPU @ 2.20GHz\ncpu MHz\t\t: 2199.998\n\nprocessor\t: 1\nvendor_id\t: "
                       "Other\nmodel name\t: Other CPU\ncpu MHz\t\t: 1000.0\n";
    MachineFacts facts;
    facts.architecture = "x86_64";
    ParseCpuInfo(text, &facts);
    EXPECT_EQ(facts.cpuModel, "Intel(R) Xeon(R) CPU @ 2.20GHz");
    EXPECT_EQ(facts.cpuVendor, "GenuineIntel");
    EXPECT_EQ(facts.cpuMhz, 2199);
    EXPECT_EQ(facts.cpuCount, 2);
    // The processor text joins count and architecture and says "processors" for two; with one
    // processor and no architecture it reads "1 Unknown processor".
    EXPECT_EQ(GetProcessorText(facts), "2 x86_64 processors");
    facts.cpuCount = 1;
    facts.architecture.clear();
    EXPECT_EQ(GetProcessorText(facts), "1 Unknown processor");
}

TEST(MachineFacts, MemInfoInSixtyFourBits)
{
    // 64 GiB of memory: more than a 32-bit count of bytes can hold.
    const auto m = ParseMemInfo("MemTotal:       67108864 kB\nMemFree:  1000 kB\n"
                                "MemAvailable:   33554432 kB\nSwapTotal:  8388608 kB\n"
                                "SwapFree:  4194304 kB\n");
    ASSERT_TRUE(m);
    // Each kB value is multiplied by 1024: 67108864 kB gives 68,719,476,736 bytes, which is why
    // the values are held in 64 bits.
    EXPECT_EQ(m->total, 68719476736u);
    EXPECT_EQ(m->available, 34359738368u);
    EXPECT_EQ(m->swapTotal, 8589934592u);
    EXPECT_EQ(m->swapFree, 4294967296u);
    // Without a MemTotal line the parse yields nothing.
    EXPECT_FALSE(ParseMemInfo("SwapTotal: 1 kB\n"));
    const auto old =
        ParseMemInfo("MemTotal: 100 kB\nMemFree: 10 kB\nBuffers: 5 kB\nCached: 5 kB\n");
    ASSERT_TRUE(old);
    // Without MemAvailable, the available memory here is MemFree, Buffers and Cached added up: 10
    // + 5 + 5 = 20 kB, that is 20,480 bytes.
    EXPECT_EQ(old->available, 20u * 1024);
}

TEST(MachineFacts, MountsAndFixedDisks)
{
    const auto mounts =
        ParseMounts("/dev/sda1 / ext4 rw 0 0\nproc /proc proc rw 0 0\n"
                    "/dev/sdb1 /mnt/My\\040Disk xfs rw 0 0\n"
                    "/dev/loop3 /snap/core squashfs ro 0 0\n"
                    "tmpfs /tmp tmpfs rw 0 0\nserver:/x /net nfs rw 0 0\n"
                    "overlay / overlay rw 0 0\n/dev/sr0 /media/cd iso9660 ro 0 0\n");
    // Every mount line is kept, whatever its type; the escape \040 in a mount point reads back as
    // a space.
    ASSERT_EQ(mounts.size(), 8u);
    EXPECT_EQ(mounts[2].mountPoint, "/mnt/My Disk");
    std::vector<std::string> fixed;
    for (const MountEntry& m : mounts)
        if (IsFixedDisk(m))
            fixed.push_back(m.mountPoint + " " + m.fsType);
    // Of these eight mounts only the ext4 and xfs disks and the overlay root count as fixed; proc,
    // squashfs, tmpfs, nfs and the iso9660 CD do not.
    EXPECT_EQ(fixed, (std::vector<std::string>{"/ ext4", "/mnt/My Disk xfs", "/ overlay"}));
}

TEST(MachineFacts, XdgDocumentsAndDefaultBrowser)
{
    const char* dirs = "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\nXDG_MUSIC_DIR=\"relative\"\n";
    // $HOME is replaced by the given home folder and a trailing slash is dropped; a value that is
    // not absolute and a name with no line both give an empty string.
    EXPECT_EQ(XdgUserDir(dirs, "DOCUMENTS", "/home/ann"), "/home/ann/Dokumente");
    EXPECT_EQ(XdgUserDir(dirs, "MUSIC", "/home/ann"), "");
    EXPECT_EQ(XdgUserDir(dirs, "VIDEOS", "/home/ann"), "");
    // Only the [Default Applications] section counts; the first entry of the semicolon list is
    // taken and ".desktop" is cut off, and a line outside any section gives nothing.
    EXPECT_EQ(
        DefaultBrowserFromMimeApps("[Added Associations]\nx-scheme-handler/http=a.desktop\n"
                                   "[Default Applications]\ntext/html=b.desktop\n"
                                   "x-scheme-handler/http=firefox-esr.desktop;other.desktop\n"),
        "firefox-esr");
    EXPECT_EQ(DefaultBrowserFromMimeApps("x-scheme-handler/http=a.desktop\n"), "");
}
