// Number formats: the format code of a cell turns its value into the text that is displayed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace wb {

/// A parsed format code, immutable and shared between cells. Codes understood: "General",
/// digit placeholders 0 and #, thousands separator, decimals, per cent, scaling-free
/// literal text (quoted or backslash-escaped), currency and other literal characters,
/// up to four sections "positive;negative;zero;text", date and time codes (d, dd, ddd, dddd,
/// m, mm, mmm, mmmm, yy, yyyy, h, hh, mm after h, ss, AM/PM), and colour or condition brackets
/// (read and ignored for text).
class NumberFormat {
public:
    /// Parses a format code; an empty code means General. Never throws: a code that cannot be
    /// understood shows numbers as General.
    static std::shared_ptr<const NumberFormat> parse(std::string_view code);

    /// The General format.
    static std::shared_ptr<const NumberFormat> general();

    /// The code as given.
    const std::string& code() const { return m_code; }

    /// True when the code shows dates or times (so an entry reads back as M/D/YYYY).
    bool isDate() const { return m_isDate; }

    /// The displayed text of a number.
    std::string formatNumber(double value) const;

    /// The displayed text of a text value (the text section when there is one, else the text).
    std::string formatText(const std::string& value) const;

private:
    struct Impl;
    std::string m_code;
    bool m_isDate = false;
    std::shared_ptr<const Impl> m_impl;
    friend struct Impl;
};

/// A number as General shows it: up to 11 significant characters, no thousands separators.
std::string formatGeneral(double value);

/// The short date form M/D/YYYY of a day serial (the edit form of a date cell).
std::string shortDateText(double serial);

}  // namespace wb
