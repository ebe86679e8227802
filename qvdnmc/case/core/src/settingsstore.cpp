/*
 * Reads and writes single named settings values as text or 32-bit numbers, opening the key for
 * each call and closing it after. RegValue carries a string, an int32 or nothing, and RegText
 * turns any of them into text for callers. InitRegistry must run its steps in order: each key is
 * created before its values are written, because PutRegSetting only opens keys and never creates
 * them. The same file finds the user's data folder, creates nested folders, and stores the
 * navigator flag as text.
 */
#include "dnmc/case/settingsstore.h"

#include "dnmc/case/wholenumber.h"
#include "settings/desktopregistration.h"

#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace dnmc {

namespace {

using settings::HKey;

/// The default of a placement or recent-file value, by its name (exactly, case included).
const char* defaultOf(const std::string& name) {
    // Names match exactly, case included, and the four recent-file entries default to empty text.
    static const std::pair<const char*, const char*> defaults[] = {
        {"Height", "500"}, {"Left", "0"}, {"Top", "0"},  {"Width", "650"}, {"WindowState", "2"},
        {"File1", ""},     {"File2", ""}, {"File3", ""}, {"File4", ""},
    };
    for (const auto& [value, text] : defaults) {
        if (name == value) {
            return text;
        }
    }
    // A name with no default gives nullptr, and EnsureRegDefault then writes nothing for it.
    return nullptr;
}

/// Writes a REG_SZ only when the stored value is not that text already.
void putTextIfChanged(HKey hive, const std::string& path, const std::string& name,
                      const std::string& text) {
    RegValue stored;
    GetRegSetting(hive, path, name, stored);
    // A missing value or a DWORD counts as different, so it is rewritten as text even when its
    // number reads the same.
    if (!std::holds_alternative<std::string>(stored) || std::get<std::string>(stored) != text) {
        PutRegSetting(hive, path, name, text, settings::kRegSz);
    }
}

} // namespace

// A missing value and an empty text both come back as the empty string, so callers cannot tell
// them apart; a number comes back in decimal, so -5 gives "-5".
std::string RegText(const RegValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        return std::to_string(*number);
    }
    return {};
}

// The result is the status from the settings layer. A type other than text or DWORD writes nothing
// and still returns 0.
std::int32_t WriteRegValue(HKey key, const std::string& name, std::uint32_t type,
                           const RegValue& value) {
    switch (type) {
    case settings::kRegSz: {
        std::string data = RegText(value);
        // The terminating zero is counted in the size, so "abc" is stored as 4 bytes; ReadRegValue
        // drops that last byte again when it reads.
        data.push_back('\0');
        return settings::setValue(key, name, settings::kRegSz,
                                  reinterpret_cast<const std::uint8_t*>(data.data()),
                                  static_cast<std::uint32_t>(data.size()));
    }
    case settings::kRegDword: {
        // An empty value is written as the number 0.
        std::int32_t number = 0;
        if (const auto* n = std::get_if<std::int32_t>(&value)) {
            number = *n;
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            try {
                // Text is rounded into the int32 range, so "7.5" is written as 8. A non-number or
                // an out-of-range text throws a ProgramError, which is caught on the next line.
                number = static_cast<std::int32_t>(ToWholeNumber(*text, INT32_MIN, INT32_MAX));
            } catch (const ProgramError&) {
                return settings::kInvalidParameter; // no number: nothing is written
            }
        }
        // A negative number keeps its bit pattern, so -1 is stored as 0xFFFFFFFF.
        return settings::setDword(key, name, static_cast<std::uint32_t>(number));
    }
    default:
        return 0;
    }
}

// The first query only asks for the type and size. On any failure that status is returned. A
// zero-length text, or a type that is neither text nor DWORD (which returns -1), leaves value as
// it was.
std::int32_t ReadRegValue(HKey key, const std::string& name, RegValue& value) {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    if (settings::Status status = settings::queryValue(key, name, &type, nullptr, &size)) {
        return status;
    }
    if (type == settings::kRegSz) {
        // An empty text reports success without touching value. GetRegSetting passes a fresh
        // value, so it sees nothing.
        if (size == 0) {
            return 0;
        }
        std::vector<std::uint8_t> buffer(size, 0);
        if (settings::Status status =
                settings::queryValue(key, name, &type, buffer.data(), &size)) {
            value = std::monostate{};
            return status;
        }
        // The data less its last character, which is the terminating zero when the writer
        // gave one.
        value = std::string(reinterpret_cast<const char*>(buffer.data()), size - 1);
        return 0;
    }
    if (type == settings::kRegDword) {
        std::uint32_t number = 0;
        // The length tells the query that the buffer holds four bytes.
        std::uint32_t length = sizeof number;
        if (settings::Status status = settings::queryValue(
                key, name, &type, reinterpret_cast<std::uint8_t*>(&number), &length)) {
            return status;
        }
        // The bits are read back as signed, which mirrors WriteRegValue: 0xFFFFFFFF gives -1.
        value = static_cast<std::int32_t>(number);
        return 0;
    }
    return -1;
}

// The key is closed again at once; if it cannot be created, nothing is reported.
void CreateRegKey(HKey hive, const std::string& path) {
    HKey key = 0;
    if (settings::createKey(hive, path, kSettingsAccess, &key) == settings::kSuccess) {
        settings::closeKey(key);
    }
}

// value is always overwritten. When the key does not open, the value is missing, or its type is
// not read, it becomes the empty variant.
void GetRegSetting(HKey hive, const std::string& path, const std::string& name, RegValue& value,
                   std::uint32_t access) {
    HKey key = 0;
    settings::openKey(hive, path, access, &key);
    RegValue read;
    ReadRegValue(key, name, read); // a key that did not open reads as missing
    value = read;
    if (key != 0) {
        settings::closeKey(key);
    }
}

// A key that does not open is passed over without creating it, and the write's status is dropped.
void PutRegSetting(HKey hive, const std::string& path, const std::string& name,
                   const RegValue& value, std::uint32_t type) {
    HKey key = 0;
    if (settings::openKey(hive, path, kSettingsAccess, &key) != settings::kSuccess) {
        return;
    }
    WriteRegValue(key, name, type, value);
    settings::closeKey(key);
}

// Every value is written as text with a trailing zero, and all of them go to setValues in one call
// whose result is ignored.
void PutRegSettings(HKey hive, const std::vector<RegSetting>& values) {
    std::vector<settings::ValueToSet> writes;
    writes.reserve(values.size());
    for (const RegSetting& value : values) {
        std::vector<std::uint8_t> data(value.text.begin(), value.text.end());
        data.push_back(0);
        writes.push_back({value.path, value.name, settings::kRegSz, std::move(data)});
    }
    settings::setValues(hive, writes);
}

// A default is written only when the key opened, the value was reported as not found, and the name
// has a default. A value of any type that already exists is kept. The handle is closed before
// PutRegSetting opens the key again.
void EnsureRegDefault(HKey hive, const std::string& path, const std::string& name) {
    HKey key = 0;
    settings::openKey(hive, path, kSettingsAccess, &key);
    RegValue scratch;
    const std::int32_t status = ReadRegValue(key, name, scratch);
    if (key != 0) {
        settings::closeKey(key);
    }
    const char* text = defaultOf(name);
    if (status == settings::kFileNotFound && key != 0 && text != nullptr) {
        PutRegSetting(hive, path, name, std::string(text), settings::kRegSz);
    }
}

void InitRegistry(const std::string& programPath, bool refreshDesktopCaches) {
    // The placeholder stays bare: the start-up joins the arguments it is given into one path.
    const std::string openCommand = "\"" + programPath + "\" %1";

    CreateRegKey(settings::HKEY_CURRENT_USER, kShowKTRVKey);
    CreateRegKey(settings::HKEY_CLASSES_ROOT, kCaseFileExtension);
    // The empty name is the key's own default value, here set to the class of the case file
    // extension.
    putTextIfChanged(settings::HKEY_CLASSES_ROOT, kCaseFileExtension, "", kCaseFileClass);
    CreateRegKey(settings::HKEY_CLASSES_ROOT, kOpenCommandKey);
    putTextIfChanged(settings::HKEY_CLASSES_ROOT, kOpenCommandKey, "", openCommand);
    CreateRegKey(settings::HKEY_CURRENT_USER, kWindowSizeKey);
    // Existing placement values are left as they are; only missing ones get their defaults.
    for (const char* name : {"Height", "Left", "Top", "Width", "WindowState"}) {
        EnsureRegDefault(settings::HKEY_CURRENT_USER, kWindowSizeKey, name);
    }
    CreateRegKey(settings::HKEY_CURRENT_USER, kRecentFilesKey);
    for (const char* name : {"File1", "File2", "File3", "File4"}) {
        EnsureRegDefault(settings::HKEY_CURRENT_USER, kRecentFilesKey, name);
    }

    // The desktop's counterpart, so that a file manager opens a case with this program. A
    // failure is passed over like a registry write the user may not make.
    if (!settings::caseFileTypeRegistered(programPath)) {
        // The check runs first so that an existing registration is left alone; caches are
        // refreshed only when registering.
        settings::registerCaseFileType(programPath, refreshDesktopCaches);
    }
}

// An empty registered name or company becomes kNotRegistered. The documents folder comes from the
// shell's Personal value, then from documentsFolder. Only when both are empty is appFolder used,
// and then no folder is created.
UserInfo LoadUserInfo(const std::string& appFolder, const std::string& documentsFolder) {
    UserInfo info;
    // The installer's values are only read: a user who may not write the machine's settings
    // still sees them.
    const std::uint32_t readOnly = settings::kKeyRead;
    RegValue value;
    GetRegSetting(settings::HKEY_LOCAL_MACHINE, kInstallDefaultsKey, "RegisteredUser", value,
                  readOnly);
    // value is reused for every read, which works because GetRegSetting always overwrites it.
    info.RegisteredUserName = RegText(value).empty() ? kNotRegistered : RegText(value);
    GetRegSetting(settings::HKEY_LOCAL_MACHINE, kInstallDefaultsKey, "RegisteredCompany", value,
                  readOnly);
    info.RegisteredCompanyName = RegText(value).empty() ? kNotRegistered : RegText(value);

    GetRegSetting(settings::HKEY_CURRENT_USER, kShellFoldersKey, "Personal", value);
    std::string documents = RegText(value);
    if (documents.empty()) {
        documents = documentsFolder;
    }
    if (documents.empty()) {
        info.UserDataFolder = appFolder;
        // The size test keeps a bare "/" root intact; "/home/u/" becomes "/home/u".
        if (info.UserDataFolder.size() > 1 && info.UserDataFolder.back() == '/') {
            info.UserDataFolder.pop_back();
        }
        return info;
    }
    if (documents.size() > 1 && documents.back() == '/') {
        documents.pop_back();
    }
    info.UserDataFolder = documents + "/Quorvane/Dunmarrow";
    MakePath(info.UserDataFolder);
    return info;
}

// The separator stays on the returned part: "a/b/" returns "a/" and leaves "b/". With no
// separator, the whole text is returned and path becomes empty.
std::string SplitFirstPart(std::string& path, char separator) {
    const std::size_t at = path.find(separator);
    const std::size_t length = at == std::string::npos ? path.size() : at + 1;
    std::string first = path.substr(0, length);
    path.erase(0, length);
    return first;
}

// For "/a/b", rest becomes "/a/b/", the prefix is "/" and the parts are "a/" and "b/", the first
// joined as "/a/". The folders "/a/" and "/a/b/" are then made, and 2 is returned. The result
// counts levels and says nothing about whether mkdir succeeded; an empty path makes no folder and
// returns 0.
int MakePath(const std::string& path) {
    std::string rest = path;
    if (rest.empty() || rest.back() != '/') {
        rest.push_back('/');
    }
    // The root of an absolute path is the prefix of the first level and is not asked for.
    std::string prefix;
    // rest is never empty here, because a slash was appended above.
    if (rest.front() == '/') {
        prefix = SplitFirstPart(rest, '/');
    }
    std::vector<std::string> parts;
    while (!rest.empty()) {
        parts.push_back(SplitFirstPart(rest, '/'));
    }
    if (!parts.empty()) {
        parts.front() = prefix + parts.front();
    }
    std::string growing;
    for (const std::string& part : parts) {
        growing += part;
        ::mkdir(growing.c_str(), 0777); // an existing level is passed over
    }
    return static_cast<int>(parts.size());
}

// A DWORD gives 1 when it is nonzero. Text is rounded within the int16 range, so "2" gives 1 and
// "0.4" gives 0, while "40000" or "abc" gives 0.
int GetShowNavigatorFlag() {
    RegValue value;
    GetRegSetting(settings::HKEY_CURRENT_USER, kShowKTRVKey, "", value);
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        return *number != 0 ? 1 : 0;
    }
    try {
        return ToWholeNumber(RegText(value), INT16_MIN, INT16_MAX) != 0 ? 1 : 0;
    } catch (const ProgramError&) {
        return 0; // the empty text, or a text that is not a whole number
    }
}

// The flag is stored as text; a flag outside the int16 range, such as 40000, reads back as 0.
void SetShowNavigatorFlag(int flag) {
    PutRegSetting(settings::HKEY_CURRENT_USER, kShowKTRVKey, "", std::to_string(flag),
                  settings::kRegSz);
}

} // namespace dnmc
