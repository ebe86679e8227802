// The values the interpreter's stack holds, the cells it reads them from, and the conversions
// between kinds that operators and functions share.
#pragma once

#include <string>
#include <string_view>

#include "address.h"
#include "wbcore/cellvalue.h"

namespace wb::detail {

/// One entry of the interpreter's value stack: a value, or a reference not yet read.
struct StackValue {
    enum class Kind : std::uint8_t { Empty, Number, Text, Boolean, Error, Ref, Missing };
    Kind kind = Kind::Empty;
    double number = 0.0;  ///< Number; Boolean as 0/1
    CellError error = CellError::Value;
    Area area;            ///< Ref: a cell or a range
    std::string text;     ///< Text

    static StackValue num(double v) {
        StackValue s;
        s.kind = Kind::Number;
        s.number = v;
        return s;
    }
    static StackValue boolean(bool v) {
        StackValue s;
        s.kind = Kind::Boolean;
        s.number = v ? 1.0 : 0.0;
        return s;
    }
    static StackValue err(CellError e) {
        StackValue s;
        s.kind = Kind::Error;
        s.error = e;
        return s;
    }
    static StackValue str(std::string t) {
        StackValue s;
        s.kind = Kind::Text;
        s.text = std::move(t);
        return s;
    }
    static StackValue ref(const Area& a) {
        StackValue s;
        s.kind = Kind::Ref;
        s.area = a;
        return s;
    }
    bool isError() const { return kind == Kind::Error; }
    bool isRef() const { return kind == Kind::Ref; }
};

/// What formulas read while they are evaluated: cell values, the sheets, today's date.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    /// The value of a cell, null for an empty cell. The position must lie inside the sheet.
    virtual const CellValue* cell(int sheet, int row, int col) const = 0;
    virtual int sheetCount() const = 0;
    /// Today as a day serial (whole number).
    virtual double today() const = 0;

    /// A scalar: a single-cell reference is read, a range gives #VALUE!, a reference to a
    /// sheet that does not exist #REF!; values pass through.
    StackValue scalar(const StackValue& v) const;
};

StackValue fromCell(const CellValue* value);
CellValue toCellValue(const StackValue& v);

/// A number typed as text ("12", " 1,234.5 ", "5%", "1/2/2001"); nothing for other text.
bool textToNumber(std::string_view text, double& out);

/// A scalar as a number, the way arithmetic reads it: empty is 0, a boolean 0 or 1, numeric
/// text its number. Returns false with `err` set for an error or non-numeric text.
bool toNumber(const StackValue& v, double& out, CellError& err);

/// A scalar as text, the way & reads it: numbers in plain form, booleans TRUE/FALSE.
/// Returns false with `err` set for an error.
bool toText(const StackValue& v, std::string& out, CellError& err);

/// A scalar as a truth value: numbers (non-zero), booleans, the texts TRUE/FALSE.
bool toBool(const StackValue& v, bool& out, CellError& err);

/// Numbers equal to 15 significant digits, as a spreadsheet user reads them (0.1+0.2 = 0.3).
bool nearlyEqual(double a, double b);

/// The spreadsheet's order of scalars: numbers < texts (case-insensitive) < booleans; an empty
/// value counts as 0 against a number, "" against a text, FALSE against a boolean.
/// Returns <0, 0, >0. Neither may be an error.
int compareScalars(const StackValue& a, const StackValue& b);

/// Case-insensitive equality of ASCII texts.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace wb::detail
