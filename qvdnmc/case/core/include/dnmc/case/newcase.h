// What every load of a case or of the template shares: today's date in the date cells of a new
// case, and what the program notes from the workbook it has just read (the evaluation cell and
// the state death tax method).
#pragma once

#include "dnmc/case/workbooknames.h"
#include "wbcore/dateserial.h"

#include <span>

namespace wb {
class Workbook;
}

namespace dnmc {

/// The most rows the state death tax table of a case holds: those of the largest table file
/// Load Table reads (Insert Line stops long before). The table grows down from the template's
/// first row of it, and its print range with it.
inline constexpr int kStateTableMaxRows = 1000;

/// Which routine dates a new case; each fills its own set of the date cells.
enum class NewCaseDates {
    /// The main window's load routine: 20 cells, not the two GST years nor the entire term.
    Load,
    /// File > Open or a recent file that ends with the untitled template: all 23 cells.
    UntitledOpen,
    /// The template reload after a failed open: the seven cells of the estate, gift and GST
    /// sheets and the preparation date.
    TemplateReload,
};

/// One date cell of a new case.
struct NewCaseDateCell {
    const char* name;
    int sheet;
    /// The cell takes the year alone (the GST sheets), not the date.
    bool yearOnly;
    bool inLoad;
    bool inTemplateReload;
};

/// Every date cell of a new case, in the order they are entered; an open that ends untitled
/// dates them all.
std::span<const NewCaseDateCell> newCaseDateCells();

/// Enters `today` (M/D/YYYY, or the year alone) into the date cells of `set`. A name the
/// workbook does not define throws ProgramError 5 (InvalidCall); the cells before it keep
/// their new dates.
void EnterNewCaseDates(wb::Workbook& book, const wb::CivilDate& today, NewCaseDates set);

/// Where the evaluation cell dcFormulaCell lies.
FormulaCell FormulaCellOf(const wb::Workbook& book);

/// The state death tax method as the workbook name dStateDeathTaxMethod holds it: its
/// definition text as a whole number (the nearest, a half to the even neighbour: "2.6" is 3).
/// A text that is not a number throws ProgramError 13 (TypeMismatch), one beyond 32 bits
/// ProgramError 6 (Overflow).
int StateDeathTaxMethodOf(const wb::Workbook& book);

} // namespace dnmc
