// The program's own run-time errors.
//
// They are WorkbookErrors with the program's project name as the source, so every routine
// that reports an error ("Error # 5 has occurred in DNMC ...") catches one family, whether the
// workbook component or the program raised it.
#pragma once

#include "wbcore/error.h"

#include <string>

namespace dnmc {

/// The source named by the program's own run-time errors.
inline constexpr const char* kProgramSource = "DNMC";

/// Run-time error numbers the program raises itself, with the platform's numbers.
namespace RunTimeError {
/// Invalid procedure call or argument.
inline constexpr int InvalidCall = 5;
} // namespace RunTimeError

class ProgramError : public wb::WorkbookError {
public:
    ProgramError(int number, std::string description)
        : wb::WorkbookError(number, std::move(description), kProgramSource) {}
};

} // namespace dnmc
