// The UI services of tests: nothing is shown. Every request is recorded; answers come from
// queues the test fills; the clock is virtual and moves only when the test advances it.
//
//   ui::ScriptedUiServices ui;
//   ui.queueAnswer(ui::Answer::Yes);
//   ui.queueFileDialog("/cases/smith");             // what the user typed; "" is Cancel
//   runTheCommand(ui);
//   EXPECT_EQ(ui.messages().at(0).title, "Dunmarrow");
//   ui.advance(10);                                  // fires the timers that are due
#pragma once

#include "uiservices/uiservices.h"

#include <deque>
#include <map>
#include <utility>

namespace ui {

class ScriptedUiServices : public UiServices {
public:
    ScriptedUiServices() = default;

    // --- what the test queues ------------------------------------------------------------

    /// The answer of the next message box. A box of the OK button alone needs none (it
    /// answers OK); any other box without a queued answer, or a queued answer that is not one
    /// of its buttons, throws std::logic_error naming the box's text.
    void queueAnswer(Answer answer) { m_answers.push_back(answer); }
    /// The next file dialog's result: the path the user chose or typed ("" for Cancel). The
    /// dialog's default extension is added to a name without one, as the real dialog does.
    void queueFileDialog(std::string path) { m_fileAnswers.push_back(std::move(path)); }
    /// The next folder chooser's result; nothing for Cancel.
    void queueFolder(std::optional<std::string> folder) {
        m_folderAnswers.push_back(std::move(folder));
    }
    /// The next help request's result (true when none is queued). A false result records the
    /// viewer's message box among messages(), as does a false openDocument result.
    void queueHelpResult(bool shown) { m_helpResults.push_back(shown); }
    /// The next openDocument's and startProgram's result (true when none is queued).
    void queueOpenResult(bool started) { m_openResults.push_back(started); }
    /// What associatedBrowser() gives; "" by default (no browser).
    void setAssociatedBrowser(std::string program) { m_browser = std::move(program); }
    /// Makes loadExport give `address` for that library and name; other requests go to the
    /// real loader.
    void provideExport(const std::string& libraryPath, const std::string& name, void* address) {
        m_exports[{libraryPath, name}] = address;
    }
    void setToday(Date date) { m_today = date; }

    // --- what the test reads -------------------------------------------------------------

    /// Every message box shown: text, title, buttons, icon and default button.
    const std::vector<MessageBox>& messages() const { return m_messages; }
    const std::vector<FileDialogRequest>& fileDialogs() const { return m_fileDialogs; }
    const std::vector<FolderRequest>& folderRequests() const { return m_folderRequests; }
    const std::vector<HelpRequest>& helpRequests() const { return m_helpRequests; }
    /// Every openDocument argument, and every startProgram as the program followed by its
    /// arguments joined by blanks.
    const std::vector<std::string>& opened() const { return m_opened; }
    const std::vector<std::pair<std::string, std::string>>& exportRequests() const {
        return m_exportRequests;
    }
    int beepCount() const { return m_beeps; }
    /// Whether every queued answer has been used.
    bool allAnswersUsed() const;

    // --- the keystroke queue -------------------------------------------------------------

    /// Keystrokes sent and not yet delivered.
    const std::vector<KeyStroke>& pendingKeys() const { return m_pendingKeys; }
    /// Where deliverKeys() sends keystrokes (the grid that has the focus, in a window test).
    void setKeyTarget(std::function<void(const KeyStroke&)> target) {
        m_keyTarget = std::move(target);
    }
    /// Delivers the pending keystrokes in order, as the event loop would once the running
    /// handler has returned; keys sent meanwhile are delivered too. Returns how many.
    int deliverKeys();

    // --- the virtual clock ---------------------------------------------------------------

    /// Milliseconds since the services were made.
    std::int64_t now() const override { return m_now; }
    /// Moves the clock on by `ms`, firing every timer that falls due, in order of due time
    /// (ties in the order they were started); a timer started by a callback fires in the
    /// same advance when it falls due within it. Delivers pending keys after each callback.
    void advance(std::int64_t ms);
    /// Timers started and not yet fired or cancelled.
    std::size_t pendingTimers() const { return m_timers.size(); }

    // --- UiServices ----------------------------------------------------------------------

    Answer messageBox(const MessageBox& box) override;
    void beep() override { ++m_beeps; }
    std::optional<std::string> browseForFolder(const FolderRequest& request) override;
    bool openDocument(const std::string& pathOrUrl) override;
    std::string fileDialog(const FileDialogRequest& request) override;
    TimerId startTimer(int intervalMs, std::function<void()> callback) override;
    void cancelTimer(TimerId id) override;
    void sendKeys(const std::string& keys) override;
    bool showHelp(const HelpRequest& request) override;
    std::string associatedBrowser() override { return m_browser; }
    bool startProgram(const std::string& program, const std::vector<std::string>& args) override;
    LoadedExport loadExport(const std::string& libraryPath, const std::string& name) override;
    Date today() override { return m_today; }

private:
    bool nextOpenResult();

    std::deque<Answer> m_answers;
    std::deque<std::string> m_fileAnswers;
    std::deque<std::optional<std::string>> m_folderAnswers;
    std::deque<bool> m_helpResults;
    std::deque<bool> m_openResults;
    std::string m_browser;
    std::map<std::pair<std::string, std::string>, void*> m_exports;
    Date m_today{2005, 1, 3};

    std::vector<MessageBox> m_messages;
    std::vector<FileDialogRequest> m_fileDialogs;
    std::vector<FolderRequest> m_folderRequests;
    std::vector<HelpRequest> m_helpRequests;
    std::vector<std::string> m_opened;
    std::vector<std::pair<std::string, std::string>> m_exportRequests;
    int m_beeps = 0;

    std::vector<KeyStroke> m_pendingKeys;
    std::function<void(const KeyStroke&)> m_keyTarget;

    struct Timer {
        std::int64_t due;
        TimerId id;
        std::function<void()> callback;
    };
    std::vector<Timer> m_timers;
    std::int64_t m_now = 0;
    TimerId m_nextTimer = 1;
};

} // namespace ui
