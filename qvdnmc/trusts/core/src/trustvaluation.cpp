#include "dnmc/trusts/trustvaluation.h"

#include "dnmc/case/programerror.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/workbooknames.h"
#include "formulatext.h"
#include "wbcore/entry.h"
#include "wbcore/workbook.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace dnmc {

using namespace formulatext;

namespace {

constexpr int kNoCommutation = -1;

} // namespace

// One member of the family of life-table builders: one or two lives, one discount kind with
// its cells, one result name per discount column: the sheet's first sum (TrustSheet::firstSum)
// for H, `secondSum` for I. The mortality table is the one the sheet's own cell names.
struct LifeTableBuilder {
    int sheet;
    std::string_view stem;
    std::string_view age1;
    std::string_view age2; // "" for one life
    Discount kind;
    std::string_view cell1;     // the rate, or the first line
    std::string_view cell2;     // the second line; "" for the one-rate annuity kind
    std::string_view secondSum; // "" for the one-rate annuity kind
    int commutation;            // a CommutationSheet, or kNoCommutation
};

namespace {

// The twelve life-table builders, one-rate members first.
constexpr LifeTableBuilder kLifeTableBuilders[] = {
    {sheets::CRA_One, "CRA_One", "dcCRA_OneAge1", "", Discount::Annuity, "dcCRA_OneRate", "", "",
     static_cast<int>(CommutationSheet::CRA_One)},
    {sheets::CLA_One, "CLA_One", "dcCLA_OneAge1", "", Discount::Annuity, "dcCLA_OneRate", "", "",
     static_cast<int>(CommutationSheet::CLA_One)},
    {sheets::RetLifeEstate, "RetLifeEstate", "dcRetLifeEstate_Age1", "", Discount::Annuity,
     "dcRetLifeEstate_Rate", "", "", kNoCommutation},
    {sheets::AnnuPybl_One, "AnnuPybl_One", "dcAnnuPybl_OneAge1", "", Discount::Annuity,
     "dcAnnuPybl_OneRate", "", "", kNoCommutation},
    {sheets::CRA_Two, "CRA_Two", "dcCRA_TwoAge1", "dcCRA_TwoAge2", Discount::Annuity,
     "dcCRA_TwoRate", "", "", static_cast<int>(CommutationSheet::CRA_Two)},
    {sheets::CLA_Two, "CLA_Two", "dcCLA_TwoAge1", "dcCLA_TwoAge2", Discount::Annuity,
     "dcCLA_TwoRate", "", "", static_cast<int>(CommutationSheet::CLA_Two)},
    {sheets::CRU_One, "CRU_One", "dcCRU_OneAge1", "", Discount::Unitrust, "dcCRU_OneLn5",
     "dcCRU_OneLn7", "dCRU_OneSigma2", kNoCommutation},
    {sheets::CLU_One, "CLU_One", "dcCLU_OneAge1", "", Discount::Unitrust, "dcCLU_OneLn5",
     "dcCLU_OneLn7", "dCLU_OneSigma2", kNoCommutation},
    {sheets::PIF_One, "PIF_One", "dcPIF_OneAge1", "", Discount::PooledIncome, "dcPIF_OneLn3",
     "dcPIF_OneLn5", "dPIF_OneSigma2", kNoCommutation},
    {sheets::CRU_Two, "CRU_Two", "dcCRU_TwoAge1", "dcCRU_TwoAge2", Discount::Unitrust,
     "dcCRU_TwoLn5", "dcCRU_TwoLn7", "dCRU_TwoSigma2", kNoCommutation},
    {sheets::CLU_Two, "CLU_Two", "dcCLU_TwoAge1", "dcCLU_TwoAge2", Discount::Unitrust,
     "dcCLU_TwoLn5", "dcCLU_TwoLn7", "dCLU_TwoSigma2", kNoCommutation},
    {sheets::PIF_Two, "PIF_Two", "dcPIF_TwoAge1", "dcPIF_TwoAge2", Discount::PooledIncome,
     "dcPIF_TwoLn3", "dcPIF_TwoLn5", "dPIF_TwoSigma2", kNoCommutation},
};

const LifeTableBuilder* findLifeTableBuilder(int sheet) {
    for (const LifeTableBuilder& m : kLifeTableBuilders) {
        if (m.sheet == sheet) {
            return &m;
        }
    }
    return nullptr;
}

} // namespace

std::span<const int> builderSheets() {
    static const std::vector<int> sheets = [] {
        std::vector<int> built;
        for (const TrustSheet& facts : trustSheets()) {
            if (facts.builder) {
                built.push_back(facts.sheet);
            }
        }
        return built;
    }();
    return sheets;
}

std::string_view lifeTableChoiceCell(int sheet) {
    const TrustSheet* facts = trustSheet(sheet);
    return facts != nullptr && facts->builder ? facts->lifeTable : std::string_view{};
}

bool hasBuilder(int sheet) {
    const TrustSheet* facts = trustSheet(sheet);
    return facts != nullptr && facts->builder;
}

TrustValuation::TrustValuation(wb::Workbook& book, const FormulaCell& formulaCell)
    : m_book(book), m_formulaCell(formulaCell) {}

int TrustValuation::scratchFirstRow() const {
    return GetRow(m_book.DefinedName("dtTbl80CNSMT"));
}

// The number that the evaluation cell shows for a formula (and, when asked, its value with its
// kind). dFormula is then set back to "0" until the builder is done: while it holds a sum over
// the scratch area every later write there would recompute that sum.
double TrustValuation::evaluate(std::string_view formula, wb::CellValue* value) {
    const double number = EvaluateFormula(m_book, m_formulaCell, formula);
    if (value != nullptr) {
        *value = m_book.cellValue(m_formulaCell.sheet, m_formulaCell.row, m_formulaCell.col);
    }
    m_lastFormula = formula;
    m_book.DefinedName("dFormula", "0");
    return number;
}

void TrustValuation::store(std::string_view name, std::string_view formula, wb::CellValue* value) {
    m_book.DefinedName(name, wb::plainNumberText(evaluate(formula, value)));
}

// While dFormula holds a sum over the scratch area (as the last builder left it), every write
// there would recompute that sum; it holds "0" while a builder writes, and afterwards the last
// formula evaluated, or what it held before when nothing was evaluated.
void TrustValuation::parkEvaluationFormula() {
    std::string held = m_book.DefinedName("dFormula");
    if (held != "0") {
        m_book.DefinedName("dFormula", "0");
        m_lastFormula = std::move(held);
    }
}

void TrustValuation::restoreEvaluationFormula() {
    if (!m_lastFormula.empty()) {
        m_book.DefinedName("dFormula", m_lastFormula);
        m_lastFormula.clear();
    }
}

void TrustValuation::put(int row, int col, const std::string& formula) {
    m_book.FormulaSRC(kTrustTablesSheet, row, col, formula);
}

// Year n's survival columns of one life: in `col` the probability of death within n + 1
// years, in the next column within n years.
void TrustValuation::putSurvivalColumns(int row, int col, std::string_view age,
                                        const std::string& year) {
    put(row, col, survivalWithin(age, year + "+1"));
    put(row, col + 1, survivalWithin(age, year));
}

double TrustValuation::definitionNumber(std::string_view name) const {
    const std::string text = m_book.DefinedName(name);
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        throw ProgramError(RunTimeError::TypeMismatch, "Type mismatch: the definition of " +
                                                           std::string(name) + " is \"" + text +
                                                           "\", not a number");
    }
    return value;
}

// The columns are written from the last to the first: a scratch row's later columns read its
// earlier ones (G reads C to F, H and I read G), so a cell blanked after its readers has none
// left to recompute. The cells end the same in either order.
void TrustValuation::BlankTempFormulas(int firstRow, int firstCol, int lastRow, int lastCol) {
    for (int col = lastCol; col >= firstCol; --col) {
        for (int row = firstRow; row <= lastRow; ++row) {
            m_book.FormulaSRC(kTrustTablesSheet, row, col, "0");
        }
    }
}

namespace {

// The value of dLifeTable for the table a choice cell displays (compared exactly): "0" for
// 80CNSMT, "2" for 2000CM, "3" for 2010CM, and "1" (90CM) for any other text, as cases saved
// before the later tables read it.
std::string_view lifeTableSwitch(std::string_view shown) {
    if (shown == "80CNSMT") {
        return "0";
    }
    if (shown == "2000CM") {
        return "2";
    }
    if (shown == "2010CM") {
        return "3";
    }
    return "1";
}

} // namespace

// dLifeTable chooses the life table that dtTbl80CNSMT shows. Redefining it recomputes every
// formula that reads the life table, so an unchanged choice is left as it is.
void TrustValuation::setLifeTable(int sheet) {
    const std::string ref = m_book.DefinedName(lifeTableChoiceCell(sheet));
    const std::string_view choice =
        lifeTableSwitch(m_book.TextSRC(sheet, GetRow(ref), GetCol(ref)));
    if (m_book.DefinedName("dLifeTable") != choice) {
        m_book.DefinedName("dLifeTable", choice);
    }
}

void TrustValuation::runBuilder(int sheet, CommutationFlags& hRecalcNeeded) {
    if (!hasBuilder(sheet)) {
        return;
    }
    parkEvaluationFormula();
    if (const LifeTableBuilder* builder = findLifeTableBuilder(sheet)) {
        runLifeTableBuilder(*builder, hRecalcNeeded);
    } else if (sheet == sheets::GRA_Trm) {
        RecalcGRA_Trm();
    } else if (sheet == sheets::GRU_Trm) {
        RecalcGRU_Trm();
    } else if (sheet == sheets::PRT) {
        RecalcPRT();
    }
    restoreEvaluationFormula();
}

void TrustValuation::runLifeTableBuilder(const LifeTableBuilder& m,
                                         CommutationFlags& hRecalcNeeded) {
    setLifeTable(m.sheet);
    const std::string_view firstSum = trustSheet(m.sheet)->firstSum;
    const bool twoRates = !m.cell2.empty();
    m_book.DefinedName(firstSum, "0");
    if (twoRates) {
        m_book.DefinedName(m.secondSum, "0");
    }
    const int first = scratchFirstRow();
    const int last = first + kScratchYears - 1;

    for (int n = 0; n < kScratchYears; ++n) {
        const std::string year = std::to_string(n);
        const std::string row = std::to_string(first + n);
        const int r = first + n;
        putSurvivalColumns(r, 3, m.age1, year);
        if (m.age2.empty()) {
            put(r, 7, "C" + row + "-D" + row);
        } else {
            putSurvivalColumns(r, 5, m.age2, year);
            put(r, 7, "C" + row + "*E" + row + "-D" + row + "*F" + row);
        }
        put(r, 8, discounted(m.kind, m.cell1, year, row));
        if (twoRates) {
            put(r, 9, discounted(m.kind, m.cell2, year, row));
        }
    }

    store(firstSum, columnSum('H', first, last));
    if (twoRates) {
        store(m.secondSum, columnSum('I', first, last));
    }
    BlankTempFormulas(first, kScratchFirstCol, last, twoRates ? 9 : 8);

    if (m.commutation != kNoCommutation) {
        bool& flag = hRecalcNeeded[static_cast<std::size_t>(m.commutation)];
        if (flag && commutationValues(m.stem)) {
            flag = false;
        }
    }
}

// The grantor annuity trust: commutation sums at the age at the transfer and at the end of
// the term. Its survivor column C starts in the second scratch row, and only the rows written
// are summed, so a first row left by another builder (the grantor unitrust builder leaves its
// formulas) never adds to the sum.
void TrustValuation::RecalcGRA_Trm() {
    setLifeTable(sheets::GRA_Trm);
    m_book.DefinedName("dTempRate", "VALUE(dcGRA_TrmRate)/100");
    const int first = scratchFirstRow();
    const int last = first + kScratchYears - 1;

    const auto pass = [&](std::string_view ageCell, std::string_view sigma1,
                          std::string_view sigma2) {
        m_book.DefinedName("dTempAge", ageCell);
        m_book.DefinedName(sigma1, "0");
        m_book.DefinedName(sigma2, "0");
        for (int n = 0; n < kScratchYears; ++n) {
            const std::string year = std::to_string(n);
            put(first + n, 4, discountedDeaths("dTempAge+" + year, "dTempAge+" + year + "+1"));
        }
        for (int h = 1; h < kScratchYears; ++h) {
            put(first + h, 3, discountedSurvivors("dTempAge+" + std::to_string(h)));
        }
        store(sigma1, columnSum('C', first + 1, last));
        store(sigma2, columnSum('D', first, last));
        BlankTempFormulas(first, kScratchFirstCol, last, 8);
    };
    pass("dcGRA_TrmAge1", "dGRA_TrmInitAge_Sigma1", "dGRA_TrmInitAge_Sigma2");
    pass("dcGRA_TrmTermAge", "dGRA_TrmTermAge_Sigma1", "dGRA_TrmTermAge_Sigma2");
}

// The grantor unitrust: the unitrust sums at both rates, at the age at the transfer and at the
// end of the term. The second pass's formulas stay in the scratch area.
void TrustValuation::RecalcGRU_Trm() {
    setLifeTable(sheets::GRU_Trm);
    for (std::string_view name : {"dGRU_TrmInitAge_Sigma1", "dGRU_TrmInitAge_Sigma2",
                                  "dGRU_TrmTermAge_Sigma1", "dGRU_TrmTermAge_Sigma2"}) {
        m_book.DefinedName(name, "0");
    }
    const int first = scratchFirstRow();
    const int last = first + kScratchYears - 1;
    const auto pass = [&](std::string_view ageCell, std::string_view sigma1,
                          std::string_view sigma2) {
        for (int n = 0; n < kScratchYears; ++n) {
            const std::string year = std::to_string(n);
            const std::string row = std::to_string(first + n);
            const int r = first + n;
            putSurvivalColumns(r, 3, ageCell, year);
            put(r, 7, "C" + row + "-D" + row);
            put(r, 8, discounted(Discount::Unitrust, "dcGRU_TrmLowRate/100", year, row));
            put(r, 9, discounted(Discount::Unitrust, "dcGRU_TrmHighRate/100", year, row));
        }
        store(sigma1, columnSum('H', first, last));
        store(sigma2, columnSum('I', first, last));
    };
    BlankTempFormulas(first, kScratchFirstCol, last, 9);
    pass("dcGRU_TrmInitAge", "dGRU_TrmInitAge_Sigma1", "dGRU_TrmInitAge_Sigma2");
    BlankTempFormulas(first, kScratchFirstCol, last, 9);
    pass("dcGRU_TrmTermAge", "dGRU_TrmTermAge_Sigma1", "dGRU_TrmTermAge_Sigma2");
}

// The personal residence trust stores no sums: its own formulas read the life table of their
// valuation date. The switch follows the sheet, and the workbook is recalculated with it.
void TrustValuation::RecalcPRT() {
    setLifeTable(sheets::PRT);
    m_book.Recalc();
}

} // namespace dnmc
