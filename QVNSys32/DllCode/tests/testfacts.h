// Fixed machine facts for the report tests, so their output does not depend on the machine
// that runs them.
#pragma once

#include "machinefacts.h"

namespace qvnsys {

inline MachineFacts fixedMachineFacts()
{
    MachineFacts f;
    f.osName = "Debian GNU/Linux 12 (bookworm)";
    f.osVersion = "12 (bookworm)";
    f.kernelRelease = "6.1.0-18-amd64";
    f.computerName = "deskpc";
    f.manufacturer = "Example Computers";
    f.model = "Desk 5";
    f.cpuModel = "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz";
    f.cpuVendor = "GenuineIntel";
    f.cpuMhz = 1800;
    f.cpuCount = 8;
    f.architecture = "x86_64";
    f.drives = {{"/", "ext4", 250059350016u, 100000000000u, ""},
                {"/home", "btrfs", std::uint64_t{1} << 40, std::uint64_t{3} << 38, ""}};
    f.memory = MemoryFacts{std::uint64_t{16} << 30, std::uint64_t{9} << 30, std::uint64_t{2} << 30,
                           std::uint64_t{2} << 30};
    f.uptimeSeconds = 200000;
    f.tempDir = "/tmp/";
    f.pathVariable = "/usr/local/bin:/usr/bin:/bin";
    f.screenPixels = std::make_pair(1920, 1080);
    f.smallSystemFont = true;
    f.browserName = "firefox-esr";
    return f;
}

}  // namespace qvnsys
