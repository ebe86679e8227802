// The settings store: our stand-in for the registry.
//
// Calls are shaped like the registry functions the program and the support library make
// (open, create, query, set, enumerate, close) and return the registry's status codes, so the
// code above keeps its own checks. Hives live as text files in the registry's export format
// under one root folder; see settingsRoot().
//
// Threading: none; everything runs on the one UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace settings {

/// Status codes, the registry's own numbers.
enum Status : std::int32_t {
    kSuccess = 0,
    kFileNotFound = 2,  ///< key or value absent
    kAccessDenied = 5,  ///< a key opened read-only was written, or the hive file is not writable
    kInvalidHandle = 6, ///< the handle is not an open key
    kWriteFault = 29,   ///< the hive file could not be written for another reason
    kInvalidParameter = 87,    ///< bad argument (a null out pointer, a name a key cannot have)
    kDiskFull = 112,           ///< no room left to write the hive file
    kMoreData = 234,           ///< the caller's buffer is too small; the needed size is reported
    kNoMoreItems = 259,        ///< enumeration index past the last item
    kRegistryQuotaLimit = 613, ///< the hive file would grow past the size the store reads
    kUnsupportedType = 1630,   ///< queryString/queryDword found a value of another type
};

/// Value types, the registry's own numbers.
enum ValueType : std::uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiSz = 7,
};

/// A key handle: a predefined hive or a key opened by openKey/createKey.
using HKey = std::uintptr_t;

// Predefined hive handles (the registry's own values). Only these three are stored; any other
// predefined handle opens nothing and returns kFileNotFound.
inline constexpr HKey HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKey HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKey HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKey HKEY_USERS = 0x80000003u;
inline constexpr HKey HKEY_CURRENT_CONFIG = 0x80000005u;

/// Access rights. Read-only opens (kKeyRead) never write the hive file.
enum Access : std::uint32_t {
    kKeyQueryValue = 0x0001,
    kKeySetValue = 0x0002,
    kKeyCreateSubKey = 0x0004,
    kKeyEnumerateSubKeys = 0x0008,
    kKeyNotify = 0x0010,
    kKeyCreateLink = 0x0020,
    kKeyRead = kKeyQueryValue | kKeyEnumerateSubKeys | kKeyNotify,
    kKeyWrite = kKeySetValue | kKeyCreateSubKey,
    kKeyAllAccess = 0x3F,
};

/// Opens an existing key below `parent` (a hive or an open key). Key paths use backslashes
/// and compare without regard to case, as the registry's do; one trailing backslash is
/// ignored, an empty name between two is kInvalidParameter. An empty subkey opens `parent`
/// itself anew. Returns kFileNotFound when the key is missing, kInvalidHandle for a parent
/// that is not open, and kAccessDenied when write rights are asked of a hive whose file or
/// folder may not be written (a read-only open of the same key succeeds). Never writes.
Status openKey(HKey parent, const std::string& subKey, std::uint32_t access, HKey* result);

/// Opens a key, creating it and every missing level first. `created` (may be null) tells
/// whether the key was new. When a key was created the hive file is written before the call
/// returns; if that write fails nothing is created and its status (kAccessDenied, kDiskFull,
/// kWriteFault, kRegistryQuotaLimit) is returned. Key names are 1 to 255 characters without line
/// breaks.
Status createKey(HKey parent, const std::string& subKey, std::uint32_t access, HKey* result,
                 bool* created = nullptr);

/// Closes a handle from openKey/createKey; closing a hive handle is a no-op success.
Status closeKey(HKey key);

/// Reads a value. `name` empty addresses the key's unnamed (default) value.
/// With `data` null, reports the type and the size in `*size` only. With a buffer of
/// `*size` bytes that is too small, returns kMoreData and the needed size in `*size`.
/// A string is returned with its terminating zero, as the registry stores it.
Status queryValue(HKey key, const std::string& name, std::uint32_t* type, std::uint8_t* data,
                  std::uint32_t* size);

/// Writes a value of the given type; a string's data includes its terminating zero.
/// The hive file is rewritten atomically before the call returns. Needs kKeySetValue on the
/// handle (else kAccessDenied). A failed write changes nothing and returns its status;
/// kRegistryQuotaLimit when the hive file would grow past 64 MiB, the most the store reads.
Status setValue(HKey key, const std::string& name, std::uint32_t type, const std::uint8_t* data,
                std::uint32_t size);

/// One value of a setValues call: the key it goes in, as a path below the call's key (empty:
/// that key itself), its name, its type and its data (a string's with its terminating zero).
struct ValueToSet {
    std::string subKey;
    std::string name;
    std::uint32_t type = kRegSz;
    std::vector<std::uint8_t> data;
};

/// Writes several values, in keys below `key` that exist, in one change of the hive: its file
/// is rewritten once, with every value or with none. Later values of the same key and name
/// take the place of earlier ones. Needs kKeySetValue on the handle; kFileNotFound when one of
/// the keys is missing, kInvalidParameter for a name a key or value cannot have, each with
/// nothing written; a failed write as setValue's. Memory running out passes as
/// std::bad_alloc, and the store then holds what the file holds, as after any failure.
Status setValues(HKey key, const std::vector<ValueToSet>& values);

/// The name of the index-th subkey (0-based, in the hive's stored order), or kNoMoreItems.
/// Needs kKeyEnumerateSubKeys on the handle.
Status enumKey(HKey key, std::uint32_t index, std::string* name);

/// The name, type and data of the index-th value (0-based, in stored order), or kNoMoreItems.
/// Any out pointer may be null. Needs kKeyQueryValue on the handle.
Status enumValue(HKey key, std::uint32_t index, std::string* name, std::uint32_t* type,
                 std::vector<std::uint8_t>* data);

/// Deletes a value; kFileNotFound when absent.
Status deleteValue(HKey key, const std::string& name);

// Convenience forms for string and DWORD values over the calls above.

/// Writes a REG_SZ: the text and its terminating zero.
Status setString(HKey key, const std::string& name, const std::string& value);
/// Reads a REG_SZ or REG_EXPAND_SZ as the text up to its first zero byte (all of it when it
/// has none). kUnsupportedType for a value of another type; `value` is changed only on
/// success.
Status queryString(HKey key, const std::string& name, std::string* value);
/// Writes a REG_DWORD.
Status setDword(HKey key, const std::string& name, std::uint32_t value);
/// Reads a REG_DWORD of 4 bytes; kUnsupportedType for anything else.
Status queryDword(HKey key, const std::string& name, std::uint32_t* value);

/// The folder that holds the hive files: $DNMC_SETTINGS_ROOT when set (every test sets it),
/// else $XDG_CONFIG_HOME/dunmarrow/registry, else ~/.config/dunmarrow/registry. Each hive is
/// the file <hive name>.reg in it, such as HKEY_CURRENT_USER.reg; the folder is made (mode
/// 0700) by the first write.
///
/// Several processes may use one root at once. A hive file changed by another process is read
/// anew by the next call. Every change (a value set or deleted, a key created) is made under
/// an advisory lock on <hive name>.reg.lock, on the hive as its file holds it at that moment,
/// and written before the lock is released: two programs that change different values both
/// keep them. A symbolic link in a hive's place is followed and kept.
///
/// Hive files are taken as hostile. One that is not a regular file (a folder, a named pipe, a
/// device) reads as empty, and write rights on it are refused, without waiting. A damaged
/// one is read as far as it is sound, and of one larger than 64 MiB only the first 64 MiB are
/// read: the rest counts as damage. Before the first write replaces a damaged file, it is
/// kept whole beside it as <hive name>.reg.damaged.
std::string settingsRoot();

/// Forgets every cached hive and open handle, so the next call reads the files anew.
/// Tests call it after moving the root.
void resetForTests();

/// The most the store reads of a hive file, and the largest file a write may make.
inline constexpr std::size_t kMaxHiveFileSize = std::size_t{64} << 20;

/// Makes `bytes` the store's limit in place of kMaxHiveFileSize (0 puts that back), so that a
/// test reaches the limit with small texts; every read, write and check uses it.
void setMaxHiveFileSizeForTests(std::size_t bytes);

} // namespace settings
