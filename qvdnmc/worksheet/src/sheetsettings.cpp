// The main view's settings of every sheet, applied after each workbook load, and the view
// restores of sheets 7 and 29 after the dialogs that show them in a grid of their own.
#include "dnmc/case/casecontext.h"
#include "dnmc/case/gridguards.h"
#include "dnmc/case/programerror.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/standardview.h"
#include "dnmc/case/trustsheets.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/worksheet/entryrules.h"
#include "dnmc/worksheet/sheettables.h"
#include "dnmc/worksheet/worksheet.h"
#include "wbview/f1book.h"

namespace dnmc {

using namespace worksheet;

namespace {

constexpr const char* kSheetPropertiesLabel = "SetSheetProperties";
constexpr int kEstateSubSheet = sheets::EstateSub;
constexpr int kStateTaxSheet = sheets::MaxCredStTax;
constexpr int kMaritalSheet = sheets::EstateGraph;

std::string cellText(int row, int col) {
    return std::string(1, static_cast<char>('A' + col - 1)) + std::to_string(row);
}

} // namespace

void Worksheet::SetSheetProperties() {
    m_sheetPropertiesReported = false;
    const OnExit done([&] { m_sheetPropertiesReported.reset(); });
    for (const int sheet : configureOrder()) {
        if (sheet == kEstateSubSheet) {
            configureEstateSubSheet();
            continue;
        }
        if (sheet == kStateTaxSheet || sheet == kMaritalSheet) {
            // A failure abandons the rest of that sheet's routine; the run goes on.
            try {
                sheet == kStateTaxSheet ? applyStateDeathTaxSheet() : applyMaritalSheet();
            } catch (const wb::WorkbookError& error) {
                reportError(error, kSheetPropertiesLabel);
            }
            continue;
        }
        applySheetSettings(*sheetSettings(sheet), true);
        if (const TrustSheet* facts = trustSheet(sheet); facts && !facts->lifeTableList.empty()) {
            try {
                applyLifeTableList(*facts);
            } catch (const wb::WorkbookError& error) {
                reportError(error, kSheetPropertiesLabel);
            }
        }
    }
}

void Worksheet::SetMaritalSheet() {
    guarded("SetMaritalSheet", [&] { applyMaritalSheet(); });
}

void Worksheet::SetStateDeathTaxSheet() {
    guarded("SetStateDeathTaxSheet", [&] { applyStateDeathTaxSheet(); });
}

void Worksheet::applyMaritalSheet() {
    const SheetGuard sheet(m_book);
    const RepaintGuard repaint(m_book);
    const UpdateSwitchGuard bulk(m_book, wbview::kUpdateBulkChange);
    m_book.Sheet(kMaritalSheet);
    m_book.Repaint(false);
    m_book.UpdateSwitch(wbview::kUpdateBulkChange, false);
    applySheetSettings(*sheetSettings(kMaritalSheet), false);
}

void Worksheet::applyStateDeathTaxSheet() {
    const SheetGuard sheet(m_book);
    const RepaintGuard repaint(m_book);
    const UpdateSwitchGuard bulk(m_book, wbview::kUpdateBulkChange);
    m_book.Sheet(kStateTaxSheet);
    applySheetSettings(*sheetSettings(kStateTaxSheet), false);
}

void Worksheet::ApplySheetSettings(int sheet) {
    const SheetSettings* settings = sheetSettings(sheet);
    if (settings == nullptr) {
        throw ProgramError(RunTimeError::InvalidCall, "Invalid procedure call: sheet " +
                                                          std::to_string(sheet) +
                                                          " has no settings of the main view");
    }
    applySheetSettings(*settings, false);
}

// The settings of one sheet in the order the grid takes them: the standard view with the
// sheet's own limits in it, then its starting cell. With reportEachStep a failed setting is
// reported and the next one made; without, the first failure ends the sheet.
void Worksheet::applySheetSettings(const SheetSettings& s, bool reportEachStep) {
    const auto step = [&](const std::function<void()>& setting) {
        if (!reportEachStep) {
            setting();
            return;
        }
        try {
            setting();
        } catch (const wb::WorkbookError& error) {
            reportError(error, kSheetPropertiesLabel);
        }
    };
    auto& b = m_book;
    const auto maxRow = [&] {
        step([&] { b.MaxRow(s.maxRow == SheetSettings::kLastRow ? b.LastRow() : s.maxRow); });
    };
    const auto limits = [&] {
        if (!s.maxRowAfterFixed) {
            maxRow();
        }
        step([&] { b.MaxCol(s.maxCol); });
        step([&] { b.FixedCols(s.fixedCols); });
        if (s.fixedRow) {
            step([&] { b.FixedRow(*s.fixedRow); });
        }
        if (s.fixedRows) {
            step([&] { b.FixedRows(*s.fixedRows); });
        }
        if (s.maxRowAfterFixed) {
            maxRow();
        }
        for (const RowHeight& height : s.rowHeights) {
            step([&] { b.RowHeight(height.row, height.twips); });
        }
    };

    step([&] { b.Sheet(s.sheet); });
    ApplyStandardView(b,
                      {.gridlines = s.gridlines,
                       .stored58On = s.viewOption58,
                       .stored86 = s.viewOption86,
                       .stored110Off = s.viewOption110,
                       .hScrollMode = s.hScrollMode ? std::optional(2) : std::nullopt},
                      limits, step);
    if (s.selectCell) {
        step([&] { b.Selection(cellText(s.cellRow, s.cellCol)); });
    }
    step([&] {
        b.SetActiveCell(s.cellRow, s.cellCol);
        b.ShowActiveCell();
    });
    if (s.leftCol) {
        step([&] { b.LeftCol(*s.leftCol); });
    }
}

// The estate sub-screens' sheet gets only a few switches; its protection stays as it is.
void Worksheet::configureEstateSubSheet() {
    const auto step = [&](auto&& setting) {
        try {
            setting();
        } catch (const wb::WorkbookError& error) {
            reportError(error, kSheetPropertiesLabel);
        }
    };
    auto& b = m_book;
    step([&] { b.Sheet(kEstateSubSheet); });
    step([&] { b.ViewColor(wbview::kViewBackColor, kStandardBackColor); });
    step([&] { b.Call(wbview::kCallStored242, {15, 20, 1}); });
    step([&] { b.ViewOption(wbview::kViewStored59, false); });
    step([&] { b.ViewOption(wbview::kViewStored14, false); });
    step([&] { b.ViewOption(wbview::kViewStored15, false); });
    step([&] { b.HScrollMode(0); });
    step([&] { b.VScrollMode(0); });
}

// On the sheet just configured: its life-table choice is shown for a transfer in May or June
// 1999 and hidden otherwise, also for a date that is no date (text, an error value), which the
// sheet's own note speaks for. A missing name or object throws.
void Worksheet::applyLifeTableList(const TrustSheet& facts) {
    const std::string definition = m_book.DefinedName(facts.transferDate);
    const int row = GetRow(definition);
    const int col = GetCol(definition);
    // A date cell holds its serial, time of day included, which its entry would drop; a text
    // is read as a typed date.
    const wb::CellValue value = m_book.workbook().cellValue(m_book.Sheet(), row, col);
    const std::optional<double> date = value.kind() == wb::CellValue::Kind::Number
                                           ? std::optional(value.number())
                                           : entryDate(m_book.EntryRC(row, col));
    const int id = m_book.ObjectId(facts.lifeTableList);
    if (id == 0) {
        throw ProgramError(RunTimeError::NoSuchObject,
                           "The drawing object " + std::string(facts.lifeTableList) +
                               " is not on sheet " + m_book.SheetName(facts.sheet));
    }
    m_book.ObjectVisible(id, date && isLifeTableChoiceDate(*date));
}

} // namespace dnmc
