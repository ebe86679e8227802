// Decimal digits of a double as a user sees them, and rounding of those digits.
//
// Displayed values are rounded on their decimal form, not on the binary double: 2.675 is stored
// as 2.67499999999999982236431605997495353221893310546875, but the user typed and sees 2.675,
// so two decimals must show 2.68. The double is first turned into its 15 significant digits
// (the precision a spreadsheet keeps) and every further rounding works on those digits.
#pragma once

#include <string>

namespace wb::detail {

/// value = 0.d1 d2 ... dn * 10^point, digits without leading or trailing zeros; zero has no
/// digits. Never more than 17 digits.
struct DecimalDigits {
    char digits[20] = {};
    int count = 0;
    int point = 0;

    bool isZero() const { return count == 0; }
    /// The digit at a place counted from the first significant one; '0' past the last.
    char at(int i) const { return i >= 0 && i < count ? digits[i] : '0'; }
};

/// The first `significant` (1 to 17) digits of a finite magnitude (the sign is ignored),
/// rounded to nearest.
DecimalDigits toDecimal(double value, int significant = 15);

/// Keeps the first `keep` significant digits, rounding half away from zero on the digits
/// (a carry may add a digit in front: 9.99 kept to 2 digits is 10). keep <= 0 rounds at or
/// before the first digit (0.6 kept to 0 digits is 1, 0.4 is 0).
void roundToDigits(DecimalDigits& d, int keep);

/// Rounds to `decimals` places after the point (may be negative), half away from zero.
inline void roundToDecimals(DecimalDigits& d, int decimals) {
    roundToDigits(d, d.point + decimals);
}

/// Appends the digits of the integer part to `out` ("0" when it is zero).
void appendIntegerDigits(std::string& out, const DecimalDigits& d);

/// Appends the digits of the fraction from the first place after the point up to `places`
/// places (zeros where the number has none).
void appendFractionDigits(std::string& out, const DecimalDigits& d, int places);

/// Appends "E+05" / "E-07" / "E+300": sign and at least two exponent digits.
void appendExponent(std::string& out, int exponent);

} // namespace wb::detail
