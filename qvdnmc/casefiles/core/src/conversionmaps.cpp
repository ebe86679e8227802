// The conversion maps as the layouts of the older data versions give them, and their
// expansion into single copies.
#include "dnmc/casefiles/conversionmaps.h"

#include "common/trim.h"
#include "dnmc/case/programerror.h"
#include "dnmc/case/sheets.h"
#include "wbcore/reftext.h"

#include <stdexcept>

namespace dnmc {
namespace {

// Short aliases let each table row read as Number, Text or Guarded instead of the full enumerator;
// Guarded fills MapRow's last field and is simply true.
constexpr auto Number = CopyKind::Number;
constexpr auto Text = CopyKind::Text;
constexpr bool Guarded = true;
// Only the state death tax amounts name this origin; every other NameRow below gives just the name
// and keeps the default for the rest.
constexpr auto Typed = NameOrigin::Typed;

// Every table below: target, value, then the source in the old case for the version groups
// 97, 98, 99, 2000 and 2001-2004, then "Guarded" where the second pass copies only into a
// template cell without a formula.

// --- Sheet 1 Info: the client (C9), the preparer (C10) and the date completed (C11) --------
constexpr MapRow kInfo[] = {
    {"C9", Text, {"C9", "C9", "C9", "C9", "C9"}},
    {"C10", Text, {"C10", "C10", "C10", "C10", "C10"}},
    {"C11", Number, {"C11", "C11", "C11", "C11", "C11"}},
};

// --- Sheet 2 EstateTax: the first spouse's amounts in column D, the surviving spouse's in E;
// the 97 and 98 layouts kept them in C and D and differ from each other from row 17 on. ----
constexpr MapRow kEstateTax[] = {
    {"D4/E4", Number, {"C3/D3", "C3/D3", "D4/E4", "D4/E4", "D4/E4"}},
    {"D9:D10/E9:E10",
     Number,
     {"C8:C9/D8:D9", "C8:C9/D8:D9", "D9:D10/E9:E10", "D9:D10/E9:E10", "D9:D10/E9:E10"}},
    {"D12/E12", Number, {"C10/D10", "C10/D10", "D11/E11", "D11/E11", "D12/E12"}},
    {"D16/E16", Number, {"C13/D13", "C13/D13", "D15/E15", "D15/E15", "D16/E16"}},
    {"D21/E21", Number, {"-", "C17/D17", "D20/E20", "D20/E20", "D21/E21"}},
    {"D25/E25", Number, {"C18/D18", "C19/D19", "D23/E23", "D23/E23", "D25/E25"}},
    {"D35/E35", Number, {"C23/D23", "C24/D24", "D33/E33", "D33/E33", "D35/E35"}},
    {"D40/E40", Number, {"C27/D27", "C28/D28", "D37/E37", "D37/E37", "D40/E40"}},
    {"D45/E45", Number, {"C31/D31", "C32/D32", "D42/E42", "D42/E42", "D45/E45"}},
};

// --- Sheet 3 EstateSub: funeral and administrative expenses (rows 5 to 7), charitable
// bequests (11, 12), credit for tax on prior transfers (23 to 26), gross estate detail (30),
// columns C and D in every layout. The gross-estate pair comes from sheet 2 of the old case.
constexpr MapRow kEstateSub[] = {
    {"C30/D30", Number, {"2!C5/D5", "2!C5/D5", "2!D6/E6", "2!D6/E6", "2!D6/E6"}},
    {"C5:C6/D5:D6",
     Number,
     {"C4:C5/D4:D5", "C4:C5/D4:D5", "C5:C6/D5:D6", "C5:C6/D5:D6", "C5:C6/D5:D6"}},
    {"C7/D7", Number, {"-", "-", "-", "-", "C7/D7"}},
    {"C11:C12/D11:D12",
     Number,
     {"C9:C10/D9:D10", "C9:C10/D9:D10", "C11:C12/D11:D12", "C11:C12/D11:D12", "C11:C12/D11:D12"}},
    {"C23:C26/D23:D26",
     Number,
     {"C19:C22/D19:D22", "C19:C22/D19:D22", "C23:C26/D23:D26", "C23:C26/D23:D26",
      "C23:C26/D23:D26"}},
};

// --- Sheet 29 EstateGraph: the marital deduction area, single cells; 97 and 98 kept two of
// them on sheet 3. ---------------------------------------------------------------------------
constexpr MapRow kEstateGraph[] = {
    {"F126", Number, {"3!C14", "3!C14", "F126", "F126", "F126"}},
    {"E134", Number, {"3!C15", "3!C15", "E134", "E134", "E134"}},
    {"E132", Number, {"-", "-", "E132", "E132", "E132"}},
    {"F121:F123", Number, {"-", "-", "F121:F123", "F121:F123", "F121:F123"}},
    {"G140", Number, {"-", "-", "G140", "G140", "G140"}},
};

// --- The state death tax amounts the preparer types in the state death tax dialog ----------
constexpr NameRow kStateDeathTaxNames[] = {
    {"dStDthCnst_H", Typed, "constant state death tax amount, first spouse to die"},
    {"dStDthCnst_W", Typed, "constant state death tax amount, surviving spouse"},
    {"dStDthBaseAdj_H", Typed,
     "state adjustments to the federal taxable estate, first spouse to die"},
    {"dStDthBaseAdj_W", Typed, "state adjustments to the federal taxable estate, surviving spouse"},
    {"dStDthTaxCr_H", Typed, "state credits to the state death tax, first spouse to die"},
    {"dStDthTaxCr_W", Typed, "state credits to the state death tax, surviving spouse"},
};

// --- Sheet 8 GiftTax, sheet 9 DirectSkip, sheet 10 TrustIR: the same cells in every layout --
constexpr MapRow kGiftTax[] = {
    {"C2:C4", Number, {"C2:C4", "C2:C4", "C2:C4", "C2:C4", "C2:C4"}},
    {"C6:C10", Number, {"C6:C10", "C6:C10", "C6:C10", "C6:C10", "C6:C10"}},
    {"C12", Number, {"C12", "C12", "C12", "C12", "C12"}},
    {"C18:C19", Number, {"C18:C19", "C18:C19", "C18:C19", "C18:C19", "C18:C19"}},
    {"C22:C23", Number, {"C22:C23", "C22:C23", "C22:C23", "C22:C23", "C22:C23"}},
};

// "same cells" as a source means the target list also serves as the source list, so each of the
// five cells is read from the same address in the old case. appendRow never parses that text.
constexpr MapRow kDirectSkip[] = {
    {"C2, C4, C6, C8, C12",
     Number,
     {"same cells", "same cells", "same cells", "same cells", "same cells"}},
};

// As on DirectSkip, "same cells" expands to the target cells themselves: C2, C4, C6, C10, C12 and
// C15, in that order.
constexpr MapRow kTrustIR[] = {
    {"C2, C4, C6, C10, C12, C15",
     Number,
     {"same cells", "same cells", "same cells", "same cells", "same cells"}},
};

// --- Sheets 11 to 13: charitable remainder annuity trusts --------------------------------------
constexpr NameRow kCraOneNames[] = {
    {"dCRA_OneSigma"},   {"dCRA_OneHSigma1"}, {"dCRA_OneHSigma2"}, {"dCRA_OneHSigma3"},
    {"dCRA_OneHSigma4"}, {"dCRA_OneHSigma5"}, {"dCRA_OneHSigma6"},
};

// The order of rows here only matters within each kind: copyPlan emits the plain rows first (D10,
// D12, D38, D40, D41, D44, E50, E51, E68), then the guarded ones (D36, D42, E53, E64, E69).
constexpr MapRow kCraOne[] = {
    {"D10", Number, {"D10", "D10", "D10", "D10", "D10"}},
    {"D12", Number, {"D12", "D12", "D12", "D12", "D12"}},
    {"D36", Text, {"D36", "D36", "D36", "D36", "D36"}, Guarded},
    {"D38", Number, {"D38", "D38", "D38", "D38", "D38"}},
    {"D40", Text, {"D40", "D40", "D40", "D40", "D40"}},
    {"D41", Number, {"D41", "D41", "D41", "D41", "D41"}},
    {"D42", Number, {"D42", "D42", "D42", "D42", "D42"}, Guarded},
    {"D44", Number, {"D44", "D44", "D44", "D44", "D44"}},
    {"E50:E51", Number, {"E50:E51", "E50:E51", "E50:E51", "E50:E51", "E50:E51"}},
    {"E53", Number, {"E53", "E53", "E53", "E53", "E53"}, Guarded},
    {"E64", Number, {"E64", "E64", "E64", "E64", "E64"}, Guarded},
    {"E68", Number, {"E68", "E68", "E68", "E68", "E68"}},
    {"E69", Number, {"E69", "E69", "E69", "E69", "E69"}, Guarded},
};

// Each of these names becomes one Name copy in the plan, placed before any of CRA_Two's cell
// copies.
constexpr NameRow kCraTwoNames[] = {
    {"dCRA_TwoSigma"},   {"dCRA_TwoHSigma1"}, {"dCRA_TwoHSigma2"},
    {"dCRA_TwoHSigma3"}, {"dCRA_TwoHSigma4"}, {"dCRA_TwoHSigma5"},
    {"dCRA_TwoHSigma6"}, {"dCRA_TwoHVal1"},   {"dCRA_TwoHVal2"},
};

// The same cells in every version group, so the old case's address is always the target's; only
// the Guarded rows are held back to the second half of the sheet's copies.
constexpr MapRow kCraTwo[] = {
    {"D10", Number, {"D10", "D10", "D10", "D10", "D10"}},
    {"D12", Number, {"D12", "D12", "D12", "D12", "D12"}},
    {"D36", Text, {"D36", "D36", "D36", "D36", "D36"}, Guarded},
    {"D38", Number, {"D38", "D38", "D38", "D38", "D38"}},
    {"D40", Text, {"D40", "D40", "D40", "D40", "D40"}},
    {"D41", Number, {"D41", "D41", "D41", "D41", "D41"}},
    {"D42", Number, {"D42", "D42", "D42", "D42", "D42"}, Guarded},
    {"D44", Text, {"D44", "D44", "D44", "D44", "D44"}},
    {"D45", Number, {"D45", "D45", "D45", "D45", "D45"}},
    {"D46", Number, {"D46", "D46", "D46", "D46", "D46"}, Guarded},
    {"D48", Number, {"D48", "D48", "D48", "D48", "D48"}},
    {"E54:E55", Number, {"E54:E55", "E54:E55", "E54:E55", "E54:E55", "E54:E55"}},
    {"E57", Number, {"E57", "E57", "E57", "E57", "E57"}, Guarded},
    {"E67", Number, {"E67", "E67", "E67", "E67", "E67"}, Guarded},
    {"E74", Number, {"E74", "E74", "E74", "E74", "E74"}},
    {"E75", Number, {"E75", "E75", "E75", "E75", "E75"}, Guarded},
};

// Also serves sheet 19 through kClaTrm, so a change here changes how both CRA_Trm and CLA_Trm are
// converted.
constexpr MapRow kCraTrm[] = {
    {"D10", Number, {"D10", "D10", "D10", "D10", "D10"}},
    {"D12", Number, {"D12", "D12", "D12", "D12", "D12"}},
    {"D36", Text, {"D36", "D36", "D36", "D36", "D36"}, Guarded},
    {"D38", Number, {"D38", "D38", "D38", "D38", "D38"}},
    {"D40", Text, {"D40", "D40", "D40", "D40", "D40"}},
    {"D42", Number, {"D42", "D42", "D42", "D42", "D42"}},
    {"D44", Number, {"D44", "D44", "D44", "D44", "D44"}},
    {"E50:E51", Number, {"E50:E51", "E50:E51", "E50:E51", "E50:E51", "E50:E51"}},
    {"E53", Number, {"E53", "E53", "E53", "E53", "E53"}, Guarded},
    {"E60", Number, {"E60", "E60", "E60", "E60", "E60"}, Guarded},
    {"E63", Number, {"E63", "E63", "E63", "E63", "E63"}, Guarded},
};

// --- Sheets 14 to 16: charitable remainder unitrusts -------------------------------------------
constexpr NameRow kCruOneNames[] = {{"dCRU_OneMonths"}, {"dCRU_OneSigma1"}, {"dCRU_OneSigma2"}};

// The guarded rows sit at the end here, which is the order copyPlan emits them in anyway.
constexpr MapRow kCruOne[] = {
    {"D10", Number, {"D10", "D10", "D10", "D10", "D10"}},
    {"D38", Number, {"D38", "D38", "D38", "D38", "D38"}},
    {"D40", Number, {"D40", "D40", "D40", "D40", "D40"}},
    {"D42", Text, {"D42", "D42", "D42", "D42", "D42"}},
    {"D43", Number, {"D43", "D43", "D43", "D43", "D43"}},
    {"D46", Number, {"D46", "D46", "D46", "D46", "D46"}},
    {"E51:E52", Number, {"E51:E52", "E51:E52", "E51:E52", "E51:E52", "E51:E52"}},
    {"D36", Text, {"D36", "D36", "D36", "D36", "D36"}, Guarded},
    {"D44", Number, {"D44", "D44", "D44", "D44", "D44"}, Guarded},
    {"E54", Number, {"E54", "E54", "E54", "E54", "E54"}, Guarded},
    {"E58", Number, {"E58", "E58", "E58", "E58", "E58"}, Guarded},
    {"E60", Number, {"E60", "E60", "E60", "E60", "E60"}, Guarded},
    {"E62", Number, {"E62", "E62", "E62", "E62", "E62"}, Guarded},
    {"E64", Number, {"E64", "E64", "E64", "E64", "E64"}, Guarded},
};

// These names come first in the plan for CRU_Two; its cell rows are kCruTwo, the rows CLU_Two also
// uses.
constexpr NameRow kCruTwoNames[] = {{"dCRU_TwoMonths"}, {"dCRU_TwoSigma1"}, {"dCRU_TwoSigma2"}};

// Also serves sheet 21 through kCluTwo, so every row here is copied for both CRU_Two and CLU_Two.
constexpr MapRow kCruTwo[] = {
    {"D10", Number, {"D10", "D10", "D10", "D10", "D10"}},
    {"D38", Number, {"D38", "D38", "D38", "D38", "D38"}},
    {"D40", Number, {"D40", "D40", "D40", "D40", "D40"}},
    {"D42", Text, {"D42", "D42", "D42", "D42", "D42"}},
    {"D43", Number, {"D43", "D43", "D43", "D43", "D43"}},
    {"D46", Text, {"D46", "D46", "D46", "D46", "D46"}},
    {"D47", Number, {"D47", "D47", "D47", "D47", "D47"}},
    {"D50", Number, {"D50", "D50", "D50", "D50", "D50"}},
    {"E56:E57", Number, {"E56:E57", "E56:E57", "E56:E57", "E56:E57", "E56:E57"}},
    {"D36", Text, {"D36", "D36", "D36", "D36", "D36"}, Guarded},
    {"D44", Number, {"D44", "D44", "D44", "D44", "D44"}, Guarded},
    {"D48", Number, {"D48", "D48", "D48", "D48", "D48"}, Guarded},
    {"E59", Number, {"E59", "E59", "E59", "E59", "E59"}, Guarded},
    {"E64", Number, {"E64", "E64", "E64", "E64", "E64"}, Guarded},
    {"E67", Number, {"E67", "E67", "E67", "E67", "E67"}, Guarded},
    {"E70", Number, {"E70", "E70", "E70", "E70", "E70"}, Guarded},
    {"E73", Number, {"E73", "E73", "E73", "E73", "E73"}, Guarded},
};

// A single name copy precedes CRU_Trm's cells.
constexpr NameRow kCruTrmNames[] = {{"dCRU_TrmMonths"}};

// Also serves sheet 22 through kCluTrm; a row added here is copied on CLU_Trm as well.
constexpr MapRow kCruTrm[] = {
    {"D10", Number, {"D10", "D10", "D10", "D10", "D10"}},
    {"D38", Number, {"D38", "D38", "D38", "D38", "D38"}},
    {"D40", Number, {"D40", "D40", "D40", "D40", "D40"}},
    {"D42", Text, {"D42", "D42", "D42", "D42", "D42"}},
    {"D44", Number, {"D44", "D44", "D44", "D44", "D44"}},
    {"D46", Number, {"D46", "D46", "D46", "D46", "D46"}},
    {"E52:E53", Number, {"E52:E53", "E52:E53", "E52:E53", "E52:E53", "E52:E53"}},
    {"D36", Text, {"D36", "D36", "D36", "D36", "D36"}, Guarded},
    {"E55", Number, {"E55", "E55", "E55", "E55", "E55"}, Guarded},
    {"E60", Number, {"E60", "E60", "E60", "E60", "E60"}, Guarded},
    {"E62", Number, {"E62", "E62", "E62", "E62", "E62"}, Guarded},
    {"E65", Number, {"E65", "E65", "E65", "E65", "E65"}, Guarded},
    {"E67", Number, {"E67", "E67", "E67", "E67", "E67"}, Guarded},
};

// --- Sheets 17 to 19: charitable lead annuity trusts -------------------------------------------
constexpr NameRow kClaOneNames[] = {
    {"dCLA_OneSigma"},   {"dCLA_OneHSigma1"}, {"dCLA_OneHSigma2"}, {"dCLA_OneHSigma3"},
    {"dCLA_OneHSigma4"}, {"dCLA_OneHSigma5"}, {"dCLA_OneHSigma6"},
};

// Same layout as kCraOne except that the guarded E65 replaces E64 and E69 and E70 replace E68 and
// E69.
constexpr MapRow kClaOne[] = {
    {"D10", Number, {"D10", "D10", "D10", "D10", "D10"}},
    {"D12", Number, {"D12", "D12", "D12", "D12", "D12"}},
    {"D36", Text, {"D36", "D36", "D36", "D36", "D36"}, Guarded},
    {"D38", Number, {"D38", "D38", "D38", "D38", "D38"}},
    {"D40", Text, {"D40", "D40", "D40", "D40", "D40"}},
    {"D41", Number, {"D41", "D41", "D41", "D41", "D41"}},
    {"D42", Number, {"D42", "D42", "D42", "D42", "D42"}, Guarded},
    {"D44", Number, {"D44", "D44", "D44", "D44", "D44"}},
    {"E50:E51", Number, {"E50:E51", "E50:E51", "E50:E51", "E50:E51", "E50:E51"}},
    {"E53", Number, {"E53", "E53", "E53", "E53", "E53"}, Guarded},
    {"E65", Number, {"E65", "E65", "E65", "E65", "E65"}, Guarded},
    {"E69", Number, {"E69", "E69", "E69", "E69", "E69"}},
    {"E70", Number, {"E70", "E70", "E70", "E70", "E70"}, Guarded},
};

// Nine names, matching kCraTwoNames name for name with CLA in place of CRA.
constexpr NameRow kClaTwoNames[] = {
    {"dCLA_TwoSigma"},   {"dCLA_TwoHSigma1"}, {"dCLA_TwoHSigma2"},
    {"dCLA_TwoHSigma3"}, {"dCLA_TwoHSigma4"}, {"dCLA_TwoHSigma5"},
    {"dCLA_TwoHSigma6"}, {"dCLA_TwoHVal1"},   {"dCLA_TwoHVal2"},
};

// Unlike kCraTrm and kCruTwo, these rows are not shared: CLA_Two differs from CRA_Two from row 70
// on.
constexpr MapRow kClaTwo[] = {
    {"D10", Number, {"D10", "D10", "D10", "D10", "D10"}},
    {"D12", Number, {"D12", "D12", "D12", "D12", "D12"}},
    {"D36", Text, {"D36", "D36", "D36", "D36", "D36"}, Guarded},
    {"D38", Number, {"D38", "D38", "D38", "D38", "D38"}},
    {"D40", Text, {"D40", "D40", "D40", "D40", "D40"}},
    {"D41", Number, {"D41", "D41", "D41", "D41", "D41"}},
    {"D42", Number, {"D42", "D42", "D42", "D42", "D42"}, Guarded},
    {"D44", Text, {"D44", "D44", "D44", "D44", "D44"}},
    {"D45", Number, {"D45", "D45", "D45", "D45", "D45"}},
    {"D46", Number, {"D46", "D46", "D46", "D46", "D46"}, Guarded},
    {"D48", Number, {"D48", "D48", "D48", "D48", "D48"}},
    {"E54:E55", Number, {"E54:E55", "E54:E55", "E54:E55", "E54:E55", "E54:E55"}},
    {"E57", Number, {"E57", "E57", "E57", "E57", "E57"}, Guarded},
    {"E70", Number, {"E70", "E70", "E70", "E70", "E70"}, Guarded},
    {"E74", Number, {"E74", "E74", "E74", "E74", "E74"}},
    {"E75", Number, {"E75", "E75", "E75", "E75", "E75"}, Guarded},
};

// Sheet 19 CLA_Trm: its layout gives exactly the rows of sheet 13 CRA_Trm.
constexpr auto& kClaTrm = kCraTrm;

// --- Sheets 20 to 22: charitable lead unitrusts --------------------------------------------------
constexpr NameRow kCluOneNames[] = {{"dCLU_OneMonths"}, {"dCLU_OneSigma1"}, {"dCLU_OneSigma2"}};

// CLU_One has its own rows; it has no D12 input, and its guarded cells are D36, D44, E55, E60,
// E62, E65 and E67.
constexpr MapRow kCluOne[] = {
    {"D10", Number, {"D10", "D10", "D10", "D10", "D10"}},
    {"D36", Text, {"D36", "D36", "D36", "D36", "D36"}, Guarded},
    {"D38", Number, {"D38", "D38", "D38", "D38", "D38"}},
    {"D40", Number, {"D40", "D40", "D40", "D40", "D40"}},
    {"D42", Text, {"D42", "D42", "D42", "D42", "D42"}},
    {"D43", Number, {"D43", "D43", "D43", "D43", "D43"}},
    {"D44", Number, {"D44", "D44", "D44", "D44", "D44"}, Guarded},
    {"D46", Number, {"D46", "D46", "D46", "D46", "D46"}},
    {"E52:E53", Number, {"E52:E53", "E52:E53", "E52:E53", "E52:E53", "E52:E53"}},
    {"E55", Number, {"E55", "E55", "E55", "E55", "E55"}, Guarded},
    {"E60", Number, {"E60", "E60", "E60", "E60", "E60"}, Guarded},
    {"E62", Number, {"E62", "E62", "E62", "E62", "E62"}, Guarded},
    {"E65", Number, {"E65", "E65", "E65", "E65", "E65"}, Guarded},
    {"E67", Number, {"E67", "E67", "E67", "E67", "E67"}, Guarded},
};

// CLU_Two's names are its own, though its cell rows come from kCruTwo.
constexpr NameRow kCluTwoNames[] = {{"dCLU_TwoMonths"}, {"dCLU_TwoSigma1"}, {"dCLU_TwoSigma2"}};

// Sheet 21 CLU_Two: its layout gives exactly the rows of sheet 15 CRU_Two.
constexpr auto& kCluTwo = kCruTwo;

// One name copy, then the rows of kCruTrm.
constexpr NameRow kCluTrmNames[] = {{"dCLU_TrmMonths"}};

// Sheet 22 CLU_Trm: its layout gives exactly the rows of sheet 16 CRU_Trm.
constexpr auto& kCluTrm = kCruTrm;

// --- Sheets 23 and 24: pooled income funds
// ---------------------------------------------------------
constexpr NameRow kPifOneNames[] = {{"dPIF_OneSigma1"}, {"dPIF_OneSigma2"}};

// No D10 row on this sheet. "E45, E47" is a list of two single cells, not a run, so it expands to
// exactly those two.
constexpr MapRow kPifOne[] = {
    {"D38", Number, {"D38", "D38", "D38", "D38", "D38"}},
    {"D40", Text, {"D40", "D40", "D40", "D40", "D40"}},
    {"D41", Number, {"D41", "D41", "D41", "D41", "D41"}},
    {"E45, E47", Number, {"same cells", "same cells", "same cells", "same cells", "same cells"}},
    {"D36", Text, {"D36", "D36", "D36", "D36", "D36"}, Guarded},
    {"D42", Number, {"D42", "D42", "D42", "D42", "D42"}, Guarded},
    {"E50, E52, E55, E57",
     Number,
     {"same cells", "same cells", "same cells", "same cells", "same cells"},
     Guarded},
};

// Two name copies precede PIF_Two's cells.
constexpr NameRow kPifTwoNames[] = {{"dPIF_TwoSigma1"}, {"dPIF_TwoSigma2"}};

// A list such as "D42, D46" yields one copy per cell, in the order written, all of them guarded.
constexpr MapRow kPifTwo[] = {
    {"D38", Number, {"D38", "D38", "D38", "D38", "D38"}},
    {"D40", Text, {"D40", "D40", "D40", "D40", "D40"}},
    {"D41", Number, {"D41", "D41", "D41", "D41", "D41"}},
    {"D44", Text, {"D44", "D44", "D44", "D44", "D44"}},
    {"D45", Number, {"D45", "D45", "D45", "D45", "D45"}},
    {"E49, E51", Number, {"same cells", "same cells", "same cells", "same cells", "same cells"}},
    {"D36", Text, {"D36", "D36", "D36", "D36", "D36"}, Guarded},
    {"D42, D46",
     Number,
     {"same cells", "same cells", "same cells", "same cells", "same cells"},
     Guarded},
    {"E54, E56, E59, E61",
     Number,
     {"same cells", "same cells", "same cells", "same cells", "same cells"},
     Guarded},
};

// --- Sheets 25 to 27: the grantor trusts, from data version 98 on ------------------------------
constexpr NameRow kGraTrmNames[] = {
    {"dGRA_Trm_N_InitAge"},     {"dGRA_Trm_N_TermAge"},     {"dGRA_TrmHSigma1"},
    {"dGRA_TrmHSigma2"},        {"dGRA_TrmHSigma3"},        {"dGRA_TrmHSigma4"},
    {"dGRA_TrmHSigma5"},        {"dGRA_TrmHSigma6"},        {"dGRA_TrmInitAge_Sigma1"},
    {"dGRA_TrmInitAge_Sigma2"}, {"dGRA_TrmTermAge_Sigma1"}, {"dGRA_TrmTermAge_Sigma2"},
};

// Group 0 (version 97) shows "-", which makes appendRow skip the row; copyPlan already skips the
// whole sheet for 97 through its laterThan of 97.
constexpr MapRow kGraTrm[] = {
    {"D10, D12", Number, {"-", "D10, D12", "D10, D12", "D10, D12", "D10, D12"}},
    {"D38, D40, D43, D44", Number, {"-", "same cells", "same cells", "same cells", "same cells"}},
    {"E49:E50", Number, {"-", "E49:E50", "E49:E50", "E49:E50", "E49:E50"}},
    {"D36", Text, {"-", "D36", "D36", "D36", "D36"}, Guarded},
};

// Five names, copied only for versions 98 to 2004, as the sheet's map entry gives laterThan 97.
constexpr NameRow kGruTrmNames[] = {
    {"dGRU_TrmInitAge_Sigma1"}, {"dGRU_TrmInitAge_Sigma2"}, {"dGRU_TrmMonths"},
    {"dGRU_TrmTermAge_Sigma1"}, {"dGRU_TrmTermAge_Sigma2"},
};

// Five single cells in one list; for groups 1 to 4 "same cells" reads each from its own address in
// the old case.
constexpr MapRow kGruTrm[] = {
    {"D10, D12", Number, {"-", "D10, D12", "D10, D12", "D10, D12", "D10, D12"}},
    {"D38, D39, D42, D44, D46",
     Number,
     {"-", "same cells", "same cells", "same cells", "same cells"}},
    {"E51:E52", Number, {"-", "E51:E52", "E51:E52", "E51:E52", "E51:E52"}},
    {"D36", Text, {"-", "D36", "D36", "D36", "D36"}, Guarded},
};

// PRT has rows but no names; its map entry passes {} for them.
constexpr MapRow kPrt[] = {
    {"D38, D40, D43, D44, D46",
     Number,
     {"-", "same cells", "same cells", "same cells", "same cells"}},
    {"D36", Text, {"-", "D36", "D36", "D36", "D36"}, Guarded},
};

// --- Sheets 33 to 35: generation-skipping and net gift, from data version 2003 on ------------
constexpr MapRow kGstTax[] = {
    {"C2:C7", Number, {"-", "-", "-", "-", "C2:C7"}},
};

// Only group 4 has a source, and the map's laterThan of 2002 leaves out 2001 and 2002 from that
// group, so only 2003 and 2004 are copied.
constexpr MapRow kTotalGst[] = {
    {"C2:C5", Number, {"-", "-", "-", "-", "C2:C5"}},
};

// As for the other sheets from 2003 on, "same cells" in the last group reads the five listed cells
// at their own addresses.
constexpr MapRow kNetG[] = {
    {"C2, C3, C6, C8, C20", Number, {"-", "-", "-", "-", "same cells"}},
};

// The order of the copy passes. The grantor sheets and sheets 35, 33 and 34 come last, each
// for the versions that have them.
constexpr SheetMap kMaps[] = {
    {sheets::Info, "Info", {}, kInfo},
    {sheets::EstateTax, "EstateTax", {}, kEstateTax},
    {sheets::EstateSub, "EstateSub", {}, kEstateSub},
    {sheets::EstateGraph, "EstateGraph", {}, kEstateGraph},
    {0, "state death tax amounts", kStateDeathTaxNames, {}},
    {sheets::GiftTax, "GiftTax", {}, kGiftTax},
    {sheets::DirectSkip, "DirectSkip", {}, kDirectSkip},
    {sheets::TrustIR, "TrustIR", {}, kTrustIR},
    {sheets::CRA_One, "CRA_One", kCraOneNames, kCraOne},
    {sheets::CRA_Two, "CRA_Two", kCraTwoNames, kCraTwo},
    {sheets::CRA_Trm, "CRA_Trm", {}, kCraTrm},
    {sheets::CRU_One, "CRU_One", kCruOneNames, kCruOne},
    {sheets::CRU_Two, "CRU_Two", kCruTwoNames, kCruTwo},
    {sheets::CRU_Trm, "CRU_Trm", kCruTrmNames, kCruTrm},
    {sheets::CLA_One, "CLA_One", kClaOneNames, kClaOne},
    {sheets::CLA_Two, "CLA_Two", kClaTwoNames, kClaTwo},
    {sheets::CLA_Trm, "CLA_Trm", {}, kClaTrm},
    {sheets::CLU_One, "CLU_One", kCluOneNames, kCluOne},
    {sheets::CLU_Two, "CLU_Two", kCluTwoNames, kCluTwo},
    {sheets::CLU_Trm, "CLU_Trm", kCluTrmNames, kCluTrm},
    {sheets::PIF_One, "PIF_One", kPifOneNames, kPifOne},
    {sheets::PIF_Two, "PIF_Two", kPifTwoNames, kPifTwo},
    {sheets::GRA_Trm, "GRA_Trm", kGraTrmNames, kGraTrm, 97},
    {sheets::GRU_Trm, "GRU_Trm", kGruTrmNames, kGruTrm, 97},
    {sheets::PRT, "PRT", {}, kPrt, 97},
    {sheets::NetG, "NetG", {}, kNetG, 2002},
    {sheets::GSTtax, "GSTtax", {}, kGstTax, 2002},
    {sheets::TotalGST, "TotalGST", {}, kTotalGst, 2002},
};

// --- Expansion ---------------------------------------------------------------------------------

[[noreturn]] void badTable(const SheetMap& map, std::string_view text, const char* why) {
    // Message example: for the EstateSub target "C7/D" the second half fails, giving: conversion
    // map of EstateSub: "D" is not a cell.
    throw std::logic_error("conversion map of " + std::string(map.title) + ": \"" +
                           std::string(text) + "\" " + why);
}

// "D36" as row and column; false for anything else.
bool parseCell(std::string_view text, int& row, int& col) {
    // Leading capitals only; a lowercase "d36" counts no letters and then fails on 'd' as a
    // non-digit.
    std::size_t letters = 0;
    while (letters < text.size() && text[letters] >= 'A' && text[letters] <= 'Z') {
        ++letters;
    }
    // The column number is whatever wb::columnNumber gives for the letter prefix, e.g. "D" of
    // "D36".
    col = wb::columnNumber(text.substr(0, letters));
    row = 0;
    for (char c : text.substr(letters)) {
        // Any non-digit after the letters fails, including a space, so a run must be written
        // without spaces around its colon.
        if (c < '0' || c > '9') {
            return false;
        }
        row = row * 10 + (c - '0');
    }
    // letters < text.size() requires at least one digit: "D" alone, or an empty text, is rejected
    // even though the digit loop ran without failing.
    return col > 0 && row > 0 && letters < text.size();
}

// The cells of one column of a table cell: a list of cells and runs ("C2, C4", "E50:E51",
// "C23:C26"), top to bottom.
std::vector<CellAddress> expandList(const SheetMap& map, std::string_view text, int sheet) {
    // Addresses are appended item by item, so the order of the result is the order written in the
    // text.
    std::vector<CellAddress> cells;
    while (!text.empty()) {
        const auto comma = text.find(',');
        // Each comma-separated item is trimmed, which is what lets lists be written as "C2, C4".
        const std::string_view item = common::trimmed(text.substr(0, comma));
        // A final comma with nothing after it ends the loop, but ", ," or a trailing space gives
        // an empty item that fails as no cell.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        const auto colon = item.find(':');
        int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        // With no colon, substr(0, npos) is the whole item, so a single cell parses here as both
        // ends of its run.
        if (!parseCell(item.substr(0, colon), r1, c1)) {
            badTable(map, item, "is not a cell");
        }
        r2 = r1;
        c2 = c1;
        if (colon != std::string_view::npos && !parseCell(item.substr(colon + 1), r2, c2)) {
            badTable(map, item, "is not a run of cells");
        }
        // Runs must go down and right; "E51:E50" throws rather than yielding nothing.
        if (r2 < r1 || c2 < c1) {
            badTable(map, item, "runs backwards");
        }
        // Rows outer, columns inner: a block "C2:D3" yields C2, D2, C3, D3.
        for (int r = r1; r <= r2; ++r) {
            for (int c = c1; c <= c2; ++c) {
                cells.push_back({sheet, r, c});
            }
        }
    }
    return cells;
}

// The cells of a target or source text: a single list, or a first-spouse / surviving-spouse
// pair "D9:D10/E9:E10", taken row by row with the first spouse's cell first. A sheet number
// with "!" in front ("2!C5/D5") names the sheet of every cell of the text.
std::vector<CellAddress> expandCells(const SheetMap& map, std::string_view text, int sheet) {
    // The sheet prefix applies to the whole text, both halves of a pair: "2!C5/D5" gives C5 and D5
    // of sheet 2, not of the map's sheet.
    if (const auto bang = text.find('!'); bang != std::string_view::npos) {
        sheet = 0;
        for (char c : text.substr(0, bang)) {
            // Only digits may precede the "!"; a sheet title such as "EstateTax!" throws.
            if (c < '0' || c > '9') {
                badTable(map, text, "names no sheet number");
            }
            sheet = sheet * 10 + (c - '0');
        }
        text.remove_prefix(bang + 1);
    }
    // Only the first slash splits the text; a second one is left inside the second half, where
    // parseCell rejects it.
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) {
        return expandList(map, text, sheet);
    }
    const auto first = expandList(map, text.substr(0, slash), sheet);
    const auto second = expandList(map, text.substr(slash + 1), sheet);
    // Pairs must match in length so the interleaving below gives each first-spouse cell its
    // surviving-spouse partner.
    if (first.size() != second.size()) {
        badTable(map, text, "pairs runs of different lengths");
    }
    std::vector<CellAddress> cells;
    // Interleaved by position: "D9:D10/E9:E10" yields D9, E9, D10, E10, and a source "C8:C9/D8:D9"
    // yields C8, D8, C9, D9, so C8 goes to D9, D8 to E9, C9 to D10, D9 to E10.
    for (std::size_t i = 0; i < first.size(); ++i) {
        cells.push_back(first[i]);
        cells.push_back(second[i]);
    }
    return cells;
}

// Appends one Copy per target cell of a row for the given version group, pairing source and target
// by position.
void appendRow(std::vector<Copy>& plan, const SheetMap& map, const MapRow& row, int group,
               bool firstPass) {
    const std::string_view source = row.source[group];
    // "-" means the old layout had no such cell for this version group, so the row adds nothing.
    if (source == "-") {
        return;
    }
    // Targets always use the map's sheet unless the target text itself carries a "N!" prefix.
    const auto targets = expandCells(map, row.target, map.sheet);
    // Outside the first pass the source list is the target list itself, so each copy's source
    // address equals its target; the group's source text is then never parsed, and a malformed one
    // would only throw on the first pass.
    const auto sources =
        !firstPass || source == "same cells" ? targets : expandCells(map, source, map.sheet);
    // Can only fail when the source text was expanded; "same cells" and second-pass sources have
    // the target's length by construction.
    if (sources.size() != targets.size()) {
        badTable(map, source, "does not give one cell for each target cell");
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // The name pointer stays null for cell copies; &map points into kMaps, which is static, so
        // the pointer outlives the plan.
        plan.push_back({row.kind, row.guarded, sources[i], targets[i], nullptr, &map});
    }
}

} // namespace

// The index into each MapRow's five source texts; 2001 to 2004 share the last column because those
// layouts agree on every mapped cell.
int versionGroup(int dataVersion) {
    switch (dataVersion) {
    case 97:
        return 0;
    case 98:
        return 1;
    case 99:
        return 2;
    case 2000:
        return 3;
    case 2001:
    case 2002:
    case 2003:
    case 2004:
        return 4;
    default:
        // Any other version, 2005 and the current one included, is not converted and is refused
        // with this error rather than read with a wrong column.
        throw ProgramError(RunTimeError::InvalidCall,
                           "Invalid procedure call or argument: data version " +
                               std::to_string(dataVersion) + " is not converted");
    }
}

// A view of the static table, valid for the program's whole run; its order is the order copyPlan
// walks.
std::span<const SheetMap> conversionMaps() {
    return kMaps;
}

// versionGroup runs first, so an unconverted version throws before any plan is built. For each map
// the version reaches, the plan lists its name copies, then its plain cell copies, then its
// guarded ones, each in table order.
std::vector<Copy> copyPlan(int iSourceVer, bool bFirstPass) {
    const int group = versionGroup(iSourceVer);
    std::vector<Copy> plan;
    // Only a capacity hint; the plan grows past it if the tables yield more copies.
    plan.reserve(360);
    for (const SheetMap& map : kMaps) {
        // laterThan holds the last version without the sheet: GRA_Trm's 97 drops it only for 97,
        // NetG's 2002 drops it for every version up to 2002.
        if (iSourceVer <= map.laterThan) {
            continue;
        }
        // Name copies carry no cells and ignore the pass; they are emitted on both passes with the
        // name pointer set.
        for (const NameRow& name : map.names) {
            plan.push_back({CopyKind::Name, false, {}, {}, &name, &map});
        }
        // Each sheet's plain copies first, then its guarded ones.
        for (const bool guarded : {false, true}) {
            // Walking the rows twice keeps table order within each kind, so guarded rows may sit
            // anywhere in a table without changing the plan.
            for (const MapRow& row : map.rows) {
                if (row.guarded == guarded) {
                    appendRow(plan, map, row, group, bFirstPass);
                }
            }
        }
    }
    return plan;
}

// The column letters wb::columnLetters gives for col, then the row number: row 36 of column D
// reads "D36".
std::string a1(int row, int col) {
    return wb::columnLetters(col) + std::to_string(row);
}

} // namespace dnmc
