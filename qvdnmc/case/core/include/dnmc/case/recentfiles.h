// The File menu's list of the four case files opened or saved last, most recent first: the
// captions of the items mnuFileCurrentFiles(0 to 3), how a case is put at the top, and how the
// list is read from and written to the settings store between runs.
#pragma once

#include "dnmc/case/settingsstore.h"

#include <array>
#include <string>
#include <vector>

namespace dnmc {

/// The caption of an unused item; it stays hidden.
inline constexpr const char* kRecentPlaceholder = "Current Files";

/// One item of the File menu's recent-file list, as the menu shows it.
struct RecentFileItem {
    /// "&1  " to "&4  " and the path, or the placeholder "Current Files".
    std::string Caption = kRecentPlaceholder;
    bool Visible = false;
};

using RecentFileItems = std::array<RecentFileItem, 4>;

/// The caption prefix of recent-file item `index` (0 to 3): "&1  " to "&4  ".
std::string RecentFilePrefix(int index);

/// The path an item stands for: its caption without the "&1  " prefix; "" for an unused item.
std::string RecentFilePath(const RecentFileItem& item);

/// Whether two paths name the same file: equal once ".", "..", repeated separators and
/// symbolic links are resolved (as far as the path exists). Letter case counts, as it does on
/// this system's file systems. Never fails; an empty path is the same only as an empty one.
bool SameFile(const std::string& a, const std::string& b);

/// Puts `path` at the top of the list: a path already listed moves up (the items above it move
/// down one place, those below it stay), a new one pushes the others down and the fourth drops
/// out. Items are renumbered "&1  " to "&4  " and shown, and so is the separator. Nothing
/// changes when `path` is the file of the first item. Returns whether anything changed. A
/// failure (the memory running out) leaves the list as it was.
bool PutOnTopOfRecentFiles(RecentFileItems& items, bool& barVisible, const std::string& path);

/// Fills the recent-file items from "File1" to "File4" of the RecentFiles key, from the
/// top, up to the first value that is empty or "0"; the separator is shown with the first.
/// The items keep what they held below that. Nothing tests whether the cases still exist.
void LoadRecentFiles(RecentFileItems& items, bool& barVisible);

/// The settings that store the items' paths, "File1" onward, up to the first unused item: the
/// values after it keep what the store holds. The shut-down writes them with the window's
/// placement, all at once (PutRegSettings).
std::vector<RegSetting> RecentFilesSettings(const RecentFileItems& items);

} // namespace dnmc
