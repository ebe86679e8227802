// Run-time error numbers that the trust valuation raises itself, with the platform's numbers.
#pragma once

namespace dnmc::TrustError {
/// A number too large for its type (a month count beyond a 16-bit whole number).
inline constexpr int Overflow = 6;
/// A text that should be a date or a number and is not.
inline constexpr int TypeMismatch = 13;
} // namespace dnmc::TrustError
