// A private settings root for a test of code that uses the settings store: the store's hives
// and the desktop's data folder point into a fresh folder, the store forgets what it had read
// and takes its own size limit, and everything goes when the test is done.
#pragma once

#include "common/testing/tempfolder.h"
#include "settings/registry.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace settings::testing {

class SettingsRoot {
public:
    SettingsRoot() : m_folder("settings") {
        ::setenv("DNMC_SETTINGS_ROOT", registry().c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_folder / "data").c_str(), 1);
        settings::resetForTests();
        settings::setMaxHiveFileSizeForTests(0);
    }
    ~SettingsRoot() {
        settings::resetForTests();
        settings::setMaxHiveFileSizeForTests(0);
    }
    SettingsRoot(const SettingsRoot&) = delete;
    SettingsRoot& operator=(const SettingsRoot&) = delete;

    /// The test's own folder; the settings live in registry/ and data/ below it.
    const std::filesystem::path& folder() const { return m_folder.path(); }
    /// The folder of the hive files ($DNMC_SETTINGS_ROOT).
    std::filesystem::path registry() const { return m_folder / "registry"; }
    /// The file of a hive ("HKEY_CURRENT_USER").
    std::filesystem::path hiveFile(const char* hive) const {
        return registry() / (std::string(hive) + ".reg");
    }

private:
    common::testing::TempFolder m_folder;
};

} // namespace settings::testing
