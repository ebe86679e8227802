// libFuzzer target for the help-file reader: any text must give a help file or a reason,
// never a crash, a hang or unbounded memory; a help file that was read keeps the rules the
// viewer relies on.
#include "uiservices/helpfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto file = ui::HelpFile::parse(text, &error);
    if (!file) {
        require(!error.empty());
        return 0;
    }
    // Every topic is found by its context number, the contents topic is one of them, and a
    // search with no key lists every topic.
    for (const ui::HelpTopic& topic : file->topics()) {
        require(file->topic(topic.context) == &topic);
        require(!topic.title.empty());
        require(topic.text.empty() || (topic.text.back() != '\n' && topic.text.back() != ' '));
    }
    require((file->contentsTopic() == nullptr) == file->topics().empty());
    require(file->search("").size() == file->topics().size());
    // A search by a part of a title finds that topic.
    if (!file->topics().empty()) {
        const ui::HelpTopic& first = file->topics().front();
        const auto found = file->search(first.title.substr(0, 3));
        bool listed = false;
        for (const ui::HelpTopic* topic : found)
            listed = listed || topic == &first;
        require(listed);
    }
    return 0;
}
