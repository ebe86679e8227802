// Scratch folders for the tests: a fresh folder below $DNMC_TEST_TMP, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace tresslin::test {

class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = std::getenv("DNMC_TEST_TMP");
        std::filesystem::path parent = (base && *base) ? base : "/tmp";
        std::filesystem::create_directories(parent);
        std::string pattern = (parent / "tresslin-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("cannot make a scratch folder below " + parent.string());
        }
        m_path = std::filesystem::canonical(pattern);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    /// Makes the folder relative (with its parents) and gives its full path.
    std::filesystem::path folder(const std::filesystem::path& relative) const {
        std::filesystem::create_directories(m_path / relative);
        return m_path / relative;
    }

    /// Writes a file relative with the given text and gives its full path.
    std::filesystem::path file(const std::filesystem::path& relative,
                               const std::string& text) const {
        std::filesystem::create_directories((m_path / relative).parent_path());
        std::ofstream(m_path / relative) << text;
        return m_path / relative;
    }

    /// Makes a folder whose absolute path is exactly length bytes long, from nested
    /// folders of at most 200-byte names.
    std::string folderOfLength(std::size_t length) const {
        std::string path = m_path.string();
        while (path.size() < length) {
            const std::size_t nameLength = std::min<std::size_t>(200, length - path.size() - 1);
            // A one-byte remainder cannot hold "/" and a name: lengthen this step instead.
            const std::size_t rest = length - path.size() - 1 - nameLength;
            path += "/" + std::string(rest == 1 ? nameLength - 1 : nameLength, 'f');
        }
        std::filesystem::create_directories(path);
        return path;
    }

private:
    std::filesystem::path m_path;
};

} // namespace tresslin::test
