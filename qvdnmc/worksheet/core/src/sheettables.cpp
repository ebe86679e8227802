#include "dnmc/worksheet/sheettables.h"

#include "dnmc/case/sheets.h"

#include <algorithm>
#include <array>

namespace dnmc::worksheet {

namespace {

constexpr int L = SheetSettings::kLastRow;

constexpr std::array<RowHeight, 2> kClaOneHeights{{{55, 390}, {66, 390}}};
constexpr std::array<RowHeight, 5> kPifTwoHeights{
    {{55, 144}, {57, 144}, {60, 144}, {62, 144}, {68, 360}}};

// A trust or annuity sheet: its inputs start at D36 below the frozen title rows 34 and 35.
constexpr SheetSettings trustSheet(int sheet, std::span<const RowHeight> heights = {}) {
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

const std::array<SheetSettings, 35> kSheetSettings{{
    {.sheet = 1,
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
    {.sheet = 2,
     .maxRow = 48,
     .maxCol = 5,
     .fixedCols = 3,
     .fixedRow = 1,
     .fixedRows = 3,
     .cellRow = 4,
     .cellCol = 4,
     .viewOption58 = true,
     .viewOption110 = true},
    {.sheet = 5, .maxRow = L, .maxCol = 4, .fixedCols = 2, .cellRow = 3, .cellCol = 3},
    {.sheet = 6, .maxRow = 44, .maxCol = 6, .fixedCols = 1, .cellRow = 3, .cellCol = 2},
    {.sheet = 7,
     .maxRow = 26,
     .maxCol = 5,
     .fixedCols = 2,
     .fixedRow = 1,
     .fixedRows = 5,
     .cellRow = 6,
     .cellCol = 3,
     .maxRowAfterFixed = true},
    titledSheet(8, 24, 3, 2, 2, 3),
    titledSheet(9, L, 3, 2, 2, 3),
    titledSheet(10, L, 3, 2, 2, 3),
    trustSheet(11),
    trustSheet(12),
    trustSheet(13),
    trustSheet(14),
    trustSheet(15),
    trustSheet(16),
    trustSheet(17, kClaOneHeights),
    trustSheet(18),
    trustSheet(19),
    trustSheet(20),
    trustSheet(21),
    trustSheet(22),
    trustSheet(23),
    trustSheet(24, kPifTwoHeights),
    trustSheet(25),
    trustSheet(26),
    trustSheet(27),
    {.sheet = 29,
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
    trustSheet(30),
    trustSheet(31),
    trustSheet(32),
    titledSheet(33, 10, 3, 2, 2, 3),
    titledSheet(34, 13, 3, 2, 2, 3),
    titledSheet(35, 22, 3, 2, 2, 3, false),
    titledSheet(36, 16, 7, 1, 4, 2, false),
    titledSheet(37, 21, 4, 2, 2, 3), // the first to die in C, the survivor in D
    titledSheet(38, 18, 3, 2, 3, 3),
}};

constexpr std::array<int, 36> kConfigureOrder{1,  2,  3,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                              14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                              26, 27, 29, 30, 32, 31, 33, 34, 35, 36, 37, 38};

const std::array<LifeTableRule, 15> kLifeTableRules{{
    {11, "dcCRA_OneTDate", "lstCRA_OneLifeTable"},
    {12, "dcCRA_TwoTDate", "lstCRA_TwoLifeTable"},
    {14, "dcCRU_OneTDate", "lstCRU_OneLifeTable"},
    {15, "dcCRU_TwoTDate", "lstCRU_TwoLifeTable"},
    {17, "dcCLA_OneTDate", "lstCLA_OneLifeTable"},
    {18, "dcCLA_TwoTDate", "lstCLA_TwoLifeTable"},
    {20, "dcCLU_OneTDate", "lstCLU_OneLifeTable"},
    {21, "dcCLU_TwoTDate", "lstCLU_TwoLifeTable"},
    {23, "dcPIF_OneTDate", "lstPIF_OneLifeTable"},
    {24, "dcPIF_TwoTDate", "lstPIF_TwoLifeTable"},
    {25, "dcGRA_TrmTDate", "lstGRA_TrmLifeTable"},
    {26, "dcGRU_TrmTDate", "lstGRU_TrmLifeTable"},
    {27, "dcPRT_TDate", "lstPRT_LifeTable"},
    {30, "dcRetLifeEstate_TDate", "lstRetLifeEstate_LifeTable"},
    {32, "dcAnnuPybl_OneTDate", "lstAnnuPybl_OneLifeTable"},
}};

// Help topics by sheet, index 0 unused. The graphics sheet (29) has a topic of its own, so the
// help on view never is that of the sheet shown before it.
constexpr std::array<int, kSheetCount + 1> kHelpContexts{
    0,    1000,  1100, 1220, 1610,  1500,  1900,  1620,  2000,  2200,  2400,  5000,  5000,
    5000, 6000,  6000, 6000, 3000,  3000,  3000,  4000,  4000,  4000,  7000,  7000,  8000,
    9000, 10000, 7000, 1260, 11000, 12000, 13000, 16000, 17000, 15000, 21000, 19000, 20000};

const std::array<ArrowKeyRule, 30> kArrowKeyRules{{
    {2, 4, 48, false},   {5, 3, 96, false},   {8, 2, 24, false},   {9, 2, 14, false},
    {10, 2, 21, false},  {11, 36, 100, true}, {12, 36, 106, true}, {13, 36, 65, true},
    {14, 36, 72, true},  {15, 36, 82, true},  {16, 36, 75, true},  {17, 36, 101, true},
    {18, 36, 106, true}, {19, 36, 64, true},  {20, 36, 77, true},  {21, 36, 83, true},
    {22, 36, 77, true},  {23, 36, 65, true},  {24, 36, 69, true},  {25, 36, 84, true},
    {26, 36, 94, true},  {27, 36, 62, true},  {30, 36, 59, true},  {31, 36, 64, true},
    {32, 36, 69, true},  {33, 36, 64, true},  {34, 36, 64, true},  {35, 2, 24, false},
    {37, 2, 24, false},  {38, 2, 24, false},
}};

const std::array<DrillDown, 11> kDrillDowns{{
    {"dcFunAdm706Calc_H", &CaseCalls::FuneralAdmin},
    {"dcFunAdm706Calc_W", &CaseCalls::FuneralAdmin},
    {"dcGrossEstCalc_H", &CaseCalls::GrossEstate},
    {"dcGrossEstCalc_W", &CaseCalls::GrossEstate},
    {"dcMaritalCalc_H", &CaseCalls::Marital},
    {"dcCharitableCalc_H", &CaseCalls::Charitable},
    {"dcCharitableCalc_W", &CaseCalls::Charitable},
    {"dcPriorTransCalc_H", &CaseCalls::PriorTrans},
    {"dcPriorTransCalc_W", &CaseCalls::PriorTrans},
    {"dcStateCalc_H", &CaseCalls::State},
    {"dcStateCalc_W", &CaseCalls::State},
}};

// Only the sheets that have a trust builder show the "Click Here to Recalc" button: on any
// other sheet Recalc Trust does nothing, so the button would promise what no click can do.
constexpr ValueChangeRule trustNote(int sheet) {
    return {.sheet = sheet, .note = true, .showRecalcButton = true};
}
constexpr ValueChangeRule commutationNote(int sheet, CommutationSheet flag) {
    return {.sheet = sheet, .commutation = flag, .note = true, .showRecalcButton = true};
}
const std::array<ValueChangeRule, 15> kValueChangeRules{{
    commutationNote(11, CommutationSheet::CRA_One),
    commutationNote(12, CommutationSheet::CRA_Two),
    trustNote(14),
    trustNote(15),
    commutationNote(17, CommutationSheet::CLA_One),
    commutationNote(18, CommutationSheet::CLA_Two),
    trustNote(20),
    trustNote(21),
    trustNote(23),
    trustNote(24),
    {.sheet = 25, .note = true, .shadeGratSchedule = true, .showRecalcButton = true},
    trustNote(26),
    trustNote(27),
    trustNote(30),
    trustNote(32),
}};

using enum OverrideMessage;
const std::array<OverrideCell, 113> kOverrideCells{{
    {11, "dcCRA_OneDonor", None},
    {11, "dcCRA_OneAge1", None},
    {11, "dcCRA_OneLn4", FactorWarning},
    {11, "dcCRA_OneLn6", FactorWarning},
    {11, "dcCRA_OneLn7b", FactorWarning},
    {12, "dcCRA_TwoDonor", None},
    {12, "dcCRA_TwoAge1", None},
    {12, "dcCRA_TwoAge2", None},
    {12, "dcCRA_TwoLn4", FactorWarning},
    {12, "dcCRA_TwoLn8", FactorWarning},
    {12, "dcCRA_TwoLn9b", FactorWarning},
    {13, "dcCRA_TrmDonor", None},
    {13, "dcCRA_TrmLn4", FactorWarning},
    {13, "dcCRA_TrmLn6a", FactorWarning},
    {13, "dcCRA_TrmLn6b", FactorWarning},
    {14, "dcCRU_OneDonor", None},
    {14, "dcCRU_OneAge1", None},
    {14, "dcCRU_OneLn3", FactorWarning},
    {14, "dcCRU_OneLn5", FactorWarning},
    {14, "dcCRU_OneLn6", FactorWarning},
    {14, "dcCRU_OneLn7", FactorWarning},
    {14, "dcCRU_OneLn8", FactorWarning},
    {15, "dcCRU_TwoDonor", None},
    {15, "dcCRU_TwoAge1", None},
    {15, "dcCRU_TwoAge2", None},
    {15, "dcCRU_TwoLn3", FactorWarning},
    {15, "dcCRU_TwoLn5", FactorWarning},
    {15, "dcCRU_TwoLn6", FactorWarning},
    {15, "dcCRU_TwoLn7", FactorWarning},
    {15, "dcCRU_TwoLn8", FactorWarning},
    {16, "dcCRU_TrmDonor", None},
    {16, "dcCRU_TrmLn3", FactorWarning},
    {16, "dcCRU_TrmLn5", FactorWarning},
    {16, "dcCRU_TrmLn6", FactorWarning},
    {16, "dcCRU_TrmLn7", FactorWarning},
    {16, "dcCRU_TrmLn8", FactorWarning},
    {17, "dcCLA_OneDonor", None},
    {17, "dcCLA_OneAge1", None},
    {17, "dcCLA_OneLn4", FactorWarning},
    {17, "dcCLA_OneLn6a", FactorWarning},
    {17, "dcCLA_OneLn7b", FactorWarning},
    {18, "dcCLA_TwoDonor", None},
    {18, "dcCLA_TwoAge1", None},
    {18, "dcCLA_TwoAge2", None},
    {18, "dcCLA_TwoLn4", FactorWarning},
    {18, "dcCLA_TwoLn8", FactorWarning},
    {18, "dcCLA_TwoLn9b", FactorWarning},
    {19, "dcCLA_TrmDonor", None},
    {19, "dcCLA_TrmLn4", FactorWarning},
    {19, "dcCLA_TrmLn6a", FactorWarning},
    {19, "dcCLA_TrmLn6b", FactorWarning},
    {20, "dcCLU_OneDonor", None},
    {20, "dcCLU_OneAge1", None},
    {20, "dcCLU_OneLn3", FactorWarning},
    {20, "dcCLU_OneLn5", FactorWarning},
    {20, "dcCLU_OneLn6", FactorWarning},
    {20, "dcCLU_OneLn7", FactorWarning},
    {20, "dcCLU_OneLn8", FactorWarning},
    {21, "dcCLU_TwoDonor", None},
    {21, "dcCLU_TwoAge1", None},
    {21, "dcCLU_TwoAge2", None},
    {21, "dcCLU_TwoLn3", FactorWarning},
    {21, "dcCLU_TwoLn5", FactorWarning},
    {21, "dcCLU_TwoLn6", FactorWarning},
    {21, "dcCLU_TwoLn7", FactorWarning},
    {21, "dcCLU_TwoLn8", FactorWarning},
    {22, "dcCLU_TrmDonor", None},
    {22, "dcCLU_TrmLn3", FactorWarning},
    {22, "dcCLU_TrmLn5", FactorWarning},
    {22, "dcCLU_TrmLn6", FactorWarning},
    {22, "dcCLU_TrmLn7", FactorWarning},
    {22, "dcCLU_TrmLn8", FactorWarning},
    {23, "dcPIF_OneDonor", None},
    {23, "dcPIF_OneAge1", None},
    {23, "dcPIF_OneLn3", FactorWarning},
    {23, "dcPIF_OneLn4", FactorWarning},
    {23, "dcPIF_OneLn5", FactorWarning},
    {23, "dcPIF_OneLn6", FactorWarning},
    {24, "dcPIF_TwoDonor", None},
    {24, "dcPIF_TwoAge1", None},
    {24, "dcPIF_TwoAge2", None},
    {24, "dcPIF_TwoLn3", FactorWarning},
    {24, "dcPIF_TwoLn4", FactorWarning},
    {24, "dcPIF_TwoLn5", FactorWarning},
    {24, "dcPIF_TwoLn6", FactorWarning},
    {25, "dcGRA_TrmDonor", FactorWarning},
    {26, "dcGRU_TrmDonor", FactorWarning},
    {27, "dcPRT_Donor", FactorWarning},
    {30, "dcRetLifeEstate_Donor", FactorWarning},
    {30, "dcRetLifeEstate_Age1", FactorWarning, "dc_doRetLifeEstateAge1"},
    {30, "dcRetLifeEstate_Ln2", FactorWarning},
    {31, "dcAnnuPybl_TrmDonor", FactorWarning},
    {31, "dcAnnuPybl_TrmLn2", FactorWarning},
    {31, "dcAnnuPybl_TrmLn4a", FactorWarning},
    {31, "dcAnnuPybl_TrmLn4b", FactorWarning},
    {32, "dcAnnuPybl_OneDonor", FactorWarning},
    {32, "dcAnnuPybl_OneAge1", FactorWarning},
    {32, "dcAnnuPybl_OneLn2", FactorWarning},
    {32, "dcAnnuPybl_OneLn4", FactorWarning},
    {32, "dcAnnuPybl_OneLn5b", FactorWarning},
    {34, "dcTGSTrate", OverrideWarning, "dcTGSTrate_O"},
    // The estate worksheet's figures that the section 303 redemption starts from.
    {37, "dcSec303GrossEst_H", OverrideWarning},
    {37, "dcSec303GrossEst_W", OverrideWarning},
    {37, "dcSec303Deduct_H", OverrideWarning},
    {37, "dcSec303Deduct_W", OverrideWarning},
    {37, "dcSec303EstTax_H", OverrideWarning},
    {37, "dcSec303EstTax_W", OverrideWarning},
    {37, "dcSec303StTax_H", OverrideWarning},
    {37, "dcSec303StTax_W", OverrideWarning},
    {37, "dcSec303GSTtax_H", OverrideWarning},
    {37, "dcSec303GSTtax_W", OverrideWarning},
    {37, "dcSec303FunAdm_H", OverrideWarning},
    {37, "dcSec303FunAdm_W", OverrideWarning},
}};

template <typename Row> const Row* rowOf(std::span<const Row> rows, int sheet) {
    const auto it =
        std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.sheet == sheet; });
    return it == rows.end() ? nullptr : &*it;
}

} // namespace

std::span<const SheetSettings> sheetSettingsTable() {
    return kSheetSettings;
}
const SheetSettings* sheetSettings(int sheet) {
    return rowOf<SheetSettings>(kSheetSettings, sheet);
}
std::span<const int> configureOrder() {
    return kConfigureOrder;
}

std::span<const LifeTableRule> lifeTableRules() {
    return kLifeTableRules;
}
const LifeTableRule* lifeTableRule(int sheet) {
    return rowOf<LifeTableRule>(kLifeTableRules, sheet);
}

int helpContext(int sheet) {
    return sheet >= 1 && sheet <= kSheetCount ? kHelpContexts[static_cast<std::size_t>(sheet)] : 0;
}

bool trustCommandsApply(int sheet) {
    return (sheet >= sheets::CRA_One && sheet <= sheets::PRT) ||
           (sheet >= sheets::RetLifeEstate && sheet <= kSheetCount);
}

bool clickGuardsLockedCells(int sheet) {
    return sheet >= sheets::CRA_One && sheet <= sheets::AnnuPybl_One;
}
bool selectionGuardsLockedCells(int sheet) {
    return sheet == sheets::EstateTax ||
           (sheet >= sheets::DirectSkip && sheet <= sheets::AnnuPybl_One);
}

std::span<const ArrowKeyRule> arrowKeyRules() {
    return kArrowKeyRules;
}
const ArrowKeyRule* arrowKeyRule(int sheet) {
    return rowOf<ArrowKeyRule>(kArrowKeyRules, sheet);
}

std::span<const DrillDown> drillDowns() {
    return kDrillDowns;
}

const ValueChangeRule* valueChangeRule(int sheet) {
    return rowOf<ValueChangeRule>(kValueChangeRules, sheet);
}

std::span<const OverrideCell> overrideCells() {
    return kOverrideCells;
}

std::string reinstatedFormula(const OverrideCell& cell) {
    if (cell.cell.ends_with("Donor")) {
        return std::string(kClientNameFormula);
    }
    if (!cell.defaultName.empty()) {
        return std::string(cell.defaultName);
    }
    return "dc_do" + std::string(cell.cell.substr(2));
}

std::string_view factorWarningText() {
    static const std::string text =
        "You have chosen to override the automatic calculation of an actuarial factor. When any "
        "one of these factors is overridden, you must verify the accuracy of the other "
        "overrideable cells on this worksheet, except the input cells for \"Donor\"and \"Age "
        "(nearest birthday)\", every time you change a value on the worksheet.\r\n\r\n"
        "The overrideable cells have green or red characters on a yellow background.\r\n\r\n"
        "NOTE: The automatic calculation is easily reinstated by placing the cursor on the "
        "overridden value and then pressing the F7 function key or clicking the \"Reinstate "
        "formula\" toolbar button.";
    return text;
}

std::string_view overrideWarningText() {
    static const std::string text =
        "You have chosen to override an automatic calculation.  This means that the value you "
        "entered will replace the formula normally used to calculate this quantity.  The value "
        "you entered may be a factor in calculations on this or other worksheets.\r\n\r\n"
        "The overrideable cells have green or red characters on a yellow background.\r\n\r\n"
        "NOTE: The automatic calculation is easily reinstated by placing the cursor on the "
        "overridden value and then pressing the F7 function key.";
    return text;
}

} // namespace dnmc::worksheet
