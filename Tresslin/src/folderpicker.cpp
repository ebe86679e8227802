#include "folderpicker.h"

#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

namespace tresslin {

namespace fs = std::filesystem;

namespace {

// A chooser hands back what the user picked; only an existing folder, named by an absolute
// path that the caller can use as it stands, counts as a choice.
bool isRealFolder(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos || path.front() != '/') {
        return false;
    }
    std::error_code error;
    return fs::is_directory(path, error);
}

} // namespace

CFolderPicker::CFolderPicker(ui::UiServices& ui, const XdgEnvironment& env)
    : m_ui(ui), m_env(env) {}

std::optional<std::string> CFolderPicker::PickFolder(int csidl, const char* initialPath,
                                                     const char* title) {
    const std::optional<fs::path> root = specialFolderRoot(csidl, m_env);
    if (!root) {
        showMessage(kNoSpecialFolderMessage);
        return std::nullopt;
    }
    ui::FolderRequest request;
    request.title = title ? title : kDefaultTitle;
    request.root = root->string();
    request.initialFolder = initialPath ? initialPath : "";
    std::optional<std::string> chosen = m_ui.browseForFolder(request);
    if (!chosen || !isRealFolder(*chosen)) {
        return std::nullopt;
    }
    return chosen;
}

void CFolderPicker::showMessage(const char* text) {
    m_ui.messageBox({text, kMessageTitle, ui::Buttons::OK, ui::Icon::Exclamation});
}

std::int32_t browseInto(ui::UiServices& ui, const XdgEnvironment& env, int csidl, char* pathBuffer,
                        const char* initialPath, const char* title) noexcept {
    if (!pathBuffer) {
        return 0;
    }
    CFolderPicker picker(ui, env);
    try {
        const std::optional<std::string> path = picker.PickFolder(csidl, initialPath, title);
        if (!path || path->size() + 1 > kPathBufferSize) {
            return 0;
        }
        std::memcpy(pathBuffer, path->c_str(), path->size() + 1);
        return 1;
    } catch (const std::bad_alloc&) {
        try {
            picker.showMessage(kNoMemoryMessage);
        } catch (...) {
            // Nothing more to tell the caller than the 0 below.
        }
    } catch (...) {
        // No exception may cross into a C caller; a failed browse is a 0.
    }
    return 0;
}

} // namespace tresslin
