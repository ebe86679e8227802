// The first stage of the formula pipeline: formula text into tokens, one at a time.
#pragma once

#include <string_view>

#include "tokens.h"

namespace wb::detail {

/// Reads the tokens of a formula text on demand. Blanks between tokens are skipped. The lexer
/// never throws: a character it cannot read becomes an Invalid token for the parser to report.
class Lexer {
public:
    explicit Lexer(std::string_view text) : m_text(text) {}

    /// The next token; End at the end of the text, and again on every later call.
    LexToken next();

private:
    /// The position of the quote that closes the one at `start` (doubled quotes skipped), or
    /// npos when the text ends first.
    std::size_t closingQuote(std::size_t start) const;
    LexToken readNumber(std::size_t start);
    LexToken readString(std::size_t start);
    LexToken readQuotedSheet(std::size_t start);
    LexToken readError(std::size_t start);
    LexToken readWord(std::size_t start);

    std::string_view m_text;
    std::size_t m_pos = 0;
};

}  // namespace wb::detail
