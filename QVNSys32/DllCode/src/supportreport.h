// The state of one support report and the builders that make its sections: plain values in,
// text out, no widgets. The support dialog and the exports each own one SupportReport.
#pragma once

#include <set>
#include <string>

#include "cregistry.h"
#include "dirlist.h"
#include "filecheck.h"
#include "machinefacts.h"
#include "manifest.h"

namespace qvnsys {

/// Name of the report file.
inline constexpr const char* kReportFileName = "QVNOstrelle.txt";

class SupportReport {
public:
    std::string m_strReport;                 ///< the last report built
    FileView m_nFileView = kDifferentFiles;  ///< the file view of the product file check
    std::string m_strProductDir;             ///< ends in "/" when not empty
    std::string m_strProgramFilesDir;        ///< empty on Linux: no such folder
    std::string m_strCommonFilesDir;         ///< empty on Linux: no such folder
    std::string m_strMyDocumentsDir;         ///< without a trailing "/"; may be empty
    std::string m_strCommonDocumentsDir;     ///< without a trailing "/"; may be empty
    std::string m_strSysOutFlag;             ///< not empty: the full report ends with QVNSysOut.txt
    MachineFacts m_facts;                    ///< the machine the report describes
    CFileInfoList m_fileInfoList;            ///< the manifest's rows of the last check

    /// Appends "/" to a non-empty product folder that lacks one.
    void setProductDir(std::string folder);

    /// Builds the short report (system information and registry values) or the full report
    /// (header, system information, registry values, product file check, directory lists and
    /// file views, and QVNSysOut.txt when asked) into m_strReport.
    void BuildReportText(bool fileForm);

    /// The header from QVNSysSupport.txt with the registered user and company filled in.
    std::string GetSupportHeader() const;

    /// The system information section followed by the installed applications.
    std::string GetSystemInformation(bool fileForm) const;

    /// The maker's installed applications, from the settings store.
    std::string GetInstalledApplications(bool fileForm) const;

    /// One pass over QVNSysIn.txt: `source` 0 the "[Registry Entries]" lines, 1 the path
    /// sections; `kind` 0 values, 1 file views, 2 directory lists. `seen` (may be null) keeps
    /// files already shown by an earlier pass of the same report.
    std::string GetRegistryEntries(bool fileForm, int source, int kind,
                                   std::set<std::string>* seen);

    /// The product file check in the current file view ("DUPS" in the Different Files view
    /// when a file is installed twice). Without QVNSysIn.txt the product folder is checked.
    std::string CompareProductFiles();

    /// Fills the header template: the first "%s" takes `user`, the second `company`, "%%"
    /// gives "%"; everything else is copied. Ends the result with a line break unless it
    /// already ends in an empty line.
    static std::string FillHeaderTemplate(const std::string& templ, const std::string& user,
                                          const std::string& company);

private:
    PathBases pathBases() const;

    std::string m_lastListedFolder;
};

/// Where the report went, or why it could not be written.
struct ReportFileResult {
    bool written = false;
    std::string path;     ///< the file written
    std::string message;  ///< the failure message for the user
};

/// Writes `report.m_strReport` as QVNOstrelle.txt into the first folder that takes it
/// completely: the product folder (when set), then the documents folders. Each attempt
/// writes a temporary file beside the target and renames it, so a failed write (a full disk)
/// leaves no partial report and moves on to the next folder. Empty folders are skipped.
ReportFileResult WriteReportFile(const SupportReport& report);

}  // namespace qvnsys
