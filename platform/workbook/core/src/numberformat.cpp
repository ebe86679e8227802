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
        AmPm, // text holds "AM/PM" or the two letters of "A/P" as written
    };
    Kind kind = Literal;
    char ch = 0;
    int count = 0;
    std::string text;
};

struct Section {
    enum Type { Literals, Number, Date, Text };
    Type type = Literals;
    std::vector<Token> tokens;
    // Number sections.
    std::string integerPlaceholders; // the placeholders before the point, left to right
    int minDigits = 0;               // placeholders from the first 0 or ? on
    int decimals = 0;                // placeholders after the point
    bool grouping = false;
    int scale = 0; // power of ten: +2 per "%", -3 per scaling comma
    // Date sections.
    bool hasTime = false;
    bool twelveHour = false;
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

std::vector<Token> tokenise(std::string_view s) {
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
        case '[': { // colour, condition or locale: read and ignored
            const size_t close = s.find(']', i + 1);
            i = close == std::string_view::npos ? s.size() : close;
            continue;
        }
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

// Turns the symbols of a date section that mean nothing there into literals, and tells
// months from minutes: m or mm right after hours or right before seconds means minutes.
void finishDateSection(Section& sec) {
    std::vector<Token> tokens;
    for (Token& t : sec.tokens) {
        switch (t.kind) {
        case Token::Digit:
            addLiteral(tokens, std::string_view(&t.ch, 1));
            break;
        case Token::Point:
            addLiteral(tokens, ".");
            break;
        case Token::Comma:
            addLiteral(tokens, ",");
            break;
        case Token::Percent:
            addLiteral(tokens, "%");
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
        }
        if (t.kind == Token::AmPm) {
            sec.twelveHour = true;
            sec.hasTime = true;
        }
        previous = t.kind;
    }
    sec.tokens = std::move(tokens);
}

// Resolves the commas of a number section and counts its placeholders.
void finishNumberSection(Section& sec) {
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

Section parseSection(std::string_view text) {
    Section sec;
    sec.tokens = tokenise(text);
    bool date = false, digits = false, at = false;
    for (const Token& t : sec.tokens) {
        date = date || isDateCode(t.kind);
        digits = digits || t.kind == Token::Digit;
        at = at || t.kind == Token::At;
    }
    if (date) {
        sec.type = Section::Date;
        finishDateSection(sec);
    } else if (digits) {
        sec.type = Section::Number;
        finishNumberSection(sec);
    } else if (at) {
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

// The digits of a number section, the value already rounded to the section's decimals.
void appendNumberSection(std::string& out, const Section& sec, const DecimalDigits& d) {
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
    // With a time of day the serial is rounded to the second (23:59:59.7 is the next day);
    // a date alone takes the day the serial falls in.
    if (!(std::fabs(value) < 1e7)) { // far beyond year 9999 either way (and NaN)
        appendGeneral(out, value);
        return;
    }
    long long days;
    long long seconds = 0;
    if (sec.hasTime) {
        const double total = std::round(value * 86400.0);
        const long long t = static_cast<long long>(total);
        days = t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
        seconds = t - days * 86400;
    } else {
        days = static_cast<long long>(std::floor(value));
    }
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
            int h = hour;
            if (sec.twelveHour) {
                h = hour % 12 == 0 ? 12 : hour % 12;
            }
            appendPadded(out, h, std::min(t.count, 2));
            break;
        }
        case Token::Minute:
            appendPadded(out, minute, std::min(t.count, 2));
            break;
        case Token::Second:
            appendPadded(out, second, std::min(t.count, 2));
            break;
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
    bool general = true;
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
            const DecimalDigits d = rounded(sec, value);
            if (minus && !d.isZero()) {
                out += '-';
            }
            appendNumberSection(out, sec, d);
            return;
        }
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
            return rounded(sec, magnitude).isZero();
        }
        return magnitude == 0.0;
    }
};

std::shared_ptr<const NumberFormat> NumberFormat::parse(std::string_view code) {
    auto format = std::make_shared<NumberFormat>();
    format->m_code.assign(code);
    auto impl = std::make_shared<Impl>();
    if (!code.empty() && !(code.size() == 7 && equalsNoCase(code, 0, "GENERAL"))) {
        impl->general = false;
        for (std::string_view part : splitSections(code)) {
            if (impl->sections.size() == 4) {
                break; // a fifth section is not a format: ignored
            }
            impl->sections.push_back(parseSection(part));
        }
        format->m_isDate = impl->sections.front().type == Section::Date;
        format->m_isText = impl->sections.size() == 1 && impl->sections[0].type == Section::Text;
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
