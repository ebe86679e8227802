// The value a cell holds or a formula produces: nothing, a number, a text, a boolean or an
// error value. Error values live inside cells and are never thrown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wb {

/// The error values a cell can hold.
enum class CellError : std::uint8_t {
    Div0,      ///< #DIV/0!  division by zero, an average of nothing
    NA,        ///< #N/A     a lookup that found nothing
    Value,     ///< #VALUE!  an argument of the wrong kind (text where a number belongs)
    Ref,       ///< #REF!    a reference outside the sheet or the workbook
    Name,      ///< #NAME?   a workbook name that is not defined
    Num,       ///< #NUM!    a number out of range (square root of -1, overflow)
    Circular,  ///< #CIRC!   the cell lies on a circular reference
};

/// The text of an error value as a cell shows it ("#DIV/0!").
std::string_view errorText(CellError error);

/// The error value a text names exactly ("#N/A"), case-insensitively; nothing otherwise.
std::optional<CellError> errorFromText(std::string_view text);

/// A cell's value. Cheap to copy for everything but long texts.
class CellValue {
public:
    enum class Kind : std::uint8_t { Empty, Number, Text, Boolean, Error };

    CellValue() = default;
    static CellValue number(double value);
    static CellValue text(std::string value);
    static CellValue boolean(bool value);
    static CellValue error(CellError value);

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    bool isNumber() const { return m_kind == Kind::Number; }
    bool isText() const { return m_kind == Kind::Text; }
    bool isBoolean() const { return m_kind == Kind::Boolean; }
    bool isError() const { return m_kind == Kind::Error; }

    /// The number of a Number value; 0 for any other kind.
    double number() const { return m_kind == Kind::Number ? m_number : 0.0; }
    /// The text of a Text value; empty for any other kind.
    const std::string& text() const { return m_text; }
    /// The truth of a Boolean value; false for any other kind.
    bool boolean() const { return m_kind == Kind::Boolean && m_number != 0.0; }
    /// The error of an Error value; meaningless for any other kind.
    CellError error() const { return static_cast<CellError>(static_cast<int>(m_number)); }

    friend bool operator==(const CellValue& a, const CellValue& b) {
        return a.m_kind == b.m_kind && a.m_number == b.m_number && a.m_text == b.m_text;
    }

private:
    Kind m_kind = Kind::Empty;
    double m_number = 0.0;  // the number, the boolean as 0/1 or the error's enumerator
    std::string m_text;
};

}  // namespace wb
