// Workbook::Impl: whether a proposed entry meets its cell's validation rule, found without
// touching the workbook.
#include "common/trim.h"
#include "wbcore/entry.h"
#include "wbcore/error.h"
#include "workbookimpl.h"

namespace wb {

using namespace detail;

namespace {

// The workbook as a formula reads it with one cell holding a proposed value instead of its
// own.
class ProposedCell final : public EvalContext {
public:
    ProposedCell(const EvalContext& base, int sheet, int row, int col, CellValue value)
        : m_base(base), m_sheet(sheet), m_row(row), m_col(col), m_value(std::move(value)) {}

    const CellValue* cell(int s, int r, int c) const override {
        if (s == m_sheet && r == m_row && c == m_col)
            return m_value.isEmpty() ? nullptr : &m_value;
        return m_base.cell(s, r, c);
    }
    int sheetCount() const override { return m_base.sheetCount(); }
    double today() const override { return m_base.today(); }
    bool visitRuns(const Area& a, VisitRun visit, void* state) const override {
        if (!a.contains(m_sheet, m_row, m_col))
            return m_base.visitRuns(a, visit, state);
        // The columns before the cell's, the cell's column above it, the cell itself, below
        // it, then the columns after it.
        if (a.col1 < m_col &&
            !m_base.visitRuns({a.sheet, a.row1, a.col1, a.row2, m_col - 1}, visit, state))
            return false;
        if (a.row1 < m_row &&
            !m_base.visitRuns({a.sheet, a.row1, m_col, m_row - 1, m_col}, visit, state))
            return false;
        if (!visit(state, ValueRun{&m_value, 1, sizeof(CellValue), m_row, m_col}))
            return false;
        if (m_row < a.row2 &&
            !m_base.visitRuns({a.sheet, m_row + 1, m_col, a.row2, m_col}, visit, state))
            return false;
        return m_col >= a.col2 ||
               m_base.visitRuns({a.sheet, a.row1, m_col + 1, a.row2, a.col2}, visit, state);
    }

private:
    const EvalContext& m_base;
    int m_sheet, m_row, m_col;
    CellValue m_value;
};

// The workbook's names as a formula that is only checked, never kept, reads them: a name the
// workbook has never seen is not added to it, and evaluates as undefined (#NAME?).
class NamesAsTheyAre final : public ParseNames {
public:
    NamesAsTheyAre(const ParseNames& sheets, const NameTable& names)
        : m_sheets(sheets), m_names(names) {}

    int sheetIndex(std::string_view name) const override { return m_sheets.sheetIndex(name); }
    std::uint32_t nameId(std::string_view name) override {
        const NameId* id = m_names.find(name);
        return id ? *id : kUnknownName;
    }

private:
    const ParseNames& m_sheets;
    const NameTable& m_names;
};

} // namespace

bool Workbook::Impl::entryIsValid(int sheet, int row, int col, std::string_view entry) const {
    const std::string& rule = formatAt(sheet, row, col).validation().rule;
    const std::string_view ruleText = withoutEquals(rule);
    if (ruleText.empty())
        return true;
    const Origin origin{sheet, row, col};
    NamesAsTheyAre parseNames(*this, names);
    CellValue proposed;
    FormulaPtr ruleFormula;
    try {
        const ParsedEntry e = parsedEntryAt(sheet, row, col, entry);
        switch (e.kind) {
        case ParsedEntry::Kind::Empty:
            break;
        case ParsedEntry::Kind::Number:
        case ParsedEntry::Kind::Date:
            proposed = CellValue::number(e.number);
            break;
        case ParsedEntry::Kind::Text:
            proposed = CellValue::text(e.text);
            break;
        case ParsedEntry::Kind::Formula: {
            const FormulaPtr f = parseFormula(common::trimmed(e.text), origin, parseNames);
            Interpreter own{*this, names};
            proposed = own.evaluate(*f, origin);
            break;
        }
        }
        ruleFormula = parseFormula(ruleText, origin, parseNames);
    } catch (const WorkbookError&) {
        return true; // an entry or a rule that does not read is left to the write
    }
    ProposedCell context(*this, sheet, row, col, std::move(proposed));
    Interpreter checker{context, names};
    const CellValue verdict = checker.evaluate(*ruleFormula, origin);
    switch (verdict.kind()) {
    case CellValue::Kind::Boolean:
        return verdict.boolean();
    case CellValue::Kind::Number:
        return verdict.number() != 0;
    case CellValue::Kind::Error:
        return verdict.error() == CellError::Name;
    case CellValue::Kind::Empty:
    case CellValue::Kind::Text:
        return true;
    }
    return true;
}

} // namespace wb
