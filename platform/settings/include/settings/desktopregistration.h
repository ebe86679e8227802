// The case-file type on the Linux desktop: the counterpart of the registry's ".dnm" class and
// open command, so that a file manager opens a case with the program.
#pragma once

#include <string>

namespace settings {

/// MIME type of a case file.
inline constexpr const char* kCaseMimeType = "application/x-dunmarrow-case";

/// The program's icon in the desktop's icon theme, which the desktop entry names, and the size
/// in pixels of the picture installed for it.
inline constexpr const char* kProgramIconName = "dunmarrow";
inline constexpr int kProgramIconSize = 256;

struct DesktopRegistration {
    bool ok = false;         ///< both files were written
    std::string mimeFile;    ///< .../mime/packages/dunmarrow-case.xml
    std::string desktopFile; ///< .../applications/dunmarrow.desktop
    std::string error;       ///< why it failed, for a log; empty on success
};

/// The data folder of the registration: $XDG_DATA_HOME when it is an absolute path, else
/// ~/.local/share.
std::string userDataHome();

/// The desktop entry's Exec line for a program: the path quoted by the desktop-entry rules
/// (", `, $ and \ escaped inside the quotes, % doubled, then the string escapes of the file),
/// followed by " %f". Empty when the path cannot be written in one (a line break in it).
std::string desktopExecLine(const std::string& programPath);

/// Registers the case-file type for the current user only, under userDataHome(): a MIME type
/// for *.dnm ("DNMC Worksheet") and a desktop entry that opens a case with `programPath` (an
/// absolute path) and shows the icon kProgramIconName (installProgramIcon). Both files are
/// rewritten at every call, atomically, so the registration follows the program when its folder
/// moves. When `refreshDesktopCaches` is set it then runs update-mime-database and
/// update-desktop-database on the two folders, each as an argument vector without a shell, and
/// ignores their results (a desktop without them still reads the files). Failures are returned,
/// never shown: the program passes over them as it passes over a registry write it may not make.
DesktopRegistration registerCaseFileType(const std::string& programPath,
                                         bool refreshDesktopCaches = true);

/// Where installProgramIcon puts the icon: the user's hicolor theme, apps, at
/// kProgramIconSize, named kProgramIconName with ".png".
std::string programIconFile();

/// Writes the program's icon (a PNG picture of kProgramIconSize pixels square) where the
/// desktop looks for kProgramIconName, unless the file already holds exactly that picture.
/// Returns why it failed, for a log, or "" (a failure is passed over like the registration's).
std::string installProgramIcon(const std::string& png);

/// Whether both files of the registration exist and hold exactly what registerCaseFileType
/// would write for `programPath`, so a start can leave them (and the desktop's caches) alone.
/// False for a path that cannot be registered.
bool caseFileTypeRegistered(const std::string& programPath);

} // namespace settings
