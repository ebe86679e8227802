// Registry reads of the support library, each by one full path text such as
// "HKEY_LOCAL_MACHINE\SOFTWARE\QVN\InstallDefaults\RegisteredUser", over the settings store.
//
// A key path is a root name, a backslash and the key below it; a value path adds a backslash
// and the value name (empty for the key's unnamed value). Root names compare exactly, case
// included. Every key is opened read-only and closed before the call returns. Nothing here
// reports an error: failures give the caller's default or collect nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvnsys {

/// One value found by an enumeration.
struct RegValueEntry {
    std::string fullPath;    ///< the key path as given, a backslash and the value name
    std::uint32_t type = 0;  ///< the value's registry type (1 REG_SZ, 4 REG_DWORD, ...)
};

class CRegistry {
public:
    /// Largest value name and value data the reads and enumerations take, in bytes.
    static constexpr std::uint32_t kBufferBytes = 2048;

    virtual ~CRegistry() = default;

    /// `out` becomes the value's bytes up to the first zero byte (never past the stored
    /// length), or `defaultValue` when the value is missing, its key cannot be opened, or its
    /// data is longer than kBufferBytes. The type is not checked.
    void GetStringValue(const std::string& valuePath, const std::string& defaultValue,
                        std::string& out) const;

    /// The value's first four bytes as a number, or `defaultValue` when it cannot be read.
    std::uint32_t GetDWordValue(const std::string& valuePath, std::uint32_t defaultValue) const;

    /// Copies the value's bytes into `buffer` of `size` bytes and returns how many were
    /// copied; 0 (buffer untouched) when the value cannot be read or is larger than `size`.
    std::size_t GetBinaryValue(const std::string& valuePath, std::uint8_t* buffer,
                               std::size_t size) const;

    /// Appends the key's values to m_valueList in stored order. -1 when the key cannot be
    /// opened, else 259 (no more items). Values whose name or data exceed kBufferBytes are
    /// passed over.
    long EnumValues(const std::string& keyPath);

    /// The values of the key and of every key below it: each subkey's whole subtree before
    /// the next subkey, the key's own values last.
    long EnumKeyTreeValues(const std::string& keyPath);

    /// The values of every key below the key (not its own): a key's values before those of
    /// its subkeys.
    long EnumSubkeyValues(const std::string& keyPath);

    /// Empties m_valueList. Enumerations only append.
    void ClearValueList() { m_valueList.clear(); }

    std::vector<RegValueEntry> m_valueList;
};

}  // namespace qvnsys
