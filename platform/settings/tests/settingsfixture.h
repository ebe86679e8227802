// A fresh settings root for each test (settings::testing::SettingsRoot), with its folders as
// texts and short helpers for the hive files.
#pragma once

#include "settings/testing/settingsroot.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_settings = std::make_unique<settings::testing::SettingsRoot>();
        m_folder = m_settings->folder().string();
        m_root = m_settings->registry().string();
    }
    void TearDown() override { m_settings.reset(); }

    std::string hiveFile(const char* hive) const { return m_settings->hiveFile(hive).string(); }

    static std::string readText(const std::string& path) { return common::testing::readText(path); }
    static void writeText(const std::string& path, const std::string& text) {
        common::testing::writeText(path, text);
    }

    std::unique_ptr<settings::testing::SettingsRoot> m_settings;
    std::string m_folder;
    std::string m_root;
};
