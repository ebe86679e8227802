// The web page of the current section 7520 interest rates, which the "Sec 7520 Rates" button
// opens in the desktop's web browser.
#pragma once

#include <string>

namespace dnmc {

/// The official U.S. page of section 7520 interest rates.
inline constexpr const char* kDefaultRatesPage =
    "https://www.irs.gov/businesses/small-businesses-self-employed/section-7520-interest-rates";

/// Where the address may be changed: value "Sec7520Rates" of this key (HKEY_CURRENT_USER).
inline constexpr const char* kWebKey = "Software\\QVN\\Dunmarrow\\Web";
inline constexpr const char* kRatesPageValue = "Sec7520Rates";

/// The rates page's address: the stored setting when it is a plain web address (http or https,
/// a host, no blanks or control characters), else the default. Anything else could be read by
/// the browser as an option or a local file, so it is never passed on.
std::string RatesPageAddress();

/// Whether a text is a plain web address as above.
bool IsWebAddress(const std::string& text);

/// The host of a web address ("www.irs.gov"), for the button's tool tip.
std::string WebHost(const std::string& address);

} // namespace dnmc
