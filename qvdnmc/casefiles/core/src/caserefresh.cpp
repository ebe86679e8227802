#include "dnmc/casefiles/caserefresh.h"

#include "dnmc/case/cellmarks.h"
#include "dnmc/case/programerror.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/trustsheets.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/casefiles/copypasses.h"
#include "dnmc/casefiles/dataversion.h"
#include "wbcore/workbook.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace dnmc {
namespace {

struct Region {
    int sheet = 0, row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool contains(int s, int r, int c) const {
        return s == sheet && r >= row1 && r <= row2 && c >= col1 && c <= col2;
    }
};

// How a kept cell is found.
enum class Found {
    LinkedCell,  // the cell a list or box of the template keeps its choice in
    TrustNote,   // the note cell of a trust sheet
    Named,       // the cell a workbook name of the template defines
    Area,        // a cell of a region
    StrayNumber, // a number the case holds where the template has nothing
};

// What a case keeps of a cell that the template would otherwise give all of, in the words of
// the list in caserefresh.h. Rows are tried in their order; the first that finds a cell holds.
struct KeptCell {
    std::string_view what;
    Found found;
    std::string_view name = {};
    Region area = {};
    bool content = false;    // the case's content, where it holds any
    bool protection = false; // the case's protection
    bool fill = false;       // the case's fill
    // An input the case left empty stays empty and counts as typed over: the default the
    // template now computes there would change the case's figures.
    bool emptyTypedOver = false;
};

constexpr KeptCell kKeptCells[] = {
    {.what = "the choice of a list or box", .found = Found::LinkedCell, .content = true},
    {.what = "the note of a trust sheet", .found = Found::TrustNote, .content = true},
    {.what = "the marital method",
     .found = Found::Named,
     .name = "dcMaritalMethod",
     .content = true},
    // The program makes them inputs by the year of death.
    {.what = "the first spouse's family-owned business deduction",
     .found = Found::Named,
     .name = "dcFamilyBiz_H",
     .content = true,
     .protection = true,
     .fill = true},
    {.what = "the surviving spouse's family-owned business deduction",
     .found = Found::Named,
     .name = "dcFamilyBiz_W",
     .content = true,
     .protection = true,
     .fill = true},
    // Shaded by the check box below it, not by the template.
    {.what = "the shading of the grantor annuity trust's payment schedule",
     .found = Found::Area,
     .area = {sheets::GRA_Trm, kGratScheduleFirstRow, kGratScheduleFirstCol, kGratScheduleLastRow,
              kGratScheduleLastCol},
     .fill = true},
    // The residual estate was typed on the marital screen in cases from before; it follows the
    // estate now. A case that left it empty took no deduction from it.
    {.what = "the residual estate left empty",
     .found = Found::Named,
     .name = "dcMaritalResidual",
     .emptyTypedOver = true},
    // A value kept from older cases, which no formula of the template reads.
    {.what = "a number where the template has nothing",
     .found = Found::StrayNumber,
     .content = true},
};

// The names of the state death tax table, which follow the table's rows.
constexpr std::string_view kStateTableNames[] = {"dtStateDthTaxTbl", "dcStDthTblCol1",
                                                 "dcStateTable_Rpt"};

using Cell = std::pair<int, int>; // row, column

// The cells of a sheet that either workbook holds (content or a format), in the order of a
// walk down each column: elsewhere both are empty and unformatted, and nothing is to be done.
// The walk costs what the sheets hold, however far out a cell of the case lies.
std::vector<Cell> cellsOfEither(const wb::Workbook& book, const wb::Workbook& templ, int sheet) {
    std::set<std::pair<int, int>> cells;
    const auto add = [&cells](int row, int col) { cells.insert({col, row}); };
    book.forEachUsedCell(sheet, add);
    templ.forEachUsedCell(sheet, add);
    std::vector<Cell> rowCol;
    rowCol.reserve(cells.size());
    for (const auto& [col, row] : cells) {
        rowCol.emplace_back(row, col);
    }
    return rowCol;
}

bool holdsContent(const wb::Workbook& book, int s, int r, int c) {
    return !book.FormulaSRC(s, r, c).empty() || !book.cellValue(s, r, c).isEmpty();
}

// A cell's content as the template holds it, written into the case.
void copyContent(const wb::Workbook& from, wb::Workbook& to, int s, int r, int c) {
    const std::string formula = from.FormulaSRC(s, r, c);
    if (!formula.empty()) {
        if (to.FormulaSRC(s, r, c) != formula) {
            to.FormulaSRC(s, r, c, formula);
        }
        return;
    }
    const wb::CellValue value = from.cellValue(s, r, c);
    if (to.FormulaSRC(s, r, c).empty() && to.cellValue(s, r, c) == value) {
        return;
    }
    switch (value.kind()) {
    case wb::CellValue::Kind::Number:
        to.NumberSRC(s, r, c, value.number());
        break;
    case wb::CellValue::Kind::Text:
        to.TextSRC(s, r, c, value.text());
        break;
    default:
        to.FormulaSRC(s, r, c, "");
        break;
    }
}

void setFormat(wb::Workbook& book, int s, int r, int c, const wb::CellFormat& format) {
    if (!(book.cellFormat(s, r, c) == format)) {
        book.cellFormat(s, r, c, format);
    }
}

bool isName(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
               ch == '_';
    });
}

// Whether an input cell of the template holds a default formula that may be typed over: the
// cell's formula is the name the default is kept under ("=dc_doCRA_OneAge1").
bool holdsDefault(const wb::Workbook& templ, int s, int r, int c) {
    return isName(templ.FormulaSRC(s, r, c));
}

// What the template knows of its own cells and names, read once per refresh.
struct TemplateFacts {
    // The names of the default formulas that yellow cells hold.
    std::set<std::string> defaultFormulas;
    // Per sheet, the cells a list or box keeps its choice in.
    std::map<int, std::set<Cell>> choices;
    // The cells the kept rows of kKeptCells name, by the row's index.
    std::map<std::tuple<int, int, int>, std::size_t> named;
};

TemplateFacts readFacts(const wb::Workbook& templ) {
    TemplateFacts facts;
    for (int sheet = 1; sheet <= templ.SheetCount(); ++sheet) {
        templ.forEachUsedCell(sheet, [&](int r, int c) {
            if (!templ.cellFormat(sheet, r, c).protection().locked &&
                holdsDefault(templ, sheet, r, c)) {
                facts.defaultFormulas.insert(templ.FormulaSRC(sheet, r, c));
            }
        });
        for (const wb::DrawingObject& object : templ.objects(sheet).objects()) {
            int s = 0, r = 0, c = 0;
            if (templ.linkedCell(object.id, s, r, c)) {
                facts.choices[s].insert({r, c});
            }
        }
    }
    for (std::size_t i = 0; i < std::size(kKeptCells); ++i) {
        if (kKeptCells[i].found != Found::Named) {
            continue;
        }
        const std::string ref = templ.DefinedName(kKeptCells[i].name);
        if (const int sheet = SheetOfReference(templ, ref); sheet != 0) {
            facts.named.emplace(std::tuple{sheet, GetRow(ref), GetCol(ref)}, i);
        }
    }
    return facts;
}

// The row of kKeptCells that finds a cell of the case, null for none. The rows that keep an
// empty input find the template's input cells; the others its locked cells.
const KeptCell* keptCell(const wb::Workbook& book, const wb::Workbook& templ,
                         const TemplateFacts& facts, int s, int r, int c) {
    const bool input = !templ.cellFormat(s, r, c).protection().locked;
    for (std::size_t i = 0; i < std::size(kKeptCells); ++i) {
        const KeptCell& kept = kKeptCells[i];
        if (kept.emptyTypedOver != input) {
            continue;
        }
        bool found = false;
        switch (kept.found) {
        case Found::LinkedCell: {
            const auto it = facts.choices.find(s);
            found = it != facts.choices.end() && it->second.contains({r, c});
            break;
        }
        case Found::TrustNote:
            found = isTrustSheet(s) && r == kRecalcNoteRow && c == kRecalcNoteCol;
            break;
        case Found::Named: {
            const auto it = facts.named.find({s, r, c});
            found = it != facts.named.end() && it->second == i;
            break;
        }
        case Found::Area:
            found = kept.area.contains(s, r, c);
            break;
        case Found::StrayNumber:
            found = book.FormulaSRC(s, r, c).empty() && book.cellValue(s, r, c).isNumber() &&
                    !holdsContent(templ, s, r, c);
            break;
        }
        if (found && (!kept.emptyTypedOver || !holdsContent(book, s, r, c))) {
            return &kept;
        }
    }
    return nullptr;
}

// The state death tax table as the case holds it, and the rows the template's table takes:
// the case's cells there stay as they are.
std::optional<Region> stateTableRegion(const wb::Workbook& book, const wb::Workbook& templ) {
    const std::optional<NamedRange> held = namedRange(book, kStateTableNames[0]);
    const std::optional<NamedRange> given = namedRange(templ, kStateTableNames[0]);
    if (!held) {
        return std::nullopt;
    }
    Region region{held->sheet, held->row1, held->col1, held->row2, held->col2};
    if (given && given->sheet == held->sheet) {
        region.row1 = std::min(region.row1, given->row1);
        region.row2 = std::max(region.row2, given->row2);
    }
    return region;
}

void refreshInput(wb::Workbook& book, const wb::Workbook& templ, int s, int r, int c) {
    const wb::CellFormat& format = templ.cellFormat(s, r, c);
    const wb::CellFormat held = book.cellFormat(s, r, c);
    const bool wasInput = !held.protection().locked;
    const bool isDefault = holdsDefault(templ, s, r, c);
    wb::Font font = held.font();
    if (!holdsContent(book, s, r, c)) {
        // Nothing typed: the template's default, or what a new input starts with.
        if (!wasInput || isDefault) {
            copyContent(templ, book, s, r, c);
            font = format.font();
        }
    } else if (isDefault && book.FormulaSRC(s, r, c).empty() &&
               held.pattern().fore != kYellowCellColor) {
        // A number typed where the template now computes a default: it stays, as typed over.
        font.color = kOverriddenFontColor;
        font.italic = true;
    }
    setFormat(book, s, r, c, format.withFont(font));
}

// A cell a row of kKeptCells found: the template's format but for what the row keeps of the
// case's; the case's content where the row keeps it and the case holds any, else the
// template's.
void refreshKept(wb::Workbook& book, const wb::Workbook& templ, const KeptCell& kept, int s, int r,
                 int c) {
    const wb::CellFormat held = book.cellFormat(s, r, c);
    wb::CellFormat format = templ.cellFormat(s, r, c);
    if (kept.protection) {
        format = format.withProtection(held.protection());
    }
    if (kept.fill) {
        format = format.withPattern(held.pattern());
    }
    if (kept.emptyTypedOver) {
        wb::Font font = format.font();
        font.color = kOverriddenFontColor;
        font.italic = true;
        format = format.withFont(font);
    }
    setFormat(book, s, r, c, format);
    if (kept.emptyTypedOver || (kept.content && holdsContent(book, s, r, c))) {
        return;
    }
    copyContent(templ, book, s, r, c);
}

void refreshSheet(wb::Workbook& book, const wb::Workbook& templ, const TemplateFacts& facts,
                  const std::optional<Region>& keep, int sheet) {
    for (const auto& [r, c] : cellsOfEither(book, templ, sheet)) {
        if (keep && keep->contains(sheet, r, c)) {
            continue;
        }
        if (const KeptCell* kept = keptCell(book, templ, facts, sheet, r, c)) {
            refreshKept(book, templ, *kept, sheet, r, c);
        } else if (!templ.cellFormat(sheet, r, c).protection().locked) {
            refreshInput(book, templ, sheet, r, c);
        } else {
            setFormat(book, sheet, r, c, templ.cellFormat(sheet, r, c));
            copyContent(templ, book, sheet, r, c);
        }
    }
}

// The template's row heights, column widths and view settings; the state death tax table's
// rows keep their heights.
void refreshLayout(wb::Workbook& book, const wb::Workbook& templ, const std::optional<Region>& keep,
                   int sheet) {
    std::vector<std::pair<int, int>> heights;
    if (keep && keep->sheet == sheet) {
        for (int r = keep->row1; r <= keep->row2; ++r) {
            const int height = book.sheetLayout(sheet).rowHeight(r);
            if (height != templ.sheetLayout(sheet).rowHeight(r)) {
                heights.emplace_back(r, height);
            }
        }
    }
    book.sheetLayout(sheet, templ.sheetLayout(sheet));
    for (const auto& [row, height] : heights) {
        book.SetRowHeight(sheet, row, row, height);
    }
}

const MethodBox* methodBox(int sheet, std::string_view object) {
    for (const MethodBox& box : methodBoxes()) {
        if (box.sheet == sheet && box.object == object) {
            return &box;
        }
    }
    return nullptr;
}

// A box's choice goes into its linked cell, which the box follows; a box without one holds it.
void setChoice(wb::Workbook& book, int sheet, wb::ObjectId id, double value) {
    int s = 0, r = 0, c = 0;
    if (book.linkedCell(id, s, r, c)) {
        book.NumberSRC(s, r, c, value);
    } else {
        book.editObjects(sheet).object(id).value = value;
    }
}

void refreshObjects(wb::Workbook& book, const wb::Workbook& templ, int sheet) {
    wb::ObjectList& held = book.editObjects(sheet);
    std::vector<wb::ObjectId> gone;
    for (const wb::DrawingObject& object : held.objects()) {
        if (templ.objects(sheet).objectId(object.name) == 0) {
            gone.push_back(object.id);
        }
    }
    for (wb::ObjectId id : gone) {
        held.remove(id);
    }
    for (const wb::DrawingObject& given : templ.objects(sheet).objects()) {
        const wb::ObjectId id = book.objects(sheet).objectId(given.name);
        if (id == 0) {
            wb::DrawingObject added = given;
            added.id = 0;
            const wb::ObjectId newId = book.addObject(sheet, std::move(added));
            if (const MethodBox* box = methodBox(sheet, given.name);
                box != nullptr && IsTrustSheetValued(book, sheet)) {
                setChoice(book, sheet, newId, box->earlier);
            }
            continue;
        }
        wb::DrawingObject& object = book.editObjects(sheet).object(id);
        wb::DrawingObject refreshed = given;
        refreshed.id = object.id;
        refreshed.value = object.value;
        refreshed.visible = object.visible;
        if (!(refreshed == object)) {
            object = std::move(refreshed);
        }
    }
    // A box given the template's link shows the value of its new cell.
    book.takeChoicesFromLinkedCells();
}

// The names: the template's where they name cells or ranges or are default formulas, and
// where the case lacks them; the case's values and switches, and the names of its state death
// tax table, stay.
void refreshNames(wb::Workbook& book, const wb::Workbook& templ, const TemplateFacts& facts) {
    for (const std::string& name : templ.definedNames()) {
        const std::string definition = templ.DefinedName(name);
        const std::string held = book.DefinedName(name);
        if (held == definition) {
            continue;
        }
        const bool tableName = std::find(std::begin(kStateTableNames), std::end(kStateTableNames),
                                         name) != std::end(kStateTableNames);
        const bool layout = SheetOfReference(templ, definition) != 0 && !tableName;
        if (held.empty() || layout || facts.defaultFormulas.contains(name)) {
            book.DefinedName(name, definition);
        }
    }
}

} // namespace

void RefreshFromTemplate(wb::Workbook& book, const wb::Workbook& templ) {
    std::vector<std::string> names;
    for (int sheet = 1; sheet <= templ.SheetCount(); ++sheet) {
        names.push_back(templ.SheetName(sheet));
    }
    const std::vector<std::string_view> views(names.begin(), names.end());
    if (const std::optional<std::string> fault = SheetsFault(book, views)) {
        throw ProgramError(RunTimeError::InvalidCall, *fault);
    }
    const TemplateFacts facts = readFacts(templ);
    const std::optional<Region> stateTable = stateTableRegion(book, templ);
    // The names first, so that the sheets' new formulas find them.
    refreshNames(book, templ, facts);
    for (int sheet = 1; sheet <= templ.SheetCount(); ++sheet) {
        refreshSheet(book, templ, facts, stateTable, sheet);
        refreshLayout(book, templ, stateTable, sheet);
        refreshObjects(book, templ, sheet);
    }
}

void KeepEarlierMethods(wb::Workbook& book) {
    for (const MethodBox& box : methodBoxes()) {
        const wb::ObjectId id = book.objects(box.sheet).objectId(box.object);
        if (id != 0 && IsTrustSheetValued(book, box.sheet)) {
            setChoice(book, box.sheet, id, box.earlier);
        }
    }
}

} // namespace dnmc
