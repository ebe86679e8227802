#include "dnmc/printing/printing.h"

#include "dnmc/case/casecontext.h"
#include "dnmc/case/errorreport.h"
#include "dnmc/case/formplacement.h"
#include "dnmc/case/gridguards.h"
#include "dnmc/case/programerror.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/version.h"
#include "frmselprint.h"
#include "uiservices/uiservices.h"
#include "wbcore/reftext.h"
#include "wbview/f1book.h"

#include <QCoreApplication>
#include <algorithm>
#include <exception>
#include <new>
#include <optional>

namespace dnmc {

namespace {

constexpr const char* kPrintingError =
    "A printing error has occurred. It is suggested that you save your file and restart the "
    "program.";

// The message of a print run that failed.
std::string printingErrorText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc& error) {
        return CommandFailureText(error);
    } catch (...) {
        return kPrintingError;
    }
}

// Lets pending window messages (repaints, timers) be handled, but not the user's input: a
// click on Print or a key for the grid waits until the run is over, so nothing the user does
// can start a second run, a trust recalculation or an edit in the middle of this one.
void letMessagesThrough() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The rows of a job's heading ranges on the sheet shown, top to bottom. A name the case does
// not define, or one that is no range of that sheet, heads nothing: the report prints as it
// did before it had headings to repeat.
std::vector<std::pair<int, int>> headingRows(const wbview::F1Book& book,
                                             const printing::PrintJob& job) {
    std::vector<std::pair<int, int>> rows;
    for (const std::string& name : job.headings) {
        const std::string definition = book.DefinedName(name);
        const auto [sheet, ref] = wb::splitSheetRef(definition);
        const auto cells = wb::readRangeRef(ref);
        if (cells && (!sheet || *sheet == book.SheetName(book.Sheet()))) {
            rows.emplace_back(cells->row1, cells->row2);
        }
    }
    return rows;
}

// The sheets of the jobs, each once, in the order printed.
std::vector<int> sheetsOf(const std::vector<printing::PrintJob>& jobs) {
    std::vector<int> sheets;
    for (const printing::PrintJob& job : jobs) {
        if (std::find(sheets.begin(), sheets.end(), job.sheet) == sheets.end()) {
            sheets.push_back(job.sheet);
        }
    }
    return sheets;
}

} // namespace

// The dialog is made once, with the main window, never by a command: one that failed halfway
// through its making (the memory running out inside Qt's widgets) would leave half-made widgets
// behind that Qt then touches. Unloading it only marks it for its design state at its next
// loading.
Printing::Printing(CaseContext& ctx, QWidget* owner)
    : m_ctx(ctx), m_dialog(std::make_unique<frmSelPrint>(*this, ctx, owner)) {}

Printing::~Printing() = default;

void Printing::mnuFilePrint_Click() {
    if (m_printing || m_dialog->isVisible()) {
        return;
    }
    if (!m_loaded) {
        m_dialog->Load();
        m_loaded = true;
    }
    {
        const HiddenOnFailure hidden(*m_dialog);
        m_dialog->exec();
    }
    m_loaded = !m_dialog->unloadRequested();
}

std::vector<printing::PrintJob> Printing::jobsToPrint() {
    std::vector<printing::PrintJob> jobs = m_printJobs;
    if (!m_ctx.calls.RecalcMarkedTrustSheets) {
        return jobs;
    }
    // A trust sheet marked "Recalculation Needed!!" still shows the sums of its earlier
    // inputs: it is worked out again first, so that no report rests on them. One that cannot
    // be (its dates out of order, a failure) would print those sums: its report is left out
    // and the preparer told why, before anything prints. So is a term unitrust's whose factor
    // reads months its dates do not give, which no recalculation mends.
    const std::vector<TrustSheetRefusal> refused =
        m_ctx.calls.RecalcMarkedTrustSheets(sheetsOf(m_printJobs));
    const auto isRefused = [&refused](const printing::PrintJob& job) {
        return std::ranges::any_of(
            refused, [&job](const TrustSheetRefusal& r) { return r.sheet == job.sheet; });
    };
    std::erase_if(jobs, isRefused);
    for (const TrustSheetRefusal& r : refused) {
        const auto job = std::ranges::find(m_printJobs, r.sheet, &printing::PrintJob::sheet);
        const std::string report = job != m_printJobs.end() && !job->report.empty()
                                       ? job->report
                                       : m_ctx.F1Book1.SheetName(r.sheet);
        m_ctx.ui.beep();
        m_ctx.ui.messageBox({printing::leftOutText(report, r.message, !jobs.empty()), kAppTitle,
                             ui::Buttons::OK, ui::Icon::Exclamation});
    }
    return jobs;
}

void Printing::PrintSheets() {
    if (m_printing) {
        return;
    }
    m_printing = true;
    const OnExit done([this] { m_printing = false; });

    wbview::F1Book& book = m_ctx.F1Book1;
    const std::vector<printing::PrintJob> jobs = jobsToPrint();
    if (jobs.empty()) {
        return;
    }
    // The headings of a job are its own; none stay for later prints.
    const OnExit noHeadings([&book] { book.PrintTitles({}); });
    bool failed = false;
    {
        // However the run ends, the grid is given back in this order (the guards end in the
        // reverse of their making): the sheet of the job being printed its limits, the view
        // its sheet and limits, dPrinting "False" (recalculated after a failure, so that no
        // print-mode value stays on screen), the bulk-change switch and painting on.
        const OnExit repaintOn([&book] { book.Repaint(true); });
        const OnExit bulkChangeOn([&book] { book.UpdateSwitch(wbview::kUpdateBulkChange, true); });
        const OnExit notPrinting([&] {
            book.DefinedName("dPrinting", "False");
            if (failed) {
                book.Recalc();
            }
        });
        const SheetLimitsGuard view(book);
        std::optional<SheetLimitsGuard> jobSheet;
        try {
            book.Repaint(false);
            letMessagesThrough();
            book.Sheet(sheets::Info);
            book.UpdateSwitch(wbview::kUpdateBulkChange, false);
            letMessagesThrough();

            const std::string dateEntry = book.EntryRC(11, 3);
            const auto dateCompleted = printing::dateCompletedText(dateEntry);
            if (!dateCompleted) {
                throw ProgramError(RunTimeError::InvalidCall,
                                   "the date completed \"" + dateEntry + "\" is not a date");
            }
            const std::string header =
                printing::headerText(book.EntryRC(9, 3), book.EntryRC(10, 3), *dateCompleted,
                                     kVersionMajor, kVersionMinor);

            book.DefinedName("dPrinting", "True");
            book.Recalc();
            book.UpdateSwitch(wbview::kUpdateBulkChange, false);
            book.proposePrintFile(printing::printFileFor(m_ctx.CurrentFile, m_ctx.isUntitled(),
                                                         m_ctx.UserDataFolder, book.EntryRC(9, 3)));

            book.beginPrintDocument();
            bool first = true;
            for (const printing::PrintJob& job : jobs) {
                book.Sheet(job.sheet);
                jobSheet.emplace(book);
                book.UpdateSwitch(wbview::kUpdateBulkChange, false);
                book.MaxRow(book.LastRow());
                book.FixedRows(0);
                book.PrintOption(48, true);
                book.PrintOption(35, false);
                book.PrintText(40, header);
                book.PrintText(41, printing::kFooterText);
                book.PrintMargin(43, job.margin43);
                book.PrintMargin(45, job.margin45);
                book.PrintMargin(42, job.margin42);
                book.PrintMargin(44, job.margin44);
                const std::string range = book.DefinedName(job.range);
                if (range.empty()) {
                    throw ProgramError(RunTimeError::InvalidCall,
                                       "the print range " + job.range + " is not defined");
                }
                book.PrintOption(37, job.option37);
                book.DefinedName("Print_Area", range);
                book.PrintTitles(headingRows(book, job));
                book.PrintText(47, "");
                if (job.continuesReport) {
                    book.continueOnPage();
                }
                letMessagesThrough();
                // The print dialog comes once, before the first job; cancelling it cancels
                // the run.
                const bool printed = book.FilePrint(first);
                first = false;
                jobSheet.reset();
                if (!printed) {
                    break;
                }
            }
            book.endPrintDocument();
        } catch (...) {
            // Whatever failed: the jobs printed so far stay printed, and the message says so
            // once, before the guards give the grid back; the memory running out in plain
            // words.
            failed = true;
            book.endPrintDocument();
            m_ctx.ui.messageBox({printingErrorText(std::current_exception()), kAppTitle,
                                 ui::Buttons::OK, ui::Icon::Information});
        }
    }
    if (failed) {
        // The drawing objects the print mode hid come back.
        call(m_ctx.calls.DisplayAll_F1_Objects);
    } else {
        letMessagesThrough();
    }
}

} // namespace dnmc
