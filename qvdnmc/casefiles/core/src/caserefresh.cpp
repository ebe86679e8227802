#include "dnmc/casefiles/caserefresh.h"

#include "dnmc/case/cellmarks.h"
#include "dnmc/case/programerror.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/casefiles/copypasses.h"
#include "wbcore/workbook.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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

// The payment schedule of the grantor annuity trust takes its shading from the check box below
// it (the worksheet's ShadeGratSchedule), not from the template.
constexpr Region kShadedSchedule{sheets::GRA_Trm, 52, 2, 61, 5};

// The note cell of the trust sheets, "Recalculation Needed!!" while their stored sums are stale.
constexpr int kNoteRow = 35, kNoteCol = 3;
bool isTrustSheet(int sheet) {
    return (sheet >= sheets::CRA_One && sheet <= sheets::PRT) ||
           (sheet >= sheets::RetLifeEstate && sheet <= sheets::AnnuPybl_One);
}

// Locked cells whose content the program writes for the case.
constexpr std::string_view kProgramCells[] = {"dcMaritalMethod"};
// Locked cells the program turns into inputs by the year of death: their content, protection
// and fill are the case's.
constexpr std::string_view kYearInputCells[] = {"dcFamilyBiz_H", "dcFamilyBiz_W"};

// The marital screen's residual estate, which the preparer typed in cases from before and which
// follows the estate worksheet now, and the marital method that works on it.
constexpr std::string_view kResidualCell = "dcMaritalResidual";
constexpr std::string_view kMaritalMethodCell = "dcMaritalMethod";

// The names of the state death tax table, which follow the table's rows.
constexpr std::string_view kStateTableNames[] = {"dtStateDthTaxTbl", "dcStDthTblCol1",
                                                 "dcStateTable_Rpt"};

// The boxes that choose how a trust is valued, added after cases of the earlier data version
// were written, and the value that chooses what those cases computed: the grantor annuity
// and unitrust trusts were valued for the term or the grantor's earlier death (Example 6).
// A sheet never valued (its first stored sum still a new case's "0") has no figures to keep
// and takes the template's choice, as a new case does.
struct MethodChoice {
    std::string_view object;
    double earlier;
    std::string_view storedSum;
};
constexpr MethodChoice kMethodChoices[] = {
    {"chkGRA_TrmToEstate", 0, "dGRA_TrmInitAge_Sigma1"},
    {"chkGRU_TrmToEstate", 0, "dGRU_TrmInitAge_Sigma1"},
};

bool isValued(const wb::Workbook& book, const MethodChoice& choice) {
    const std::string sum = book.DefinedName(choice.storedSum);
    return !sum.empty() && sum != "0";
}

const MethodChoice* methodChoice(std::string_view object) {
    for (const MethodChoice& choice : kMethodChoices) {
        if (choice.object == object) {
            return &choice;
        }
    }
    return nullptr;
}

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
    // Per sheet, the cells of the program's own (kProgramCells) and those it makes inputs by
    // the year (kYearInputCells).
    std::map<int, std::set<Cell>> programCells;
    std::map<int, std::set<Cell>> yearInputs;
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
    const auto note = [&templ](std::string_view name, std::map<int, std::set<Cell>>& into) {
        const std::string ref = templ.DefinedName(name);
        const int sheet = SheetOfReference(templ, ref);
        if (sheet != 0) {
            into[sheet].insert({GetRow(ref), GetCol(ref)});
        }
    };
    for (std::string_view name : kProgramCells) {
        note(name, facts.programCells);
    }
    for (std::string_view name : kYearInputCells) {
        note(name, facts.yearInputs);
    }
    return facts;
}

bool inSet(const std::map<int, std::set<Cell>>& cells, int sheet, int r, int c) {
    const auto it = cells.find(sheet);
    return it != cells.end() && it->second.contains({r, c});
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

void refreshSheet(wb::Workbook& book, const wb::Workbook& templ, const TemplateFacts& facts,
                  const std::optional<Region>& keep, int sheet) {
    for (const auto& [r, c] : cellsOfEither(book, templ, sheet)) {
        if (keep && keep->contains(sheet, r, c)) {
            continue;
        }
        const wb::CellFormat& format = templ.cellFormat(sheet, r, c);
        if (!format.protection().locked) {
            refreshInput(book, templ, sheet, r, c);
            continue;
        }
        const wb::CellFormat held = book.cellFormat(sheet, r, c);
        const bool holds = holdsContent(book, sheet, r, c);
        if (inSet(facts.yearInputs, sheet, r, c)) {
            setFormat(book, sheet, r, c,
                      format.withProtection(held.protection()).withPattern(held.pattern()));
            if (!holds) {
                copyContent(templ, book, sheet, r, c);
            }
            continue;
        }
        setFormat(book, sheet, r, c,
                  kShadedSchedule.contains(sheet, r, c) ? format.withPattern(held.pattern())
                                                        : format);
        const bool note = isTrustSheet(sheet) && r == kNoteRow && c == kNoteCol;
        const bool kept =
            holds && (inSet(facts.choices, sheet, r, c) || inSet(facts.programCells, sheet, r, c));
        // A number the case holds where the template has nothing: a value kept from older
        // cases, which no formula of the template reads.
        const bool stray = book.FormulaSRC(sheet, r, c).empty() &&
                           book.cellValue(sheet, r, c).isNumber() &&
                           !holdsContent(templ, sheet, r, c);
        if (!note && !kept && !stray) {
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

void setChoice(wb::Workbook& book, wb::DrawingObject& object, double value) {
    object.value = value;
    int s = 0, r = 0, c = 0;
    if (book.linkedCell(object.id, s, r, c)) {
        book.NumberSRC(s, r, c, value);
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
            const MethodChoice* choice = methodChoice(given.name);
            if (choice != nullptr && isValued(book, *choice)) {
                setChoice(book, book.editObjects(sheet).object(newId), choice->earlier);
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
    if (book.SheetCount() != templ.SheetCount()) {
        throw ProgramError(RunTimeError::InvalidCall, "it has " +
                                                          std::to_string(book.SheetCount()) +
                                                          " sheets where the template has " +
                                                          std::to_string(templ.SheetCount()));
    }
    const TemplateFacts facts = readFacts(templ);
    const std::optional<Region> stateTable = stateTableRegion(book, templ);
    // A case whose residual estate was never typed took no marital deduction from it, whatever
    // method its sheet held (the earlier template chose one for every new case). Now that the
    // residual follows the estate, such a case takes the template's "none chosen", as a new case
    // does, so that no deduction appears that the preparer never made.
    const std::string residual = templ.DefinedName(kResidualCell);
    const int residualSheet = residual.empty() ? 0 : SheetOfReference(templ, residual);
    const bool residualTyped =
        residualSheet != 0 && holdsContent(book, residualSheet, GetRow(residual), GetCol(residual));

    // The names first, so that the sheets' new formulas find them.
    refreshNames(book, templ, facts);
    for (int sheet = 1; sheet <= templ.SheetCount(); ++sheet) {
        refreshSheet(book, templ, facts, stateTable, sheet);
        refreshLayout(book, templ, stateTable, sheet);
        refreshObjects(book, templ, sheet);
    }
    if (residualSheet != 0 && !residualTyped) {
        const std::string method = templ.DefinedName(kMaritalMethodCell);
        copyContent(templ, book, SheetOfReference(templ, method), GetRow(method), GetCol(method));
    }
}

void KeepEarlierMethods(wb::Workbook& book) {
    for (int sheet = 1; sheet <= book.SheetCount(); ++sheet) {
        for (const MethodChoice& choice : kMethodChoices) {
            const wb::ObjectId id = book.objects(sheet).objectId(choice.object);
            if (id != 0 && isValued(book, choice)) {
                setChoice(book, book.editObjects(sheet).object(id), choice.earlier);
            }
        }
    }
}

} // namespace dnmc
