// The UI services of the running program, on Qt Widgets and the Linux desktop.
//
// Message boxes are QMessageBox; the open, save and folder dialogs are Qt's own file dialog
// (the same on every desktop and under the offscreen platform, and able to keep a folder
// chooser inside its root); timers run on the real clock; keystrokes are posted to the focus
// widget; help is shown in the program's own help windows; documents and web addresses are
// opened with xdg-open, started with an argument vector and never through a shell.
//
// Needs a QApplication on the calling thread.
#pragma once

#include "uiservices/uiservices.h"

#include <chrono>
#include <map>
#include <memory>

class QWidget;
class QTimer;

namespace ui {

class HelpViewer;

class QtUiServices : public UiServices {
public:
    /// `owner` (may be null) becomes the parent of the modal dialogs.
    explicit QtUiServices(QWidget* owner = nullptr);
    ~QtUiServices() override;

    void setOwner(QWidget* owner) { m_owner = owner; }
    /// Folders where a help file named without a folder is looked for, in order; by default
    /// the program's own folder.
    void setHelpFolders(std::vector<std::string> folders);

    Answer messageBox(const MessageBox& box) override;
    void beep() override;
    std::optional<std::string> browseForFolder(const FolderRequest& request) override;
    /// A local document must exist. On failure the user is told why in one message box (as
    /// a desktop's shell does); the caller need add none of its own.
    bool openDocument(const std::string& pathOrUrl) override;
    std::string fileDialog(const FileDialogRequest& request) override;
    TimerId startTimer(int intervalMs, std::function<void()> callback) override;
    void cancelTimer(TimerId id) override;
    void sendKeys(const std::string& keys) override;
    bool showHelp(const HelpRequest& request) override;
    /// The desktop's handler of web addresses (xdg-mime's default for https, then http, then
    /// text/html), as the absolute path of the program its desktop entry runs.
    std::string associatedBrowser() override;
    bool startProgram(const std::string& program, const std::vector<std::string>& args) override;
    Date today() override;
    /// The system's steady clock, counted from the services' making.
    std::int64_t now() const override;

private:
    QWidget* m_owner;
    std::vector<std::string> m_helpFolders;
    std::unique_ptr<HelpViewer> m_help;
    std::map<TimerId, QTimer*> m_timers;
    TimerId m_nextTimer = 1;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

} // namespace ui
