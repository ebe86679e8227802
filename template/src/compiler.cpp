// Compilation of the template source: a Workbook computes the values, the document carries
// them with everything else the source says.
#include "templatesource/compiler.h"

#include <unordered_map>

namespace templatesource {
namespace {

constexpr wb::Color kYellow = 0x0000FFFF;  // &H0000FFFF, the fill of overridable inputs

wb::StoredValue storedValue(const wb::CellValue& value) {
    switch (value.kind()) {
    case wb::CellValue::Kind::Empty:
        return {};
    case wb::CellValue::Kind::Number:
        return wb::StoredValue::ofNumber(value.number());
    case wb::CellValue::Kind::Text:
        return wb::StoredValue::ofText(value.text());
    case wb::CellValue::Kind::Boolean:
        return wb::StoredValue::ofBool(value.boolean());
    case wb::CellValue::Kind::Error:
        return wb::StoredValue::ofError(std::string(wb::errorText(value.error())));
    }
    return {};
}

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
    return wb::DrawingObject::Kind::Button;
}

}  // namespace

wb::Workbook buildWorkbook(const TemplateSource& source) {
    std::vector<std::string> sheetNames;
    for (const auto& s : source.sheets) {
        sheetNames.push_back(s.name);
    }
    wb::Workbook book(sheetNames);
    const std::vector<NameEntry> names = source.names();
    // Names first, so that every formula finds the names it reads when it is written.
    for (const auto& n : names) {
        book.DefinedName(n.name, n.definition);
    }
    for (const auto& s : source.sheets) {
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
        }
    }
    book.Recalc();
    return book;
}

wb::WorkbookDocument compileTemplate(const TemplateSource& source) {
    const wb::Workbook book = buildWorkbook(source);
    const std::vector<NameEntry> names = source.names();
    wb::WorkbookDocument doc;
    wb::FormatTable formats;
    wb::ObjectId nextObjectId = 1;
    for (const auto& s : source.sheets) {
        wb::SheetRecord sheet;
        sheet.name = s.name;
        for (const auto& [col, width] : s.columnWidths) {
            sheet.layout.setColWidth(col, col, width);
        }
        for (const auto& [row, height] : s.rowHeights) {
            sheet.layout.setRowHeight(row, row, height);
        }
        int lastRow = 0;
        for (const auto& c : s.cells) {
            wb::CellRecord record;
            record.row = c.at.row;
            record.col = c.at.col;
            record.value = storedValue(book.ValueSRC(s.index, c.at.row, c.at.col));
            record.formula = book.FormulaSRC(s.index, c.at.row, c.at.col);
            record.format = formats.intern(cellFormat(c));
            sheet.cells.push_back(std::move(record));
            lastRow = std::max(lastRow, c.at.row);
        }
        sheet.view.protection = true;
        if (s.view.present) {
            const ViewSettings& v = s.view;
            sheet.view.maxRow = v.maxRowIsLastRow ? std::max(lastRow, 1) : v.maxRow;
            if (v.maxCol) {
                sheet.view.maxCol = v.maxCol;
            }
            sheet.view.fixedCols = v.fixedCols;
            if (v.fixedRow) {
                sheet.view.fixedRow = v.fixedRow;
            }
            sheet.view.fixedRows = v.fixedRows;
            if (v.leftCol) {
                sheet.view.leftCol = v.leftCol;
            }
            if (v.activeCell) {
                sheet.view.activeRow = v.activeCell->row;
                sheet.view.activeCol = v.activeCell->col;
                sheet.view.selection = {{v.activeCell->row, v.activeCell->col, v.activeCell->row,
                                         v.activeCell->col}};
            }
        }
        for (const auto& o : s.objects) {
            wb::DrawingObject object;
            object.id = nextObjectId++;
            object.name = o.name;
            object.kind = objectKind(o.kind);
            object.caption = o.text;
            object.items = o.items;
            object.position = position(sheet.layout, o.at);
            if (o.link) {
                object.linkedCell = s.name + "!" + absoluteA1({*o.link, *o.link});
                const wb::CellValue linked = book.ValueSRC(s.index, o.link->row, o.link->col);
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
            sheet.objects.add(std::move(object));
        }
        doc.sheets.push_back(std::move(sheet));
    }
    doc.formats.clear();
    for (std::uint32_t i = 0; i < formats.size(); ++i) {
        doc.formats.push_back(formats.at(i));
    }
    for (const auto& n : names) {
        doc.names.push_back({n.name, n.definition});
    }
    doc.activeSheet = 1;
    return doc;
}

}  // namespace templatesource
