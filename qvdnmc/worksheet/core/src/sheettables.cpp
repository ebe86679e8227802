/*
 * Holds the worksheet's fixed data, one array per kind: the view settings of each sheet and the
 * order they are applied in, help topics, arrow-key limits, drill-down cells, what a changed
 * drawing object does, and the yellow override cells. Every array sits at namespace scope, so the
 * spans and row pointers the accessors hand out stay valid for the whole run. Lookups by sheet go
 * through rowOf, a linear scan that returns the first matching row or null. The range tests for
 * commands and locked-cell guards depend on the numeric order of the sheets constants, so
 * renumbering sheets changes their answers.
 */
#include "dnmc/worksheet/sheettables.h"

#include "dnmc/case/sheets.h"

#include <algorithm>
#include <array>

namespace dnmc::worksheet {

namespace {

// Short name so the table rows stay readable; -1 tells the view to take MaxRow from the sheet's
// last used row at the moment it is set, not from a fixed number.
constexpr int L = SheetSettings::kLastRow;

// Row heights in twips for CLA_One: rows 55 and 66 get 390 twips each.
constexpr std::array<RowHeight, 2> kClaOneHeights{{{55, 390}, {66, 390}}};
// PIF_Two shrinks four rows to 144 twips and widens row 68 to 360. The span a settings row holds
// points into this array, so it must keep static storage.
constexpr std::array<RowHeight, 5> kPifTwoHeights{
    {{55, 144}, {57, 144}, {60, 144}, {62, 144}, {68, 360}}};

// A trust or annuity sheet: its inputs start at D36 below the frozen title rows 34 and 35.
constexpr SheetSettings trustSheet(int sheet, std::span<const RowHeight> heights = {}) {
    // Every trust sheet shares this layout: columns up to E, two frozen columns, frozen rows from
    // 34 (two rows), the cursor placed on D36, the view scrolled to column B. Any row heights come
    // in as a span that the caller must keep alive for the program's life.
    return SheetSettings{.sheet = sheet,
                         .maxRow = L,
                         .maxCol = 5,
                         .fixedCols = 2,
                         .fixedRow = 34,
                         .fixedRows = 2,
                         .cellRow = 36,
                         .cellCol = 4,
                         .leftCol = 2,
                         .rowHeights = heights};
}

// A short sheet with one frozen title row and its first input in row 2 (or 3).
constexpr SheetSettings titledSheet(int sheet, int maxRow, int maxCol, int fixedCols, int cellRow,
                                    int cellCol, bool viewOption86 = true) {
    // Frozen row 1 (one row) and the first input at cellRow and cellCol. Only NetG and GSTexempt
    // pass false for viewOption86; every other titled sheet keeps the default true.
    return SheetSettings{.sheet = sheet,
                         .maxRow = maxRow,
                         .maxCol = maxCol,
                         .fixedCols = fixedCols,
                         .fixedRow = 1,
                         .fixedRows = 1,
                         .viewOption86 = viewOption86,
                         .cellRow = cellRow,
                         .cellCol = cellCol};
}

// There are 35 rows, one for each sheet except the three the header names, listed roughly in sheet
// order. This order is not the configure order: AnnuPybl_Trm comes before AnnuPybl_One here but
// after it in kConfigureOrder. The sheetSettings lookup searches by sheet number, so the position
// of a row matters only to callers that walk sheetSettingsTable.
const std::array<SheetSettings, 35> kSheetSettings{{
    {.sheet = sheets::Info,
     .maxRow = 11,
     .maxCol = 3,
     .fixedCols = 2,
     .fixedRows = 8,
     .hScrollMode = false,
     .gridlines = false,
     .cellRow = 9,
     .cellCol = 3,
     .selectCell = false,
     .viewOption110 = true},
    {.sheet = sheets::EstateTax,
     .maxRow = 48,
     .maxCol = 5,
     .fixedCols = 3,
     .fixedRow = 1,
     .fixedRows = 3,
     .cellRow = 4,
     .cellCol = 4,
     .viewOption58 = true,
     .viewOption110 = true},
    {.sheet = sheets::Proof, .maxRow = L, .maxCol = 4, .fixedCols = 2, .cellRow = 3, .cellCol = 3},
    {.sheet = sheets::UnifRate,
     .maxRow = 44,
     .maxCol = 6,
     .fixedCols = 1,
     .cellRow = 3,
     .cellCol = 2},
    {.sheet = sheets::MaxCredStTax,
     .maxRow = 26,
     .maxCol = 5,
     .fixedCols = 2,
     .fixedRow = 1,
     .fixedRows = 5,
     .cellRow = 6,
     .cellCol = 3,
     .maxRowAfterFixed = true},
    titledSheet(sheets::GiftTax, 24, 3, 2, 2, 3),
    titledSheet(sheets::DirectSkip, L, 3, 2, 2, 3),
    titledSheet(sheets::TrustIR, L, 3, 2, 2, 3),
    trustSheet(sheets::CRA_One),
    trustSheet(sheets::CRA_Two),
    trustSheet(sheets::CRA_Trm),
    trustSheet(sheets::CRU_One),
    trustSheet(sheets::CRU_Two),
    trustSheet(sheets::CRU_Trm),
    trustSheet(sheets::CLA_One, kClaOneHeights),
    trustSheet(sheets::CLA_Two),
    trustSheet(sheets::CLA_Trm),
    trustSheet(sheets::CLU_One),
    trustSheet(sheets::CLU_Two),
    trustSheet(sheets::CLU_Trm),
    trustSheet(sheets::PIF_One),
    trustSheet(sheets::PIF_Two, kPifTwoHeights),
    trustSheet(sheets::GRA_Trm),
    trustSheet(sheets::GRU_Trm),
    trustSheet(sheets::PRT),
    {.sheet = sheets::EstateGraph,
     .maxRow = 54,
     .maxCol = 8,
     .fixedCols = 2,
     .fixedRow = 29,
     .fixedRows = 1,
     .gridlines = false,
     .cellRow = 29,
     .cellCol = 3,
     .selectCell = false,
     .leftCol = 1},
    trustSheet(sheets::RetLifeEstate),
    trustSheet(sheets::AnnuPybl_Trm),
    trustSheet(sheets::AnnuPybl_One),
    titledSheet(sheets::GSTtax, 10, 3, 2, 2, 3),
    titledSheet(sheets::TotalGST, 13, 3, 2, 2, 3),
    titledSheet(sheets::NetG, 22, 3, 2, 2, 3, false),
    titledSheet(sheets::GSTexempt, 16, 7, 1, 4, 2, false),
    titledSheet(sheets::Sec303, 21, 4, 2, 2, 3), // the first to die in C, the survivor in D
    titledSheet(sheets::TaxTerm, 18, 3, 2, 3, 3),
}};

// There are 36 entries. The list includes EstateSub, which has no row in kSheetSettings, so a
// caller walking this order gets null from sheetSettings for it and must configure it some other
// way.
constexpr std::array<int, 36> kConfigureOrder{
    sheets::Info,         sheets::EstateTax,    sheets::EstateSub,   sheets::Proof,
    sheets::UnifRate,     sheets::MaxCredStTax, sheets::GiftTax,     sheets::DirectSkip,
    sheets::TrustIR,      sheets::CRA_One,      sheets::CRA_Two,     sheets::CRA_Trm,
    sheets::CRU_One,      sheets::CRU_Two,      sheets::CRU_Trm,     sheets::CLA_One,
    sheets::CLA_Two,      sheets::CLA_Trm,      sheets::CLU_One,     sheets::CLU_Two,
    sheets::CLU_Trm,      sheets::PIF_One,      sheets::PIF_Two,     sheets::GRA_Trm,
    sheets::GRU_Trm,      sheets::PRT,          sheets::EstateGraph, sheets::RetLifeEstate,
    sheets::AnnuPybl_One, sheets::AnnuPybl_Trm, sheets::GSTtax,      sheets::TotalGST,
    sheets::NetG,         sheets::GSTexempt,    sheets::Sec303,      sheets::TaxTerm};

// Help topics by sheet, index 0 unused. The graphics sheet (29) has a topic of its own, so the
// help on view never is that of the sheet shown before it.
constexpr std::array<int, kSheetCount + 1> kHelpContexts{
    0,    1000,  1100, 1220, 1610,  1500,  1900,  1620,  2000,  2200,  2400,  5000,  5000,
    5000, 6000,  6000, 6000, 3000,  3000,  3000,  4000,  4000,  4000,  7000,  7000,  8000,
    9000, 10000, 7000, 1260, 11000, 12000, 13000, 16000, 17000, 15000, 21000, 19000, 20000};

// There are 30 rows. When bottomAndBelow is true, every row from bottomRow down counts as the
// bottom. For example, CRA_One (36, 100, true) gives atBottom(120) == true, but EstateTax (4, 48,
// false) gives atBottom(50) == false, so only row 48 leaves Down to the grid there. Sheets with no
// row get null from arrowKeyRule and no conversion.
const std::array<ArrowKeyRule, 30> kArrowKeyRules{{
    {sheets::EstateTax, 4, 48, false},     {sheets::Proof, 3, 96, false},
    {sheets::GiftTax, 2, 24, false},       {sheets::DirectSkip, 2, 14, false},
    {sheets::TrustIR, 2, 21, false},       {sheets::CRA_One, 36, 100, true},
    {sheets::CRA_Two, 36, 106, true},      {sheets::CRA_Trm, 36, 65, true},
    {sheets::CRU_One, 36, 72, true},       {sheets::CRU_Two, 36, 82, true},
    {sheets::CRU_Trm, 36, 75, true},       {sheets::CLA_One, 36, 101, true},
    {sheets::CLA_Two, 36, 106, true},      {sheets::CLA_Trm, 36, 64, true},
    {sheets::CLU_One, 36, 77, true},       {sheets::CLU_Two, 36, 83, true},
    {sheets::CLU_Trm, 36, 77, true},       {sheets::PIF_One, 36, 65, true},
    {sheets::PIF_Two, 36, 69, true},       {sheets::GRA_Trm, 36, 84, true},
    {sheets::GRU_Trm, 36, 94, true},       {sheets::PRT, 36, 62, true},
    {sheets::RetLifeEstate, 36, 59, true}, {sheets::AnnuPybl_Trm, 36, 64, true},
    {sheets::AnnuPybl_One, 36, 69, true},  {sheets::GSTtax, 36, 64, true},
    {sheets::TotalGST, 36, 64, true},      {sheets::NetG, 2, 24, false},
    {sheets::Sec303, 2, 24, false},        {sheets::TaxTerm, 2, 24, false},
}};

// Each row pairs a workbook name with a pointer to a std::function member of CaseCalls. The caller
// applies that pointer to its own CaseCalls object and passes the row's spouse. Marital has only a
// first-spouse row. Rows are compared in this order, so the first name that matches wins.
const std::array<DrillDown, 11> kDrillDowns{{
    {"dcFunAdm706Calc_H", &CaseCalls::FuneralAdmin, Spouse::First},
    {"dcFunAdm706Calc_W", &CaseCalls::FuneralAdmin, Spouse::Surviving},
    {"dcGrossEstCalc_H", &CaseCalls::GrossEstate, Spouse::First},
    {"dcGrossEstCalc_W", &CaseCalls::GrossEstate, Spouse::Surviving},
    {"dcMaritalCalc_H", &CaseCalls::Marital, Spouse::First},
    {"dcCharitableCalc_H", &CaseCalls::Charitable, Spouse::First},
    {"dcCharitableCalc_W", &CaseCalls::Charitable, Spouse::Surviving},
    {"dcPriorTransCalc_H", &CaseCalls::PriorTrans, Spouse::First},
    {"dcPriorTransCalc_W", &CaseCalls::PriorTrans, Spouse::Surviving},
    {"dcStateCalc_H", &CaseCalls::State, Spouse::First},
    {"dcStateCalc_W", &CaseCalls::State, Spouse::Surviving},
}};

// Only the sheets that have a trust builder show the "Click Here to Recalc" button: on any
// other sheet Recalc Trust does nothing, so the button would promise what no click can do.
constexpr ValueChangeRule trustNote(int sheet) {
    // A note and the recalc button, with no commutation flag set; commutation keeps its empty
    // default.
    return {.sheet = sheet, .note = true, .showRecalcButton = true};
}
// Like trustNote, but also names the HRecalcNeeded flag that the change raises on the sheet.
constexpr ValueChangeRule commutationNote(int sheet, CommutationSheet flag) {
    return {.sheet = sheet, .commutation = flag, .note = true, .showRecalcButton = true};
}
// There are 15 rows. Only CRA_One, CRA_Two, CLA_One and CLA_Two carry a commutation flag, and only
// GRA_Trm shades its schedule. The _Trm sheets other than GRA_Trm and GRU_Trm, plus AnnuPybl_Trm,
// have no row, so valueChangeRule returns null for them.
const std::array<ValueChangeRule, 15> kValueChangeRules{{
    commutationNote(sheets::CRA_One, CommutationSheet::CRA_One),
    commutationNote(sheets::CRA_Two, CommutationSheet::CRA_Two),
    trustNote(sheets::CRU_One),
    trustNote(sheets::CRU_Two),
    commutationNote(sheets::CLA_One, CommutationSheet::CLA_One),
    commutationNote(sheets::CLA_Two, CommutationSheet::CLA_Two),
    trustNote(sheets::CLU_One),
    trustNote(sheets::CLU_Two),
    trustNote(sheets::PIF_One),
    trustNote(sheets::PIF_Two),
    {.sheet = sheets::GRA_Trm, .note = true, .shadeGratSchedule = true, .showRecalcButton = true},
    trustNote(sheets::GRU_Trm),
    trustNote(sheets::PRT),
    trustNote(sheets::RetLifeEstate),
    trustNote(sheets::AnnuPybl_One),
}};

using enum OverrideMessage;
// There are 113 rows, grouped by sheet. Every cell name starts with "dc", which reinstatedFormula
// depends on when it strips the first two characters. The Donor cells on CRA through PIF show no
// message, while the Donor cells from GRA_Trm on show the factor warning. defaultName is filled
// only where the saved formula's name does not follow the usual pattern.
const std::array<OverrideCell, 113> kOverrideCells{{
    {sheets::CRA_One, "dcCRA_OneDonor", None},
    {sheets::CRA_One, "dcCRA_OneAge1", None},
    {sheets::CRA_One, "dcCRA_OneLn4", FactorWarning},
    {sheets::CRA_One, "dcCRA_OneLn6", FactorWarning},
    {sheets::CRA_One, "dcCRA_OneLn7b", FactorWarning},
    {sheets::CRA_Two, "dcCRA_TwoDonor", None},
    {sheets::CRA_Two, "dcCRA_TwoAge1", None},
    {sheets::CRA_Two, "dcCRA_TwoAge2", None},
    {sheets::CRA_Two, "dcCRA_TwoLn4", FactorWarning},
    {sheets::CRA_Two, "dcCRA_TwoLn8", FactorWarning},
    {sheets::CRA_Two, "dcCRA_TwoLn9b", FactorWarning},
    {sheets::CRA_Trm, "dcCRA_TrmDonor", None},
    {sheets::CRA_Trm, "dcCRA_TrmLn4", FactorWarning},
    {sheets::CRA_Trm, "dcCRA_TrmLn6a", FactorWarning},
    {sheets::CRA_Trm, "dcCRA_TrmLn6b", FactorWarning},
    {sheets::CRU_One, "dcCRU_OneDonor", None},
    {sheets::CRU_One, "dcCRU_OneAge1", None},
    {sheets::CRU_One, "dcCRU_OneLn3", FactorWarning},
    {sheets::CRU_One, "dcCRU_OneLn5", FactorWarning},
    {sheets::CRU_One, "dcCRU_OneLn6", FactorWarning},
    {sheets::CRU_One, "dcCRU_OneLn7", FactorWarning},
    {sheets::CRU_One, "dcCRU_OneLn8", FactorWarning},
    {sheets::CRU_Two, "dcCRU_TwoDonor", None},
    {sheets::CRU_Two, "dcCRU_TwoAge1", None},
    {sheets::CRU_Two, "dcCRU_TwoAge2", None},
    {sheets::CRU_Two, "dcCRU_TwoLn3", FactorWarning},
    {sheets::CRU_Two, "dcCRU_TwoLn5", FactorWarning},
    {sheets::CRU_Two, "dcCRU_TwoLn6", FactorWarning},
    {sheets::CRU_Two, "dcCRU_TwoLn7", FactorWarning},
    {sheets::CRU_Two, "dcCRU_TwoLn8", FactorWarning},
    {sheets::CRU_Trm, "dcCRU_TrmDonor", None},
    {sheets::CRU_Trm, "dcCRU_TrmLn3", FactorWarning},
    {sheets::CRU_Trm, "dcCRU_TrmLn5", FactorWarning},
    {sheets::CRU_Trm, "dcCRU_TrmLn6", FactorWarning},
    {sheets::CRU_Trm, "dcCRU_TrmLn7", FactorWarning},
    {sheets::CRU_Trm, "dcCRU_TrmLn8", FactorWarning},
    {sheets::CLA_One, "dcCLA_OneDonor", None},
    {sheets::CLA_One, "dcCLA_OneAge1", None},
    {sheets::CLA_One, "dcCLA_OneLn4", FactorWarning},
    {sheets::CLA_One, "dcCLA_OneLn6a", FactorWarning},
    {sheets::CLA_One, "dcCLA_OneLn7b", FactorWarning},
    {sheets::CLA_Two, "dcCLA_TwoDonor", None},
    {sheets::CLA_Two, "dcCLA_TwoAge1", None},
    {sheets::CLA_Two, "dcCLA_TwoAge2", None},
    {sheets::CLA_Two, "dcCLA_TwoLn4", FactorWarning},
    {sheets::CLA_Two, "dcCLA_TwoLn8", FactorWarning},
    {sheets::CLA_Two, "dcCLA_TwoLn9b", FactorWarning},
    {sheets::CLA_Trm, "dcCLA_TrmDonor", None},
    {sheets::CLA_Trm, "dcCLA_TrmLn4", FactorWarning},
    {sheets::CLA_Trm, "dcCLA_TrmLn6a", FactorWarning},
    {sheets::CLA_Trm, "dcCLA_TrmLn6b", FactorWarning},
    {sheets::CLU_One, "dcCLU_OneDonor", None},
    {sheets::CLU_One, "dcCLU_OneAge1", None},
    {sheets::CLU_One, "dcCLU_OneLn3", FactorWarning},
    {sheets::CLU_One, "dcCLU_OneLn5", FactorWarning},
    {sheets::CLU_One, "dcCLU_OneLn6", FactorWarning},
    {sheets::CLU_One, "dcCLU_OneLn7", FactorWarning},
    {sheets::CLU_One, "dcCLU_OneLn8", FactorWarning},
    {sheets::CLU_Two, "dcCLU_TwoDonor", None},
    {sheets::CLU_Two, "dcCLU_TwoAge1", None},
    {sheets::CLU_Two, "dcCLU_TwoAge2", None},
    {sheets::CLU_Two, "dcCLU_TwoLn3", FactorWarning},
    {sheets::CLU_Two, "dcCLU_TwoLn5", FactorWarning},
    {sheets::CLU_Two, "dcCLU_TwoLn6", FactorWarning},
    {sheets::CLU_Two, "dcCLU_TwoLn7", FactorWarning},
    {sheets::CLU_Two, "dcCLU_TwoLn8", FactorWarning},
    {sheets::CLU_Trm, "dcCLU_TrmDonor", None},
    {sheets::CLU_Trm, "dcCLU_TrmLn3", FactorWarning},
    {sheets::CLU_Trm, "dcCLU_TrmLn5", FactorWarning},
    {sheets::CLU_Trm, "dcCLU_TrmLn6", FactorWarning},
    {sheets::CLU_Trm, "dcCLU_TrmLn7", FactorWarning},
    {sheets::CLU_Trm, "dcCLU_TrmLn8", FactorWarning},
    {sheets::PIF_One, "dcPIF_OneDonor", None},
    {sheets::PIF_One, "dcPIF_OneAge1", None},
    {sheets::PIF_One, "dcPIF_OneLn3", FactorWarning},
    {sheets::PIF_One, "dcPIF_OneLn4", FactorWarning},
    {sheets::PIF_One, "dcPIF_OneLn5", FactorWarning},
    {sheets::PIF_One, "dcPIF_OneLn6", FactorWarning},
    {sheets::PIF_Two, "dcPIF_TwoDonor", None},
    {sheets::PIF_Two, "dcPIF_TwoAge1", None},
    {sheets::PIF_Two, "dcPIF_TwoAge2", None},
    {sheets::PIF_Two, "dcPIF_TwoLn3", FactorWarning},
    {sheets::PIF_Two, "dcPIF_TwoLn4", FactorWarning},
    {sheets::PIF_Two, "dcPIF_TwoLn5", FactorWarning},
    {sheets::PIF_Two, "dcPIF_TwoLn6", FactorWarning},
    {sheets::GRA_Trm, "dcGRA_TrmDonor", FactorWarning},
    {sheets::GRU_Trm, "dcGRU_TrmDonor", FactorWarning},
    {sheets::PRT, "dcPRT_Donor", FactorWarning},
    {sheets::RetLifeEstate, "dcRetLifeEstate_Donor", FactorWarning},
    {sheets::RetLifeEstate, "dcRetLifeEstate_Age1", FactorWarning, "dc_doRetLifeEstateAge1"},
    {sheets::RetLifeEstate, "dcRetLifeEstate_Ln2", FactorWarning},
    {sheets::AnnuPybl_Trm, "dcAnnuPybl_TrmDonor", FactorWarning},
    {sheets::AnnuPybl_Trm, "dcAnnuPybl_TrmLn2", FactorWarning},
    {sheets::AnnuPybl_Trm, "dcAnnuPybl_TrmLn4a", FactorWarning},
    {sheets::AnnuPybl_Trm, "dcAnnuPybl_TrmLn4b", FactorWarning},
    {sheets::AnnuPybl_One, "dcAnnuPybl_OneDonor", FactorWarning},
    {sheets::AnnuPybl_One, "dcAnnuPybl_OneAge1", FactorWarning},
    {sheets::AnnuPybl_One, "dcAnnuPybl_OneLn2", FactorWarning},
    {sheets::AnnuPybl_One, "dcAnnuPybl_OneLn4", FactorWarning},
    {sheets::AnnuPybl_One, "dcAnnuPybl_OneLn5b", FactorWarning},
    {sheets::TotalGST, "dcTGSTrate", OverrideWarning, "dcTGSTrate_O"},
    // The estate worksheet's figures that the section 303 redemption starts from.
    {sheets::Sec303, "dcSec303GrossEst_H", OverrideWarning},
    {sheets::Sec303, "dcSec303GrossEst_W", OverrideWarning},
    {sheets::Sec303, "dcSec303Deduct_H", OverrideWarning},
    {sheets::Sec303, "dcSec303Deduct_W", OverrideWarning},
    {sheets::Sec303, "dcSec303EstTax_H", OverrideWarning},
    {sheets::Sec303, "dcSec303EstTax_W", OverrideWarning},
    {sheets::Sec303, "dcSec303StTax_H", OverrideWarning},
    {sheets::Sec303, "dcSec303StTax_W", OverrideWarning},
    {sheets::Sec303, "dcSec303GSTtax_H", OverrideWarning},
    {sheets::Sec303, "dcSec303GSTtax_W", OverrideWarning},
    {sheets::Sec303, "dcSec303FunAdm_H", OverrideWarning},
    {sheets::Sec303, "dcSec303FunAdm_W", OverrideWarning},
}};

// The Row type is always given explicitly at the call site: template deduction ignores the
// conversion from std::array to std::span, so a call without it would not compile.
template <typename Row> const Row* rowOf(std::span<const Row> rows, int sheet) {
    // This is a linear scan over at most 35 rows. If a sheet appeared twice, only its first row
    // would ever be found.
    const auto it =
        std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.sheet == sheet; });
    // Returns null for a sheet with no row, including 0, negative numbers and numbers past the
    // template.
    return it == rows.end() ? nullptr : &*it;
}

} // namespace

// Returns the whole array in table order, for callers that configure every listed sheet.
std::span<const SheetSettings> sheetSettingsTable() {
    return kSheetSettings;
}
// For example, sheetSettings(sheets::GiftTax) returns the titledSheet row with MaxRow 24, and a
// sheet with no row returns null.
const SheetSettings* sheetSettings(int sheet) {
    return rowOf<SheetSettings>(kSheetSettings, sheet);
}
// Returns a span over kConfigureOrder; callers must handle its entries that have no settings row.
std::span<const int> configureOrder() {
    return kConfigureOrder;
}

int helpContext(int sheet) {
    // The bounds test comes before the index because the array has only kSheetCount + 1 entries.
    // For example, helpContext(2) gives 1100 and helpContext(29) gives 1260, while 0 or
    // kSheetCount + 1 gives 0 without reading the array.
    return sheet >= 1 && sheet <= kSheetCount ? kHelpContexts[static_cast<std::size_t>(sheet)] : 0;
}

bool trustCommandsApply(int sheet) {
    // These are two inclusive ranges: CRA_One through PRT, then RetLifeEstate through the last
    // sheet. Every sheet numbered between PRT and RetLifeEstate falls outside both.
    return (sheet >= sheets::CRA_One && sheet <= sheets::PRT) ||
           (sheet >= sheets::RetLifeEstate && sheet <= kSheetCount);
}

// This is one inclusive range. A sheet inserted between CRA_One and AnnuPybl_One would join the
// guard automatically.
bool clickGuardsLockedCells(int sheet) {
    return sheet >= sheets::CRA_One && sheet <= sheets::AnnuPybl_One;
}
bool selectionGuardsLockedCells(int sheet) {
    // EstateTax is tested on its own; the other sheets form the inclusive range DirectSkip through
    // AnnuPybl_One, so the sheets between EstateTax and DirectSkip are not guarded.
    return sheet == sheets::EstateTax ||
           (sheet >= sheets::DirectSkip && sheet <= sheets::AnnuPybl_One);
}

// Returns all 30 rules in table order.
std::span<const ArrowKeyRule> arrowKeyRules() {
    return kArrowKeyRules;
}
// Returns null for any sheet with no row, and those sheets get no arrow-key conversion.
const ArrowKeyRule* arrowKeyRule(int sheet) {
    return rowOf<ArrowKeyRule>(kArrowKeyRules, sheet);
}

// Callers should keep the span's order, since the first match wins.
std::span<const DrillDown> drillDowns() {
    return kDrillDowns;
}

// Returns null for any sheet with no row; the caller then does nothing beyond recording the
// changed case.
const ValueChangeRule* valueChangeRule(int sheet) {
    return rowOf<ValueChangeRule>(kValueChangeRules, sheet);
}

// Searching in this order means the first row with a matching sheet and name is the one used.
std::span<const OverrideCell> overrideCells() {
    return kOverrideCells;
}

std::string reinstatedFormula(const OverrideCell& cell) {
    // The Donor test runs first, so every Donor cell gets the client-name formula, including those
    // marked FactorWarning such as dcGRA_TrmDonor.
    if (cell.cell.ends_with("Donor")) {
        return std::string(kClientNameFormula);
    }
    // An explicit name wins over the usual pattern. For example, dcTGSTrate reinstates
    // dcTGSTrate_O, and dcRetLifeEstate_Age1 reinstates dc_doRetLifeEstateAge1, without the
    // underscore the pattern would keep.
    if (!cell.defaultName.empty()) {
        return std::string(cell.defaultName);
    }
    // Drops the leading "dc" and prefixes "dc_do", so "dcCRA_OneLn4" becomes "dc_doCRA_OneLn4". A
    // name shorter than two characters would make substr throw.
    return "dc_do" + std::string(cell.cell.substr(2));
}

std::string_view factorWarningText() {
    // Built once on first call; the C++ language makes this static's initialisation happen once
    // even if threads race to it. Paragraphs are separated with \r\n pairs.
    static const std::string text =
        "You have chosen to override the automatic calculation of an actuarial factor. When any "
        "one of these factors is overridden, you must verify the accuracy of the other "
        "overrideable cells on this worksheet, except the input cells for \"Donor\"and \"Age "
        "(nearest birthday)\", every time you change a value on the worksheet.\r\n\r\n"
        "The overrideable cells have green or red characters on a yellow background.\r\n\r\n"
        "NOTE: The automatic calculation is easily reinstated by placing the cursor on the "
        "overridden value and then pressing the F7 function key or clicking the \"Reinstate "
        "formula\" toolbar button.";
    // The view refers to the static string, so it stays valid after the call returns.
    return text;
}

std::string_view overrideWarningText() {
    // Built once, like the factor warning. Unlike that text, it mentions only F7 as the way to
    // reinstate, not the toolbar button.
    static const std::string text =
        "You have chosen to override an automatic calculation.  This means that the value you "
        "entered will replace the formula normally used to calculate this quantity.  The value "
        "you entered may be a factor in calculations on this or other worksheets.\r\n\r\n"
        "The overrideable cells have green or red characters on a yellow background.\r\n\r\n"
        "NOTE: The automatic calculation is easily reinstated by placing the cursor on the "
        "overridden value and then pressing the F7 function key.";
    // As in factorWarningText, the returned view stays valid for the life of the program.
    return text;
}

} // namespace dnmc::worksheet
