// The cells whose figure is a rate or a share, which every grid of the program checks alike
// when an edit ends, before the workbook reads the entry: the per-cent cells, where a figure is
// typed as a number of per cent (6 for 6 per cent), and the fraction lines, where it is a
// decimal fraction from 0 to 1 (0.06 for 6 per cent). One table of each, by sheet and
// cell; a test holds both against the template's labels.
#pragma once

#include "dnmc/case/celladdress.h"

#include <span>
#include <string_view>

namespace dnmc {

/// A cell whose figure is typed as a number of per cent: the trust sheets' rates, the marital
/// percentage, the GST tax rate.
struct PerCentCell {
    CellAddress cell;
    /// Whether the program refuses a figure above 100 here, because the cell's own validation
    /// rule takes any (the marital percentage); the rule of every other per-cent cell refuses
    /// it with the cell's own message.
    bool atMost100 = false;
    /// Whether the program refuses any character but the digits and the point here, leaving
    /// the refusal to the cell's own rule. The GST tax rate's rule reads the rate as the
    /// workbook reads any number ("+40", " 40" as 40), so only its per-cent sign is refused.
    bool digitsOnly = true;
};

/// Every input or typed-over cell whose figure is a per cent.
std::span<const PerCentCell> perCentCells();

/// Every input or typed-over line whose figure is a decimal fraction from 0 to 1: a rate written as
/// a fraction, a probability, a Table F, remainder or life estate factor. An annuity factor, and an
/// annuity's share of the property, can exceed 1 and are none of them.
std::span<const CellAddress> fractionLines();

/// What is wrong with an entry typed into a per-cent cell or a fraction line.
enum class FigureFault {
    None,
    PerCentSign,  ///< a per-cent sign in a per-cent cell, which the workbook reads as 1/100
    NotDigits,    ///< another character but the digits and the point in a digits-only cell
    AboveHundred, ///< a percentage above 100 in a cell whose own rule would take it
    NotFraction,  ///< a figure below 0 or above 1 on a fraction line
};

/// Checks an entry (as cleaned at the end of the edit) typed into `cell`. A per-cent cell refuses
/// a per-cent sign: the workbook reads "6%" as 0.06, which the cell's own rule would let pass
/// as 0.06 per cent. Every per-cent cell but the GST tax rate takes digits and the point only;
/// the GST tax rate's own rule reads the rate as the workbook reads any number ("+40" as 40).
/// A fraction line reads the entry as the workbook does ("6%" is the 0.06 meant) and refuses a
/// figure below 0 or above 1. An empty entry, text the workbook cannot read as a number, and any
/// cell of neither table give None: the cell's own rule judges them.
FigureFault figureFault(std::string_view entry, const CellAddress& cell);

/// The message that refuses an entry for a fault: "" for None and for NotDigits, which the
/// cell's own refusal answers with its message.
std::string_view figureFaultMessage(FigureFault fault);

} // namespace dnmc
