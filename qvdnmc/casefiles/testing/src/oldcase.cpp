/*
 * Builds old-layout cases for conversion tests and reshapes a current workbook to look as an
 * earlier build saved it. makeOldCase writes the two data-version names. Then, following the copy
 * plan for a version, it gives each planned name and each source cell a value derived from that
 * copy's place in the plan, so a test can tell where a converted value came from.
 * asSavedByAnEarlierBuild removes the method boxes, rewrites life-table formulas and names on the
 * trust sheets, and empties the life-table names. readTemplate loads the built template that the
 * tests and makeOldCase start from.
 */
#include "dnmc/casefiles/testing/oldcase.h"

#include "common/testing/programfolder.h"
#include "dnmc/case/trustsheets.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/casefiles/conversionmaps.h"
#include "wbcore/numberformat.h"
#include "wbcore/reftext.h"

#include <algorithm>
#include <regex>
#include <set>
#include <tuple>

namespace dnmc::testing {

double stateTableValue(int row, int column) {
    switch (column) {
    case 0:
        return row * 50000.0;
    case 1:
        return 0.01 * (row + 1) + 0.0025;
    default:
        return row * 1234.5;
    }
}

wb::Workbook makeOldCase(const wb::Workbook& templ, int version, const OldCaseOptions& options) {
    std::vector<std::string> sheetNames;
    // Only the first options.sheets sheets of the template are made; copies into later sheets are
    // skipped below.
    for (int s = 1; s <= options.sheets; ++s) {
        sheetNames.push_back(templ.SheetName(s));
    }
    wb::Workbook old(sheetNames);

    // Both version names take their template cells, and the values are written on sheet 1: the
    // major name gets the version number, the minor name 0.
    for (const char* name : {"dvDataVerMajor", "dvDataVerMinor"}) {
        const std::string cell = templ.DefinedName(name);
        old.DefinedName(name, cell);
        old.NumberSRC(1, GetRow(cell), GetCol(cell),
                      std::string(name) == "dvDataVerMajor" ? version : 0);
    }

    // A cell named by several copies is written only for the first, so a later copy cannot
    // overwrite it.
    std::set<std::tuple<int, int, int>> filled;
    // i counts every copy, names included, which makes each value distinct: the 4th copy, if a
    // number, holds 1000 + version + 1.0.
    int i = 0;
    for (const Copy& copy : copyPlan(version, true)) {
        ++i;
        if (copy.kind == CopyKind::Name) {
            const std::string name(copy.name->name);
            if (std::find(options.missingNames.begin(), options.missingNames.end(), name) ==
                options.missingNames.end()) {
                // A name not in missingNames is defined as a number text such as "3.125" for the
                // 3rd copy; names in the list stay undefined.
                old.DefinedName(name, std::to_string(i) + ".125");
            }
            continue;
        }
        const CellAddress& at = copy.from;
        if (at.sheet > options.sheets || !filled.insert({at.sheet, at.row, at.col}).second) {
            continue;
        }
        // A guarded cell holds a formula of its own, as the old worksheets computed it, unless
        // the case typed over it.
        const bool computed = copy.guarded && !options.typedOver;
        if (copy.kind == CopyKind::Number) {
            // For version 2000 and copy 10 this gives 3002.5.
            const double value = 1000 + version + i * 0.25;
            if (computed) {
                // The formula is just the number in general format, so the cell computes the same
                // value it would hold as a number.
                old.FormulaSRC(at.sheet, at.row, at.col, wb::formatGeneral(value));
            } else {
                old.NumberSRC(at.sheet, at.row, at.col, value);
            }
        } else {
            const std::string text = "Old entry " + std::to_string(i);
            if (computed) {
                // A text formula is the text wrapped in double quotes.
                old.FormulaSRC(at.sheet, at.row, at.col, "\"" + text + "\"");
            } else {
                old.TextSRC(at.sheet, at.row, at.col, text);
            }
        }
    }

    // An empty method leaves dStateDeathTaxMethod undefined.
    if (!options.method.empty()) {
        old.DefinedName("dStateDeathTaxMethod", options.method);
    }
    // The table fills columns 2 to 4 of the seventh sheet, starting at stateTableRow and running
    // for stateTableRows rows. With row 10 and 3 rows, it covers rows 10 to 12, and the name is
    // set to that range on that sheet.
    if (options.stateTableRows > 0) {
        const int first = options.stateTableRow;
        const int last = first + options.stateTableRows - 1;
        for (int r = first; r <= last; ++r) {
            for (int c = 0; c < 3; ++c) {
                old.NumberSRC(7, r, 2 + c, stateTableValue(r - first, c));
            }
        }
        old.DefinedName("dtStateDthTaxTbl", old.SheetName(7) + "!" +
                                                wb::cellRefText(first, 2, true) + ":" +
                                                wb::cellRefText(last, 4, true));
    }
    return old;
}

void asSavedByAnEarlierBuild(wb::Workbook& book) {
    // Each method box loses its drawing object, and its sheet loses the formulas in row 18,
    // columns 3 and 4.
    for (const MethodBox& box : methodBoxes()) {
        wb::ObjectList& objects = book.editObjects(box.sheet);
        objects.remove(objects.objectId(box.object));
        book.FormulaSRC(box.sheet, 18, 3, "");
        book.FormulaSRC(box.sheet, 18, 4, "");
    }
    // ownTable matches a reference into dtLifeTables by a column name; the rewrites below turn it
    // into column 2 of dtTbl80CNSMT.
    const std::regex ownTable(R"(dtLifeTables,dc\w+LifeTableCol\))");
    // The trailing .* takes the rest of the formula, so everything from this IF onward is replaced
    // by a choice rebuilt around the captured date name, which tests D14 between the two
    // thresholds.
    const std::regex choice(R"(IF\((dc\w+TDate)<36281,"80CNSMT".*)");
    // The note of a sheet with dates of birth (after the first payment's, where it has one);
    // the term unitrusts had none.
    const std::regex note(
        R"(^IF\((?:dc\w+1stPay<dc\w+TDate,"[^"]*",)?(?:OR\()?(dc\w+TDate)<dc\w+BDate\d.*)");
    // A note that only warned about the first payment, and is otherwise empty, is matched whole
    // and cleared below.
    const std::regex paymentNote(R"(^IF\(dc\w+1stPay<dc\w+TDate,"[^"]*",""\)$)");
    // Sheets 11 to 32 are rewritten, except sheet 28, which is given its own formulas after this
    // loop.
    for (int sheet = 11; sheet <= 32; ++sheet) {
        if (sheet == 28) {
            continue;
        }
        for (int r = 1; r <= book.LastRow(sheet); ++r) {
            for (int c = 1; c <= book.LastCol(sheet); ++c) {
                // Empty cells are skipped. Every other formula goes through all three rewrites and
                // is written back, even when no pattern matched.
                std::string f = book.FormulaSRC(sheet, r, c);
                if (f.empty()) {
                    continue;
                }
                f = std::regex_replace(f, ownTable, "dtTbl80CNSMT,2)");
                f = std::regex_replace(f, choice,
                                       R"(IF($1<36281,"80CNSMT",IF($1>36341,"90CM",)"
                                       R"(IF(D14=1,"80CNSMT","90CM"))))");
                f = std::regex_replace(f, note,
                                       R"(IF($1>39933,"Transfers after April 2009 need later )"
                                       R"(mortality tables than 90CM.",""))");
                if (std::regex_match(f, paymentNote)) {
                    f.clear();
                }
                book.FormulaSRC(sheet, r, c, f);
            }
        }
    }
    // Defined names that reference the life tables get the same table rewrite as the formulas.
    for (const std::string& name : book.definedNames()) {
        const std::string definition = book.DefinedName(name);
        if (definition.find("dtLifeTables,") != std::string::npos) {
            book.DefinedName(name, std::regex_replace(definition, ownTable, "dtTbl80CNSMT,2)"));
        }
    }
    // On sheet 28, rows 7 to 118 lose the formulas of columns 10, 13 and 14. From row 8 on, column
    // 2 picks column K or L by dLifeTable; row 8 gets IF(dLifeTable=0,K8,L8).
    for (int r = 7; r <= 118; ++r) {
        for (int c : {10, 13, 14}) {
            book.FormulaSRC(28, r, c, "");
        }
        if (r >= 8) {
            const std::string row = std::to_string(r);
            book.FormulaSRC(28, r, 2, "IF(dLifeTable=0,K" + row + ",L" + row + ")");
        }
    }
    // The names are given empty definitions last, after the rewrites above have replaced the
    // references to dtLifeTables.
    for (const std::string& name : book.definedNames()) {
        if (name == "dtLifeTables" || name.ends_with("LifeTableCol")) {
            book.DefinedName(name, "");
        }
    }
}

wb::Workbook readTemplate() {
    wb::Workbook book;
    // ReadFile reports the file type through fileType, which is not used here.
    int fileType = 0;
    book.ReadFile(common::testing::builtTemplatePath(), fileType);
    return book;
}

} // namespace dnmc::testing
