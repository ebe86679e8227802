// The last stage of the formula pipeline: a parsed formula evaluated on a value stack.
#pragma once

#include "formula.h"
#include "names.h"
#include "value.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace wb::detail {

/// The interpreter's value stack: grows as needed and never shrinks its storage, so pushing
/// costs a compare and a copy.
class ValueStack {
public:
    void push_back(const StackValue& v) {
        if (m_top == m_items.size()) {
            m_items.resize(m_items.empty() ? 64 : m_items.size() * 2);
        }
        m_items[m_top++] = v;
    }
    void pop_back() { --m_top; }
    StackValue& back() { return m_items[m_top - 1]; }
    StackValue& operator[](std::size_t i) { return m_items[i]; }
    StackValue* data() { return m_items.data(); }
    std::size_t size() const { return m_top; }
    /// Drops entries down to `n` (never grows).
    void resize(std::size_t n) { m_top = n; }

private:
    std::vector<StackValue> m_items;
    std::size_t m_top = 0;
};

/// Evaluates parsed formulas against a workbook. Keeps its stack between calls so that
/// evaluation allocates nothing once warmed up. Not re-entrant across threads.
///
/// A name defined by a formula means the same wherever it is used, so its value is worked out
/// once and kept until forgetNames: a name read by many cells, or many times by one formula
/// (d1 = "d2+d2", d2 = "d3+d3", ...), costs one evaluation. The names a name needs are worked
/// out first, deepest first, without recursion, so a chain of names of any length costs no
/// stack. Names that reach themselves give #CIRC!.
class Interpreter {
public:
    Interpreter(const EvalContext& ctx, const NameTable& names) : m_ctx(ctx), m_names(names) {}

    /// The value of a formula at its cell: a reference is read, a range gives #VALUE!.
    CellValue evaluate(const Formula& formula, const Origin& origin);

    /// Forgets the values of names: called before the cells or names they read may have
    /// changed (at the start of every recalculation).
    void forgetNames();

private:
    /// The result as the stack holds it: a value or, for a formula that is only a reference,
    /// that reference. Its text, if any, lives until evaluate() returns.
    StackValue evaluateRaw(const Formula& formula, const Origin& origin);
    void run(const Formula& formula, const Origin& origin);
    void pushName(NameId id);
    /// Works out the value of a name defined by a formula, and first of every such name it
    /// needs.
    void evaluateName(NameId id);
    /// A binary operator; `snap` for a sum or difference read as 0 when it cancels to 15
    /// significant digits (Token::snapsToZero).
    void binary(Op op, bool snap);
    /// A number, a reference to a number or an empty cell, read without copying; false for
    /// anything else (which takes the general path).
    bool plainNumber(const StackValue& v, double& out) const;

    // The value of a name of this round (epoch): being worked out, or known.
    struct NameValue {
        std::uint64_t epoch = 0;
        bool known = false;
        bool open = false;     // being worked out: the names it reads come first
        bool circular = false; // on a circle of names: its value is #CIRC!
        StackValue value;
    };
    NameValue& nameValue(NameId id);

    const EvalContext& m_ctx;
    const NameTable& m_names;
    ValueStack m_stack;
    std::vector<NameValue> m_nameValues; // by name id
    std::uint64_t m_epoch = 1;           // a NameValue of an older epoch is not known
    std::deque<std::string> m_nameTexts; // the texts of known name values
    struct NameFrame {
        NameId id;
        std::size_t next; // the next of the name's reads to look at
    };
    std::vector<NameFrame> m_nameFrames;
};

} // namespace wb::detail
