/*
 * Shared helpers for UiServices implementations: the answers of each button set, a box's default
 * answer, the parsing of file-filter strings and key strings, and the adding of a default file
 * extension. The virtual members listed below throw logic_error by default, except loadExport,
 * which loads a real library. OneShotTimer wraps startTimer and cancelTimer so that one object has
 * at most one pending timer.
 */
#include "uiservices/uiservices.h"

#include "common/trim.h"
#include "libraryloader.h"

#include <cctype>
#include <utility>

namespace ui {

// The order is the button order, so defaultButton / 256 indexes into it.
std::vector<Answer> answersOf(Buttons buttons) {
    switch (buttons) {
    case Buttons::OK:
        return {Answer::OK};
    case Buttons::OKCancel:
        return {Answer::OK, Answer::Cancel};
    case Buttons::AbortRetryIgnore:
        return {Answer::Abort, Answer::Retry, Answer::Ignore};
    case Buttons::YesNoCancel:
        return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::YesNo:
        return {Answer::Yes, Answer::No};
    case Buttons::RetryCancel:
        return {Answer::Retry, Answer::Cancel};
    }
    // Reached only by a value outside the listed enumerators.
    throw std::invalid_argument("unknown button set " + std::to_string(int(buttons)));
}

Answer defaultAnswer(const MessageBox& box) {
    const std::vector<Answer> offered = answersOf(box.buttons);
    // An out-of-range default falls back to the first button, while the scripted message box
    // throws in that case.
    const auto index = static_cast<std::size_t>(box.defaultButton) / 256;
    return index < offered.size() ? offered[index] : offered.front();
}

namespace {

// Empty parts are kept after trimming, so "a||b" gives a, an empty part and b; substr caps a
// length computed from npos at the end of the text.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(separator, start);
        parts.emplace_back(common::trimmed(std::string_view(text).substr(start, end - start)));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

/// The stroke of one typed ASCII character: letters and digits carry their key code, an upper
/// case letter Shift as well.
KeyStroke typedCharacter(char c, KeyStroke stroke, const std::string& keys) {
    // Only printable ASCII from 0x20 to 0x7e is accepted, and the whole key string is quoted in
    // the error.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7e) {
        throw std::invalid_argument("a character that cannot be typed in \"" + keys + "\"");
    }
    stroke.character = c;
    // A letter takes the code of its upper-case form and adds Shift when it is upper case, so 'a'
    // and 'A' share a code; Shift already set by + is kept, and punctuation carries only its
    // character.
    if (std::isalpha(byte)) {
        stroke.keyCode = std::toupper(byte);
        stroke.shift = stroke.shift || std::isupper(byte);
    } else if (std::isdigit(byte)) {
        stroke.keyCode = byte;
    }
    return stroke;
}

} // namespace

// "Text|*.txt;*.log|All|*.*" gives two entries; a description with no following pattern part, or
// whose patterns are all empty, is dropped.
std::vector<FileFilter> parseFilter(const std::string& filter) {
    std::vector<FileFilter> filters;
    if (common::trimmed(filter).empty()) {
        return filters;
    }
    std::vector<std::string> parts = split(filter, '|');
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter entry{parts[i], {}};
        for (std::string& pattern : split(parts[i + 1], ';')) {
            if (!pattern.empty()) {
                entry.patterns.push_back(std::move(pattern));
            }
        }
        if (!entry.patterns.empty()) {
            filters.push_back(std::move(entry));
        }
    }
    return filters;
}

// Only the last path component is looked at: "dir/" and "a/b.c" stay as they are, while "a.b/c"
// becomes "a.b/c.ext".
std::string withDefaultExtension(const std::string& path, const std::string& ext) {
    std::size_t nameStart = path.find_last_of('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    if (ext.empty() || nameStart == path.size() || path.find('.', nameStart) != std::string::npos) {
        return path;
    }
    return path + "." + ext;
}

std::vector<KeyStroke> parseKeys(const std::string& keys) {
    static const std::pair<const char*, int> kNamed[] = {
        {"ENTER", 13},  {"TAB", 9},  {"ESC", 27},    {"ESCAPE", 27}, {"BACKSPACE", 8}, {"BS", 8},
        {"DELETE", 46}, {"DEL", 46}, {"INSERT", 45}, {"HOME", 36},   {"END", 35},      {"PGUP", 33},
        {"PGDN", 34},   {"UP", 38},  {"DOWN", 40},   {"LEFT", 37},   {"RIGHT", 39},
    };
    std::vector<KeyStroke> strokes;
    // +, ^ and % add Shift, Control and Alt to the next key only, then reset, so "^+x" gives one
    // stroke with both.
    KeyStroke modifiers;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        char c = keys[i];
        if (c == '+' || c == '^' || c == '%') {
            (c == '+' ? modifiers.shift : c == '^' ? modifiers.control : modifiers.alt) = true;
            continue;
        }
        KeyStroke stroke = modifiers;
        modifiers = {};
        // ~ gives key code 13 with no character.
        if (c == '~') {
            stroke.keyCode = 13;
        } else if (c == '{') {
            // "{+}" and the like name a character that is otherwise a modifier.
            std::size_t close = keys.find('}', i + 2);
            if (close == std::string::npos) {
                throw std::invalid_argument("unclosed { in the key string \"" + keys + "\"");
            }
            std::string name = keys.substr(i + 1, close - i - 1);
            i = close;
            if (name.size() == 1) {
                stroke = typedCharacter(name[0], stroke, keys);
            } else if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' &&
                       name.find_first_not_of("0123456789", 1) == std::string::npos &&
                       std::stoi(name.substr(1)) >= 1 && std::stoi(name.substr(1)) <= 12) {
                stroke.keyCode = 111 + std::stoi(name.substr(1)); // F1 is 112
            } else {
                // Names are compared case-sensitively against upper-case entries, so "{enter}" is
                // unknown.
                for (const auto& [keyName, code] : kNamed) {
                    if (name == keyName) {
                        stroke.keyCode = code;
                    }
                }
                if (stroke.keyCode == 0) {
                    throw std::invalid_argument("unknown key {" + name + "} in \"" + keys + "\"");
                }
            }
        } else {
            stroke = typedCharacter(c, stroke, keys);
        }
        strokes.push_back(stroke);
    }
    // A string ending in a modifier, such as "abc+", is rejected.
    if (modifiers.shift || modifiers.control || modifiers.alt) {
        throw std::invalid_argument("a modifier without a key ends \"" + keys + "\"");
    }
    return strokes;
}

// Defaults of the members added after the first four: a test double that does not provide
// one fails loudly when a window uses it.
namespace {
// [[noreturn]] lets the default bodies below end without a return statement.
[[noreturn]] void notProvided(const char* member) {
    throw std::logic_error(std::string("this UiServices does not provide ") + member);
}
} // namespace

std::string UiServices::fileDialog(const FileDialogRequest&) {
    notProvided("fileDialog");
}
TimerId UiServices::startTimer(int, std::function<void()>) {
    notProvided("startTimer");
}
void UiServices::cancelTimer(TimerId) {
    notProvided("cancelTimer");
}
void UiServices::sendKeys(const std::string&) {
    notProvided("sendKeys");
}
bool UiServices::showHelp(const HelpRequest&) {
    notProvided("showHelp");
}
std::string UiServices::associatedBrowser() {
    notProvided("associatedBrowser");
}
bool UiServices::startProgram(const std::string&, const std::vector<std::string>&) {
    notProvided("startProgram");
}
// This is the only default that works; it loads the named file for real.
LoadedExport UiServices::loadExport(const std::string& libraryPath, const std::string& name) {
    return detail::loadExportFromFile(libraryPath, name);
}
Date UiServices::today() {
    notProvided("today");
}
std::int64_t UiServices::now() const {
    notProvided("now");
}

// Any pending timer is cancelled first, so arming again restarts the interval.
void OneShotTimer::arm(int intervalMs) {
    cancel();
    // m_id is cleared before m_callback runs, so the callback can arm again, and a later cancel
    // does not pass a spent id.
    m_id = m_services.startTimer(intervalMs, [this] {
        m_id = 0;
        m_callback();
    });
}

void OneShotTimer::cancel() {
    if (m_id != 0) {
        // m_id is zeroed as the old id is handed to cancelTimer.
        m_services.cancelTimer(std::exchange(m_id, 0));
    }
}

} // namespace ui
