// The UI-services interface: everything a window asks of the desktop besides its own widgets.
//
// Two implementations: QtUiServices for the running program and ScriptedUiServices for tests,
// which records every request and answers from queues a test fills. Windows and libraries hold
// a UiServices& and never call a message box, file dialog, timer or help viewer directly, so a
// headless test drives the same code path as a user.
//
// Strings are UTF-8. Everything runs on the one UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ui {

/// Button sets of a message box, with the platform's numbers.
enum class Buttons { OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4,
                     RetryCancel = 5 };

/// Icons of a message box, with the platform's numbers.
enum class Icon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };

/// The button a user chose, with the platform's numbers.
enum class Answer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

/// A message box request.
struct MessageBox {
    std::string text;
    std::string title;
    Buttons buttons = Buttons::OK;
    Icon icon = Icon::None;
};

/// Request of a folder chooser.
struct FolderRequest {
    std::string title;          ///< text shown above the tree
    std::string root;           ///< folder the chooser cannot leave; empty for the whole tree
    std::string initialFolder;  ///< folder preselected when the chooser opens; may be empty
};

class UiServices {
public:
    virtual ~UiServices() = default;

    /// Shows a modal message box and returns the chosen button.
    virtual Answer messageBox(const MessageBox& box) = 0;

    /// The system beep.
    virtual void beep() = 0;

    /// Shows a modal folder chooser; the chosen folder, or nothing when cancelled.
    virtual std::optional<std::string> browseForFolder(const FolderRequest& request) = 0;

    /// Opens a document path or a web address with the desktop's handler (an argument vector,
    /// never a shell line). False when no handler could be started.
    virtual bool openDocument(const std::string& pathOrUrl) = 0;
};

}  // namespace ui
