/*
 * Builds the texts shown when something fails: a numbered report naming its source and routine,
 * and a one-sentence command failure whose reason depends on the exception's type.
 */
#include "dnmc/case/errorreport.h"

#include "wbcore/error.h"

#include <new>
#include <system_error>

namespace dnmc {

std::string ErrorReportText(int number, std::string_view source, std::string_view routine,
                            std::string_view description) {
    std::string text = "Error # ";
    // Thus 5 gives "Error #  5" and -5 gives "Error # -5".
    if (number >= 0) {
        text += ' '; // the sign's place, as the number's text form leaves it
    }
    text += std::to_string(number);
    text += " has occurred in ";
    text += source;
    text += " (";
    text += routine;
    // The carriage return puts the description on a second line, as the program's messages break
    // lines.
    text += ")\r";
    text += description;
    return text;
}

std::string ErrorReportText(const wb::WorkbookError& error, std::string_view routine) {
    return ErrorReportText(error.number(), error.source(), routine, error.description());
}

std::string PlainReason(const std::exception& error) {
    // The types are tried in turn: memory, a workbook error's own description, a system error's
    // code message, and otherwise what().
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        return "there is not enough memory";
    if (const auto* e = dynamic_cast<const wb::WorkbookError*>(&error))
        return e->description();
    if (const auto* e = dynamic_cast<const std::system_error*>(&error))
        return e->code().message();
    return error.what();
}

std::string CommandFailureText(const std::exception& error) {
    std::string text = "The command could not be completed: " + PlainReason(error);
    // A full stop is added only when the reason lacks one, so it is never doubled.
    if (!text.ends_with('.'))
        text += '.';
    return text;
}

} // namespace dnmc
