// The File menu's list of the last four cases, kept in the settings store between runs.
#pragma once

#include "dnmc/casecontext.h"

#include <array>
#include <string>

namespace dnmc {

using RecentFileItems = std::array<RecentFileItem, 4>;

/// The caption prefix of recent-file item `index` (0 to 3): "&1  " to "&4  ".
std::string RecentFilePrefix(int index);

/// The path a recent-file item stands for: its caption less the four-character prefix
/// ("ent Files" for the placeholder "Current Files").
std::string RecentFilePath(const std::string& caption);

/// Fills the recent-file items from "File1" to "File4" of the RecentFiles key, from the
/// top, up to the first value that is empty or "0"; the separator is shown with the first.
/// The items keep what they held below that. Nothing tests whether the cases still exist.
void LoadRecentFiles(RecentFileItems& items, bool& barVisible);

/// Writes the paths of the items back to "File1" onward, up to the first item that still
/// carries the placeholder; the values after it keep what the store holds.
void SaveRecentFiles(const RecentFileItems& items);

} // namespace dnmc
