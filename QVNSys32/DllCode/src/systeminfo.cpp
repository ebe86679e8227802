/*
 * Turns MachineFacts and ReportFolders into the lines of the system information section. Every
 * line goes through FormatItemLine with the fileForm flag. Numbers are padded to width 7 in the
 * file form and left unpadded in the short form. Empty strings and unset optional facts leave
 * their lines out, except for the lines written unconditionally: OS name, system name, processor,
 * product, My Documents, temporary and environment folders.
 */
#include "systeminfo.h"

#include <cstdio>

#include "reporttext.h"

namespace qvnsys {

namespace {

// Whole megabytes of a byte count, rounded to the nearest ("%.0f" of bytes / 2^20).
std::string roundedMegabytes(std::uint64_t bytes)
{
    char text[64];
    // For example, 1900000 bytes is about 1.81 MB and prints "2".
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(bytes) / 1048576.0);
    return text;
}

std::string joinNonEmpty(std::initializer_list<std::string> parts)
{
    // Empty parts are skipped and the rest are joined with single spaces, so {"", "Kernel 6.1"}
    // gives "Kernel 6.1".
    std::string out;
    for (const std::string& p : parts) {
        if (p.empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += p;
    }
    return out;
}

}  // namespace

std::string GetProcessorText(const MachineFacts& facts)
{
    // A cpuCount of 4 on "x86_64" gives "4 x86_64 processors". A count of 1 or 0 keeps the
    // singular "processor".
    const std::string type = facts.architecture.empty() ? "Unknown" : facts.architecture;
    std::string text = LongToString(facts.cpuCount) + " " + type + " processor";
    if (facts.cpuCount > 1)
        text += "s";
    return text;
}

std::string GetFixedDrivesInfo(const MachineFacts& facts, bool fileForm)
{
    const int width = fileForm ? 7 : 0;
    std::string out;
    for (const DriveFacts& drive : facts.drives) {
        // Shifting by 20 truncates to whole MiB, unlike the rounded memory figures. A disk with an
        // unknown size leaves its number field empty.
        const std::string total = drive.totalBytes ? std::to_string(*drive.totalBytes >> 20) : "";
        const std::string free = drive.freeBytes ? std::to_string(*drive.freeBytes >> 20) : "";
        out += FormatItemLine(
            "Drive " + drive.mountPoint + " Type\t\t\tFixed (" + drive.fsType + ")\r\n", fileForm);
        out += FormatItemLine("Total Physical Space\t\t" + FormatNumber(total, width) + " MB \r\n",
                              fileForm);
        out += FormatItemLine("Total Available Space\t\t" + FormatNumber(free, width) + " MB \r\n",
                              fileForm);
    }
    return out;
}

std::string SystemInformationText(bool fileForm, const MachineFacts& facts,
                                  const ReportFolders& folders)
{
    std::string out = fileForm ? " [System Information]\r\n" : "";
    auto line = [&](const std::string& text) { out += FormatItemLine(text, fileForm); };

    if (fileForm)
        line("Item----------------------------\t\t\t\tValue---------------------------\r\n");
    else
        line("[Item]\t\t\t\t[Value]\r\n");

    line("OS Name\t\t\t\t" + facts.osName + "\r\n");
    // For example, osVersion "12" and kernelRelease "6.1" give "12 Kernel 6.1"; the line is
    // dropped only when both are empty.
    const std::string kernel = facts.kernelRelease.empty() ? "" : "Kernel " + facts.kernelRelease;
    const std::string version = joinNonEmpty({facts.osVersion, kernel});
    if (!version.empty())
        line("OS Version\t\t\t" + version + "\r\n");
    line("System Name\t\t\t" + facts.computerName + "\r\n");
    if (!facts.manufacturer.empty())
        line("System Manufacturer\t\t" + facts.manufacturer + "\r\n");
    if (!facts.model.empty())
        line("System Model\t\t\t" + facts.model + "\r\n");
    const std::string speed = facts.cpuMhz > 0 ? "~" + LongToString(facts.cpuMhz) + " Mhz" : "";
    const std::string cpu = joinNonEmpty({facts.cpuModel, facts.cpuVendor, speed});
    // The processor count is always present in parentheses, so the line stands even when model,
    // vendor and speed are unknown. Speed shows only when cpuMhz is above 0, for example "~2400
    // Mhz".
    line("Processor\t\t\t\t" + joinNonEmpty({cpu, "(" + GetProcessorText(facts) + ")"}) + "\r\n");

    // The product line is written even when the folder is empty; the Program Files and Common
    // Files lines are not.
    line("Product Directory\t\t\t" + folders.productDir + "\r\n");
    if (!folders.programFilesDir.empty())
        line("Program Files Directory\t\t" + folders.programFilesDir + "\r\n");
    if (!folders.commonFilesDir.empty())
        line("Common Files Directory\t\t" + folders.commonFilesDir + "\r\n");
    line("My Documents Directory\t\t" + folders.myDocumentsDir + "\r\n");
    if (!folders.commonDocumentsDir.empty())
        line("Common Documents Directory\t" + folders.commonDocumentsDir + "\r\n");
    line("Temporary Directory\t\t" + facts.tempDir + "\r\n");
    line("Environment Directory\t\t" + facts.pathVariable + "\r\n");

    out += GetFixedDrivesInfo(facts, fileForm);

    if (facts.memory) {
        const MemoryFacts& m = *facts.memory;
        const int width = fileForm ? 7 : 0;
        auto mb = [&](std::uint64_t bytes) { return FormatNumber(roundedMegabytes(bytes), width); };
        // used is clamped at 0 when available exceeds total. load is an integer percentage: a
        // total of 8 GiB with 2 GiB available gives 75. A zero total gives 0.
        const std::uint64_t used = m.total > m.available ? m.total - m.available : 0;
        const std::uint64_t load = m.total ? used * 100 / m.total : 0;
        const std::string inUse = load != 0
                                      ? FormatNumber(std::to_string(load), width)
                                      : mb(m.swapTotal > m.swapFree ? m.swapTotal - m.swapFree : 0);
        line("Total Physical Memory\t\t" + mb(m.total) + " MB\r\n");
        line("Total Available Memory\t\t" + mb(m.available) + " MB\r\n");
        line("Total Physical Memory In Use\t\t" + inUse + "%\r\n");
        line("Total Page File Memory\t\t" + mb(m.swapTotal) + " MB\r\n");
        line("Total Available Page File\t\t" + mb(m.swapFree) + " MB\r\n");
    }

    if (facts.screenPixels)
        line("Display Resolution\t\t\t" + LongToString(facts.screenPixels->first) + "x " +
             LongToString(facts.screenPixels->second) + "\r\n");
    // A set flag of true prints "Small" and false prints "Large"; an unset flag leaves the line
    // out.
    if (facts.smallSystemFont)
        line(std::string("System Font\t\t\t") + (*facts.smallSystemFont ? "Small" : "Large") +
             "\r\n");
    if (facts.uptimeSeconds)
        line("System Uptime\t\t\t" + FormatUptime(*facts.uptimeSeconds) + "\r\n");
    if (!facts.browserName.empty())
        line("Default Internet Browser\t\t" + facts.browserName + " \r\n");
    return out;
}

}  // namespace qvnsys
