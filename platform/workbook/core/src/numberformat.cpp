#include "wbcore/numberformat.h"

#include "common/asciicase.h"
#include "decimaltext.h"
#include "numberformatcode.h"
#include "wbcore/dateserial.h"
#include "wbcore/entry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace wb {

namespace {

using detail::DecimalDigits;
using namespace detail::formatcode;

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
// Showing values through a code

const char* const kMonthNames[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
const char* const kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};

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

// The largest whole part or numerator a fraction section shows: 15 digits, as many as a double
// holds exactly. A value whose fraction would need more shows as General.
constexpr long long kMaxFractionPart = 999'999'999'999'999;

// p/q nearest x (0 <= x <= kMaxFractionPart), with q at most maxDenominator and p at most
// kMaxFractionPart: the last convergent of x's continued fraction within both bounds, or the
// semiconvergent after it when that is nearer. Each bound is checked before it is multiplied.
void nearestFraction(double x, long long maxDenominator, long long& p, long long& q) {
    long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double r = x;
    for (int i = 0; i < 64; ++i) {
        const double a = std::floor(r);
        if (!(a <= static_cast<double>(kMaxFractionPart))) {
            break;
        }
        const auto ai = static_cast<long long>(a);
        if ((q1 > 0 && ai > (maxDenominator - q0) / q1) ||
            (p1 > 0 && ai > (kMaxFractionPart - p0) / p1)) {
            break;
        }
        const long long q2 = q0 + ai * q1;
        const long long p2 = p0 + ai * p1;
        p0 = p1, q0 = q1, p1 = p2, q1 = q2;
        const double rest = r - a;
        if (rest < 1e-12) {
            break;
        }
        r = 1.0 / rest;
    }
    if (q1 == 0) { // x beyond the bound (the caller keeps it within): no convergent
        p = std::llround(std::min(x, static_cast<double>(kMaxFractionPart)));
        q = 1;
        return;
    }
    long long k = (maxDenominator - q0) / q1;
    if (p1 > 0) {
        k = std::min(k, (kMaxFractionPart - p0) / p1);
    }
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

// The parts of a magnitude scaled as the section says, or nothing when the whole part or the
// numerator would pass kMaxFractionPart (and for NaN): the value then shows as General.
std::optional<FractionParts> fractionParts(const Section& sec, double magnitude) {
    double v = magnitude;
    for (int i = 0; i < sec.scale; ++i) {
        v *= 10.0;
    }
    for (int i = 0; i > sec.scale; --i) {
        v /= 10.0;
    }
    constexpr double kMax = static_cast<double>(kMaxFractionPart);
    if (!(v <= kMax)) {
        return std::nullopt;
    }
    FractionParts f;
    const bool hasWhole = !sec.integerPlaceholders.empty();
    const double whole = hasWhole ? std::floor(v) : 0.0;
    const double rest = v - whole;
    f.whole = static_cast<long long>(whole);
    if (sec.fixedDenominator > 0) {
        const double numerator = std::round(rest * static_cast<double>(sec.fixedDenominator));
        if (!(numerator <= kMax)) {
            return std::nullopt;
        }
        f.denominator = sec.fixedDenominator;
        f.numerator = static_cast<long long>(numerator);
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

void appendFractionSection(std::string& out, const Section& sec, double magnitude) {
    const std::optional<FractionParts> parts = fractionParts(sec, magnitude);
    if (!parts) {
        appendGeneral(out, magnitude);
        return;
    }
    const FractionParts& f = *parts;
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
        if (sec.type == Section::Fraction) {
            if (const std::optional<FractionParts> f = fractionParts(sec, magnitude)) {
                return f->whole == 0 && f->numerator == 0;
            }
        }
        return magnitude == 0.0;
    }
};

std::shared_ptr<const NumberFormat> NumberFormat::parse(std::string_view code) {
    auto format = std::make_shared<NumberFormat>();
    format->m_code.assign(code);
    auto impl = std::make_shared<Impl>();
    if (!code.empty() && !common::equalsNoCase(code, "General")) {
        std::vector<Section> sections = readCode(code, format->m_unsupported);
        // A code that is not supported shows values as General rather than wrongly; the
        // workbook refuses to give it to a cell.
        if (format->m_unsupported.empty()) {
            impl->sections = std::move(sections);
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
