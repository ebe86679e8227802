// Special folders: the Windows-numbered folder identifiers (CSIDL values) that callers pass,
// mapped to the folders that stand for them on this desktop.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tresslin {

/// The special-folder identifiers the library knows, with their Windows numbers.
enum Csidl : int {
    CSIDL_DESKTOP = 0x0000,     ///< the top of the shell's tree: the whole file system
    CSIDL_PERSONAL = 0x0005,    ///< the documents folder
    CSIDL_MYDOCUMENTS = 0x000c, ///< the documents folder, as shown on the desktop
    CSIDL_MYMUSIC = 0x000d,
    CSIDL_MYVIDEO = 0x000e,
    CSIDL_DESKTOPDIRECTORY = 0x0010, ///< the folder that holds the desktop's files
    CSIDL_TEMPLATES = 0x0015,
    CSIDL_MYPICTURES = 0x0027,
    CSIDL_PROFILE = 0x0028, ///< the user's home folder
};

/// Where the user's folders are: the home folder and the XDG configuration folder that holds
/// user-dirs.dirs. Both absolute.
struct XdgEnvironment {
    std::filesystem::path home;
    std::filesystem::path configHome;

    /// From $HOME (or the password database when it is unset) and $XDG_CONFIG_HOME (or
    /// home/.config when it is unset or not absolute).
    static XdgEnvironment fromProcess();
};

/// The XDG user directory named by key ("DOCUMENTS", "DESKTOP", ...) as user-dirs.dirs in
/// env.configHome sets it; the home folder when the file, the entry or a usable value is
/// missing, as the XDG user-directory convention says.
std::filesystem::path xdgUserDir(const std::string& key, const XdgEnvironment& env);

/// The root of the chooser for a special folder: an empty path for the whole tree
/// (CSIDL_DESKTOP), else the existing folder that stands for it. Nothing when the identifier
/// is not one of Csidl's or its folder does not exist.
std::optional<std::filesystem::path> specialFolderRoot(int csidl, const XdgEnvironment& env);

} // namespace tresslin
