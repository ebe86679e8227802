#include "dnmc/trusts/trustreset.h"

#include "dnmc/case/programerror.h"
#include "dnmc/case/workbooknames.h"
#include "wbcore/workbook.h"

#include <string>

namespace dnmc {
namespace {

using Step = TrustResetStep;
constexpr auto Name = Step::Name;
constexpr auto Today = Step::Today;
constexpr auto Empty = Step::Empty;
constexpr auto Typed0 = Step::Typed0;
constexpr auto Number0 = Step::Number0;

constexpr Step kResetSteps[] = {
    // 17 CLA_One
    {17, Name, "dCLA_OneSigma"},
    {17, Name, "dCLA_OneHSigma1"},
    {17, Name, "dCLA_OneHSigma2"},
    {17, Name, "dCLA_OneHSigma3"},
    {17, Name, "dCLA_OneHSigma4"},
    {17, Name, "dCLA_OneHSigma5"},
    {17, Name, "dCLA_OneHSigma6"},
    {17, Today, "dcCLA_OneTDate"},
    {17, Empty, "dcCLA_OneBenef1"},
    {17, Today, "dcCLA_OneBDate1"},
    {17, Number0, "dcCLA_OneRate"},
    // 18 CLA_Two
    {18, Name, "dCLA_TwoSigma"},
    {18, Name, "dCLA_TwoHSigma1"},
    {18, Name, "dCLA_TwoHSigma2"},
    {18, Name, "dCLA_TwoHSigma3"},
    {18, Name, "dCLA_TwoHSigma4"},
    {18, Name, "dCLA_TwoHSigma5"},
    {18, Name, "dCLA_TwoHSigma6"},
    {18, Name, "dCLA_TwoHVal1"},
    {18, Name, "dCLA_TwoHVal2"},
    {18, Today, "dcCLA_TwoTDate"},
    {18, Empty, "dcCLA_TwoBenef1"},
    {18, Today, "dcCLA_TwoBDate1"},
    {18, Empty, "dcCLA_TwoBenef2"},
    {18, Today, "dcCLA_TwoBDate2"},
    {18, Number0, "dcCLA_TwoRate"},
    // 19 CLA_Trm
    {19, Today, "dcCLA_TrmTDate"},
    {19, Empty, "dcCLA_TrmBenef1"},
    {19, Number0, "dcCLA_TrmTerm"},
    {19, Number0, "dcCLA_TrmRate"},
    // 20 CLU_One
    {20, Name, "dCLU_OneMonths"},
    {20, Name, "dCLU_OneSigma1"},
    {20, Name, "dCLU_OneSigma2"},
    {20, Today, "dcCLU_OneTDate"},
    {20, Today, "dcCLU_One1stPay"},
    {20, Empty, "dcCLU_OneBenef1"},
    {20, Today, "dcCLU_OneBDate1"},
    {20, Number0, "dcCLU_OneRate"},
    // 21 CLU_Two
    {21, Name, "dCLU_TwoMonths"},
    {21, Name, "dCLU_TwoSigma1"},
    {21, Name, "dCLU_TwoSigma2"},
    {21, Today, "dcCLU_TwoTDate"},
    {21, Today, "dcCLU_Two1stPay"},
    {21, Empty, "dcCLU_TwoBenef1"},
    {21, Today, "dcCLU_TwoBDate1"},
    {21, Empty, "dcCLU_TwoBenef2"},
    {21, Today, "dcCLU_TwoBDate2"},
    {21, Number0, "dcCLU_TwoRate"},
    // 22 CLU_Trm
    {22, Name, "dCLU_TrmMonths"},
    {22, Today, "dcCLU_TrmTDate"},
    {22, Today, "dcCLU_Trm1stPay"},
    {22, Empty, "dcCLU_TrmBenef1"},
    {22, Number0, "dcCLU_TrmTerm"},
    {22, Number0, "dcCLU_TrmRate"},
    // 11 CRA_One
    {11, Name, "dCRA_OneSigma"},
    {11, Name, "dCRA_OneHSigma1"},
    {11, Name, "dCRA_OneHSigma2"},
    {11, Name, "dCRA_OneHSigma3"},
    {11, Name, "dCRA_OneHSigma4"},
    {11, Name, "dCRA_OneHSigma5"},
    {11, Name, "dCRA_OneHSigma6"},
    {11, Today, "dcCRA_OneTDate"},
    {11, Empty, "dcCRA_OneBenef1"},
    {11, Today, "dcCRA_OneBDate1"},
    {11, Number0, "dcCRA_OneRate"},
    // 12 CRA_Two
    {12, Name, "dCRA_TwoSigma"},
    {12, Name, "dCRA_TwoHSigma1"},
    {12, Name, "dCRA_TwoHSigma2"},
    {12, Name, "dCRA_TwoHSigma3"},
    {12, Name, "dCRA_TwoHSigma4"},
    {12, Name, "dCRA_TwoHSigma5"},
    {12, Name, "dCRA_TwoHSigma6"},
    {12, Name, "dCRA_TwoHVal1"},
    {12, Name, "dCRA_TwoHVal2"},
    {12, Today, "dcCRA_TwoTDate"},
    {12, Empty, "dcCRA_TwoBenef1"},
    {12, Today, "dcCRA_TwoBDate1"},
    {12, Empty, "dcCRA_TwoBenef2"},
    {12, Today, "dcCRA_TwoBDate2"},
    {12, Number0, "dcCRA_TwoRate"},
    // 13 CRA_Trm
    {13, Today, "dcCRA_TrmTDate"},
    {13, Empty, "dcCRA_TrmBenef1"},
    {13, Number0, "dcCRA_TrmTerm"},
    {13, Number0, "dcCRA_TrmRate"},
    // 14 CRU_One
    {14, Name, "dCRU_OneMonths"},
    {14, Name, "dCRU_OneSigma1"},
    {14, Name, "dCRU_OneSigma2"},
    {14, Today, "dcCRU_OneTDate"},
    {14, Today, "dcCRU_One1stPay"},
    {14, Empty, "dcCRU_OneBenef1"},
    {14, Today, "dcCRU_OneBDate1"},
    {14, Number0, "dcCRU_OneRate"},
    // 15 CRU_Two
    {15, Name, "dCRU_TwoMonths"},
    {15, Name, "dCRU_TwoSigma1"},
    {15, Name, "dCRU_TwoSigma2"},
    {15, Today, "dcCRU_TwoTDate"},
    {15, Today, "dcCRU_Two1stPay"},
    {15, Empty, "dcCRU_TwoBenef1"},
    {15, Today, "dcCRU_TwoBDate1"},
    {15, Empty, "dcCRU_TwoBenef2"},
    {15, Today, "dcCRU_TwoBDate2"},
    {15, Number0, "dcCRU_TwoRate"},
    // 16 CRU_Trm
    {16, Name, "dCRU_TrmMonths"},
    {16, Today, "dcCRU_TrmTDate"},
    {16, Today, "dcCRU_Trm1stPay"},
    {16, Empty, "dcCRU_TrmBenef1"},
    {16, Number0, "dcCRU_TrmTerm"},
    {16, Number0, "dcCRU_TrmRate"},
    // 23 PIF_One
    {23, Name, "dPIF_OneSigma1"},
    {23, Name, "dPIF_OneSigma2"},
    {23, Today, "dcPIF_OneTDate"},
    {23, Empty, "dcPIF_OneBenef1"},
    {23, Today, "dcPIF_OneBDate1"},
    // 24 PIF_Two
    {24, Name, "dPIF_TwoSigma1"},
    {24, Name, "dPIF_TwoSigma2"},
    {24, Today, "dcPIF_TwoTDate"},
    {24, Empty, "dcPIF_TwoBenef1"},
    {24, Today, "dcPIF_TwoBDate1"},
    {24, Empty, "dcPIF_TwoBenef2"},
    {24, Today, "dcPIF_TwoBDate2"},
    // 25 GRA_Trm
    {25, Name, "dGRA_TrmInitAge_Sigma1"},
    {25, Name, "dGRA_TrmInitAge_Sigma2"},
    {25, Name, "dGRA_TrmTermAge_Sigma1"},
    {25, Name, "dGRA_TrmTermAge_Sigma2"},
    {25, Name, "dGRA_TrmHSigma1"},
    {25, Name, "dGRA_TrmHSigma2"},
    {25, Name, "dGRA_TrmHSigma3"},
    {25, Name, "dGRA_TrmHSigma4"},
    {25, Name, "dGRA_TrmHSigma5"},
    {25, Name, "dGRA_TrmHSigma6"},
    {25, Name, "dGRA_TrmN_InitAge"},
    {25, Name, "dGRA_TrmN_TermAge"},
    {25, Today, "dcGRA_TrmTDate"},
    {25, Typed0, "dcGRA_TrmTerm"},
    {25, Today, "dcGRA_TrmBDate1"},
    {25, Number0, "dcGRA_TrmRate"},
    // 26 GRU_Trm
    {26, Name, "dGRU_TrmInitAge_Sigma1"},
    {26, Name, "dGRU_TrmInitAge_Sigma2"},
    {26, Name, "dGRU_TrmTermAge_Sigma1"},
    {26, Name, "dGRU_TrmTermAge_Sigma2"},
    {26, Name, "dGRU_TrmMonths"},
    {26, Today, "dcGRU_TrmTDate"},
    {26, Typed0, "dcGRU_TrmTerm"},
    {26, Today, "dcGRU_TrmBDate1"},
    {26, Number0, "dcGRU_TrmRate"},
    {26, Today, "dcGRU_Trm1stPay"},
    // 27 PRT
    {27, Today, "dcPRT_TDate"},
    {27, Typed0, "dcPRT_Term"},
    {27, Today, "dcPRT_BDate1"},
    {27, Number0, "dcPRT_Rate"},
    // 30 RetLifeEstate
    {30, Name, "dRetLifeEstateSigma"},
    {30, Today, "dcRetLifeEstate_TDate"},
    {30, Today, "dcRetLifeEstate_BDate1"},
    {30, Number0, "dcRetLifeEstate_Rate"},
    // 32 AnnuPybl_One
    {32, Name, "dAnnuPybl_OneSigma"},
    {32, Today, "dcAnnuPybl_OneTDate"},
    {32, Today, "dcAnnuPybl_OneBDate1"},
    {32, Number0, "dcAnnuPybl_OneRate"},
    // 31 AnnuPybl_Trm
    {31, Name, "dAnnuPybl_TrmSigma"},
    {31, Today, "dcAnnuPybl_TrmTDate"},
    {31, Number0, "dcAnnuPybl_TrmRate"},
};

} // namespace

std::span<const TrustResetStep> trustResetSteps() {
    return kResetSteps;
}

void ResetTrustSheets(wb::Workbook& book, const wb::CivilDate& today) {
    // The short date form, M/D/YYYY, which the workbook reads back as this date everywhere.
    const std::string todayText = std::to_string(today.month) + "/" + std::to_string(today.day) +
                                  "/" + std::to_string(today.year);
    for (const Step& step : kResetSteps) {
        if (step.kind == Name) {
            book.DefinedName(step.name, "0");
            continue;
        }
        // GetRow raises ProgramError 5 for a name that is not defined.
        const std::string ref = book.DefinedName(step.name);
        const int row = GetRow(ref);
        const int col = GetCol(ref);
        switch (step.kind) {
        case Today:
            book.EntrySRC(step.sheet, row, col, todayText);
            break;
        case Empty:
            book.EntrySRC(step.sheet, row, col, "");
            break;
        case Typed0:
            book.EntrySRC(step.sheet, row, col, "0");
            break;
        case Number0:
            book.NumberSRC(step.sheet, row, col, 0);
            break;
        case Name:
            break;
        }
    }
}

} // namespace dnmc
