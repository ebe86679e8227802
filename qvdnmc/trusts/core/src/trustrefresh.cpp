#include "dnmc/trusts/trustrefresh.h"

#include "dnmc/case/casecontext.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/trusts/fullmonths.h"
#include "dnmc/trusts/trustinputs.h"
#include "dnmc/trusts/trustvaluation.h"
#include "wbcore/workbook.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace dnmc {
namespace {

constexpr int kTrustSheets[] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                21, 22, 23, 24, 25, 26, 27, 30, 31, 32};

// The payment schedule of sheet 25 takes its shading from the check box below it
// (ShadeGratSchedule), not from the template.
struct Region {
    int sheet, row1, col1, row2, col2;
    bool contains(int s, int r, int c) const {
        return s == sheet && r >= row1 && r <= row2 && c >= col1 && c <= col2;
    }
};
constexpr Region kShadedSchedule{25, 52, 2, 61, 5};

// The residence trust's builder stores no sums: its values follow its table at once.
constexpr int kResidenceTrust = 27;

// The scratch area of sheet 28: what Recalc Trust left there stays.
Region scratchArea(const wb::Workbook& templ) {
    const int first = GetRow(templ.DefinedName("dtTbl80CNSMT"));
    return {kTrustTablesSheet, first, kScratchFirstCol, first + kScratchYears - 1, kScratchLastCol};
}

// The cells of a sheet that either workbook holds (content or a format), in the order of a
// walk down each column: elsewhere both are empty and unformatted, and nothing is to be done.
// The walk costs what the sheets hold, however far out a cell of the case lies.
std::vector<std::pair<int, int>> cellsOfEither(const wb::Workbook& book, const wb::Workbook& templ,
                                               int sheet) {
    std::set<std::pair<int, int>> cells;
    const auto add = [&cells](int row, int col) { cells.insert({col, row}); };
    book.forEachUsedCell(sheet, add);
    templ.forEachUsedCell(sheet, add);
    std::vector<std::pair<int, int>> rowCol;
    rowCol.reserve(cells.size());
    for (const auto& [col, row] : cells) {
        rowCol.emplace_back(row, col);
    }
    return rowCol;
}

// A cell's content as the template holds it, written into the case.
void copyContent(const wb::Workbook& from, wb::Workbook& to, int s, int r, int c) {
    const std::string formula = from.FormulaSRC(s, r, c);
    if (!formula.empty()) {
        if (to.FormulaSRC(s, r, c) != formula) {
            to.FormulaSRC(s, r, c, formula);
        }
        return;
    }
    const wb::CellValue value = from.cellValue(s, r, c);
    if (to.FormulaSRC(s, r, c).empty() && to.cellValue(s, r, c) == value) {
        return;
    }
    switch (value.kind()) {
    case wb::CellValue::Kind::Number:
        to.NumberSRC(s, r, c, value.number());
        break;
    case wb::CellValue::Kind::Text:
        to.TextSRC(s, r, c, value.text());
        break;
    default:
        to.FormulaSRC(s, r, c, "");
        break;
    }
}

// The cells whose value a drawing object of the template's sheet keeps (a list's chosen item).
std::set<std::pair<int, int>> linkedCells(const wb::Workbook& templ, int sheet) {
    std::set<std::pair<int, int>> cells;
    for (const wb::DrawingObject& object : templ.objects(sheet).objects()) {
        int s = 0, r = 0, c = 0;
        if (templ.linkedCell(object.id, s, r, c) && s == sheet) {
            cells.insert({r, c});
        }
    }
    return cells;
}

bool isName(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
               ch == '_';
    });
}

// The names of the default formulas that the yellow cells of the trust sheets hold ("=dc_do..."):
// the template's definitions are the formulas those cells compute.
std::set<std::string> defaultFormulaNames(const wb::Workbook& templ) {
    std::set<std::string> names;
    for (int sheet : kTrustSheets) {
        templ.forEachUsedCell(sheet, [&](int r, int c) {
            const std::string formula = templ.FormulaSRC(sheet, r, c);
            if (!templ.cellFormat(sheet, r, c).protection().locked && isName(formula)) {
                names.insert(formula);
            }
        });
    }
    return names;
}

// Whether a locked cell of the case keeps its content: the choice of a list or box (`linked`)
// whenever the case holds one, and a number the case holds (a value kept from older cases)
// where the template has a number or nothing. The template's content fills a cell the case
// has nothing in.
bool keepsItsOwn(const wb::Workbook& book, const wb::Workbook& templ, int sheet, int r, int c,
                 bool linked) {
    if (!book.FormulaSRC(sheet, r, c).empty()) {
        return linked;
    }
    const wb::CellValue held = book.cellValue(sheet, r, c);
    if (linked) {
        return !held.isEmpty();
    }
    const wb::CellValue given = templ.cellValue(sheet, r, c);
    const bool templateConstant = templ.FormulaSRC(sheet, r, c).empty();
    return held.isNumber() && templateConstant && (given.isNumber() || given.isEmpty());
}

void refreshTrustSheet(wb::Workbook& book, const wb::Workbook& templ, int sheet) {
    const auto linked = linkedCells(templ, sheet);
    for (const auto& [r, c] : cellsOfEither(book, templ, sheet)) {
        const wb::CellFormat& format = templ.cellFormat(sheet, r, c);
        const wb::CellFormat heldFormat = book.cellFormat(sheet, r, c);
        if (!format.protection().locked) {
            // An input or a default that may be typed over: the preparer's content and the
            // font that marks a typed-over default stay.
            if (!(heldFormat == format.withFont(heldFormat.font()))) {
                book.cellFormat(sheet, r, c, format.withFont(heldFormat.font()));
            }
            continue;
        }
        if (kShadedSchedule.contains(sheet, r, c)) {
            if (!(heldFormat == format.withPattern(heldFormat.pattern()))) {
                book.cellFormat(sheet, r, c, format.withPattern(heldFormat.pattern()));
            }
        } else if (!(heldFormat == format)) {
            book.cellFormat(sheet, r, c, format);
        }
        const bool note = r == kRecalcNoteRow && c == kRecalcNoteCol;
        if (!note && !keepsItsOwn(book, templ, sheet, r, c, linked.contains({r, c}))) {
            copyContent(templ, book, sheet, r, c);
        }
    }
    book.sheetLayout(sheet, templ.sheetLayout(sheet));
    for (const wb::DrawingObject& object : templ.objects(sheet).objects()) {
        if (book.objects(sheet).objectId(object.name) == 0) {
            wb::DrawingObject added = object;
            added.id = 0;
            book.addObject(sheet, std::move(added));
        }
    }
}

void refreshLifeTables(wb::Workbook& book, const wb::Workbook& templ) {
    const int sheet = kTrustTablesSheet;
    const Region scratch = scratchArea(templ);
    for (const auto& [r, c] : cellsOfEither(book, templ, sheet)) {
        if (scratch.contains(sheet, r, c)) {
            continue;
        }
        copyContent(templ, book, sheet, r, c);
        if (!(book.cellFormat(sheet, r, c) == templ.cellFormat(sheet, r, c))) {
            book.cellFormat(sheet, r, c, templ.cellFormat(sheet, r, c));
        }
    }
}

// The names the refreshed sheets read from the template: every name of a range or cell on
// them, the default formulas of their yellow cells, and whatever the case lacks. Values the
// program stores (sums, switches, month counts) stay the case's.
void refreshNames(wb::Workbook& book, const wb::Workbook& templ) {
    const std::set<std::string> defaultFormulas = defaultFormulaNames(templ);
    std::set<int> refreshed(std::begin(kTrustSheets), std::end(kTrustSheets));
    refreshed.insert(kTrustTablesSheet);
    for (const std::string& name : templ.definedNames()) {
        const std::string definition = templ.DefinedName(name);
        const std::string held = book.DefinedName(name);
        const bool onRefreshedSheet = refreshed.contains(SheetOfReference(templ, definition));
        if (held != definition &&
            (held.empty() || onRefreshedSheet || defaultFormulas.contains(name))) {
            book.DefinedName(name, definition);
        }
    }
}

std::string cellText(const wb::Workbook& book, int sheet, std::string_view name) {
    const std::string ref = book.DefinedName(name);
    return ref.empty() ? std::string() : book.TextSRC(sheet, GetRow(ref), GetCol(ref));
}

double cellNumber(const wb::Workbook& book, int sheet, const char* name) {
    const std::string ref = book.DefinedName(name);
    return book.NumberSRC(sheet, GetRow(ref), GetCol(ref));
}

} // namespace

bool needsTrustRefresh(const wb::Workbook& book) noexcept {
    try {
        if (book.DefinedName("dvDataVerMajor").empty() ||
            !book.DefinedName("dtLifeTables").empty() || book.SheetCount() < kTrustTablesSheet) {
            return false;
        }
        const auto [row, col] = NamedCell(book, "dvDataVerMajor");
        return book.NumberSRC(1, row, col) == kVersionMajor;
    } catch (const std::exception&) {
        return false; // a version cell the case does not spell as a cell: no case of ours
    }
}

std::vector<int> RefreshTrustSheets(wb::Workbook& book, const wb::Workbook& templ) {
    std::map<int, std::string> tableBefore;
    for (int sheet : builderSheets()) {
        tableBefore[sheet] = cellText(book, sheet, lifeTableChoiceCell(sheet));
    }

    // The life tables and the names first, so that the sheets' new formulas find them.
    refreshLifeTables(book, templ);
    refreshNames(book, templ);
    for (int sheet : kTrustSheets) {
        refreshTrustSheet(book, templ, sheet);
    }

    std::set<int> marked;
    for (int sheet : builderSheets()) {
        if (sheet != kResidenceTrust &&
            cellText(book, sheet, lifeTableChoiceCell(sheet)) != tableBefore[sheet]) {
            marked.insert(sheet);
        }
    }
    for (int sheet : kTrustSheets) {
        const std::optional<TrustTracking> tracking = trustTracking(sheet);
        if (!tracking || tracking->months == nullptr) {
            continue;
        }
        const std::string months =
            std::to_string(FullMonthsElapsed(cellNumber(book, sheet, tracking->transDate),
                                             cellNumber(book, sheet, tracking->firstPay)));
        if (book.DefinedName(tracking->months) != months) {
            book.DefinedName(tracking->months, months);
            if (hasBuilder(sheet)) {
                marked.insert(sheet);
            }
        }
    }
    for (int sheet : marked) {
        book.TextSRC(sheet, kRecalcNoteRow, kRecalcNoteCol, kRecalcNote);
    }
    return {marked.begin(), marked.end()};
}

std::vector<int> MarkTrustSheetsForRecalc(wb::Workbook& book) {
    std::vector<int> marked;
    for (int sheet : builderSheets()) {
        if (sheet != kResidenceTrust && sheet <= book.SheetCount()) {
            book.TextSRC(sheet, kRecalcNoteRow, kRecalcNoteCol, kRecalcNote);
            marked.push_back(sheet);
        }
    }
    return marked;
}

} // namespace dnmc
