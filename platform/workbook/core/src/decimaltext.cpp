#include "decimaltext.h"

#include <charconv>
#include <cmath>

namespace wb::detail {

DecimalDigits toDecimal(double value, int significant) {
    DecimalDigits d;
    value = std::fabs(value);
    if (value == 0.0 || !std::isfinite(value)) {
        return d;
    }
    if (significant < 1) {
        significant = 1;
    } else if (significant > 17) {
        significant = 17;
    }
    char buf[40];
    if (significant >= 15 && value < 1e15 && value == std::floor(value)) {
        // Whole numbers below 10^15 (whole amounts, day serials) have at most 15 digits, all
        // exact: the integer conversion is much cheaper than the rounding one.
        const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
        d.point = static_cast<int>(res.ptr - buf);
        for (const char* p = buf; p != res.ptr; ++p) {
            d.digits[d.count++] = *p;
        }
        while (d.digits[d.count - 1] == '0') {
            --d.count;
        }
        return d;
    }
    // "d.ddddde-XX": scientific form with significant - 1 digits after the point.
    const auto res =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significant - 1);
    const char* p = buf;
    const char* end = res.ptr;
    while (p != end && *p != 'e') {
        if (*p != '.') {
            d.digits[d.count++] = *p;
        }
        ++p;
    }
    int exponent = 0;
    if (p != end) {
        ++p;
        std::from_chars(*p == '+' ? p + 1 : p, end, exponent);
    }
    d.point = exponent + 1;
    while (d.count > 0 && d.digits[d.count - 1] == '0') {
        --d.count;
    }
    return d;
}

void roundToDigits(DecimalDigits& d, int keep) {
    if (keep >= d.count) {
        return;
    }
    if (keep < 0) {
        d = DecimalDigits{};
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            --i;
        }
        if (i < 0) {
            d.digits[0] = '1';
            d.count = 1;
            ++d.point;
        } else {
            ++d.digits[i];
            d.count = i + 1;
        }
        return;
    }
    while (d.count > 0 && d.digits[d.count - 1] == '0') {
        --d.count;
    }
    if (d.count == 0) {
        d = DecimalDigits{};
    }
}

void appendIntegerDigits(std::string& out, const DecimalDigits& d) {
    if (d.point <= 0 || d.isZero()) {
        out += '0';
        return;
    }
    for (int i = 0; i < d.point; ++i) {
        out += d.at(i);
    }
}

void appendFractionDigits(std::string& out, const DecimalDigits& d, int places) {
    for (int i = 0; i < places; ++i) {
        out += d.at(d.point + i);
    }
}

void appendExponent(std::string& out, int exponent) {
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    const unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    if (magnitude < 10) {
        out += '0';
    }
    char buf[12];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude);
    out.append(buf, res.ptr);
}

} // namespace wb::detail
