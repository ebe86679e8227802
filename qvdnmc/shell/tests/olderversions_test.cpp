// Cases written by the earlier version of the program (data version 2005), opened as a
// preparer upgrading would, through File > Open: as they were written (brought up to the
// template) and stamped as data version 2003 (converted). Each keeps every input, its
// valuation method and the figures it was saved with, or the preparer is told which changed
// and why; a sheet whose stored sums no longer hold is marked, and stays so after a save and a
// reopen. The fixtures in oldcases/ were typed into the earlier version and saved by it.
#include "common/testing/tempfolder.h"
#include "dnmc/case/casecontext.h"
#include "dnmc/case/version.h"
#include "dnmc/case/workbooknames.h"
#include "shellfixture.h"
#include "wbcore/reftext.h"
#include "wbcore/workbookfile.h"

#include <QPushButton>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace dnmc::testing {
namespace {

constexpr const char* kNote = "Recalculation Needed!!";

fs::path fixture(const std::string& name) {
    const char* source = std::getenv("DNMC_SOURCE_DIR");
    if (source == nullptr) {
        throw std::runtime_error("DNMC_SOURCE_DIR is not set: run the test through ctest");
    }
    return fs::path(source) / "qvdnmc/shell/tests/oldcases" / name;
}

wb::Workbook read(const fs::path& file) {
    wb::Workbook book;
    int type = 0;
    book.ReadFile(file, type);
    return book;
}

// The same case as a data version of 2001 to 2004 wrote it.
fs::path stamped(const fs::path& file, const fs::path& folder, int version) {
    wb::Workbook book = read(file);
    const std::string major = book.DefinedName("dvDataVerMajor");
    book.NumberSRC(1, GetRow(major), GetCol(major), version);
    const fs::path to = folder / ("v" + std::to_string(version) + "-" + file.filename().string());
    book.WriteFile(to, wb::kFileTypeWorkbook);
    return to;
}

double number(const wb::Workbook& book, int sheet, const char* a1) {
    const wb::CellRef at = wb::readCellRef(a1).value();
    return book.NumberSRC(sheet, at.row, at.col);
}

class OlderVersions : public ShellTest {
protected:
    void open(const fs::path& file) {
        ui.queueFileDialog(file.string());
        main().mnuFileOpen->trigger();
    }
    std::vector<int> marked() {
        std::vector<int> sheets;
        for (int s = 11; s <= 32; ++s) {
            if (book().TextSRC(s, 35, 3) == kNote) {
                sheets.push_back(s);
            }
        }
        return sheets;
    }
    bool buttonShown() { return !main().btnRecalcTrust->isHidden(); }
    std::vector<std::string> messagesSince(std::size_t first) {
        std::vector<std::string> texts;
        for (std::size_t i = first; i < ui.messages().size(); ++i) {
            texts.push_back(ui.messages()[i].text);
        }
        return texts;
    }
};

// Every input of a case (an unlocked cell with content) holds the same content in `now`.
void expectInputsKept(const wb::Workbook& old, const wb::Workbook& now, const std::string& what) {
    int checked = 0;
    for (int sheet = 1; sheet <= old.SheetCount(); ++sheet) {
        old.forEachUsedCell(sheet, [&](int r, int c) {
            if (old.cellFormat(sheet, r, c).protection().locked) {
                return;
            }
            const std::string formula = old.FormulaSRC(sheet, r, c);
            const wb::CellValue value = old.cellValue(sheet, r, c);
            if (formula.empty() && value.isEmpty()) {
                return;
            }
            ++checked;
            if (formula.empty()) {
                EXPECT_EQ(now.cellValue(sheet, r, c), value)
                    << what << ": sheet " << sheet << " row " << r << " col " << c;
            } else {
                EXPECT_EQ(now.FormulaSRC(sheet, r, c), formula)
                    << what << ": sheet " << sheet << " row " << r << " col " << c;
            }
        });
    }
    EXPECT_GT(checked, 100) << what;
}

struct Expected {
    const char* file;
    /// The sheets marked once the case is open, when it is brought up to the template and when
    /// it is converted.
    std::vector<int> markedRefreshed;
    std::vector<int> markedConverted;
    /// Texts the one message holds when the case is brought up (empty: no message).
    std::vector<std::string> toldRefreshed;
    std::vector<std::string> toldConverted;
    /// Further checks of the open case.
    std::function<void(const wb::Workbook&, const wb::Workbook& old)> check;
};

const std::vector<Expected>& expectations() {
    static const std::vector<Expected> all = {
        {"grat-2005.dnm",
         {},
         {},
         {},
         {},
         [](const wb::Workbook& now, const wb::Workbook& old) {
             // Valued for the term or the grantor's earlier death, as it was saved.
             EXPECT_EQ(number(now, 25, "D18"), 0);
             const wb::ObjectId box = now.objects(25).objectId("chkGRA_TrmToEstate");
             EXPECT_EQ(now.objects(25).object(box).value, 0);
             EXPECT_EQ(number(now, 25, "E71"), number(old, 25, "E71"));
             EXPECT_EQ(number(now, 25, "E71"), 280330);
         }},
        {"crat-2015.dnm",
         {11},
         {11},
         {"Charitable Remainder Annuity Trust - One Life: valued on 2000CM, the mortality table "
          "of its valuation date (it was valued on 90CM); marked"},
         {"Charitable Remainder Annuity Trust - One Life: valued on 2000CM"},
         [](const wb::Workbook& now, const wb::Workbook&) {
             EXPECT_EQ(now.TextSRC(11, 16, 4), "2000CM");
         }},
        {"crut-month-end.dnm",
         {14},
         {14},
         {"Charitable Remainder Unitrust - One Life: the months to the first payment counted as "
          "Table F reads them (3, where the case had 2); marked"},
         {"Charitable Remainder Unitrust - One Life: the months to the first payment"},
         [](const wb::Workbook& now, const wb::Workbook&) {
             EXPECT_EQ(now.DefinedName("dCRU_OneMonths"), "3");
         }},
        {"prt-2024.dnm",
         {},
         {},
         {"Personal Residence Trust: valued on 2010CM, the mortality table of its valuation date "
          "(it was valued on 90CM)."},
         {"Personal Residence Trust: valued on 2010CM"},
         [](const wb::Workbook& now, const wb::Workbook& old) {
             EXPECT_EQ(number(old, 27, "E52"), 686835);
             EXPECT_NE(number(now, 27, "E52"), number(old, 27, "E52"));
         }},
        {"estate-2024.dnm",
         {},
         {},
         {"Section 303 Redemption: the amounts come from the Estate Tax Worksheet"},
         {},
         [](const wb::Workbook& now, const wb::Workbook& old) {
             EXPECT_EQ(number(now, 2, "D6"), number(old, 2, "D6"));
         }},
        {"gst-2024.dnm",
         {},
         {},
         {"Total Cost of GST: the inclusion ratio"},
         {},
         [](const wb::Workbook& now, const wb::Workbook& old) {
             EXPECT_EQ(number(old, 34, "C7"), 0.877);
             EXPECT_EQ(number(now, 34, "C7"), 0.876); // as a new case gives it
             EXPECT_EQ(number(now, 34, "C9"), number(old, 34, "C9") - 800);
         }},
    };
    return all;
}

TEST_F(OlderVersions, EachCaseOpensOnTodaysLawWithEveryChangeTold) {
    const fs::path folder = common::testing::freshFolder("shell-older-versions");
    startShown();
    for (const Expected& e : expectations()) {
        for (const bool converted : {false, true}) {
            const std::string what = std::string(e.file) + (converted ? " as 2003" : "");
            SCOPED_TRACE(what);
            const fs::path original = fixture(e.file);
            const fs::path file =
                converted ? stamped(original, folder, 2003) : folder / original.filename();
            if (!converted) {
                fs::copy_file(original, file, fs::copy_options::overwrite_existing);
            }
            const wb::Workbook old = read(original);
            ASSERT_EQ(number(old, 1, "C20"), 2005);

            const std::size_t before = ui.messages().size();
            open(file);
            const std::vector<std::string> told = messagesSince(before);
            const auto& expectTold = converted ? e.toldConverted : e.toldRefreshed;
            if (expectTold.empty()) {
                EXPECT_TRUE(told.empty()) << (told.empty() ? "" : told[0]);
            } else {
                ASSERT_EQ(told.size(), 1u);
                for (const std::string& text : expectTold) {
                    EXPECT_NE(told[0].find(text), std::string::npos) << told[0];
                }
            }
            EXPECT_EQ(main().ctx.CurrentFile, file.string());
            EXPECT_EQ(main().ctx.DirtyFlag, converted || !expectTold.empty());
            const auto& expectMarked = converted ? e.markedConverted : e.markedRefreshed;
            EXPECT_EQ(marked(), expectMarked);
            EXPECT_EQ(buttonShown(), !expectMarked.empty());
            if (!converted) {
                // The conversion carries the inputs its maps know, which its own tests check.
                expectInputsKept(old, book().workbook(), what + " open");
            }
            e.check(book().workbook(), old);
            const fs::path opened = folder / "opened.dnm";
            book().workbook().WriteFile(opened, wb::kFileTypeWorkbook);

            // Saved without a recalculation and opened again: the later data version, the
            // marks and their button, no message.
            main().commands.mnuFileSave_Click();
            EXPECT_FALSE(main().ctx.DirtyFlag);
            EXPECT_EQ(number(read(file), 1, "C20"), kVersionMajor);
            main().commands.mnuFileNew_Click();
            EXPECT_FALSE(buttonShown());
            const std::size_t reopened = ui.messages().size();
            open(file);
            EXPECT_TRUE(messagesSince(reopened).empty());
            EXPECT_FALSE(main().ctx.DirtyFlag);
            EXPECT_EQ(marked(), expectMarked);
            EXPECT_EQ(buttonShown(), !expectMarked.empty());
            expectInputsKept(read(opened), book().workbook(), what + " reopened");
            e.check(book().workbook(), old);
        }
    }
}

} // namespace
} // namespace dnmc::testing
