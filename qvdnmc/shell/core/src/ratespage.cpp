#include "dnmc/shell/ratespage.h"

#include "dnmc/case/settingsstore.h"

#include <cctype>

namespace dnmc {

namespace {
std::size_t hostStart(const std::string& text) {
    for (const char* scheme : {"https://", "http://"}) {
        const std::string prefix(scheme);
        if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0) {
            return prefix.size();
        }
    }
    return std::string::npos;
}
} // namespace

bool IsWebAddress(const std::string& text) {
    const std::size_t start = hostStart(text);
    if (start == std::string::npos) {
        return false;
    }
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Blanks, control characters, DEL and any byte above 127 are refused anywhere in the text,
        // not only in the host.
        if (u <= ' ' || u == 0x7f || u >= 0x80) {
            return false;
        }
    }
    const std::string host = WebHost(text);
    if (host.empty()) {
        return false;
    }
    for (char c : host) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':') {
            return false; // no user part ("@"), nothing but a host name and a port
        }
    }
    return true;
}

std::string WebHost(const std::string& address) {
    const std::size_t start = hostStart(address);
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t end = address.find_first_of("/?#", start);
    return address.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string RatesPageAddress() {
    RegValue value;
    GetRegSetting(settings::HKEY_CURRENT_USER, kWebKey, kRatesPageValue, value);
    const std::string stored = RegText(value);
    // Any text that fails the check, an empty one included, falls back to kDefaultRatesPage.
    return IsWebAddress(stored) ? stored : kDefaultRatesPage;
}

} // namespace dnmc
