// Where a file dialog starts: the user data folder at first, then the folder of the file the
// user chose last in that dialog.
#pragma once

#include <filesystem>
#include <string>

namespace dnmc {

class DialogFolder {
public:
    /// The folder to start in: the folder last chosen in, else `userDataFolder`.
    std::string startIn(const std::string& userDataFolder) const {
        return m_last.empty() ? userDataFolder : m_last;
    }
    /// Notes the file the user chose (an empty path, a cancel, notes nothing).
    void chose(const std::string& path) {
        const std::string folder = std::filesystem::path(path).parent_path().string();
        if (!folder.empty()) {
            m_last = folder;
        }
    }

private:
    std::string m_last;
};

} // namespace dnmc
