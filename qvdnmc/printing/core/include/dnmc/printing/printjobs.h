// The print dialog's tables and the print run's page texts: which reports each box of the
// "Select Sheets to Print" dialog prints, the job list they make, the trusts of the non-zero
// button, the help context of each tab, and the header and footer of every printed page.
// Plain data, no Qt, so the rules they hold are tested alone.
//
// Tabs count from 0 ("Estate Tax" ... "Annuities / Life Estate"), boxes from 0 within their
// tab, sheets from 1 in the template's order.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dnmc::printing {

/// One job of the print run: one print range of one sheet with its page set-up.
struct PrintJob {
    int sheet = 1;
    /// The report's name as the dialog offers it ("Charitable Remainder Unitrusts: Life of One
    /// Individual"), for the messages that speak of it; empty in a job made by hand.
    std::string report;
    double margin43 = 1.5;  ///< PrintMargin43, inches
    double margin45 = 0.75; ///< PrintMargin45, inches
    double margin42 = 0.5;  ///< PrintMargin42, inches
    double margin44 = 0.5;  ///< PrintMargin44, inches; always equal to margin42
    std::string range;      ///< the workbook name whose definition is the range to print
    bool option37 = false;  ///< PrintOption37 (gridlines printed)
    /// A later print range of the same report (P2, P3): it goes on below the one before on
    /// its page, so that the report reads top to bottom without a mostly empty page.
    bool continuesReport = false;
    /// The workbook names of the ranges whose rows head the report's tables, top to bottom:
    /// a page that begins inside a table repeats them (F1Book::PrintTitles).
    std::vector<std::string> headings;
    friend bool operator==(const PrintJob&, const PrintJob&) = default;
};

/// The number of tabs of the print dialog.
inline constexpr int kTabCount = 6;

/// What one box of the dialog prints: one job per print range, in the order given.
struct PrintBox {
    int tab = 0;
    int box = 0;
    int sheet = 0;
    /// The print range names in printing order; unused places are null.
    std::array<const char*, 3> ranges{};
    bool option37 = false;
    /// The report with side margins of 0.25 inch instead of 0.5 (the exemption allocation).
    bool narrowSides = false;
    /// The names of the heading rows of a report that runs onto more pages, top to bottom;
    /// unused places are null.
    std::array<const char*, 3> headings{};

    int rangeCount() const;
};

/// Every box of every tab, by tab and then by box.
std::span<const PrintBox> printBoxes();

/// The number of boxes of a tab (12, 2, 14, 6, 3, 3); 0 for a tab outside 0 to 5.
int boxCount(int tab);

/// The number of jobs that the ticked boxes of a tab give: the sum of their print ranges.
/// `ticked` holds one flag per box of the tab (missing ones count as unticked).
int pageCount(int tab, const std::vector<bool>& ticked);

/// The jobs of the ticked boxes of a tab: boxes in index order, and a box's print ranges in
/// the order of the table (P1 before P2 before P3). Empty when nothing is ticked.
std::vector<PrintJob> printJobs(int tab, const std::vector<bool>& ticked);

/// A trust that the non-zero button of the charitable trusts tab looks at: box i of tab 2 is
/// ticked when the cell of `name` on `sheet` holds a value that is not zero.
struct NonZeroBox {
    int sheet = 0;
    const char* name = "";
};

/// The fourteen trusts of the charitable trusts tab, by box.
std::span<const NonZeroBox> nonZeroBoxes();

/// The help topic of printing as a whole, which also covers the Grantor Trusts and Annuities /
/// Life Estate tabs.
inline constexpr int kPrintingHelpContext = 65;

/// The dialog's help context with a tab on view: 100, 110, 120 and 130 for tabs 0 to 3, the
/// printing topic for tabs 4 and 5; nothing for a tab outside 0 to 5.
std::optional<int> helpContextOfTab(int tab);

/// The file that the print dialog's Print to File proposes: a PDF beside the case file and
/// named after it; for an untitled case, one in the user data folder named after the client
/// (characters a file name cannot hold become "_"), or "Untitled" while no client is typed.
std::string printFileFor(const std::string& caseFile, bool untitled,
                         const std::string& userDataFolder, std::string_view client);

/// The message that a report is left out of a print run because the figures of its sheet
/// could not be worked out: the report's name, a blank line, why (`why`, in Recalc Trust's
/// words), a blank line, and that the other reports print, or, when none is left
/// (`othersPrint` false), that nothing is printed.
std::string leftOutText(std::string_view report, std::string_view why, bool othersPrint);

// --- page texts -----------------------------------------------------------------------------

/// The footer of every printed page: the date and time of printing.
inline constexpr const char* kFooterText = "&L&10Printed: &D / &T";

/// The text with the blanks (spaces) before and after it removed, as the page header takes the
/// client's and the preparer's names; a tab stays.
std::string trimBlanks(std::string_view text);

/// The date completed as the page header writes it: the entry of the date cell read as a date
/// and written M/D/YYYY whatever the locale, without blanks around it. Nothing when the entry
/// is empty or not a date.
std::optional<std::string> dateCompletedText(std::string_view entry);

/// The header of every printed page: the product name in the centre, the program's version at
/// the right, and at the left two blank lines and the client, the preparer and the date
/// completed, each line ended by a carriage return and a line feed. The client and preparer
/// are written without blanks around them; `dateCompleted` as dateCompletedText gives it.
std::string headerText(std::string_view client, std::string_view preparer,
                       std::string_view dateCompleted, int versionMajor, int versionMinor);

} // namespace dnmc::printing
