// The input rules of the main grid that need no widget: dates and numbers read from entries,
// and what a refused entry becomes by its cell's validation tag.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wb {
class Workbook;
}

namespace dnmc::worksheet {

/// The day serial an entry stands for: a typed date (M/D/YYYY) or a number taken as a serial;
/// nothing for an empty entry or any other text.
std::optional<double> entryDate(std::string_view entry);

/// The number an entry stands for by the user's conventions (a sign, grouping separators, a
/// decimal point); nothing for an empty entry, a date, a per cent or any other text.
std::optional<double> entryNumber(std::string_view entry);

/// A "Percent2" to "Decimal6" entry made of digits and at most one point, rounded to `places`
/// decimal places (a half rounds up) and written without grouping, trailing zeros or a bare
/// point; "" and "." give "0". Nothing when any other character or a second point occurs.
/// The rounding works on the digits as typed, so 1.005 gives 1.01 at two places.
std::optional<std::string> roundedDecimalEntry(std::string_view entry, int places);

/// The validation tags the program reacts to when the grid refuses an entry.
enum class RejectionTag {
    TextErr,
    DateErr,
    FractionErr,
    FamilyOwnedBusErr,
    Percent2,
    Decimal4,
    Decimal5,
    Decimal6,
    GST_Error,
    ExemptAllocate_Err,
    TaxTerm_Err,
    Sec303_Err,
    // The trust sheets' impossible inputs.
    AgeErr,
    RateErr,
    TermErr,
    PayDateErr,
    BirthDateErr,
};

/// A tag by its validation text, compared exactly; nothing for any other text, "" included.
std::optional<RejectionTag> rejectionTag(std::string_view validationText);

/// What the handler of a refused entry does: an optional message (a beep comes first), the
/// entry it hands back and the action (2: the grid takes that entry into the cell; 0: the
/// cell keeps what it holds), and whether the cell's default formula is to be reinstated.
struct Rejection {
    std::string message; ///< "" shows no box
    bool beep = false;
    std::string entry;
    int action = 0;
    bool reinstateDefault = false;

    friend bool operator==(const Rejection&, const Rejection&) = default;
};

/// Decides what becomes of an entry that the cell at (sheet, row, col) refused. The cell still
/// holds its old content, and a put-back hands that content back as typed: "=" and the formula
/// for a formula cell, so a refused entry never replaces a formula by its value. Cells the
/// rules compare with are read on the same sheet. An empty entry (Delete, or an edit emptied)
/// clears a number cell, which then counts as 0; a date cell and a cell whose rules compare
/// it with other cells refuse it with a message that says so.
Rejection decideRejection(const wb::Workbook& book, std::string_view entry, int sheet, int row,
                          int col, std::string_view validationText);

/// The answer when a numeric check could not be made (an entry or a cell that is not a
/// number, a reinstatement that failed): string 2 and the cell's old content back.
Rejection numberCheckFailed(const wb::Workbook& book, int sheet, int row, int col);

} // namespace dnmc::worksheet
