// The last stage of the formula pipeline: a parsed formula evaluated on a value stack.
#pragma once

#include <vector>

#include "formula.h"
#include "names.h"
#include "value.h"

namespace wb::detail {

/// The deepest chain of names defined by formulas that evaluation follows (dA = "dB+1",
/// dB = ...); a longer chain, or a name that reaches itself, gives #CIRC!.
inline constexpr int kMaxNameDepth = 64;

/// Evaluates parsed formulas against a workbook. Keeps its stack between calls so that
/// evaluation allocates nothing once warmed up. Not re-entrant across threads.
class Interpreter {
public:
    Interpreter(EvalContext& ctx, const NameTable& names) : m_ctx(ctx), m_names(names) {}

    /// The value of a formula at its cell: a reference is read, a range gives #VALUE!.
    CellValue evaluate(const Formula& formula, const Origin& origin);

    /// The result as the stack holds it: a value or, for a formula that is only a reference,
    /// that reference.
    StackValue evaluateRaw(const Formula& formula, const Origin& origin);

private:
    void run(const Formula& formula, const Origin& origin);
    void pushName(NameId id);
    void binary(Op op);
    /// A number, a reference to a number or an empty cell, read without copying; false for
    /// anything else (which takes the general path).
    bool plainNumber(const StackValue& v, double& out) const;

    EvalContext& m_ctx;
    const NameTable& m_names;
    std::vector<StackValue> m_stack;
    int m_nameDepth = 0;
};

}  // namespace wb::detail
