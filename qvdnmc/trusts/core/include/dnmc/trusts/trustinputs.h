// Which edits make a trust sheet's stored sums stale: the watched inputs of every trust sheet,
// the inputs of the commutation values, and the month count from the transfer date to the
// first payment that the unitrust sheets keep.
//
// An edited cell arrives as its reference text, the sheet's name, "!$", the column letters,
// "$" and the row ("CRA_One!$C$12"), and is compared with the reference texts of the watched
// names as a whole, case-sensitively.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wb {
class Workbook;
}

namespace dnmc {

/// A watched input: a cell name, and for a birth date whose age is computed from it the name
/// of that age cell. Such a birth date counts only while the age cell holds a formula, that
/// is, while the preparer has not typed an age over it.
struct WatchedInput {
    int sheet;
    const char* name;
    const char* ageName = nullptr;
};

/// The inputs whose edit marks their sheet for Recalc Trust, in the order they are read.
std::span<const WatchedInput> trustRecalcInputs();
/// The inputs of the commutation values of sheets 11, 12, 17 and 18, in the order they are
/// read. Besides the inputs of the formulas it holds the birth dates, under the same rule as
/// above: a birth date changes the computed age, and with it the commutation values.
std::span<const WatchedInput> trustHRecalcInputs();

/// A list of watched inputs with the reference texts of its names, read on first use and kept
/// for the rest of the run (the template fixes where the names lie).
class WatchedInputList {
public:
    explicit WatchedInputList(std::span<const WatchedInput> inputs) : m_inputs(inputs) {}

    /// Whether `address` is an input of the list that counts (the birth-date rule applied).
    /// The first call reads the reference texts of all names; it throws ProgramError 5 when a
    /// name is not defined as a cell, and the list is then read again at the next call.
    bool contains(const wb::Workbook& book, std::string_view address);
    /// Whether the reference texts have been read.
    bool isRead() const { return !m_refs.empty(); }

private:
    std::span<const WatchedInput> m_inputs;
    std::vector<std::string> m_refs;
};

/// What the tracking does on one trust sheet after an edit.
struct TrustTracking {
    int sheet;
    /// Whether an input of trustRecalcInputs() marks the sheet.
    bool marks;
    /// The CommutationSheet whose flag an input of trustHRecalcInputs() sets; -1 for none.
    int commutation;
    /// The months name kept from the sheet's transfer date and first payment (its TrustSheet's
    /// cells); null on sheets without a month count.
    const char* months;
};

/// The tracking of a sheet, or nothing for a sheet that is not tracked (13, 19, 31 and the
/// sheets that are no trust sheets).
std::optional<TrustTracking> trustTracking(int sheet);

/// When `address` is the sheet's transfer-date cell, then when it is its first-payment cell:
/// defines the months name as the whole months (FullMonthsElapsed) from the transfer date to
/// the first payment, the edited one taken from `entry` (a date as typed, M/D/YYYY, or a day
/// serial) and the other from its cell. Throws ProgramError 13 when the entry is no date.
void updateMonths(wb::Workbook& book, const TrustTracking& tracking, std::string_view address,
                  std::string_view entry);

} // namespace dnmc
