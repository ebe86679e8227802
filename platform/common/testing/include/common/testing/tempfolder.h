// Folders for the files of a test: a fresh folder of its own below $DNMC_TEST_TMP (which ctest
// sets to build/test-tmp), removed with everything in it when the test is done.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace common::testing {

/// The folder below which tests keep their files: $DNMC_TEST_TMP (made when missing), else the
/// system's temporary folder.
inline std::filesystem::path testFilesRoot() {
    const char* tmp = std::getenv("DNMC_TEST_TMP");
    if (tmp == nullptr || *tmp == '\0')
        return std::filesystem::temp_directory_path();
    std::filesystem::create_directories(tmp);
    return tmp;
}

/// The folder `relative` below testFilesRoot(), emptied first (or made): for a test whose
/// files stay after it to be looked at.
inline std::filesystem::path freshFolder(const std::filesystem::path& relative) {
    const std::filesystem::path folder = testFilesRoot() / relative;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

/// The whole content of a file ("" when it cannot be read).
inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Writes a file with exactly `text`, making its folders first.
inline void writeText(const std::filesystem::path& path, std::string_view text) {
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

/// A fresh folder of its own below testFilesRoot(), its name starting with `stem`. It goes
/// with everything in it when the object goes, parts a test made read-only included.
class TempFolder {
public:
    explicit TempFolder(std::string_view stem = "test") {
        std::string pattern = (testFilesRoot() / (std::string(stem) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a test folder " + pattern);
        m_path = std::filesystem::canonical(pattern);
    }
    ~TempFolder() {
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(m_path, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const {
        return m_path / relative;
    }

    /// Makes the folder `relative` (with its parents) and gives its full path.
    std::filesystem::path folder(const std::filesystem::path& relative) const {
        std::filesystem::create_directories(m_path / relative);
        return m_path / relative;
    }

    /// Writes the file `relative` with `text` and gives its full path.
    std::filesystem::path file(const std::filesystem::path& relative, std::string_view text) const {
        writeText(m_path / relative, text);
        return m_path / relative;
    }

private:
    std::filesystem::path m_path;
};

} // namespace common::testing
