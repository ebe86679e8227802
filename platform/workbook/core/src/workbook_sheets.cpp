// Workbook::Impl: adding, removing and renaming sheets, and the settings of a sheet.
#include "textcheck.h"
#include "wbcore/error.h"
#include "wbcore/workbookdocument.h"
#include "workbookimpl.h"

#include <algorithm>
#include <utility>

namespace wb {

using namespace detail;

namespace {

// As many sheets as a file holds.
constexpr int kMaxSheetCount = static_cast<int>(DocumentLimits::maxSheets);

} // namespace

// Rules are tried in order and only the first broken one is reported. sheetIndex ignores ASCII
// case and the sheet's own index is excepted, so a sheet may be renamed to its current name or a
// change of case of it. At most 100 bytes of the name are quoted in the message.
void Workbook::Impl::checkSheetName(int sheet, std::string_view name) const {
    std::string why;
    if (name.empty() || name.size() > DocumentLimits::maxSheetName) {
        why = "a sheet name has 1 to 31 characters";
    } else if (!textcheck::isValidUtf8(name)) {
        why = "a sheet name is UTF-8 text";
    } else if (name.find_first_of(":\\/?*[]") != std::string_view::npos) {
        why = "a sheet name may not hold : \\ / ? * [ or ]";
    } else if (const int other = sheetIndex(name); other != 0 && other != sheet) {
        why = "sheet " + std::to_string(other) + " has that name";
    }
    if (!why.empty()) {
        throw WorkbookError(ErrorNumber::BadArgument, "Invalid sheet name \"" +
                                                          std::string(name.substr(0, 100)) +
                                                          "\": " + why);
    }
}

// Tries "Sheet<n>" from the new sheet count upward until no sheet has that name. Example: with
// sheets "Sheet1" and "Sheet3", "Sheet3" is taken, so the loop moves on to "Sheet4", which is
// free.
void Workbook::Impl::addSheet() {
    const int number = sheetCount() + 1;
    std::string name = "Sheet" + std::to_string(number);
    for (int k = number; sheetIndex(name) != 0; ++k)
        name = "Sheet" + std::to_string(k + 1);
    sheets.emplace_back(name);
}

void Workbook::Impl::setSheetCount(int count) {
    if (count < 1 || count > kMaxSheetCount) {
        throw WorkbookError(ErrorNumber::BadArgument,
                            "Invalid sheet count " + std::to_string(count) + ": 1 to " +
                                std::to_string(kMaxSheetCount) + " sheets");
    }
    // The count before growing decides whether growth is announced; when the sheets only grow, the
    // check below returns right after that notice.
    const int before = sheetCount();
    // Sheets come and go with their objects, and links by name may name another sheet.
    linkedObjectsStale = true;
    while (sheetCount() < count)
        addSheet();
    if (before < count)
        notify(WorkbookChange::What::Structure);
    if (sheetCount() == count)
        return;
    // Formulas on the sheets about to go drop their listeners first, so the tracker keeps no
    // dependency on a cell that no longer exists.
    for (int s = count + 1; s <= sheetCount(); ++s) {
        sheets[static_cast<std::size_t>(s - 1)].cells.forEachCell(
            [&](int row, int col, const CellData& d) {
                if (d.formula)
                    track(cellKey(s, row, col), *d.formula, {s, row, col}, false);
            });
    }
    // Cached formulas may name removed sheets, the current sheet may be one of them, and surviving
    // formulas that read them need new values. That is why the steps after the resize follow it.
    sheets.resize(static_cast<std::size_t>(count));
    countStoredCells();
    formulaCache.clear();
    current = std::min(current, count);
    recalcAll();
    notify(WorkbookChange::What::Structure);
}

void Workbook::Impl::renameSheet(int sheet, std::string_view name) {
    checkSheet(sheet);
    checkSheetName(sheet, name);
    {
        // A longer name lengthens every formula that names the sheet.
        std::string& current = sheets[static_cast<std::size_t>(sheet - 1)].name;
        // The new name is set only for the length check, because checkFormulasWritable sees
        // formula text with it; it is put back whether the check passes or throws, so a refused
        // name leaves the workbook unchanged.
        const std::string before = std::exchange(current, std::string(name));
        try {
            checkFormulasWritable();
        } catch (const WorkbookError&) {
            current = before;
            throw;
        }
        current = before;
    }
    // Linked cells are renamed while the sheet still carries its old name; the new name is only
    // stored after that.
    renameInLinkedCells(sheet, std::string(name));
    sheets[static_cast<std::size_t>(sheet - 1)].name = std::string(name);
    formulaCache.clear();
    notify(WorkbookChange::What::Structure, sheet);
}

// sheetAt comes before validation, and nothing is assigned until both pass, so a refused view
// leaves the old settings and sends no notice.
void Workbook::Impl::setSheetView(int sheet, SheetView view) {
    SheetData& data = sheetAt(sheet);
    // Settings the file could not hold are refused here, not when the case is saved.
    if (const auto broken = validateSheetView(view)) {
        throw WorkbookError(ErrorNumber::BadArgument, "Invalid view settings of sheet " +
                                                          std::to_string(sheet) + ": " + *broken);
    }
    data.view = std::move(view);
    notify(WorkbookChange::What::View, sheet);
}

} // namespace wb
