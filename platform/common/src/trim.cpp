#include "common/trim.h"

namespace common {

std::string_view trimmedFront(std::string_view text, std::string_view blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    return first == std::string_view::npos ? text.substr(text.size()) : text.substr(first);
}

std::string_view trimmedBack(std::string_view text, std::string_view blanks) {
    const std::size_t last = text.find_last_not_of(blanks);
    return last == std::string_view::npos ? text.substr(0, 0) : text.substr(0, last + 1);
}

std::string_view trimmed(std::string_view text, std::string_view blanks) {
    return trimmedFront(trimmedBack(text, blanks), blanks);
}

} // namespace common
