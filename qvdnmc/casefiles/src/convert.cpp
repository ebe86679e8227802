#include "dnmc/case/casecontext.h"
#include "dnmc/case/newcase.h"
#include "dnmc/case/programerror.h"
#include "dnmc/case/untitledcase.h"
#include "dnmc/casefiles/caserefresh.h"
#include "dnmc/casefiles/conversion.h"
#include "dnmc/casefiles/copypasses.h"
#include "uiservices/uiservices.h"
#include "wbcore/workbook.h"
#include "wbview/f1book.h"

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

} // namespace

void OlderCaseFailed(CaseContext& ctx, int version, OlderCaseStep step, const std::string& why) {
    ReadTemplateAsUntitled(ctx);
    ctx.FileRejected = true;
    ctx.ui.beep();
    const std::string what = step == OlderCaseStep::Convert
                                 ? "by an older version of Dunmarrow (data version " +
                                       std::to_string(version) + ") and could not be converted"
                                 : "by an earlier version of Dunmarrow (data version " +
                                       std::to_string(version) +
                                       ") and could not be brought up to date";
    ctx.ui.messageBox(
        {"This case was saved " + what + ": " + why + ".\r\rThe file has not been changed.",
         kAppTitle, ui::Buttons::OK, ui::Icon::Exclamation});
}

bool Convert(CaseContext& ctx, int& iSourceVer) {
    wbview::F1Book& book = ctx.F1Book1;
    std::vector<SkippedName> skipped;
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

        const auto notInOldCase = Convert_2(book.workbook(), F1Temp, true, iSourceVer);
        skipped.insert(skipped.end(), notInOldCase.begin(), notInOldCase.end());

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
        Convert_2(F1Temp, book.workbook(), false, iSourceVer);
        // The old case was valued before the boxes that choose a valuation method existed.
        KeepEarlierMethods(book.workbook());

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
        OlderCaseFailed(ctx, iSourceVer, OlderCaseStep::Convert, e.what());
        return false;
    }
    reportSkipped(ctx, iSourceVer, skipped);
    return true;
}

} // namespace dnmc
