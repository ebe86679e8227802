// The tokens of a parsed formula, kept in reverse Polish order, and the lexer's tokens.
#pragma once

#include "wbcore/cellvalue.h"

#include <cstdint>
#include <string_view>

namespace wb::detail {

/// What the lexer reads from formula text.
enum class LexKind : std::uint8_t {
    End,
    Number,      ///< 12, 1.5, .5, 1e-3
    String,      ///< "text" with "" for a quote; `text` is the raw inside, quotes doubled
    Error,       ///< #DIV/0! and the other error literals
    Word,        ///< a cell reference, a name, a function name, TRUE or FALSE (may hold '$')
    SheetPrefix, ///< Sheet! or 'Sheet name'!; `text` is the name as written, quotes and all
    Plus,
    Minus,
    Star,
    Slash,
    Caret,
    Ampersand,
    Percent,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    LParen,
    RParen,
    Comma,
    Colon,
    Invalid, ///< a character no formula may hold
};

struct LexToken {
    LexKind kind = LexKind::End;
    std::string_view text;              ///< the token's characters as written (see LexKind)
    double number = 0.0;                ///< for Number
    CellError error = CellError::Value; ///< for Error
    std::size_t offset = 0;             ///< where the token starts in the formula text
};

/// A reference to one cell as written in a formula. A relative row or column is stored as the
/// offset from the formula's own cell, so one parsed formula serves every copy of it.
struct RefPart {
    std::int32_t row = 0; ///< absolute row, or offset from the formula's row
    std::int16_t col = 0; ///< absolute column, or offset from the formula's column
    bool rowAbs = false;
    bool colAbs = false;
};

/// An operation of a parsed formula in reverse Polish order.
enum class Op : std::uint8_t {
    Number,
    String,
    Boolean,
    Error,
    Ref,     ///< one cell; payload `ref`
    Range,   ///< two corners; payload index into Formula::ranges
    Name,    ///< a workbook name; payload name id
    Missing, ///< an argument left out: IF(a,b,)
    Add,
    Sub,
    Mul,
    Div,
    Pow,
    Concat,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Neg,
    UPlus,
    Percent,
    Paren, ///< parentheses as written; evaluation passes the value through
    Func,  ///< a built-in function; `func` and `argc`
    /// A function the engine does not have: `argc` arguments, its name as written the string
    /// `index`; evaluates to #NAME?, so a formula that names one still reads and shows.
    UnknownFunc,
};

struct Token {
    Op op = Op::Number;
    std::uint8_t argc = 0;  ///< for Func
    std::uint16_t func = 0; ///< for Func: a FunctionId
    std::int16_t sheet = 0; ///< for Ref and Range: 0 = the formula's own sheet
    /// For Add and Sub: a result equal to 0 to 15 significant digits is exactly 0. Set where
    /// the result is the formula's value or an operand of a comparison (Formula sets it).
    bool snapsToZero = false;
    union {
        double number;       ///< Number; Boolean as 0/1
        std::uint32_t index; ///< String, UnknownFunc, Range: index; Name: name id; Error: CellError
        RefPart ref;         ///< Ref
    };
    Token() : number(0.0) {}
};
static_assert(sizeof(Token) == 16, "the flag fits the padding: a token stays 16 bytes");

} // namespace wb::detail
