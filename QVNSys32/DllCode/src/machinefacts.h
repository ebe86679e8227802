// Facts about this machine for the system information section, read from Linux's own
// sources: /etc/os-release and the kernel release, the host name, /proc/cpuinfo,
// /sys/class/dmi/id, /proc/meminfo, the boot clock, the mounted file systems and the XDG
// user directories. A fact that cannot be read stays empty (or unset) and its report line is
// left out; nothing is invented.
//
// The parsers take the text of their source, so tests feed them fixtures; probeMachine()
// reads the real files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvnsys {

/// One mounted file system on a local block device.
struct DriveFacts {
    std::string mountPoint;
    std::string fsType;
    std::optional<std::uint64_t> totalBytes;  ///< unset when the size query failed
    std::optional<std::uint64_t> freeBytes;   ///< bytes available to this user
    std::string error;                        ///< the system's text when the size query failed
};

/// Memory figures in bytes (64 bits).
struct MemoryFacts {
    std::uint64_t total = 0;
    std::uint64_t available = 0;
    std::uint64_t swapTotal = 0;
    std::uint64_t swapFree = 0;
};

struct MachineFacts {
    std::string osName;         ///< PRETTY_NAME of os-release (else NAME, else the kernel name)
    std::string osVersion;      ///< VERSION of os-release (else VERSION_ID); may be empty
    std::string kernelRelease;  ///< uname's release
    std::string computerName;   ///< host name
    std::string manufacturer;   ///< DMI sys_vendor; empty when unknown
    std::string model;          ///< DMI product_name; empty when unknown
    std::string cpuModel;       ///< "model name" of the first processor
    std::string cpuVendor;      ///< "vendor_id" of the first processor
    long cpuMhz = 0;            ///< 0 when unknown
    int cpuCount = 0;           ///< logical processors; 0 when unknown
    std::string architecture;   ///< uname's machine (x86_64, aarch64, ...)
    std::vector<DriveFacts> drives;
    std::optional<MemoryFacts> memory;
    std::optional<std::int64_t> uptimeSeconds;
    std::string tempDir;                              ///< $TMPDIR or /tmp
    std::string pathVariable;                         ///< $PATH
    std::optional<std::pair<int, int>> screenPixels;  ///< primary screen, when a display exists
    std::optional<bool> smallSystemFont;              ///< when a display exists
    std::string browserName;  ///< default web browser's desktop entry; empty when unknown
};

/// KEY=value pairs of an os-release file (quotes removed); the value of `key` or empty.
std::string OsReleaseValue(std::string_view osRelease, std::string_view key);

/// Fills the processor fields of `facts` from the text of /proc/cpuinfo.
void ParseCpuInfo(std::string_view cpuinfo, MachineFacts* facts);

/// Memory from the text of /proc/meminfo; unset when MemTotal is missing.
std::optional<MemoryFacts> ParseMemInfo(std::string_view meminfo);

/// One line of /proc/self/mounts.
struct MountEntry {
    std::string source;
    std::string mountPoint;
    std::string fsType;
};

/// The lines of /proc/self/mounts with octal escapes (\040) decoded.
std::vector<MountEntry> ParseMounts(std::string_view mounts);

/// True for a mount that stands for a local disk: a block device source (loop devices and
/// read-only images excluded) or a local disk file system without a device name.
bool IsFixedDisk(const MountEntry& mount);

/// The value of XDG_<name>_DIR from the text of user-dirs.dirs with $HOME expanded; empty
/// when absent.
std::string XdgUserDir(std::string_view userDirs, std::string_view name, const std::string& home);

/// The desktop entry named for x-scheme-handler/http in the text of a mimeapps.list, without
/// ".desktop"; empty when absent.
std::string DefaultBrowserFromMimeApps(std::string_view mimeapps);

/// The documents folder of the current user (XDG), without a trailing slash; empty when the
/// user has none.
std::string UserDocumentsDir();

/// Reads every fact of this machine. Screen and font stay unset; the dialog adds them.
MachineFacts probeMachine();

}  // namespace qvnsys
