// Writes the program folder's support files after every build:
//   QVNSysCAB.txt     the manifest of the folder's own files (name, folder, date and time,
//                     size, version), in the manifest's text form;
//   QVNSysIn.txt      the sections that point the support report's check at the folder and
//                     name the product's registry entries;
//   QVNSysSupport.txt the report header template with the registered user and company.
//
// Usage: qvnsys_supportfiles <program folder>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "fileversion.h"

namespace fs = std::filesystem;

namespace {

const char* const kGenerated[] = {"QVNSysCAB.txt", "QVNSysIn.txt", "QVNSysSupport.txt",
                                  "QVNOstrelle.txt", "QVNSysOut.txt"};

struct ProgramFile {
    std::string subfolder;  // relative to the program folder; empty at its top
    std::string name;
    std::string path;
};

bool isGenerated(const std::string& name)
{
    return std::find(std::begin(kGenerated), std::end(kGenerated), name) != std::end(kGenerated) ||
           name.rfind(".QVNOstrelle-", 0) == 0;
}

std::string manifestDateTime(std::time_t when)
{
    std::tm tm{};
    localtime_r(&when, &tm);
    const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%04d %d:%02d:%02d %s", tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_year + 1900, hour12, tm.tm_min, tm.tm_sec, tm.tm_hour < 12 ? "AM" : "PM");
    return text;
}

std::string kindOf(const std::string& path, const std::string& version)
{
    struct stat st {};
    if (!version.empty())
        return (path.find(".so") != std::string::npos) ? "Shared library" : "Program";
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXUSR))
        return "Program";
    return "File";
}

bool writeText(const fs::path& path, const std::string& text)
{
    const fs::path temp = path.string() + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: qvnsys_supportfiles <program folder>\n";
        return 2;
    }
    const fs::path folder = fs::absolute(argv[1]).lexically_normal();
    std::string folderName = folder.filename().string();
    if (folderName.empty())
        folderName = folder.parent_path().filename().string();

    std::vector<ProgramFile> files;
    std::vector<std::string> subfolders;
    std::error_code ec;
    // Symbolic links are not followed: only the folder's own files are listed.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        const std::string relative = fs::relative(entry.path(), folder).string();
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
            subfolders.push_back(relative);
            continue;
        }
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec))
            continue;
        const std::string name = entry.path().filename().string();
        if (isGenerated(name) || (name.size() > 4 && name.compare(name.size() - 4, 4, ".new") == 0))
            continue;
        const std::string parent = fs::relative(entry.path().parent_path(), folder).string();
        files.push_back({parent == "." ? "" : parent, name, entry.path().string()});
    }
    if (ec) {
        std::cerr << "qvnsys_supportfiles: cannot read " << folder << ": " << ec.message() << "\n";
        return 1;
    }
    std::sort(files.begin(), files.end(), [](const ProgramFile& a, const ProgramFile& b) {
        return std::tie(a.subfolder, a.name) < std::tie(b.subfolder, b.name);
    });
    std::sort(subfolders.begin(), subfolders.end());

    std::string manifest =
        "Dunmarrow program files\nName\nIn Folder\nType\nModified\nSize\nVersion\n";
    for (const ProgramFile& f : files) {
        qvnsys::FileFacts facts = qvnsys::GetFileFacts(f.path);
        struct stat st {};
        const std::time_t modified = ::stat(f.path.c_str(), &st) == 0 ? st.st_mtime : 0;
        const std::string version =
            qvnsys::NormalizeVersion(qvnsys::ReadPackageNoteVersion(f.path));
        manifest += f.name + "\n";
        manifest += (f.subfolder.empty() ? folderName : folderName + "/" + f.subfolder) + "\n";
        manifest += kindOf(f.path, version) + "\n";
        manifest += manifestDateTime(modified) + "\n";
        manifest += std::to_string(facts.size) + "\n";
        manifest += version + "\n";
    }

    std::string input =
        "// Where the support report looks for the product's files and which registry entries\n"
        "// it shows. Written by the build.\n"
        "[Product Paths]\n";
    for (const std::string& sub : subfolders)
        input += sub + "/\n";
    input += "[Registry Entries]\n"
             "HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\InstallDefaults\n"
             "HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\Dunmarrow\n"
             "HKEY_CURRENT_USER\\Software\\QVN\\Dunmarrow\n";

    const std::string support = "Dunmarrow Technical Support Report\r\n"
                                "\r\n"
                                "Registered User:\t%s\r\n"
                                "Registered Company:\t%s\r\n"
                                "\r\n"
                                "Your Name:\r\n"
                                "Account Number:\r\n"
                                "Telephone Number:\r\n"
                                "Comments:\r\n"
                                "\r\n";

    if (!writeText(folder / "QVNSysCAB.txt", manifest) ||
        !writeText(folder / "QVNSysIn.txt", input) ||
        !writeText(folder / "QVNSysSupport.txt", support)) {
        std::cerr << "qvnsys_supportfiles: cannot write the support files into " << folder << "\n";
        return 1;
    }
    return 0;
}
