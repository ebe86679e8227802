// The system information section of the support report: this machine's system, computer,
// folders, disks, memory, screen and uptime, one "label, tabs, value" line each.
#pragma once

#include <string>

#include "machinefacts.h"

namespace qvnsys {

/// The folders the report names. Each is empty when unknown; product, Program Files and
/// Common Files end in "/" when set, the two documents folders do not.
struct ReportFolders {
    std::string productDir;
    std::string programFilesDir;
    std::string commonFilesDir;
    std::string myDocumentsDir;
    std::string commonDocumentsDir;
};

/// "N <architecture> processor(s)" for the processor line.
std::string GetProcessorText(const MachineFacts& facts);

/// Three lines per fixed disk: its mount point and type, its total and its free megabytes.
std::string GetFixedDrivesInfo(const MachineFacts& facts, bool fileForm);

/// The section text without the installed applications. Every line ends in "\r\n". In the
/// file form it starts with " [System Information]" and lines up values in a column; in the
/// short form it starts with "[Item]\t\t\t\t[Value]". Facts that are unknown leave their line
/// out (the documents folder line always stands).
std::string SystemInformationText(bool fileForm, const MachineFacts& facts,
                                  const ReportFolders& folders);

}  // namespace qvnsys
