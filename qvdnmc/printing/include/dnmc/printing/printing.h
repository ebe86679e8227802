// Worksheet printing: the "Select Sheets to Print" dialog and the print run.
//
// frmMain owns one Printing for the run and calls mnuFilePrint_Click from File > Print, Ctrl+P
// and the toolbar's Print tool. The dialog turns the ticked reports of the tab on view into
// the job list; the print run prints them through F1Book1 as one document, with the page
// header and footer, while the workbook name dPrinting reads "True", and gives the view back
// as it found it. Everything it asks of the main window, the worksheet and the trust valuation
// goes through ctx.calls: Show, ArmFocusTimer, ShowHelpContext, DisplayAll_F1_Objects and
// RecalcMarkedTrustSheets.
#pragma once

#include "dnmc/printing/printjobs.h"

#include <memory>
#include <vector>

class QWidget;

namespace dnmc {

class CaseContext;
class frmSelPrint;

class Printing {
public:
    /// `owner` is the main window, which the modal dialog belongs to (may be null in tests).
    /// Makes the dialog, unloaded.
    Printing(CaseContext& ctx, QWidget* owner);
    ~Printing();
    Printing(const Printing&) = delete;
    Printing& operator=(const Printing&) = delete;

    /// File > Print (Ctrl+P, toolbar tool 1): shows the print dialog modally, loading it in its
    /// design state when it is not loaded, and returns when it is hidden or closed. Nothing
    /// while a print run is in progress.
    void mnuFilePrint_Click();

    /// The print run: first Recalc Trust on every trust sheet of the jobs that is marked
    /// "Recalculation Needed!!" (RecalcMarkedTrustSheets); the report of a sheet it cannot
    /// value, or of a term unitrust whose factor reads months its dates do not give, is left
    /// out, each with a message that names it and says why (nothing prints when no other
    /// report is left). Then every other job of PrintJobs is printed in order through
    /// F1Book1 into one print document, whose printer the system print dialog chooses before
    /// the first job. Cancelling that dialog ends the run without printing. A failure (the
    /// date completed is empty or no date, a print range the workbook does not define, the
    /// printer) ends the run with the printing-error message. Either way the view's sheet,
    /// MaxRow and FixedRows are given back, dPrinting reads "False" again and Repaint and
    /// UpdateSwitch62 are on. Nothing while a run is in progress: the window messages it lets
    /// through exclude the user's input.
    void PrintSheets();

    /// The job list that the dialog's Print built last, which the print run reads.
    const std::vector<printing::PrintJob>& PrintJobs() const { return m_printJobs; }
    void setPrintJobs(std::vector<printing::PrintJob> jobs) { m_printJobs = std::move(jobs); }

    /// Whether a print run is in progress.
    bool isPrinting() const { return m_printing; }

    /// The dialog while it is loaded (shown, or hidden after a Print with nothing ticked);
    /// null when it is unloaded. The Printing owns it, for the whole run.
    frmSelPrint* dialog() const { return m_loaded ? m_dialog.get() : nullptr; }

private:
    /// The jobs of PrintJobs but those of the trust sheets that could not be valued.
    std::vector<printing::PrintJob> jobsToPrint();

    CaseContext& m_ctx;
    std::unique_ptr<frmSelPrint> m_dialog;
    bool m_loaded = false;
    bool m_printing = false;
    std::vector<printing::PrintJob> m_printJobs;
};

} // namespace dnmc
