#include "paper.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <langinfo.h>
#include <locale.h>

namespace wbview {

std::string paperLocaleName(const char* (*env)(const char*)) {
    for (const char* variable : {"LC_ALL", "LC_PAPER", "LANG"}) {
        if (const char* value = env(variable); value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

bool namesNoPaper(std::string_view localeName) {
    return localeName.empty() || localeName == "C" || localeName == "POSIX" ||
           localeName.starts_with("C.") || localeName.starts_with("C@");
}

std::optional<PaperMm> systemPaper() {
    const std::string name =
        paperLocaleName([](const char* variable) -> const char* { return std::getenv(variable); });
    if (namesNoPaper(name)) {
        return std::nullopt;
    }
    const locale_t locale = ::newlocale(LC_PAPER_MASK, name.c_str(), static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
        return std::nullopt; // a locale the system does not have names nothing
    }
    // The C library hands the sizes (millimetres) back as the pointer's value.
    const auto width =
        static_cast<int>(reinterpret_cast<std::intptr_t>(::nl_langinfo_l(_NL_PAPER_WIDTH, locale)));
    const auto height = static_cast<int>(
        reinterpret_cast<std::intptr_t>(::nl_langinfo_l(_NL_PAPER_HEIGHT, locale)));
    ::freelocale(locale);
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return PaperMm{width, height};
}

PaperMm defaultPaper() {
    return systemPaper().value_or(kLetterMm);
}

} // namespace wbview
