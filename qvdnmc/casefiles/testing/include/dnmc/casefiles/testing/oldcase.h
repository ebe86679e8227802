// Cases of older data versions built from the conversion maps, for the conversion's tests and
// benchmark: every cell that pass 1 reads for the version holds a value of its own (a guarded
// cell as its formula's value), every name it copies a definition of its own, so a value that
// lands in the wrong place shows.
#pragma once

#include "wbcore/workbook.h"

#include <filesystem>
#include <string>
#include <vector>

namespace dnmc::testing {

/// What to put into an old case besides the mapped inputs.
struct OldCaseOptions {
    /// Stored as dStateDeathTaxMethod ("" leaves the name undefined).
    std::string method = "0";
    /// Rows of the state death tax table (0: dtStateDthTaxTbl undefined). The table lies on
    /// sheet 7 from stateTableRow down in columns B to D, away from the current template's.
    int stateTableRows = 0;
    int stateTableRow = 30;
    /// Names the case does not define.
    std::vector<std::string> missingNames;
    /// The number of sheets (the current template's names, as far as they go).
    int sheets = 38;
    /// Whether the guarded cells hold their values as typed over their formulas.
    bool typedOver = false;
};

/// The numbers of row i (from 0) of the state death tax table that makeOldCase writes.
double stateTableValue(int row, int column);

/// An old case of data version `version` (97 to 2004) with the sheet names of `templ`.
wb::Workbook makeOldCase(const wb::Workbook& templ, int version,
                         const OldCaseOptions& options = {});

/// Turns the built template into a case as the builds before 2000CM and 2010CM saved it: the
/// formulas that read a sheet's own column of dtLifeTables read dtTbl80CNSMT again, the choice
/// cells name 90CM for every transfer after June 1999, the note says nothing of earlier
/// tables (nor of dates out of order), sheet 28 holds 80CNSMT and 90CM only, the names of the
/// later tables are gone, and the grantor annuity and unitrust trusts have no box for the case
/// of 25.2702-3(e) they are. Only the trust sheets are made older: the refresh's tests of what a
/// case keeps start from it.
void asSavedByAnEarlierBuild(wb::Workbook& book);

/// The built template (common::testing::builtTemplatePath()), read.
wb::Workbook readTemplate();

} // namespace dnmc::testing
