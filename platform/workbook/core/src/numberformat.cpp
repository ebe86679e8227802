#include "wbcore/numberformat.h"

#include "decimaltext.h"
#include "wbcore/dateserial.h"
#include "wbcore/entry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace wb {

namespace {

using detail::DecimalDigits;

// ---------------------------------------------------------------------------------------------
// General

// General in a default-width cell: at most 11 characters for the digits, the point and an
// exponent (the sign does not count). Plain form for decimal exponents -4 to 10, rounded to
// the places that fit; otherwise the exponent form with as many mantissa digits as fit.
constexpr int kGeneralWidth = 11;

void appendPlain(std::string& out, const DecimalDigits& d) {
    detail::appendIntegerDigits(out, d);
    const int places = d.count - d.point;
    if (places > 0) {
        out += '.';
        detail::appendFractionDigits(out, d, places);
    }
}

// The places after the point that General shows for a decimal exponent from -4 to 10: the
// width less the integer digits (or the "0" in front of a fraction) and the point.
int generalDecimals(int exponent) {
    return std::max(0, kGeneralWidth - 1 - (exponent >= 0 ? exponent + 1 : 1));
}

void appendGeneral(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "#NUM!";
        return;
    }
    const DecimalDigits d = detail::toDecimal(value, 15);
    if (d.isZero()) {
        out += '0';
        return;
    }
    if (value < 0) {
        out += '-';
    }
    const int exponent = d.point - 1;
    if (exponent >= -4 && exponent <= 10) {
        DecimalDigits r = d;
        detail::roundToDecimals(r, generalDecimals(exponent));
        if (r.point <= kGeneralWidth) { // 99999999999.5 carries to 12 digits: exponent form
            appendPlain(out, r);
            return;
        }
    }
    // Exponent form "1.23457E+11": the mantissa gets what "E+xx" leaves of the width.
    const int exponentDigits = exponent <= -100 || exponent >= 100 ? 3 : 2;
    DecimalDigits r = d;
    detail::roundToDigits(r, kGeneralWidth - 3 - exponentDigits);
    if (r.point - 1 == -4) { // 0.0000999999 carries into the plain range
        r = d;
        detail::roundToDecimals(r, generalDecimals(-4));
        appendPlain(out, r);
        return;
    }
    out += r.digits[0];
    if (r.count > 1) {
        out += '.';
        out.append(r.digits + 1, static_cast<size_t>(r.count - 1));
    }
    detail::appendExponent(out, r.point - 1);
}

// ---------------------------------------------------------------------------------------------
// Format codes

const char* const kMonthNames[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
const char* const kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};

struct Token {
    enum Kind : std::uint8_t {
        Literal, // text
        Digit,   // ch is '0', '#' or '?'
        Point,
        Slash,    // a fraction's bar, or a literal "/"
        Exponent, // E+, E-, e+ or e-: ch is the sign, text the letter
        // the placeholders of an exponent, a fraction's numerator and its denominator, told
        // from Digit by finishNumberSection
        ExponentDigit,
        NumeratorDigit,
        DenominatorDigit,
        Comma, // resolved after tokenising into grouping, scaling or a literal
        Percent,
        At, // the text placeholder
        General,
        // date and time codes; count is the run length
        Day,
        Month,
        Minute, // an m or mm next to hours or seconds
        Year,
        Hour,
        Second,
        AmPm,      // text holds "AM/PM" or the two letters of "A/P" as written
        SubSecond, // the decimals of the seconds ("ss.00"); count is how many
    };
    Kind kind = Literal;
    char ch = 0;
    int count = 0;
    bool elapsed = false; // [h], [mm], [ss]: the whole time in that unit
    std::string text;
};

struct Section {
    enum Type { Literals, Number, Fraction, Date, Text };
    Type type = Literals;
    std::vector<Token> tokens;
    // Number sections.
    std::string integerPlaceholders; // the placeholders before the point, left to right
    int minDigits = 0;               // placeholders from the first 0 or ? on
    int decimals = 0;                // placeholders after the point
    bool grouping = false;
    int scale = 0; // power of ten: +2 per "%", -3 per scaling comma
    bool scientific = false;
    // Fraction sections: the placeholders of the numerator and the denominator, or the fixed
    // denominator ("# ?/8").
    std::string numeratorPlaceholders;
    std::string denominatorPlaceholders;
    long long fixedDenominator = 0;
    // Date sections.
    bool hasTime = false;
    bool twelveHour = false;
    bool elapsed = false; // a time in [h], [mm] or [ss]
    int subSecondDigits = 0;
    // Scientific sections: the placeholders of the exponent.
    std::string exponentPlaceholders;
};

// The parts of a code that this engine cannot show; what `unsupported` names when a code
// holds one.
struct Unsupported {
    std::string what;
    void note(std::string why) {
        if (what.empty())
            what = std::move(why);
    }
};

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

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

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
    if (inside.front() == '$') {
        addLiteral(tokens, inside.substr(1, inside.find('-') == std::string_view::npos
                                                ? std::string_view::npos
                                                : inside.find('-') - 1));
        return;
    }
    const char unit = lower(inside.front());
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
    unsupported.note("[" + std::string(inside.substr(0, 40)) + "]" +
                     (inside.find_first_of("<>=") == 0 ? ", a condition" : ""));
}

std::vector<Token> tokenise(std::string_view s, Unsupported& unsupported) {
    std::vector<Token> tokens;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const char lc = lower(c);
        Token t;
        switch (c) {
        case '"': {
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
            ++i;
            continue;
        case '*': // repeat the next character to fill the cell: no width here, so nothing
            ++i;
            continue;
        case '[': {
            const size_t close = s.find(']', i + 1);
            const size_t end = close == std::string_view::npos ? s.size() : close;
            bracket(tokens, s.substr(i + 1, end - i - 1), unsupported);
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
            t.text = {s[i], s[i + 2]};
            tokens.push_back(std::move(t));
            i += 2;
            continue;
        }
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
        addLiteral(tokens, s.substr(i, 1));
    }
    return tokens;
}

bool isDateCode(Token::Kind k) {
    return k >= Token::Day && k <= Token::AmPm;
}

// Turns the symbols of a date section that mean nothing there into literals, reads the
// decimals of the seconds ("ss.00"), and tells months from minutes: m or mm right after hours
// or right before seconds means minutes.
void finishDateSection(Section& sec, Unsupported& unsupported) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < sec.tokens.size(); ++i) {
        Token& t = sec.tokens[i];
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
                sub.count = std::min(zeros, 3);
                sec.subSecondDigits = std::max(sec.subSecondDigits, sub.count);
                tokens.push_back(std::move(sub));
                continue;
            }
        }
        switch (t.kind) {
        case Token::Digit:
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
    Token::Kind previous = Token::Literal;
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (!isDateCode(t.kind)) {
            continue;
        }
        if (t.kind == Token::Month && t.count <= 2) {
            Token::Kind next = Token::Literal;
            for (size_t j = i + 1; j < tokens.size(); ++j) {
                if (isDateCode(tokens[j].kind)) {
                    next = tokens[j].kind;
                    break;
                }
            }
            if (previous == Token::Hour || next == Token::Second) {
                t.kind = Token::Minute;
            }
        }
        if (t.kind == Token::Hour || t.kind == Token::Minute || t.kind == Token::Second) {
            sec.hasTime = true;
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
            if (sec.scientific) {
                t.kind = Token::Literal;
                t.text += t.ch;
                continue;
            }
            while (j < tokens.size() && tokens[j].kind == Token::Digit) {
                tokens[j].kind = Token::ExponentDigit;
                sec.exponentPlaceholders += tokens[j++].ch;
            }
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
            while (n < text.size() && n < 9 && text[n] >= '0' && text[n] <= '9')
                sec.fixedDenominator = sec.fixedDenominator * 10 + (text[n++] - '0');
            text.erase(0, n);
        }
    }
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
            while (j < tokens.size() && tokens[j].kind == Token::Comma) {
                ++j;
            }
            const bool nextIsDigit = j < tokens.size() && tokens[j].kind == Token::Digit;
            const bool prevIsDigit = i > 0 && tokens[i - 1].kind == Token::Digit;
            if (seenDigit && nextIsDigit && !afterPoint) {
                sec.grouping = true;
            } else if (prevIsDigit && i > lastDigit) {
                sec.scale -= 3 * static_cast<int>(j - i);
            } else {
                addLiteral(out, std::string(j - i, ','));
            }
            i = j - 1;
            break;
        }
        case Token::Percent:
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

void appendPadded(std::string& out, long long value, int width) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    for (int n = static_cast<int>(res.ptr - buf); n < width; ++n) {
        out += '0';
    }
    out.append(buf, res.ptr);
}

// Digits in a run of placeholders: the placeholders left of the digits fill with "0" for 0,
// a blank for ? and nothing for #; digits beyond the placeholders all show.
void appendAlignedRight(std::string& out, std::string_view digits, std::string_view placeholders) {
    for (std::size_t i = 0; i + digits.size() < placeholders.size(); ++i) {
        const char p = placeholders[i];
        if (p == '0')
            out += '0';
        else if (p == '?')
            out += ' ';
    }
    out += digits;
}

// A denominator: digits left-aligned, ? placeholders beyond them blanks (so that the bars of a
// column of fractions line up), 0 placeholders leading zeros.
void appendAlignedLeft(std::string& out, std::string_view digits, std::string_view placeholders) {
    std::size_t zeros = 0;
    std::size_t blanks = 0;
    for (std::size_t i = digits.size(); i < placeholders.size(); ++i) {
        const char p = placeholders[i];
        zeros += p == '0' ? 1 : 0;
        blanks += p == '?' ? 1 : 0;
    }
    out.append(zeros, '0');
    out += digits;
    out.append(blanks, ' ');
}

std::string digitsOf(long long value) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

// A scientific section's mantissa, rounded to its decimals, and its exponent: a multiple of the
// number of integer placeholders, so 0.00E+00 shows one digit before the point and ##0.0E+0
// one to three (engineering notation); without integer placeholders (.00E+00) the mantissa
// lies below 1.
DecimalDigits scientificParts(const Section& sec, double magnitude, int& exponent) {
    DecimalDigits d = detail::toDecimal(magnitude, 15);
    exponent = 0;
    if (d.isZero()) {
        return d;
    }
    d.point += sec.scale;
    const int k = static_cast<int>(sec.integerPlaceholders.size());
    const auto exponentOf = [k](int point) {
        if (k == 0) {
            return point;
        }
        const int e = point - 1;
        return (e >= 0 ? e / k : -((-e + k - 1) / k)) * k;
    };
    exponent = exponentOf(d.point);
    d.point -= exponent;
    detail::roundToDecimals(d, sec.decimals);
    // 9.99 shown as 0.0E+0 carries to 10.0: the exponent moves on.
    if (const int carried = exponentOf(d.point + exponent); carried != exponent) {
        d.point += exponent - carried;
        exponent = carried;
    }
    return d;
}

// p/q, q at most maxDenominator, nearest x (x >= 0): the last convergent of x's continued
// fraction within the bound, or the semiconvergent after it when that is nearer.
void nearestFraction(double x, long long maxDenominator, long long& p, long long& q) {
    long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double r = x;
    for (int i = 0; i < 64; ++i) {
        const double a = std::floor(r);
        if (a > 1e15) {
            break;
        }
        const auto ai = static_cast<long long>(a);
        const long long q2 = q0 + ai * q1;
        if (q2 > maxDenominator) {
            break;
        }
        const long long p2 = p0 + ai * p1;
        p0 = p1, q0 = q1, p1 = p2, q1 = q2;
        const double rest = r - a;
        if (rest < 1e-12) {
            break;
        }
        r = 1.0 / rest;
    }
    if (q1 == 0) { // x beyond any bound: no convergent
        p = static_cast<long long>(std::llround(x));
        q = 1;
        return;
    }
    const long long k = (maxDenominator - q0) / q1;
    const long long ps = p0 + k * p1;
    const long long qs = q0 + k * q1;
    const double semiError = std::fabs(x - static_cast<double>(ps) / static_cast<double>(qs));
    const double error = std::fabs(x - static_cast<double>(p1) / static_cast<double>(q1));
    if (k > 0 && semiError < error) {
        p = ps, q = qs;
    } else {
        p = p1, q = q1;
    }
}

// A value as a fraction section shows it: whole part (0 without integer placeholders) and
// numerator over denominator.
struct FractionParts {
    long long whole = 0;
    long long numerator = 0;
    long long denominator = 1;
};

FractionParts fractionParts(const Section& sec, double magnitude) {
    FractionParts f;
    double v = magnitude;
    for (int i = 0; i < sec.scale; ++i) {
        v *= 10.0;
    }
    for (int i = 0; i > sec.scale; --i) {
        v /= 10.0;
    }
    const bool hasWhole = !sec.integerPlaceholders.empty();
    const double whole = hasWhole ? std::floor(v) : 0.0;
    const double rest = v - whole;
    f.whole = static_cast<long long>(whole);
    if (sec.fixedDenominator > 0) {
        f.denominator = sec.fixedDenominator;
        f.numerator = std::llround(rest * static_cast<double>(sec.fixedDenominator));
    } else {
        long long maxDenominator = 1;
        for (std::size_t i = 0; i < sec.denominatorPlaceholders.size() && i < 9; ++i) {
            maxDenominator *= 10;
        }
        nearestFraction(rest, maxDenominator - 1, f.numerator, f.denominator);
    }
    if (hasWhole && f.numerator >= f.denominator) { // 0.999 as ?/? is a whole 1
        f.whole += f.numerator / f.denominator;
        f.numerator %= f.denominator;
    }
    return f;
}

// Magnitudes a fraction section shows; larger ones show as General.
constexpr double kMaxFraction = 1e15;

void appendFractionSection(std::string& out, const Section& sec, double magnitude) {
    if (!(magnitude < kMaxFraction)) {
        appendGeneral(out, magnitude);
        return;
    }
    const FractionParts f = fractionParts(sec, magnitude);
    const bool hasWhole = !sec.integerPlaceholders.empty();
    // With a whole part, a fraction that rounds to nothing shows as blanks, and a whole part of
    // 0 shows only when nothing else does.
    const bool blank = hasWhole && f.numerator == 0;
    const std::string whole = f.whole == 0 && !blank ? std::string() : digitsOf(f.whole);
    const std::string denominator = digitsOf(f.denominator);
    const std::size_t denominatorWidth = sec.fixedDenominator > 0
                                             ? digitsOf(sec.fixedDenominator).size()
                                             : sec.denominatorPlaceholders.size();
    bool wholeDone = false, numeratorDone = false, denominatorDone = false;
    for (const Token& t : sec.tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::Percent:
            out += '%';
            break;
        case Token::Digit:
            if (!wholeDone) {
                wholeDone = true;
                std::string grouped;
                for (std::size_t i = 0; i < whole.size(); ++i) {
                    if (sec.grouping && i > 0 && (whole.size() - i) % 3 == 0) {
                        grouped += ',';
                    }
                    grouped += whole[i];
                }
                appendAlignedRight(out, grouped, sec.integerPlaceholders);
            }
            break;
        case Token::NumeratorDigit:
            if (!numeratorDone) {
                numeratorDone = true;
                if (blank) {
                    out.append(sec.numeratorPlaceholders.size(), ' ');
                } else {
                    appendAlignedRight(out, digitsOf(f.numerator), sec.numeratorPlaceholders);
                }
            }
            break;
        case Token::Slash:
            out += blank ? ' ' : '/';
            if (sec.fixedDenominator > 0) {
                blank ? out.append(denominatorWidth, ' ') : out.append(denominator);
            }
            break;
        case Token::DenominatorDigit:
            if (!denominatorDone) {
                denominatorDone = true;
                if (blank) {
                    out.append(denominatorWidth, ' ');
                } else {
                    appendAlignedLeft(out, denominator, sec.denominatorPlaceholders);
                }
            }
            break;
        default:
            break;
        }
    }
}

// The digits of a number section, the value already rounded to the section's decimals; a
// scientific section's mantissa with its exponent.
void appendNumberSection(std::string& out, const Section& sec, const DecimalDigits& d,
                         int exponent = 0) {
    // Integer digits, padded with the fillers of the 0 and ? placeholders they reach.
    const int valueDigits = d.isZero() || d.point <= 0 ? 0 : d.point;
    const int len = std::max(valueDigits, sec.minDigits);
    std::string intBuf(static_cast<size_t>(len), '0');
    for (int k = 0; k < len; ++k) {
        const int fromRight = len - 1 - k;
        if (fromRight < valueDigits) {
            intBuf[static_cast<size_t>(k)] = d.at(valueDigits - 1 - fromRight);
        } else if (sec.integerPlaceholders[sec.integerPlaceholders.size() - 1 -
                                           static_cast<size_t>(fromRight)] == '?') {
            intBuf[static_cast<size_t>(k)] = ' ';
        }
    }

    // Fraction digits; trailing zeros show only where a 0 placeholder (or ? as a blank) is.
    int lastSignificant = -1;
    for (int k = 0; k < sec.decimals; ++k) {
        if (d.at(d.point + k) != '0') {
            lastSignificant = k;
        }
    }

    int placeholder = 0; // integer placeholders seen so far, then fraction placeholders
    bool afterPoint = false;
    for (const Token& t : sec.tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::Percent:
            out += '%';
            break;
        case Token::Point:
            out += '.';
            afterPoint = true;
            placeholder = 0;
            break;
        case Token::Exponent:
            out += t.text;
            if (exponent < 0) {
                out += '-';
            } else if (t.ch == '+') {
                out += '+';
            }
            appendAlignedRight(out, digitsOf(exponent < 0 ? -exponent : exponent),
                               sec.exponentPlaceholders);
            break;
        case Token::Digit:
            if (!afterPoint) {
                // Placeholders take digits from the right; the leftmost takes all the rest.
                const int fromRight =
                    static_cast<int>(sec.integerPlaceholders.size()) - 1 - placeholder;
                const int last = len - 1 - fromRight;
                const int first = placeholder == 0 ? 0 : last;
                for (int k = std::max(first, 0); k <= last; ++k) {
                    const char c = intBuf[static_cast<size_t>(k)];
                    out += c;
                    const int position = len - 1 - k;
                    if (sec.grouping && position > 0 && position % 3 == 0) {
                        out += c == ' ' ? ' ' : ',';
                    }
                }
            } else {
                const char digit = d.at(d.point + placeholder);
                if (t.ch == '0' || placeholder <= lastSignificant) {
                    out += digit;
                } else if (t.ch == '?') {
                    out += ' ';
                }
            }
            ++placeholder;
            break;
        default:
            break;
        }
    }
}

void appendDateSection(std::string& out, const Section& sec, double value) {
    // With a time of day the serial is rounded to the second, or to the decimals of the
    // seconds shown (23:59:59.7 is the next day); a date alone takes the day the serial falls
    // in.
    if (!(std::fabs(value) < 1e7)) { // far beyond year 9999 either way (and NaN)
        appendGeneral(out, value);
        return;
    }
    if (sec.elapsed && value < 0) { // an elapsed time shows its magnitude with a minus
        out += '-';
        value = -value;
    }
    long long ticksPerSecond = 1;
    for (int i = 0; i < sec.subSecondDigits; ++i) {
        ticksPerSecond *= 10;
    }
    const long long ticksPerDay = 86400 * ticksPerSecond;
    long long days;
    long long seconds = 0;
    long long ticks = 0; // within the second
    if (sec.hasTime) {
        const auto t = static_cast<long long>(std::round(value * static_cast<double>(ticksPerDay)));
        days = t >= 0 ? t / ticksPerDay : -((-t + ticksPerDay - 1) / ticksPerDay);
        const long long inDay = t - days * ticksPerDay;
        seconds = inDay / ticksPerSecond;
        ticks = inDay % ticksPerSecond;
    } else {
        days = static_cast<long long>(std::floor(value));
    }
    const long long totalSeconds = days * 86400 + seconds; // for elapsed times
    const auto date = dateFromSerial(static_cast<double>(days));
    if (!date) {
        appendGeneral(out, value);
        return;
    }
    const int hour = static_cast<int>(seconds / 3600);
    const int minute = static_cast<int>(seconds / 60 % 60);
    const int second = static_cast<int>(seconds % 60);
    const int weekday = static_cast<int>(((days + 6) % 7 + 7) % 7); // serial 1 was a Sunday
    for (const Token& t : sec.tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::Day:
            if (t.count <= 2) {
                appendPadded(out, date->day, t.count);
            } else if (t.count == 3) {
                out.append(kDayNames[weekday], 3);
            } else {
                out += kDayNames[weekday];
            }
            break;
        case Token::Month:
            if (t.count <= 2) {
                appendPadded(out, date->month, t.count);
            } else if (t.count == 3) {
                out.append(kMonthNames[date->month - 1], 3);
            } else if (t.count == 4) {
                out += kMonthNames[date->month - 1];
            } else {
                out += kMonthNames[date->month - 1][0];
            }
            break;
        case Token::Year:
            if (t.count <= 2) {
                appendPadded(out, date->year % 100, 2);
            } else {
                appendPadded(out, date->year, 4);
            }
            break;
        case Token::Hour: {
            long long h = hour;
            if (t.elapsed) {
                h = totalSeconds / 3600;
            } else if (sec.twelveHour) {
                h = hour % 12 == 0 ? 12 : hour % 12;
            }
            appendPadded(out, h, std::min(t.count, 2));
            break;
        }
        case Token::Minute:
            appendPadded(out, t.elapsed ? totalSeconds / 60 : minute, std::min(t.count, 2));
            break;
        case Token::Second:
            appendPadded(out, t.elapsed ? totalSeconds : second, std::min(t.count, 2));
            break;
        case Token::SubSecond: {
            out += '.';
            std::string digits = digitsOf(ticks);
            digits.insert(0, static_cast<std::size_t>(sec.subSecondDigits) - digits.size(), '0');
            out.append(digits, 0, static_cast<std::size_t>(t.count));
            break;
        }
        case Token::AmPm:
            if (t.text == "AM/PM") {
                out += hour < 12 ? "AM" : "PM";
            } else {
                out += hour < 12 ? t.text[0] : t.text[1];
            }
            break;
        default:
            break;
        }
    }
}

// Literals with the value's General text where a General or @ stands.
void appendLiteralSection(std::string& out, const Section& sec, double magnitude) {
    for (const Token& t : sec.tokens) {
        if (t.kind == Token::Literal) {
            out += t.text;
        } else if (t.kind == Token::Percent) {
            out += '%';
        } else if (t.kind == Token::General || t.kind == Token::At) {
            appendGeneral(out, magnitude);
        }
    }
}

} // namespace

struct NumberFormat::Impl {
    bool general = true;           // also for a code that is not supported
    std::vector<Section> sections; // 1 to 4

    // How many sections serve numbers: at most the first three.
    int numberSections() const { return static_cast<int>(std::min<size_t>(sections.size(), 3)); }

    // The value as the section shows it, rounded; zero when it shows as zero.
    static DecimalDigits rounded(const Section& sec, double value) {
        DecimalDigits d = detail::toDecimal(value, 15);
        if (!d.isZero()) {
            d.point += sec.scale;
        }
        detail::roundToDecimals(d, sec.decimals);
        return d;
    }

    // Shows the value through one section; `minus` puts a sign in front of a value that does
    // not show as zero.
    static void append(std::string& out, const Section& sec, double value, bool minus) {
        switch (sec.type) {
        case Section::Number: {
            int exponent = 0;
            const DecimalDigits d =
                sec.scientific ? scientificParts(sec, value, exponent) : rounded(sec, value);
            if (minus && !d.isZero()) {
                out += '-';
            }
            appendNumberSection(out, sec, d, exponent);
            return;
        }
        case Section::Fraction:
            if (minus && !showsAsZero(sec, value)) {
                out += '-';
            }
            appendFractionSection(out, sec, value);
            return;
        case Section::Date:
            appendDateSection(out, sec, minus ? -value : value);
            return;
        case Section::Literals:
        case Section::Text:
            if (minus) {
                out += '-';
            }
            appendLiteralSection(out, sec, value);
            return;
        }
    }

    static bool showsAsZero(const Section& sec, double magnitude) {
        if (sec.type == Section::Number) {
            int exponent;
            return (sec.scientific ? scientificParts(sec, magnitude, exponent)
                                   : rounded(sec, magnitude))
                .isZero();
        }
        if (sec.type == Section::Fraction && magnitude < kMaxFraction) {
            const FractionParts f = fractionParts(sec, magnitude);
            return f.whole == 0 && f.numerator == 0;
        }
        return magnitude == 0.0;
    }
};

std::shared_ptr<const NumberFormat> NumberFormat::parse(std::string_view code) {
    auto format = std::make_shared<NumberFormat>();
    format->m_code.assign(code);
    auto impl = std::make_shared<Impl>();
    if (!code.empty() && !(code.size() == 7 && equalsNoCase(code, 0, "GENERAL"))) {
        Unsupported unsupported;
        const std::vector<std::string_view> parts = splitSections(code);
        if (parts.size() > 4) {
            unsupported.note("more than four sections");
        }
        for (std::string_view part : parts) {
            if (impl->sections.size() == 4) {
                break;
            }
            impl->sections.push_back(parseSection(part, unsupported));
        }
        if (!unsupported.what.empty()) {
            // Shown as General rather than wrongly; the workbook refuses to set such a code.
            format->m_unsupported = std::move(unsupported.what);
            impl->sections.clear();
        } else {
            impl->general = false;
            format->m_isDate = impl->sections.front().type == Section::Date;
            format->m_isText =
                impl->sections.size() == 1 && impl->sections[0].type == Section::Text;
        }
    }
    format->m_impl = std::move(impl);
    return format;
}

std::shared_ptr<const NumberFormat> NumberFormat::general() {
    static const std::shared_ptr<const NumberFormat> instance = parse("General");
    return instance;
}

std::string NumberFormat::formatNumber(double value) const {
    std::string out;
    if (m_impl->general || !std::isfinite(value)) {
        appendGeneral(out, value);
        return out;
    }
    const std::vector<Section>& sections = m_impl->sections;
    const int n = m_impl->numberSections();
    if (n == 1) {
        const Section& sec = sections[0];
        if (sec.type == Section::Text) {
            appendGeneral(out, value); // a text-only code shows numbers as General
        } else {
            Impl::append(out, sec, std::fabs(value), value < 0);
        }
        return out;
    }
    const double magnitude = std::fabs(value);
    if (value < 0 && !Impl::showsAsZero(sections[1], magnitude)) {
        Impl::append(out, sections[1], magnitude, false); // the section shows its own sign
    } else if (value == 0.0 || value < 0) {
        // Zero, and a negative value too small to show: the zero section, else the first.
        Impl::append(out, sections[n == 3 ? 2 : 0], 0.0, false);
    } else {
        Impl::append(out, sections[0], value, false);
    }
    return out;
}

std::string NumberFormat::formatText(const std::string& value) const {
    const std::vector<Section>& sections = m_impl->sections;
    const Section* textSection = nullptr;
    if (sections.size() == 4) {
        textSection = &sections[3];
    } else if (sections.size() == 1 && sections[0].type == Section::Text) {
        textSection = &sections[0];
    }
    if (!textSection) {
        return value;
    }
    std::string out;
    for (const Token& t : textSection->tokens) {
        if (t.kind == Token::At) {
            out += value;
        } else if (t.kind == Token::Literal) {
            out += t.text;
        }
    }
    return out;
}

std::string formatGeneral(double value) {
    std::string out;
    appendGeneral(out, value);
    return out;
}

std::string shortDateText(double serial) {
    const auto date = dateFromSerial(serial);
    if (!date) {
        return plainNumberText(serial);
    }
    std::string out;
    appendPadded(out, date->month, 1);
    out += '/';
    appendPadded(out, date->day, 1);
    out += '/';
    appendPadded(out, date->year, 4);
    return out;
}

} // namespace wb
