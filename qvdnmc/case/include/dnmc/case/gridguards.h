// Guards that put the grid back however the code between them ends, so a failing step never
// leaves it unpainted, a switch off, the busy pointer up, another sheet current or a sheet's
// limits changed. Every subsystem that freezes the main window's grid for a piece of work uses
// these. A guard gives back what it can: one whose step fails (the memory running out in the
// grid) does not keep the guards after it from giving back theirs, nor ends the program.
#pragma once

#include "wbview/f1book.h"

#include <functional>
#include <utility>

namespace dnmc {

/// Runs a step whose failure must go no further, and passes it over: a guard's giving back (a
/// guard that ends a scope, failing or not, never throws), or what a command does once its work
/// is done or undone (a message, the menus, the caption), with nothing left to spoil and no one
/// left to tell.
template <typename Step> void carryOn(Step&& step) noexcept {
    try {
        step();
    } catch (...) {
    }
}

/// Sets Repaint (or only notes it) and puts back the value it found.
class RepaintGuard {
public:
    explicit RepaintGuard(wbview::F1Book& book) : m_book(book), m_saved(book.Repaint()) {}
    RepaintGuard(wbview::F1Book& book, bool on) : m_book(book), m_saved(book.Repaint()) {
        m_book.Repaint(on);
    }
    ~RepaintGuard() {
        carryOn([this] { m_book.Repaint(m_saved); });
    }
    RepaintGuard(const RepaintGuard&) = delete;
    RepaintGuard& operator=(const RepaintGuard&) = delete;

private:
    wbview::F1Book& m_book;
    bool m_saved;
};

/// Sets an UpdateSwitch (or only notes it) and puts back the value it found.
class UpdateSwitchGuard {
public:
    UpdateSwitchGuard(wbview::F1Book& book, int number)
        : m_book(book), m_number(number), m_saved(book.UpdateSwitch(number)) {}
    UpdateSwitchGuard(wbview::F1Book& book, int number, bool on)
        : m_book(book), m_number(number), m_saved(book.UpdateSwitch(number)) {
        m_book.UpdateSwitch(m_number, on);
    }
    ~UpdateSwitchGuard() {
        carryOn([this] { m_book.UpdateSwitch(m_number, m_saved); });
    }
    UpdateSwitchGuard(const UpdateSwitchGuard&) = delete;
    UpdateSwitchGuard& operator=(const UpdateSwitchGuard&) = delete;

private:
    wbview::F1Book& m_book;
    int m_number;
    bool m_saved;
};

/// Puts back the sheet that was current.
class SheetGuard {
public:
    explicit SheetGuard(wbview::F1Book& book) : m_book(book), m_saved(book.Sheet()) {}
    ~SheetGuard() {
        // The sheet existed when it was read; only a file read in between could remove it.
        carryOn([this] { m_book.Sheet(m_saved); });
    }
    SheetGuard(const SheetGuard&) = delete;
    SheetGuard& operator=(const SheetGuard&) = delete;

private:
    wbview::F1Book& m_book;
    int m_saved;
};

/// Puts back the sheet that was current together with its MaxRow and FixedRows: for work that
/// changes how far a sheet reaches and which rows stay in place, printing a sheet, say.
class SheetLimitsGuard {
public:
    explicit SheetLimitsGuard(wbview::F1Book& book)
        : m_book(book), m_sheet(book.Sheet()), m_maxRow(book.MaxRow()),
          m_fixedRows(book.FixedRows()) {}
    ~SheetLimitsGuard() {
        // The values were the grid's own; only a file read in between could have removed the
        // sheet. Each comes back whatever the one before met, on that sheet only.
        carryOn([this] { m_book.Sheet(m_sheet); });
        if (m_book.Sheet() == m_sheet) {
            carryOn([this] { m_book.MaxRow(m_maxRow); });
            carryOn([this] { m_book.FixedRows(m_fixedRows); });
        }
    }
    SheetLimitsGuard(const SheetLimitsGuard&) = delete;
    SheetLimitsGuard& operator=(const SheetLimitsGuard&) = delete;

private:
    wbview::F1Book& m_book;
    int m_sheet;
    int m_maxRow;
    int m_fixedRows;
};

/// The hourglass while a piece of work runs, and the arrow when it ends.
class BusyPointer {
public:
    explicit BusyPointer(wbview::F1Book& book) : m_book(book) {
        m_book.MousePointer(wbview::kPointerHourglass);
    }
    ~BusyPointer() {
        carryOn([this] { m_book.MousePointer(wbview::kPointerArrow); });
    }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    wbview::F1Book& m_book;
};

/// Freezes the grid for a command's work: the hourglass, the bulk-change switch 62 off and
/// painting off. When the scope ends, however it ends, the grid is live again as every command
/// leaves it: the arrow, painting on, switch 62 on. Of these only painting changes what the
/// grid does: switch 62 is only stored (wbview::kUpdateBulkChange), and is set because the
/// program has always marked its bulk changes with it.
class GridFreeze {
public:
    explicit GridFreeze(wbview::F1Book& book) : m_book(book), m_pointer(book) {
        m_book.UpdateSwitch(wbview::kUpdateBulkChange, false);
        m_book.Repaint(false);
    }
    ~GridFreeze() {
        carryOn([this] { m_book.Repaint(true); });
        carryOn([this] { m_book.UpdateSwitch(wbview::kUpdateBulkChange, true); });
    }
    GridFreeze(const GridFreeze&) = delete;
    GridFreeze& operator=(const GridFreeze&) = delete;

private:
    wbview::F1Book& m_book;
    BusyPointer m_pointer;
};

/// Runs a step when the scope ends, however it ends. A step that fails is passed over: the
/// scope's own failure, if any, is the one that goes on.
class OnExit {
public:
    explicit OnExit(std::function<void()> step) : m_step(std::move(step)) {}
    // Nothing can be reported from here; the guards after this one still run.
    ~OnExit() { carryOn(m_step); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    std::function<void()> m_step;
};

} // namespace dnmc
