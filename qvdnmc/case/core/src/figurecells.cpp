#include "dnmc/case/figurecells.h"

#include "dnmc/case/entrytext.h"
#include "dnmc/case/programerror.h"
#include "dnmc/case/sheets.h"
#include "wbcore/entry.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

namespace dnmc {
namespace {

using namespace sheets;

constexpr int C = 3, D = 4, E = 5;
constexpr bool AtMost100 = true;
constexpr bool ByItsRule = false;
constexpr bool AnyNumber = false; // digitsOnly

// The trust sheets' rates (their rule, RateErr, takes above 0 and at most 100), the marital
// percentage of the marital screen (Percent2: any figure of two places) and the GST tax rate
// (its rule reads any number, "+40" and " 40" as 40, and takes at most the year's rate; as a
// refusal there puts the year's rate back over a rate typed before, only the per-cent sign is
// refused here).
constexpr PerCentCell kPerCentCells[] = {
    {{CRA_One, 44, D}, ByItsRule},
    {{CRA_Two, 48, D}, ByItsRule},
    {{CRA_Trm, 44, D}, ByItsRule},
    {{CRU_One, 46, D}, ByItsRule},
    {{CRU_One, 52, E}, ByItsRule},
    {{CRU_Two, 50, D}, ByItsRule},
    {{CRU_Two, 57, E}, ByItsRule},
    {{CRU_Trm, 46, D}, ByItsRule},
    {{CRU_Trm, 53, E}, ByItsRule},
    {{CLA_One, 44, D}, ByItsRule},
    {{CLA_Two, 48, D}, ByItsRule},
    {{CLA_Trm, 44, D}, ByItsRule},
    {{CLU_One, 46, D}, ByItsRule},
    {{CLU_One, 53, E}, ByItsRule},
    {{CLU_Two, 50, D}, ByItsRule},
    {{CLU_Two, 57, E}, ByItsRule},
    {{CLU_Trm, 46, D}, ByItsRule},
    {{CLU_Trm, 53, E}, ByItsRule},
    {{PIF_One, 47, E}, ByItsRule},
    {{PIF_Two, 51, E}, ByItsRule},
    {{GRA_Trm, 44, D}, ByItsRule},
    {{GRU_Trm, 46, D}, ByItsRule},
    {{GRU_Trm, 52, E}, ByItsRule},
    {{PRT, 44, D}, ByItsRule},
    {{RetLifeEstate, 44, D}, ByItsRule},
    {{AnnuPybl_Trm, 42, D}, ByItsRule},
    {{AnnuPybl_One, 44, D}, ByItsRule},
    {{EstateGraph, 134, E}, AtMost100},
    {{TotalGST, 5, C}, ByItsRule, AnyNumber},
};

// The chance that a beneficiary outlives an annuity trust and the largest probability of
// exhaustion allowed, the term trusts' remainder factor, the unitrusts' Table F factor, table
// payout rates and remainder factors, the pooled income funds' table rates and remainder
// factors, the retained life estate's factor.
constexpr CellAddress kFractionLines[] = {
    {CRA_One, 64, E},       {CRA_One, 68, E}, // lines 6, 7a
    {CRA_Two, 67, E},       {CRA_Two, 74, E}, // lines 8, 9a
    {CRA_Trm, 60, E},                         // line 6a
    {CRU_One, 54, E},       {CRU_One, 58, E}, {CRU_One, 60, E}, {CRU_One, 62, E}, {CRU_One, 64, E},
    {CRU_Two, 59, E},       {CRU_Two, 64, E}, {CRU_Two, 67, E}, {CRU_Two, 70, E}, {CRU_Two, 73, E},
    {CRU_Trm, 55, E},       {CRU_Trm, 60, E}, {CRU_Trm, 62, E}, {CRU_Trm, 65, E}, {CRU_Trm, 67, E},
    {CLA_One, 65, E},       {CLA_One, 69, E}, // lines 6a, 7a
    {CLA_Two, 70, E},       {CLA_Two, 74, E}, // lines 8, 9a
    {CLA_Trm, 60, E},                         // line 6a
    {CLU_One, 55, E},       {CLU_One, 60, E}, {CLU_One, 62, E}, {CLU_One, 65, E}, {CLU_One, 67, E},
    {CLU_Two, 59, E},       {CLU_Two, 64, E}, {CLU_Two, 67, E}, {CLU_Two, 70, E}, {CLU_Two, 73, E},
    {CLU_Trm, 55, E},       {CLU_Trm, 60, E}, {CLU_Trm, 62, E}, {CLU_Trm, 65, E}, {CLU_Trm, 67, E},
    {PIF_One, 50, E},       {PIF_One, 52, E}, {PIF_One, 55, E}, {PIF_One, 57, E}, // lines 3 to 6
    {PIF_Two, 54, E},       {PIF_Two, 56, E}, {PIF_Two, 59, E}, {PIF_Two, 61, E}, // lines 3 to 6
    {RetLifeEstate, 52, E},                                                       // line 2
};

const PerCentCell* perCentCell(const CellAddress& cell) {
    const auto it = std::ranges::find(kPerCentCells, cell, &PerCentCell::cell);
    return it == std::end(kPerCentCells) ? nullptr : &*it;
}

bool isFractionLine(const CellAddress& cell) {
    return std::ranges::find(kFractionLines, cell) != std::end(kFractionLines);
}

// The figure an entry stands for, as the workbook reads it; digits with a second point
// ("150.5.1") as the grid that takes them reads them, up to that point.
std::optional<double> figureOf(std::string_view entry) {
    const wb::ParsedEntry parsed = wb::parseEntry(entry);
    if (parsed.kind == wb::ParsedEntry::Kind::Number) {
        return parsed.number;
    }
    double value = 0;
    if (!entry.empty() && hasOnlyDigitsAndPoints(entry) &&
        std::from_chars(entry.data(), entry.data() + entry.size(), value).ec == std::errc()) {
        return value;
    }
    return std::nullopt;
}

} // namespace

std::span<const PerCentCell> perCentCells() {
    return kPerCentCells;
}

std::span<const CellAddress> fractionLines() {
    return kFractionLines;
}

FigureFault figureFault(std::string_view entry, const CellAddress& cell) {
    if (const PerCentCell* perCent = perCentCell(cell)) {
        if (entry.find('%') != std::string_view::npos) {
            return FigureFault::PerCentSign;
        }
        if (perCent->digitsOnly && !hasOnlyDigitsAndPoints(entry)) {
            return FigureFault::NotDigits;
        }
        const std::optional<double> figure = figureOf(entry);
        return perCent->atMost100 && figure && *figure > 100 ? FigureFault::AboveHundred
                                                             : FigureFault::None;
    }
    if (isFractionLine(cell)) {
        const std::optional<double> figure = figureOf(entry);
        return figure && (*figure < 0 || *figure > 1) ? FigureFault::NotFraction
                                                      : FigureFault::None;
    }
    return FigureFault::None;
}

std::string_view figureFaultMessage(FigureFault fault) {
    switch (fault) {
    case FigureFault::None:
    case FigureFault::NotDigits:
        return {};
    case FigureFault::PerCentSign:
        return "Please type the figure without the % sign: 6 for 6 per cent.";
    case FigureFault::AboveHundred:
        return "Please enter a percentage from 0 to 100.";
    case FigureFault::NotFraction:
        return "Please type a decimal fraction from 0 to 1: 0.05 for 5 per cent.";
    }
    throw ProgramError(RunTimeError::InvalidCall,
                       "unknown figure fault " + std::to_string(static_cast<int>(fault)));
}

} // namespace dnmc
