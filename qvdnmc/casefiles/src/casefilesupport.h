// Helpers shared by the case-file commands.
#pragma once

#include "wbview/f1book.h"

#include <exception>
#include <string>
#include <utility>

namespace dnmc {

/// The control's mouse pointer set to the hourglass while a case is read or written, and back
/// to the arrow when that ends, however it ends.
class BusyPointer {
public:
    explicit BusyPointer(wbview::F1Book& book) : m_book(book) { m_book.MousePointer(11); }
    ~BusyPointer() { m_book.MousePointer(1); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    wbview::F1Book& m_book;
};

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

/// An error as the file messages show it: its number (when it has one), a blank and its
/// description, the file's path quoted in front of a description that does not name it.
std::string ErrorText(const std::exception& error, const std::string& path);

} // namespace dnmc
