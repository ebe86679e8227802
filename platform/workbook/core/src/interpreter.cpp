#include "interpreter.h"

#include "functions.h"
#include "functionsupport.h"

#include <cmath>
#include <span>

namespace wb::detail {

namespace {

// `snap`: the sum or difference is the formula's value or an operand of a comparison
// (Token::snapsToZero). There a sum or difference of two numbers equal to 15 significant digits
// is exactly 0, as a spreadsheet user reads them: 100.1+200.2-300.3 is 0, not -5.7E-14, so a
// test of it against 0 takes the branch the user expects. Inside a product or a function's
// argument it keeps its binary residue: (0.1+0.2-0.3)*1 is 5.55E-17.
StackValue arithmetic(Op op, double a, double b, bool snap) {
    double r = 0.0;
    switch (op) {
    case Op::Add:
        r = snap && nearlyEqual(a, -b) ? 0.0 : a + b;
        break;
    case Op::Sub:
        r = snap && nearlyEqual(a, b) ? 0.0 : a - b;
        break;
    case Op::Mul:
        r = a * b;
        break;
    case Op::Div:
        if (b == 0.0) {
            return StackValue::err(CellError::Div0);
        }
        r = a / b;
        break;
    case Op::Pow:
        return powerResult(a, b);
    default:
        return StackValue::err(CellError::Value);
    }
    return numberResult(r);
}

} // namespace

CellValue Interpreter::evaluate(const Formula& formula, const Origin& origin) {
    CellValue value = toCellValue(m_ctx.scalar(evaluateRaw(formula, origin)));
    m_ctx.releaseTexts();
    return value;
}

StackValue Interpreter::evaluateRaw(const Formula& formula, const Origin& origin) {
    const std::size_t base = m_stack.size();
    run(formula, origin);
    const StackValue result =
        m_stack.size() > base ? m_stack.back() : StackValue::err(CellError::Value);
    m_stack.resize(base);
    return result;
}

void Interpreter::run(const Formula& formula, const Origin& origin) {
    for (const Token& t : formula.tokens()) {
        switch (t.op) {
        case Op::Number:
            m_stack.push_back(StackValue::num(t.number));
            break;
        case Op::String:
            m_stack.push_back(StackValue::borrowed(formula.string(t.index)));
            break;
        case Op::Boolean:
            m_stack.push_back(StackValue::boolean(t.number != 0.0));
            break;
        case Op::Error:
            m_stack.push_back(StackValue::err(static_cast<CellError>(t.index)));
            break;
        case Op::Ref: {
            int sheet, row, col;
            if (!Formula::resolveCell(t, origin, sheet, row, col)) {
                m_stack.push_back(StackValue::err(CellError::Ref));
            } else {
                m_stack.push_back(StackValue::ref({sheet, row, col, row, col}));
            }
            break;
        }
        case Op::Range: {
            Area area;
            if (!formula.resolveRange(t, origin, area)) {
                m_stack.push_back(StackValue::err(CellError::Ref));
            } else {
                m_stack.push_back(StackValue::ref(area));
            }
            break;
        }
        case Op::Name:
            pushName(t.index);
            break;
        case Op::Missing: {
            StackValue v;
            v.kind = StackValue::Kind::Missing;
            m_stack.push_back(v);
            break;
        }
        case Op::Paren:
        case Op::UPlus:
            break;
        case Op::Neg:
        case Op::Percent: {
            StackValue& top = m_stack.back();
            double x;
            CellError err;
            if (plainNumber(top, x)) {
                top = StackValue::num(t.op == Op::Neg ? -x : x / 100.0);
                break;
            }
            top = m_ctx.scalar(top);
            if (!toNumber(top, x, err)) {
                top = StackValue::err(err);
            } else {
                top = StackValue::num(t.op == Op::Neg ? -x : x / 100.0);
            }
            break;
        }
        case Op::Func: {
            const std::size_t first = m_stack.size() - t.argc;
            const FunctionInfo& info = functionInfo(static_cast<FunctionId>(t.func));
            StackValue result =
                info.impl(m_ctx, std::span<const StackValue>(m_stack.data() + first, t.argc));
            m_stack.resize(first);
            m_stack.push_back(result);
            break;
        }
        case Op::UnknownFunc:
            m_stack.resize(m_stack.size() - t.argc);
            m_stack.push_back(StackValue::err(CellError::Name));
            break;
        default:
            binary(t.op, t.snapsToZero);
            break;
        }
    }
}

bool Interpreter::plainNumber(const StackValue& v, double& out) const {
    if (v.kind == StackValue::Kind::Number) {
        out = v.number;
        return true;
    }
    if (v.kind == StackValue::Kind::Ref && v.area.isCell() && v.area.sheet >= 1 &&
        v.area.sheet <= m_ctx.sheetCount()) {
        const CellValue* c = m_ctx.cell(v.area.sheet, v.area.row1, v.area.col1);
        if (c == nullptr) {
            out = 0.0;
            return true;
        }
        if (c->isNumber()) {
            out = c->number();
            return true;
        }
    }
    return false;
}

void Interpreter::binary(Op op, bool snap) {
    // The common case, two numbers for arithmetic, without copying values around.
    if (op <= Op::Pow) {
        double x, y;
        if (plainNumber(m_stack[m_stack.size() - 2], x) && plainNumber(m_stack.back(), y)) {
            m_stack.pop_back();
            m_stack.back() = arithmetic(op, x, y, snap);
            return;
        }
    }
    StackValue b = m_ctx.scalar(m_stack.back());
    m_stack.pop_back();
    StackValue& slot = m_stack.back();
    StackValue a = m_ctx.scalar(slot);
    if (a.isError()) {
        slot = std::move(a);
        return;
    }
    if (b.isError()) {
        slot = std::move(b);
        return;
    }
    CellError err = CellError::Value;
    switch (op) {
    case Op::Concat: {
        std::string x, y;
        if (!toText(a, x, err) || !toText(b, y, err)) {
            slot = StackValue::err(err);
        } else if (x.size() + y.size() > kMaxTextResult) {
            slot = StackValue::err(CellError::Value); // longer than a cell can hold
        } else {
            slot = m_ctx.ownText(x + y);
        }
        return;
    }
    case Op::Eq:
        slot = StackValue::boolean(compareScalars(a, b) == 0);
        return;
    case Op::Ne:
        slot = StackValue::boolean(compareScalars(a, b) != 0);
        return;
    case Op::Lt:
        slot = StackValue::boolean(compareScalars(a, b) < 0);
        return;
    case Op::Le:
        slot = StackValue::boolean(compareScalars(a, b) <= 0);
        return;
    case Op::Gt:
        slot = StackValue::boolean(compareScalars(a, b) > 0);
        return;
    case Op::Ge:
        slot = StackValue::boolean(compareScalars(a, b) >= 0);
        return;
    default:
        break;
    }
    double x, y;
    if (!toNumber(a, x, err) || !toNumber(b, y, err)) {
        slot = StackValue::err(err);
        return;
    }
    slot = arithmetic(op, x, y, snap);
}

void Interpreter::forgetNames() {
    ++m_epoch;
    m_nameTexts.clear();
}

Interpreter::NameValue& Interpreter::nameValue(NameId id) {
    if (id >= m_nameValues.size())
        m_nameValues.resize(m_names.size());
    NameValue& v = m_nameValues[id];
    if (v.epoch != m_epoch)
        v = NameValue{m_epoch, false, false, false, {}};
    return v;
}

void Interpreter::evaluateName(NameId root) {
    // Within a walk every name a name reads is known (or open, on a circle) before it is
    // evaluated: nothing to do for the names that evaluation meets.
    if (nameValue(root).known || !m_nameFrames.empty())
        return;
    // Depth first over the names each name reads; a name is evaluated once every name it
    // reads is known. A name met again while it is still open closes a circle: every name
    // from it to the top of the walk lies on the circle.
    m_nameFrames.push_back({root, 0});
    nameValue(root).open = true;
    while (!m_nameFrames.empty()) {
        NameFrame& frame = m_nameFrames.back();
        const NameDefinition& def = m_names[frame.id];
        const std::vector<Token>& reads = def.formula->reads();
        bool deeper = false;
        // `frame` is not touched once a deeper frame is pushed: the push may move the frames.
        while (!deeper && frame.next < reads.size()) {
            const Token& t = reads[frame.next++];
            if (t.op != Op::Name || t.index >= m_names.size() ||
                m_names[t.index].kind != NameDefinition::Kind::Formula)
                continue;
            const NameId id = t.index;
            NameValue& child = nameValue(id);
            if (child.known)
                continue;
            if (child.open) {
                for (auto f = m_nameFrames.rbegin(); f != m_nameFrames.rend(); ++f) {
                    nameValue(f->id).circular = true;
                    if (f->id == id)
                        break;
                }
                continue;
            }
            child.open = true;
            m_nameFrames.push_back({id, 0});
            deeper = true;
        }
        if (deeper)
            continue;
        const NameId id = frame.id;
        m_nameFrames.pop_back();
        StackValue value = nameValue(id).circular ? StackValue::err(CellError::Circular)
                                                  : evaluateRaw(*def.formula, def.origin);
        if (value.kind == StackValue::Kind::Text) {
            // Kept beyond the evaluation that made it, for every later reader of the name.
            m_nameTexts.emplace_back(value.text());
            value.textPtr = &m_nameTexts.back();
        }
        NameValue& v = nameValue(id);
        v.known = true;
        v.open = false;
        v.value = value;
    }
}

void Interpreter::pushName(NameId id) {
    if (id >= m_names.size()) { // kUnknownName
        m_stack.push_back(StackValue::err(CellError::Name));
        return;
    }
    const NameDefinition& def = m_names[id];
    switch (def.kind) {
    case NameDefinition::Kind::Undefined:
        m_stack.push_back(StackValue::err(CellError::Name));
        return;
    case NameDefinition::Kind::Reference:
        m_stack.push_back(StackValue::ref(def.area));
        return;
    case NameDefinition::Kind::Constant:
        m_stack.push_back(fromCell(&def.constant));
        return;
    case NameDefinition::Kind::Formula: {
        evaluateName(id);
        const NameValue& v = nameValue(id);
        // A name still open here lies on a circle of names.
        m_stack.push_back(v.known ? v.value : StackValue::err(CellError::Circular));
        return;
    }
    }
}

} // namespace wb::detail
