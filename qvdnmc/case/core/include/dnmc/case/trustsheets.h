// What every part of the program knows of the trust and annuity sheets: which sheets they are,
// the cells their valuation rests on, the note that says their stored sums are stale, whether
// a sheet was ever valued, the boxes that choose how a trust is valued, the mortality table the
// earlier data versions valued a transfer on, and what a case from before rested on and what
// bringing it up to date changed on them. The worksheet, the trust valuation and the case files
// read them here.
#pragma once

#include "wbcore/dateserial.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wb {
class CellValue;
class Workbook;
} // namespace wb

namespace dnmc {

/// The note cell of every trust sheet (C35) and the note it shows while the sheet's stored sums
/// no longer rest on its inputs.
inline constexpr int kRecalcNoteRow = 35;
inline constexpr int kRecalcNoteCol = 3;
inline constexpr std::string_view kRecalcNote = "Recalculation Needed!!";

/// The list that chooses the mortality table for a transfer in May or June 1999 keeps its
/// choice in D14 of every sheet that has one, in the earlier data versions as now (1 80CNSMT).
inline constexpr int kLifeTableChoiceRow = 14;
inline constexpr int kLifeTableChoiceCol = 4;

/// The first and last day serials of a transfer whose mortality table the preparer chooses in
/// the sheet's list: 1 May 1999 and 30 June 1999. A time of day after midnight of the last day
/// lies outside.
inline constexpr wb::DaySerial kLifeTableChoiceFirst = 36281;
inline constexpr wb::DaySerial kLifeTableChoiceLast = 36341;
inline bool isLifeTableChoiceDate(wb::DaySerial transferDate) {
    return transferDate >= kLifeTableChoiceFirst && transferDate <= kLifeTableChoiceLast;
}

/// The payment schedule of the grantor annuity trust's sheet (25), B52:E61: the sheet's check
/// box shades it, and a case from before keeps the shading it holds.
inline constexpr int kGratScheduleFirstRow = 52, kGratScheduleLastRow = 61;
inline constexpr int kGratScheduleFirstCol = 2, kGratScheduleLastCol = 5;

/// One trust or annuity sheet.
struct TrustSheet {
    int sheet;
    /// The cell name of its valuation date ("dcCRA_OneTDate").
    std::string_view transferDate;
    /// The cell name of the date of its first payment ("dcCRU_One1stPay"); "" on the sheets
    /// paid from the valuation date.
    std::string_view firstPayment;
    /// The cell name whose text names the mortality table the sheet values on
    /// ("dcCRA_OneLifeTable"); "" on the sheets valued for a term of years alone.
    std::string_view lifeTable;
    /// The list that chooses the mortality table for a transfer in May or June 1999, shown only
    /// for such a transfer ("lstCRA_OneLifeTable"); "" on the sheets without one.
    std::string_view lifeTableList;
    /// Whether Recalc Trust has a builder for the sheet, and the sheet can be marked
    /// "Recalculation Needed!!".
    bool builder;
    /// The first sum Recalc Trust stores for the sheet (a workbook name that a new case holds
    /// as "0"); "" on the sheets whose figures follow their inputs at once.
    std::string_view firstSum;
};

/// The trust and annuity sheets, 11 to 27 and 30 to 32, ascending.
std::span<const TrustSheet> trustSheets();
/// The facts of a trust or annuity sheet (sheets count from 1); null for any other sheet.
const TrustSheet* trustSheet(int sheet);
inline bool isTrustSheet(int sheet) {
    return trustSheet(sheet) != nullptr;
}

/// Whether Recalc Trust has valued the sheet: its first stored sum holds something other than a
/// new case's "0". False for a sheet that stores no sums.
bool IsTrustSheetValued(const wb::Workbook& book, int sheet);

/// A box that chooses how a trust is valued, added to the worksheets after cases of the
/// earlier data versions were written, with the value that values the trust as those cases
/// did: the grantor annuity and unitrust trusts were valued for the term or the grantor's
/// earlier death, the box "paid to the estate" unticked.
struct MethodBox {
    int sheet;
    std::string_view object;
    double earlier;
};
std::span<const MethodBox> methodBoxes();

/// The mortality table the trust sheets of the earlier data versions valued a transfer on:
/// 80CNSMT before May 1999, 90CM after June 1999, and in May and June 1999
/// (isLifeTableChoiceDate) the list's choice (1 80CNSMT, anything else 90CM). `transferDate` is
/// a day serial.
std::string EarlierLifeTable(wb::DaySerial transferDate, double choice);

/// The mortality table each sheet with one rests on, read from a case before the program
/// changes it: by the earlier data versions' rule (EarlierLifeTable) from the sheet's valuation
/// date and list as the case holds them (its own names tell where), or, for a case whose sheets
/// already named their table (`sheetsNameTheirTable`), the table the sheet names. A sheet whose
/// date is no date of the calendar, or whose cells the case does not name, is left out: its
/// own date check speaks for it.
std::map<int, std::string> TablesValuedOn(const wb::Workbook& book, bool sheetsNameTheirTable);

/// The date a named cell of a trust sheet holds as a date of the calendar (a day serial), read
/// on the sheet the name's definition gives; nothing for text, an error, an empty cell, a
/// number outside the years 1 to 9999 or a name the workbook does not define.
std::optional<wb::DaySerial> DateOfCell(const wb::Workbook& book, std::string_view name);
/// The date a cell's value is, as DateOfCell reads it.
std::optional<wb::DaySerial> DateOfValue(const wb::CellValue& value);

// --- a case from before -----------------------------------------------------------------------

/// The words that name a trust sheet's two dates where the program tells of them ("its valuation
/// date is not a date").
inline constexpr std::string_view kValuationDate = "valuation date";
inline constexpr std::string_view kFirstPaymentDate = "date of the first payment";

/// A date of a trust sheet that a case held as no date of the calendar: which date it is
/// ("valuation date", "date of the first payment") and the entry the cell held ("soon"; ""
/// for an empty cell).
struct HeldDate {
    std::string what;
    std::string entry;
    friend bool operator==(const HeldDate&, const HeldDate&) = default;
};

/// What the trust sheets of a case from before were valued on, read from the case before the
/// program changed it (TablesValuedOn): the mortality table of each sheet that has one and a
/// date of the calendar, by sheet. The month counts its sums rest on are the case's own names,
/// which bringing it up to date keeps.
struct TrustBasis {
    std::map<int, std::string> tables;
    /// Of a converted case, whose copies carry a date as a number (text and an empty cell as 0,
    /// 12/30/1899): the sheets whose valuation date or first payment the old case held as no
    /// date, by sheet.
    std::map<int, HeldDate> notDates{};
    /// Of a converted case, whose copies carry no note: the sheets the old case had marked
    /// "Recalculation Needed!!", ascending (the conversion marks them again).
    std::vector<int> marked{};
};

/// A trust sheet of a case from before whose stored figures no longer stand as valued once
/// the case follows the template: they rest on another mortality table or month count than
/// the template's formulas now give the sheet, a date they rest on is no date or lies beyond
/// the months that can be counted, or the case was saved with the sheet marked. A sheet without
/// a builder is one too where its valuation date or first payment is no date or too far.
struct TrustSheetChange {
    int sheet = 0;
    /// The mortality table the sheet was valued on and the one of its valuation date.
    std::string tableBefore{}, tableAfter{};
    /// The months to the first payment the case held and as counted now (0 on sheets without).
    int monthsBefore = 0, monthsAfter = 0;
    /// The date of the sheet that holds no date of the calendar ("valuation date", "date of
    /// the first payment"); "" while its dates are dates.
    std::string noDate{};
    /// Whether the sheet was marked "Recalculation Needed!!" (its stored sums no longer hold).
    bool marked = false;
    /// What the case held in the date `noDate` names, as typed ("soon"; "" for an empty cell):
    /// of a converted case, whose copies carry a date as a number, as the old case held it.
    std::optional<std::string> held{};
    /// The date of the first payment as the sheet shows it ("12/31/9999") when it lies so far
    /// after the valuation date that the months between them cannot be counted; "" otherwise.
    std::string tooFar{};
    /// Whether the case as saved had the sheet marked (a converted case): its figures were
    /// stale then already.
    bool markedWhenSaved = false;
    /// Where `held` is told: the date the copy made of it, as the sheet shows it now
    /// ("12/30/1899" for text or an empty cell); "" where the copy is no date either.
    std::string shown{};
    /// Of a sheet without a builder whose date is no date or too far (`noDate`, `tooFar`), which
    /// no mark can tell and no Recalc Trust values: the months to the first payment that its
    /// Table F factor keeps reading, as the case held them ("6"); "" where its figures rest on
    /// no date.
    std::string monthsKept{};
    /// Whether a printout leaves the report of that sheet out, its factor reading months that
    /// its dates do not give, until a date is typed.
    bool leftOut = false;
    friend bool operator==(const TrustSheetChange&, const TrustSheetChange&) = default;
};

/// A trust sheet that Recalc Trust did not value, and why, in the words its message gives:
/// the two dates out of order, or the error report of a failure.
struct TrustSheetRefusal {
    int sheet = 0;
    std::string message;
    friend bool operator==(const TrustSheetRefusal&, const TrustSheetRefusal&) = default;
};

} // namespace dnmc
