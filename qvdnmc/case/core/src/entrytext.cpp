/*
 * Small checks and edits on the text typed into a cell: a slash the cell's number format lacks,
 * the entry without dollar signs, the entry cut to kMaxEntryLength characters, and a test for
 * digits and points alone.
 */
#include "dnmc/case/entrytext.h"

namespace dnmc {

bool isMisplacedSlash(std::string_view entry, std::string_view numberFormat) {
    return entry.find('/') != std::string_view::npos &&
           numberFormat.find('/') == std::string_view::npos;
}

std::string withoutDollars(std::string_view entry) {
    std::string out;
    out.reserve(entry.size());
    for (const char c : entry) {
        if (c != '$') {
            out += c;
        }
    }
    return out;
}

bool cutToEntryLength(std::string& entry) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < entry.size(); ++i) {
        // A UTF-8 character starts at every byte that is not a continuation byte.
        if ((static_cast<unsigned char>(entry[i]) & 0xC0) != 0x80) {
            // The count is checked at each character's first byte, so the cut falls before a whole
            // character and never splits a multibyte one.
            if (characters == kMaxEntryLength) {
                entry.resize(i);
                return true;
            }
            ++characters;
        }
    }
    return false;
}

bool hasOnlyDigitsAndPoints(std::string_view entry) {
    // An empty entry passes, as it holds no other character.
    return entry.find_first_not_of("0123456789.") == std::string_view::npos;
}

} // namespace dnmc
