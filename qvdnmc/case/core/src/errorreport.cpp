#include "dnmc/case/errorreport.h"

#include "wbcore/error.h"

namespace dnmc {

std::string ErrorReportText(int number, std::string_view source, std::string_view routine,
                            std::string_view description) {
    std::string text = "Error # ";
    if (number >= 0) {
        text += ' '; // the sign's place, as the number's text form leaves it
    }
    text += std::to_string(number);
    text += " has occurred in ";
    text += source;
    text += " (";
    text += routine;
    text += ")\r";
    text += description;
    return text;
}

std::string ErrorReportText(const wb::WorkbookError& error, std::string_view routine) {
    return ErrorReportText(error.number(), error.source(), routine, error.description());
}

} // namespace dnmc
