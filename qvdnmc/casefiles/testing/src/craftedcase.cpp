/*
 * Builds workbooks crowded with drawing objects for tests. templateWithObjects adds objects from a
 * caller's maker function to the first sheets of the template's document. templateWithLists
 * supplies a maker for list boxes, and addChartsFirst one for charts. Each builder first finds one
 * past the highest object id on any sheet, so the added objects take fresh, ascending ids that
 * clash with none already there. addObjectsFirst works on a live workbook rather than a document,
 * and puts its new objects ahead of the sheet's existing ones.
 */
#include "dnmc/casefiles/testing/craftedcase.h"

#include "dnmc/case/sheets.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/casefiles/testing/oldcase.h"

#include <algorithm>
#include <string>

namespace dnmc::testing {

wb::WorkbookDocument templateWithObjects(int sheets, int count,
                                         const std::function<wb::DrawingObject(int)>& make) {
    wb::WorkbookDocument document = readTemplate().toDocument();
    // Starts at 1, so a template with no objects numbers the new ones 1, 2, 3 and so on; with
    // objects up to id 40 the new ones start at 41.
    wb::ObjectId id = 1;
    for (const wb::SheetRecord& sheet : document.sheets) {
        for (const wb::DrawingObject& object : sheet.objects.objects())
            id = std::max(id, object.id + 1);
    }
    // Sheets beyond the document's count are skipped: asking for 5 sheets of a 3-sheet document
    // fills 3. Sheets are filled in order, each taking count ids in one run.
    for (int s = 0; s < std::min(sheets, static_cast<int>(document.sheets.size())); ++s) {
        for (int i = 0; i < count; ++i) {
            wb::DrawingObject object = make(i);
            object.id = id++;
            document.sheets[static_cast<std::size_t>(s)].objects.add(std::move(object));
        }
    }
    return document;
}

wb::WorkbookDocument templateWithLists(int sheets, int lists,
                                       const std::function<wb::ObjectPosition(int)>& place) {
    // The maker captures place by reference, which holds because templateWithObjects calls it only
    // before this returns. Every list gets the same three items and value 2; only the name and
    // position vary by index.
    return templateWithObjects(sheets, lists, [&](int i) {
        wb::DrawingObject list;
        list.name = "lstMade" + std::to_string(i);
        list.kind = wb::DrawingObject::Kind::ListBox;
        list.items = {"One", "Two", "Three"};
        list.value = 2;
        list.position = place(i);
        return list;
    });
}

void addObjectsFirst(wb::Workbook& book, int sheet, int count,
                     const std::function<wb::DrawingObject(int)>& make) {
    wb::ObjectId id = 1;
    // Sheets of a live workbook are numbered from 1, unlike the zero-based vector of a document.
    for (int s = 1; s <= book.SheetCount(); ++s) {
        for (const wb::DrawingObject& object : book.objects(s).objects())
            id = std::max(id, object.id + 1);
    }
    // One list set at once: adding ten thousand objects one by one costs seconds.
    wb::ObjectList objects;
    for (int i = 0; i < count; ++i) {
        wb::DrawingObject made = make(i);
        made.id = id++;
        objects.add(std::move(made));
    }
    // The existing objects are appended after the made ones, so the made objects come first in the
    // sheet's list. The whole list then replaces the sheet's at once.
    for (const wb::DrawingObject& object : book.objects(sheet).objects())
        objects.add(object);
    book.objects(sheet, std::move(objects));
}

void addChartsFirst(wb::Workbook& book, int count) {
    constexpr int sheet = sheets::EstateGraph;
    // Column 26 gets the numbers 1 to 100 and column 25 their labels; these are the ranges
    // $Z$1:$Z$100 and $Y$1:$Y$100 that every chart reads.
    for (int row = 1; row <= 100; ++row) {
        book.NumberSRC(sheet, row, 26, row);
        book.TextSRC(sheet, row, 25, "Heir " + std::to_string(row));
    }
    const std::string report = book.DefinedName("dcEstateDistribChart");
    const wb::SheetLayout& layout = book.sheetLayout(sheet);
    const auto left = static_cast<wb::Twips>(layout.colLeft(GetCol(report)));
    const auto top = static_cast<wb::Twips>(layout.rowTop(GetRow(report)));
    addObjectsFirst(book, sheet, count, [&](int i) {
        wb::DrawingObject chart;
        chart.kind = wb::DrawingObject::Kind::Chart;
        chart.name = "chtMade" + std::to_string(i);
        chart.caption = "Made";
        chart.chartValues = "$Z$1:$Z$100";
        chart.chartLabels = "$Y$1:$Y$100";
        // Charts tile a grid 100 across, stepping 30 twips right and 60 down from the named cell's
        // corner: chart 250 sits 1500 right of it (50 × 30) and 120 below it (2 × 60).
        chart.position = {left + 30 * (i % 100), top + 60 * (i / 100), 30, 60};
        return chart;
    });
}

} // namespace dnmc::testing
