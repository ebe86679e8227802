// Workbook::Impl: defined names.
#include "textcheck.h"
#include "wbcore/error.h"
#include "workbookimpl.h"

namespace wb {

using namespace detail;

void Workbook::Impl::defineName(std::string_view name, std::string_view definition) {
    if (!isValidName(name)) {
        throw WorkbookError(ErrorNumber::BadName,
                            "Invalid name \"" + std::string(name.substr(0, 100)) +
                                "\": a name starts with a letter, \"_\" or \"\\\", holds "
                                "letters, digits, \"_\" and \".\", and is no cell reference");
    }
    const std::string_view text = withoutEquals(definition);
    if (text.size() > kMaxFormulaLength) {
        throw WorkbookError(ErrorNumber::BadFormula,
                            "Invalid definition of " + std::string(name) + ": too long");
    }
    if (!textcheck::isValidUtf8(text)) {
        throw WorkbookError(ErrorNumber::BadFormula,
                            "Invalid definition of " + std::string(name) + ": not UTF-8 text");
    }
    const NameId* known = names.find(name);
    const bool wasDefined =
        known != nullptr && names[*known].kind != NameDefinition::Kind::Undefined;
    if (!wasDefined && !text.empty() && definedNameCount >= DocumentLimits::maxNames) {
        throw WorkbookError(ErrorNumber::BadArgument,
                            "Cannot define " + std::string(name) + ": a workbook holds up to " +
                                std::to_string(DocumentLimits::maxNames) + " names");
    }
    NameDefinition next;
    next.spelling = std::string(name);
    if (!text.empty()) {
        next.origin = {current, 1, 1};
        next.formula = parseFormula(text, next.origin, *this, true);
        next.text = std::string(text);
        const auto& tokens = next.formula->tokens();
        const Op first = tokens[0].op;
        const bool literal = first == Op::Number || first == Op::String || first == Op::Boolean ||
                             first == Op::Error;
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
    const std::vector<CellKey> readers = tracker.nameListeners(id);
    for (CellKey key : readers) {
        CellData& d = at(key);
        track(key, *d.formula, {keySheet(key), keyRow(key), keyCol(key)}, false);
    }
    names[id] = std::move(next);
    definedNameCount = definedNameCount - (wasDefined ? 1 : 0) + (text.empty() ? 0 : 1);
    names.noteDefinition(id);
    for (CellKey key : readers) {
        CellData& d = at(key);
        track(key, *d.formula, {keySheet(key), keyRow(key), keyCol(key)}, true);
    }
    recalc(readers);
    notify(WorkbookChange::What::Formula);
}

std::string Workbook::Impl::definitionText(std::string_view name) const {
    const NameId* id = names.find(name);
    if (id == nullptr)
        return {};
    const NameDefinition& def = names[*id];
    switch (def.kind) {
    case NameDefinition::Kind::Undefined:
        return {};
    case NameDefinition::Kind::Reference: {
        if (def.area.sheet > sheetCount())
            return "#REF!";
        std::string s = quotedSheetName(sheetName(def.area.sheet)) + "!" +
                        cellRefText(def.area.row1, def.area.col1, true);
        if (!def.area.isCell())
            s += ":" + cellRefText(def.area.row2, def.area.col2, true);
        return s;
    }
    case NameDefinition::Kind::Constant:
    case NameDefinition::Kind::Formula:
        return def.text;
    }
    return {};
}

std::vector<std::string> Workbook::Impl::definedNames() const {
    std::vector<std::string> out;
    for (const NameId id : names.definedInOrder())
        out.push_back(names[id].spelling);
    return out;
}

} // namespace wb
