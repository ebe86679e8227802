// Trust valuation: Recalc Trust and its builders, the trust-input tracking and the reset of
// the trust sheets for a new case, on the case held by the main window's grid F1Book1.
//
// The sums themselves are computed by TrustValuation (no widget); this object runs them as the
// main window's commands do: with the hourglass, repainting and the grid's update switches off
// during a run, the note "Recalculation Needed!!" in C35 of the sheet and the button
// btnRecalcTrust (through ctx.calls.ShowRecalcButton) telling the preparer which sums are stale.
#pragma once

#include "dnmc/trusts/trustinputs.h"
#include "dnmc/trusts/trustvaluation.h"

#include <optional>
#include <string>
#include <vector>

namespace dnmc {

class CaseContext;

class Trusts {
public:
    /// Works on ctx.F1Book1's workbook, which must outlive this object. Every read of a file
    /// into it marks all commutation values for recalculation (they are not kept with a case)
    /// and shows the "Click Here to Recalc" button exactly while a sheet of it is marked.
    explicit Trusts(CaseContext& ctx);
    ~Trusts();
    Trusts(const Trusts&) = delete;
    Trusts& operator=(const Trusts&) = delete;

    /// Resets every trust sheet of the case for a new case (dates today, sums 0).
    void ResetTrustSheets();
    /// After a case from before is read and brought up to the template: the months counted
    /// again and the sheets whose stored sums no longer hold marked (UpdateTrustBasis), then
    /// the button shown while any sheet is marked. Returns the trust sheets in use whose table
    /// or month count changed. A name missing from the case throws.
    std::vector<TrustSheetChange> TrustSheetsRead(const TrustBasis& basis);
    /// Writes the formula "0" into every cell of the rectangle of sheet 28 (rows and columns
    /// from 1); nothing for an empty rectangle.
    void BlankTempFormulas(int firstRow, int firstCol, int lastRow, int lastCol);
    /// Notes an edited cell (its reference text such as "CRA_One!$D$41", the entry as it will
    /// be stored) of the sheet shown: a watched input marks the sheet, an input of the
    /// commutation values sets their flag, a transfer or first-payment date updates the
    /// sheet's months. Never fails: an error (an entry that is no date) ends it silently.
    void TrustDirtCheck(const std::string& sCurrAddr, const std::string& entry);
    /// Edit > Recalc Trust (F9, toolbar tool 19): runs the builder of the sheet shown, then
    /// empties its note and hides the button unless another sheet is still marked. A sheet
    /// whose dates are out of order (TrustDateConflict) is refused first, with a beep and the
    /// message naming both dates; nothing else changes. Nothing on a sheet without a builder.
    /// The case counts as changed afterwards. A failure restores the grid's pointer and
    /// switches, blanks the scratch area and shows one message.
    void mnuEditRecalcTrust_Click();
    /// The "Click Here to Recalc" button: Recalc Trust, then the keyboard focus to the grid.
    void btnRecalcTrust_Click();
    /// Recalc Trust, as on the sheet shown, on each of these sheets (from 1) that has a builder
    /// and is marked "Recalculation Needed!!", each once, in the order given; the sheet shown
    /// stays. Used before printing, so that no report shows the sums of earlier inputs. Shows
    /// no message: a sheet whose dates are out of order, or whose builder fails, stays marked
    /// and is returned with the message Recalc Trust would show, so that the print run can
    /// leave its report out and say why. A term unitrust, which has no builder, is returned
    /// while its Table F factor reads months that its dates do not give, with why and what to
    /// type (KeptMonthsFault).
    std::vector<TrustSheetRefusal> RecalcMarkedSheets(const std::vector<int>& sheets);

    /// The commutation values of a stem ("CRA_One", "CRA_Two", "CLA_One", "CLA_Two"); see
    /// TrustValuation::TrustHRecalc. Shows the hourglass and leaves it to the caller.
    bool TrustHRecalc(const std::string& sTrust);
    /// Whether the address is a watched input that marks its sheet; shows the button when so.
    bool CheckTrustRecalcList(const std::string& sCurrAddr);
    /// Whether the address is an input of the commutation values; shows the button when so.
    bool CheckTrustHRecalcList(const std::string& sCurrAddr);

private:
    /// Why a sheet's dates forbid valuing it: the two dates out of order (`conflict`, which
    /// Recalc Trust answers with a beep), or the error report of a date it cannot read.
    struct DateRefusal {
        std::string message;
        bool conflict = false;
    };
    /// Nothing when the sheet's dates are in order or it has none.
    std::optional<DateRefusal> dateRefusal(int sheet) const;
    /// Runs the sheet's builder; on a failure the sheet stays marked and the error report is
    /// returned, for the caller to show.
    std::optional<std::string> recalcSheet(int sheet);
    /// KeptMonthsFault of the sheet, or the error report of a name it cannot read.
    std::optional<std::string> keptMonthsFault(int sheet) const;
    void markSheet(int sheet);
    bool isMarked(int sheet) const;
    static std::string failureText(int number, const std::string& source,
                                   const std::string& description);
    void showMessage(const std::string& text);

    CaseContext& m_ctx;
    TrustValuation m_valuation;
    WatchedInputList m_recalcList;
    WatchedInputList m_hRecalcList;
    int m_listenerToken = 0;
};

} // namespace dnmc
