#include "casefilesupport.h"
#include "common/trim.h"
#include "dnmc/case/casecontext.h"
#include "dnmc/case/newcase.h"
#include "dnmc/case/programerror.h"
#include "dnmc/case/trustsheets.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/casefiles/caserefresh.h"
#include "dnmc/casefiles/conversion.h"
#include "dnmc/casefiles/copypasses.h"
#include "dnmc/casefiles/upgradenotice.h"
#include "uiservices/uiservices.h"
#include "wbcore/numberformat.h"
#include "wbcore/workbook.h"
#include "wbview/f1book.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace dnmc {
namespace {

constexpr NameRow kMethodName{"dStateDeathTaxMethod", NameOrigin::Typed, "state death tax method"};
constexpr NameRow kTableName{"dtStateDthTaxTbl", NameOrigin::Typed, "state death tax table"};

SkippedName skippedName(const NameRow& row) {
    return {row.name, row.origin, row.holds, {}};
}

// The old case's state death tax method, read as every load reads it, which must be 0 to 3;
// nothing when the case does not define the name.
std::optional<int> readMethod(const wb::Workbook& oldCase) {
    const std::string text = oldCase.DefinedName(kMethodName.name);
    if (text.empty()) {
        return std::nullopt;
    }
    const int method = StateDeathTaxMethodOf(oldCase);
    if (method < 0 || method > 3) {
        throw ProgramError(RunTimeError::InvalidCall,
                           "its state death tax method (\"" + text + "\") is not 0, 1, 2 or 3");
    }
    return method;
}

std::string skippedLine(const SkippedName& name) {
    if (name.origin == NameOrigin::Typed) {
        return std::string(name.holds) + " (" + std::string(name.name) + ")";
    }
    std::string line = std::string(name.name) + " (a stored result";
    if (!name.sheet.empty()) {
        line += " of sheet " + std::string(name.sheet);
    }
    return line + ")";
}

// One message listing the names that were not carried, when the preparer typed one of them.
void reportSkipped(CaseContext& ctx, int version, const std::vector<SkippedName>& skipped) {
    bool typed = false;
    for (const auto& name : skipped) {
        typed = typed || name.origin == NameOrigin::Typed;
    }
    if (!typed) {
        return;
    }
    std::string text = "This case was converted from data version " + std::to_string(version) +
                       ", but it did not hold these entries, which keep the values of a new "
                       "case:\r";
    for (const auto& name : skipped) {
        text += "\r" + skippedLine(name);
    }
    text += "\r\rPlease check them before you save the case.";
    ctx.ui.messageBox({text, kAppTitle, ui::Buttons::OK, ui::Icon::Exclamation});
}

// The text cells left of a cell on its row, as the sheet shows them: the line's label
// ("Line 4 Annuity factor: (1 - remainder factor) / rate", "Age at the nearest birthday").
std::string lineLabel(const wb::Workbook& book, const CellAddress& at) {
    std::string label;
    for (int col = 1; col < at.col; ++col) {
        const wb::CellValue value = book.cellValue(at.sheet, at.row, col);
        if (value.isText() && !common::trimmed(value.text()).empty()) {
            label += (label.empty() ? "" : " ") + std::string(common::trimmed(value.text()));
        }
    }
    while (!label.empty() && label.back() == ':') {
        label.pop_back();
    }
    return label;
}

// From this size on a number's format would write digits that no double holds (it keeps 15
// significant ones), up to the 309 of the largest: such a number is shown as General shows it.
constexpr double kLargestWrittenOut = 1e15;

// A value as the cell at `at` of `book` shows a number (one of 1e15 or more as General does,
// so that a line of the message stays a line); a text in quotes, an error as its text ("#N/A")
// and an empty text as "nothing", so that the message never names a blank.
std::string shownAs(const wb::Workbook& book, const CellAddress& at, const wb::CellValue& value) {
    if (value.isError()) {
        return std::string(wb::errorText(value.error()));
    }
    if (!value.isNumber()) {
        return value.isText() && !value.text().empty() ? "\"" + value.text() + "\"" : "nothing";
    }
    const auto format = book.cellNumberFormat(at.sheet, at.row, at.col);
    if (!format || std::fabs(value.number()) >= kLargestWrittenOut) {
        return wb::formatGeneral(value.number());
    }
    return format->formatNumber(value.number());
}

// The trust sheets of the current layout, carried by the conversion of this data version, that
// the old case marked "Recalculation Needed!!": the copies carry no note, and the sums the
// sheet stored are stale all the same.
std::vector<int> markedTrustSheets(const wb::Workbook& oldCase, int version) {
    std::vector<int> marked;
    for (const SheetMap& map : conversionMaps()) {
        const TrustSheet* facts = trustSheet(map.sheet);
        if (version <= map.laterThan || facts == nullptr || !facts->builder ||
            map.sheet > oldCase.SheetCount()) {
            continue;
        }
        if (oldCase.TextSRC(map.sheet, kRecalcNoteRow, kRecalcNoteCol) == kRecalcNote) {
            marked.push_back(map.sheet);
        }
    }
    return marked;
}

// A cell of the old case as it held it, by the address the copies write it to.
struct OldCell {
    CellAddress to;
    wb::CellValue value;
    std::string entry;
};

// The cells that pass 1 of the conversion of this data version copies to the addresses
// `wanted` picks, as the old case held them: a copy carries a number as a number, so that text
// or an empty cell reads 0 once copied (12/30/1899 in a date cell), and only the old case tells
// what it held.
template <class Wanted>
std::vector<OldCell> oldCells(const wb::Workbook& oldCase, int version, const Wanted& wanted) {
    std::vector<OldCell> cells;
    for (const Copy& copy : copyPlan(version, true)) {
        const CellAddress& from = copy.from;
        if (copy.kind != CopyKind::Name && wanted(copy.to) && from.sheet <= oldCase.SheetCount()) {
            cells.push_back({copy.to, oldCase.cellValue(from.sheet, from.row, from.col),
                             oldCase.EntrySRC(from.sheet, from.row, from.col)});
        }
    }
    return cells;
}

// The trust sheets whose valuation date or first payment the old case held as no date, read
// where the converted case's names place those dates.
std::map<int, HeldDate> datesThatWereNoDates(const std::vector<OldCell>& old,
                                             const wb::Workbook& converted) {
    std::map<int, HeldDate> notDates;
    for (const TrustSheet& facts : trustSheets()) {
        for (const auto& [name, what] : {std::pair{facts.transferDate, kValuationDate},
                                         std::pair{facts.firstPayment, kFirstPaymentDate}}) {
            if (name.empty() || converted.DefinedName(name).empty()) {
                continue;
            }
            const auto [row, col] = NamedCell(converted, name);
            const auto it =
                std::ranges::find(old, CellAddress{facts.sheet, row, col}, &OldCell::to);
            if (it != old.end() && !DateOfValue(it->value)) {
                notDates.emplace(facts.sheet, HeldDate{std::string(what), it->entry});
                break;
            }
        }
    }
    return notDates;
}

// The guarded cells where the old case held a value of its own (pass 1's `typed`, as the old
// case held them) and the template's formula stayed (pass 2's `keptFormula`), with that value.
std::vector<TypedOverLine> typedOverLines(const std::vector<OldCell>& typed,
                                          const std::vector<CellAddress>& keptFormula) {
    std::vector<TypedOverLine> lines;
    for (const CellAddress& at : keptFormula) {
        if (const auto it = std::ranges::find(typed, at, &OldCell::to); it != typed.end()) {
            lines.push_back({at, it->value});
        }
    }
    return lines;
}

} // namespace

std::vector<FormulaKept> FormulasThatTookOver(const wb::Workbook& converted,
                                              const std::vector<TypedOverLine>& typedOver) {
    std::vector<FormulaKept> kept;
    for (const auto& [at, before] : typedOver) {
        const wb::CellValue after = converted.cellValue(at.sheet, at.row, at.col);
        kept.push_back({at.sheet, lineLabel(converted, at), shownAs(converted, at, before),
                        shownAs(converted, at, after)});
    }
    return kept;
}

void RefuseCase(CaseContext& ctx, const std::string& text) {
    ReplaceRefusedFile(ctx, 0);
    ctx.FileRejected = true;
    ctx.ui.beep();
    ctx.ui.messageBox({text + "\r\rThe file has not been changed.", kAppTitle, ui::Buttons::OK,
                       ui::Icon::Exclamation});
}

void OlderCaseFailed(CaseContext& ctx, int version, OlderCaseStep step, const std::string& why) {
    const std::string what = step == OlderCaseStep::Convert
                                 ? "by an older version of Dunmarrow (data version " +
                                       std::to_string(version) + ") and could not be converted"
                                 : "by an earlier version of Dunmarrow (data version " +
                                       std::to_string(version) +
                                       ") and could not be brought up to date";
    RefuseCase(ctx, "This case was saved " + what + ": " + why + ".");
}

bool Convert(CaseContext& ctx, int& iSourceVer, std::vector<TypedOverLine>* typedOver,
             TrustBasis* basis) {
    wbview::F1Book& book = ctx.F1Book1;
    std::vector<SkippedName> skipped;
    std::vector<CellAddress> typed;
    std::vector<CellAddress> keptFormula;
    try {
        // The scratch workbook lives for this conversion only; it has no view.
        wb::Workbook F1Temp;
        F1Temp.Call(wbview::kCallStored177);
        F1Temp.SheetCount(35);

        book.Repaint(false);
        const std::optional<int> method = readMethod(book.workbook());
        if (!method) {
            skipped.push_back(skippedName(kMethodName));
        }
        std::optional<StateTable> table;
        if (method == 1) {
            table = readStateTable(book.workbook());
            if (!table) {
                skipped.push_back(skippedName(kTableName));
            }
        }

        const std::vector<int> marked = markedTrustSheets(book.workbook(), iSourceVer);
        const std::vector<OldCell> oldTrust =
            oldCells(book.workbook(), iSourceVer,
                     [](const CellAddress& to) { return isTrustSheet(to.sheet); });
        const auto notInOldCase = Convert_2(book.workbook(), F1Temp, true, iSourceVer, &typed);
        skipped.insert(skipped.end(), notInOldCase.begin(), notInOldCase.end());
        const std::vector<OldCell> oldTyped =
            oldCells(book.workbook(), iSourceVer, [&typed](const CellAddress& to) {
                return std::ranges::find(typed, to) != typed.end();
            });

        // Reload the template as a new case through the main window's load routine.
        const std::string oldFile = ctx.CurrentFile;
        ctx.CurrentFile = ctx.TemplatePath;
        ctx.MainFormInitialised = true;
        book.MousePointer(wbview::kPointerHourglass);
        book.UpdateSwitch(wbview::kUpdateBulkChange, false);
        ctx.calls.Load();
        call(ctx.calls.SetSheetProperties);
        book.MousePointer(wbview::kPointerHourglass);
        book.UpdateSwitch(wbview::kUpdateBulkChange, false);
        ctx.CurrentFile = oldFile;
        book.Protection(false);

        // Names the old case lacks are not in the scratch workbook either: the template keeps
        // its own, as reported by pass 1.
        Convert_2(F1Temp, book.workbook(), false, iSourceVer, &keptFormula);
        // The old case was valued before the boxes that choose a valuation method existed.
        KeepEarlierMethods(book.workbook());
        for (const int sheet : marked) {
            book.workbook().TextSRC(sheet, kRecalcNoteRow, kRecalcNoteCol, kRecalcNote);
        }
        if (typedOver != nullptr) {
            *typedOver = typedOverLines(oldTyped, keptFormula);
        }
        if (basis != nullptr) {
            basis->marked = marked;
            basis->notDates = datesThatWereNoDates(oldTrust, book.workbook());
        }

        if (method) {
            ctx.StateDeathTaxMethod = *method;
            book.DefinedName(kMethodName.name, std::to_string(*method));
        }
        if (table) {
            book.Repaint(false);
            if (const auto current = namedRange(book.workbook(), kTableName.name)) {
                book.Sheet(current->sheet);
            }
            book.Protection(false);
            book.MaxRow(100);
            ctx.StateTableLastRow = restoreStateTable(book.workbook(), *table);
        }
        ctx.DirtyFlag = true;
    } catch (const wb::WorkbookError& e) {
        OlderCaseFailed(ctx, iSourceVer, OlderCaseStep::Convert, e.description());
        return false;
    } catch (const std::exception& e) {
        OlderCaseFailed(ctx, iSourceVer, OlderCaseStep::Convert, PlainReason(e));
        return false;
    }
    reportSkipped(ctx, iSourceVer, skipped);
    return true;
}

} // namespace dnmc
