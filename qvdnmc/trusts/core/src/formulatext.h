// The formula texts that the trust builders write into the scratch area and evaluate. They
// are the workbook's own formulas, so every number in them is plain decimal digits without a
// blank or a sign; ages are looked up in dtTbl80CNSMT with VLOOKUP's approximate match.
#pragma once

#include <string>
#include <string_view>

namespace dnmc::formulatext {

/// How a life-table builder discounts the probability of death in year n + 1.
enum class Discount {
    /// By the interest rate of a rate cell in per cent: (1/(1+(rate/100)))^(n+1).
    Annuity,
    /// By the unitrust payout of a line cell holding a fraction: (1-line)^(n+1).
    Unitrust,
    /// By the yield of a pooled income fund's line cell holding a fraction: (1/(1+line))^(n+1).
    PooledIncome,
};

/// The probability, to 10 decimals, that the person aged `age` (a name or a formula) dies
/// within `years` years (a formula text such as "12+1"):
/// ROUND((1-VLOOKUP(age+years,dtTbl80CNSMT,2)/VLOOKUP(age,dtTbl80CNSMT,2)),10).
inline std::string survivalWithin(std::string_view age, std::string_view years) {
    std::string text;
    text.reserve(80 + 2 * age.size());
    text.append("ROUND((1-VLOOKUP(").append(age).append("+").append(years);
    text.append(",dtTbl80CNSMT,2)/VLOOKUP(").append(age).append(",dtTbl80CNSMT,2)),10)");
    return text;
}

/// Column G of `row` discounted for year `year`, to 10 decimals; `cell` is the rate or line
/// cell (or a formula of it) that the kind reads.
inline std::string discounted(Discount kind, std::string_view cell, std::string_view year,
                              std::string_view row) {
    std::string text;
    text.reserve(64 + cell.size());
    switch (kind) {
    case Discount::Annuity:
        text.append("ROUND((1/(1+(").append(cell).append("/100)))^(");
        break;
    case Discount::Unitrust:
        text.append("ROUND((1-").append(cell).append(")^(");
        break;
    case Discount::PooledIncome:
        text.append("ROUND((1/(1+").append(cell).append("))^(");
        break;
    }
    text.append(year).append("+1)*G").append(row).append(",10)");
    return text;
}

/// The deaths of the life table between the ages `age` and `ageNext`, discounted at dTempRate
/// over `ageNext` years (a term of M(x)):
/// (1/(1+dTempRate)^(ageNext)*(VLOOKUP(age,dtTbl80CNSMT,2)-VLOOKUP(ageNext,dtTbl80CNSMT,2))).
inline std::string discountedDeaths(std::string_view age, std::string_view ageNext) {
    std::string text;
    text.reserve(96 + age.size() + 2 * ageNext.size());
    text.append("(1/(1+dTempRate)^(").append(ageNext).append(")*(VLOOKUP(").append(age);
    text.append(",dtTbl80CNSMT,2)-VLOOKUP(").append(ageNext).append(",dtTbl80CNSMT,2)))");
    return text;
}

/// The survivors of the life table at the age `age`, discounted at dTempRate over `age` years
/// (a term of N(x)): (1/(1+dTempRate)^(age)*VLOOKUP(age,dtTbl80CNSMT,2)).
inline std::string discountedSurvivors(std::string_view age) {
    std::string text;
    text.reserve(64 + 2 * age.size());
    text.append("(1/(1+dTempRate)^(").append(age).append(")*VLOOKUP(").append(age);
    text.append(",dtTbl80CNSMT,2))");
    return text;
}

/// The sum of a column of the scratch area: SUM(TrustTables!$H$8:$H$118).
inline std::string columnSum(char column, int firstRow, int lastRow) {
    const std::string col(1, column);
    return "SUM(TrustTables!$" + col + "$" + std::to_string(firstRow) + ":$" + col + "$" +
           std::to_string(lastRow) + ")";
}

} // namespace dnmc::formulatext
