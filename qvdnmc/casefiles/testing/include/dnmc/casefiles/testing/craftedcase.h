// Case files no preparer makes, for the tests and benchmarks of what opening one costs.
#pragma once

#include "wbcore/drawingobject.h"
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

} // namespace dnmc::testing
