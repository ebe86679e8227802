// Case files no preparer makes, for the tests and benchmarks of what opening one costs.
#pragma once

#include "wbcore/drawingobject.h"
#include "wbcore/workbook.h"
#include "wbcore/workbookdocument.h"

#include <functional>

namespace dnmc::testing {

/// The built template as a case of this version holding `count` drawing objects more on each
/// of its first `sheets` sheets, which no template has: object i (from 0) of a sheet is
/// `make(i)` with an id of its own.
wb::WorkbookDocument templateWithObjects(int sheets, int count,
                                         const std::function<wb::DrawingObject(int)>& make);

/// templateWithObjects with list boxes: list i is named "lstMade<i>", lies at `place(i)` and
/// holds three items with the second chosen.
wb::WorkbookDocument templateWithLists(int sheets, int lists,
                                       const std::function<wb::ObjectPosition(int)>& place);

/// Puts `count` objects on `sheet` of `book` before the objects it holds, which follow in their
/// order: object i (from 0) is `make(i)` with an id of its own.
void addObjectsFirst(wb::Workbook& book, int sheet, int count,
                     const std::function<wb::DrawingObject(int)>& make);

/// `count` charts put first on the sheet of the estate distribution chart of `book` (the
/// template, or a case of this version): each reads the numbers of Z1:Z100 with the labels of
/// Y1:Y100, which it fills (1 to 100, "Heir 1" to "Heir 100"), and lies at a place of its own
/// over the chart's report, a hundred a line of 30 by 60 twips.
void addChartsFirst(wb::Workbook& book, int count);

} // namespace dnmc::testing
