/*
 * Resets the trust sheets to starting values by walking one fixed table of steps in order. Each
 * step names a sheet, a kind and a defined name. A Name step overwrites the definition itself with
 * "0". Every other kind looks up the cell that the name refers to and writes today's date,
 * nothing, a typed "0" or the number 0 there. trustResetSteps hands out the same table, so
 * anything that reads the list sees exactly the writes the reset makes.
 */
#include "dnmc/trusts/trustreset.h"

#include "dnmc/case/programerror.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/workbooknames.h"
#include "wbcore/workbook.h"

#include <string>

namespace dnmc {
namespace {

using Step = TrustResetStep;
// Short aliases for the step kinds, so each row of the table reads as sheet, kind, name.
constexpr auto Name = Step::Name;
constexpr auto Today = Step::Today;
constexpr auto Empty = Step::Empty;
constexpr auto Typed0 = Step::Typed0;
constexpr auto Number0 = Step::Number0;

// The rows are grouped by sheet, in the order shown rather than by sheet number. The CLA and CLU
// sheets come before CRA, and 32 comes before 31. Name rows ("d…") zero values the program keeps
// in a definition rather than in a cell, such as the second sums the life-table builders store
// (dCRU_OneSigma2). Rows of the other kinds ("dc…") name the input cells to rewrite. A name listed
// here that the case does not define makes ResetTrustSheets raise when it reaches that row.
constexpr Step kResetSteps[] = {
    // 17 CLA_One
    {sheets::CLA_One, Name, "dCLA_OneSigma"},
    {sheets::CLA_One, Name, "dCLA_OneHSigma1"},
    {sheets::CLA_One, Name, "dCLA_OneHSigma2"},
    {sheets::CLA_One, Name, "dCLA_OneHSigma3"},
    {sheets::CLA_One, Name, "dCLA_OneHSigma4"},
    {sheets::CLA_One, Name, "dCLA_OneHSigma5"},
    {sheets::CLA_One, Name, "dCLA_OneHSigma6"},
    {sheets::CLA_One, Today, "dcCLA_OneTDate"},
    {sheets::CLA_One, Empty, "dcCLA_OneBenef1"},
    {sheets::CLA_One, Today, "dcCLA_OneBDate1"},
    {sheets::CLA_One, Number0, "dcCLA_OneRate"},
    // 18 CLA_Two
    {sheets::CLA_Two, Name, "dCLA_TwoSigma"},
    {sheets::CLA_Two, Name, "dCLA_TwoHSigma1"},
    {sheets::CLA_Two, Name, "dCLA_TwoHSigma2"},
    {sheets::CLA_Two, Name, "dCLA_TwoHSigma3"},
    {sheets::CLA_Two, Name, "dCLA_TwoHSigma4"},
    {sheets::CLA_Two, Name, "dCLA_TwoHSigma5"},
    {sheets::CLA_Two, Name, "dCLA_TwoHSigma6"},
    {sheets::CLA_Two, Name, "dCLA_TwoHVal1"},
    {sheets::CLA_Two, Name, "dCLA_TwoHVal2"},
    {sheets::CLA_Two, Today, "dcCLA_TwoTDate"},
    {sheets::CLA_Two, Empty, "dcCLA_TwoBenef1"},
    {sheets::CLA_Two, Today, "dcCLA_TwoBDate1"},
    {sheets::CLA_Two, Empty, "dcCLA_TwoBenef2"},
    {sheets::CLA_Two, Today, "dcCLA_TwoBDate2"},
    {sheets::CLA_Two, Number0, "dcCLA_TwoRate"},
    // 19 CLA_Trm
    {sheets::CLA_Trm, Today, "dcCLA_TrmTDate"},
    {sheets::CLA_Trm, Empty, "dcCLA_TrmBenef1"},
    {sheets::CLA_Trm, Number0, "dcCLA_TrmTerm"},
    {sheets::CLA_Trm, Number0, "dcCLA_TrmRate"},
    // 20 CLU_One
    {sheets::CLU_One, Name, "dCLU_OneMonths"},
    {sheets::CLU_One, Name, "dCLU_OneSigma1"},
    {sheets::CLU_One, Name, "dCLU_OneSigma2"},
    {sheets::CLU_One, Today, "dcCLU_OneTDate"},
    {sheets::CLU_One, Today, "dcCLU_One1stPay"},
    {sheets::CLU_One, Empty, "dcCLU_OneBenef1"},
    {sheets::CLU_One, Today, "dcCLU_OneBDate1"},
    {sheets::CLU_One, Number0, "dcCLU_OneRate"},
    // 21 CLU_Two
    {sheets::CLU_Two, Name, "dCLU_TwoMonths"},
    {sheets::CLU_Two, Name, "dCLU_TwoSigma1"},
    {sheets::CLU_Two, Name, "dCLU_TwoSigma2"},
    {sheets::CLU_Two, Today, "dcCLU_TwoTDate"},
    {sheets::CLU_Two, Today, "dcCLU_Two1stPay"},
    {sheets::CLU_Two, Empty, "dcCLU_TwoBenef1"},
    {sheets::CLU_Two, Today, "dcCLU_TwoBDate1"},
    {sheets::CLU_Two, Empty, "dcCLU_TwoBenef2"},
    {sheets::CLU_Two, Today, "dcCLU_TwoBDate2"},
    {sheets::CLU_Two, Number0, "dcCLU_TwoRate"},
    // 22 CLU_Trm
    {sheets::CLU_Trm, Name, "dCLU_TrmMonths"},
    {sheets::CLU_Trm, Today, "dcCLU_TrmTDate"},
    {sheets::CLU_Trm, Today, "dcCLU_Trm1stPay"},
    {sheets::CLU_Trm, Empty, "dcCLU_TrmBenef1"},
    {sheets::CLU_Trm, Number0, "dcCLU_TrmTerm"},
    {sheets::CLU_Trm, Number0, "dcCLU_TrmRate"},
    // 11 CRA_One
    {sheets::CRA_One, Name, "dCRA_OneSigma"},
    {sheets::CRA_One, Name, "dCRA_OneHSigma1"},
    {sheets::CRA_One, Name, "dCRA_OneHSigma2"},
    {sheets::CRA_One, Name, "dCRA_OneHSigma3"},
    {sheets::CRA_One, Name, "dCRA_OneHSigma4"},
    {sheets::CRA_One, Name, "dCRA_OneHSigma5"},
    {sheets::CRA_One, Name, "dCRA_OneHSigma6"},
    {sheets::CRA_One, Today, "dcCRA_OneTDate"},
    {sheets::CRA_One, Empty, "dcCRA_OneBenef1"},
    {sheets::CRA_One, Today, "dcCRA_OneBDate1"},
    {sheets::CRA_One, Number0, "dcCRA_OneRate"},
    // 12 CRA_Two
    {sheets::CRA_Two, Name, "dCRA_TwoSigma"},
    {sheets::CRA_Two, Name, "dCRA_TwoHSigma1"},
    {sheets::CRA_Two, Name, "dCRA_TwoHSigma2"},
    {sheets::CRA_Two, Name, "dCRA_TwoHSigma3"},
    {sheets::CRA_Two, Name, "dCRA_TwoHSigma4"},
    {sheets::CRA_Two, Name, "dCRA_TwoHSigma5"},
    {sheets::CRA_Two, Name, "dCRA_TwoHSigma6"},
    {sheets::CRA_Two, Name, "dCRA_TwoHVal1"},
    {sheets::CRA_Two, Name, "dCRA_TwoHVal2"},
    {sheets::CRA_Two, Today, "dcCRA_TwoTDate"},
    {sheets::CRA_Two, Empty, "dcCRA_TwoBenef1"},
    {sheets::CRA_Two, Today, "dcCRA_TwoBDate1"},
    {sheets::CRA_Two, Empty, "dcCRA_TwoBenef2"},
    {sheets::CRA_Two, Today, "dcCRA_TwoBDate2"},
    {sheets::CRA_Two, Number0, "dcCRA_TwoRate"},
    // 13 CRA_Trm
    {sheets::CRA_Trm, Today, "dcCRA_TrmTDate"},
    {sheets::CRA_Trm, Empty, "dcCRA_TrmBenef1"},
    {sheets::CRA_Trm, Number0, "dcCRA_TrmTerm"},
    {sheets::CRA_Trm, Number0, "dcCRA_TrmRate"},
    // 14 CRU_One
    {sheets::CRU_One, Name, "dCRU_OneMonths"},
    {sheets::CRU_One, Name, "dCRU_OneSigma1"},
    {sheets::CRU_One, Name, "dCRU_OneSigma2"},
    {sheets::CRU_One, Today, "dcCRU_OneTDate"},
    {sheets::CRU_One, Today, "dcCRU_One1stPay"},
    {sheets::CRU_One, Empty, "dcCRU_OneBenef1"},
    {sheets::CRU_One, Today, "dcCRU_OneBDate1"},
    {sheets::CRU_One, Number0, "dcCRU_OneRate"},
    // 15 CRU_Two
    {sheets::CRU_Two, Name, "dCRU_TwoMonths"},
    {sheets::CRU_Two, Name, "dCRU_TwoSigma1"},
    {sheets::CRU_Two, Name, "dCRU_TwoSigma2"},
    {sheets::CRU_Two, Today, "dcCRU_TwoTDate"},
    {sheets::CRU_Two, Today, "dcCRU_Two1stPay"},
    {sheets::CRU_Two, Empty, "dcCRU_TwoBenef1"},
    {sheets::CRU_Two, Today, "dcCRU_TwoBDate1"},
    {sheets::CRU_Two, Empty, "dcCRU_TwoBenef2"},
    {sheets::CRU_Two, Today, "dcCRU_TwoBDate2"},
    {sheets::CRU_Two, Number0, "dcCRU_TwoRate"},
    // 16 CRU_Trm
    {sheets::CRU_Trm, Name, "dCRU_TrmMonths"},
    {sheets::CRU_Trm, Today, "dcCRU_TrmTDate"},
    {sheets::CRU_Trm, Today, "dcCRU_Trm1stPay"},
    {sheets::CRU_Trm, Empty, "dcCRU_TrmBenef1"},
    {sheets::CRU_Trm, Number0, "dcCRU_TrmTerm"},
    {sheets::CRU_Trm, Number0, "dcCRU_TrmRate"},
    // 23 PIF_One
    {sheets::PIF_One, Name, "dPIF_OneSigma1"},
    {sheets::PIF_One, Name, "dPIF_OneSigma2"},
    {sheets::PIF_One, Today, "dcPIF_OneTDate"},
    {sheets::PIF_One, Empty, "dcPIF_OneBenef1"},
    {sheets::PIF_One, Today, "dcPIF_OneBDate1"},
    // 24 PIF_Two
    {sheets::PIF_Two, Name, "dPIF_TwoSigma1"},
    {sheets::PIF_Two, Name, "dPIF_TwoSigma2"},
    {sheets::PIF_Two, Today, "dcPIF_TwoTDate"},
    {sheets::PIF_Two, Empty, "dcPIF_TwoBenef1"},
    {sheets::PIF_Two, Today, "dcPIF_TwoBDate1"},
    {sheets::PIF_Two, Empty, "dcPIF_TwoBenef2"},
    {sheets::PIF_Two, Today, "dcPIF_TwoBDate2"},
    // 25 GRA_Trm
    {sheets::GRA_Trm, Name, "dGRA_TrmInitAge_Sigma1"},
    {sheets::GRA_Trm, Name, "dGRA_TrmInitAge_Sigma2"},
    {sheets::GRA_Trm, Name, "dGRA_TrmTermAge_Sigma1"},
    {sheets::GRA_Trm, Name, "dGRA_TrmTermAge_Sigma2"},
    {sheets::GRA_Trm, Name, "dGRA_TrmHSigma1"},
    {sheets::GRA_Trm, Name, "dGRA_TrmHSigma2"},
    {sheets::GRA_Trm, Name, "dGRA_TrmHSigma3"},
    {sheets::GRA_Trm, Name, "dGRA_TrmHSigma4"},
    {sheets::GRA_Trm, Name, "dGRA_TrmHSigma5"},
    {sheets::GRA_Trm, Name, "dGRA_TrmHSigma6"},
    {sheets::GRA_Trm, Name, "dGRA_TrmN_InitAge"},
    {sheets::GRA_Trm, Name, "dGRA_TrmN_TermAge"},
    {sheets::GRA_Trm, Today, "dcGRA_TrmTDate"},
    {sheets::GRA_Trm, Typed0, "dcGRA_TrmTerm"},
    {sheets::GRA_Trm, Today, "dcGRA_TrmBDate1"},
    {sheets::GRA_Trm, Number0, "dcGRA_TrmRate"},
    // 26 GRU_Trm
    {sheets::GRU_Trm, Name, "dGRU_TrmInitAge_Sigma1"},
    {sheets::GRU_Trm, Name, "dGRU_TrmInitAge_Sigma2"},
    {sheets::GRU_Trm, Name, "dGRU_TrmTermAge_Sigma1"},
    {sheets::GRU_Trm, Name, "dGRU_TrmTermAge_Sigma2"},
    {sheets::GRU_Trm, Name, "dGRU_TrmMonths"},
    {sheets::GRU_Trm, Today, "dcGRU_TrmTDate"},
    {sheets::GRU_Trm, Typed0, "dcGRU_TrmTerm"},
    {sheets::GRU_Trm, Today, "dcGRU_TrmBDate1"},
    {sheets::GRU_Trm, Number0, "dcGRU_TrmRate"},
    {sheets::GRU_Trm, Today, "dcGRU_Trm1stPay"},
    // 27 PRT
    {sheets::PRT, Today, "dcPRT_TDate"},
    {sheets::PRT, Typed0, "dcPRT_Term"},
    {sheets::PRT, Today, "dcPRT_BDate1"},
    {sheets::PRT, Number0, "dcPRT_Rate"},
    // 30 RetLifeEstate
    {sheets::RetLifeEstate, Name, "dRetLifeEstateSigma"},
    {sheets::RetLifeEstate, Today, "dcRetLifeEstate_TDate"},
    {sheets::RetLifeEstate, Today, "dcRetLifeEstate_BDate1"},
    {sheets::RetLifeEstate, Number0, "dcRetLifeEstate_Rate"},
    // 32 AnnuPybl_One
    {sheets::AnnuPybl_One, Name, "dAnnuPybl_OneSigma"},
    {sheets::AnnuPybl_One, Today, "dcAnnuPybl_OneTDate"},
    {sheets::AnnuPybl_One, Today, "dcAnnuPybl_OneBDate1"},
    {sheets::AnnuPybl_One, Number0, "dcAnnuPybl_OneRate"},
    // 31 AnnuPybl_Trm
    {sheets::AnnuPybl_Trm, Name, "dAnnuPybl_TrmSigma"},
    {sheets::AnnuPybl_Trm, Today, "dcAnnuPybl_TrmTDate"},
    {sheets::AnnuPybl_Trm, Number0, "dcAnnuPybl_TrmRate"},
};

} // namespace

// The span views the static array, so it stays valid for the whole run and holds the steps in the
// order ResetTrustSheets applies them.
std::span<const TrustResetStep> trustResetSteps() {
    return kResetSteps;
}

// The date text is built once, before any step runs, and is shared by every Today step. Month and
// day are written without leading zeros: month 3 and day 7 give "3/7/" followed by the year.
void ResetTrustSheets(wb::Workbook& book, const wb::CivilDate& today) {
    // The short date form, M/D/YYYY, which the workbook reads back as this date everywhere.
    const std::string todayText = std::to_string(today.month) + "/" + std::to_string(today.day) +
                                  "/" + std::to_string(today.year);
    // Steps are applied one at a time in table order, with no rollback. If a later step raises,
    // the earlier writes in this loop, cells and definitions alike, have already been made.
    for (const Step& step : kResetSteps) {
        // A Name step writes only a definition and never a cell. It therefore skips the reference
        // lookup below, and its name does not have to refer to a cell.
        if (step.kind == Name) {
            book.DefinedName(step.name, "0");
            continue;
        }
        // GetRow raises ProgramError 5 for a name that is not defined.
        const std::string ref = book.DefinedName(step.name);
        // The row and column come from the name's reference text, but the sheet comes from the
        // step. The write lands on step.sheet even if the reference text points elsewhere.
        const int row = GetRow(ref);
        const int col = GetCol(ref);
        switch (step.kind) {
        // The date goes in through EntrySRC as entry text, the same path a typed entry takes, so
        // the workbook reads it back as a date rather than as a formula or a number.
        case Today:
            book.EntrySRC(step.sheet, row, col, todayText);
            break;
        // An empty entry takes away whatever the cell held, whether that was a formula, a number
        // or text.
        case Empty:
            book.EntrySRC(step.sheet, row, col, "");
            break;
        // Typed0 enters "0" through the entry path, as if it were typed. The Number0 case below
        // skips entry parsing and stores the number 0 directly.
        case Typed0:
            book.EntrySRC(step.sheet, row, col, "0");
            break;
        case Number0:
            book.NumberSRC(step.sheet, row, col, 0);
            break;
        // Name steps have already continued above and never reach this switch. This case only
        // keeps the switch complete over every kind.
        case Name:
            break;
        }
    }
}

} // namespace dnmc
