// Case files no preparer makes, for the tests and benchmarks of what opening one costs.
#pragma once

#include "wbcore/drawingobject.h"
#include "wbcore/workbookdocument.h"

#include <functional>

namespace dnmc::testing {

/// The built template as a case of this version holding `lists` list boxes more on each of its
/// first `sheets` sheets, which no template has: list i (from 0) of a sheet is named
/// "lstMade<i>", lies at `place(i)` and holds three items with the second chosen.
wb::WorkbookDocument templateWithLists(int sheets, int lists,
                                       const std::function<wb::ObjectPosition(int)>& place);

} // namespace dnmc::testing
