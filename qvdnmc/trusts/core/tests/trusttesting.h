// Support of the trust valuation's tests: the built template as a plain workbook, named cells
// by name, and the life tables read straight from their files for independent computations.
#pragma once

#include "common/testing/lifetable.h"
#include "dnmc/case/workbooknames.h"
#include "wbcore/workbook.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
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
        book.ReadFile(envPath("DNMC_BIN_DIR") / "DNMC.BDF", fileType);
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

/// Turns the built template into a case as the builds before 2000CM and 2010CM saved it: the
/// formulas that read a sheet's own column of dtLifeTables read dtTbl80CNSMT again, the choice
/// cells name 90CM for every transfer after June 1999, the note says nothing of earlier
/// tables (nor of dates out of order), sheet 28 holds 80CNSMT and 90CM only, the names of the later
/// tables are gone, and the grantor annuity trust has no box for the case of 25.2702-3(e) it is.
inline void asSavedByAnEarlierBuild(wb::Workbook& book) {
    wb::ObjectList& gratObjects = book.editObjects(25);
    gratObjects.remove(gratObjects.objectId("chkGRA_TrmToEstate"));
    book.FormulaSRC(25, 18, 3, "");
    book.FormulaSRC(25, 18, 4, "");
    const std::regex ownTable(R"(dtLifeTables,dc\w+LifeTableCol\))");
    const std::regex choice(R"(IF\((dc\w+TDate)<36281,"80CNSMT".*)");
    // The note of a sheet with dates of birth (after the first payment's, where it has one);
    // the term unitrusts had none.
    const std::regex note(
        R"(^IF\((?:dc\w+1stPay<dc\w+TDate,"[^"]*",)?(?:OR\()?(dc\w+TDate)<dc\w+BDate\d.*)");
    const std::regex paymentNote(R"(^IF\(dc\w+1stPay<dc\w+TDate,"[^"]*",""\)$)");
    for (int sheet = 11; sheet <= 32; ++sheet) {
        if (sheet == 28) {
            continue;
        }
        for (int r = 1; r <= book.LastRow(sheet); ++r) {
            for (int c = 1; c <= book.LastCol(sheet); ++c) {
                std::string f = book.FormulaSRC(sheet, r, c);
                if (f.empty()) {
                    continue;
                }
                f = std::regex_replace(f, ownTable, "dtTbl80CNSMT,2)");
                f = std::regex_replace(f, choice,
                                       R"(IF($1<36281,"80CNSMT",IF($1>36341,"90CM",)"
                                       R"(IF(D14=1,"80CNSMT","90CM"))))");
                f = std::regex_replace(f, note,
                                       R"(IF($1>39933,"Transfers after April 2009 need later )"
                                       R"(mortality tables than 90CM.",""))");
                if (std::regex_match(f, paymentNote)) {
                    f.clear();
                }
                book.FormulaSRC(sheet, r, c, f);
            }
        }
    }
    for (const std::string& name : book.definedNames()) {
        const std::string definition = book.DefinedName(name);
        if (definition.find("dtLifeTables,") != std::string::npos) {
            book.DefinedName(name, std::regex_replace(definition, ownTable, "dtTbl80CNSMT,2)"));
        }
    }
    for (int r = 7; r <= 118; ++r) {
        for (int c : {10, 13, 14}) {
            book.FormulaSRC(28, r, c, "");
        }
        if (r >= 8) {
            const std::string row = std::to_string(r);
            book.FormulaSRC(28, r, 2, "IF(dLifeTable=0,K" + row + ",L" + row + ")");
        }
    }
    for (const std::string& name : book.definedNames()) {
        if (name == "dtLifeTables" || name.ends_with("LifeTableCol")) {
            book.DefinedName(name, "");
        }
    }
}

/// The workbook's ROUND: half away from zero.
inline double roundTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace trusttesting
