/*
 * Implements UiServices for tests: dialogs, message boxes, help, opens and export loads are
 * recorded in lists and answered from queues filled in advance. A message box, folder chooser or
 * file dialog with no fitting answer throws logic_error, so the test fails at that call. Timers
 * run on a virtual clock that only advance moves, and each fires once. Keys given to sendKeys wait
 * until deliverKeys, which advance calls after every timer callback. allAnswersUsed tells whether
 * a test consumed every answer it queued.
 */
#include "uiservices/scripteduiservices.h"

#include <algorithm>

namespace ui {

// Only the five answer queues count; the recorded lists and m_exports do not.
bool ScriptedUiServices::allAnswersUsed() const {
    return m_answers.empty() && m_fileAnswers.empty() && m_folderAnswers.empty() &&
           m_helpResults.empty() && m_openResults.empty();
}

Answer ScriptedUiServices::messageBox(const MessageBox& box) {
    m_messages.push_back(box);
    std::vector<Answer> offered = answersOf(box.buttons);
    // defaultButton / 256 indexes the offered answers: with YesNo, 256 gives index 1 and the No
    // answer, while 512 gives index 2 and throws.
    if (static_cast<std::size_t>(box.defaultButton) / 256 >= offered.size()) {
        throw std::logic_error("the message box \"" + box.text +
                               "\" names a default button it does not have");
    }
    // An OK-only box needs no queued answer and gets OK; any other box with an empty queue throws.
    if (m_answers.empty()) {
        if (box.buttons == Buttons::OK) {
            return Answer::OK;
        }
        throw std::logic_error("no answer queued for the message box \"" + box.text + "\"");
    }
    Answer answer = m_answers.front();
    m_answers.pop_front();
    // An answer that is not among the box's buttons throws after it has been taken off the queue.
    if (std::find(offered.begin(), offered.end(), answer) == offered.end()) {
        throw std::logic_error("the queued answer " + std::to_string(int(answer)) +
                               " is not a button of the message box \"" + box.text + "\"");
    }
    return answer;
}

std::optional<std::string> ScriptedUiServices::browseForFolder(const FolderRequest& request) {
    m_folderRequests.push_back(request);
    if (m_folderAnswers.empty()) {
        throw std::logic_error("no folder queued for the chooser \"" + request.title + "\"");
    }
    // A queued nullopt stands for a chooser closed without a folder.
    std::optional<std::string> folder = std::move(m_folderAnswers.front());
    m_folderAnswers.pop_front();
    return folder;
}

std::string ScriptedUiServices::fileDialog(const FileDialogRequest& request) {
    m_fileDialogs.push_back(request);
    if (m_fileAnswers.empty()) {
        throw std::logic_error("no answer queued for the file dialog \"" + request.title + "\"");
    }
    std::string path = std::move(m_fileAnswers.front());
    m_fileAnswers.pop_front();
    // A queued empty path means the dialog was cancelled: it throws CancelError when the request
    // asks for that, otherwise it returns an empty string.
    if (path.empty()) {
        if (request.cancelError) {
            throw CancelError();
        }
        return {};
    }
    // In Save mode a name without an extension gets defaultExt, so "out" with "txt" gives
    // "out.txt".
    return request.mode == FileDialogMode::Save ? withDefaultExtension(path, request.defaultExt)
                                                : path;
}

// openDocument and startProgram share this queue; when it is empty, every open succeeds.
bool ScriptedUiServices::nextOpenResult() {
    if (m_openResults.empty()) {
        return true;
    }
    bool result = m_openResults.front();
    m_openResults.pop_front();
    return result;
}

bool ScriptedUiServices::openDocument(const std::string& pathOrUrl) {
    m_opened.push_back(pathOrUrl);
    if (!nextOpenResult()) {
        // What the desktop's opener tells the user, as the interface promises.
        m_messages.push_back(
            {"Cannot open \"" + pathOrUrl + "\".", "Dunmarrow", Buttons::OK, Icon::Exclamation});
        return false;
    }
    return true;
}

bool ScriptedUiServices::startProgram(const std::string& program,
                                      const std::vector<std::string>& args) {
    // The program and its arguments are recorded as one space-joined line in the same list as
    // opened documents.
    std::string line = program;
    for (const std::string& arg : args) {
        line += " " + arg;
    }
    m_opened.push_back(line);
    return nextOpenResult();
}

bool ScriptedUiServices::showHelp(const HelpRequest& request) {
    m_helpRequests.push_back(request);
    if (m_helpResults.empty()) {
        return true;
    }
    bool shown = m_helpResults.front();
    m_helpResults.pop_front();
    if (!shown) {
        // What the help viewer tells the user, as the interface promises.
        m_messages.push_back({"The help file \"" + request.file + "\" cannot be shown.", "Help",
                              Buttons::OK, Icon::Exclamation});
    }
    return shown;
}

LoadedExport ScriptedUiServices::loadExport(const std::string& libraryPath,
                                            const std::string& name) {
    m_exportRequests.emplace_back(libraryPath, name);
    // A registered export answers the request; any other pair falls through to the base class,
    // which loads the real file. Either way the request is recorded.
    auto it = m_exports.find({libraryPath, name});
    if (it != m_exports.end()) {
        return {it->second, {}};
    }
    return UiServices::loadExport(libraryPath, name);
}

void ScriptedUiServices::sendKeys(const std::string& keys) {
    // The string is parsed at once, so a bad key string throws here, while the strokes wait for
    // deliverKeys.
    std::vector<KeyStroke> strokes = parseKeys(keys);
    m_pendingKeys.insert(m_pendingKeys.end(), strokes.begin(), strokes.end());
}

int ScriptedUiServices::deliverKeys() {
    int delivered = 0;
    while (!m_pendingKeys.empty()) {
        KeyStroke stroke = m_pendingKeys.front();
        // Taking one stroke at a time means keys sent by the target during delivery are delivered
        // in this same loop; with no target, strokes are dropped but still counted.
        m_pendingKeys.erase(m_pendingKeys.begin());
        if (m_keyTarget) {
            m_keyTarget(stroke);
        }
        ++delivered;
    }
    return delivered;
}

TimerId ScriptedUiServices::startTimer(int intervalMs, std::function<void()> callback) {
    TimerId id = m_nextTimer++;
    // A negative interval is due at the current time.
    m_timers.push_back(Timer{m_now + std::max(intervalMs, 0), id, std::move(callback)});
    return id;
}

void ScriptedUiServices::cancelTimer(TimerId id) {
    std::erase_if(m_timers, [id](const Timer& timer) { return timer.id == id; });
}

void ScriptedUiServices::advance(std::int64_t ms) {
    const std::int64_t end = m_now + std::max<std::int64_t>(ms, 0);
    for (;;) {
        // The earliest due timer; ids grow with the start, so they break ties.
        auto next =
            std::min_element(m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) {
                return a.due != b.due ? a.due < b.due : a.id < b.id;
            });
        // Timers started by a callback are also fired in this call when they are due by end: from
        // 0, advance(100) fires a timer at 30 and a 50 ms timer it starts at 80.
        if (next == m_timers.end() || next->due > end) {
            break;
        }
        m_now = std::max(m_now, next->due);
        // The callback is moved out and its entry erased before the call, so the callback can
        // start or cancel timers without touching an iterator held here.
        std::function<void()> callback = std::move(next->callback);
        m_timers.erase(next);
        callback();
        deliverKeys();
    }
    // The clock reaches end even when no timer fired.
    m_now = end;
}

} // namespace ui
