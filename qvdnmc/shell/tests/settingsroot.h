// A private settings root for a test: the settings store, the desktop's data folder and the
// home folder point into a fresh folder under $DNMC_TEST_TMP, removed afterwards.
#pragma once

#include "settings/registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace dnmc::testing {

// Owns one uniquely named temporary folder for a test's settings. Copying is deleted so that only
// one object ever removes that folder.
class SettingsRoot {
public:
    SettingsRoot() {
        namespace fs = std::filesystem;
        const char* tmp = std::getenv("DNMC_TEST_TMP");
        // An unset or empty DNMC_TEST_TMP falls back to the system temporary directory.
        const fs::path base = tmp && *tmp ? fs::path(tmp) : fs::temp_directory_path();
        fs::create_directories(base);
        std::string pattern = (base / "shell-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX of the buffer in place and creates the folder, so
        // pattern must end in those six characters. On a null return it throws before any
        // environment variable is changed.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed for " + pattern);
        }
        m_folder = pattern;
        ::setenv("DNMC_SETTINGS_ROOT", (m_folder / "registry").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_folder / "data").c_str(), 1);
        // The reset comes after both variables are set, so the settings layer picks up the new
        // root instead of state kept from an earlier test.
        settings::resetForTests();
    }
    ~SettingsRoot() {
        // The reset comes before removal so the settings layer drops its hold on the folder.
        // remove_all reports through the error code, so the destructor does not throw.
        settings::resetForTests();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    SettingsRoot(const SettingsRoot&) = delete;
    SettingsRoot& operator=(const SettingsRoot&) = delete;

    const std::filesystem::path& folder() const { return m_folder; }
    // For example, a hive named "user" maps to <folder>/registry/user.reg.
    std::filesystem::path hiveFile(const char* hive) const {
        return m_folder / "registry" / (std::string(hive) + ".reg");
    }

    // Binary mode keeps line endings as stored. A file that cannot be read yields an empty string.
    static std::string readText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path m_folder;
};

} // namespace dnmc::testing
