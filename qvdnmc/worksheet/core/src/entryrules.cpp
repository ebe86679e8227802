#include "dnmc/worksheet/entryrules.h"

#include "dnmc/case/sheets.h"
#include "dnmc/case/strings.h"
#include "dnmc/case/workbooknames.h"
#include "wbcore/dateserial.h"
#include "wbcore/entry.h"
#include "wbcore/error.h"
#include "wbcore/workbook.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace dnmc::worksheet {

std::optional<double> entryDate(std::string_view entry) {
    const wb::ParsedEntry e = wb::parseEntry(entry);
    if (e.kind == wb::ParsedEntry::Kind::Date ||
        (e.kind == wb::ParsedEntry::Kind::Number && !e.percent)) {
        return e.number;
    }
    return std::nullopt;
}

std::optional<double> entryNumber(std::string_view entry) {
    const wb::ParsedEntry e = wb::parseEntry(entry);
    if (e.kind == wb::ParsedEntry::Kind::Number && !e.percent) {
        return e.number;
    }
    return std::nullopt;
}

std::optional<std::string> roundedDecimalEntry(std::string_view entry, int places) {
    std::string whole;
    std::string fraction;
    bool point = false;
    for (const char c : entry) {
        if (c >= '0' && c <= '9') {
            (point ? fraction : whole) += c;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    const auto kept = static_cast<std::size_t>(places);
    const bool roundUp = fraction.size() > kept && fraction[kept] >= '5';
    if (fraction.size() > kept) {
        fraction.resize(kept);
    }
    std::string digits = whole + fraction;
    std::size_t wholeLength = whole.size();
    if (roundUp) {
        std::size_t i = digits.size();
        for (; i > 0; --i) {
            if (digits[i - 1] == '9') {
                digits[i - 1] = '0';
            } else {
                ++digits[i - 1];
                break;
            }
        }
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            ++wholeLength;
        }
    }
    whole = digits.substr(0, wholeLength);
    fraction = digits.substr(wholeLength);
    const auto firstDigit = whole.find_first_not_of('0');
    whole = firstDigit == std::string::npos ? "0" : whole.substr(firstDigit);
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    return fraction.empty() ? whole : whole + "." + fraction;
}

namespace {

// How a tag checks a refused entry before it answers.
enum class Check {
    None,        // the tag's message, then the old content back
    Digits,      // digits and one point are rounded and taken; anything else refused
    Rate,        // as Digits, taken only when the rounded rate is above 0 and at most 100
    GstRules,    // rules by cell of the GST sheets
    WholeNumber, // the tag's message for a whole number, string 3 for a fraction
    TrustDate,   // a date possible in itself is taken; anything else gets the date message
};

// What an empty entry (Delete, or an edit emptied) does in a cell of the tag.
enum class EmptyEntry {
    Clears,      // the cell is emptied, as in any spreadsheet, and counts as 0
    AsTyped,     // the tag's own check decides ("0" for the decimal tags)
    NeedsDate,   // refused: the sheet reads a date there
    NeedsNumber, // refused: the cell's rules compare a number with other cells
};

constexpr std::string_view kDateNeeded =
    "This date cannot be left empty. Please enter a date in mm/dd/yyyy format.";
constexpr std::string_view kNumberNeeded =
    "This entry cannot be left empty: the worksheet compares it with other amounts. Please "
    "type a whole number.";

struct TagRule {
    std::string_view text;
    RejectionTag tag;
    Check check;
    int messageId;            // a numbered message, or 0
    std::string_view message; // the tag's own text where messageId is 0
    int places;               // decimal places of a Digits tag
    EmptyEntry empty;
};

constexpr std::string_view kDateMessage = "Please enter a date in mm/dd/yyyy format";

using enum RejectionTag;
using enum EmptyEntry;
constexpr std::array<TagRule, 17> kTagRules{{
    {"TextErr", TextErr, Check::None, 2, {}, 0, Clears},
    {"DateErr", DateErr, Check::None, 0, kDateMessage, 0, NeedsDate},
    {"FractionErr", FractionErr, Check::None, 3, {}, 0, Clears},
    {"FamilyOwnedBusErr", FamilyOwnedBusErr, Check::None, 0,
     "Deduction can not be higher than that allowed by law", 0, Clears},
    {"Percent2", Percent2, Check::Digits, 4, {}, 2, AsTyped},
    {"Decimal4", Decimal4, Check::Digits, 4, {}, 4, AsTyped},
    {"Decimal5", Decimal5, Check::Digits, 4, {}, 5, AsTyped},
    {"Decimal6", Decimal6, Check::Digits, 4, {}, 6, AsTyped},
    {"GST_Error", GST_Error, Check::GstRules, 0, "This entry is invalid", 0, NeedsNumber},
    {"ExemptAllocate_Err", ExemptAllocate_Err, Check::WholeNumber, 0,
     "Exemption cannot exceed amount of gift or remaining GST tax exemption.", 0, NeedsNumber},
    {"TaxTerm_Err", TaxTerm_Err, Check::WholeNumber, 0,
     "Value of terminated interest at date of termination cannot exceed value of entire trust "
     "at date of termination.",
     0, NeedsNumber},
    {"Sec303_Err", Sec303_Err, Check::WholeNumber, 0, "Please enter a positive number", 0,
     NeedsNumber},
    // The impossible inputs of the trust sheets: an empty entry is one of them, and the tag's
    // own message says what is allowed.
    {"AgeErr", AgeErr, Check::None, 0,
     "Please enter an age in whole years from 0 to 109, the last age of the mortality tables.", 0,
     AsTyped},
    {"RateErr", RateErr, Check::Rate, 0, "Please enter a rate above 0 and at most 100 per cent.", 2,
     AsTyped},
    {"TermErr", TermErr, Check::None, 0,
     "Please enter a term of at least one year, in whole years.", 0, AsTyped},
    // A trust sheet's dates may be typed in any order: their order against the sheet's other
    // dates is the sheet's note and Recalc Trust's check, not a refusal of the date typed
    // (cells that still compare it, in cases saved before, refuse it to no purpose).
    {"PayDateErr", PayDateErr, Check::TrustDate, 0, kDateMessage, 0, NeedsDate},
    {"BirthDateErr", BirthDateErr, Check::TrustDate, 0, kDateMessage, 0, NeedsDate},
}};

const TagRule* tagRule(std::string_view text) {
    for (const TagRule& rule : kTagRules) {
        if (rule.text == text) {
            return &rule;
        }
    }
    return nullptr;
}

std::string messageOf(const TagRule& rule) {
    return rule.messageId != 0 ? LoadResString(rule.messageId) : std::string(rule.message);
}

constexpr std::string_view kObservation =
    "Observation - More GST tax exemption was allocated than is necessary to have a zero "
    "inclusion ratio";
constexpr std::string_view kExemptionAboveTransfer = "Exemption can not exceed transfer amount";
constexpr std::string_view kExemptionAboveLaw =
    "Exemption can not be higher than that allowed by law";
constexpr std::string_view kNotThisYear = "GST did not apply in this year";

constexpr int kGstSheet = sheets::GSTtax;
constexpr int kTotalGstSheet = sheets::TotalGST;

// The old content back after a beep and a message.
Rejection putBack(std::string message, const std::string& oldContent) {
    return {std::move(message), true, oldContent, 2, false};
}

// The entry taken as typed after a beep and a message.
Rejection acceptWith(std::string_view message, std::string_view entry) {
    return {std::string(message), true, std::string(entry), 2, false};
}

bool isWhole(double x) {
    return x == std::trunc(x);
}

// Thrown inside a numeric check when a number cannot be read; answered with string 2.
struct NotANumber {};

double numberOrThrow(std::string_view text) {
    const auto x = entryNumber(text);
    if (!x) {
        throw NotANumber{};
    }
    return *x;
}

Rejection gstRules(const wb::Workbook& book, std::string_view entry, int sheet, int row, int col,
                   const std::string& oldContent) {
    std::string message = "This entry is invalid";
    const double x = numberOrThrow(entry);
    const auto cell = [&](int r, int c) { return book.NumberSRC(sheet, r, c); };
    if (col == 3 && sheet == kGstSheet) {
        switch (row) {
        case 2:
            message = kNotThisYear;
            break;
        case 3:
            if (cell(6, 6) > x) {
                return acceptWith(kObservation, entry);
            }
            break;
        case 4:
        case 6:
        case 7:
            message = "Deductions can not exceed transfer amount";
            if (std::trunc(x) < std::trunc(numberOrThrow(oldContent))) {
                return {"", false, std::string(entry), 2, false};
            }
            break;
        case 5:
            if (cell(8, 3) < x) {
                message = kObservation;
                if (cell(3, 3) >= x && cell(5, 6) >= x) {
                    return acceptWith(kObservation, entry);
                }
            }
            if (cell(3, 3) < x) {
                message = kExemptionAboveTransfer;
            }
            if (cell(5, 6) < x) {
                message = kExemptionAboveLaw;
            }
            break;
        default:
            break;
        }
    } else if (col == 3 && sheet == kTotalGstSheet) {
        switch (row) {
        case 2:
            message = kNotThisYear;
            break;
        case 3:
            if (cell(4, 3) > x) {
                return acceptWith(kObservation, entry);
            }
            break;
        case 4:
            if (cell(4, 6) < x) {
                message = kExemptionAboveLaw;
            }
            if (cell(3, 3) < x) {
                message = kExemptionAboveTransfer;
            }
            break;
        case 5:
            // The rate may not exceed the law's: the entry is dropped and the cell gets its
            // default formula back.
            return {"Gift tax rate can not exceed maximum", true, std::string(entry), 0, true};
        default:
            break;
        }
    }
    if (!isWhole(x)) {
        message = LoadResString(3);
    }
    return putBack(std::move(message), oldContent);
}

} // namespace

std::optional<RejectionTag> rejectionTag(std::string_view validationText) {
    const TagRule* rule = tagRule(validationText);
    return rule ? std::optional(rule->tag) : std::nullopt;
}

Rejection numberCheckFailed(const wb::Workbook& book, int sheet, int row, int col) {
    return putBack(LoadResString(2), book.EntrySRC(sheet, row, col));
}

Rejection decideRejection(const wb::Workbook& book, std::string_view entry, int sheet, int row,
                          int col, std::string_view validationText) {
    const std::string oldContent = book.EntrySRC(sheet, row, col);
    const TagRule* rule = tagRule(validationText);
    if (rule == nullptr) {
        // A refusal the program has no words for still keeps what the cell held.
        return {"", true, oldContent, 2, false};
    }
    if (entry.empty()) {
        switch (rule->empty) {
        case EmptyEntry::Clears:
            return {"", false, "", 2, false};
        case EmptyEntry::AsTyped:
            break;
        case EmptyEntry::NeedsDate:
            return putBack(std::string(kDateNeeded), oldContent);
        case EmptyEntry::NeedsNumber:
            return putBack(std::string(kNumberNeeded), oldContent);
        }
    }
    switch (rule->check) {
    case Check::None:
        return putBack(messageOf(*rule), oldContent);
    case Check::Digits:
        if (auto rounded = roundedDecimalEntry(entry, rule->places)) {
            return {"", false, std::move(*rounded), 2, false};
        }
        return putBack(messageOf(*rule), oldContent);
    case Check::Rate:
        if (auto rounded = roundedDecimalEntry(entry, rule->places)) {
            const double rate = entryNumber(*rounded).value_or(0);
            if (rate > 0 && rate <= 100) {
                return {"", false, std::move(*rounded), 2, false};
            }
        }
        return putBack(messageOf(*rule), oldContent);
    case Check::TrustDate:
        if (const auto date = entryDate(entry); date && wb::dateFromSerial(*date) && *date >= 1) {
            return {"", false, std::string(entry), 2, false};
        }
        return putBack(messageOf(*rule), oldContent);
    case Check::GstRules:
    case Check::WholeNumber:
        try {
            if (rule->check == Check::GstRules) {
                return gstRules(book, entry, sheet, row, col, oldContent);
            }
            const double x = numberOrThrow(entry);
            return putBack(isWhole(x) ? messageOf(*rule) : LoadResString(3), oldContent);
        } catch (const NotANumber&) {
        } catch (const wb::WorkbookError&) {
        }
        return numberCheckFailed(book, sheet, row, col);
    }
    return {"", true, oldContent, 2, false};
}

} // namespace dnmc::worksheet
