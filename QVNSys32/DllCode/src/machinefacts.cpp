/*
 * Collects operating system, processor, memory, disk, uptime and environment facts of a Linux
 * machine into MachineFacts. readText reads each source file with a size bound and hands its text
 * to a parser (OsReleaseValue, ParseCpuInfo, ParseMemInfo, ParseMounts, XdgUserDir,
 * DefaultBrowserFromMimeApps), so the parsers never touch files. probeMachine does the reads and
 * applies the fallbacks: os-release in two places, uname, sysconf for the processor count, and
 * three mimeapps.list files. Mounts are filtered by IsFixedDisk and deduplicated by device before
 * their sizes are queried.
 */
#include "machinefacts.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "reporttext.h"

namespace qvnsys {

namespace {

// 4 MiB bound for readText and for the line splitting of every parsed text.
constexpr std::uint64_t kMaxProcFile = 4u << 20;

std::string readText(const std::string& path)
{
    // Files under /proc and /sys report a size of 0 or 4096; read them with a plain bound.
    std::string out;
    // The e mode flag opens the stream close-on-exec; a file that cannot be opened reads as empty,
    // like an empty file.
    FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f)
        return {};
    char buffer[8192];
    std::size_t n = 0;
    // The bound is checked before each 8 KiB read, so the result can exceed it by less than one
    // buffer.
    while (out.size() < kMaxProcFile && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    std::fclose(f);
    return out;
}

// Calls `fn` with each line of `text` (without its line end).
template <typename Fn> void forEachLine(std::string_view text, Fn fn)
{
    for (const std::string& line : SplitLines(text, kMaxProcFile))
        fn(std::string_view(line));
}

std::string unquote(std::string value)
{
    // A matching outer pair of double or single quotes is removed, then each backslash is dropped
    // and the character after it kept, so the value "a\"b" becomes a"b.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        out += value[i];
    }
    return out;
}

std::string decodeOctal(std::string_view field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Only a backslash followed by three octal digits, the first 0 to 3, is decoded, which
        // keeps the value within one byte: \040 is 32, a space, so /mnt/my\040disk becomes /mnt/my
        // disk.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::string environment(const char* name)
{
    const char* v = std::getenv(name);
    // An unset variable reads as empty, the same as one set to empty.
    return v ? v : "";
}

std::string homeDir()
{
    return environment("HOME");
}

std::string configHome()
{
    const std::string xdg = environment("XDG_CONFIG_HOME");
    // Without XDG_CONFIG_HOME the default is $HOME/.config.
    return xdg.empty() ? homeDir() + "/.config" : xdg;
}

}  // namespace

std::string OsReleaseValue(std::string_view osRelease, std::string_view key)
{
    std::string found;
    forEachLine(osRelease, [&](std::string_view line) {
        const std::string trimmed = Trim(line);
        const std::size_t eq = trimmed.find('=');
        // The key must fill everything before the first =, so NAME does not match a PRETTY_NAME
        // line; the first matching line wins.
        if (found.empty() && eq != std::string::npos && trimmed.compare(0, eq, key) == 0 &&
            eq == key.size())
            found = unquote(trimmed.substr(eq + 1));
    });
    return found;
}

void ParseCpuInfo(std::string_view cpuinfo, MachineFacts* facts)
{
    int processors = 0;
    forEachLine(cpuinfo, [&](std::string_view line) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        const std::string key = Trim(line.substr(0, colon));
        const std::string value = Trim(line.substr(colon + 1));
        // Fields are taken only while processors is 1, that is from the first processor block;
        // lines before the first processor line are ignored.
        if (key == "processor")
            ++processors;
        else if (processors == 1 && key == "model name" && facts->cpuModel.empty())
            facts->cpuModel = value;
        else if (processors == 1 && key == "vendor_id" && facts->cpuVendor.empty())
            facts->cpuVendor = value;
        else if (processors == 1 && key == "cpu MHz" && facts->cpuMhz == 0)
            facts->cpuMhz = std::strtol(value.c_str(), nullptr, 10);
    });
    // 0 when there is no processor line; probeMachine then asks sysconf.
    facts->cpuCount = processors;
}

std::optional<MemoryFacts> ParseMemInfo(std::string_view meminfo)
{
    MemoryFacts m;
    bool haveTotal = false;
    bool haveAvailable = false;
    std::uint64_t freeKb = 0, buffersKb = 0, cachedKb = 0;
    forEachLine(meminfo, [&](std::string_view line) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        // The key is not trimmed, so it must start the line exactly.
        const std::string key(line.substr(0, colon));
        const std::string value = Trim(line.substr(colon + 1));
        const std::uint64_t kb = std::strtoull(value.c_str(), nullptr, 10);
        // Values are in kB; the shift to bytes saturates at UINT64_MAX instead of wrapping.
        const std::uint64_t bytes = kb > (UINT64_MAX >> 10) ? UINT64_MAX : kb << 10;
        if (key == "MemTotal") {
            m.total = bytes;
            haveTotal = true;
        } else if (key == "MemAvailable") {
            m.available = bytes;
            haveAvailable = true;
        } else if (key == "MemFree") {
            freeKb = kb;
        } else if (key == "Buffers") {
            buffersKb = kb;
        } else if (key == "Cached") {
            cachedKb = kb;
        } else if (key == "SwapTotal") {
            m.swapTotal = bytes;
        } else if (key == "SwapFree") {
            m.swapFree = bytes;
        }
    });
    if (!haveTotal)
        return std::nullopt;
    if (!haveAvailable)  // kernels before 3.14
        m.available = (freeKb + buffersKb + cachedKb) << 10;
    return m;
}

std::vector<MountEntry> ParseMounts(std::string_view mounts)
{
    std::vector<MountEntry> out;
    forEachLine(mounts, [&](std::string_view line) {
        std::string_view fields[3];
        std::size_t pos = 0;
        // Splits off the first three space-separated fields (source, mount point, type), skipping
        // runs of spaces.
        for (std::string_view& field : fields) {
            while (pos < line.size() && line[pos] == ' ')
                ++pos;
            const std::size_t end = std::min(line.find(' ', pos), line.size());
            field = line.substr(pos, end - pos);
            pos = end;
        }
        // A line with fewer than three fields is dropped; escapes are decoded only after
        // splitting, so an escaped space never splits a field.
        if (!fields[2].empty())
            out.push_back({decodeOctal(fields[0]), decodeOctal(fields[1]), std::string(fields[2])});
    });
    return out;
}

bool IsFixedDisk(const MountEntry& mount)
{
    static const std::set<std::string, std::less<>> kImageTypes = {"squashfs", "iso9660", "udf",
                                                                   "erofs", "cramfs"};
    static const std::set<std::string, std::less<>> kDeviceless = {"zfs", "btrfs", "overlay"};
    // Image types are excluded first, even when their source is a block device. After that a /dev/
    // source counts unless it is a loop device, and a source outside /dev counts only for zfs,
    // btrfs or overlay: /dev/sda1 ext4 is a disk, while /dev/loop3 ext4 and tmpfs are not.
    if (kImageTypes.count(mount.fsType))
        return false;
    if (mount.source.rfind("/dev/", 0) == 0)
        return mount.source.rfind("/dev/loop", 0) != 0;
    return kDeviceless.count(mount.fsType) > 0;
}

std::string XdgUserDir(std::string_view userDirs, std::string_view name, const std::string& home)
{
    const std::string key = "XDG_" + std::string(name) + "_DIR";
    // user-dirs.dirs uses the same KEY="value" lines as os-release, so that parser is reused.
    std::string value = OsReleaseValue(userDirs, key);
    if (value.rfind("$HOME", 0) == 0)
        value = home + value.substr(5);
    else if (!value.empty() && value.front() != '/')
        value.clear();  // only absolute paths and $HOME-relative ones are valid
    // Trailing slashes go, but a lone / is kept.
    while (value.size() > 1 && value.back() == '/')
        value.pop_back();
    return value;
}

std::string DefaultBrowserFromMimeApps(std::string_view mimeapps)
{
    bool inDefaults = false;
    std::string found;
    forEachLine(mimeapps, [&](std::string_view raw) {
        const std::string line = Trim(raw);
        if (!line.empty() && line.front() == '[') {
            // Each section header resets the state, so only lines under [Default Applications]
            // count.
            inDefaults = line == "[Default Applications]";
            return;
        }
        const std::size_t eq = line.find('=');
        if (!inDefaults || !found.empty() || eq == std::string::npos ||
            Trim(line.substr(0, eq)) != "x-scheme-handler/http")
            return;
        // Only the first ;-separated entry is used, so firefox.desktop;chromium.desktop; gives
        // firefox; a name that is just .desktop keeps it, since the suffix is removed only from
        // longer names.
        std::string entry = Trim(GetToken(line.substr(eq + 1), 1, ";"));
        if (entry.size() > 8 && entry.compare(entry.size() - 8, 8, ".desktop") == 0)
            entry.resize(entry.size() - 8);
        found = entry;
    });
    return found;
}

std::string UserDocumentsDir()
{
    const std::string home = homeDir();
    const std::string configured =
        XdgUserDir(readText(configHome() + "/user-dirs.dirs"), "DOCUMENTS", home);
    // A configured folder is returned without checking that it exists; the $HOME/Documents
    // fallback is used only when it is a directory.
    if (!configured.empty())
        return configured;
    struct stat st {};
    const std::string fallback = home + "/Documents";
    if (!home.empty() && ::stat(fallback.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return fallback;
    return {};
}

MachineFacts probeMachine()
{
    MachineFacts facts;
    struct utsname uts {};
    const bool haveUname = ::uname(&uts) == 0;
    std::string osRelease = readText("/etc/os-release");
    if (osRelease.empty())
        osRelease = readText("/usr/lib/os-release");
    facts.osName = OsReleaseValue(osRelease, "PRETTY_NAME");
    if (facts.osName.empty())
        facts.osName = OsReleaseValue(osRelease, "NAME");
    // The name falls back from PRETTY_NAME to NAME to the kernel's sysname.
    if (facts.osName.empty() && haveUname)
        facts.osName = uts.sysname;
    facts.osVersion = OsReleaseValue(osRelease, "VERSION");
    if (facts.osVersion.empty())
        facts.osVersion = OsReleaseValue(osRelease, "VERSION_ID");
    if (haveUname) {
        facts.kernelRelease = uts.release;
        facts.architecture = uts.machine;
    }
    char host[256] = {};
    // Passing one less than the buffer size keeps the zeroed last byte as a terminator even when
    // the name is cut.
    if (::gethostname(host, sizeof host - 1) == 0)
        facts.computerName = Trim(host);
    facts.manufacturer = Trim(readText("/sys/class/dmi/id/sys_vendor"));
    facts.model = Trim(readText("/sys/class/dmi/id/product_name"));
    ParseCpuInfo(readText("/proc/cpuinfo"), &facts);
    if (facts.cpuCount == 0) {
        const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
        facts.cpuCount = online > 0 ? static_cast<int>(online) : 0;
    }

    std::set<dev_t> seenDevices;
    for (const MountEntry& mount : ParseMounts(readText("/proc/self/mounts"))) {
        if (!IsFixedDisk(mount))
            continue;
        struct stat st {};
        // A mount whose device was already seen is skipped; when stat fails, the mount is still
        // listed.
        if (::stat(mount.mountPoint.c_str(), &st) == 0 && !seenDevices.insert(st.st_dev).second)
            continue;  // a bind mount of a file system already listed
        DriveFacts drive{mount.mountPoint, mount.fsType, std::nullopt, std::nullopt, ""};
        struct statvfs vfs {};
        if (::statvfs(mount.mountPoint.c_str(), &vfs) == 0) {
            // The total counts all blocks and the free figure only f_bavail, the blocks open to
            // unprivileged users, each multiplied by the fragment size.
            drive.totalBytes = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
            drive.freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
        } else {
            // errno from the failed statvfs is kept as text and the sizes stay unset.
            drive.error = std::strerror(errno);
        }
        facts.drives.push_back(drive);
    }

    facts.memory = ParseMemInfo(readText("/proc/meminfo"));
    struct timespec boot {};
    // CLOCK_BOOTTIME also counts time spent suspended.
    if (::clock_gettime(CLOCK_BOOTTIME, &boot) == 0)
        facts.uptimeSeconds = static_cast<std::int64_t>(boot.tv_sec);
    facts.tempDir = environment("TMPDIR");
    if (facts.tempDir.empty())
        facts.tempDir = "/tmp";
    facts.tempDir = WithTrailingSlash(facts.tempDir);
    facts.pathVariable = environment("PATH");

    // The user's mimeapps.list comes first, then the system ones; the first with an http handler
    // wins.
    std::string browser = DefaultBrowserFromMimeApps(readText(configHome() + "/mimeapps.list"));
    if (browser.empty())
        browser = DefaultBrowserFromMimeApps(readText("/etc/xdg/mimeapps.list"));
    if (browser.empty())
        browser = DefaultBrowserFromMimeApps(readText("/usr/share/applications/mimeapps.list"));
    facts.browserName = browser;
    return facts;
}

}  // namespace qvnsys
