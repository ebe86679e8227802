#include "wbcore/workbook.h"

#include <array>
#include <cmath>
#include <ctime>
#include <unordered_map>

#include "dependencytracker.h"
#include "interpreter.h"
#include "names.h"
#include "parser.h"
#include "wbcore/entry.h"
#include "wbcore/error.h"
#include "wbcore/errornumbers.h"
#include "wbcore/numberformat.h"

namespace wb {

using namespace detail;

namespace {

constexpr int kChunkShift = 8;  // a column keeps its cells in chunks of 256 rows
constexpr int kChunkSize = 1 << kChunkShift;
constexpr std::size_t kMaxFormulaLength = 65536;
constexpr std::size_t kMaxCachedFormulas = 4096;

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct CellData {
    CellValue value;  // the constant, or the formula's last value
    FormulaPtr formula;
    std::shared_ptr<const NumberFormat> format;

    bool hasContent() const { return formula != nullptr || !value.isEmpty(); }
};

struct Chunk {
    std::array<CellData, kChunkSize> cells;
};

struct Column {
    std::vector<std::unique_ptr<Chunk>> chunks;
};

struct SheetData {
    std::string name;
    std::vector<Column> columns;  // grows to the last column written

    const CellData* find(int row, int col) const {
        if (static_cast<std::size_t>(col) > columns.size()) return nullptr;
        const auto& chunks = columns[static_cast<std::size_t>(col - 1)].chunks;
        const auto chunk = static_cast<std::size_t>(row >> kChunkShift);
        if (chunk >= chunks.size() || !chunks[chunk]) return nullptr;
        return &chunks[chunk]->cells[static_cast<std::size_t>(row & (kChunkSize - 1))];
    }

    CellData& get(int row, int col) {
        if (static_cast<std::size_t>(col) > columns.size()) {
            columns.resize(static_cast<std::size_t>(col));
        }
        auto& chunks = columns[static_cast<std::size_t>(col - 1)].chunks;
        const auto chunk = static_cast<std::size_t>(row >> kChunkShift);
        if (chunk >= chunks.size()) chunks.resize(chunk + 1);
        if (!chunks[chunk]) chunks[chunk] = std::make_unique<Chunk>();
        return chunks[chunk]->cells[static_cast<std::size_t>(row & (kChunkSize - 1))];
    }

    template <class F>
    void forEachCell(F&& f) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            auto& chunks = columns[c].chunks;
            for (std::size_t k = 0; k < chunks.size(); ++k) {
                if (!chunks[k]) continue;
                for (int i = 0; i < kChunkSize; ++i) {
                    const int row = static_cast<int>(k) * kChunkSize + i;
                    if (row >= 1) f(row, static_cast<int>(c) + 1, chunks[k]->cells[i]);
                }
            }
        }
    }
};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string_view withoutEquals(std::string_view s) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '=') s.remove_prefix(1);
    return trimmed(s);
}

DaySerial systemToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return serialFromDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).value_or(0.0);
}

}  // namespace

struct Workbook::Impl final : EvalContext, RenderNames, ParseNames {
    std::vector<SheetData> sheets;
    int current = 1;
    NameTable names;
    DependencyTracker tracker;
    Interpreter interpreter{*this, names};
    std::function<DaySerial()> todaySource = systemToday;
    std::uint64_t evaluations = 0;
    KeyIndexMap visitedNames;
    // Parsed formulas by their text. A formula without relative references means the same
    // in every cell, so one parsed form serves every cell that gets its text; one with them
    // serves the cell it was parsed for (a builder that writes the same formulas into the same
    // cells again parses them once). Cleared when sheets are renamed or removed, which changes
    // what a sheet name in the text stands for.
    struct CachedFormula {
        FormulaPtr formula;
        Origin origin;
    };
    std::unordered_map<std::string, CachedFormula, TextHash, std::equal_to<>> formulaCache;

    // --- EvalContext, RenderNames, ParseNames ---

    const CellValue* cell(int sheet, int row, int col) const override {
        if (sheet < 1 || sheet > static_cast<int>(sheets.size())) return nullptr;
        const CellData* d = sheets[static_cast<std::size_t>(sheet - 1)].find(row, col);
        return d && !d->value.isEmpty() ? &d->value : nullptr;
    }
    bool visitRuns(const Area& area, VisitRun visit, void* state) const override {
        if (area.sheet < 1 || area.sheet > sheetCount()) return true;
        const SheetData& sheet = sheets[static_cast<std::size_t>(area.sheet - 1)];
        const int lastCol = std::min(area.col2, static_cast<int>(sheet.columns.size()));
        for (int c = area.col1; c <= lastCol; ++c) {
            const auto& chunks = sheet.columns[static_cast<std::size_t>(c - 1)].chunks;
            for (int r = area.row1; r <= area.row2;) {
                const auto k = static_cast<std::size_t>(r >> kChunkShift);
                if (k >= chunks.size()) break;
                const int end = std::min(area.row2, static_cast<int>(k + 1) * kChunkSize - 1);
                if (const Chunk* chunk = chunks[k].get()) {
                    const ValueRun run{
                        &chunk->cells[static_cast<std::size_t>(r & (kChunkSize - 1))].value,
                        static_cast<std::size_t>(end - r + 1), sizeof(CellData)};
                    if (!visit(state, run)) return false;
                }
                r = end + 1;
            }
        }
        return true;
    }
    int sheetCount() const override { return static_cast<int>(sheets.size()); }
    double today() const override { return std::floor(todaySource()); }
    std::string sheetName(int sheet) const override {
        return sheet >= 1 && sheet <= sheetCount() ? sheets[static_cast<std::size_t>(sheet - 1)].name
                                                   : std::string("#REF");
    }
    std::string nameSpelling(std::uint32_t id) const override { return names[id].spelling; }
    int sheetIndex(std::string_view name) const override {
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            if (equalsIgnoreCase(sheets[i].name, name)) return static_cast<int>(i) + 1;
        }
        return 0;
    }
    std::uint32_t nameId(std::string_view name) override { return names.intern(name); }

    // --- addressing ---

    void checkSheet(int sheet) const {
        if (sheet < 1 || sheet > sheetCount()) {
            throw WorkbookError(ErrorNumber::BadArgument,
                                "Invalid sheet " + std::to_string(sheet) + ": the workbook has " +
                                    std::to_string(sheetCount()) + " sheets");
        }
    }
    void check(int sheet, int row, int col) const {
        checkSheet(sheet);
        if (!validRow(row) || !validCol(col)) {
            throw WorkbookError(ErrorNumber::BadArgument,
                                "Invalid cell: row " + std::to_string(row) + ", column " +
                                    std::to_string(col) + " (rows 1 to " +
                                    std::to_string(kMaxRows) + ", columns 1 to " +
                                    std::to_string(kMaxCols) + ")");
        }
    }
    const CellData* find(int sheet, int row, int col) const {
        check(sheet, row, col);
        return sheets[static_cast<std::size_t>(sheet - 1)].find(row, col);
    }
    CellData& at(CellKey key) {
        return sheets[static_cast<std::size_t>(keySheet(key) - 1)].get(keyRow(key), keyCol(key));
    }

    // --- dependencies ---

    // Registers (or removes) `key` as a listener of everything `formula` reads at `origin`,
    // following names into their definitions. Names are visited once per call, so no chain
    // or circle of names can make this expensive.
    void track(CellKey key, const Formula& formula, const Origin& origin, bool add) {
        visitedNames.clear();
        trackTokens(key, formula, origin, add);
    }

    void trackTokens(CellKey key, const Formula& formula, const Origin& origin, bool add) {
        for (const Token& t : formula.tokens()) {
            if (t.op == Op::Ref) {
                int s, r, c;
                if (!Formula::resolveCell(t, origin, s, r, c)) continue;
                const CellKey source = cellKey(s, r, c);
                add ? tracker.addCellListener(source, key)
                    : tracker.removeCellListener(source, key);
            } else if (t.op == Op::Range) {
                Area area;
                if (!formula.resolveRange(t, origin, area)) continue;
                add ? tracker.addAreaListener(area, key) : tracker.removeAreaListener(area, key);
            } else if (t.op == Op::Name) {
                trackName(key, t.index, add);
            }
        }
    }

    void trackName(CellKey key, NameId id, bool add) {
        if (!visitedNames.insert(id, 0).second) return;
        add ? tracker.addNameListener(id, key) : tracker.removeNameListener(id, key);
        const NameDefinition& def = names[id];
        if (def.kind == NameDefinition::Kind::Reference) {
            add ? tracker.addAreaListener(def.area, key)
                : tracker.removeAreaListener(def.area, key);
        } else if (def.kind == NameDefinition::Kind::Formula) {
            trackTokens(key, *def.formula, def.origin, add);
        }
    }

    // --- recalculation ---

    void recalc(std::span<const CellKey> roots) {
        tracker.recalculate(
            roots,
            [this](CellKey key) {
                CellData& d = at(key);
                if (!d.formula) return true;  // a constant root: its readers must look again
                CellValue value =
                    interpreter.evaluate(*d.formula, {keySheet(key), keyRow(key), keyCol(key)});
                ++evaluations;
                if (value == d.value) return false;
                d.value = std::move(value);
                return true;
            },
            [this](CellKey key) {
                CellData& d = at(key);
                if (d.formula) d.value = CellValue::error(CellError::Circular);
            });
    }

    void recalcAll() {
        std::vector<CellKey> roots;
        for (std::size_t s = 0; s < sheets.size(); ++s) {
            sheets[s].forEachCell([&](int row, int col, CellData& d) {
                if (d.formula) roots.push_back(cellKey(static_cast<int>(s) + 1, row, col));
            });
        }
        recalc(roots);
    }

    // --- writing cells ---

    FormulaPtr parseCellFormula(int sheet, int row, int col, std::string_view text) {
        if (text.size() > kMaxFormulaLength) {
            throw WorkbookError(ErrorNumber::BadFormula,
                                "Invalid formula: longer than " +
                                    std::to_string(kMaxFormulaLength) + " characters");
        }
        const Origin origin{sheet, row, col};
        if (const auto it = formulaCache.find(text); it != formulaCache.end()) {
            const CachedFormula& cached = it->second;
            if (!cached.formula->isRelative() ||
                (cached.origin.sheet == sheet && cached.origin.row == row &&
                 cached.origin.col == col)) {
                return cached.formula;
            }
        }
        FormulaPtr f = parseFormula(text, origin, *this);
        if (formulaCache.size() >= kMaxCachedFormulas) formulaCache.clear();
        formulaCache.insert_or_assign(std::string(text), CachedFormula{f, origin});
        return f;
    }

    void setContent(int sheet, int row, int col, CellValue value, FormulaPtr formula) {
        check(sheet, row, col);
        const CellKey key = cellKey(sheet, row, col);
        CellData& d = sheets[static_cast<std::size_t>(sheet - 1)].get(row, col);
        const Origin origin{sheet, row, col};
        if (d.formula) track(key, *d.formula, origin, false);
        d.formula = std::move(formula);
        // A new formula keeps the old value until it is evaluated, so that readers are
        // recalculated only if the value really changes.
        if (!d.formula) d.value = std::move(value);
        if (d.formula) track(key, *d.formula, origin, true);
        recalc({&key, 1});
    }

    // --- names ---

    void defineName(std::string_view name, std::string_view definition) {
        if (!isValidName(name)) {
            throw WorkbookError(ErrorNumber::BadName,
                                "Invalid name \"" + std::string(name.substr(0, 100)) +
                                    "\": a name starts with a letter, \"_\" or \"\\\", holds "
                                    "letters, digits, \"_\" and \".\", and is no cell reference");
        }
        const std::string_view text = withoutEquals(definition);
        if (text.size() > kMaxFormulaLength) {
            throw WorkbookError(ErrorNumber::BadFormula, "Invalid definition of " +
                                                             std::string(name) + ": too long");
        }
        NameDefinition next;
        next.spelling = std::string(name);
        if (!text.empty()) {
            next.origin = {current, 1, 1};
            next.formula = parseFormula(text, next.origin, *this, true);
            next.text = std::string(text);
            const auto& tokens = next.formula->tokens();
            const Op first = tokens[0].op;
            const bool literal = first == Op::Number || first == Op::String ||
                                 first == Op::Boolean || first == Op::Error;
            if (tokens.size() == 1 && first == Op::Ref) {
                int s, r, c;
                Formula::resolveCell(tokens[0], next.origin, s, r, c);
                next.kind = NameDefinition::Kind::Reference;
                next.area = {s, r, c, r, c};
            } else if (tokens.size() == 1 && first == Op::Range) {
                next.kind = NameDefinition::Kind::Reference;
                next.formula->resolveRange(tokens[0], next.origin, next.area);
            } else if ((tokens.size() == 1 && literal) ||
                       (tokens.size() == 2 && first == Op::Number &&
                        (tokens[1].op == Op::Neg || tokens[1].op == Op::UPlus))) {
                next.kind = NameDefinition::Kind::Constant;
                next.constant = interpreter.evaluate(*next.formula, next.origin);
            } else {
                next.kind = NameDefinition::Kind::Formula;
            }
        }
        const NameId id = names.intern(name);
        const std::vector<CellKey> listeners = tracker.nameListeners(id);
        for (CellKey key : listeners) {
            CellData& d = at(key);
            track(key, *d.formula, {keySheet(key), keyRow(key), keyCol(key)}, false);
        }
        names[id] = std::move(next);
        for (CellKey key : listeners) {
            CellData& d = at(key);
            track(key, *d.formula, {keySheet(key), keyRow(key), keyCol(key)}, true);
        }
        recalc(listeners);
    }

    std::string definitionText(std::string_view name) const {
        const NameId* id = names.find(name);
        if (id == nullptr) return {};
        const NameDefinition& def = names[*id];
        switch (def.kind) {
        case NameDefinition::Kind::Undefined: return {};
        case NameDefinition::Kind::Reference: {
            if (def.area.sheet > sheetCount()) return "#REF!";
            std::string s = quotedSheetName(sheetName(def.area.sheet)) + "!" +
                            cellRefText(def.area.row1, def.area.col1, true);
            if (!def.area.isCell()) s += ":" + cellRefText(def.area.row2, def.area.col2, true);
            return s;
        }
        case NameDefinition::Kind::Constant:
        case NameDefinition::Kind::Formula: return def.text;
        }
        return {};
    }

    // --- sheets ---

    void checkSheetName(int sheet, std::string_view name) const {
        std::string why;
        if (name.empty() || name.size() > 31) {
            why = "a sheet name has 1 to 31 characters";
        } else if (name.find_first_of(":\\/?*[]") != std::string_view::npos) {
            why = "a sheet name may not hold : \\ / ? * [ or ]";
        } else if (const int other = sheetIndex(name); other != 0 && other != sheet) {
            why = "sheet " + std::to_string(other) + " has that name";
        }
        if (!why.empty()) {
            throw WorkbookError(ErrorNumber::BadArgument,
                                "Invalid sheet name \"" + std::string(name.substr(0, 100)) +
                                    "\": " + why);
        }
    }

    void addSheet() {
        const int number = sheetCount() + 1;
        std::string name = "Sheet" + std::to_string(number);
        for (int k = number; sheetIndex(name) != 0; ++k) name = "Sheet" + std::to_string(k + 1);
        sheets.push_back({name, {}});
    }

    void setSheetCount(int count) {
        if (count < 1 || count > 32767) {
            throw WorkbookError(ErrorNumber::BadArgument,
                                "Invalid sheet count " + std::to_string(count) +
                                    ": 1 to 32767 sheets");
        }
        while (sheetCount() < count) addSheet();
        if (sheetCount() == count) return;
        for (int s = count + 1; s <= sheetCount(); ++s) {
            sheets[static_cast<std::size_t>(s - 1)].forEachCell([&](int row, int col,
                                                                     CellData& d) {
                if (d.formula) track(cellKey(s, row, col), *d.formula, {s, row, col}, false);
            });
        }
        sheets.resize(static_cast<std::size_t>(count));
        formulaCache.clear();
        current = std::min(current, count);
        recalcAll();
    }

    // --- reading ---

    std::string displayText(const CellData* d) const {
        if (d == nullptr) return {};
        const CellValue& v = d->value;
        switch (v.kind()) {
        case CellValue::Kind::Empty: return {};
        case CellValue::Kind::Number:
            return d->format ? d->format->formatNumber(v.number()) : formatGeneral(v.number());
        case CellValue::Kind::Text: return d->format ? d->format->formatText(v.text()) : v.text();
        case CellValue::Kind::Boolean: return v.boolean() ? "TRUE" : "FALSE";
        case CellValue::Kind::Error: return std::string(errorText(v.error()));
        }
        return {};
    }

    std::string entryText(const CellData* d, int sheet, int row, int col) const {
        if (d == nullptr) return {};
        if (d->formula) return "=" + d->formula->render({sheet, row, col}, *this, false);
        const CellValue& v = d->value;
        switch (v.kind()) {
        case CellValue::Kind::Empty: return {};
        case CellValue::Kind::Number:
            return d->format && d->format->isDate() ? shortDateText(v.number())
                                                    : plainNumberText(v.number());
        case CellValue::Kind::Text: return v.text();
        case CellValue::Kind::Boolean: return v.boolean() ? "TRUE" : "FALSE";
        case CellValue::Kind::Error: return std::string(errorText(v.error()));
        }
        return {};
    }

    void setEntry(int sheet, int row, int col, std::string_view entry) {
        check(sheet, row, col);
        const ParsedEntry e = parseEntry(entry);
        switch (e.kind) {
        case ParsedEntry::Kind::Empty: setContent(sheet, row, col, {}, nullptr); return;
        case ParsedEntry::Kind::Number:
            setContent(sheet, row, col, CellValue::number(e.number), nullptr);
            return;
        case ParsedEntry::Kind::Date: {
            CellData& d = sheets[static_cast<std::size_t>(sheet - 1)].get(row, col);
            if (!d.format) d.format = NumberFormat::parse("m/d/yyyy");
            setContent(sheet, row, col, CellValue::number(e.number), nullptr);
            return;
        }
        case ParsedEntry::Kind::Formula: {
            FormulaPtr f = parseCellFormula(sheet, row, col, trimmed(e.text));
            setContent(sheet, row, col, {}, std::move(f));
            return;
        }
        case ParsedEntry::Kind::Text: setContent(sheet, row, col, CellValue::text(e.text), nullptr);
            return;
        }
    }
};

Workbook::Workbook() : Workbook(std::vector<std::string>{"Sheet1"}) {}

Workbook::Workbook(const std::vector<std::string>& sheetNames) : m_impl(std::make_unique<Impl>()) {
    if (sheetNames.empty()) {
        throw WorkbookError(ErrorNumber::BadArgument, "A workbook needs at least one sheet");
    }
    for (std::size_t i = 0; i < sheetNames.size(); ++i) {
        m_impl->checkSheetName(0, sheetNames[i]);
        m_impl->sheets.push_back({sheetNames[i], {}});
    }
}

Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

int Workbook::SheetCount() const { return m_impl->sheetCount(); }
void Workbook::SheetCount(int count) { m_impl->setSheetCount(count); }
int Workbook::Sheet() const { return m_impl->current; }

void Workbook::Sheet(int sheet) {
    m_impl->checkSheet(sheet);
    m_impl->current = sheet;
}

std::string Workbook::SheetName(int sheet) const {
    m_impl->checkSheet(sheet);
    return m_impl->sheetName(sheet);
}

void Workbook::SheetName(int sheet, std::string_view name) {
    m_impl->checkSheet(sheet);
    m_impl->checkSheetName(sheet, name);
    m_impl->sheets[static_cast<std::size_t>(sheet - 1)].name = std::string(name);
    m_impl->formulaCache.clear();
}

double Workbook::NumberSRC(int sheet, int row, int col) const {
    const CellData* d = m_impl->find(sheet, row, col);
    if (d == nullptr) return 0.0;
    return d->value.isBoolean() ? (d->value.boolean() ? 1.0 : 0.0) : d->value.number();
}

void Workbook::NumberSRC(int sheet, int row, int col, double value) {
    if (!std::isfinite(value)) {
        throw WorkbookError(ErrorNumber::BadArgument, "Invalid number: not finite");
    }
    m_impl->setContent(sheet, row, col, CellValue::number(value), nullptr);
}

std::string Workbook::TextSRC(int sheet, int row, int col) const {
    return m_impl->displayText(m_impl->find(sheet, row, col));
}

void Workbook::TextSRC(int sheet, int row, int col, std::string_view text) {
    m_impl->setContent(sheet, row, col,
                       text.empty() ? CellValue() : CellValue::text(std::string(text)), nullptr);
}

std::string Workbook::EntrySRC(int sheet, int row, int col) const {
    return m_impl->entryText(m_impl->find(sheet, row, col), sheet, row, col);
}

void Workbook::EntrySRC(int sheet, int row, int col, std::string_view entry) {
    m_impl->setEntry(sheet, row, col, entry);
}

std::string Workbook::FormulaSRC(int sheet, int row, int col) const {
    const CellData* d = m_impl->find(sheet, row, col);
    if (d == nullptr || !d->formula) return {};
    return d->formula->render({sheet, row, col}, *m_impl, false);
}

void Workbook::FormulaSRC(int sheet, int row, int col, std::string_view formula) {
    m_impl->check(sheet, row, col);
    const std::string_view text = withoutEquals(formula);
    if (text.empty()) {
        m_impl->setContent(sheet, row, col, {}, nullptr);
        return;
    }
    FormulaPtr f = m_impl->parseCellFormula(sheet, row, col, text);
    m_impl->setContent(sheet, row, col, {}, std::move(f));
}

CellValue Workbook::ValueSRC(int sheet, int row, int col) const {
    const CellData* d = m_impl->find(sheet, row, col);
    return d ? d->value : CellValue();
}

std::shared_ptr<const NumberFormat> Workbook::NumberFormatSRC(int sheet, int row, int col) const {
    const CellData* d = m_impl->find(sheet, row, col);
    return d ? d->format : nullptr;
}

void Workbook::NumberFormatSRC(int sheet, int row, int col,
                               std::shared_ptr<const NumberFormat> format) {
    m_impl->check(sheet, row, col);
    m_impl->sheets[static_cast<std::size_t>(sheet - 1)].get(row, col).format = std::move(format);
}

double Workbook::NumberRC(int row, int col) const { return NumberSRC(m_impl->current, row, col); }
void Workbook::NumberRC(int row, int col, double value) {
    NumberSRC(m_impl->current, row, col, value);
}
std::string Workbook::TextRC(int row, int col) const { return TextSRC(m_impl->current, row, col); }
void Workbook::TextRC(int row, int col, std::string_view text) {
    TextSRC(m_impl->current, row, col, text);
}
std::string Workbook::EntryRC(int row, int col) const {
    return EntrySRC(m_impl->current, row, col);
}
void Workbook::EntryRC(int row, int col, std::string_view entry) {
    EntrySRC(m_impl->current, row, col, entry);
}

int Workbook::TypeRC(int row, int col) const {
    const CellData* d = m_impl->find(m_impl->current, row, col);
    if (d == nullptr) return TypeEmpty;
    if (d->formula) return TypeFormula;
    switch (d->value.kind()) {
    case CellValue::Kind::Empty: return TypeEmpty;
    case CellValue::Kind::Number: return TypeNumber;
    case CellValue::Kind::Text: return TypeText;
    case CellValue::Kind::Boolean: return TypeBoolean;
    case CellValue::Kind::Error: return TypeError;
    }
    return TypeEmpty;
}

int Workbook::LastRow() const {
    int last = 0;
    m_impl->sheets[static_cast<std::size_t>(m_impl->current - 1)].forEachCell(
        [&](int row, int, const CellData& d) {
            if (d.hasContent()) last = std::max(last, row);
        });
    return last;
}

int Workbook::LastCol() const {
    int last = 0;
    m_impl->sheets[static_cast<std::size_t>(m_impl->current - 1)].forEachCell(
        [&](int, int col, const CellData& d) {
            if (d.hasContent()) last = std::max(last, col);
        });
    return last;
}

std::string Workbook::RefText(int row, int col, bool absolute) const {
    return cellRefText(row, col, absolute);
}

std::string Workbook::DefinedName(std::string_view name) const {
    return m_impl->definitionText(name);
}

void Workbook::DefinedName(std::string_view name, std::string_view definition) {
    m_impl->defineName(name, definition);
}

void Workbook::Recalc() { m_impl->recalcAll(); }

std::uint64_t Workbook::evaluationCount() const { return m_impl->evaluations; }

void Workbook::setTodaySource(std::function<DaySerial()> today) {
    m_impl->todaySource = today ? std::move(today) : std::function<DaySerial()>(systemToday);
}

}  // namespace wb
