#include "bookdata.h"

#include "wbcore/error.h"
#include "wbcore/modelerrors.h"
#include "wbcore/numberformat.h"

#include <algorithm>

namespace wbview {

namespace {

// Every open workbook's shared state, for Attach by title. Weak: a workbook goes away with
// its last view.
std::vector<std::weak_ptr<BookData>>& registry() {
    static std::vector<std::weak_ptr<BookData>> all;
    return all;
}

const wb::CellFormat& defaultFormat() {
    static const wb::CellFormat format;
    return format;
}

} // namespace

BookData::BookData() = default;
BookData::~BookData() = default;

SheetExtras& BookData::extras(int sheet) {
    return const_cast<SheetExtras&>(std::as_const(*this).extras(sheet));
}

const SheetExtras& BookData::extras(int sheet) const {
    const int count = m_workbook.SheetCount();
    if (sheet < 1 || sheet > count) {
        throw wb::WorkbookError(wb::kErrInvalidArgument,
                                "sheet " + std::to_string(sheet) + " is outside 1 to " +
                                    std::to_string(count),
                                "F1Book");
    }
    if (static_cast<int>(m_sheets.size()) < count) {
        m_sheets.resize(static_cast<std::size_t>(count));
    }
    return m_sheets[static_cast<std::size_t>(sheet - 1)];
}

const wb::CellFormat& BookData::format(int sheet, int row, int col) const {
    const auto& formats = extras(sheet).formats;
    const auto it = formats.find({row, col});
    return it == formats.end() ? defaultFormat() : it->second;
}

void BookData::setFormat(int sheet, int row, int col, const wb::CellFormat& format) {
    auto& formats = extras(sheet).formats;
    if (format == defaultFormat()) {
        formats.erase({row, col});
    } else {
        formats.insert_or_assign({row, col}, format);
    }
}

void BookData::load(const wb::WorkbookDocument& document) {
    std::vector<std::string> names;
    for (const auto& sheet : document.sheets) {
        names.push_back(sheet.name);
    }
    wb::Workbook book(names);
    // Names first, so that formulas find them; the cells of a reference need no order.
    for (const auto& name : document.names) {
        book.DefinedName(name.name, name.definition);
    }
    std::vector<SheetExtras> sheets(document.sheets.size());
    for (std::size_t s = 0; s < document.sheets.size(); ++s) {
        const auto& record = document.sheets[s];
        const int sheet = static_cast<int>(s) + 1;
        auto& extras = sheets[s];
        extras.view = record.view;
        extras.layout = record.layout;
        extras.pageSetup = record.pageSetup;
        extras.objects = record.objects;
        for (const auto& cell : record.cells) {
            const wb::CellFormat& format = document.formats.at(cell.format);
            if (cell.format != 0) {
                extras.formats.insert_or_assign({cell.row, cell.col}, format);
            }
            if (!format.numberFormat().empty()) {
                book.NumberFormatSRC(sheet, cell.row, cell.col,
                                     wb::NumberFormat::parse(format.numberFormat()));
            }
            if (!cell.formula.empty()) {
                book.FormulaSRC(sheet, cell.row, cell.col, cell.formula);
                continue;
            }
            switch (cell.value.kind) {
            case wb::StoredValue::Kind::Empty:
                break;
            case wb::StoredValue::Kind::Number:
                book.NumberSRC(sheet, cell.row, cell.col, cell.value.number);
                break;
            case wb::StoredValue::Kind::Text:
                book.TextSRC(sheet, cell.row, cell.col, cell.value.text);
                break;
            case wb::StoredValue::Kind::Bool:
                book.FormulaSRC(sheet, cell.row, cell.col,
                                cell.value.number != 0 ? "TRUE" : "FALSE");
                break;
            case wb::StoredValue::Kind::Error:
                book.FormulaSRC(sheet, cell.row, cell.col, cell.value.text);
                break;
            }
        }
    }
    book.Sheet(std::clamp(document.activeSheet, 1, std::max(1, book.SheetCount())));
    m_workbook = std::move(book);
    m_sheets = std::move(sheets);
}

std::shared_ptr<BookData> BookData::findByTitle(const std::string& title) {
    auto& all = registry();
    std::erase_if(all, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : all) {
        if (auto data = weak.lock(); data && !title.empty() && data->title() == title) {
            return data;
        }
    }
    return nullptr;
}

void BookData::track(const std::shared_ptr<BookData>& data) {
    registry().push_back(data);
}

void BookData::addView(F1Book* view) {
    m_views.push_back(view);
}

void BookData::removeView(F1Book* view) {
    std::erase(m_views, view);
}

} // namespace wbview
