// Workbook::Impl: what a workbook file can hold. Every change that could take the workbook past
// a limit of the file format (DocumentLimits) is checked before it is made, so that every
// workbook the API lets a caller build can be saved.
#include "textcheck.h"
#include "wbcore/error.h"
#include "wbcore/workbookdocument.h"
#include "workbookimpl.h"

namespace wb {

using namespace detail;

static_assert(kMaxTextResult == DocumentLimits::maxText, "a formula's text fits a cell of a file");

void Workbook::Impl::checkText(std::string_view text, std::string_view what) const {
    if (text.size() > DocumentLimits::maxText) {
        throw WorkbookError(ErrorNumber::BadArgument,
                            std::string(what) + " is " + std::to_string(text.size()) +
                                " bytes long; a workbook holds texts of up to " +
                                std::to_string(DocumentLimits::maxText) + " bytes");
    }
    if (!textcheck::isValidUtf8(text)) {
        throw WorkbookError(ErrorNumber::BadArgument, std::string(what) + " is not UTF-8 text");
    }
}

void Workbook::Impl::checkRoomForCells(std::size_t more) const {
    if (storedCells + more > DocumentLimits::maxCells) {
        throw WorkbookError(ErrorNumber::BadArgument,
                            "The workbook would hold " + std::to_string(storedCells + more) +
                                " cells with content or a format; a workbook holds up to " +
                                std::to_string(DocumentLimits::maxCells));
    }
}

void Workbook::Impl::checkWritable(const Formula& formula, const Origin& at,
                                   std::string_view what) const {
    if (formula.textBound() <= kMaxFormulaLength)
        return; // short enough wherever it goes: the usual case, decided without rendering
    const std::size_t length = formula.render(at, *this, false).size();
    if (length > kMaxFormulaLength) {
        throw WorkbookError(ErrorNumber::BadFormula,
                            std::string(what) + " would be " + std::to_string(length) +
                                " characters long; a workbook holds formulas of up to " +
                                std::to_string(kMaxFormulaLength));
    }
}

void Workbook::Impl::checkFormulasWritable() const {
    for (int s = 1; s <= sheetCount(); ++s) {
        sheets[static_cast<std::size_t>(s - 1)].cells.forEachCell(
            [&](int row, int col, const CellData& d) {
                if (d.formula && d.formula->textBound() > kMaxFormulaLength)
                    checkWritable(*d.formula, {s, row, col},
                                  "The formula of " + cellRefText(row, col, false));
            });
    }
}

void Workbook::Impl::countStoredCells() {
    storedCells = 0;
    for (const SheetData& sheet : sheets) {
        sheet.cells.forEachCell(
            [&](int, int, const CellData& d) { storedCells += d.isBlank() ? 0 : 1; });
    }
}

} // namespace wb
