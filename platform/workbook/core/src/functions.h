// The built-in functions: one enumerator each, one lookup table with their names, argument
// counts and implementations. The implementations are grouped by kind in functions_*.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "value.h"

namespace wb::detail {

enum class FunctionId : std::uint16_t {
    // math
    Sum, Round, RoundUp, RoundDown, Int, Abs, Mod, Min, Max, Average, Count, Power, Exp, Ln,
    Sqrt,
    // logic and information
    If, And, Or, Not, IsBlank, IsError, IsNumber, IsText,
    // lookup
    VLookup, HLookup, Index, Match,
    // text
    Value, Len, Trim, Left, Right, Mid, Concatenate, Upper,
    // date
    Date, Year, Month, Day, Today,
    Count_,  // number of functions, not a function
};

class EvalContext;

/// A function's implementation: the arguments as the interpreter evaluated them (references
/// stay references, so a range reaches VLOOKUP as a range), the result a value or a reference.
using FunctionImpl = StackValue (*)(EvalContext& ctx, std::span<const StackValue> args);

struct FunctionInfo {
    std::string_view name;  ///< upper case, as formulas are rendered
    int minArgs;
    int maxArgs;            ///< 255 for "any number"
    FunctionImpl impl;
    bool isVolatile = false;  ///< recalculated by every full recalculation (TODAY)
};

/// The function of a name, case-insensitively; nothing for an unknown name.
std::optional<FunctionId> findFunction(std::string_view name);

/// The table entry of a function.
const FunctionInfo& functionInfo(FunctionId id);

// Implementations, by kind (functions_math.cpp, functions_logic.cpp, functions_lookup.cpp,
// functions_text.cpp, functions_date.cpp).
StackValue fnSum(EvalContext&, std::span<const StackValue>);
StackValue fnRound(EvalContext&, std::span<const StackValue>);
StackValue fnRoundUp(EvalContext&, std::span<const StackValue>);
StackValue fnRoundDown(EvalContext&, std::span<const StackValue>);
StackValue fnInt(EvalContext&, std::span<const StackValue>);
StackValue fnAbs(EvalContext&, std::span<const StackValue>);
StackValue fnMod(EvalContext&, std::span<const StackValue>);
StackValue fnMin(EvalContext&, std::span<const StackValue>);
StackValue fnMax(EvalContext&, std::span<const StackValue>);
StackValue fnAverage(EvalContext&, std::span<const StackValue>);
StackValue fnCount(EvalContext&, std::span<const StackValue>);
StackValue fnPower(EvalContext&, std::span<const StackValue>);
StackValue fnExp(EvalContext&, std::span<const StackValue>);
StackValue fnLn(EvalContext&, std::span<const StackValue>);
StackValue fnSqrt(EvalContext&, std::span<const StackValue>);
StackValue fnIf(EvalContext&, std::span<const StackValue>);
StackValue fnAnd(EvalContext&, std::span<const StackValue>);
StackValue fnOr(EvalContext&, std::span<const StackValue>);
StackValue fnNot(EvalContext&, std::span<const StackValue>);
StackValue fnIsBlank(EvalContext&, std::span<const StackValue>);
StackValue fnIsError(EvalContext&, std::span<const StackValue>);
StackValue fnIsNumber(EvalContext&, std::span<const StackValue>);
StackValue fnIsText(EvalContext&, std::span<const StackValue>);
StackValue fnVLookup(EvalContext&, std::span<const StackValue>);
StackValue fnHLookup(EvalContext&, std::span<const StackValue>);
StackValue fnIndex(EvalContext&, std::span<const StackValue>);
StackValue fnMatch(EvalContext&, std::span<const StackValue>);
StackValue fnValue(EvalContext&, std::span<const StackValue>);
StackValue fnLen(EvalContext&, std::span<const StackValue>);
StackValue fnTrim(EvalContext&, std::span<const StackValue>);
StackValue fnLeft(EvalContext&, std::span<const StackValue>);
StackValue fnRight(EvalContext&, std::span<const StackValue>);
StackValue fnMid(EvalContext&, std::span<const StackValue>);
StackValue fnConcatenate(EvalContext&, std::span<const StackValue>);
StackValue fnUpper(EvalContext&, std::span<const StackValue>);
StackValue fnDate(EvalContext&, std::span<const StackValue>);
StackValue fnYear(EvalContext&, std::span<const StackValue>);
StackValue fnMonth(EvalContext&, std::span<const StackValue>);
StackValue fnDay(EvalContext&, std::span<const StackValue>);
StackValue fnToday(EvalContext&, std::span<const StackValue>);

}  // namespace wb::detail
