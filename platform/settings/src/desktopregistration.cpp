#include "settings/desktopregistration.h"

#include "files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace settings {

namespace {

/// Runs a program found on PATH with its arguments, without a shell, and waits for it.
void runQuietly(std::initializer_list<std::string> argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

std::string xmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

std::string userDataHome() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
        return data;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        const passwd* entry = ::getpwuid(::getuid());
        home = entry != nullptr ? entry->pw_dir : "/";
    }
    return std::string(home) + "/.local/share";
}

std::string desktopExecLine(const std::string& programPath) {
    if (programPath.find_first_of(std::string("\n\r\0", 3)) != std::string::npos) {
        return {};
    }
    // First the Exec quoting: inside double quotes, ", `, $ and \ take a backslash.
    std::string quoted = "\"";
    for (char c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted.push_back('\\');
        }
        if (c == '%') {
            quoted.push_back('%'); // a literal percent sign is written %%
        }
        quoted.push_back(c);
    }
    quoted += "\" %f";
    // Then the escapes of a string value in the file, where a backslash is written \\.
    std::string line;
    for (char c : quoted) {
        if (c == '\\') {
            line.push_back('\\');
        }
        line.push_back(c);
    }
    return line;
}

namespace {

/// The two files of the registration and what they hold for one program path.
struct RegistrationFiles {
    std::string mimeFile;
    std::string mime;
    std::string desktopFile;
    std::string entry;
    std::string error; ///< why the path cannot be registered; the rest is empty then
};

RegistrationFiles registrationFiles(const std::string& programPath) {
    RegistrationFiles files;
    std::string data = userDataHome();
    files.mimeFile = data + "/mime/packages/dunmarrow-case.xml";
    files.desktopFile = data + "/applications/dunmarrow.desktop";

    std::string exec = desktopExecLine(programPath);
    if (programPath.empty() || programPath.front() != '/' || exec.empty()) {
        files.error = "the program path is not an absolute path on one line: " + programPath;
        return files;
    }

    files.mime = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                 "  <mime-type type=\"" +
                 xmlEscape(kCaseMimeType) +
                 "\">\n"
                 "    <comment>DNMC Worksheet</comment>\n"
                 "    <glob pattern=\"*.dnm\"/>\n"
                 "  </mime-type>\n"
                 "</mime-info>\n";
    files.entry = "[Desktop Entry]\n"
                  "Type=Application\n"
                  "Name=Dunmarrow\n"
                  "Comment=Estate, gift and generation-skipping tax worksheets\n"
                  "Exec=" +
                  exec +
                  "\n"
                  "MimeType=" +
                  std::string(kCaseMimeType) +
                  ";\n"
                  "Icon=" +
                  std::string(kProgramIconName) +
                  "\n"
                  "Terminal=false\n"
                  "Categories=Office;Finance;\n";
    return files;
}

/// Whether the file holds exactly `text` (a file longer than it never does).
bool holdsExactly(const std::string& path, const std::string& text) {
    const detail::FileContent file = detail::readRegularFile(path, text.size() + 1);
    return file.error == 0 && file.bytes == text;
}

} // namespace

bool caseFileTypeRegistered(const std::string& programPath) {
    RegistrationFiles files = registrationFiles(programPath);
    return files.error.empty() && holdsExactly(files.mimeFile, files.mime) &&
           holdsExactly(files.desktopFile, files.entry);
}

DesktopRegistration registerCaseFileType(const std::string& programPath,
                                         bool refreshDesktopCaches) {
    DesktopRegistration result;
    RegistrationFiles files = registrationFiles(programPath);
    result.mimeFile = files.mimeFile;
    result.desktopFile = files.desktopFile;
    if (!files.error.empty()) {
        result.error = files.error;
        return result;
    }
    if (int error = detail::writeFile(result.mimeFile, files.mime, 0644)) {
        result.error = result.mimeFile + ": " + std::strerror(error);
        return result;
    }
    if (int error = detail::writeFile(result.desktopFile, files.entry, 0644)) {
        result.error = result.desktopFile + ": " + std::strerror(error);
        return result;
    }
    result.ok = true;
    if (refreshDesktopCaches) {
        std::string data = userDataHome();
        runQuietly({"update-mime-database", data + "/mime"});
        runQuietly({"update-desktop-database", data + "/applications"});
    }
    return result;
}

std::string programIconFile() {
    return userDataHome() + "/icons/hicolor/" + std::to_string(kProgramIconSize) + "x" +
           std::to_string(kProgramIconSize) + "/apps/" + kProgramIconName + ".png";
}

std::string installProgramIcon(const std::string& png) {
    const std::string path = programIconFile();
    if (holdsExactly(path, png)) {
        return {};
    }
    if (int error = detail::writeFile(path, png, 0644)) {
        return path + ": " + std::strerror(error);
    }
    return {};
}

} // namespace settings
