/*
 * Builds the sections of a support report from one SupportReport's folders and machine facts, and
 * writes the finished text to disk. BuildReportText sets the order: the header (file form only),
 * system information with the installed applications, and registry values; the file form adds the
 * product file check, the directory lists and file views from QVNSysIn.txt, and QVNSysOut.txt.
 * Registry reads are CRegistry lookups by full path and tree walks. The list and view passes share
 * `seen` sets and m_lastListedFolder, so passes of one report carry their listing state forward.
 * WriteReportFile tries the product folder, then the documents folders, and stops at the first
 * complete write.
 */
#include "supportreport.h"

#include <cinttypes>
#include <vector>

#include "common/asciicase.h"
#include "common/atomicfile.h"
#include "fileversion.h"
#include "reporttext.h"
#include "systeminfo.h"

namespace qvnsys {

namespace {

constexpr const char* kRegisteredUser =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\InstallDefaults\\RegisteredUser";
constexpr const char* kRegisteredCompany =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\InstallDefaults\\RegisteredCompany";
// Size limit handed to ReadSmallFile for QVNSysSupport.txt: 64 * 1024 = 65536 bytes.
constexpr std::uint64_t kMaxHeaderTemplateBytes = 64 * 1024;

// The last part of a path; Linux paths use "/", registry-style texts "\".
std::string afterLastSeparator(const std::string& text)
{
    // find_last_of accepts either separator, so "a\\b/c" gives "c"; text with no separator comes
    // back whole.
    const std::size_t slash = text.find_last_of("\\/");
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

// One installed-application line: name (version) - folder.
std::string applicationLine(const std::string& name, const std::string& version,
                            const std::string& folder, bool fileForm)
{
    // The file form indents the line by one space ahead of FormatItemLine. For example, name
    // "Tool", version "1.2" and folder "/opt/q" give "Tool (1.2) - /opt/q\r\n" before formatting.
    return std::string(fileForm ? " " : "") +
           FormatItemLine(name + " (" + version + ") - " + folder + "\r\n", fileForm);
}

// Writes the report into `folder` through the atomic write: a failed write (a full disk)
// leaves no partial report.
bool writeCompletely(const std::string& folder, const std::string& text, std::string* path)
{
    *path = folder + kReportFileName;
    // *path is set before the write, so the caller sees the attempted path even when the write
    // fails; `folder` must already end in a separator because the file name is appended directly.
    common::WriteOptions options;
    options.newFileMode = 0644;
    return common::writeFileAtomically(*path, text, options).ok();
}

}  // namespace

void SupportReport::setProductDir(std::string folder)
{
    m_strProductDir = WithTrailingSlash(std::move(folder));
}

PathBases SupportReport::pathBases() const
{
    PathBases bases;
    bases.programFiles = m_strProgramFilesDir;
    bases.product = m_strProductDir;
    return bases;  // Linux has no Windows or System folder: their sections are skipped
}

// Scans one character at a time. A '%' in the last position has no following character and is
// copied as is, and a third "%s" or a "%d" is copied literally. For example, "Hi %s of %s, 100%%"
// with "Ann" and "Co" gives "Hi Ann of Co, 100%" plus "\r\n". An empty template gives just "\r\n".
std::string SupportReport::FillHeaderTemplate(const std::string& templ, const std::string& user,
                                              const std::string& company)
{
    std::string out;
    int filled = 0;
    for (std::size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] == '%' && i + 1 < templ.size()) {
            if (templ[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (templ[i + 1] == 's' && filled < 2) {
                out += filled++ == 0 ? user : company;
                ++i;
                continue;
            }
        }
        out += templ[i];
    }
    // A result already ending in an empty line is left alone; otherwise exactly one break is
    // added, so "x" becomes "x\r\n" and "x\r\n" becomes "x\r\n\r\n".
    if (out.size() < 4 || out.compare(out.size() - 4, 4, "\r\n\r\n") != 0)
        out += "\r\n";
    return out;
}

std::string SupportReport::GetSupportHeader() const
{
    const CRegistry registry;
    std::string user;
    std::string company;
    // The default " " means a missing user or company fills its "%s" with a single space.
    registry.GetStringValue(kRegisteredUser, " ", user);
    registry.GetStringValue(kRegisteredCompany, " ", company);
    std::string templ;
    // Without a product folder, templ stays empty and the header is only "\r\n".
    if (!m_strProductDir.empty())
        ReadSmallFile(m_strProductDir + "QVNSysSupport.txt", kMaxHeaderTemplateBytes, &templ);
    return FillHeaderTemplate(templ, user, company);
}

std::string SupportReport::GetSystemInformation(bool fileForm) const
{
    ReportFolders folders{m_strProductDir, m_strProgramFilesDir, m_strCommonFilesDir,
                          m_strMyDocumentsDir, m_strCommonDocumentsDir};
    std::string text = SystemInformationText(fileForm, m_facts, folders);
    // The applications section opens with the line break that ends the last line here.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    return text + GetInstalledApplications(fileForm);
}

std::string SupportReport::GetInstalledApplications(bool fileForm) const
{
    std::string out = "\r\n\r\n";
    if (fileForm)
        out += " ";
    out += FormatItemLine("[Installed QVN Applications]\r\n", fileForm);

    CRegistry appPaths;
    // The App Paths values are only candidates for matching. `products` collects the QVN values of
    // both the machine and the user hive.
    appPaths.EnumSubkeyValues(
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths");
    CRegistry products;
    products.EnumSubkeyValues("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN");
    products.EnumSubkeyValues("HKEY_CURRENT_USER\\SOFTWARE\\QVN");
    // GetStringValue looks values up by full path, so this helper also reads the paths in
    // appPaths. A missing value gives "".
    auto text = [&](const std::string& path) {
        std::string value;
        products.GetStringValue(path, "", value);
        return value;
    };

    for (const RegValueEntry& product : products.m_valueList) {
        const std::string fullPath = Trim(product.fullPath);
        // Only values whose path ends in InstallDefaults\AppPath (in any case) name a product
        // folder.
        if (!common::endsWithNoCase(fullPath, "InstallDefaults\\AppPath"))
            continue;
        const std::string folder = Trim(text(product.fullPath));
        const RegValueEntry* match = nullptr;
        // The first App Paths value whose trimmed text equals the folder (ignoring case) wins; a
        // product with no match gets no line.
        for (const RegValueEntry& candidate : appPaths.m_valueList) {
            if (common::equalsNoCase(Trim(text(candidate.fullPath)), folder)) {
                match = &candidate;
                break;
            }
        }
        if (!match)
            continue;
        const std::string matchPath = Trim(match->fullPath);
        // Dropping the last four characters turns a path such as "...\\q.exe\\Path" into
        // "...\\q.exe\\". The trailing separator reads that key's unnamed default value, and the
        // program named there supplies the version.
        const std::string program =
            Trim(text(matchPath.size() >= 4 ? matchPath.substr(0, matchPath.size() - 4) : ""));
        const std::string version = GetFileVersionString(program);
        // The name is the last part of the folder text. A folder ending in a separator gives an
        // empty name, and the next check then drops the line.
        const std::string name = afterLastSeparator(text(match->fullPath));
        if (!name.empty() && !version.empty() && !folder.empty())
            out += applicationLine(name, version, folder, fileForm);
    }

    CRegistry uninstall;
    uninstall.EnumSubkeyValues(
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    uninstall.EnumSubkeyValues(
        "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    for (const RegValueEntry& entry : uninstall.m_valueList) {
        // Only type 1 values are read as display names here.
        if (entry.type != 1)
            continue;
        const std::string fullPath = Trim(entry.fullPath);
        const std::string displayName = text(entry.fullPath);
        if (fullPath.find("\\DisplayName") == std::string::npos ||
            displayName.find("QVN") == std::string::npos || fullPath.size() < 11)
            continue;
        // Cutting the 11 characters of "DisplayName" keeps the key path with its separator. For
        // example, "...\\Uninstall\\Q\\DisplayName" becomes "...\\Uninstall\\Q\\", so
        // DisplayVersion and InstallLocation are read as sibling values.
        const std::string key = fullPath.substr(0, fullPath.size() - 11);
        const std::string version = text(key + "DisplayVersion");
        // An entry without a version is skipped; an empty install location still gives a line.
        if (version.empty())
            continue;
        out += applicationLine(displayName, version, text(key + "InstallLocation"), fileForm);
    }
    return out;
}

std::string SupportReport::GetRegistryEntries(bool fileForm, int source, int kind,
                                              std::set<std::string>* seen)
{
    if (m_strProductDir.empty())
        return {};
    const std::string inputFile = m_strProductDir + "QVNSysIn.txt";
    // Source 0 reads only the "[Registry Entries]" section; any other source reads the path
    // sections with the bases from pathBases. A file or section that cannot be read yields an
    // empty result.
    const auto lines = source == 0 ? ReadSectionFromFile(inputFile, "[Registry Entries]")
                                   : ReadPathSections(inputFile, pathBases());
    if (!lines)
        return {};

    ListingState state;
    state.seen = seen;
    state.lastListedFolder = m_lastListedFolder;
    CRegistry registry;
    // One buffer of CRegistry::kBufferBytes is reused for every binary read.
    std::vector<std::uint8_t> binary(CRegistry::kBufferBytes);
    std::string out;
    for (const std::string& line : *lines) {
        const SplitLine split = SplitOptionLine(line);
        // Each pass handles one line kind, so the four file-form passes each pick their own lines
        // from the same input.
        if (split.kind != kind)
            continue;
        if (source == 1) {
            // Path-section lines name folders directly; they are always listed in the file form
            // and carry no registry path.
            out += ListDirectory(true, state, kind, split.optionText, split.target, "");
            continue;
        }
        // Enumerations append to m_valueList, so the list is cleared before walking each line's
        // key.
        registry.ClearValueList();
        registry.EnumKeyTreeValues(split.target);
        for (const RegValueEntry& record : registry.m_valueList) {
            if (kind != kValueLine) {
                // For list and view lines, every value of type 1 or 2 is a folder, and the value's
                // path labels its block.
                if (record.type != 1 && record.type != 2)
                    continue;
                std::string folder;
                registry.GetStringValue(record.fullPath, "", folder);
                out +=
                    ListDirectory(fileForm, state, kind, split.optionText, folder, record.fullPath);
                continue;
            }
            std::string value;
            if (record.type == 1 || record.type == 2) {
                registry.GetStringValue(record.fullPath, "", value);
            } else if (record.type == 3) {
                // n is the number of bytes copied, which is 0 when the value does not fit the
                // buffer; the text stops at the first zero byte.
                const std::size_t n =
                    registry.GetBinaryValue(record.fullPath, binary.data(), binary.size());
                value.assign(binary.begin(), binary.begin() + static_cast<std::ptrdiff_t>(n));
                value = value.substr(0, value.find('\0'));
            } else if (record.type == 4) {
                // DWORDs print as signed 32-bit numbers, so 0xFFFFFFFF shows as "-1".
                value = std::to_string(
                    static_cast<std::int32_t>(registry.GetDWordValue(record.fullPath, 0)));
            } else {
                continue;
            }
            if (!state.headerWritten) {
                // The values header is written once per call, naming the target of the first line
                // that yields a value.
                state.headerWritten = true;
                out += FormatRegistryBlockHeader(fileForm, kValueLine, split.target);
            }
            if (fileForm) {
                std::string path = record.fullPath;
                // Paths are padded to 84 columns so the values line up; longer paths are not cut
                // and push the value further right.
                if (path.size() < 84)
                    path.resize(84, ' ');
                out += " " + path + " " + value + "\r\n";
            } else {
                out += record.fullPath + " = " + value + "\r\n";
            }
        }
    }
    m_lastListedFolder = state.lastListedFolder;
    return out;
}

std::string SupportReport::CompareProductFiles()
{
    if (m_strProductDir.empty()) {
        // The rows are cleared so that m_fileInfoList never keeps rows from an earlier product
        // folder.
        m_fileInfoList.clear();
        return {};
    }
    m_fileInfoList = LoadManifest(m_strProductDir + "QVNSysCAB.txt");
    if (m_fileInfoList.empty())
        return {};
    auto paths = ReadPathSections(m_strProductDir + "QVNSysIn.txt", pathBases());
    if (!paths)
        paths = std::vector<std::string>{m_strProductDir};
    // The qualified name calls the free function, not this member of the same name.
    return qvnsys::CompareProductFiles(m_fileInfoList, *paths, m_nFileView);
}

void SupportReport::BuildReportText(bool fileForm)
{
    std::set<std::string> listedFiles;
    std::set<std::string> viewedFiles;
    m_strReport.clear();
    if (fileForm)
        m_strReport += GetSupportHeader();
    m_strReport += GetSystemInformation(fileForm);
    m_strReport += GetRegistryEntries(fileForm, 0, kValueLine, nullptr);
    if (!fileForm)
        return;

    std::string check = CompareProductFiles();
    // When the check answers with kDuplicatesResult, it is rerun in the All Files view and the
    // chosen view is restored afterwards, so the report carries the All Files result.
    if (check == kDuplicatesResult) {
        const FileView chosen = m_nFileView;
        m_nFileView = kAllFiles;
        check = CompareProductFiles();
        m_nFileView = chosen;
    }
    m_strReport += check;
    // The two list passes share listedFiles and the two view passes share viewedFiles, so the
    // path-section passes continue from what the registry passes recorded.
    m_strReport += GetRegistryEntries(true, 0, kListLine, &listedFiles);
    m_strReport += GetRegistryEntries(true, 0, kViewLine, &viewedFiles);
    m_strReport += GetRegistryEntries(true, 1, kListLine, &listedFiles);
    m_strReport += GetRegistryEntries(true, 1, kViewLine, &viewedFiles);
    // QVNSysOut.txt is appended only when the flag is set and the product folder is known.
    if (!m_strSysOutFlag.empty() && !m_strProductDir.empty())
        m_strReport += GetFileContentsSection(m_strProductDir + "QVNSysOut.txt");
}

ReportFileResult WriteReportFile(const SupportReport& report)
{
    std::vector<std::string> candidates;
    if (!report.m_strProductDir.empty())
        candidates.push_back(report.m_strProductDir);
    // The documents folders get a trailing separator because writeCompletely appends the file name
    // directly.
    candidates.push_back(WithTrailingSlash(report.m_strMyDocumentsDir));
    candidates.push_back(WithTrailingSlash(report.m_strCommonDocumentsDir));

    ReportFileResult result;
    for (const std::string& folder : candidates) {
        // The first complete write wins, and result.path then names the written file.
        if (!folder.empty() && writeCompletely(folder, report.m_strReport, &result.path)) {
            result.written = true;
            return result;
        }
    }
    // writeCompletely left the last attempted path in result.path, so it is cleared on failure.
    result.path.clear();
    result.message = std::string("The text file ") + kReportFileName +
                     " cannot be created using one of the paths below.\n\n";
    if (!report.m_strProductDir.empty())
        result.message += "Product Path:\t\t" + candidates[0] + "\n";
    // The last two candidates are always the documents folders, whether or not the product folder
    // comes first.
    result.message += "My Documents Path:\t" + candidates[candidates.size() - 2] +
                      "\nCommon Documents Path:\t" + candidates.back();
    return result;
}

}  // namespace qvnsys
