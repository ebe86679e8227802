/*
 * Parses help-file text into a title, an optional contents context number and a list of topics,
 * each with a unique signed 32-bit context number, a title, keywords and body text. Once parsed,
 * the file answers lookups by context number, gives a contents topic and runs case-insensitive
 * searches. parse reads the lines once and keeps a pointer to the topic being filled, so body
 * lines attach to it until the next @topic. findHelpFile turns a name with an optional >window
 * suffix into an existing file in a list of folders, and the message helpers format the texts
 * shown for a missing file, an unreadable file or an absent topic.
 */
#include "uiservices/helpfile.h"

#include "common/asciicase.h"
#include "common/trim.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <unordered_set>

namespace ui {

namespace {

// Accepts only text that is wholly a decimal int32 with an optional leading minus; from_chars
// reports out-of-range values such as 2147483648 as an error, and trailing characters such as
// "12a" leave end short of the text's end.
bool readContext(std::string_view text, std::int32_t* context) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *context);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

} // namespace

std::optional<HelpFile> HelpFile::parse(std::string_view text, std::string* error) {
    auto fail = [&](std::size_t line, const std::string& what) {
        if (error) {
            *error = line > 0 ? "line " + std::to_string(line) + ": " + what : what;
        }
        return std::nullopt;
    };
    // The limit is checked on the raw text, leading mark bytes included; kMaxFileSize >> 20 shows
    // it in whole megabytes, rounded down.
    if (text.size() > kMaxFileSize) {
        return fail(0, "the file is larger than " + std::to_string(kMaxFileSize >> 20) + " MB");
    }
    // The three leading bytes are dropped only on an exact match, before any line is read, so the
    // first-line check sees the text after them.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }

    HelpFile file;
    std::unordered_set<std::int32_t> seen;
    HelpTopic* current = nullptr;
    std::size_t lineNumber = 0;
    std::size_t position = 0;
    // Lines are split on \n and a trailing \r is cut, so both line-end styles parse alike; after a
    // last line with no newline, position passes the end and the loop stops, and a final \n adds
    // no empty line.
    while (position < text.size()) {
        std::size_t end = text.find('\n', position);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(position, end - position);
        position = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // The first line must equal kFirstLine after trimming and is never read as a directive or
        // as text.
        if (lineNumber == 1) {
            if (common::trimmed(line) != kFirstLine) {
                return fail(1, "not a help file of this program (the first line is not \"" +
                                   std::string(kFirstLine) + "\")");
            }
            continue;
        }
        // A line is body text when it starts with "@@", is empty or does not start with @; blank
        // lines before the first topic are skipped, but any other text there is an error.
        if (line.substr(0, 2) == "@@" || line.empty() || line.front() != '@') {
            if (current == nullptr) {
                if (common::trimmed(line).empty()) {
                    continue;
                }
                return fail(lineNumber, "text before the first @topic");
            }
            // The doubled @ escapes text that starts with @, so "@@user" is stored as "@user";
            // every line keeps its own \n, blank ones too.
            current->text.append(line.substr(0, 2) == "@@" ? line.substr(1) : line);
            current->text.push_back('\n');
            continue;
        }
        // The directive runs to the first space and the rest is trimmed; a directive with nothing
        // after it gets an empty rest.
        std::size_t space = line.find(' ');
        std::string_view directive = line.substr(0, space);
        std::string_view rest = space == std::string_view::npos
                                    ? std::string_view()
                                    : common::trimmed(line.substr(space + 1));
        if (directive == "@topic") {
            std::size_t gap = rest.find(' ');
            std::int32_t context = 0;
            // For "@topic 12 Getting started" the number is "12" and the title "Getting started";
            // a bad number, a missing title, a repeated number or a topic past kMaxTopics is
            // rejected.
            if (!readContext(rest.substr(0, gap), &context)) {
                return fail(lineNumber, "@topic needs a context number from -2147483648 to "
                                        "2147483647 and a title");
            }
            std::string_view title = gap == std::string_view::npos
                                         ? std::string_view()
                                         : common::trimmed(rest.substr(gap + 1));
            if (title.empty()) {
                return fail(lineNumber, "the topic " + std::to_string(context) + " has no title");
            }
            if (!seen.insert(context).second) {
                return fail(lineNumber,
                            "a second topic with the context number " + std::to_string(context));
            }
            if (file.m_topics.size() >= kMaxTopics) {
                return fail(lineNumber, "more than " + std::to_string(kMaxTopics) + " topics");
            }
            file.m_topics.push_back(HelpTopic{context, std::string(title), {}, {}});
            // current is taken again after every push_back, since growing the vector can move its
            // elements.
            current = &file.m_topics.back();
        } else if (directive == "@keywords" && current != nullptr && current->text.empty()) {
            std::size_t start = 0;
            // Splits on semicolons and drops empty pieces, so "help; ; index" gives help and
            // index; the <= bound reads the last piece once, as min caps a missing semicolon at
            // rest.size().
            while (start <= rest.size()) {
                std::size_t semicolon = std::min(rest.find(';', start), rest.size());
                std::string_view keyword = common::trimmed(rest.substr(start, semicolon - start));
                if (!keyword.empty()) {
                    current->keywords.emplace_back(keyword);
                }
                start = semicolon + 1;
            }
        } else if (directive == "@title" && current == nullptr) {
            file.m_title = std::string(rest);
        } else if (directive == "@contents" && current == nullptr) {
            std::int32_t context = 0;
            if (!readContext(rest, &context)) {
                return fail(lineNumber, "@contents needs a context number");
            }
            file.m_contents = context;
        } else {
            return fail(lineNumber, "\"" + std::string(directive) +
                                        "\" is not a directive here (a text line that starts "
                                        "with @ is written @@)");
        }
    }
    // Only text that is empty, or holds nothing but the three bytes removed above, ends here
    // without a first line.
    if (lineNumber == 0) {
        return fail(0, "the file is empty");
    }
    // @contents comes before the topics in the file, so the number it names can only be checked
    // once all of them are read.
    if (file.m_contents && file.topic(*file.m_contents) == nullptr) {
        return fail(0, "@contents names the context number " + std::to_string(*file.m_contents) +
                           ", which no topic has");
    }
    // Topic texts end without the blank lines that separate topics in the file.
    for (HelpTopic& topic : file.m_topics) {
        // trimmedBack cuts trailing spaces and newlines only; blank lines at the start of a topic
        // stay.
        topic.text.resize(common::trimmedBack(topic.text, " \n").size());
    }
    return file;
}

// Linear search in file order; parse rejects repeated context numbers, so a parsed file has at
// most one match.
const HelpTopic* HelpFile::topic(std::int32_t context) const {
    auto it = std::find_if(m_topics.begin(), m_topics.end(),
                           [context](const HelpTopic& t) { return t.context == context; });
    return it == m_topics.end() ? nullptr : &*it;
}

// Without @contents the first topic in the file serves as contents; a file with no topics gives
// null.
const HelpTopic* HelpFile::contentsTopic() const {
    if (m_contents) {
        return topic(*m_contents);
    }
    return m_topics.empty() ? nullptr : &m_topics.front();
}

std::vector<const HelpTopic*> HelpFile::search(std::string_view key) const {
    // Matching is an ASCII case-insensitive substring test on the title and each keyword with the
    // key trimmed; an empty or blank key matches every topic because find of an empty string
    // returns 0, and results keep file order.
    std::string wanted = common::lowerAscii(common::trimmed(key));
    std::vector<const HelpTopic*> found;
    for (const HelpTopic& topic : m_topics) {
        bool match =
            common::lowerAscii(topic.title).find(wanted) != std::string::npos ||
            std::any_of(topic.keywords.begin(), topic.keywords.end(),
                        [&](const std::string& keyword) {
                            return common::lowerAscii(keyword).find(wanted) != std::string::npos;
                        });
        if (match) {
            found.push_back(&topic);
        }
    }
    return found;
}

HelpTarget findHelpFile(const std::string& file, const std::vector<std::string>& folders) {
    namespace fs = std::filesystem;
    HelpTarget target;
    std::string name = file;
    // A name such as "app.hlp>main" is split at its first >, with the part after it going to
    // target.window, which is kept even when no file is found.
    if (std::size_t mark = file.find('>'); mark != std::string::npos) {
        name = file.substr(0, mark);
        target.window = file.substr(mark + 1);
    }
    if (name.empty()) {
        return target;
    }
    std::error_code ignored;
    // An absolute name is tested only as it stands; the folders are not searched.
    if (name.front() == '/') {
        if (fs::is_regular_file(name, ignored)) {
            target.path = name;
        }
        return target;
    }
    // Folders are tried in the given order and the first hit wins; within a folder an exact match
    // is tried before a match in another letter case.
    for (const std::string& folder : folders) {
        fs::path exact = fs::path(folder) / name;
        if (fs::is_regular_file(exact, ignored)) {
            target.path = exact.string();
            return target;
        }
        // The same name in another letter case, in the folder the relative name points to.
        fs::path parent = exact.parent_path();
        // A directory that cannot be opened or read sets ignored and ends the scan of this folder.
        for (fs::directory_iterator it(parent, ignored), end; !ignored && it != end;
             it.increment(ignored)) {
            if (common::equalsNoCase(it->path().filename().string(), exact.filename().string()) &&
                fs::is_regular_file(it->path(), ignored)) {
                target.path = it->path().string();
                return target;
            }
        }
        // Cleared so that an error in one folder does not end the scan loop of the next.
        ignored.clear();
    }
    return target;
}

std::string helpFileMissingMessage(const std::string& file) {
    return "The help file \"" + file + "\" was not found. Help cannot be shown.";
}

// reason is followed by a full stop, which fits parse's error texts since they end without one.
std::string helpFileDamagedMessage(const std::string& path, const std::string& reason) {
    return "The help file \"" + path + "\" cannot be read: " + reason + ".";
}

std::string helpTopicMissingMessage(const std::string& file, std::int32_t context) {
    return "The help file \"" + file + "\" has no topic for the context number " +
           std::to_string(context) + ".";
}

} // namespace ui
