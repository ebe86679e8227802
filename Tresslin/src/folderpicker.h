// The folder picker behind both exports, written against the UI services so that tests
// drive it with a scripted chooser and the library with the desktop's.
#pragma once

#include "specialfolders.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tresslin/tresslin.h>
#include <uiservices/uiservices.h>

namespace tresslin {

/// Bytes of the caller's path buffer, the terminating NUL byte included.
inline constexpr std::size_t kPathBufferSize = TRESSLIN_PATH_BUFFER_SIZE;

inline constexpr char kDefaultTitle[] = "Choose a Path";
/// Title of the library's message boxes: the library's name.
inline constexpr char kMessageTitle[] = "Tresslin";
inline constexpr char kNoMemoryMessage[] = "Could not allocate necessary memory";
inline constexpr char kNoSpecialFolderMessage[] = "Could not retrieve special folder location";

/// One browse: shows the chooser through the UI services and gives the chosen folder.
class CFolderPicker {
public:
    /// ui and env must outlive the picker.
    CFolderPicker(ui::UiServices& ui, const XdgEnvironment& env);

    /// Shows the chooser over the tree below the special folder csidl (see specialFolderRoot),
    /// titled title or "Choose a Path" when title is null, with initialPath selected when it
    /// is not null. The chosen folder's absolute path; nothing when the user cancels or the
    /// choice is not an existing folder. An unknown or missing special folder shows
    /// "Could not retrieve special folder location" and gives nothing.
    std::optional<std::string> PickFolder(int csidl, const char* initialPath, const char* title);

    /// Shows text in the library's message box: OK button, exclamation icon.
    void showMessage(const char* text);

private:
    ui::UiServices& m_ui;
    const XdgEnvironment& m_env;
};

/// The work of both exports once the UI services are at hand: runs PickFolder and copies the
/// chosen path with its NUL byte into pathBuffer (kPathBufferSize bytes). 1 when it was
/// copied; 0 otherwise (cancel, no folder, a path too long for the buffer, a null buffer,
/// any failure), with pathBuffer untouched. A failed allocation shows "Could not allocate
/// necessary memory". Throws nothing.
std::int32_t browseInto(ui::UiServices& ui, const XdgEnvironment& env, int csidl, char* pathBuffer,
                        const char* initialPath, const char* title) noexcept;

} // namespace tresslin
