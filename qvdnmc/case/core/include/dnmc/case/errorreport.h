// The text of the program's shared error report, which the main window's load routine, its
// window-placement restore and the sheet settings show for an unexpected error.
#pragma once

#include <string>
#include <string_view>

namespace wb {
class WorkbookError;
}

namespace dnmc {

/// "Error # ", the number (a blank before it when it is not negative, so "Error #  5"),
/// " has occurred in ", the source, " (", the routine's label, ")", a carriage return and the
/// description: "Error #  5 has occurred in DNMC (Form Load)\rInvalid procedure call ...".
std::string ErrorReportText(int number, std::string_view source, std::string_view routine,
                            std::string_view description);
std::string ErrorReportText(const wb::WorkbookError& error, std::string_view routine);

} // namespace dnmc
