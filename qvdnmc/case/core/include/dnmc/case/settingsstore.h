// The program's settings in the settings store (the registry's stand-in): a thin layer of
// reads and writes shaped like the registry calls, the start-up set-up with its defaults and
// the case-file type, the registered user and the user's data folder, and the presentation
// navigator's flag. Registry failures are never reported: a write that fails is passed over and
// a value that cannot be read counts as missing.
#pragma once

#include "settings/registry.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace dnmc {

/// A value read from the settings store: Empty, a text or a signed 32-bit number.
using RegValue = std::variant<std::monostate, std::string, std::int32_t>;

/// The value as text: Empty gives "", a number its decimal digits.
std::string RegText(const RegValue& value);

// The program's keys.
inline constexpr const char* kProgramKey = "Software\\QVN\\Dunmarrow";
inline constexpr const char* kWindowSizeKey = "Software\\QVN\\Dunmarrow\\Initial Window Size";
inline constexpr const char* kRecentFilesKey = "Software\\QVN\\Dunmarrow\\RecentFiles";
inline constexpr const char* kShowKTRVKey = "Software\\QVN\\Dunmarrow\\ShowKTRV";
/// Under HKEY_LOCAL_MACHINE, written by the installer and only ever read by the program.
inline constexpr const char* kInstallDefaultsKey = "Software\\QVN\\Dunmarrow\\InstallDefaults";
/// The user's folders; "Personal" is the documents folder.
inline constexpr const char* kShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
/// Under HKEY_CLASSES_ROOT: the case-file type and its open command.
inline constexpr const char* kCaseFileExtension = ".dnm";
inline constexpr const char* kCaseFileClass = "QVN.Brelwick";
inline constexpr const char* kOpenCommandKey = "QVN.Brelwick\\Shell\\Open\\Command";

/// What a registered name reads as when the installer wrote none.
inline constexpr const char* kNotRegistered = "<Not Registered>";

/// Every key is opened and created with these six rights, for reading too.
inline constexpr std::uint32_t kSettingsAccess = settings::kKeyAllAccess;

/// Writes one value into an open key: type 1 (REG_SZ) the value's text with its terminating
/// zero, type 4 (REG_DWORD) the value as a 32-bit number; any other type writes nothing and
/// gives 0. The store's status.
std::int32_t WriteRegValue(settings::HKey key, const std::string& name, std::uint32_t type,
                           const RegValue& value);

/// Reads one value from an open key into `value`: a REG_SZ as its data less the last
/// character (the terminating zero), a REG_DWORD as its number. 0 when read; the store's
/// status when the value cannot be read (2 absent, 6 the key not open; `value` unchanged, but
/// Empty when the second request for a string fails); -1 for a value of another type.
/// A string of size 0 leaves `value` and gives 0.
std::int32_t ReadRegValue(settings::HKey key, const std::string& name, RegValue& value);

/// Creates a key and every missing level of it.
void CreateRegKey(settings::HKey hive, const std::string& path);
/// Opens a key without creating it, reads one value, closes the key: `value` becomes Empty
/// whenever the value cannot be read. `access` is the six rights but where a key may only be
/// read.
void GetRegSetting(settings::HKey hive, const std::string& path, const std::string& name,
                   RegValue& value, std::uint32_t access = kSettingsAccess);
/// Opens a key without creating it, writes one value, closes the key.
void PutRegSetting(settings::HKey hive, const std::string& path, const std::string& name,
                   const RegValue& value, std::uint32_t type);
/// One text setting (REG_SZ) of PutRegSettings: the path of its key below the hive, the
/// value's name and its text.
struct RegSetting {
    std::string path;
    std::string name;
    std::string text;
};
/// Writes text settings of one hive in one write of its file: every one of them, or none when
/// anything fails (a key missing, the write refused, the memory running out). A failure is
/// passed over, as PutRegSetting's; the memory running out passes as std::bad_alloc.
void PutRegSettings(settings::HKey hive, const std::vector<RegSetting>& values);
/// Writes a value's default (by its name: Height "500", Left and Top "0", Width "650",
/// WindowState "2", File1 to File4 "") only when the value is absent; a value of another
/// type is left alone.
void EnsureRegDefault(settings::HKey hive, const std::string& path, const std::string& name);

/// The start-up set-up: the program's keys, the defaults of the window placement and the
/// recent-file list, and the case-file type: ".dnm" of class "QVN.Brelwick" whose open command
/// is the program's path in double quotes, a blank and %1, and its desktop counterpart, the
/// per-user MIME type and desktop entry. Each is written only when it differs from what is
/// stored, so an ordinary start writes nothing and runs no desktop cache update.
/// `programPath` is the program file's absolute path.
void InitRegistry(const std::string& programPath, bool refreshDesktopCaches = true);

/// The registered user and company and the user's data folder.
struct UserInfo {
    std::string RegisteredUserName;
    std::string RegisteredCompanyName;
    std::string UserDataFolder; ///< without a trailing "/"
};

/// Reads the registered user and company ("<Not Registered>" when the installer wrote none;
/// read with read-only access) and settles and creates the user's data folder: the documents
/// folder ("Personal", else `documentsFolder`, the desktop's documents folder) followed by
/// "/Quorvane/Dunmarrow", or the program folder `appFolder` when neither is known.
UserInfo LoadUserInfo(const std::string& appFolder, const std::string& documentsFolder);

/// Creates every missing level of a folder path; a level that exists or cannot be made is
/// passed over. The number of levels it tried; the root itself is never asked for.
int MakePath(const std::string& path);

/// Cuts the leading part of `path` up to and including the first `separator` and gives it;
/// `path` keeps what follows. The whole path when it holds no separator.
std::string SplitFirstPart(std::string& path, char separator);

/// The presentation navigator's "Do not show at start up" flag: 0 until the navigator has
/// been closed once; a stored text that is not a whole number reads as 0.
int GetShowNavigatorFlag();
void SetShowNavigatorFlag(int flag);

} // namespace dnmc
