// Compilation of the template source: a Workbook holding everything the source says, with the
// values a full recalculation gives; the workbook writes it as DNMC.BDF.
#include "templatesource/compiler.h"

#include <algorithm>

namespace templatesource {
namespace {

constexpr wb::Color kYellow = 0x0000FFFF; // &H0000FFFF, the fill of overridable inputs

wb::CellFormat cellFormat(const Cell& cell) {
    wb::CellFormat format;
    if (!cell.numberFormat.empty()) {
        format = format.withNumberFormat(cell.numberFormat);
    }
    if (cell.bold) {
        wb::Font font;
        font.bold = true;
        format = format.withFont(font);
    }
    if (cell.isYellow()) {
        format = format.withPattern({1, kYellow, 0xFFFFFF});
    } else if (cell.fill) {
        format = format.withPattern({1, *cell.fill, 0xFFFFFF});
    }
    format = format.withProtection({!cell.unlocked, false});
    if (!cell.validationTag.empty()) {
        format = format.withValidation({effectiveValidationRule(cell), cell.validationTag});
    }
    return format;
}

/// Left, top, width and height in twips of a range, from the sheet's sizes.
wb::ObjectPosition position(const wb::SheetLayout& layout, const CellRange& range) {
    wb::ObjectPosition p;
    for (int c = 1; c < range.first.col; ++c) {
        p.left += layout.colWidth(c);
    }
    for (int r = 1; r < range.first.row; ++r) {
        p.top += layout.rowHeight(r);
    }
    for (int c = range.first.col; c <= range.last.col; ++c) {
        p.width += layout.colWidth(c);
    }
    for (int r = range.first.row; r <= range.last.row; ++r) {
        p.height += layout.rowHeight(r);
    }
    return p;
}

wb::DrawingObject::Kind objectKind(const std::string& kind) {
    if (kind == "list") {
        return wb::DrawingObject::Kind::ListBox;
    }
    if (kind == "checkbox") {
        return wb::DrawingObject::Kind::CheckBox;
    }
    if (kind == "chart") {
        return wb::DrawingObject::Kind::Chart;
    }
    return wb::DrawingObject::Kind::Button;
}

/// The sheet's view settings as the source gives them; `lastRow` is the sheet's last row with
/// a cell of the source.
wb::SheetView sheetView(const ViewSettings& v, int lastRow) {
    wb::SheetView view;
    view.protection = true;
    if (!v.present) {
        return view;
    }
    view.maxRow = v.maxRowIsLastRow ? std::max(lastRow, 1) : v.maxRow;
    if (v.maxCol) {
        view.maxCol = v.maxCol;
    }
    view.fixedCols = v.fixedCols;
    if (v.fixedRow) {
        view.fixedRow = v.fixedRow;
    }
    view.fixedRows = v.fixedRows;
    if (v.leftCol) {
        view.leftCol = v.leftCol;
    }
    if (v.activeCell) {
        view.activeRow = v.activeCell->row;
        view.activeCol = v.activeCell->col;
        view.selection = {
            {v.activeCell->row, v.activeCell->col, v.activeCell->row, v.activeCell->col}};
    }
    return view;
}

/// Adds the sheet's drawing objects, placed by the sheet's sizes; a linked object takes its
/// value from its linked cell of the recalculated workbook.
void addObjects(wb::Workbook& book, const Sheet& s) {
    const wb::SheetLayout& layout = book.sheetLayout(s.index);
    for (const auto& o : s.objects) {
        wb::DrawingObject object;
        object.name = o.name;
        object.kind = objectKind(o.kind);
        object.caption = o.text;
        object.items = o.items;
        object.position = position(layout, o.at);
        if (o.data) {
            object.chartValues = absoluteA1(*o.data);
        }
        if (o.labels) {
            object.chartLabels = absoluteA1(*o.labels);
        }
        if (o.link) {
            object.linkedCell = wb::quotedSheetName(s.name) + "!" + absoluteA1({*o.link, *o.link});
            const wb::CellValue linked = book.cellValue(s.index, o.link->row, o.link->col);
            object.value = linked.isText() ? (linked.text() == "TRUE" ? 1 : 0) : linked.number();
        }
        // A mortality-table list is offered only for transfers in May or June 1999 (day
        // serials 36281 to 36341); the program applies the same rule after every load.
        if (o.name.ends_with("LifeTable")) {
            for (const auto& c : s.cells) {
                if (c.name.ends_with("TDate")) {
                    const double date = book.NumberSRC(s.index, c.at.row, c.at.col);
                    object.visible = date >= 36281 && date <= 36341;
                }
            }
        }
        book.addObject(s.index, std::move(object));
    }
}

} // namespace

wb::Workbook buildWorkbook(const TemplateSource& source) {
    std::vector<std::string> sheetNames;
    for (const auto& s : source.sheets) {
        sheetNames.push_back(s.name);
    }
    wb::Workbook book(sheetNames);
    // Names first, so that every formula finds the names it reads when it is written.
    for (const auto& n : source.names()) {
        book.DefinedName(n.name, n.definition);
    }
    for (const auto& s : source.sheets) {
        int lastRow = 0;
        for (const auto& c : s.cells) {
            const int row = c.at.row;
            const int col = c.at.col;
            switch (c.kind) {
            case ContentKind::Empty:
                break;
            case ContentKind::Text:
                book.TextSRC(s.index, row, col, c.text);
                break;
            case ContentKind::Number:
            case ContentKind::Date:
                book.NumberSRC(s.index, row, col, c.number);
                break;
            case ContentKind::Formula:
                book.FormulaSRC(s.index, row, col, c.isYellow() ? c.overrideName : c.text);
                break;
            }
            book.cellFormat(s.index, row, col, cellFormat(c));
            lastRow = std::max(lastRow, row);
        }
        wb::SheetLayout layout;
        for (const auto& [col, width] : s.columnWidths) {
            layout.setColWidth(col, col, width);
        }
        for (const auto& [row, height] : s.rowHeights) {
            layout.setRowHeight(row, row, height);
        }
        book.sheetLayout(s.index, std::move(layout));
        book.sheetView(s.index, sheetView(s.view, lastRow));
    }
    book.Recalc();
    // Objects last: a linked object's value is its cell's recalculated value.
    for (const auto& s : source.sheets) {
        addObjects(book, s);
    }
    book.Sheet(1);
    return book;
}

} // namespace templatesource
