// A fresh settings store for each test (settings::testing::SettingsRoot), a folder for its files,
// and short helpers to fill the store.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "settings/testing/settingsroot.h"
#include "settings/registry.h"
#include "testsupport.h"

namespace qvnsys {

// Each test gets a new settings store and then a folder of its own; TearDown releases them in
// reverse order.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_settings = std::make_unique<settings::testing::SettingsRoot>();
        m_dir = std::make_unique<TempDir>("files");
    }
    void TearDown() override
    {
        m_dir.reset();
        m_settings.reset();
    }

    static settings::HKey hive(const std::string& path, std::string* rest)
    {
        // Splits at the first backslash: "HKEY_LOCAL_MACHINE\SOFTWARE\QVN" gives the root
        // "HKEY_LOCAL_MACHINE" and the rest "SOFTWARE\QVN", and a path with no backslash leaves
        // the rest empty.
        const std::size_t slash = path.find('\\');
        const std::string root = path.substr(0, slash);
        *rest = slash == std::string::npos ? "" : path.substr(slash + 1);
        if (root == "HKEY_CURRENT_USER")
            return settings::HKEY_CURRENT_USER;
        if (root == "HKEY_CLASSES_ROOT")
            return settings::HKEY_CLASSES_ROOT;
        // Every root name other than the two above, unknown ones included, maps to
        // HKEY_LOCAL_MACHINE.
        return settings::HKEY_LOCAL_MACHINE;
    }

    /// Sets the value `name` of the key at the full key path, creating the key.
    static void setValue(const std::string& keyPath, const std::string& name, std::uint32_t type,
                         const std::string& bytes)
    {
        std::string rest;
        const settings::HKey root = hive(keyPath, &rest);
        settings::HKey key = 0;
        // ASSERT in this void helper returns only from the helper, not from the calling test.
        ASSERT_EQ(settings::createKey(root, rest, settings::kKeyAllAccess, &key),
                  settings::kSuccess)
            << keyPath;
        ASSERT_EQ(settings::setValue(key, name, type,
                                     reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     static_cast<std::uint32_t>(bytes.size())),
                  settings::kSuccess);
        settings::closeKey(key);
    }

    static void setString(const std::string& keyPath, const std::string& name,
                          const std::string& value)
    {
        // The string is stored with its terminating NUL, which is counted in the size.
        setValue(keyPath, name, settings::kRegSz, value + std::string(1, '\0'));
    }

    static void setDword(const std::string& keyPath, const std::string& name, std::uint32_t value)
    {
        // The value is stored as its four bytes in host byte order.
        setValue(keyPath, name, settings::kRegDword,
                 std::string(reinterpret_cast<const char*>(&value), 4));
    }

    std::unique_ptr<settings::testing::SettingsRoot> m_settings;
    /// A folder for the test's own files.
    std::unique_ptr<TempDir> m_dir;
};

}  // namespace qvnsys
