/*
 * Reads a spreadsheet number format code into up to four Sections of Tokens that a formatter can
 * show values through. readCode splits the code at unquoted semicolons, and parseSection tokenises
 * each part and sorts it into a literal, number, fraction, date or text section. Each section then
 * gets a pass of its kind: finishDateSection tells minutes from months and reads second decimals,
 * and finishNumberSection finds exponents and fractions and resolves commas and percent signs.
 * Every step shares one Unsupported collector, which keeps only the first thing the code cannot
 * show.
 */
#include "numberformatcode.h"

#include <algorithm>

namespace wb::detail::formatcode {

namespace {

// The parts of a code that this engine cannot show; what `unsupported` names when a code
// holds one.
struct Unsupported {
    // Empty until the first note; later notes never replace it, so the message names the earliest
    // problem found.
    std::string what;
    void note(std::string why) {
        if (what.empty())
            what = std::move(why);
    }
};

// Only the characters of s are uppercased, so word must already be uppercase. Returns false when
// fewer than word.size() characters remain from at; callers keep at within s, since the
// subtraction is unsigned.
bool equalsNoCase(std::string_view s, size_t at, std::string_view word) {
    if (s.size() - at < word.size()) {
        return false;
    }
    for (size_t k = 0; k < word.size(); ++k) {
        char c = s[at + k];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c != word[k]) {
            return false;
        }
    }
    return true;
}

// ASCII letters only; any other byte is returned unchanged.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Joins adjacent literals into one token, so "\a\b" yields a single Literal "ab" rather than two.
void addLiteral(std::vector<Token>& tokens, std::string_view text) {
    if (!tokens.empty() && tokens.back().kind == Token::Literal) {
        tokens.back().text += text;
        return;
    }
    Token t;
    t.text.assign(text);
    tokens.push_back(std::move(t));
}

// Splits a code into its sections at the semicolons outside quotes, brackets and escapes.
std::vector<std::string_view> splitSections(std::string_view code) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    bool quoted = false;
    bool bracket = false;
    // quoted and bracket hold until their closing character, so a ';' inside "..." or [...] never
    // splits.
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
        } else if (bracket) {
            bracket = c != ']';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[') {
            bracket = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i; // the next character belongs to this one
        } else if (c == ';') {
            parts.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last part is always pushed, so the result is never empty: "" gives one empty part and
    // "0;" gives "0" and "".
    parts.push_back(code.substr(start));
    return parts;
}

bool isColourName(std::string_view name) {
    static constexpr std::string_view kColours[] = {"BLACK",   "BLUE", "CYAN",  "GREEN",
                                                    "MAGENTA", "RED",  "WHITE", "YELLOW"};
    for (std::string_view colour : kColours) {
        if (name.size() == colour.size() && equalsNoCase(name, 0, colour))
            return true;
    }
    // Accepts COLOR followed by one or more digits in any case, e.g. "Color10"; a bare "COLOR" is
    // rejected.
    if (name.size() > 5 && equalsNoCase(name, 0, "COLOR")) {
        for (char c : name.substr(5)) {
            if (c < '0' || c > '9')
                return false;
        }
        return true;
    }
    return false;
}

// What a [...] of a code holds: a colour (ignored: the grid does not colour values), a
// currency and locale ([$€-407] shows €), an elapsed time unit ([h], [mm], [ss]); anything
// else (a condition such as [>=100], a calendar or numeral system) is not supported.
void bracket(std::vector<Token>& tokens, std::string_view inside, Unsupported& unsupported) {
    if (inside.empty()) {
        unsupported.note("an empty bracket []");
        return;
    }
    // The currency text is what lies between '$' and the first '-', or all of the rest when there
    // is no '-': "[$USD]" shows "USD".
    if (inside.front() == '$') {
        addLiteral(tokens, inside.substr(1, inside.find('-') == std::string_view::npos
                                                ? std::string_view::npos
                                                : inside.find('-') - 1));
        return;
    }
    const char unit = lower(inside.front());
    // The bracket must be a run of one unit letter in either case: "[ss]" gives a Second with
    // count 2, while "[hmm]" falls through to unsupported.
    if ((unit == 'h' || unit == 'm' || unit == 's') &&
        inside.find_first_not_of(std::string{unit, static_cast<char>(unit - 'a' + 'A')}) ==
            std::string_view::npos) {
        Token t;
        t.kind = unit == 'h' ? Token::Hour : unit == 'm' ? Token::Minute : Token::Second;
        t.count = static_cast<int>(inside.size());
        t.elapsed = true;
        tokens.push_back(t);
        return;
    }
    if (isColourName(inside))
        return;
    // The note quotes at most 40 characters of the bracket and adds ", a condition" when it starts
    // with <, > or =.
    unsupported.note("[" + std::string(inside.substr(0, 40)) + "]" +
                     (inside.find_first_of("<>=") == 0 ? ", a condition" : ""));
}

std::vector<Token> tokenise(std::string_view s, Unsupported& unsupported) {
    std::vector<Token> tokens;
    // Cases that consume extra characters move i themselves; continue skips the single-character
    // literal fallback, and break goes on to the word and date checks below.
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const char lc = lower(c);
        Token t;
        switch (c) {
        case '"': {
            // An unclosed quote takes the rest of the section as literal text.
            const size_t close = s.find('"', i + 1);
            const size_t end = close == std::string_view::npos ? s.size() : close;
            addLiteral(tokens, s.substr(i + 1, end - i - 1));
            i = end;
            continue;
        }
        case '\\':
            if (i + 1 < s.size()) {
                addLiteral(tokens, s.substr(++i, 1));
            }
            continue;
        case '_': // a blank as wide as the next character: one blank here
            addLiteral(tokens, " ");
            // Skips the character that follows whatever it is; at the end of the string this moves
            // i past the end and the loop stops.
            ++i;
            continue;
        case '*': // repeat the next character to fill the cell: no width here, so nothing
            ++i;
            continue;
        case '[': {
            const size_t close = s.find(']', i + 1);
            const size_t end = close == std::string_view::npos ? s.size() : close;
            bracket(tokens, s.substr(i + 1, end - i - 1), unsupported);
            // i lands on ']', and the loop's ++i steps past it; with no ']' the whole rest is
            // taken as the bracket.
            i = end;
            continue;
        }
        case '/':
            t.kind = Token::Slash;
            t.ch = c;
            tokens.push_back(t);
            continue;
        case 'E':
        case 'e':
            // An E with no sign after it falls through and ends up as a literal letter.
            if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
                t.kind = Token::Exponent;
                t.ch = s[i + 1];
                t.text = std::string(1, c);
                tokens.push_back(std::move(t));
                ++i;
                continue;
            }
            break;
        case '0':
        case '#':
        case '?':
        case '.':
        case ',':
        case '%':
        case '@':
            t.kind = c == '.'   ? Token::Point
                     : c == ',' ? Token::Comma
                     : c == '%' ? Token::Percent
                     : c == '@' ? Token::At
                                : Token::Digit;
            t.ch = c;
            tokens.push_back(t);
            continue;
        default:
            break;
        }
        if (lc == 'g' && equalsNoCase(s, i, "GENERAL")) {
            t.kind = Token::General;
            tokens.push_back(t);
            // Together with the loop's ++i this consumes all seven letters of GENERAL.
            i += 6;
            continue;
        }
        if (lc == 'a' && equalsNoCase(s, i, "AM/PM")) {
            t.kind = Token::AmPm;
            t.text = "AM/PM";
            tokens.push_back(std::move(t));
            i += 4;
            continue;
        }
        if (lc == 'a' && equalsNoCase(s, i, "A/P")) {
            t.kind = Token::AmPm;
            // Keeps the letters as written, so "a/p" stores "ap" and the formatter can show
            // lowercase.
            t.text = {s[i], s[i + 2]};
            tokens.push_back(std::move(t));
            i += 2;
            continue;
        }
        // Runs are matched case-insensitively ("Mmm" counts 3). Every m is a Month here;
        // finishDateSection turns some into minutes.
        if (lc == 'd' || lc == 'm' || lc == 'y' || lc == 'h' || lc == 's') {
            size_t run = 1;
            while (i + run < s.size() && lower(s[i + run]) == lc) {
                ++run;
            }
            t.kind = lc == 'd'   ? Token::Day
                     : lc == 'm' ? Token::Month
                     : lc == 'y' ? Token::Year
                     : lc == 'h' ? Token::Hour
                                 : Token::Second;
            t.count = static_cast<int>(run);
            tokens.push_back(t);
            i += run - 1;
            continue;
        }
        // Anything unrecognised, including spaces, colons and digits 1 to 9, is shown as written.
        addLiteral(tokens, s.substr(i, 1));
    }
    return tokens;
}

bool isDateCode(Token::Kind k) {
    // Depends on the enum order: Day through AmPm are the date codes, and SubSecond, declared
    // after AmPm, is not.
    return k >= Token::Day && k <= Token::AmPm;
}

// Turns the symbols of a date section that mean nothing there into literals, reads the
// decimals of the seconds ("ss.00"), and tells months from minutes: m or mm right after hours
// or right before seconds means minutes.
void finishDateSection(Section& sec, Unsupported& unsupported) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < sec.tokens.size(); ++i) {
        Token& t = sec.tokens[i];
        // Only a point directly after a seconds code starts decimals: "ss.00" reads two, while "ss
        // .00" keeps the point and zeros as literals.
        if (t.kind == Token::Point && !tokens.empty() && tokens.back().kind == Token::Second) {
            int zeros = 0;
            while (i + 1 < sec.tokens.size() && sec.tokens[i + 1].kind == Token::Digit &&
                   sec.tokens[i + 1].ch == '0') {
                ++zeros;
                ++i;
            }
            if (zeros > 0) {
                Token sub;
                sub.kind = Token::SubSecond;
                // All the zeros are consumed, but at most three count: "ss.0000" gives a SubSecond
                // of 3. The section keeps the largest count of any of its SubSecond tokens.
                sub.count = std::min(zeros, 3);
                sec.subSecondDigits = std::max(sec.subSecondDigits, sub.count);
                tokens.push_back(std::move(sub));
                continue;
            }
        }
        switch (t.kind) {
        case Token::Digit:
            // Digit placeholders mean nothing in a date, so "yyyy0" shows a literal 0.
            addLiteral(tokens, std::string_view(&t.ch, 1));
            break;
        case Token::Point:
            addLiteral(tokens, ".");
            break;
        case Token::Slash:
            addLiteral(tokens, "/");
            break;
        case Token::Comma:
            addLiteral(tokens, ",");
            break;
        case Token::Percent:
            addLiteral(tokens, "%");
            break;
        case Token::Exponent:
            unsupported.note("an exponent in a date or time");
            break;
        case Token::At:
        case Token::General:
            break;
        default:
            tokens.push_back(std::move(t));
            break;
        }
    }
    // Runs after the rewrite, so previous and next see only date codes and the literals between
    // them are skipped: in "h:mm" the mm follows Hour across the ':'.
    Token::Kind previous = Token::Literal;
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (!isDateCode(t.kind)) {
            continue;
        }
        // Three or more m's always stay a month name, never minutes.
        if (t.kind == Token::Month && t.count <= 2) {
            Token::Kind next = Token::Literal;
            for (size_t j = i + 1; j < tokens.size(); ++j) {
                if (isDateCode(tokens[j].kind)) {
                    next = tokens[j].kind;
                    break;
                }
            }
            // "mm:ss" becomes minutes through the following Second, "h:mm" through the preceding
            // Hour, and a lone "mm" stays a month.
            if (previous == Token::Hour || next == Token::Second) {
                t.kind = Token::Minute;
            }
        }
        if (t.kind == Token::Hour || t.kind == Token::Minute || t.kind == Token::Second) {
            sec.hasTime = true;
            // Elapsed minutes from "[mm]" arrive already as Minute tokens and set elapsed here.
            sec.elapsed = sec.elapsed || t.elapsed;
        }
        if (t.kind == Token::AmPm) {
            sec.twelveHour = true;
            sec.hasTime = true;
        }
        previous = t.kind;
    }
    sec.tokens = std::move(tokens);
}

// Finds an exponent ("0.00E+00": the placeholders after E+ show the exponent) and a
// fraction's bar ("# ?/?", "?/8": the placeholders next to "/" are its numerator and
// denominator, digits after "/" a fixed denominator) in a number section. Any other "/" is
// shown as it stands.
void findExponentAndFraction(Section& sec, Unsupported& unsupported) {
    std::vector<Token>& tokens = sec.tokens;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (t.kind == Token::Exponent) {
            std::size_t j = i + 1;
            // Only the first exponent with placeholders counts; any later E+ is shown as literal
            // text like "E+".
            if (sec.scientific) {
                t.kind = Token::Literal;
                t.text += t.ch;
                continue;
            }
            while (j < tokens.size() && tokens[j].kind == Token::Digit) {
                tokens[j].kind = Token::ExponentDigit;
                sec.exponentPlaceholders += tokens[j++].ch;
            }
            // An exponent with no placeholders after it ("0E+x") is shown as the letter and its
            // sign.
            if (j == i + 1) {
                t.kind = Token::Literal;
                t.text += t.ch;
            } else {
                sec.scientific = true;
            }
            continue;
        }
        if (t.kind != Token::Slash)
            continue;
        // A fraction needs a placeholder right before the bar and either a placeholder or a
        // literal starting with 1 to 9 right after it. Only the first such bar counts; later bars
        // become "/".
        const bool numerator = i > 0 && tokens[i - 1].kind == Token::Digit;
        const bool placeholders = i + 1 < tokens.size() && tokens[i + 1].kind == Token::Digit;
        const bool fixed = i + 1 < tokens.size() && tokens[i + 1].kind == Token::Literal &&
                           tokens[i + 1].text[0] >= '1' && tokens[i + 1].text[0] <= '9';
        if (sec.type == Section::Fraction || !numerator || !(placeholders || fixed)) {
            t.kind = Token::Literal;
            t.text = "/";
            continue;
        }
        sec.type = Section::Fraction;
        // Walks left over the contiguous placeholders, so in "# ?/?" only the '?' is the
        // numerator, because the space stops the walk.
        for (std::size_t j = i; j > 0 && tokens[j - 1].kind == Token::Digit; --j) {
            tokens[j - 1].kind = Token::NumeratorDigit;
            sec.numeratorPlaceholders.insert(0, 1, tokens[j - 1].ch);
        }
        if (placeholders) {
            for (std::size_t j = i + 1; j < tokens.size() && tokens[j].kind == Token::Digit; ++j) {
                tokens[j].kind = Token::DenominatorDigit;
                sec.denominatorPlaceholders += tokens[j].ch;
            }
        } else {
            std::string& text = tokens[i + 1].text;
            std::size_t n = 0;
            // Reads at most nine leading digits, so the value stays below 10^9: "?/16" gives 16,
            // and any text after the digits stays literal.
            while (n < text.size() && n < 9 && text[n] >= '0' && text[n] <= '9')
                sec.fixedDenominator = sec.fixedDenominator * 10 + (text[n++] - '0');
            text.erase(0, n);
        }
    }
    // Only the first problem found is kept, so the checks that follow add nothing once an earlier
    // note exists.
    if (sec.type == Section::Fraction) {
        for (const Token& t : tokens) {
            if (t.kind == Token::Point)
                unsupported.note("a decimal point in a fraction");
            if (t.kind == Token::Exponent)
                unsupported.note("an exponent with a fraction");
        }
    }
}

// Resolves the commas of a number section and counts its placeholders.
void finishNumberSection(Section& sec, Unsupported& unsupported) {
    findExponentAndFraction(sec, unsupported);
    std::vector<Token>& tokens = sec.tokens;
    // Taken after findExponentAndFraction, so only plain Digit tokens count, not exponent,
    // numerator or denominator ones.
    size_t lastDigit = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::Digit) {
            lastDigit = i;
        }
    }
    bool afterPoint = false;
    bool seenDigit = false;
    bool seenZero = false;
    std::vector<Token> out;
    out.reserve(tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        switch (t.kind) {
        case Token::Digit:
            seenDigit = true;
            if (afterPoint) {
                ++sec.decimals;
            } else {
                sec.integerPlaceholders += t.ch;
                // minDigits counts integer placeholders from the first 0 or ? on: "#,#00" has
                // integerPlaceholders "###0" plus a 0, and minDigits 2.
                if (t.ch != '#') {
                    seenZero = true;
                }
                if (seenZero) {
                    ++sec.minDigits;
                }
            }
            out.push_back(std::move(t));
            break;
        case Token::Point:
            if (afterPoint) {
                addLiteral(out, ".");
            } else {
                afterPoint = true;
                out.push_back(std::move(t));
            }
            break;
        case Token::Comma: {
            // A comma between placeholders groups thousands; commas right after the last
            // placeholder divide by 1000 each; any other comma is shown as it stands.
            size_t j = i;
            // A run of commas is handled as one unit, and i jumps to its end.
            while (j < tokens.size() && tokens[j].kind == Token::Comma) {
                ++j;
            }
            const bool nextIsDigit = j < tokens.size() && tokens[j].kind == Token::Digit;
            const bool prevIsDigit = i > 0 && tokens[i - 1].kind == Token::Digit;
            // In "#,##0" the comma has a placeholder on each side before the point, so it sets
            // grouping and is dropped from the output.
            if (seenDigit && nextIsDigit && !afterPoint) {
                sec.grouping = true;
            } else if (prevIsDigit && i > lastDigit) {
                // "0,," drops both commas and sets scale to -6, so the value is divided by a
                // million.
                sec.scale -= 3 * static_cast<int>(j - i);
            } else {
                addLiteral(out, std::string(j - i, ','));
            }
            i = j - 1;
            break;
        }
        case Token::Percent:
            // The percent token stays in the output so the sign is shown, while scale multiplies
            // the value by 100.
            sec.scale += 2;
            out.push_back(std::move(t));
            break;
        default:
            out.push_back(std::move(t));
            break;
        }
    }
    tokens = std::move(out);
}

Section parseSection(std::string_view text, Unsupported& unsupported) {
    Section sec;
    sec.tokens = tokenise(text, unsupported);
    // Date codes take priority: a section holding both date codes and digits is read as a date,
    // and its digits become literals.
    bool date = false, digits = false, at = false;
    for (const Token& t : sec.tokens) {
        date = date || isDateCode(t.kind);
        digits = digits || t.kind == Token::Digit;
        at = at || t.kind == Token::At;
    }
    if (at && (date || digits))
        unsupported.note("@ with digit or date codes");
    if (date) {
        sec.type = Section::Date;
        finishDateSection(sec, unsupported);
    } else if (digits) {
        sec.type = Section::Number;
        finishNumberSection(sec, unsupported);
    } else {
        // A section with no digits or date codes shows a stray bar or exponent as text, e.g. "E+".
        for (Token& t : sec.tokens) {
            if (t.kind == Token::Slash || t.kind == Token::Exponent) {
                t.text = t.kind == Token::Slash ? std::string("/") : t.text + t.ch;
                t.kind = Token::Literal;
            }
        }
        if (at)
            sec.type = Section::Text;
    }
    return sec;
}

} // namespace

// The unsupported message is set on every call and is empty when the code held nothing
// unsupported.
std::vector<Section> readCode(std::string_view code, std::string& unsupported) {
    Unsupported found;
    const std::vector<std::string_view> parts = splitSections(code);
    // Sections past the fourth are noted as unsupported and never parsed.
    if (parts.size() > 4) {
        found.note("more than four sections");
    }
    std::vector<Section> sections;
    for (std::string_view part : parts) {
        if (sections.size() == 4) {
            break;
        }
        sections.push_back(parseSection(part, found));
    }
    unsupported = std::move(found.what);
    return sections;
}

} // namespace wb::detail::formatcode
