// The worksheet object: installing the grid's handlers, the shared helpers of the handlers,
// command enabling, help contexts and the drawing objects.
#include "dnmc/worksheet/worksheet.h"

#include "dnmc/case/casecontext.h"
#include "dnmc/case/errorreport.h"
#include "dnmc/case/gridguards.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/worksheet/entryrules.h"
#include "dnmc/worksheet/sheettables.h"
#include "uiservices/uiservices.h"
#include "wbcore/error.h"
#include "wbview/f1book.h"

namespace dnmc {

using namespace worksheet;

Worksheet::Worksheet(CaseContext& ctx) : m_ctx(ctx), m_book(ctx.F1Book1) {
    auto& e = m_book.events;
    // A failure inside a handler is reported under its name; the grid goes on with the event.
    e.CellClick = [this](int row, int col) { guarded("CellClick", [&] { CellClick(row, col); }); };
    e.CellDblClick = [this](int row, int col) {
        guarded("CellDblClick", [&] { CellDblClick(row, col); });
    };
    e.SelectionMoved = [this] { guarded("SelectionMoved", [&] { SelectionMoved(); }); };
    e.CellKeyDown = [this](int& keyCode, int shift) {
        guarded("CellKeyDown", [&] { CellKeyDown(keyCode, shift); });
    };
    e.CellKeyPress = [this](int& keyAscii) {
        guarded("CellKeyPress", [&] { CellKeyPress(keyAscii); });
    };
    e.CellEditStarting = [this](const std::string&, bool& cancel) {
        guarded("CellEditStarting", [&] { CellEditStarting(cancel); });
    };
    e.CellEditEnding = [this](std::string& entry, bool&) {
        // The grid is ending an edit until the handler (and its error report) is done.
        m_endingEdit = true;
        const OnExit ended([this] { m_endingEdit = false; });
        guarded("CellEditEnding", [&] { CellEditEnding(entry); });
    };
    e.EntryRejected = [this](std::string& entry, int sheet, int row, int col,
                             const std::string& tag, int& action) {
        m_endingEdit = true;
        const OnExit ended([this] { m_endingEdit = false; });
        guarded("EntryRejected", [&] { EntryRejected(entry, sheet, row, col, tag, action); });
    };
    e.TrustInputChanged = [this](int, int) {
        guarded("TrustInputChanged", [&] { TrustInputChanged(); });
    };
    e.LostFocus = [this] { guarded("LostFocus", [&] { LostFocus(); }); };
    e.CellMouseDown = [this](int, int, int, int) { closeSplashOnFirstAction(); };
    e.GridNotify = [this](int number, int, int) {
        if (number == wbview::Notify::Scrolled || number == wbview::Notify::OutsideCells) {
            closeSplashOnFirstAction();
        }
    };
    e.RecalcBegins = [this] { m_book.MousePointer(wbview::kPointerHourglass); };
    e.RecalcEnds = [this] { m_book.MousePointer(wbview::kPointerArrow); };
}

Worksheet::~Worksheet() {
    auto& e = m_book.events;
    e.CellClick = {};
    e.CellDblClick = {};
    e.SelectionMoved = {};
    e.CellKeyDown = {};
    e.CellKeyPress = {};
    e.CellEditStarting = {};
    e.CellEditEnding = {};
    e.EntryRejected = {};
    e.TrustInputChanged = {};
    e.LostFocus = {};
    e.CellMouseDown = {};
    e.GridNotify = {};
    e.RecalcBegins = {};
    e.RecalcEnds = {};
}

// --- helpers -------------------------------------------------------------------------------------

void Worksheet::guarded(const char* routine, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const wb::WorkbookError& error) {
        reportError(error, routine);
    }
}

void Worksheet::reportError(const wb::WorkbookError& error, const char* routine) {
    if (m_sheetPropertiesReported) {
        if (*m_sheetPropertiesReported) {
            return;
        }
        m_sheetPropertiesReported = true;
    }
    if (m_ctx.SplashShowing) {
        call(m_ctx.calls.CloseSplash);
    }
    m_ctx.ui.messageBox(
        {ErrorReportText(error, routine), kAppTitle, ui::Buttons::OK, ui::Icon::Exclamation});
}

void Worksheet::message(const std::string& text) {
    m_ctx.ui.beep();
    m_ctx.ui.messageBox({text, kAppTitle, ui::Buttons::OK, ui::Icon::Exclamation});
}

void Worksheet::closeSplashOnFirstAction() {
    if (m_ctx.SplashShowing) {
        call(m_ctx.calls.CloseSplash);
    }
}

std::string Worksheet::activeReference() const {
    return referenceText(m_book.SheetName(m_book.Sheet()), m_book.ActiveRow(), m_book.ActiveCol());
}

bool Worksheet::activeCellLocked() const {
    bool locked = false;
    bool hidden = false;
    m_book.GetProtection(locked, hidden);
    return locked;
}

bool Worksheet::drillDown(const std::string& reference, OpenedBy openedBy) {
    for (const DrillDown& d : drillDowns()) {
        if (sameCell(reference, m_book.DefinedName(d.cell))) {
            call(m_ctx.calls.*d.opener, d.spouse, openedBy);
            return true;
        }
    }
    return false;
}

// --- command enabling and help ----------------------------------------------------------------

void Worksheet::MenuEnableCheck() {
    call(m_ctx.calls.EnableReinstateFormula, false);
    call(m_ctx.calls.EnableRecalcTrust, false);
    if (!trustCommandsApply(m_book.Sheet())) {
        m_book.ViewOption(wbview::kViewReinstateFormula, false);
        return;
    }
    call(m_ctx.calls.EnableRecalcTrust, true);
    if (IsYellowCell()) {
        call(m_ctx.calls.EnableReinstateFormula, true);
        m_book.ViewOption(wbview::kViewReinstateFormula, true);
    } else {
        m_book.ViewOption(wbview::kViewReinstateFormula, false);
    }
}

void Worksheet::SetHelpIDs() {
    if (const int context = helpContext(m_book.Sheet()); context != 0) {
        m_book.HelpContextID(context);
    }
}

void Worksheet::DisplayAll_F1_Objects() {
    try {
        for (int id = m_book.FirstObject(); id != 0; id = m_book.NextObject(id)) {
            m_book.ObjectVisible(id, true);
        }
    } catch (const wb::WorkbookError&) {
        // The walk ends at the first object the grid cannot show; the rest stay as they are.
    }
}

} // namespace dnmc
