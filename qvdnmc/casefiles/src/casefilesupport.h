// Helpers shared by the case-file commands.
#pragma once

#include "dnmc/case/errorreport.h"
#include "dnmc/case/gridguards.h"

#include <exception>
#include <string>
#include <utility>

namespace dnmc {

class CaseContext;

/// The screen's busy cursor while a file is opened (nothing without a GUI application).
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_on = false;
};

/// An error as the save messages show it: its plain reason, the file's path quoted in front of
/// a reason that does not name it.
std::string ErrorText(const std::exception& error, const std::string& path);

/// The reason given for a file that holds no case of this program, after its quoted path.
inline constexpr const char* kNotACaseFile = " is not a case file.";

/// Why a file cannot be opened as a case, in a preparer's words: the file's path in quotes and
/// a plain reason ("is not a case file."), without error numbers or the file format's terms.
/// The memory running out (std::bad_alloc) is told as such, never as a fault of the file. With
/// no path (the open failed before a file was chosen), the reason alone.
std::string OpenFailureText(const std::exception& error, const std::string& path);

/// Puts the template, as an untitled case, in the place of a file the program refused, and
/// gives its file type. While File > Open keeps the open case aside to put it back
/// (ctx.OpenCaseKept), it reads nothing, which would only cost memory that may be what ran out,
/// and gives `fileType` back.
int ReplaceRefusedFile(CaseContext& ctx, int fileType);

} // namespace dnmc
