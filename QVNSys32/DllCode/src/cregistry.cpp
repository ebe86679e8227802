/*
 * Reads registry values and walks keys, each by one full path text. Every public method splits its
 * path into a root name, key and value name and maps the root name through a fixed table. It then
 * opens the key read-only through an OpenKey guard, which closes the key on scope exit, and
 * queries the settings store. Single reads go through readValue with a fixed byte capacity. The
 * enumerations gather subkey names first, then recurse, appending each accepted value to
 * m_valueList, which only ClearValueList empties.
 */
#include "cregistry.h"

#include <algorithm>
#include <cstring>

#include "settings/registry.h"

namespace qvnsys {

namespace {

constexpr long kNoMoreItems = settings::kNoMoreItems;

// The match is exact and case-sensitive. An unknown name leaves *root untouched and returns false,
// so OpenKey fails without touching the store.
bool rootKeyFromName(const std::string& name, settings::HKey* root)
{
    static const struct {
        const char* name;
        settings::HKey key;
    } kRoots[] = {
        {"HKEY_CLASSES_ROOT", settings::HKEY_CLASSES_ROOT},
        {"HKEY_CURRENT_USER", settings::HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", settings::HKEY_LOCAL_MACHINE},
        {"HKEY_USERS", settings::HKEY_USERS},
        {"HKEY_PERFORMANCE_DATA", 0x80000004u},
        {"HKEY_CURRENT_CONFIG", settings::HKEY_CURRENT_CONFIG},
        {"HKEY_DYN_DATA", 0x80000006u},
    };
    for (const auto& r : kRoots) {
        if (name == r.name) {
            *root = r.key;
            return true;
        }
    }
    return false;
}

// An open read-only key, closed when it goes out of scope.
class OpenKey {
public:
    OpenKey(const std::string& rootName, const std::string& subKey)
    {
        settings::HKey root = 0;
        // m_ok is true only when the root name is known and the open succeeds, so the destructor
        // closes only keys that were really opened. Copying is deleted so each key is closed once.
        m_ok = rootKeyFromName(rootName, &root) &&
               settings::openKey(root, subKey, settings::kKeyRead, &m_key) == settings::kSuccess;
    }
    ~OpenKey()
    {
        if (m_ok)
            settings::closeKey(m_key);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    bool ok() const { return m_ok; }
    settings::HKey key() const { return m_key; }

private:
    settings::HKey m_key = 0;
    bool m_ok = false;
};

// Splits a key path into root name and key.
void splitKeyPath(const std::string& keyPath, std::string* root, std::string* key)
{
    // Text without a backslash is all root with an empty key, so "HKEY_USERS" opens the root
    // itself.
    const std::size_t first = keyPath.find('\\');
    *root = keyPath.substr(0, first);
    *key = first == std::string::npos ? "" : keyPath.substr(first + 1);
}

// Splits a value path into root name, key and value name; false without a backslash.
bool splitValuePath(const std::string& valuePath, std::string* root, std::string* key,
                    std::string* name)
{
    const std::size_t first = valuePath.find('\\');
    if (first == std::string::npos)
        return false;
    // The first backslash ends the root and the last begins the value name.
    // "HKEY_CURRENT_USER\A\B\V" gives key "A\B" and name "V"; "HKEY_CURRENT_USER\V" gives an empty
    // key.
    const std::size_t last = valuePath.rfind('\\');
    *root = valuePath.substr(0, first);
    *key = last == first ? "" : valuePath.substr(first + 1, last - first - 1);
    *name = valuePath.substr(last + 1);
    return true;
}

// Reads a value of at most `capacity` bytes; false when it cannot be read.
bool readValue(const std::string& valuePath, std::uint32_t capacity,
               std::vector<std::uint8_t>* data)
{
    std::string root, key, name;
    if (!splitValuePath(valuePath, &root, &key, &name))
        return false;
    OpenKey open(root, key);
    if (!open.ok())
        return false;
    data->assign(capacity, 0);
    std::uint32_t type = 0;
    std::uint32_t size = capacity;
    if (settings::queryValue(open.key(), name, &type, data->data(), &size) != settings::kSuccess)
        return false;
    // The store may report a size larger than the buffer. Clamping keeps the vector no larger than
    // the bytes that were allocated, so callers never read past them.
    data->resize(std::min(size, capacity));
    return true;
}

// The names of a key's subkeys in stored order; false when the key cannot be opened.
bool subkeyNames(const std::string& keyPath, std::vector<std::string>* names)
{
    std::string root, key;
    splitKeyPath(keyPath, &root, &key);
    OpenKey open(root, key);
    if (!open.ok())
        return false;
    for (std::uint32_t index = 0;; ++index) {
        std::string name;
        const settings::Status status = settings::enumKey(open.key(), index, &name);
        if (status == settings::kNoMoreItems)
            break;
        // Failing indexes and names of kBufferBytes or more are skipped without ending the loop;
        // only kNoMoreItems ends it.
        if (status == settings::kSuccess && name.size() < CRegistry::kBufferBytes)
            names->push_back(name);
    }
    return true;
}

}  // namespace

void CRegistry::GetStringValue(const std::string& valuePath, const std::string& defaultValue,
                               std::string& out) const
{
    out = defaultValue;
    std::vector<std::uint8_t> data;
    if (!readValue(valuePath, kBufferBytes, &data))
        return;
    // Data without a zero byte is taken whole.
    const auto zero = std::find(data.begin(), data.end(), std::uint8_t{0});
    out.assign(data.begin(), zero);
}

std::uint32_t CRegistry::GetDWordValue(const std::string& valuePath,
                                       std::uint32_t defaultValue) const
{
    std::vector<std::uint8_t> data;
    if (!readValue(valuePath, 4, &data))
        return defaultValue;
    // Starting from defaultValue's bytes means data shorter than four bytes overwrites only the
    // leading bytes. A 2-byte value keeps bytes 2 and 3 of defaultValue.
    std::uint8_t bytes[4];
    std::memcpy(bytes, &defaultValue, 4);
    std::memcpy(bytes, data.data(), data.size());
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return value;
}

std::size_t CRegistry::GetBinaryValue(const std::string& valuePath, std::uint8_t* buffer,
                                      std::size_t size) const
{
    std::vector<std::uint8_t> data;
    // Capacity is clamped to what the 32-bit size can carry. readValue never returns more than
    // capacity, so the copy stays within buffer.
    const auto capacity = static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX));
    if (!readValue(valuePath, capacity, &data))
        return 0;
    std::memcpy(buffer, data.data(), data.size());
    return data.size();
}

long CRegistry::EnumValues(const std::string& keyPath)
{
    std::string root, key;
    splitKeyPath(keyPath, &root, &key);
    OpenKey open(root, key);
    if (!open.ok())
        return -1;
    for (std::uint32_t index = 0;; ++index) {
        std::string name;
        std::uint32_t type = 0;
        std::vector<std::uint8_t> data;
        const settings::Status status = settings::enumValue(open.key(), index, &name, &type, &data);
        if (status == settings::kNoMoreItems)
            break;
        // A skipped entry does not stop the enumeration; the result is kNoMoreItems however many
        // entries were passed over.
        if (status != settings::kSuccess || name.size() >= kBufferBytes ||
            data.size() > kBufferBytes)
            continue;
        m_valueList.push_back({keyPath + "\\" + name, type});
    }
    return kNoMoreItems;
}

long CRegistry::EnumKeyTreeValues(const std::string& keyPath)
{
    std::vector<std::string> children;
    if (!subkeyNames(keyPath, &children))
        return -1;
    // Subkeys that fail to open are ignored by the recursion; only an unopenable starting key
    // gives -1.
    for (const std::string& child : children)
        EnumKeyTreeValues(keyPath + "\\" + child);
    EnumValues(keyPath);
    return kNoMoreItems;
}

long CRegistry::EnumSubkeyValues(const std::string& keyPath)
{
    std::vector<std::string> children;
    if (!subkeyNames(keyPath, &children))
        return -1;
    for (const std::string& child : children) {
        // Each child's own values come before its subtree, so parents precede children, unlike in
        // EnumKeyTreeValues.
        EnumValues(keyPath + "\\" + child);
        EnumSubkeyValues(keyPath + "\\" + child);
    }
    return kNoMoreItems;
}

}  // namespace qvnsys
