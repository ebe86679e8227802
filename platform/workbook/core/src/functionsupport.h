// Helpers shared by the function implementations: reading arguments the way spreadsheet
// functions read them.
#pragma once

#include <cmath>
#include <span>

#include "value.h"

namespace wb::detail {

/// How a function that takes many numbers reads them.
///  - Cells of a reference: numbers count; texts, booleans and empty cells are skipped; an
///    error value is the result (unless `skipErrors`).
///  - Arguments given directly: numbers, booleans (0/1), numeric text and an omitted argument
///    (0) count; other text gives #VALUE!; an error value is the result (unless `skipErrors`,
///    which also skips text that is not a number).
/// `visit(double)` sees each number. Returns false with `err` set on the first error.
template <class Visit>
bool forEachNumber(const EvalContext& ctx, std::span<const StackValue> args, bool skipErrors,
                   CellError& err, Visit&& visit) {
    for (const StackValue& arg : args) {
        if (arg.kind == StackValue::Kind::Ref) {
            const Area& a = arg.area;
            if (a.sheet < 1 || a.sheet > ctx.sheetCount()) {
                if (skipErrors) continue;
                err = CellError::Ref;
                return false;
            }
            const bool ok = ctx.forEachValue(a, [&](const CellValue& v) {
                if (v.isNumber()) {
                    visit(v.number());
                } else if (v.isError() && !skipErrors) {
                    err = v.error();
                    return false;
                }
                return true;
            });
            if (!ok) return false;
            continue;
        }
        double x;
        CellError e;
        if (toNumber(arg, x, e)) {
            visit(x);
        } else if (!skipErrors) {
            err = e;
            return false;
        }
    }
    return true;
}

/// A scalar argument as a number, or an error result.
inline bool numberArg(const EvalContext& ctx, const StackValue& arg, double& out,
                      StackValue& errorResult) {
    CellError err;
    if (!toNumber(ctx.scalar(arg), out, err)) {
        errorResult = StackValue::err(err);
        return false;
    }
    return true;
}

/// A scalar argument as text, or an error result.
inline bool textArg(const EvalContext& ctx, const StackValue& arg, std::string& out,
                    StackValue& errorResult) {
    CellError err;
    if (!toText(ctx.scalar(arg), out, err)) {
        errorResult = StackValue::err(err);
        return false;
    }
    return true;
}

/// A result number: infinities and NaN become #NUM!.
inline StackValue numberResult(double x) {
    return std::isfinite(x) ? StackValue::num(x) : StackValue::err(CellError::Num);
}

/// a^b as a spreadsheet gives it: 0^0 is #NUM!, 0 to a negative power #DIV/0!, a negative
/// number to a fractional power and overflow #NUM!.
inline StackValue powerResult(double a, double b) {
    if (a == 0.0 && b == 0.0) {
        return StackValue::err(CellError::Num);
    }
    if (a == 0.0 && b < 0.0) {
        return StackValue::err(CellError::Div0);
    }
    return numberResult(std::pow(a, b));
}

enum class RoundMode { HalfAwayFromZero, AwayFromZero, TowardZero };

/// Rounds to `digits` decimal places (negative: to tens, hundreds, ...) on the number's decimal
/// value to 15 significant digits, so ROUND(2.675, 2) is 2.68 although the double 2.675 lies
/// a hair below it.
double roundDecimal(double x, double digits, RoundMode mode);

}  // namespace wb::detail
