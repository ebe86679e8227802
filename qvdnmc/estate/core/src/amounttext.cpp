/*
 * Reads a box's text as a whole amount and writes amounts back. Parentheses or a leading minus
 * make the amount negative, but not both; commas may group digits; a fraction rounds the whole
 * part. More than 15 significant digits, or a value above kMaxAmount, reads as out of range.
 * FormatAmount groups digits with commas and ends with a blank, negatives in parentheses.
 */
#include "dnmc/estate/amounttext.h"

#include "common/trim.h"

#include <cctype>

namespace dnmc {

namespace {

// A box's text or a name's definition is read with the blanks and line breaks around it.
std::string_view trimmed(std::string_view text) {
    return common::trimmed(text, common::kWhiteSpace);
}

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

AmountReading ReadAmountText(std::string_view text) {
    const AmountReading notANumber{AmountReading::Kind::NotANumber, 0};
    text = trimmed(text);
    bool negative = false;
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        negative = true;
        text = trimmed(text.substr(1, text.size() - 2));
    }
    if (!text.empty() && text.front() == '-') {
        // "(-5)" is refused rather than read as negative twice.
        if (negative) {
            return notANumber;
        }
        negative = true;
        text = trimmed(text.substr(1));
    }

    // Digits with separators between them, then an optional fraction.
    std::string whole;
    std::size_t i = 0;
    // A comma counts only after a digit and before one, so ",5" or "1,,2" stop here and fail the
    // end check.
    while (i < text.size() && (isDigit(text[i]) || (text[i] == ',' && !whole.empty() &&
                                                    i + 1 < text.size() && isDigit(text[i + 1])))) {
        if (text[i] != ',') {
            whole += text[i];
        }
        ++i;
    }
    bool roundUp = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const std::size_t fraction = i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
        }
        // Only the first fraction digit decides: "2.49" reads 2, "2.5" reads 3.
        roundUp = i > fraction && text[fraction] >= '5';
        if (whole.empty() && i == fraction) {
            return notANumber; // a lone point
        }
    } else if (whole.empty()) {
        return notANumber;
    }
    if (i != text.size()) {
        return notANumber;
    }

    const std::size_t significant = whole.find_first_not_of('0');
    // Leading zeros do not count toward the 15 digits, which also keeps the sum below int64
    // overflow.
    if (significant != std::string::npos && whole.size() - significant > 15) {
        return {AmountReading::Kind::OutOfRange, 0};
    }
    std::int64_t value = 0;
    for (char c : whole) {
        value = value * 10 + (c - '0');
    }
    if (roundUp) {
        ++value;
    }
    if (value > kMaxAmount) {
        return {AmountReading::Kind::OutOfRange, 0};
    }
    return {AmountReading::Kind::Number, negative ? -value : value};
}

std::string FormatAmount(std::int64_t value) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // 1234567 has 7 digits, so commas go before positions 1 and 4: "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    // -1500 becomes "(1,500 )", 1500 becomes "1,500 ".
    return value < 0 ? "(" + grouped + " )" : grouped + " ";
}

std::string AmountDefinition(std::int64_t value) {
    return std::to_string(value);
}

} // namespace dnmc
