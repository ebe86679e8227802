// Whole-file reads and atomic whole-file writes for the settings store and the desktop
// registration.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace settings::detail {

/// Creates a folder and every missing level above it, new levels with mode 0700.
/// Returns 0 or the errno of the level that could not be made.
int makeFolders(const std::string& folder);

/// Replaces `path` with `content`: a temporary file of an unpredictable name in the same
/// folder, written, flushed to disk, given `mode`, then renamed over the target, so a reader
/// sees the old file or the new one and a failed write leaves the old file whole. Creates the
/// folder when it is missing. Returns 0 or the errno of the step that failed.
int writeFileAtomically(const std::string& path, const std::string& content, unsigned mode);

/// The first `limit` bytes of a file; nothing when it cannot be opened.
std::optional<std::string> readFile(const std::string& path, std::size_t limit);

/// The folder part of a path ("." when it has none).
std::string parentFolder(const std::string& path);

} // namespace settings::detail
