#include "wbcore/entry.h"

#include "common/trim.h"
#include "decimaltext.h"
#include "wbcore/dateserial.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace wb {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number without its sign: digits [,ddd]... [. digits] [e [sign] digits] [%]. Thousands
// separators stand only between well-placed groups of three in the integer part: "1,234" is a
// number, "1,23" and ",123" are not. The value is computed by from_chars from the digits alone,
// with a per cent sign folded into the exponent, so "7.1%" is exactly the double nearest 0.071.
bool parseNumber(std::string_view s, double& value, bool& percent) {
    const size_t n = s.size();
    size_t i = 0;
    std::string buf;
    buf.reserve(n + 12);
    size_t digits = 0;
    const size_t groupStart = i;
    while (i < n && isDigit(s[i])) {
        buf += s[i++];
    }
    digits += i - groupStart;
    if (i < n && s[i] == ',') {
        if (digits == 0 || digits > 3) {
            return false;
        }
        while (i < n && s[i] == ',') {
            if (i + 3 >= n || !isDigit(s[i + 1]) || !isDigit(s[i + 2]) || !isDigit(s[i + 3]) ||
                (i + 4 < n && isDigit(s[i + 4]))) {
                return false;
            }
            buf.append(s.data() + i + 1, 3);
            digits += 3;
            i += 4;
        }
    }
    if (i < n && s[i] == '.') {
        buf += s[i++];
        const size_t fracStart = i;
        while (i < n && isDigit(s[i])) {
            buf += s[i++];
        }
        digits += i - fracStart;
    }
    if (digits == 0) {
        return false;
    }
    long exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            negativeExponent = s[i] == '-';
            ++i;
        }
        const size_t expStart = i;
        while (i < n && isDigit(s[i])) {
            // Beyond any double's range either way; keeps the sum from overflowing.
            if (exponent < 100000) {
                exponent = exponent * 10 + (s[i] - '0');
            }
            ++i;
        }
        if (i == expStart) {
            return false;
        }
        if (negativeExponent) {
            exponent = -exponent;
        }
    }
    percent = i < n && s[i] == '%';
    if (percent) {
        ++i;
        exponent -= 2;
    }
    if (i != n) {
        return false;
    }
    if (exponent != 0) {
        char expBuf[16];
        const auto res = std::to_chars(expBuf, expBuf + sizeof expBuf, exponent);
        buf += 'e';
        buf.append(expBuf, res.ptr);
    }
    const auto res = std::from_chars(buf.data(), buf.data() + buf.size(), value);
    if (res.ec != std::errc{} || res.ptr != buf.data() + buf.size() || !std::isfinite(value)) {
        return false; // out of the range of a double: kept as text
    }
    return true;
}

// An amount as preparers type it: a number as parseNumber reads it, or one with a dollar sign
// ("$1,000.50", "-$5", "+$5"), in brackets for a negative ("(5,000)", "($1,234.50)") or
// followed by a minus ("5,000-"). Brackets and a trailing minus take no sign inside; a dollar
// sign takes no per cent.
bool parseAmount(std::string_view s, double& value, bool& percent) {
    bool negative = false;
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        negative = true;
        s = s.substr(1, s.size() - 2);
    } else if (s.size() >= 2 && s.back() == '-') {
        negative = true;
        s.remove_suffix(1);
    } else if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    const bool dollar = !s.empty() && s.front() == '$';
    if (dollar) {
        s.remove_prefix(1);
    }
    if (!parseNumber(s, value, percent) || (dollar && percent)) {
        return false;
    }
    if (negative && value != 0.0) {
        value = -value; // "-0" stays 0
    }
    return true;
}

// Reads 1 to maxDigits digits at s[i]; false when there are none or too many.
bool readDigits(std::string_view s, size_t& i, size_t maxDigits, int& value, size_t& count) {
    const size_t start = i;
    value = 0;
    while (i < s.size() && isDigit(s[i])) {
        if (i - start == maxDigits) {
            return false;
        }
        value = value * 10 + (s[i++] - '0');
    }
    count = i - start;
    return count > 0;
}

// M/D/YYYY or M/D/YY, month and day of one or two digits; two-digit years 00-29 are 20xx and
// 30-99 are 19xx. A date that does not exist (2/30/2001) is not a date.
bool parseDate(std::string_view s, double& serial) {
    size_t i = 0;
    size_t count = 0;
    int month = 0, day = 0, year = 0;
    if (!readDigits(s, i, 2, month, count) || i >= s.size() || s[i++] != '/' ||
        !readDigits(s, i, 2, day, count) || i >= s.size() || s[i++] != '/' ||
        !readDigits(s, i, 4, year, count) || i != s.size()) {
        return false;
    }
    if (count == 2) {
        year += year < 30 ? 2000 : 1900;
    } else if (count != 4) {
        return false;
    }
    const auto value = serialFromDate(year, month, day);
    if (!value) {
        return false;
    }
    serial = *value;
    return true;
}

} // namespace

ParsedEntry parseEntry(std::string_view typed) {
    ParsedEntry entry;
    if (typed.empty()) {
        return entry;
    }
    if (typed.front() == '=') {
        entry.kind = ParsedEntry::Kind::Formula;
        entry.text.assign(typed.substr(1));
        return entry;
    }
    const std::string_view s = common::trimmed(typed);
    if (!s.empty()) {
        if (parseAmount(s, entry.number, entry.percent)) {
            entry.kind = ParsedEntry::Kind::Number;
            return entry;
        }
        entry.percent = false;
        if (parseDate(s, entry.number)) {
            entry.kind = ParsedEntry::Kind::Date;
            return entry;
        }
    }
    entry.kind = ParsedEntry::Kind::Text;
    entry.number = 0.0;
    entry.text.assign(typed);
    return entry;
}

std::string plainNumberText(double value) {
    if (!std::isfinite(value)) {
        return "#NUM!";
    }
    const detail::DecimalDigits d = detail::toDecimal(value, 15);
    if (d.isZero()) {
        return "0";
    }
    std::string out;
    if (value < 0) {
        out += '-';
    }
    const int exponent = d.point - 1;
    if (exponent < -4 || exponent >= 15) {
        // 1.5E-07, 1E+20: as the C %G conversion with 15 digits shows them.
        out += d.digits[0];
        if (d.count > 1) {
            out += '.';
            out.append(d.digits + 1, static_cast<size_t>(d.count - 1));
        }
        detail::appendExponent(out, exponent);
        return out;
    }
    detail::appendIntegerDigits(out, d);
    if (d.count > d.point) {
        out += '.';
        detail::appendFractionDigits(out, d, d.count - d.point);
    }
    return out;
}

} // namespace wb
