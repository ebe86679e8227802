// Load Table and Save Table through the state death tax dialog: the dialogs' settings, a save
// then load round trip, cancelled dialogs, a longer and a shorter file, a file whose first row
// holds column titles, rates and a byte order mark that load, files that cannot be loaded (each
// breaking a rule of the file or of a typed table: one message naming the file and what is
// wrong, the table as it was), and a failed save.
#include "dnmc/estate/testing/tablesnapshot.h"
#include "estatetesting.h"

#include <QPushButton>
#include <fstream>

namespace dnmc::testing {
namespace {

namespace fs = std::filesystem;

class TableFilesTest : public EstateFixture {
protected:
    TableFilesTest() {
        setMethod(1);
        f.ctx.HelpFile = f.ctx.AppFolder + "QVDNMC32.HLP";
    }

    static std::string loadFailure(const fs::path& path, const std::string& reason) {
        return path.string() + "\r\n\r\nThe State Table you selected cannot be loaded, because " +
               reason + ".";
    }
    void loadFile(const fs::path& path) {
        f.ui.queueFileDialog(path.string());
        dialog()->btnLoadTable->click();
    }
};

TEST_F(TableFilesTest, SaveThenLoadGivesBackEveryEntry) {
    const fs::path folder = common::testing::freshFolder("estate-roundtrip");
    const std::vector<StateTableRow> rows = {
        {"0", "0.008", "0"},
        {"100000", "0.016", "=E52+(C53-C52)*D52"},
        {"250000", "", "=E53+(C54-C53)*D53"},
    };
    loadTable(rows);
    openState([&] {
        f.ui.queueFileDialog((folder / "awkward").string()); // the dialog adds ".dnt"
        dialog()->btnSaveTable->click();
        const ui::FileDialogRequest& save = f.ui.fileDialogs().at(0);
        EXPECT_EQ(save.mode, ui::FileDialogMode::Save);
        EXPECT_EQ(save.title, "Save State Death/Inheritance Tax Table As");
        EXPECT_EQ(save.filter, "DNMC State Tax Table | *.dnt");
        EXPECT_EQ(save.flags, 2070u);
        EXPECT_EQ(save.defaultExt, "dnt");
        EXPECT_EQ(save.helpContext, 800);
        EXPECT_TRUE(save.cancelError);
        EXPECT_EQ(save.helpFile, f.ctx.HelpFile);
        EXPECT_EQ(common::testing::readText(folder / "awkward.dnt"),
                  "\"0\",\"0.008\",\"0\"\r\n"
                  "\"100000\",\"0.016\",\"=E52+(C53-C52)*D52\"\r\n"
                  "\"250000\",\"\",\"=E53+(C54-C53)*D53\"\r\n");
        EXPECT_EQ(grid().Selection(), "C52:E54"); // the saved table stays selected
        EXPECT_FALSE(f.ctx.DirtyFlag);

        loadTable({{"0", "0", "0"}});
        loadFile(folder / "awkward.dnt");
        const ui::FileDialogRequest& load = f.ui.fileDialogs().at(1);
        EXPECT_EQ(load.mode, ui::FileDialogMode::Open);
        EXPECT_EQ(load.title, "Open State Death/Inheritance Tax Table");
        EXPECT_EQ(load.flags, 20u);
        EXPECT_FALSE(load.cancelError);
        EXPECT_EQ(load.helpContext, 800);
        EXPECT_EQ(StateTableRows(f.workbook()), rows);
        EXPECT_TRUE(f.ctx.DirtyFlag);
        EXPECT_EQ(f.ctx.StateTableLastRow, 54);
        EXPECT_EQ(grid().Selection(), "C52");
        EXPECT_EQ(grid().MaxRow(), 54);
        EXPECT_TRUE(grid().Protection());
    });
    EXPECT_TRUE(f.ui.messages().empty());
}

TEST_F(TableFilesTest, TheDialogsStartInTheUserDataFolderThenInTheFolderLastUsed) {
    const fs::path data = common::testing::freshFolder("estate-userdata");
    const fs::path other = common::testing::freshFolder("estate-tables");
    f.ctx.UserDataFolder = data.string();
    openState([&] {
        f.ui.queueFileDialog("");
        dialog()->btnLoadTable->click(); // cancelled: no folder chosen
        f.ui.queueFileDialog((other / "ohio").string());
        dialog()->btnSaveTable->click();
        f.ui.queueFileDialog("");
        dialog()->btnLoadTable->click();
    });
    const auto& dialogs = f.ui.fileDialogs();
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].initialFolder, data.string());
    EXPECT_EQ(dialogs[1].initialFolder, data.string());
    EXPECT_EQ(dialogs[2].initialFolder, other.string());
    EXPECT_TRUE(fs::exists(other / "ohio.dnt"));
}

TEST_F(TableFilesTest, CancelledDialogsChangeNothing) {
    const fs::path folder = common::testing::freshFolder("estate-cancel");
    const TableSnapshot before = TableSnapshot::of(f.workbook());
    openState([&] {
        f.ui.queueFileDialog("");
        dialog()->btnLoadTable->click();
        f.ui.queueFileDialog("");
        dialog()->btnSaveTable->click();
        EXPECT_TRUE(grid().Protection());
    });
    EXPECT_TRUE(TableSnapshot::of(f.workbook()) == before);
    EXPECT_TRUE(f.ui.messages().empty());
    EXPECT_FALSE(f.ctx.DirtyFlag);
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(TableFilesTest, ALongerFileAddsRowsAndAShorterOneDeletesThem) {
    const fs::path folder = common::testing::freshFolder("estate-lengths");
    std::string longer;
    for (int k = 0; k < 5; ++k) {
        longer += "\"" + std::to_string(k * 1000) + "\",\"0.1\",\"" +
                  (k == 0 ? std::string("0")
                          : "=E" + std::to_string(51 + k) + "+(C" + std::to_string(52 + k) + "-C" +
                                std::to_string(51 + k) + ")*D" + std::to_string(51 + k)) +
                  "\"\r\n";
    }
    common::testing::writeText(folder / "longer.dnt", longer);
    common::testing::writeText(folder / "shorter.dnt", "\"0\",\"0.2\",\"0\"\r\n");
    openState([&] {
        loadFile(folder / "longer.dnt");
        wbview::F1Book& v = grid();
        EXPECT_EQ(f.ctx.StateTableLastRow, 56);
        EXPECT_EQ(name("dtStateDthTaxTbl"), "MaxCredStTax!$C$52:$E$56");
        EXPECT_EQ(name("dcStDthTblCol1"), "MaxCredStTax!$C$52:$C$56");
        EXPECT_EQ(name("dcStateTable_Rpt"), "MaxCredStTax!$B$48:$E$56");
        for (int row = 54; row <= 56; ++row) {
            EXPECT_EQ(v.RowHeight(row), 347);
            EXPECT_EQ(v.cellFormat(row, 3),
                      v.cellFormat(53, 3).withValidation({"ISNUMBER(C" + std::to_string(row) + ")",
                                                          v.cellFormat(53, 3).validation().text}));
        }
        EXPECT_DOUBLE_EQ(v.NumberRC(56, 5), 400);
        EXPECT_EQ(v.MaxRow(), 56);

        loadFile(folder / "shorter.dnt");
        EXPECT_EQ(f.ctx.StateTableLastRow, 52);
        EXPECT_EQ(name("dtStateDthTaxTbl"), "MaxCredStTax!$C$52:$E$52");
        EXPECT_EQ(v.LastRow(), 52);
        EXPECT_EQ(v.EntryRC(52, 4), "0.2");
    });
    EXPECT_TRUE(f.ui.messages().empty());
}

// A table exported from a spreadsheet begins with its column titles: they are skipped and
// the brackets below them loaded.
TEST_F(TableFilesTest, AFirstRowOfColumnTitlesIsSkipped) {
    const fs::path folder = common::testing::freshFolder("estate-titles");
    common::testing::writeText(folder / "ohio.csv", "Taxable Amount,Rate on Excess,Tax\r\n"
                                                    "0,0.008,0\r\n"
                                                    "\"40,000\",1.6%,=E52+(C53-C52)*D52\r\n");
    openState([&] { loadFile(folder / "ohio.csv"); });
    EXPECT_TRUE(f.ui.messages().empty());
    EXPECT_EQ(StateTableRows(f.workbook()),
              (std::vector<StateTableRow>{{"0", "0.008", "0"},
                                          {"40000", "0.016", "=E52+(C53-C52)*D52"}}));
    EXPECT_EQ(f.ctx.StateTableLastRow, 53);
    EXPECT_DOUBLE_EQ(f.workbook().NumberSRC(7, 53, 5), 320);
}

// Rates from 0 to 1, written as fractions or with a per cent sign, load; so does a file that
// an editor saved with a UTF-8 byte order mark before its first field.
TEST_F(TableFilesTest, RatesFromZeroToOneAndAByteOrderMarkLoad) {
    const fs::path folder = common::testing::freshFolder("estate-rates");
    const std::string table = "\"0\",\"0.05\",\"0\"\r\n"
                              "\"1000000\",\"10%\",\"=E52+(C53-C52)*D52\"\r\n"
                              "\"10000000\",\"1\",\"=E53+(C54-C53)*D53\"\r\n";
    common::testing::writeText(folder / "plain.dnt", table);
    common::testing::writeText(folder / "bom.dnt", "\xEF\xBB\xBF" + table);
    const std::vector<StateTableRow> loaded = {{"0", "0.05", "0"},
                                               {"1000000", "0.1", "=E52+(C53-C52)*D52"},
                                               {"10000000", "1", "=E53+(C54-C53)*D53"}};
    for (const char* file : {"plain.dnt", "bom.dnt"}) {
        SCOPED_TRACE(file);
        loadTable({{"0", "0", "0"}});
        openState([&] { loadFile(folder / file); });
        EXPECT_TRUE(f.ui.messages().empty());
        EXPECT_EQ(StateTableRows(f.workbook()), loaded);
        EXPECT_EQ(f.ctx.StateTableLastRow, 54);
        EXPECT_DOUBLE_EQ(f.workbook().NumberSRC(7, 54, 5), 50000 + 9000000 * 0.1);
    }
}

TEST_F(TableFilesTest, FilesThatCannotBeLoadedLeaveTheTableAsItWas) {
    const fs::path folder = common::testing::freshFolder("estate-faults");
    struct Case {
        const char* file;
        std::string bytes;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"descending.dnt", "\"0\",\"0\",\"0\"\r\n\"200\",\"0\",\"0\"\r\n\"100\",\"0\",\"0\"\r\n",
         "row 3, column 1 holds \"100\": the 'Taxable Amount' values in column 1 must be in "
         "ascending order"},
        // The rules a typed table keeps: the first Taxable Amount is 0, none is negative, and
        // a rate is a decimal fraction from 0 to 1.
        {"first-thousand.dnt",
         "\"1000\",\"0.05\",\"0\"\r\n\"2000\",\"0.1\",\"=E52+(C53-C52)*D52\"\r\n",
         "row 1, column 1 holds \"1000\": Taxable Amount on the first row of a tax table must "
         "be zero"},
        {"negative-amounts.dnt", "-500000,0.05,0\r\n-100000,0.1,0\r\n0,0.1,0\r\n",
         "row 1, column 1 holds \"-500000\": Taxable Amount on the first row of a tax table "
         "must be zero"},
        {"negative-later.dnt", "0,0.05,0\r\n-100000,0.1,0\r\n",
         "row 2, column 1 holds \"-100000\": the 'Taxable Amount' values in column 1 must be "
         "in ascending order"},
        {"per-cent.dnt", "\"0\",\"5\",\"0\"\r\n\"1000000\",\"10\",\"=E52+(C53-C52)*D52\"\r\n",
         "row 1, column 2 holds \"5\": Rate on Excess must be a decimal fraction from 0 to 1, "
         "such as 0.16 for 16 %"},
        {"negative-rate.dnt", "0,0.05,0\r\n100000,-0.05,=E52+(C53-C52)*D52\r\n",
         "row 2, column 2 holds \"-0.05\": Rate on Excess must be a decimal fraction from 0 "
         "to 1, such as 0.16 for 16 %"},
        {"rate-formula.dnt", "0,0.05,0\r\n100000,=D52*30,=E52+(C53-C52)*D52\r\n",
         "row 2, column 2 holds \"=D52*30\": Rate on Excess must be a decimal fraction from 0 "
         "to 1, such as 0.16 for 16 %"},
        {"titled-per-cent.csv", "Taxable Amount,Rate on Excess,Tax\r\n0,0,0\r\n40000,160%,0\r\n",
         "row 3, column 2 holds \"160%\": Rate on Excess must be a decimal fraction from 0 to "
         "1, such as 0.16 for 16 %"},
        {"truncated.dnt", "\"0\",\"0\",\"0\"\r\n\"100\",\"0.1\"",
         "it ends inside a row: its last row has 2 of the three fields"},
        {"empty.dnt", "", "it holds no table rows"},
        {"binary.dnt",
         std::string("\x7F"
                     "ELF\x02\x01\x01\0\0\0",
                     10),
         "it is not a table file: byte 1 is not text"},
        {"oversized.dnt", std::string(kStateTableFileMaxBytes + 10, ' '),
         "it is larger than a table file can be (1048576 bytes)"},
        {"formula.dnt", "\"0\",\"0\",\"0\"\r\n\"100\",\"=dStDthCnst_H*2\",\"0\"\r\n",
         "row 2, column 2 holds the formula \"=dStDthCnst_H*2\", which a table row cannot "
         "hold: it names something other than a cell (dStDthCnst_H)"},
        {"error-amount.dnt", "\"0\",\"0\",\"0\"\r\n\"=1/0\",\"0\",\"0\"\r\n",
         "row 2, column 1 holds \"=1/0\", a Taxable Amount that gives the error value #DIV/0!"},
        {"divided-amount.dnt", "\"0\",\"0\",\"0\"\r\n\"=C52/0+1000\",\"0\",\"0\"\r\n",
         "row 2, column 1 holds \"=C52/0+1000\", a Taxable Amount that gives the error value "
         "#DIV/0!"},
        {"self-amount.dnt", "\"=C52\",\"0\",\"0\"\r\n\"100\",\"0\",\"0\"\r\n",
         "row 1, column 1 holds \"=C52\", a Taxable Amount that refers to itself"},
        {"missing.dnt", "", "it cannot be opened (No such file or directory)"},
        // Text where the table needs numbers: the row that holds it is named.
        {"bad.dnt", "State tax, 100%\nsee notes\n",
         "row 1, column 1 holds \"State tax\", which is not a number"},
        {"titled-text.dnt", "Taxable Amount,Rate on Excess,Tax\n0,0,0\nover 40000,0.016,0\n",
         "row 3, column 1 holds \"over 40000\", which is not a number"},
        {"text-rate.dnt", "0,0,0\n40000,1.6 percent,0\n",
         "row 2, column 2 holds \"1.6 percent\", which is not a number"},
        {"text-tax.dnt", "0,0,0\n40000,0.016,none\n",
         "row 2, column 3 holds \"none\", which is not a number"},
        {"date.dnt", "0,0,0\n1/1/2005,0.016,0\n",
         "row 2, column 1 holds \"1/1/2005\", which is not a number"},
        {"error-tax.dnt", "0,0,0\n40000,0.016,=E52/0\n",
         "row 2, column 3 holds \"=E52/0\", which gives the error value #DIV/0!"},
        {"titles-only.dnt", "Taxable Amount,Rate on Excess,Tax\r\n",
         "it holds column titles but no table rows"},
    };
    loadTable({{"0", "0.01", "0"}, {"100", "0.02", "=E52+(C53-C52)*D52"}});
    const TableSnapshot before = TableSnapshot::of(f.workbook());
    openState([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file);
            const fs::path path = folder / c.file;
            if (std::string(c.file) != "missing.dnt") {
                common::testing::writeText(path, c.bytes);
            }
            const std::size_t shown = f.ui.messages().size();
            const int beeps = f.ui.beepCount();
            loadFile(path);
            ASSERT_EQ(f.ui.messages().size(), shown + 1);
            const ui::MessageBox& box = f.ui.messages().back();
            EXPECT_EQ(box.text, loadFailure(path, c.reason));
            EXPECT_EQ(box.title, kAppTitle);
            EXPECT_EQ(box.icon, ui::Icon::Exclamation);
            EXPECT_EQ(f.ui.beepCount(), beeps + 1);
            EXPECT_TRUE(TableSnapshot::of(f.workbook()) == before);
            EXPECT_EQ(f.ctx.StateTableLastRow, 53);
            EXPECT_TRUE(grid().Protection());
        }
    });
    EXPECT_FALSE(f.ctx.DirtyFlag);
}

TEST_F(TableFilesTest, AFailedSaveIsReported) {
    const fs::path path =
        common::testing::freshFolder("estate-savefail") / "no-such-folder" / "table.dnt";
    openState([&] {
        f.ui.queueFileDialog(path.string());
        dialog()->btnSaveTable->click();
    });
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], path.string() +
                                 "\r\n\r\nThe State Table could not be saved, because creating a "
                                 "temporary file in its folder failed (No such file or "
                                 "directory).");
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
} // namespace dnmc::testing
