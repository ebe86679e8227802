// Cases written by the earlier version of the program (data version 2005), opened as a
// preparer upgrading would, through File > Open: as they were written (brought up to the
// template) and stamped as data version 2003 (converted). Each keeps every input, its
// valuation method and the figures it was saved with, or the preparer is told which changed
// and why; a sheet whose stored sums no longer hold is marked, and stays so after a save and a
// reopen. The fixtures in oldcases/ were typed into the earlier version and saved by it.
#include "common/testing/pdftext.h"
#include "common/testing/tempfolder.h"
#include "dnmc/case/casecontext.h"
#include "dnmc/case/cellmarks.h"
#include "dnmc/case/version.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/casefiles/dataversion.h"
#include "shellfixture.h"
#include "wbcore/reftext.h"
#include "wbcore/workbookdocument.h"
#include "wbcore/workbookfile.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QPrintDialog>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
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
};

// A fixture of oldcases/ copied into a folder, where opening and saving it leave the fixture
// alone.
fs::path copied(const char* name, const fs::path& folder) {
    const fs::path to = folder / name;
    fs::copy_file(fixture(name), to, fs::copy_options::overwrite_existing);
    return to;
}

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

// --- cases from before kept whole -----------------------------------------------------------

// The objects whose choice differs from their linked cell's value ("sheet:name object/cell").
std::vector<std::string> objectsApartFromTheirCells(const wb::Workbook& book) {
    std::vector<std::string> apart;
    for (int sheet = 1; sheet <= book.SheetCount(); ++sheet) {
        for (const wb::DrawingObject& o : book.objects(sheet).objects()) {
            int s = 0, r = 0, c = 0;
            if (o.kind == wb::DrawingObject::Kind::Button ||
                o.kind == wb::DrawingObject::Kind::Chart || !book.linkedCell(o.id, s, r, c)) {
                continue;
            }
            if (o.value != book.NumberSRC(s, r, c)) {
                apart.push_back(std::to_string(sheet) + ":" + o.name + " " +
                                std::to_string(o.value) + "/" + book.TextSRC(s, r, c));
            }
        }
    }
    return apart;
}

// The same file with sheets 2 and 3 in each other's place.
fs::path swapped(const fs::path& file, const fs::path& folder, double version) {
    wb::Workbook book = read(file);
    const std::string major = book.DefinedName("dvDataVerMajor");
    book.NumberSRC(1, GetRow(major), GetCol(major), version);
    wb::WorkbookDocument doc = book.toDocument();
    std::swap(doc.sheets[1], doc.sheets[2]);
    const fs::path to = folder / ("swapped-" + VersionText(version) + ".dnm");
    wb::writeWorkbookFile(to, doc);
    return to;
}

// The same file with the cell of a workbook name written by `write` (a workbook and the cell's
// sheet, row and column; or, to hold a stored error value, the document's record of the cell).
struct CellWrite {
    std::function<void(wb::Workbook&, int, int, int)> cell;
    std::function<void(wb::CellRecord&)> record;
};
fs::path withCell(const fs::path& file, const fs::path& folder, const std::string& name,
                  const std::string& tag, const CellWrite& write) {
    wb::Workbook book = read(file);
    const std::string ref = book.DefinedName(name);
    const int sheet = SheetOfReference(book, ref);
    const int row = GetRow(ref), col = GetCol(ref);
    const fs::path to = folder / (tag + ".dnm");
    if (write.cell) {
        write.cell(book, sheet, row, col);
        book.WriteFile(to, wb::kFileTypeWorkbook);
        return to;
    }
    wb::WorkbookDocument doc = book.toDocument();
    for (wb::CellRecord& record : doc.sheets[static_cast<std::size_t>(sheet - 1)].cells) {
        if (record.row == row && record.col == col) {
            write.record(record);
        }
    }
    wb::writeWorkbookFile(to, doc);
    return to;
}

// The same file stamped with the current data version and stripped of every workbook name but
// the two version cells': a workbook of the worksheets' sheets that holds no case.
fs::path onlyVersionNames(const fs::path& file, const fs::path& folder) {
    wb::Workbook book = read(file);
    const std::string major = book.DefinedName("dvDataVerMajor");
    book.NumberSRC(1, GetRow(major), GetCol(major), kVersionMajor);
    wb::WorkbookDocument doc = book.toDocument();
    std::erase_if(doc.names, [](const wb::NameRecord& n) {
        return n.name != "dvDataVerMajor" && n.name != "dvDataVerMinor";
    });
    const fs::path to = folder / "only-version-names.dnm";
    wb::writeWorkbookFile(to, doc);
    return to;
}

// The numbers every formula cell of a sheet shows, by cell.
std::map<std::pair<int, int>, double> figures(const wb::Workbook& book, int sheet) {
    std::map<std::pair<int, int>, double> shown;
    book.forEachUsedCell(sheet, [&](int r, int c) {
        if (!book.FormulaSRC(sheet, r, c).empty() && book.cellValue(sheet, r, c).isNumber()) {
            shown[{r, c}] = book.NumberSRC(sheet, r, c);
        }
    });
    return shown;
}

class CasesKeptWhole : public OlderVersions {
protected:
    // File > Print of the grantor annuity trust's report into a PDF: its pages' text.
    std::vector<std::string> printGrat(const fs::path& pdf) {
        return print(pdf, "Grantor Trusts", {{"", "Grantor Retained Annuity Trust"}});
    }
    std::string cell(int sheet, const char* a1) {
        const wb::CellRef at = wb::readCellRef(a1).value();
        return book().TextSRC(sheet, at.row, at.col);
    }
};

bool holds(const std::vector<std::string>& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

// Cases written by the previous release whose choices, lists and sheets must come through
// whole: each opens to the outcome of its row.
TEST_F(CasesKeptWhole, EachCaseOpensWithEveryChoiceItHeld) {
    const fs::path folder = common::testing::freshFolder("shell-cases-kept-whole");
    startShown();
    const auto copy = [&](const char* name) { return copied(name, folder); };
    // The case open before a row whose file is refused, which stays open.
    struct {
        std::string file;
        bool dirty = false;
        std::vector<int> marked;
        std::string caption;
    } kept;
    struct Case {
        std::string what;
        std::function<fs::path()> file;
        std::function<void(const std::vector<std::string>& told)> check;
        // Whether the grantor annuity trust is paid quarterly at the start of each period,
        // which its printed report must say.
        bool quarterly = false;
    };
    const std::vector<Case> cases = {
        {"method 1, a typed bypass and no residual estate",
         [&] { return copy("marital-method1.dnm"); },
         [&](const std::vector<std::string>& told) {
             const wb::Workbook old = read(fixture("marital-method1.dnm"));
             EXPECT_EQ(cell(29, "G140"), "1") << "the method the case holds";
             const wb::CellFormat residual = book().workbook().cellFormat(29, 128, 6);
             EXPECT_EQ(book().EntrySRC(29, 128, 6), "") << "the residual left empty";
             EXPECT_EQ(residual.font().color, kOverriddenFontColor) << "as typed over";
             EXPECT_EQ(number(book().workbook(), 29, "F136"), number(old, 29, "F136"));
             EXPECT_EQ(number(book().workbook(), 29, "F136"), 500000);
             const auto now = figures(book().workbook(), 2);
             for (const auto& [at, value] : figures(old, 2)) {
                 EXPECT_EQ(now.at(at), value)
                     << "the estate worksheet's row " << at.first << " column " << at.second;
             }
             ASSERT_EQ(told.size(), 1u);
             EXPECT_FALSE(holds(told, "Graphics")) << told[0];
         }},
        {"lists, a shaded schedule, a lead trust of May 1999 on 80CNSMT, a typed age",
         [&] { return copy("trust-lists.dnm"); },
         [&](const std::vector<std::string>&) {
             EXPECT_EQ(marked(), std::vector<int>{});
             EXPECT_EQ(cell(25, "D10"), "3");
             EXPECT_EQ(cell(25, "D12"), "2");
             EXPECT_EQ(cell(25, "G51"), "1");
             EXPECT_EQ(cell(17, "D16"), "80CNSMT");
             EXPECT_EQ(cell(15, "D44"), "79");
             EXPECT_EQ(number(book().workbook(), 25, "E71"),
                       number(read(fixture("trust-lists.dnm")), 25, "E71"));
         },
         true},
        {"the same stamped 2003 and converted",
         [&] { return stamped(fixture("trust-lists.dnm"), folder, 2003); },
         [&](const std::vector<std::string>& told) {
             EXPECT_EQ(marked(), std::vector<int>{17});
             EXPECT_EQ(cell(25, "D10"), "3");
             EXPECT_EQ(cell(25, "D12"), "2");
             EXPECT_EQ(cell(17, "D16"), "90CM");
             EXPECT_EQ(cell(15, "D44"), "69");
             ASSERT_EQ(told.size(), 1u);
             EXPECT_TRUE(holds(told, "- Charitable Lead Annuity Trust - One Life: valued on "
                                     "90CM, the mortality table of its valuation date (it was "
                                     "valued on 80CNSMT); marked"))
                 << told[0];
             EXPECT_TRUE(holds(told, "- Charitable Remainder Unitrust - Two Lives: \"Age at the "
                                     "nearest birthday\" takes the worksheet's formula again "
                                     "(the case held 79, the formula gives 69)"))
                 << told[0];
         },
         true},
        {"a file of the current data version with only the version names",
         [&] {
             kept = {main().ctx.CurrentFile, main().ctx.DirtyFlag, marked(),
                     main().windowTitle().toStdString()};
             return onlyVersionNames(fixture("estate-2024.dnm"), folder);
         },
         [&](const std::vector<std::string>& told) {
             ASSERT_EQ(told.size(), 1u);
             EXPECT_TRUE(holds(told, "This case cannot be opened: it names none of the cells "
                                     "that Dunmarrow's worksheets read."))
                 << told[0];
             EXPECT_TRUE(holds(told, "The file has not been changed.")) << told[0];
             EXPECT_EQ(main().ctx.CurrentFile, kept.file);
             EXPECT_EQ(main().ctx.DirtyFlag, kept.dirty);
             EXPECT_EQ(marked(), kept.marked);
             EXPECT_EQ(main().windowTitle().toStdString(), kept.caption);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> told = opened(c.file());
        EXPECT_FALSE(holds(told, "Error #"));
        c.check(told);
        EXPECT_EQ(objectsApartFromTheirCells(book().workbook()), std::vector<std::string>{})
            << "after open";
        if (!c.quarterly) {
            continue;
        }
        const auto pages = printGrat(folder / "grat.pdf");
        ASSERT_FALSE(pages.empty());
        std::string text;
        for (const std::string& page : pages) {
            text += page;
        }
        EXPECT_NE(text.find("Quarterly"), std::string::npos) << text;
        EXPECT_NE(text.find("Start of period"), std::string::npos) << text;
        EXPECT_EQ(objectsApartFromTheirCells(book().workbook()), std::vector<std::string>{})
            << "after print";
    }
}

// A case whose sheets stand in other places than the worksheets' is refused with one message
// naming the first that differs; the case that was open stays, and the file is not touched.
TEST_F(CasesKeptWhole, ACaseWhoseSheetsStandElsewhereIsRefused) {
    const fs::path folder = common::testing::freshFolder("shell-cases-swapped");
    startShown();
    const fs::path kept = folder / "crat-2015.dnm";
    fs::copy_file(fixture("crat-2015.dnm"), kept);
    opened(kept);
    ASSERT_TRUE(main().ctx.DirtyFlag) << "the upgraded case, not yet saved";
    for (const double version : {2005.0, 2006.0}) {
        SCOPED_TRACE(version);
        const fs::path file = swapped(fixture("estate-2024.dnm"), folder, version);
        const std::string bytes = [&] {
            std::ifstream in(file, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        const std::vector<std::string> told = opened(file);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(holds(told, "its sheet 2 is named \"EstateSub\" where Dunmarrow's worksheets "
                                "have \"EstateTax\""))
            << told[0];
        EXPECT_TRUE(holds(told, "The file has not been changed.")) << told[0];
        EXPECT_EQ(main().ctx.CurrentFile, kept.string());
        EXPECT_TRUE(main().ctx.DirtyFlag);
        EXPECT_EQ(book().TextSRC(1, 9, 3), "Carl Reyes");
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    }
}

// A trust date that is text, an error, a serial of no year the program counts or a date too far
// ahead to count the months to it opens as any case opens, with one message at most and no
// error report; Recalc Trust then refuses the sheet, naming the date as typed.
TEST_F(CasesKeptWhole, OddTrustDatesGiveOnePlainAnswer) {
    const fs::path folder = common::testing::freshFolder("shell-cases-odd-dates");
    startShown();
    // The unitrust as the earlier version saved it, and as this version saves it.
    const fs::path earlier = folder / "crut-2005.dnm";
    fs::copy_file(fixture("crut-month-end.dnm"), earlier);
    const fs::path current = folder / "crut-2006.dnm";
    fs::copy_file(earlier, current);
    opened(current);
    main().commands.mnuFileSave_Click();
    ASSERT_EQ(number(read(current), 1, "C20"), kVersionMajor);
    const auto serial = [](double value) {
        return CellWrite{
            [value](wb::Workbook& b, int s, int r, int c) { b.NumberSRC(s, r, c, value); }, {}};
    };
    const struct {
        const char* tag;
        CellWrite write;
        const char* typed;
    } odd[] = {
        {"text",
         {[](wb::Workbook& b, int s, int r, int c) { b.TextSRC(s, r, c, "soon"); }, {}},
         "\"soon\""},
        {"error",
         {{},
          [](wb::CellRecord& record) {
              record.formula.clear();
              record.value = wb::StoredValue::ofError("#N/A");
          }},
         "\"#N/A\""},
        {"late", serial(1e7), "\"10000000\""},
        {"early", serial(-700000), "\"-700000\""},
        {"huge", serial(1e300), "\"1E+300\""},
        // A date the program takes when typed, with more months to it than are counted.
        {"far", serial(2958465), "12/31/9999"},
    };
    for (const fs::path& saved : {earlier, current}) {
        for (const auto& o : odd) {
            for (const char* name : {"dcCRU_OneTDate", "dcCRU_One1stPay"}) {
                const std::string tag =
                    std::string(o.tag) + "-" + name + "-" + saved.stem().string();
                SCOPED_TRACE(tag);
                const fs::path file = withCell(saved, folder, name, tag, o.write);
                const std::vector<std::string> told = opened(file);
                EXPECT_EQ(main().ctx.CurrentFile, file.string());
                EXPECT_LE(told.size(), 1u);
                // The message may name the entry the date cell holds, and nothing else of it.
                std::vector<std::string> rest = told;
                for (std::string& text : rest) {
                    const std::string held = std::string("the case held ") + o.typed;
                    if (const auto at = text.find(held); at != std::string::npos) {
                        text.erase(at, held.size());
                    }
                }
                for (const char* never :
                     {"Error #", "#N/A", "#VALUE!", "Overflow", "valued on #"}) {
                    EXPECT_FALSE(holds(rest, never)) << never << ": " << told.front();
                }
                main().worksheetItem(14)->trigger();
                const std::size_t before = ui.messages().size();
                main().mnuEditRecalcTrust->trigger();
                const std::vector<std::string> refused = messagesSince(before);
                ASSERT_EQ(refused.size(), 1u);
                EXPECT_TRUE(holds(refused, o.typed)) << refused[0];
                EXPECT_FALSE(holds(refused, "-9223372036854775808")) << refused[0];
            }
        }
    }
}

// --- trust sheets whose stored figures cannot pass for valued ----------------------------------

// Cases from before with a trust sheet whose stored figures do not stand as valued: marked
// when it was saved (and converted, whose copies carry no note, said so), dated with a serial of no
// year, or with line 5 typed over where the formula, once the months are counted again, gives
// another rate. Each opens with the sheet marked and the button shown, one plain message at
// most, and is valued, refused or named as its row says.
TEST_F(CasesKeptWhole, TrustSheetsWhoseFiguresCannotPassForValuedOpenMarked) {
    const fs::path folder = common::testing::freshFolder("shell-cases-marked");
    startShown();
    const auto copy = [&](const char* name) { return copied(name, folder); };
    const auto undated = [&] {
        return withCell(
            fixture("crut-month-end.dnm"), folder, "dcCRU_OneTDate", "crut-undated",
            {[](wb::Workbook& b, int s, int r, int c) { b.NumberSRC(s, r, c, 1e7); }, {}});
    };
    const auto figure = [&](int sheet, const char* a1) {
        return number(book().workbook(), sheet, a1);
    };
    // The lead interest of the two-life lead unitrust as this version's Recalc Trust values its
    // inputs (the case saved with the template's zeros shows the whole 450,000).
    double valuedTwoLives = 0;
    const auto twoLivesMarked = [&](const std::vector<std::string>&) {
        EXPECT_EQ(figure(21, "E77"), 450000) << "the stored zeros";
        EXPECT_EQ(main().ctx.calls.RecalcMarkedTrustSheets({21}), std::vector<TrustSheetRefusal>{});
        EXPECT_EQ(marked(), std::vector<int>{});
        EXPECT_FALSE(buttonShown());
        EXPECT_LT(figure(21, "E77"), 450000);
        if (valuedTwoLives == 0) {
            valuedTwoLives = figure(21, "E77");
        }
        EXPECT_EQ(figure(21, "E77"), valuedTwoLives) << "as the case opened as saved";
    };
    const auto undatedLeftOut = [&](const std::vector<std::string>&) {
        EXPECT_EQ(cell(14, "D38"), "10000000");
        const std::string stale = cell(14, "E68");
        const std::size_t before = ui.messages().size();
        const auto pages =
            print(folder / "undated.pdf", "Charitable Trusts",
                  {{"Charitable Remainder Unitrusts", "Life of One Individual"},
                   {"Charitable Remainder Annuity Trusts", "Life of One Individual"}});
        const std::vector<std::string> told = messagesSince(before);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(holds(told, "is left out of this printout."));
        EXPECT_TRUE(holds(told, "Recalc Trust cannot value this sheet: the valuation date, "
                                "\"10000000\", is not a date."))
            << told[0];
        std::string text;
        for (const std::string& page : pages) {
            text += page;
        }
        EXPECT_NE(text.find("Charitable Remainder Annuity Trust"), std::string::npos) << text;
        EXPECT_EQ(text.find("Unitrust"), std::string::npos) << text;
        EXPECT_EQ(text.find(stale), std::string::npos) << stale;
        EXPECT_EQ(marked(), std::vector<int>{14});
    };
    const struct {
        std::string what;
        std::function<fs::path()> file;
        std::vector<int> marked;
        // Texts the one message holds (none: no message).
        std::vector<std::string> told;
        std::function<void(const std::vector<std::string>& told)> then;
    } cases[] = {
        {"a two-life lead unitrust marked when saved",
         [&] { return copy("clut-two-marked.dnm"); },
         {21},
         {},
         twoLivesMarked},
        {"the same stamped 2003 and converted",
         [&] { return stamped(fixture("clut-two-marked.dnm"), folder, 2003); },
         {21},
         {"- Charitable Lead Unitrust - Two Lives: it was marked \"Recalculation Needed!!\" when "
          "saved and stays marked until Recalc Trust values it.",
          "A sheet marked \"Recalculation Needed!!\" shows its figures from before until Recalc "
          "Trust (F9) values it again."},
         twoLivesMarked},
        {"a unitrust valued on the serial 10,000,000",
         undated,
         {14},
         {"- Charitable Remainder Unitrust - One Life: its valuation date is not a date (the case "
          "held \"10000000\"; Recalc Trust values the sheet once a date is typed); marked "
          "\"Recalculation Needed!!\"."},
         undatedLeftOut},
        {"the same stamped 2003 and converted",
         [&] { return stamped(undated(), folder, 2003); },
         {14},
         {"- Charitable Remainder Unitrust - One Life: its valuation date is not a date"},
         undatedLeftOut},
        {"a one-life lead unitrust with line 5 typed over, stamped 2003 and converted",
         [&] { return stamped(fixture("clut-one-line5.dnm"), folder, 2003); },
         {20},
         {"- Charitable Lead Unitrust - One Life: the months to the first payment counted as "
          "Table F reads them (3, where the case had 2); \"Line 5 Table payout rate at or below "
          "line 4\" takes the worksheet's formula again (the case held 0.0700, the formula "
          "gives 0.0680); marked \"Recalculation Needed!!\"."},
         [&](const std::vector<std::string>&) {
             // Valued at the formula's 0.068, as this version's Recalc Trust values the case's
             // inputs (1,000,000 at 7.19 % paid quarterly from 3/31/2005, 4.6 %); line 5
             // typed over as the case held it gives another lead interest.
             main().worksheetItem(20)->trigger();
             main().mnuEditRecalcTrust->trigger();
             EXPECT_EQ(marked(), std::vector<int>{});
             EXPECT_EQ(figure(20, "E60"), 0.068);
             EXPECT_EQ(figure(20, "E71"), 649982);
             book().SetActiveCell(60, 5);
             for (const ui::KeyStroke& key : ui::parseKeys("0.07{ENTER}")) {
                 book().typeKey(key);
             }
             main().mnuEditRecalcTrust->trigger();
             EXPECT_EQ(figure(20, "E71"), 649996);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> told = opened(c.file());
        if (c.told.empty()) {
            EXPECT_TRUE(told.empty()) << told.front();
        } else {
            ASSERT_EQ(told.size(), 1u);
            for (const std::string& text : c.told) {
                EXPECT_TRUE(holds(told, text)) << told[0];
            }
        }
        EXPECT_EQ(marked(), c.marked);
        EXPECT_TRUE(buttonShown());
        c.then(told);
    }
}

// A trust date that is no date (empty, or text), or a first payment too far after the valuation
// date to count the months to it, in a case of the earlier version as it was saved and stamped
// 2003: the case opens with the sheet named once, saying what the case held and, converted,
// what it reads now (the copy reads 12/30/1899). A sheet with a builder is marked, and a printout
// leaves its report out rather than print its stored figures. A term sheet has no builder to
// mark: a term annuity's figures do not rest on the date and print; a term unitrust keeps the
// months its Table F factor reads, and a printout leaves its report out while its dates do not
// give them.
TEST_F(CasesKeptWhole, ATrustDateThatIsNoDateNamesItsSheetOnce) {
    const fs::path folder = common::testing::freshFolder("shell-cases-no-date");
    startShown();
    const CellWrite empty{[](wb::Workbook& b, int s, int r, int c) { b.EntrySRC(s, r, c, ""); },
                          {}};
    const CellWrite soon{[](wb::Workbook& b, int s, int r, int c) { b.TextSRC(s, r, c, "soon"); },
                         {}};
    const CellWrite far{
        [](wb::Workbook& b, int s, int r, int c) { b.EntrySRC(s, r, c, "12/31/9999"); }, {}};
    // A term unitrust's first payment, typed over a date 6 months after the valuation date.
    const auto sixMonthsThen = [](const char* entry) {
        return CellWrite{[entry](wb::Workbook& b, int s, int r, int c) {
                             b.EntrySRC(s, r, c, entry);
                             b.DefinedName(s == 16 ? "dCRU_TrmMonths" : "dCLU_TrmMonths", "6");
                         },
                         {}};
    };
    const CellWrite emptyAt6 = sixMonthsThen(""), soonAt6 = sixMonthsThen("soon"),
                    farAt6 = sixMonthsThen("12/31/9999");
    const std::string notADate = ": its valuation date is not a date (";
    const std::string paymentNotADate = ": its date of the first payment is not a date (";
    const std::string tooFar = ": its date of the first payment, 12/31/9999, lies too far after "
                               "its valuation date to count the months between them (";
    const std::string recalc = "Recalc Trust values the sheet once a";
    const std::string keeps6 = "its Table F factor keeps the 6 months to the first payment that "
                               "the case held, and a printout leaves the sheet out until a ";
    const std::string reads6 = "Its Table F factor (line 3) reads 6 months to the first payment";
    const struct {
        const char* file;
        const char* name; // the date's cell
        const CellWrite& write;
        int sheet;
        // The sheet's line up to the clause on what the case held, that clause as the case
        // opens as saved ("" for none), and what it says then.
        std::string line;
        std::string held;
        std::string then;
        bool marked;  // a sheet with a builder
        bool leftOut; // out of a printout
        const char* tab;
        Report report;
    } cases[] = {
        {"crat-2015.dnm",
         "dcCRA_TwoTDate",
         empty,
         12,
         "- Charitable Remainder Annuity Trust - Two Lives" + notADate,
         "the case left it empty",
         recalc,
         true,
         true,
         "Charitable Trusts",
         {"Charitable Remainder Annuity Trusts", "Lives of Two Individuals"}},
        {"crat-2015.dnm",
         "dcCRA_OneTDate",
         soon,
         11,
         "- Charitable Remainder Annuity Trust - One Life" + notADate,
         "the case held \"soon\"",
         recalc,
         true,
         true,
         "Charitable Trusts",
         {"Charitable Remainder Annuity Trusts", "Life of One Individual"}},
        {"trust-lists.dnm",
         "dcCLA_OneTDate",
         soon,
         17,
         "- Charitable Lead Annuity Trust - One Life" + notADate,
         "the case held \"soon\"",
         recalc,
         true,
         true,
         "Charitable Trusts",
         {"Charitable Lead Annuity Trusts", "Life of One Individual"}},
        {"prt-2024.dnm",
         "dcPRT_TDate",
         soon,
         27,
         "- Personal Residence Trust" + notADate,
         "the case held \"soon\"",
         recalc,
         true,
         true,
         "Grantor Trusts",
         {"", "Personal Residence Trust"}},
        {"crut-month-end.dnm",
         "dcCRU_One1stPay",
         far,
         14,
         "- Charitable Remainder Unitrust - One Life" + tooFar,
         "",
         recalc,
         true,
         true,
         "Charitable Trusts",
         {"Charitable Remainder Unitrusts", "Life of One Individual"}},
        {"estate-2024.dnm",
         "dcCRU_Trm1stPay",
         emptyAt6,
         16,
         "- Charitable Remainder Unitrust - Term of Years" + paymentNotADate,
         "the case left it empty",
         keeps6 + "date is typed).",
         false,
         true,
         "Charitable Trusts",
         {"Charitable Remainder Unitrusts", "Term of Years"}},
        {"estate-2024.dnm",
         "dcCLU_Trm1stPay",
         soonAt6,
         22,
         "- Charitable Lead Unitrust - Term of Years" + paymentNotADate,
         "the case held \"soon\"",
         keeps6 + "date is typed).",
         false,
         true,
         "Charitable Trusts",
         {"Charitable Lead Unitrusts", "Term of Years"}},
        {"estate-2024.dnm",
         "dcCRU_Trm1stPay",
         farAt6,
         16,
         "- Charitable Remainder Unitrust - Term of Years" + tooFar,
         "",
         keeps6 + "nearer date is typed).",
         false,
         true,
         "Charitable Trusts",
         {"Charitable Remainder Unitrusts", "Term of Years"}},
        {"estate-2024.dnm",
         "dcCRA_TrmTDate",
         soon,
         13,
         "- Charitable Remainder Annuity Trust - Term of Years" + notADate,
         "the case held \"soon\"",
         "its figures do not rest on that date).",
         false,
         false,
         "Charitable Trusts",
         {"Charitable Remainder Annuity Trusts", "Term of Years"}},
    };
    for (const auto& c : cases) {
        for (const bool converted : {false, true}) {
            const std::string tag = std::string(c.name) + (converted ? "-2003" : "-2005");
            SCOPED_TRACE(tag);
            const fs::path saved = withCell(fixture(c.file), folder, c.name, tag, c.write);
            const std::vector<std::string> told =
                opened(converted ? stamped(saved, folder, 2003) : saved);
            ASSERT_EQ(told.size(), 1u) << (told.empty() ? "" : told.back());
            std::string held = c.held;
            if (!held.empty()) {
                held += converted ? ", which reads 12/30/1899 once converted; " : "; ";
            }
            EXPECT_TRUE(holds(told, c.line + held + c.then)) << told[0];
            const std::string title = c.line.substr(0, c.line.find(':') + 1);
            const auto first = told[0].find(title);
            EXPECT_EQ(told[0].find(title, first + 1), std::string::npos) << told[0];
            EXPECT_FALSE(holds(told, "Error #")) << told[0];
            const std::string note = c.marked ? kNote : "";
            EXPECT_EQ(book().TextSRC(c.sheet, 35, 3), note);
            EXPECT_EQ(buttonShown(), c.marked);

            const std::size_t before = ui.messages().size();
            const auto pages = print(folder / "no-date.pdf", c.tab, {c.report});
            const std::vector<std::string> leftOut = messagesSince(before);
            EXPECT_EQ(pages.empty(), c.leftOut);
            ASSERT_EQ(leftOut.size(), c.leftOut ? 1u : 0u);
            if (c.leftOut) {
                EXPECT_TRUE(holds(leftOut, "is left out of this printout.")) << leftOut[0];
                EXPECT_EQ(holds(leftOut, reads6), !c.marked) << leftOut[0];
                EXPECT_FALSE(holds(leftOut, "Recalc Trust") && !c.marked) << leftOut[0];
            }
            EXPECT_EQ(book().TextSRC(c.sheet, 35, 3), note);
        }
    }
}

// A converted case keeps the worksheets' formula in a line the old case typed over, and names
// every such line with the value the case held, also where the formula gives that value on
// opening: on a sheet marked for Recalc Trust the stored sums are stale, and the line's value
// is another once the sheet is valued. A line that held text is named by its text, one that
// held a number too long to write out as General shows it. The same case as the earlier
// version saved it keeps the typed lines, and the message names none of them.
TEST_F(CasesKeptWhole, ConvertedLinesTypedOverWithTheirFormulasValuesAreNamed) {
    const fs::path folder = common::testing::freshFolder("shell-cases-typed-lines");
    startShown();
    const wb::Workbook old = read(fixture("crut-month-end.dnm"));
    const struct {
        const char* a1;
        const char* label;
        std::optional<wb::CellValue> held; // the formula's value typed over where none
        std::string told;                  // as the message names it; "" as the line shows it
    } lines[] = {
        {"E60", "Line 6 Remainder factor at the rate of line 5", {}, ""},
        {"E64", "Line 8 Remainder factor at the rate of line 7", {}, ""},
        {"E62", "Line 7 Next table payout rate (line 5 + 0.002)", wb::CellValue::text("about 0.05"),
         "\"about 0.05\""},
        {"E58", "Line 5 Table payout rate at or below line 4", wb::CellValue::number(1e300),
         "1E+300"},
    };
    wb::Workbook typedOver = read(fixture("crut-month-end.dnm"));
    for (const auto& l : lines) {
        const wb::CellRef at = wb::readCellRef(l.a1).value();
        ASSERT_FALSE(typedOver.FormulaSRC(14, at.row, at.col).empty());
        const wb::CellValue held =
            l.held.value_or(wb::CellValue::number(typedOver.NumberSRC(14, at.row, at.col)));
        if (held.isText()) {
            typedOver.TextSRC(14, at.row, at.col, held.text());
        } else {
            typedOver.NumberSRC(14, at.row, at.col, held.number());
        }
    }
    const fs::path saved = folder / "crut-typed-over.dnm";
    typedOver.WriteFile(saved, wb::kFileTypeWorkbook);

    std::vector<std::string> told = opened(stamped(saved, folder, 2003));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(marked(), std::vector<int>{14});
    for (const auto& l : lines) {
        const wb::CellRef at = wb::readCellRef(l.a1).value();
        EXPECT_FALSE(book().FormulaSRC(14, at.row, at.col).empty()) << l.a1;
        const std::string value = l.told.empty() ? old.TextSRC(14, at.row, at.col) : l.told;
        EXPECT_TRUE(holds(told, "\"" + std::string(l.label) +
                                    "\" takes the worksheet's formula again (the case held " +
                                    value + ","))
            << told[0];
    }

    told = opened(saved);
    ASSERT_EQ(told.size(), 1u);
    for (const auto& l : lines) {
        const wb::CellRef at = wb::readCellRef(l.a1).value();
        EXPECT_TRUE(book().FormulaSRC(14, at.row, at.col).empty()) << l.a1;
        EXPECT_EQ(cell(14, l.a1), typedOver.TextSRC(14, at.row, at.col)) << l.a1;
        EXPECT_FALSE(holds(told, l.label)) << told[0];
    }
}

// The upgraded case with method 1, a typed bypass and no residual gives the figures of a new
// case in which the same inputs are typed and the residual is emptied (Delete); with the
// residual the new case computes from the estate, the deduction would be another.
TEST_F(CasesKeptWhole, TheMaritalCaseGivesTheFiguresOfANewCaseTypedTheSame) {
    const fs::path folder = common::testing::freshFolder("shell-cases-marital");
    ui.setToday({2024, 2, 1});
    startShown();
    const fs::path file = folder / "marital-method1.dnm";
    fs::copy_file(fixture("marital-method1.dnm"), file);
    opened(file);
    const auto upgraded = std::pair{figures(book().workbook(), 2), figures(book().workbook(), 29)};

    ui.queueAnswer(ui::Answer::No);
    main().commands.mnuFileNew_Click();
    const auto typeAt = [&](int sheet, int row, int col, const std::string& keys) {
        book().Sheet(sheet);
        book().SetActiveCell(row, col);
        for (const ui::KeyStroke& key : ui::parseKeys(keys)) {
            book().typeKey(key);
        }
    };
    typeAt(1, 9, 3, "Martin Vale{ENTER}");
    typeAt(3, 32, 3, "5000000{ENTER}");
    typeAt(3, 33, 3, "2500000{ENTER}");
    typeAt(3, 5, 3, "20000{ENTER}");
    typeAt(3, 6, 3, "80000{ENTER}");
    typeAt(2, 9, 4, "150000{ENTER}");
    typeAt(29, 121, 6, "500000{ENTER}");
    typeAt(29, 137, 6, "2000000{ENTER}");
    // The first method, as the marital screen's option stores it.
    const auto [methodRow, methodCol] = cellOf("dcMaritalMethod");
    book().workbook().NumberSRC(29, methodRow, methodCol, 1);
    const double followingTheEstate = book().NumberSRC(29, 136, 6);
    typeAt(29, 128, 6, "{DELETE}");
    EXPECT_EQ(book().EntrySRC(29, 128, 6), "");
    EXPECT_EQ(figures(book().workbook(), 2), upgraded.first);
    EXPECT_EQ(figures(book().workbook(), 29), upgraded.second);
    EXPECT_EQ(book().NumberSRC(29, 136, 6), 500000);
    EXPECT_NE(followingTheEstate, 500000) << "the residual that follows the estate counts";
}

} // namespace
} // namespace dnmc::testing
