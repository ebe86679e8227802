// The paper a printout starts on when no printer names one: the paper of the system's locale,
// or US Letter where the locale names none.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wbview {

/// A sheet of paper in whole millimetres, portrait.
struct PaperMm {
    int width = 0;
    int height = 0;
    friend bool operator==(const PaperMm&, const PaperMm&) = default;
};

/// US Letter, 8.5 by 11 inches, as the C library of the system writes it.
inline constexpr PaperMm kLetterMm{216, 279};

/// The locale that decides the paper: the value of LC_ALL, else LC_PAPER, else LANG, the first
/// that is set and not empty; "" when none is. `env` reads one variable (nullptr when unset).
std::string paperLocaleName(const char* (*env)(const char*));

/// Whether a locale name is the C or POSIX locale ("", "C", "POSIX", "C.UTF-8" and the other
/// codesets of C), which names no paper of its own: the system gives it A4 only because it has
/// to give something.
bool namesNoPaper(std::string_view localeName);

/// The paper the system's locale names (paperLocaleName of the environment): nothing when that
/// is the C or POSIX locale or one the system does not have.
std::optional<PaperMm> systemPaper();

/// The paper a printout starts on when no printer names one: the system's, else US Letter,
/// the paper of the law this program works out.
PaperMm defaultPaper();

} // namespace wbview
