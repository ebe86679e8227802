#include "settings/registry.h"

#include "common/atomicfile.h"
#include "files.h"
#include "hive.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {

namespace {

using detail::Key;

/// Hive files larger than this are read only up to it (a hand-made giant file must not take
/// the program's memory); what lies beyond counts as damage. No write makes a hive larger.
/// It is kMaxHiveFileSize, but in a test that sets a smaller one.
std::size_t g_maxHiveFileSize = kMaxHiveFileSize;

constexpr std::uint32_t kWriteRights = kKeySetValue | kKeyCreateSubKey | kKeyCreateLink;

/// What identifies one version of a hive file on disk, so a change by another process is seen.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const struct stat& info) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modifiedNs = std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

FileStamp stampOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? stampOf(info) : FileStamp{};
}

struct Hive {
    const char* name;
    HKey handle;
    std::string path; // the file this copy was read from
    std::unique_ptr<Key> root;
    FileStamp stamp;
    bool damaged = false; // the file read held lines that could not be read
    int readError = 0;    // the file is there but could not be read: why (EINVAL: no file)
};

struct OpenKey {
    Hive* hive;
    std::vector<std::string> path; // key names below the hive's root
    std::uint32_t access;
};

struct Store {
    Hive hives[3] = {{"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT, {}, nullptr, {}, false, 0},
                     {"HKEY_CURRENT_USER", HKEY_CURRENT_USER, {}, nullptr, {}, false, 0},
                     {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE, {}, nullptr, {}, false, 0}};
    std::map<HKey, OpenKey> open;
    HKey nextHandle = 0x100; // far below the predefined handles; never reused
};

Store& store() {
    static Store instance;
    return instance;
}

std::string hivePath(const Hive& hive) {
    return settingsRoot() + "/" + hive.name + ".reg";
}

enum class Reading { WhenChanged, Always };

/// Brings the hive's copy in step with its file: read when first used, when the root moved
/// and when another process replaced the file, or always. A hive file that is no regular file
/// (a folder, a named pipe, a device) is refused without waiting and reads as an empty hive.
Key& load(Hive& hive, Reading reading = Reading::WhenChanged) {
    std::string path = hivePath(hive);
    FileStamp stamp = stampOf(path);
    if (reading == Reading::WhenChanged && hive.root && hive.path == path && hive.stamp == stamp) {
        return *hive.root;
    }
    hive.path = path;
    hive.stamp = stamp;
    hive.damaged = false;
    detail::FileContent content;
    if (stamp.exists) {
        content = detail::readRegularFile(path, g_maxHiveFileSize);
    }
    hive.readError = stamp.exists ? content.error : 0;
    if (!stamp.exists || content.error != 0) {
        hive.root = std::make_unique<Key>(hive.name);
        return *hive.root;
    }
    // The copy is of the file that was read, whatever replaced it since the first look.
    hive.stamp = stampOf(content.status);
    detail::ParseResult parsed = detail::parseHive(content.bytes, hive.name);
    hive.root = std::move(parsed.root);
    hive.damaged = content.cut || parsed.damagedLines > 0;
    return *hive.root;
}

Status statusOfErrno(int error) {
    switch (error) {
    case 0:
        return kSuccess;
    case EACCES:
    case EPERM:
    case EROFS:
        return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
        return kDiskFull;
    default:
        return kWriteFault;
    }
}

/// Makes the saves of one hive take turns between processes: an exclusive flock() on the file
/// "<hive file>.lock" beside the hive file, held from the moment a change reads the hive
/// until its save has replaced the file. Readers take no lock: every save replaces the file
/// whole.
class SaveLock {
public:
    explicit SaveLock(const std::string& hiveFile) {
        m_error = detail::makeFolders(detail::parentFolder(hiveFile));
        if (m_error != 0) {
            return;
        }
        const std::string path = hiveFile + ".lock";
        m_fd = ::open(path.c_str(),
                      O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = errno;
                return;
            }
        }
    }
    ~SaveLock() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    int error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

/// Keeps the damaged hive file whole beside it as "<hive file>.damaged" before a save
/// replaces it: a second name for the same file where the file system allows one (so a file
/// past the size limit is kept with what lies beyond it), else a copy of what was read.
bool keepDamagedCopy(const Hive& hive) {
    const std::string copy = hive.path + ".damaged";
    ::unlink(copy.c_str());
    if (::linkat(AT_FDCWD, hive.path.c_str(), AT_FDCWD, copy.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    detail::FileContent original = detail::readRegularFile(hive.path, g_maxHiveFileSize);
    return original.error == 0 && detail::writeFile(copy, original.bytes, 0600) == 0;
}

/// Writes the hive's copy to its file; the caller holds the save lock. A hive whose text
/// would pass the size limit is refused with kRegistryQuotaLimit. On failure the copy is read
/// anew from the file, so the change that could not be stored is gone from memory too.
Status save(Hive& hive) {
    std::optional<std::string> text = detail::serializeHive(*hive.root, g_maxHiveFileSize);
    Status status = kSuccess;
    if (!text) {
        status = kRegistryQuotaLimit;
    } else {
        if (hive.damaged && hive.stamp.exists && keepDamagedCopy(hive)) {
            hive.damaged = false;
        }
        common::WriteOptions options;
        options.newFileMode = 0600;
        common::WriteResult written = common::writeFileAtomically(hive.path, *text, options);
        if (written.ok()) {
            hive.damaged = false;
            // The file this process wrote, even if another one replaces it right after.
            hive.stamp = stampOf(written.written);
            return kSuccess;
        }
        status = statusOfErrno(written.error);
    }
    load(hive, Reading::Always);
    return status;
}

/// Makes one change to a hive: under the save lock, on a copy read anew from the file, saved
/// before the lock is released. So this change lands on what other processes stored before
/// it, and theirs are kept. `edit(root, &changed)` makes the change on the copy and says
/// whether it changed anything; its failure status is returned with nothing saved. Should the
/// memory run out on the way, the copy is dropped, to be read anew from the file by the next
/// call: the store never holds a change its file does not.
template <class Edit> Status change(Hive& hive, Edit&& edit) {
    SaveLock lock(hivePath(hive));
    if (lock.error() != 0) {
        return statusOfErrno(lock.error());
    }
    try {
        Key& root = load(hive, Reading::Always);
        // A hive file that is there but could not be read is never replaced by a copy that
        // lacks its keys: a pipe or device in its place is refused, a read error reported.
        if (hive.readError != 0) {
            return hive.readError == EINVAL ? kAccessDenied : statusOfErrno(hive.readError);
        }
        bool changed = false;
        Status status = edit(root, &changed);
        if (status != kSuccess) {
            if (changed) {
                load(hive, Reading::Always);
            }
            return status;
        }
        return changed ? save(hive) : kSuccess;
    } catch (...) {
        hive.root.reset();
        throw;
    }
}

/// Whether this process may replace the hive's file: its folder (or the nearest folder that
/// exists above it) is writable, and so is the file when it exists.
bool isWritable(const Hive& hive) {
    std::string folder = detail::parentFolder(hive.path);
    struct stat info {};
    while (::stat(folder.c_str(), &info) != 0) {
        std::string parent = detail::parentFolder(folder);
        if (parent == folder) {
            return false;
        }
        folder = parent;
    }
    if (!S_ISDIR(info.st_mode) || ::access(folder.c_str(), W_OK | X_OK) != 0) {
        return false;
    }
    if (::stat(hive.path.c_str(), &info) != 0) {
        return true;
    }
    return S_ISREG(info.st_mode) && ::access(hive.path.c_str(), W_OK) == 0;
}

Hive* predefinedHive(HKey handle) {
    for (Hive& hive : store().hives) {
        if (hive.handle == handle) {
            return &hive;
        }
    }
    return nullptr;
}

bool isPredefined(HKey handle) {
    return handle >= 0x80000000u && handle <= 0x800000FFu;
}

/// The open key behind a handle: a hive's root (all rights) or a key opened earlier.
/// kFileNotFound for the predefined handles that hold no hive.
Status resolveHandle(HKey handle, OpenKey* out) {
    if (Hive* hive = predefinedHive(handle)) {
        *out = OpenKey{hive, {}, kKeyAllAccess};
        return kSuccess;
    }
    if (isPredefined(handle)) {
        return kFileNotFound;
    }
    auto it = store().open.find(handle);
    if (it == store().open.end()) {
        return kInvalidHandle;
    }
    *out = it->second;
    return kSuccess;
}

/// The key a path names below a hive's root, or null when it is gone (another process may
/// have rewritten the file since the key was opened).
Key* findKey(Key& root, const std::vector<std::string>& path) {
    Key* key = &root;
    for (const std::string& name : path) {
        key = key->child(name);
        if (key == nullptr) {
            return nullptr;
        }
    }
    return key;
}

/// Splits "a\b\c" into its names; one trailing backslash is allowed.
Status splitPath(const std::string& subKey, std::vector<std::string>* names) {
    names->clear();
    std::string_view rest(subKey);
    if (!rest.empty() && rest.back() == '\\') {
        rest.remove_suffix(1);
    }
    while (!rest.empty() || !names->empty()) {
        std::size_t slash = rest.find('\\');
        std::string_view name = rest.substr(0, slash);
        if (!detail::isValidKeyName(name)) {
            return kInvalidParameter;
        }
        names->emplace_back(name);
        if (slash == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(slash + 1);
    }
    return kSuccess;
}

HKey newHandle(Hive* hive, std::vector<std::string> path, std::uint32_t access) {
    HKey handle = store().nextHandle++;
    store().open.emplace(handle, OpenKey{hive, std::move(path), access});
    return handle;
}

/// Resolves a handle for an operation that needs `right`.
Status openFor(HKey handle, std::uint32_t right, OpenKey* open) {
    if (Status status = resolveHandle(handle, open); status != kSuccess) {
        return status;
    }
    return (open->access & right) == right ? kSuccess : kAccessDenied;
}

/// Resolves a handle to its key in the hive's current copy, for reading.
Status keyFor(HKey handle, std::uint32_t right, OpenKey* open, Key** key) {
    if (Status status = openFor(handle, right, open); status != kSuccess) {
        return status;
    }
    *key = findKey(load(*open->hive), open->path);
    return *key ? kSuccess : kFileNotFound;
}

Status openOrCreate(HKey parent, const std::string& subKey, std::uint32_t access, HKey* result,
                    bool create, bool* created) {
    if (result == nullptr) {
        return kInvalidParameter;
    }
    OpenKey base;
    if (Status status = resolveHandle(parent, &base); status != kSuccess) {
        return status;
    }
    std::vector<std::string> names;
    if (Status status = splitPath(subKey, &names); status != kSuccess) {
        return status;
    }
    Hive& hive = *base.hive;
    if (findKey(load(hive), base.path) == nullptr) {
        return kFileNotFound;
    }
    if (base.path.size() + names.size() > detail::kMaxDepth) {
        return kInvalidParameter;
    }
    bool wantsWrite = (access & kWriteRights) != 0;
    if (wantsWrite && !isWritable(hive)) {
        return kAccessDenied;
    }
    // Walks down from the parent, making the missing keys when `make` is set.
    std::vector<std::string> path;
    auto walk = [&](Key& root, bool make, bool* madeAny) {
        path = base.path;
        Key* key = findKey(root, base.path);
        if (key == nullptr) {
            return kFileNotFound;
        }
        for (const std::string& name : names) {
            Key* next = key->child(name);
            if (next == nullptr) {
                if (!make) {
                    return kFileNotFound;
                }
                if (!*madeAny && (base.access & kKeyCreateSubKey) == 0) {
                    return kAccessDenied;
                }
                next = &key->addChild(name);
                *madeAny = true;
            }
            path.push_back(next->name());
            key = next;
        }
        return kSuccess;
    };
    bool madeAny = false;
    Status status = walk(load(hive), false, &madeAny);
    if (status == kFileNotFound && create) {
        status = change(hive, [&](Key& root, bool* changed) {
            Status walked = walk(root, true, changed);
            madeAny = *changed;
            return walked;
        });
    }
    if (status != kSuccess) {
        return status;
    }
    if (created != nullptr) {
        *created = madeAny;
    }
    *result = newHandle(&hive, std::move(path), access);
    return kSuccess;
}

} // namespace

Status openKey(HKey parent, const std::string& subKey, std::uint32_t access, HKey* result) {
    return openOrCreate(parent, subKey, access, result, false, nullptr);
}

Status createKey(HKey parent, const std::string& subKey, std::uint32_t access, HKey* result,
                 bool* created) {
    return openOrCreate(parent, subKey, access, result, true, created);
}

Status closeKey(HKey key) {
    if (predefinedHive(key) != nullptr) {
        return kSuccess;
    }
    return store().open.erase(key) == 1 ? kSuccess : kInvalidHandle;
}

Status queryValue(HKey key, const std::string& name, std::uint32_t* type, std::uint8_t* data,
                  std::uint32_t* size) {
    if (data != nullptr && size == nullptr) {
        return kInvalidParameter;
    }
    OpenKey open;
    Key* found = nullptr;
    if (Status status = keyFor(key, kKeyQueryValue, &open, &found); status != kSuccess) {
        return status;
    }
    const detail::Value* value = found->value(name);
    if (value == nullptr) {
        return kFileNotFound;
    }
    if (type != nullptr) {
        *type = value->type;
    }
    auto needed = static_cast<std::uint32_t>(value->data.size());
    if (data != nullptr) {
        if (*size < needed) {
            *size = needed;
            return kMoreData;
        }
        if (needed > 0) {
            std::memcpy(data, value->data.data(), needed);
        }
    }
    if (size != nullptr) {
        *size = needed;
    }
    return kSuccess;
}

Status setValue(HKey key, const std::string& name, std::uint32_t type, const std::uint8_t* data,
                std::uint32_t size) {
    if ((data == nullptr && size > 0) || !detail::isValidValueName(name)) {
        return kInvalidParameter;
    }
    OpenKey open;
    if (Status status = openFor(key, kKeySetValue, &open); status != kSuccess) {
        return status;
    }
    // Data that alone passes the limit is refused before it is copied.
    if (size > g_maxHiveFileSize) {
        return kRegistryQuotaLimit;
    }
    std::vector<std::uint8_t> bytes;
    if (size > 0) {
        bytes.assign(data, data + size);
    }
    return change(*open.hive, [&](Key& root, bool* changed) {
        Key* found = findKey(root, open.path);
        if (found == nullptr) {
            return kFileNotFound;
        }
        found->setValue(name, type, std::move(bytes));
        *changed = true;
        return kSuccess;
    });
}

Status setValues(HKey key, const std::vector<ValueToSet>& values) {
    OpenKey open;
    if (Status status = openFor(key, kKeySetValue, &open); status != kSuccess) {
        return status;
    }
    std::vector<std::vector<std::string>> paths;
    std::size_t size = 0;
    for (const ValueToSet& value : values) {
        if (!detail::isValidValueName(value.name)) {
            return kInvalidParameter;
        }
        std::vector<std::string> names;
        if (Status status = splitPath(value.subKey, &names); status != kSuccess) {
            return status;
        }
        std::vector<std::string>& path = paths.emplace_back(open.path);
        path.insert(path.end(), names.begin(), names.end());
        size += value.data.size();
    }
    // Data that alone passes the limit is refused before it is copied.
    if (size > kMaxHiveFileSize) {
        return kRegistryQuotaLimit;
    }
    return change(*open.hive, [&](Key& root, bool* changed) {
        std::vector<Key*> keys;
        for (const std::vector<std::string>& path : paths) {
            Key* found = findKey(root, path);
            if (found == nullptr) {
                return kFileNotFound;
            }
            keys.push_back(found);
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            *changed = true;
            keys[i]->setValue(values[i].name, values[i].type, values[i].data);
        }
        return kSuccess;
    });
}

Status enumKey(HKey key, std::uint32_t index, std::string* name) {
    if (name == nullptr) {
        return kInvalidParameter;
    }
    OpenKey open;
    Key* found = nullptr;
    if (Status status = keyFor(key, kKeyEnumerateSubKeys, &open, &found); status != kSuccess) {
        return status;
    }
    if (index >= found->children().size()) {
        return kNoMoreItems;
    }
    *name = found->children()[index]->name();
    return kSuccess;
}

Status enumValue(HKey key, std::uint32_t index, std::string* name, std::uint32_t* type,
                 std::vector<std::uint8_t>* data) {
    OpenKey open;
    Key* found = nullptr;
    if (Status status = keyFor(key, kKeyQueryValue, &open, &found); status != kSuccess) {
        return status;
    }
    if (index >= found->values().size()) {
        return kNoMoreItems;
    }
    const detail::Value& value = found->values()[index];
    if (name != nullptr) {
        *name = value.name;
    }
    if (type != nullptr) {
        *type = value.type;
    }
    if (data != nullptr) {
        *data = value.data;
    }
    return kSuccess;
}

Status deleteValue(HKey key, const std::string& name) {
    OpenKey open;
    if (Status status = openFor(key, kKeySetValue, &open); status != kSuccess) {
        return status;
    }
    return change(*open.hive, [&](Key& root, bool* changed) {
        Key* found = findKey(root, open.path);
        if (found == nullptr || !found->removeValue(name)) {
            return kFileNotFound;
        }
        *changed = true;
        return kSuccess;
    });
}

Status setString(HKey key, const std::string& name, const std::string& value) {
    std::vector<std::uint8_t> bytes(value.begin(), value.end());
    bytes.push_back(0);
    return setValue(key, name, kRegSz, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

namespace {

Status queryBytes(HKey key, const std::string& name, std::uint32_t* type,
                  std::vector<std::uint8_t>* bytes) {
    std::uint32_t size = 0;
    if (Status status = queryValue(key, name, type, nullptr, &size); status != kSuccess) {
        return status;
    }
    bytes->resize(size);
    Status status = queryValue(key, name, type, bytes->data(), &size);
    bytes->resize(size);
    return status;
}

} // namespace

Status queryString(HKey key, const std::string& name, std::string* value) {
    if (value == nullptr) {
        return kInvalidParameter;
    }
    std::uint32_t type = 0;
    std::vector<std::uint8_t> bytes;
    if (Status status = queryBytes(key, name, &type, &bytes); status != kSuccess) {
        return status;
    }
    if (type != kRegSz && type != kRegExpandSz) {
        return kUnsupportedType;
    }
    auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    value->assign(bytes.begin(), end);
    return kSuccess;
}

Status setDword(HKey key, const std::string& name, std::uint32_t value) {
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return setValue(key, name, kRegDword, bytes, 4);
}

Status queryDword(HKey key, const std::string& name, std::uint32_t* value) {
    if (value == nullptr) {
        return kInvalidParameter;
    }
    std::uint32_t type = 0;
    std::vector<std::uint8_t> bytes;
    if (Status status = queryBytes(key, name, &type, &bytes); status != kSuccess) {
        return status;
    }
    if (type != kRegDword || bytes.size() != 4) {
        return kUnsupportedType;
    }
    *value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
             (static_cast<std::uint32_t>(bytes[3]) << 24);
    return kSuccess;
}

std::string settingsRoot() {
    if (const char* root = std::getenv("DNMC_SETTINGS_ROOT"); root != nullptr && *root != '\0') {
        return root;
    }
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
        return std::string(config) + "/dunmarrow/registry";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        const passwd* entry = ::getpwuid(::getuid());
        home = entry != nullptr ? entry->pw_dir : "/";
    }
    return std::string(home) + "/.config/dunmarrow/registry";
}

void setMaxHiveFileSizeForTests(std::size_t bytes) {
    g_maxHiveFileSize = bytes == 0 ? kMaxHiveFileSize : bytes;
}

void resetForTests() {
    Store& s = store();
    for (Hive& hive : s.hives) {
        hive.root.reset();
        hive.path.clear();
        hive.stamp = {};
        hive.damaged = false;
        hive.readError = 0;
    }
    s.open.clear();
}

} // namespace settings
