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
#include <stdexcept>
#include <string>
#include <vector>

namespace ui {

/// Button sets of a message box, with the platform's numbers.
enum class Buttons {
    OK = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5
};

/// Icons of a message box, with the platform's numbers.
enum class Icon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };

/// The button a user chose, with the platform's numbers.
enum class Answer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

/// The default button of a message box (the one Enter chooses), with the platform's numbers.
enum class DefaultButton { First = 0, Second = 256, Third = 512 };

/// The answers a button set offers, in the order the box shows them.
std::vector<Answer> answersOf(Buttons buttons);

/// A message box request.
struct MessageBox {
    std::string text;
    std::string title;
    Buttons buttons = Buttons::OK;
    Icon icon = Icon::None;
    DefaultButton defaultButton = DefaultButton::First;
};

/// The answer of a box's default button; a default past the box's buttons is its first, as
/// on the platform.
Answer defaultAnswer(const MessageBox& box);

/// Request of a folder chooser.
struct FolderRequest {
    std::string title;         ///< text shown above the tree
    std::string root;          ///< folder the chooser cannot leave; empty for the whole tree
    std::string initialFolder; ///< folder preselected when the chooser opens; may be empty
};

// ---------------------------------------------------------------------------------------------
// The common open and save dialogs

/// Flags of the common file dialogs, with the platform's numbers.
enum FileDialogFlag : std::uint32_t {
    kOfnReadOnly = 0x0001,        ///< the read-only box starts ticked
    kOfnOverwritePrompt = 0x0002, ///< Save asks before it replaces an existing file
    kOfnHideReadOnly = 0x0004,    ///< no read-only box
    kOfnShowHelp = 0x0010,        ///< a Help button that shows helpFile at helpContext
    kOfnPathMustExist = 0x0800,   ///< only a folder that exists is accepted
    kOfnFileMustExist = 0x1000,   ///< Open accepts only a file that exists
};

enum class FileDialogMode { Open, Save };

/// The settings of one showing of the common dialog.
struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Open;
    std::string title; ///< empty: "Open" or "Save As"
    /// Pairs of description and pattern, every part separated by "|", in the original form:
    /// "DNMC Worksheet | *.dnm" or "Tables|*.dnt|All files|*.*". Blanks around the parts are
    /// not part of them; a pattern may list several joined by ";".
    std::string filter;
    std::uint32_t flags = 0;   ///< FileDialogFlag values
    std::string defaultExt;    ///< without the dot; given to a typed name without extension
    std::string initialFolder; ///< empty: the dialog's own choice
    std::string fileName;      ///< the name (or full path) shown when the dialog opens
    std::string helpFile;      ///< for the Help button (kOfnShowHelp)
    std::int32_t helpContext = 0;
    bool cancelError = false; ///< Cancel throws CancelError instead of giving ""
};

/// One description and its patterns, from a filter text.
struct FileFilter {
    std::string description;
    std::vector<std::string> patterns; ///< such as "*.dnm"
};

/// Splits a filter text into its pairs; a description without a pattern is dropped.
std::vector<FileFilter> parseFilter(const std::string& filter);

/// The path with ".ext" appended when its file name has no extension and ext is not empty.
std::string withDefaultExtension(const std::string& path, const std::string& ext);

/// Thrown by a file dialog that was cancelled while its cancelError was set: the common
/// dialog's error 32755.
class CancelError : public std::runtime_error {
public:
    static constexpr int kNumber = 32755;
    CancelError() : std::runtime_error("Cancel was selected.") {}
    int number() const noexcept { return kNumber; }
    const char* source() const noexcept { return "CommonDialog"; }
};

// ---------------------------------------------------------------------------------------------
// Help

/// The help viewer's commands, with the platform's numbers.
enum class HelpCommand { Context = 1, Quit = 2, Contents = 11, PartialKey = 261 };

/// A request to the help viewer.
struct HelpRequest {
    HelpCommand command = HelpCommand::Contents;
    /// The help file: an absolute path, or a bare name that the viewer looks for in the
    /// program's folder. A window name may follow after ">": "MKTRVDNM.HLP>tour" shows the
    /// topic in the help window named "tour". Ignored by Quit.
    std::string file;
    std::int32_t context = 0; ///< the topic's context number (Context)
    std::string key;          ///< the search text filled in (PartialKey); may be empty
};

// ---------------------------------------------------------------------------------------------
// Keystrokes, dates, timers, libraries

/// One keystroke of the keystroke queue, by the platform's key codes (13 Enter, 9 Tab, 112 F1,
/// a letter by its upper-case code, a digit by its own; 0 for another printable character).
struct KeyStroke {
    int keyCode = 0;
    char character = 0; ///< the ASCII character typed; 0 for a named key such as {ENTER}
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool operator==(const KeyStroke&) const = default;
};

/// Reads a key string of the keystroke queue: characters as typed, {ENTER} {TAB} {ESC}
/// {BACKSPACE} {DELETE} {INSERT} {HOME} {END} {PGUP} {PGDN} {UP} {DOWN} {LEFT} {RIGHT}
/// {F1}..{F12}, ~ for Enter, and + ^ % for Shift, Ctrl and Alt on the key that follows
/// ("+{ENTER}" is Shift+Enter); {+} {^} {%} {~} {{} {}} type those characters. Throws
/// std::invalid_argument naming what it cannot read (an unknown name, a non-ASCII byte).
std::vector<KeyStroke> parseKeys(const std::string& keys);

/// A calendar date.
struct Date {
    int year = 1900;
    int month = 1; ///< 1 to 12
    int day = 1;   ///< 1 to 31
    bool operator==(const Date&) const = default;
};

using TimerId = std::uint64_t;

/// A function resolved from a shared library, or why it could not be.
struct LoadedExport {
    void* address = nullptr; ///< null on failure
    std::string error;       ///< a sentence naming the library and what went wrong
};

// ---------------------------------------------------------------------------------------------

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
    /// never a shell line). False when no handler could be started; the implementation has
    /// then told the user why in one message, as a desktop's shell does, so callers add none.
    virtual bool openDocument(const std::string& pathOrUrl) = 0;

    // The members below have defaults that throw std::logic_error, so a test double made for
    // the four above stays valid; QtUiServices and ScriptedUiServices implement them all.

    /// Shows the common open or save dialog modally. Returns the chosen path; after Cancel
    /// returns "" or, with request.cancelError set, throws CancelError.
    virtual std::string fileDialog(const FileDialogRequest& request);

    /// Starts a one-shot timer: `callback` runs once on the UI thread when `intervalMs`
    /// milliseconds have passed on the services' clock, unless cancelled first.
    virtual TimerId startTimer(int intervalMs, std::function<void()> callback);
    /// Cancels a timer that has not fired; an unknown or fired id is ignored.
    virtual void cancelTimer(TimerId id);

    /// Queues keystrokes (parseKeys form) for the widget that has the focus, as if typed; they
    /// arrive after the running handler has returned, without waiting.
    virtual void sendKeys(const std::string& keys);

    /// Asks the help viewer. False when the file or the topic could not be shown, after the
    /// viewer has told the user so in one message.
    virtual bool showHelp(const HelpRequest& request);

    /// The program that the desktop opens web pages with (an absolute path), or "" when none
    /// is set.
    virtual std::string associatedBrowser();
    /// Starts a program with an argument vector, not waiting for it; false when it could not
    /// be started. Shows nothing.
    virtual bool startProgram(const std::string& program, const std::vector<std::string>& args);

    /// Loads a shared library by absolute path (a bare or relative name is refused, so the
    /// search order can never pick up a stranger's file) and resolves an export. The library
    /// stays loaded until the program ends. Every implementation loads alike; a test's
    /// implementation may answer some requests itself.
    virtual LoadedExport loadExport(const std::string& libraryPath, const std::string& name);

    /// Today's date on the services' clock.
    virtual Date today();

    /// Milliseconds on the services' clock, the one its timers run on: a steady count from an
    /// arbitrary start that never goes back. A window that measures the time between two
    /// events (the pause between two typed keys) reads it here, so a test moves it with its
    /// virtual clock.
    virtual std::int64_t now() const;
};

/// A re-armable one-shot timer over the services' clock, like a window's timer control whose
/// handler stops it: arm() (re)starts the countdown, the callback runs once per arming.
class OneShotTimer {
public:
    OneShotTimer(UiServices& services, std::function<void()> callback)
        : m_services(services), m_callback(std::move(callback)) {}
    ~OneShotTimer() { cancel(); }
    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;

    /// Starts the countdown anew; an earlier arming that has not fired is dropped.
    void arm(int intervalMs);
    void cancel();
    bool isArmed() const { return m_id != 0; }

private:
    UiServices& m_services;
    std::function<void()> m_callback;
    TimerId m_id = 0;
};

} // namespace ui
