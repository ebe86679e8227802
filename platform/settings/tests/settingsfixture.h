// A fresh settings root for each test: DNMC_SETTINGS_ROOT and XDG_DATA_HOME point into a new
// private folder, the store forgets what it had cached, and everything is removed afterwards.
#pragma once

#include "settings/registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::path base = std::filesystem::temp_directory_path();
        if (const char* tmp = std::getenv("DNMC_TEST_TMP"); tmp != nullptr && *tmp != '\0') {
            base = tmp;
            std::filesystem::create_directories(base);
        }
        std::string pattern = (base / "settings-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(::mkdtemp(buffer.data()), nullptr);
        m_folder = buffer.data();
        m_root = m_folder + "/registry";
        ::setenv("DNMC_SETTINGS_ROOT", m_root.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_folder + "/data").c_str(), 1);
        settings::resetForTests();
    }

    void TearDown() override {
        settings::resetForTests();
        std::error_code ignored;
        std::filesystem::permissions(m_root, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string hiveFile(const char* hive) const { return m_root + "/" + hive + ".reg"; }

    static std::string readText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static void writeText(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string m_folder;
    std::string m_root;
};
