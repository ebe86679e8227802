// Support of the trust valuation's tests: the built template as a plain workbook, named cells
// by name, and the life tables read straight from their files for independent computations.
#pragma once

#include "common/testing/lifetable.h"
#include "common/testing/programfolder.h"
#include "dnmc/case/workbooknames.h"
#include "wbcore/workbook.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace trusttesting {

inline std::filesystem::path envPath(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr) {
        throw std::runtime_error(std::string(variable) + " is not set: run the test through ctest");
    }
    return value;
}

/// The built template DNMC.BDF, read as the program reads it, and its evaluation cell.
struct TemplateBook {
    wb::Workbook book;
    dnmc::FormulaCell formulaCell;

    TemplateBook() {
        int fileType = 0;
        book.ReadFile(common::testing::builtTemplatePath(), fileType);
        const std::string cell = book.DefinedName("dcFormulaCell");
        formulaCell = {1, dnmc::GetRow(cell), dnmc::GetCol(cell)};
    }

    struct Cell {
        int sheet, row, col;
    };
    /// The cell a name refers to, found by the sheet name of its reference text.
    Cell cell(const std::string& name) const {
        const std::string ref = book.DefinedName(name);
        const auto bang = ref.find('!');
        if (ref.empty() || bang == std::string::npos) {
            throw std::runtime_error(name + " is not a cell name");
        }
        const std::string sheetName = ref.substr(0, bang);
        for (int s = 1; s <= book.SheetCount(); ++s) {
            if (book.SheetName(s) == sheetName) {
                return {s, dnmc::GetRow(ref), dnmc::GetCol(ref)};
            }
        }
        throw std::runtime_error(name + ": no sheet " + sheetName);
    }
    void setNumber(const std::string& name, double value) {
        const Cell c = cell(name);
        book.NumberSRC(c.sheet, c.row, c.col, value);
    }
    void setEntry(const std::string& name, const std::string& entry) {
        const Cell c = cell(name);
        book.EntrySRC(c.sheet, c.row, c.col, entry);
    }
    void setText(const std::string& name, const std::string& text) {
        const Cell c = cell(name);
        book.TextSRC(c.sheet, c.row, c.col, text);
    }
    std::string formula(const std::string& name) const {
        const Cell c = cell(name);
        return book.FormulaSRC(c.sheet, c.row, c.col);
    }
    /// The number a constant name holds.
    double stored(const std::string& name) const {
        const std::string text = book.DefinedName(name);
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used != text.size()) {
            throw std::runtime_error(name + " holds \"" + text + "\", not a number");
        }
        return value;
    }
};

/// A life table from its file (age,lx for ages 0 to 110), looked up as the workbook's
/// VLOOKUP does: a fractional age by its whole part, ages past 110 as age 110.
class LifeTable {
public:
    explicit LifeTable(const std::string& file) : m_lx(common::testing::readLifeTable(file)) {}
    double l(double age) const {
        const double whole = std::floor(age);
        return m_lx[static_cast<std::size_t>(whole >= 110 ? 110 : whole)];
    }

private:
    std::vector<double> m_lx;
};

inline const LifeTable& table80() {
    static const LifeTable table("80cnsmt.csv");
    return table;
}
inline const LifeTable& table90() {
    static const LifeTable table("90cm.csv");
    return table;
}
inline const LifeTable& table2000() {
    static const LifeTable table("2000cm.csv");
    return table;
}
inline const LifeTable& table2010() {
    static const LifeTable table("2010cm.csv");
    return table;
}

/// The workbook's ROUND: half away from zero.
inline double roundTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace trusttesting
