#include "dnmc/case/workbooknames.h"

#include "common/asciicase.h"
#include "wbcore/limits.h"
#include "wbcore/reftext.h"
#include "wbcore/workbook.h"

#include <cmath>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace dnmc {

int SheetOfReference(const wb::Workbook& book, std::string_view reference) {
    const wb::SheetAndRef split = wb::splitSheetRef(reference);
    if (!split.sheet) {
        return 0;
    }
    for (int sheet = 1; sheet <= book.SheetCount(); ++sheet) {
        if (common::equalsNoCase(book.SheetName(sheet), *split.sheet)) {
            return sheet;
        }
    }
    return 0;
}

std::pair<int, int> NamedCell(const wb::Workbook& book, std::string_view name) {
    const std::string definition = book.DefinedName(name);
    if (definition.empty()) {
        throw ProgramError(RunTimeError::InvalidCall,
                           "The workbook defines no cell named " + std::string(name));
    }
    return {GetRow(definition), GetCol(definition)};
}

std::string referenceText(std::string_view sheetName, int row, int col) {
    if (col < 1 || col > 26 || row < 1) {
        return {};
    }
    std::string text(sheetName);
    text += "!$";
    text += static_cast<char>('A' + col - 1);
    text += '$';
    text += std::to_string(row);
    return text;
}

namespace {

struct RefParts {
    std::string_view column;
    std::string_view row;
};

// The two "$" of an absolute reference split it into column letters and the row part.
RefParts splitReference(std::string_view addr) {
    const auto first = addr.find('$');
    const auto second = first == std::string_view::npos ? first : addr.find('$', first + 1);
    if (second == std::string_view::npos) {
        throw ProgramError(RunTimeError::InvalidCall, "Invalid procedure call or argument: \"" +
                                                          std::string(addr) +
                                                          "\" is not an absolute cell reference");
    }
    return {addr.substr(first + 1, second - first - 1), addr.substr(second + 1)};
}

// The leading decimal number of a text (digits with at most one point), as far as it reads.
double leadingNumber(std::string_view text) {
    double value = 0;
    double scale = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                value += (c - '0') * scale;
                scale /= 10;
            }
        } else if (c == '.' && scale == 0) {
            scale = 0.1;
        } else {
            break;
        }
    }
    return value;
}

// A directory search's pattern: "*" matches any run of characters and "?" any one; every other
// character stands for itself (brackets included, which a shell pattern would read as a set).
bool matchesPattern(std::string_view pattern, std::string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool isOrdinaryVisibleFile(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    if (name.empty() || name.front() == '.') {
        return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

int GetRow(std::string_view addr) {
    // The row part is whole in every reference the workbook writes; round half to even, as
    // the platform's conversion to a whole number did. A row past a sheet's last names no
    // cell, and is refused before it is made an int (a hostile file's may pass 2^31).
    const double row = std::nearbyint(leadingNumber(splitReference(addr).row));
    if (row > wb::kMaxRows) {
        throw ProgramError(RunTimeError::InvalidCall, "Invalid procedure call or argument: \"" +
                                                          std::string(addr) +
                                                          "\" names a row beyond a sheet's last, " +
                                                          std::to_string(wb::kMaxRows));
    }
    return static_cast<int>(row);
}

int GetCol(std::string_view addr) {
    const std::string_view letters = splitReference(addr).column;
    // A letter counts as its capital does (the workbook reads "$d$5" as D5): its code less 64.
    const auto number = [](char letter) {
        return (letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter) - 64;
    };
    if (letters.size() == 1) {
        return number(letters[0]);
    }
    if (letters.size() == 2) {
        return 26 * number(letters[0]) + number(letters[1]);
    }
    return 0;
}

double EvaluateFormula(wb::Workbook& book, const FormulaCell& cell, std::string_view formula) {
    book.DefinedName("dFormula", formula);
    return book.NumberSRC(cell.sheet, cell.row, cell.col);
}

bool FileExists(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        return false;
    }
    const fs::path p(path);
    if (isOrdinaryVisibleFile(p)) {
        return true;
    }
    const std::string pattern = p.filename().string();
    if (pattern.find_first_of("*?") == std::string::npos) {
        return false;
    }
    std::error_code ec;
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (matchesPattern(pattern, name) && isOrdinaryVisibleFile(it->path())) {
            return true;
        }
    }
    return false;
}

} // namespace dnmc
