// The text of the program's shared error report: every routine that shows an unexpected error
// with its number, source and routine (the main window's load routine and window-placement
// restore, the sheet settings, the main grid's handlers, Recalc Trust, the print dialog) builds
// it here. And a failure in a preparer's words: the reason the file commands give, and the one
// message of a command that a failure ended.
#pragma once

#include <exception>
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

/// A failure in a preparer's words: "there is not enough memory" for std::bad_alloc, the
/// description of a workbook error, the system's words for a system error, else what().
std::string PlainReason(const std::exception& error);

/// The one message of a command that a failure ended, the memory running out included: "The
/// command could not be completed: " and the plain reason, ending in a full stop.
std::string CommandFailureText(const std::exception& error);

} // namespace dnmc
