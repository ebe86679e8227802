#include "dnmc/recentfiles.h"

#include "dnmc/settingsstore.h"

namespace dnmc {

namespace {
const char* const kPlaceholderPath = "ent Files"; // "Current Files" less its first four
}

std::string RecentFilePrefix(int index) {
    return "&" + std::to_string(index + 1) + "  ";
}

std::string RecentFilePath(const std::string& caption) {
    return caption.size() > 4 ? caption.substr(4) : std::string();
}

void LoadRecentFiles(RecentFileItems& items, bool& barVisible) {
    std::string files[4];
    for (int n = 0; n < 4; ++n) {
        RegValue value;
        GetRegSetting(settings::HKEY_CURRENT_USER, kRecentFilesKey, "File" + std::to_string(n + 1),
                      value);
        files[n] = RegText(value);
    }
    for (int n = 0; n < 4; ++n) {
        if (files[n].empty() || files[n] == "0") {
            break;
        }
        items[n].Caption = RecentFilePrefix(n) + files[n];
        items[n].Visible = true;
        if (n == 0) {
            barVisible = true;
        }
    }
}

void SaveRecentFiles(const RecentFileItems& items) {
    for (int n = 0; n < 4; ++n) {
        const std::string path = RecentFilePath(items[n].Caption);
        if (path == kPlaceholderPath) {
            break;
        }
        PutRegSetting(settings::HKEY_CURRENT_USER, kRecentFilesKey, "File" + std::to_string(n + 1),
                      path, settings::kRegSz);
    }
}

} // namespace dnmc
