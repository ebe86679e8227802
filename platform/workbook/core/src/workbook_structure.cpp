// Workbook::Impl: rows inserted into and deleted from a block of columns, with everything that
// follows the cells: formulas, names, validation rules, formats, row heights, drawing objects
// and their linked cells.
#include "wbcore/error.h"
#include "workbookimpl.h"

#include <limits>

namespace wb {

using namespace detail;

namespace {

// A place in twips as a drawing object keeps it: places past the largest one end there.
Twips objectPlace(std::int64_t twips) {
    return static_cast<Twips>(std::min<std::int64_t>(twips, std::numeric_limits<Twips>::max()));
}

} // namespace

RowShift Workbook::Impl::checkedShift(int sheet, int row1, int col1, int row2, int col2, int mode,
                                      bool insert) const {
    checkRange(sheet, row1, col1, row2, col2);
    if (mode != 3) {
        throw WorkbookError(ErrorNumber::BadArgument,
                            "Invalid mode " + std::to_string(mode) +
                                ": rows are moved with mode 3, the one mode offered");
    }
    return insert ? RowShift::insertRows(sheet, row1, row2 - row1 + 1, col1, col2)
                  : RowShift::deleteRows(sheet, row1, row2, col1, col2);
}

void Workbook::Impl::shiftRows(const RowShift& edit) {
    // Everything that follows the edit is worked out first and checked against what a file
    // holds (a formula, definition or rule whose references grow may pass the longest text);
    // only then does anything change, so a refused edit leaves the workbook as it was.
    std::vector<std::pair<NameId, NameDefinition>> movedNames;
    for (NameId id = 0; id < names.size(); ++id) {
        if (names[id].kind == NameDefinition::Kind::Undefined)
            continue;
        if (auto moved = adjustNameForRowShift(names[id], edit, *this)) {
            if (moved->text.size() > kMaxFormulaLength) {
                throw WorkbookError(ErrorNumber::BadFormula,
                                    "The definition of " + names[id].spelling + " would be " +
                                        std::to_string(moved->text.size()) +
                                        " characters long; a workbook holds definitions of up "
                                        "to " +
                                        std::to_string(kMaxFormulaLength));
            }
            moved->spelling = names[id].spelling;
            movedNames.emplace_back(id, std::move(*moved));
        }
    }
    // Every formula and validation rule of the workbook follows; the cells of the edited
    // block move (taken out first, put back after, so no cell overwrites one not yet moved).
    struct Following {
        int row;
        int col;
        int to; // 0 when the cell is deleted
        FormulaPtr formula;
        std::uint32_t format;
    };
    std::vector<std::vector<Following>> following(sheets.size());
    for (int s = 1; s <= sheetCount(); ++s) {
        sheets[static_cast<std::size_t>(s - 1)].cells.forEachCell(
            [&](int row, int col, const CellData& d) {
                if (d.isBlank())
                    return;
                const int to = edit.coversColumn(s, col) ? edit.movedRow(s, row, col) : row;
                FormulaPtr formula = d.formula;
                if (formula) {
                    if (FormulaPtr moved = adjustForRowShift(*formula, {s, row, col}, edit))
                        formula = std::move(moved);
                    // A formula reads longer when its references change, or when its cell
                    // moves with the cells it reads (A9 in row 10 is A10 in row 11).
                    if (to != 0 && (formula != d.formula || to != row) &&
                        formula->textBound() > kMaxFormulaLength)
                        checkWritable(*formula, {s, to, col},
                                      "The formula of " + cellRefText(to, col, false));
                }
                std::uint32_t format = d.format;
                if (to != 0 && format != 0 && !formats.at(format).validation().rule.empty())
                    format = ruleFollowing(format, {s, row, col}, edit, to);
                if (to != row || formula != d.formula || format != d.format)
                    following[static_cast<std::size_t>(s - 1)].push_back(
                        {row, col, to, std::move(formula), format});
            });
    }

    for (auto& [id, moved] : movedNames)
        names[id] = std::move(moved);
    for (int s = 1; s <= sheetCount(); ++s) {
        CellStore& cells = sheets[static_cast<std::size_t>(s - 1)].cells;
        std::vector<std::pair<Following*, CellData>> moving;
        for (Following& f : following[static_cast<std::size_t>(s - 1)]) {
            CellData& d = cells.get(f.row, f.col);
            d.formula = std::move(f.formula);
            d.format = f.format;
            if (f.to != f.row) {
                if (f.to != 0)
                    moving.emplace_back(&f, std::move(d));
                d = CellData{};
            }
        }
        for (auto& [f, data] : moving)
            cells.get(f->to, f->col) = std::move(data);
    }
    countStoredCells(); // cells pushed past the last row are gone

    SheetData& sheet = sheets[static_cast<std::size_t>(edit.sheet - 1)];
    const SheetLayout before = sheet.layout;
    if (edit.col1 == 1 && edit.col2 == kMaxCols) {
        SheetLayout layout;
        layout.setDefaultRowHeight(before.defaultRowHeight());
        layout.setDefaultColWidth(before.defaultColWidth());
        for (const auto& [col, width] : before.colWidths())
            layout.setColWidth(col, col, width);
        for (const auto& [row, height] : before.rowHeights()) {
            if (const int to = edit.movedRow(edit.sheet, row, 1); to != 0)
                layout.setRowHeight(to, to, height);
        }
        sheet.layout = std::move(layout);
    }
    moveObjects(edit, before);
    followLinkedCells(edit);

    // Every dependency is registered again from the new formulas and names.
    formulaCache.clear();
    trackAll();
    recalcAll();
    notify(WorkbookChange::What::Structure, edit.sheet);
}

// The format of a cell at `origin`, going to row `newRow`, whose validation rule follows the
// edit. The rule is text read from its own cell, so a moved cell's rule is written again from
// its new place. The same index when nothing changes (or the rule is no formula, as a tag).
std::uint32_t Workbook::Impl::ruleFollowing(std::uint32_t index, const Origin& origin,
                                            const RowShift& edit, int newRow) {
    return ruleMoved(index, origin, {origin.sheet, newRow, origin.col},
                     [&](const Formula& rule) { return adjustForRowShift(rule, origin, edit); });
}

std::uint32_t Workbook::Impl::ruleMoved(std::uint32_t index, const Origin& from, const Origin& to,
                                        const std::function<FormulaPtr(const Formula&)>& adjust) {
    const CellFormat format = formats.at(index);
    FormulaPtr rule;
    try {
        rule = parseFormula(withoutEquals(format.validation().rule), from, *this);
    } catch (const WorkbookError&) {
        return index;
    }
    FormulaPtr moved = adjust(*rule);
    if (!moved && from.row == to.row && from.col == to.col)
        return index;
    if (!moved)
        moved = rule;
    Validation validation = format.validation();
    validation.rule = moved->render(to, *this, false);
    if (validation.rule.size() > kMaxFormulaLength) {
        throw WorkbookError(ErrorNumber::BadFormula,
                            "The validation rule of " + cellRefText(to.row, to.col, false) +
                                " would be " + std::to_string(validation.rule.size()) +
                                " characters long; a workbook holds rules of up to " +
                                std::to_string(kMaxFormulaLength));
    }
    return formats.intern(format.withValidation(std::move(validation)));
}

// Objects over the moved columns go with the cell under their top-left corner (to the first
// row of the edit when that cell is deleted). `before` is the sheet's layout before the edit.
void Workbook::Impl::moveObjects(const RowShift& edit, const SheetLayout& before) {
    SheetData& sheet = sheets[static_cast<std::size_t>(edit.sheet - 1)];
    const std::int64_t left = before.colLeft(edit.col1);
    const std::int64_t right = before.colLeft(edit.col2 + 1);
    for (const DrawingObject& o : std::vector<DrawingObject>(sheet.objects.objects())) {
        if (o.position.left < left || o.position.left >= right)
            continue;
        const auto [row, offset] = before.rowAt(o.position.top);
        const int to = edit.movedRow(edit.sheet, row, edit.col1);
        if (to == row)
            continue;
        sheet.objects.object(o.id).position.top = objectPlace(
            to == 0 ? sheet.layout.rowTop(edit.row1) : sheet.layout.rowTop(to) + offset);
    }
}

} // namespace wb
