/*
 * Parses a blank-trimmed decimal text into a whole number in [low, high]. It throws TypeMismatch
 * for text that is not a plain number and Overflow for one that rounds outside the range.
 */
#include "dnmc/case/wholenumber.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace dnmc {

std::int64_t ToWholeNumber(std::string_view text, std::int64_t low, std::int64_t high) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    // Only a plain decimal number: sign, digits, one point, an exponent. strtod alone would
    // also take hexadecimal, "inf" and "nan".
    bool digits = false;
    // A character outside the allowed set clears digits and stops the scan, so "12a" is refused
    // however many digits come before it.
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits = true;
        } else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') {
            digits = false;
            break;
        }
    }
    const std::string copy(text);
    char* end = nullptr;
    const double value = digits ? std::strtod(copy.c_str(), &end) : 0.0;
    // Allowed characters in a wrong order, such as "1-2", stop strtod early and are refused here.
    if (!digits || end != copy.c_str() + copy.size()) {
        throw ProgramError(RunTimeError::TypeMismatch, "Type mismatch");
    }
    // Rounding follows the current floating-point mode, which is half to even by default: "2.5"
    // gives 2 and "3.5" gives 4. A text too large for a double, such as "1e400", becomes infinite
    // and is refused.
    const double whole = std::nearbyint(value);
    if (!std::isfinite(whole) || whole < static_cast<double>(low) ||
        whole > static_cast<double>(high)) {
        throw ProgramError(RunTimeError::Overflow, "Overflow");
    }
    return static_cast<std::int64_t>(whole);
}

} // namespace dnmc
