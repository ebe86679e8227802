// Number formats: the format code of a cell turns its value into the text that is displayed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace wb {

/// A parsed format code, immutable and shared between cells. Codes understood:
/// - "General" (any case; also the empty code), alone or as a word inside a section.
/// - Digit placeholders: 0 (a digit or a zero), # (a digit, nothing for a leading or trailing
///   zero), ? (a digit or a blank); the leftmost integer placeholder takes all the digits
///   that are left; a decimal point; a comma between placeholders groups thousands, commas
///   right after the last placeholder divide by 1000 each; % multiplies by 100 and shows.
/// - Literal text: quoted ("Total: "), backslash-escaped (\(), and characters such as $ - + /
///   ( ) : and blanks as they stand; _x shows one blank (the width of x); *x (fill) shows
///   nothing, as there is no cell width here.
/// - Up to four sections "positive;negative;zero;text": one section serves every number, a
///   negative one with a minus in front; with two or more the negative section shows the
///   magnitude without a minus, and zero takes the third section (the first when there are
///   two). A fifth section is ignored.
/// - Date and time codes, in any case: d, dd, ddd, dddd, m, mm, mmm, mmmm, mmmmm, yy, yyyy,
///   h, hh, m or mm after h or before s (minutes), s, ss, AM/PM, A/P. English month and day
///   names.
/// - Scientific form: E+ (or E-, e+, e-) followed by placeholders for the exponent
///   ("0.00E+00": 12345 shows 1.23E+04; E- shows a sign for negative exponents only). The
///   exponent is a multiple of the number of integer placeholders ("##0.0E+0" is engineering
///   notation, 12345 shows 12.3E+3).
/// - Fractions: placeholders, "/", placeholders ("# ?/?", "# ??/??": the nearest fraction
///   with a denominator of that many digits; "?/?" without a whole part) or a fixed
///   denominator ("# ?/8"). A fraction that rounds to nothing shows as blanks after the whole
///   number.
/// - @ the text placeholder. Brackets: a colour ([Red], [Color10]) is ignored, a currency
///   ([$€-407]) shows its symbol, [h], [mm] and [ss] show elapsed hours, minutes and seconds
///   (26 hours as [h]:mm is 26:00), and "ss.00" shows decimals of seconds.
/// - Not supported (see `unsupported`): conditions ([>=100]), other brackets, more than four
///   sections, @ with digit or date codes, a decimal point or an exponent in a fraction.
///
/// Displayed numbers are rounded half away from zero on the decimal value a user sees: the
/// double is taken to 15 significant digits first (2.675 with 0.00 shows 2.68, although the
/// double lies just below 2.675). A value that shows as zero never shows a minus sign or the
/// negative section: -0.004 with 0.00 shows 0.00, -0.3 with #,##0 ;(#,##0 ) shows "0 ", and
/// with three sections it takes the zero section.
class NumberFormat {
public:
    /// Parses a format code; an empty code means General. Never throws: unknown characters show
    /// as literal text, a code without placeholders shows its literals, and a code that is not
    /// supported shows values as General.
    static std::shared_ptr<const NumberFormat> parse(std::string_view code);

    /// What of the code this engine cannot show ("[>=100], a condition"); empty when the code
    /// is supported. The workbook refuses to give a cell a code that is not supported.
    const std::string& unsupported() const { return m_unsupported; }

    /// The General format.
    static std::shared_ptr<const NumberFormat> general();

    /// The code as given.
    const std::string& code() const { return m_code; }

    /// True when the code's first section shows dates or times (so an entry reads back as
    /// M/D/YYYY).
    bool isDate() const { return m_isDate; }

    /// True for a text format: one section that holds @ and no number or date placeholders
    /// ("@"). An entry typed into a cell of a text format is kept as text ("02134", "=1+1").
    bool isText() const { return m_isText; }

    /// The displayed text of a number. A date section shows the serial's date (and, with time
    /// codes, its time rounded to the second); a serial outside years 1 to 9999 shows as
    /// General. NaN and infinities, which no cell holds, show "#NUM!". A code whose only
    /// section is a text section shows numbers as General.
    std::string formatNumber(double value) const;

    /// The displayed text of a text value: through the fourth section when there is one, or the
    /// only section when it holds @ (its literals around the text at each @); else the text
    /// unchanged.
    std::string formatText(const std::string& value) const;

private:
    struct Impl;
    std::string m_code;
    bool m_isDate = false;
    bool m_isText = false;
    std::string m_unsupported;
    std::shared_ptr<const Impl> m_impl;
    friend struct Impl;
};

/// A number as General shows it in a default-width cell: at most 11 characters for digits,
/// point and exponent (a minus sign comes on top), no thousands separators, no trailing zeros.
/// Decimal exponents -4 to 10 show plainly, rounded to the places that fit (0.123456789,
/// 12345678901); others in exponent form (1.23457E+11, 1E-05, 1.2346E+100).
std::string formatGeneral(double value);

/// The short date form M/D/YYYY of a day serial's whole part (the edit form of a date cell;
/// the year always has four digits, so the text reads back as the same date). A serial
/// outside years 1 to 9999 gives its plain number text.
std::string shortDateText(double serial);

} // namespace wb
