#include "dnmc/case/recentfiles.h"

#include "dnmc/case/settingsstore.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

namespace dnmc {

namespace {

constexpr std::size_t kPrefixLength = 4; // "&1  "

std::filesystem::path resolved(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    if (ec) {
        p = fs::absolute(fs::path(path), ec);
        if (ec)
            p = fs::path(path);
    }
    return p.lexically_normal();
}

std::string fileValueName(int index) {
    return "File" + std::to_string(index + 1);
}

} // namespace

std::string RecentFilePrefix(int index) {
    return "&" + std::to_string(index + 1) + "  ";
}

std::string RecentFilePath(const RecentFileItem& item) {
    if (item.Caption == kRecentPlaceholder || item.Caption.size() <= kPrefixLength)
        return {};
    return item.Caption.substr(kPrefixLength);
}

bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return a.empty() && b.empty();
    if (a == b)
        return true;
    return resolved(a) == resolved(b);
}

bool PutOnTopOfRecentFiles(RecentFileItems& items, bool& barVisible, const std::string& path) {
    std::vector<std::string> listed;
    for (const RecentFileItem& item : items) {
        std::string p = RecentFilePath(item);
        if (!p.empty())
            listed.push_back(std::move(p));
    }
    if (!listed.empty() && SameFile(listed.front(), path))
        return false;
    // The new order: the path, then every earlier entry that is not the same file. Removing
    // the path where it stood moves the entries above it down one place and keeps those
    // below it where they were.
    std::vector<std::string> order{path};
    for (std::string& p : listed) {
        if (!SameFile(p, path))
            order.push_back(std::move(p));
    }
    // Made aside and moved in, so that the list is the old one or the new one, whatever fails.
    RecentFileItems updated;
    for (std::size_t i = 0; i < std::min(updated.size(), order.size()); ++i) {
        updated[i].Caption = RecentFilePrefix(static_cast<int>(i)) + order[i];
        updated[i].Visible = true;
    }
    items = std::move(updated);
    barVisible = true;
    return true;
}

void LoadRecentFiles(RecentFileItems& items, bool& barVisible) {
    std::string files[4];
    for (int n = 0; n < 4; ++n) {
        RegValue value;
        GetRegSetting(settings::HKEY_CURRENT_USER, kRecentFilesKey, fileValueName(n), value);
        files[n] = RegText(value);
    }
    for (int n = 0; n < 4; ++n) {
        if (files[n].empty() || files[n] == "0")
            break;
        items[n].Caption = RecentFilePrefix(n) + files[n];
        items[n].Visible = true;
        if (n == 0)
            barVisible = true;
    }
}

std::vector<RegSetting> RecentFilesSettings(const RecentFileItems& items) {
    std::vector<RegSetting> values;
    for (int n = 0; n < 4; ++n) {
        std::string path = RecentFilePath(items[n]);
        if (path.empty())
            break;
        values.push_back({kRecentFilesKey, fileValueName(n), std::move(path)});
    }
    return values;
}

} // namespace dnmc
