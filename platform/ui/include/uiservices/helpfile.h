// The program's help files (QVDNMC32.HLP, MKTRVDNM.HLP): a plain text format of our own, one
// topic per context number, shown by the help viewer of QtUiServices.
//
//   DUNMARROW HELP 1
//   @title Dunmarrow Help
//   @contents 1000
//   @topic 1000 The Estate Tax Worksheet
//   @keywords estate tax; worksheet; drill-down
//   The worksheet computes ...
//   (every line up to the next @topic is the topic's text, blank lines included)
//   @topic 553 Guided Tour
//   ...
//
// The first line names the format. Lines starting with "@" are directives; a text line that
// starts with "@" is written "@@". @title (the viewer's caption) and @contents (the topic that
// Contents shows; the first topic when absent) come before the first @topic. Context numbers
// are signed 32-bit and unique within a file. The file is UTF-8 with LF or CRLF line ends.
//
// The reader treats a file as outside input: bounded in size and count, and any fault is a
// clear error that names its line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct HelpTopic {
    std::int32_t context = 0;
    std::string title;
    std::vector<std::string> keywords;
    std::string text;
};

class HelpFile {
public:
    static constexpr std::string_view kFirstLine = "DUNMARROW HELP 1";
    static constexpr std::size_t kMaxFileSize = 16u << 20;
    static constexpr std::size_t kMaxTopics = 100000;

    /// Reads a help file's text. Nothing, and the reason ("line 7: ...") in `error`, when it
    /// is not a sound help file.
    static std::optional<HelpFile> parse(std::string_view text, std::string* error);

    const std::string& title() const { return m_title; }
    const std::vector<HelpTopic>& topics() const { return m_topics; }
    /// The topic of a context number, or null.
    const HelpTopic* topic(std::int32_t context) const;
    /// The topic Contents shows: @contents, else the first topic; null in a file without topics.
    const HelpTopic* contentsTopic() const;
    /// Topics whose title or one of whose keywords contains `key`, without regard to case, in
    /// file order; every topic when `key` is empty.
    std::vector<const HelpTopic*> search(std::string_view key) const;

private:
    std::string m_title;
    std::optional<std::int32_t> m_contents;
    std::vector<HelpTopic> m_topics;
};

/// Where a help request's file lies and which window shows it.
struct HelpTarget {
    std::string path;   ///< the file found; empty when it was not found
    std::string window; ///< the window name after ">" ("tour"); empty for the main window
};

/// Splits "NAME.HLP>window" and finds the file: an absolute path as it stands; a bare or
/// relative name in each of `folders` in turn, a file whose name differs only in letter case
/// included (the names come from a platform whose file names ignore case).
HelpTarget findHelpFile(const std::string& file, const std::vector<std::string>& folders);

/// The message the viewer shows for a file that cannot be found or read, or for a context
/// number the file lacks. `file` is the name as requested.
std::string helpFileMissingMessage(const std::string& file);
std::string helpFileDamagedMessage(const std::string& path, const std::string& reason);
std::string helpTopicMissingMessage(const std::string& file, std::int32_t context);

} // namespace ui
