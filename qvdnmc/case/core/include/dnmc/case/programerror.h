// The program's own run-time errors and the one table of their numbers.
//
// They are WorkbookErrors with the program's project name as the source, so every routine
// that reports an error ("Error #  5 has occurred in DNMC ...") catches one family, whether the
// workbook component or the program raised it.
#pragma once

#include "wbcore/error.h"
#include "wbcore/errornumbers.h"

#include <string>

namespace dnmc {

/// The source named by the program's own run-time errors.
inline constexpr const char* kProgramSource = "DNMC";

/// The run-time error numbers the program raises itself, with the numbers its messages have
/// always shown for them.
namespace RunTimeError {
/// Invalid procedure call or argument.
inline constexpr int InvalidCall = 5;
/// A number too large for the type it is read into (a month count beyond a 16-bit whole
/// number, a stored setting beyond 32 bits).
inline constexpr int Overflow = 6;
/// Memory ran out.
inline constexpr int OutOfMemory = 7;
/// A text that should be a date or a number and is not.
inline constexpr int TypeMismatch = 13;
/// A fault of the program's own that no other number describes.
inline constexpr int InternalError = 51;
/// A file's content is not what it should be: a table file with binary data, a field out of
/// place, a row cut short.
inline constexpr int BadFileContent = 62;
/// A file could not be opened, read or written.
inline constexpr int FileAccess = 75;
/// A drawing object that the template holds is missing from its sheet; the number is the one
/// the grid gives for an object it does not have.
inline constexpr int NoSuchObject = static_cast<int>(wb::ErrorNumber::NoSuchObject);
} // namespace RunTimeError

class ProgramError : public wb::WorkbookError {
public:
    ProgramError(int number, std::string description)
        : wb::WorkbookError(number, std::move(description), kProgramSource) {}
};

} // namespace dnmc
