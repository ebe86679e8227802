// The commutation values of the one-life annuity trusts and the two-life term factor.
#include "dnmc/case/workbooknames.h"
#include "dnmc/trusts/trustvaluation.h"
#include "formulatext.h"
#include "wbcore/cellvalue.h"
#include "wbcore/entry.h"
#include "wbcore/workbook.h"

#include <cmath>
#include <exception>
#include <string>

namespace dnmc {

using namespace formulatext;

bool TrustValuation::TrustHRecalc(std::string_view sTrust) {
    try {
        if (sTrust != "CLA_One" && sTrust != "CRA_One" && sTrust != "CLA_Two" &&
            sTrust != "CRA_Two") {
            return false;
        }
        parkEvaluationFormula();
        const bool computed = commutationValues(sTrust);
        restoreEvaluationFormula();
        return computed;
    } catch (const std::exception&) {
        return false;
    }
}

bool TrustValuation::commutationValues(std::string_view sTrust) {
    try {
        if (sTrust == "CLA_Two" || sTrust == "CRA_Two") {
            TwoLifeHRecalc(sTrust);
            return false;
        }
        if (sTrust != "CLA_One" && sTrust != "CRA_One") {
            return false;
        }
        const std::string stem(sTrust);
        m_book.DefinedName("dTempAge", "dc" + stem + "Age1");
        m_book.DefinedName("dTempRate", "VALUE(dc" + stem + "Rate)/100");
        m_book.DefinedName("dWholeYears", "dc" + stem + "WholeYrs");
        for (int k = 1; k <= 6; ++k) {
            m_book.DefinedName("d" + stem + "HSigma" + std::to_string(k), "0");
        }
        const int first = scratchFirstRow();
        const int last = first + kScratchYears - 1;

        // M(x), M(x+n) and M(x+n+1) in D, F and H; N(x+1), N(x+n+1) and N(x+n+2) in C, E and
        // G from the second row, their first row holding the builder's "0".
        for (int t = 0; t < kScratchYears; ++t) {
            const std::string age = "dTempAge+" + std::to_string(t);
            put(first + t, 4, discountedDeaths(age, age + "+1"));
            put(first + t, 6, discountedDeaths(age + "+dWholeYears", age + "+dWholeYears+1"));
            put(first + t, 8, discountedDeaths(age + "+dWholeYears+1", age + "+1+dWholeYears+1"));
        }
        for (int t = 1; t < kScratchYears; ++t) {
            const std::string age = "dTempAge+" + std::to_string(t);
            put(first + t, 3, discountedSurvivors(age));
            put(first + t, 5, discountedSurvivors(age + "+dWholeYears"));
            put(first + t, 7, discountedSurvivors(age + "+dWholeYears+1"));
        }
        for (int k = 1; k <= 6; ++k) {
            const char column = static_cast<char>('C' + k - 1);
            store("d" + stem + "HSigma" + std::to_string(k), columnSum(column, first, last));
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TrustValuation::TwoLifeHRecalc(std::string_view sTrust) {
    try {
        const std::string stem(sTrust);
        store("dJSI_Age1", "VALUE(dc" + stem + "Age1)");
        store("dJSI_Age2", "VALUE(dc" + stem + "Age2)");
        store("dJSI_Rate", "VALUE(dc" + stem + "Rate)");
        store("dJSI_Years", "dc" + stem + "WholeYrs");
        CalcJSIFactor();
        m_book.DefinedName("d" + stem + "HVal1", m_book.DefinedName("dJSI_Factor"));
        store("dJSI_Years", "dc" + stem + "WholeYrs+1");
        CalcJSIFactor();
        m_book.DefinedName("d" + stem + "HVal2", m_book.DefinedName("dJSI_Factor"));
    } catch (const std::exception&) {
        // The names after the failing step keep their previous values.
    }
}

// The term factor of an annuity payable for n years or until the later of two deaths, at the
// rate dJSI_Rate per cent, rounded to 4 decimals:
//   (1 - (v^n (1 - nqx nqy) + (1 + i/2) Sigma)) / i,  Sigma = sum of v^(t+1) G(t), t < n,
// with G(t) the probability that the later death falls in year t + 1.
//
// Two cases where that formula cannot be evaluated get the value the formula tends to:
// - a rate of 0, where it is 0/0: its limit, n (1 - nqx nqy) - Sigma/2 + sum of (t+1) G(t);
// - a life whose age lies past the table's end (l(age) = 0 divides by zero): the table holds
//   nobody of that age, so that life ends in the first year (dies within t + 1 years with
//   probability 1, within 0 years with probability 0).
void TrustValuation::CalcJSIFactor() {
    try {
        const double rate = definitionNumber("dJSI_Rate");
        if (!(rate > 0)) {
            m_book.DefinedName("dJSI_Factor", "1");
        }
        if (definitionNumber("dJSI_Years") + definitionNumber("dJSI_Age1") +
                definitionNumber("dJSI_Age2") >
            110) {
            m_book.DefinedName("dJSI_Factor", "1");
        }
        m_book.DefinedName("dJSI_Sigma", "0");
        const int years = static_cast<int>(std::nearbyint(definitionNumber("dJSI_Years")));

        // nqx and nqy; a division by zero says that the age lies past the table's end.
        const auto probabilityOfDeath = [&](std::string_view nQ, std::string_view age) {
            const std::string a(age);
            wb::CellValue value;
            store(nQ,
                  "(1-VLOOKUP(" + a + "+dJSI_Years,dtTbl80CNSMT,2)/VLOOKUP(" + a +
                      ",dtTbl80CNSMT,2))",
                  &value);
            const bool pastTheEnd = value.isError() && value.error() == wb::CellError::Div0;
            if (pastTheEnd) {
                m_book.DefinedName(nQ, years >= 1 ? "1" : "0");
            }
            return pastTheEnd;
        };
        const bool pastTheEnd1 = probabilityOfDeath("dJSI_nQx", "dJSI_Age1");
        const bool pastTheEnd2 = probabilityOfDeath("dJSI_nQy", "dJSI_Age2");

        const int first = scratchFirstRow();
        const int last = first + years - 1;
        const bool zeroRate = rate == 0;
        for (int t = 0; t < years; ++t) {
            const int r = first + t;
            const std::string year = std::to_string(t);
            const std::string row = std::to_string(r);
            const auto lifeColumns = [&](int col, std::string_view age, bool pastTheEnd) {
                if (pastTheEnd) {
                    put(r, col, "1");
                    put(r, col + 1, t == 0 ? "0" : "1");
                } else {
                    putSurvivalColumns(r, col, age, year);
                }
            };
            lifeColumns(3, "dJSI_Age1", pastTheEnd1);
            lifeColumns(5, "dJSI_Age2", pastTheEnd2);
            put(r, 7, "C" + row + "*E" + row + "-D" + row + "*F" + row);
            put(r, 8, discounted(Discount::Annuity, "dJSI_Rate", year, row));
            if (zeroRate) {
                put(r, 9, "(" + year + "+1)*H" + row);
            }
        }
        store("dJSI_Sigma", columnSum('H', first, last));
        if (!zeroRate) {
            store("dJSI_Factor",
                  "ROUND((1-((1/(1+dJSI_Rate/100))^dJSI_Years*(1-dJSI_nQx*dJSI_nQy)+((1+("
                  "dJSI_Rate/100)/2)*dJSI_Sigma)))/(dJSI_Rate/100),4)");
        } else {
            const std::string weighted = years > 0 ? "+" + columnSum('I', first, last) : "";
            store("dJSI_Factor",
                  "ROUND(dJSI_Years*(1-dJSI_nQx*dJSI_nQy)-dJSI_Sigma/2" + weighted + ",4)");
        }
        BlankTempFormulas(first, kScratchFirstCol, last, zeroRate ? 9 : 8);
    } catch (const std::exception&) {
        // dJSI_Factor keeps its preset or the previous factor, and the rows written stay.
    }
}

} // namespace dnmc
