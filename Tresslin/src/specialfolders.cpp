/*
 * Maps a caller's special-folder number to a folder on this desktop. XdgEnvironment::fromProcess
 * reads the home and configuration folders from the process, and specialFolderRoot uses them. The
 * profile maps to home. CSIDL_DESKTOP maps to an empty path, meaning the whole tree. Each other
 * known number is looked up by its key in user-dirs.dirs through xdgUserDir, which falls back to
 * home. Any result other than the empty desktop path must be an existing folder, or the caller
 * gets nothing.
 */
#include "specialfolders.h"

#include "common/trim.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tresslin {

namespace fs = std::filesystem;

namespace {

// user-dirs.dirs is a short file of the user's own; anything larger is not one.
constexpr std::uintmax_t kMaxUserDirsFileSize = 64 * 1024;

fs::path homeFromPasswordDatabase() {
    // sysconf gives -1 when the system sets no limit, so a 16384-byte buffer is used instead.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A failed lookup, an unknown user or an entry without a home folder all give an empty path,
    // which specialFolderRoot later treats as no folder.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir) {
        return {};
    }
    return found->pw_dir;
}

// The value of one "XDG_<key>_DIR=..." line: a double-quoted text in which a backslash
// escapes the next character, starting with "$HOME" or "/". Nothing for any other form.
std::optional<fs::path> parseUserDirValue(const std::string& value, const fs::path& home) {
    if (value.empty() || value.front() != '"') {
        return std::nullopt;
    }
    std::string text;
    bool closed = false;
    // Starts after the opening quote and stops at the first unescaped quote; anything after it on
    // the line is ignored. A backslash that is the last character is kept as it is. Example:
    // "$HOME/Vid\"eos" gives the text $HOME/Vid"eos.
    for (std::size_t i = 1; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            text += value[++i];
        } else if (c == '"') {
            closed = true;
            break;
        } else {
            text += c;
        }
    }
    if (!closed) {
        return std::nullopt;
    }
    // "$HOME/Docs" becomes home/Docs, and "$HOME" alone becomes home. "$HOMEX" and other relative
    // text fall through to nothing.
    const std::string homeVariable = "$HOME";
    if (text == homeVariable) {
        return home;
    }
    if (text.starts_with(homeVariable + "/")) {
        return home / text.substr(homeVariable.size() + 1);
    }
    if (text.starts_with("/")) {
        return fs::path(text);
    }
    return std::nullopt;
}

bool isExistingFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

} // namespace

XdgEnvironment XdgEnvironment::fromProcess() {
    XdgEnvironment env;
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset.
    env.home = (home && *home) ? fs::path(home) : homeFromPasswordDatabase();
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && fs::path(configHome).is_absolute()) {
        env.configHome = configHome;
    } else {
        env.configHome = env.home / ".config";
    }
    return env;
}

fs::path xdgUserDir(const std::string& key, const XdgEnvironment& env) {
    const fs::path fileName = env.configHome / "user-dirs.dirs";
    std::error_code error;
    // A missing or unreadable file fails here with an error code instead of throwing, and gives
    // home. The size check happens before the file is opened.
    const std::uintmax_t size = fs::file_size(fileName, error);
    if (error || size > kMaxUserDirsFileSize) {
        return env.home;
    }
    std::ifstream file(fileName);
    const std::string prefix = "XDG_" + key + "_DIR=";
    std::optional<fs::path> result;
    std::string line;
    while (std::getline(file, line)) {
        // Leading blanks are trimmed, so indented entries and comments are still recognised.
        const std::string_view entry = common::trimmedFront(line);
        if (entry.empty() || entry.front() == '#') {
            continue;
        }
        if (entry.starts_with(prefix)) {
            // A later line for the same key wins, as when the file is sourced by a shell.
            if (auto value =
                    parseUserDirValue(std::string(entry.substr(prefix.size())), env.home)) {
                // A line whose value does not parse keeps any earlier result for the key; it does
                // not reset the key to home.
                result = std::move(value);
            }
        }
    }
    return result.value_or(env.home);
}

std::optional<fs::path> specialFolderRoot(int csidl, const XdgEnvironment& env) {
    // The special folders that are XDG user directories, by their key in user-dirs.dirs.
    struct UserDirectory {
        int csidl;
        const char* key;
    };
    // CSIDL_PERSONAL and CSIDL_MYDOCUMENTS share the DOCUMENTS key, so both give the same folder.
    // A number with extra bits set, such as 0x8005, matches no entry.
    static constexpr UserDirectory kUserDirectories[] = {
        {CSIDL_PERSONAL, "DOCUMENTS"},
        {CSIDL_MYDOCUMENTS, "DOCUMENTS"},
        {CSIDL_MYMUSIC, "MUSIC"},
        {CSIDL_MYVIDEO, "VIDEOS"},
        {CSIDL_DESKTOPDIRECTORY, "DESKTOP"},
        {CSIDL_TEMPLATES, "TEMPLATES"},
        {CSIDL_MYPICTURES, "PICTURES"},
    };
    // The whole tree is returned without the existence check below.
    if (csidl == CSIDL_DESKTOP) {
        return fs::path();
    }
    fs::path folder;
    if (csidl == CSIDL_PROFILE) {
        folder = env.home;
    } else {
        const auto* entry =
            std::find_if(std::begin(kUserDirectories), std::end(kUserDirectories),
                         [csidl](const UserDirectory& d) { return d.csidl == csidl; });
        if (entry == std::end(kUserDirectories)) {
            return std::nullopt;
        }
        folder = xdgUserDir(entry->key, env);
    }
    // An empty home, from a failed password lookup, also ends here. Because is_directory follows
    // symbolic links, a link to a folder counts as existing.
    if (folder.empty() || !isExistingFolder(folder)) {
        return std::nullopt;
    }
    return folder;
}

} // namespace tresslin
