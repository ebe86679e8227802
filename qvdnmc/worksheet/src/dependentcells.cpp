// Cells and objects that follow an edited input where the template's formulas cannot: the
// life-table choice, the family business deduction cells and the GRAT payment schedule.
#include "dnmc/case/casecontext.h"
#include "dnmc/case/gridguards.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/trustsheets.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/worksheet/entryrules.h"
#include "dnmc/worksheet/sheettables.h"
#include "dnmc/worksheet/worksheet.h"
#include "wbcore/dateserial.h"
#include "wbcore/error.h"
#include "wbview/f1book.h"

namespace dnmc {

using namespace worksheet;

namespace {

// The family business deduction was repealed for deaths from 2004 on.
constexpr int kLastFamilyBizYear = 2003;

// The GRAT sheet: the check box's cell G51 and the shaded source D50 of its schedule.
constexpr int kGratSheet = sheets::GRA_Trm;
constexpr int kGratBoxRow = 51, kGratBoxCol = 7;
constexpr int kGratShadeRow = 50, kGratShadeCol = 4;

// A cell named by a workbook name, on the sheet its definition names.
struct SheetCell {
    int sheet = 0;
    int row = 0;
    int col = 0;
};

SheetCell sheetCell(const wbview::F1Book& book, std::string_view name) {
    const std::string definition = book.DefinedName(name);
    return {SheetOfReference(book.workbook(), definition), GetRow(definition), GetCol(definition)};
}

// The year of a date entry; 0 when the entry is not a date.
int yearOf(std::string_view entry) {
    const auto serial = entryDate(entry);
    const auto date = serial ? wb::dateFromSerial(*serial) : std::nullopt;
    return date ? date->year : 0;
}

} // namespace

void Worksheet::EnableLifeTableChoice(const std::string& reference, const std::string& entry) {
    const TrustSheet* facts = trustSheet(m_book.Sheet());
    if (facts == nullptr || facts->lifeTableList.empty()) {
        return;
    }
    try {
        if (!sameCell(reference, m_book.DefinedName(facts->transferDate))) {
            return;
        }
        const auto date = entryDate(entry);
        const int id = m_book.ObjectId(facts->lifeTableList);
        if (date && id != 0) {
            m_book.ObjectVisible(id, isLifeTableChoiceDate(*date));
        }
    } catch (const wb::WorkbookError&) {
        // A name or object the template lacks: the object keeps its state.
    }
}

void Worksheet::SetFamilyBizRows(const std::string& reference, const std::string& entry) {
    const UpdateSwitchGuard links(m_book, wbview::kUpdateStored54, false);
    const UpdateSwitchGuard bulk(m_book, wbview::kUpdateBulkChange, false);
    const RepaintGuard quiet(m_book, false);
    auto& book = m_book.workbook();
    // Each step stands on its own: one that fails is skipped and the rest still run.
    const auto step = [](auto&& fn) {
        try {
            fn();
        } catch (const wb::WorkbookError&) {
        }
    };

    // The years of death: the edited one from the entry, the other spouse's from its cell.
    int yearH = 0;
    int yearW = 0;
    step([&] {
        const std::string defH = m_book.DefinedName("dcDeathDate_H");
        const std::string defW = m_book.DefinedName("dcDeathDate_W");
        const auto yearInCell = [&](std::string_view name) {
            const SheetCell c = sheetCell(m_book, name);
            return yearOf(book.EntrySRC(c.sheet, c.row, c.col));
        };
        if (sameCell(reference, defH)) {
            yearH = yearOf(entry);
            yearW = yearInCell("dcDeathDate_W");
        } else if (sameCell(reference, defW)) {
            yearW = yearOf(entry);
            yearH = yearInCell("dcDeathDate_H");
        }
    });

    // The fills of an input and of a computed amount, each from the sheet that holds its cell.
    wb::Pattern inputFill;
    wb::Pattern computedFill;
    step([&] {
        const SheetCell c = sheetCell(m_book, "dcGrossEst_H");
        inputFill = book.cellFormat(c.sheet, c.row, c.col).pattern();
    });
    step([&] {
        const SheetCell c = sheetCell(m_book, "dcTentativeTax_H");
        computedFill = book.cellFormat(c.sheet, c.row, c.col).pattern();
    });

    const auto decide = [&](std::string_view name, int year) {
        step([&] {
            const SheetCell c = sheetCell(m_book, name);
            const wb::CellFormat format = book.cellFormat(c.sheet, c.row, c.col);
            if (year <= kLastFamilyBizYear) {
                book.cellFormat(c.sheet, c.row, c.col,
                                format.withProtection({false, false}).withPattern(inputFill));
            } else {
                book.NumberSRC(c.sheet, c.row, c.col, 0);
                book.cellFormat(c.sheet, c.row, c.col,
                                format.withProtection({true, false}).withPattern(computedFill));
            }
        });
    };
    decide("dcFamilyBiz_H", yearH);
    decide("dcFamilyBiz_W", yearW);
}

void Worksheet::ShadeGratSchedule() {
    const UpdateSwitchGuard bulk(m_book, wbview::kUpdateBulkChange, false);
    const RepaintGuard quiet(m_book, false);
    auto& book = m_book.workbook();
    // The check box keeps its state in G51: ticked (a number other than 0, TRUE, or the text
    // TRUE of older cases) the schedule takes the shade of D50, else the plain fill of G51.
    const bool ticked = book.NumberSRC(kGratSheet, kGratBoxRow, kGratBoxCol) != 0 ||
                        book.TextSRC(kGratSheet, kGratBoxRow, kGratBoxCol) == "TRUE";
    const wb::Pattern fill =
        ticked ? book.cellFormat(kGratSheet, kGratShadeRow, kGratShadeCol).pattern()
               : book.cellFormat(kGratSheet, kGratBoxRow, kGratBoxCol).pattern();
    for (int row = kGratScheduleFirstRow; row <= kGratScheduleLastRow; ++row) {
        for (int col = kGratScheduleFirstCol; col <= kGratScheduleLastCol; ++col) {
            book.cellFormat(kGratSheet, row, col,
                            book.cellFormat(kGratSheet, row, col).withPattern(fill));
        }
    }
}

} // namespace dnmc
