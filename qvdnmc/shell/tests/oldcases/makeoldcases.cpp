// The maker of the cases in this folder. It is not part of this build: it builds in a checkout
// of commit f54ab86, the last version that wrote data version 2005 with the sheets of its day,
// as a test beside qvdnmc/shell/tests/shellfixture.h there (see README.md), and writes the cases
// as that version saves them, typed in as a preparer would, into $OLD_CASES_DIR.
#include "dnmc/frmmain.h"
#include "shellfixture.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace dnmc::testing {
namespace {

class MakeOldCases : public ShellTest {
protected:
    void begin(ui::Date today) {
        ui.setToday(today);
        startShown();
    }
    void go(int sheet, int row, int col) {
        book().Sheet(sheet);
        book().SetActiveCell(row, col);
    }
    void key(int keyCode, char character = 0) {
        ui::KeyStroke k;
        k.keyCode = keyCode;
        k.character = character;
        book().typeKey(k);
    }
    void type(int sheet, int row, int col, const std::string& entry, bool warned = false) {
        const std::size_t before = ui.messages().size();
        go(sheet, row, col);
        for (const char c : entry) {
            const int code = std::isdigit(static_cast<unsigned char>(c)) ? c
                             : std::isalpha(static_cast<unsigned char>(c))
                                 ? std::toupper(static_cast<unsigned char>(c))
                                 : 0;
            key(code, c);
        }
        key(wbview::Key::Enter);
        if (!warned && ui.messages().size() != before) {
            ADD_FAILURE() << "message after " << entry << ": " << ui.messages().back().text;
        }
    }
    void typeAt(const std::string& name, const std::string& entry, bool warned = false) {
        const std::string def = book().DefinedName(name);
        const std::string sheetName = def.substr(0, def.find('!'));
        int sheet = 0;
        for (int s = 1; s <= book().SheetCount(); ++s) {
            if (book().SheetName(s) == sheetName) {
                sheet = s;
            }
        }
        type(sheet, GetRow(def), GetCol(def), entry, warned);
    }
    void choose(int sheet, const std::string& object, int value) {
        book().Sheet(sheet);
        auto& book1 = book().workbook();
        const wb::ObjectId id = book1.objects(sheet).objectId(object);
        ASSERT_NE(id, 0) << object;
        book1.editObjects(sheet).object(id).value = value;
        int s = 0, r = 0, c = 0;
        ASSERT_TRUE(book1.linkedCell(id, s, r, c));
        book1.NumberSRC(s, r, c, value);
        book().events.TrustInputChanged(id, value);
    }
    void recalc(int sheet) {
        book().Sheet(sheet);
        main().commands.mnuEditRecalcTrust_Click();
    }
    void save(const std::string& file) {
        const char* dir = std::getenv("OLD_CASES_DIR");
        ASSERT_NE(dir, nullptr);
        ui.queueFileDialog(std::string(dir) + "/" + file);
        main().commands.mnuFileSaveAs_Click();
        for (const auto& m : ui.messages()) {
            std::printf("  message: %s\n", m.text.c_str());
        }
    }
    void show(int sheet, int row, int col) {
        std::printf("  %s!%d,%d = %s\n", book().SheetName(sheet).c_str(), row, col,
                    book().TextSRC(sheet, row, col).c_str());
    }
    void client(const std::string& name) { type(1, 9, 3, name); }
};

TEST_F(MakeOldCases, Grat2005) {
    begin({2005, 6, 1});
    client("Grace Ames");
    typeAt("dcGRA_TrmTDate", "6/1/2005");
    typeAt("dcGRA_TrmBDate1", "3/15/1945");
    typeAt("dcGRA_TrmTerm", "10");
    typeAt("dcGRA_TrmRate", "5");
    type(25, 49, 5, "1000000");
    type(25, 50, 5, "100000");
    recalc(25);
    for (int r = 60; r <= 75; ++r) {
        show(25, r, 5);
    }
    save("grat-2005.dnm");
}

TEST_F(MakeOldCases, Crat2015) {
    begin({2015, 3, 10});
    client("Carl Reyes");
    typeAt("dcCRA_OneTDate", "3/10/2015");
    typeAt("dcCRA_OneBenef1", "Carl Reyes");
    typeAt("dcCRA_OneBDate1", "1/5/1945");
    typeAt("dcCRA_OneRate", "2.2");
    typeAt("dcCRA_OneLn1", "1000000");
    typeAt("dcCRA_OneLn2", "40000");
    recalc(11);
    for (int r = 50; r <= 75; ++r) {
        show(11, r, 5);
    }
    save("crat-2015.dnm");
}

TEST_F(MakeOldCases, CrutMonthEnd) {
    begin({2005, 1, 1});
    client("Uma Tate");
    choose(14, "lstCRU_OneFrequency", 3);
    typeAt("dcCRU_OneTDate", "1/1/2005");
    typeAt("dcCRU_One1stPay", "3/31/2005");
    typeAt("dcCRU_OneBenef1", "Uma Tate");
    typeAt("dcCRU_OneBDate1", "7/1/1940");
    typeAt("dcCRU_OneRate", "4.6");
    typeAt("dcCRU_OneLn1", "2000000");
    typeAt("dcCRU_OneLn2", "5");
    recalc(14);
    std::printf("  months %s\n", book().DefinedName("dCRU_OneMonths").c_str());
    for (int r = 50; r <= 70; ++r) {
        show(14, r, 5);
    }
    save("crut-month-end.dnm");
}

TEST_F(MakeOldCases, Prt2024) {
    begin({2024, 4, 10});
    client("Paula Reed");
    typeAt("dcPRT_TDate", "4/10/2024");
    typeAt("dcPRT_BDate1", "2/2/1959");
    typeAt("dcPRT_Term", "10");
    typeAt("dcPRT_Rate", "5.2");
    type(27, 46, 4, "1500000");
    recalc(27);
    for (int r = 46; r <= 70; ++r) {
        show(27, r, 5);
    }
    save("prt-2024.dnm");
}

TEST_F(MakeOldCases, EstateOnly2024) {
    begin({2024, 2, 1});
    client("Edith Stone");
    type(3, 32, 3, "4000000");
    type(3, 33, 3, "2500000");
    type(3, 5, 3, "15000");
    type(3, 6, 3, "60000");
    type(2, 9, 4, "120000");
    for (int r = 4; r <= 48; ++r) {
        show(2, r, 4);
    }
    save("estate-2024.dnm");
}

TEST_F(MakeOldCases, GstDirectSkip2024) {
    begin({2024, 9, 1});
    client("Gus Hale");
    type(34, 2, 3, "2024");
    type(34, 3, 3, "2000000");
    type(34, 4, 3, "247000");
    for (int r = 2; r <= 12; ++r) {
        show(34, r, 3);
    }
    save("gst-2024.dnm");
}

// A couple's estate with the marital method the template started every case with (1), property
// passing outright, a typed bypass amount and no residual estate typed on the marital screen.
TEST_F(MakeOldCases, MaritalMethodOne2024) {
    begin({2024, 2, 1});
    client("Martin Vale");
    type(3, 32, 3, "5000000");
    type(3, 33, 3, "2500000");
    type(3, 5, 3, "20000");
    type(3, 6, 3, "80000");
    type(2, 9, 4, "150000");
    type(29, 121, 6, "500000");
    type(29, 137, 6, "2000000");
    show(29, 140, 7);
    show(29, 128, 6);
    show(29, 136, 6);
    for (int r = 4; r <= 48; ++r) {
        show(2, r, 4);
    }
    save("marital-method1.dnm");
}

// Trusts with lists away from their first choice: a grantor annuity trust paid quarterly at the
// start of each period with its schedule shaded, a one-life lead annuity trust of May 1999
// valued on 80CNSMT by the sheet's own choice, and a two-life unitrust whose first age is
// typed over.
TEST_F(MakeOldCases, TrustLists2005) {
    begin({2005, 6, 1});
    client("Lena Marsh");
    choose(25, "lstGRA_TrmFrequency", 3);
    choose(25, "lstGRA_TrmTiming", 2);
    choose(25, "chkGRA_TrmSchedule", 1);
    typeAt("dcGRA_TrmTDate", "6/1/2005");
    typeAt("dcGRA_TrmBDate1", "3/15/1945");
    typeAt("dcGRA_TrmTerm", "10");
    typeAt("dcGRA_TrmRate", "5");
    type(25, 49, 5, "1000000");
    type(25, 50, 5, "100000");
    recalc(25);
    show(25, 51, 7);
    for (int r = 60; r <= 75; ++r) {
        show(25, r, 5);
    }

    typeAt("dcCLA_OneTDate", "5/14/1999");
    choose(17, "lstCLA_OneLifeTable", 1);
    typeAt("dcCLA_OneBenef1", "Lena Marsh");
    typeAt("dcCLA_OneBDate1", "8/20/1940");
    typeAt("dcCLA_OneRate", "6.8");
    typeAt("dcCLA_OneLn1", "1000000");
    typeAt("dcCLA_OneLn2", "60000");
    recalc(17);
    show(17, 16, 4);
    for (int r = 50; r <= 75; ++r) {
        show(17, r, 5);
    }

    typeAt("dcCRU_TwoTDate", "6/1/2005");
    typeAt("dcCRU_Two1stPay", "6/1/2005");
    typeAt("dcCRU_TwoBenef1", "Lena Marsh");
    typeAt("dcCRU_TwoBDate1", "3/1/1936");
    typeAt("dcCRU_TwoBenef2", "Owen Marsh");
    typeAt("dcCRU_TwoBDate2", "5/1/1938");
    typeAt("dcCRU_TwoRate", "5");
    typeAt("dcCRU_TwoAge1", "79", true);
    typeAt("dcCRU_TwoLn1", "1500000");
    typeAt("dcCRU_TwoLn2", "6");
    recalc(15);
    show(15, 44, 4);
    for (int r = 50; r <= 75; ++r) {
        show(15, r, 5);
    }
    save("trust-lists.dnm");
}

// A two-life lead unitrust typed in and saved without Recalc Trust: the sheet is marked
// "Recalculation Needed!!" and its sums are a new case's zeros.
TEST_F(MakeOldCases, ClutTwoMarked2005) {
    begin({2005, 6, 1});
    client("Hugo Lind");
    typeAt("dcCLU_TwoTDate", "6/1/2005");
    typeAt("dcCLU_Two1stPay", "6/1/2005");
    typeAt("dcCLU_TwoBenef1", "Hugo Lind");
    typeAt("dcCLU_TwoBDate1", "3/1/1936");
    typeAt("dcCLU_TwoBenef2", "Ada Lind");
    typeAt("dcCLU_TwoBDate2", "5/1/1938");
    typeAt("dcCLU_TwoRate", "5");
    typeAt("dcCLU_TwoLn1", "450000");
    typeAt("dcCLU_TwoLn2", "6");
    show(21, 35, 3);
    for (int r = 56; r <= 77; ++r) {
        show(21, r, 5);
    }
    save("clut-two-marked.dnm");
}

// A one-life lead unitrust paid quarterly from the end of its first quarter (counted 2 months
// then), its payout rate such that the table payout rate of line 5 is 0.07 at 2 months and
// 0.068 at 3, line 5 typed over with the 0.07 the formula gave, then valued.
TEST_F(MakeOldCases, ClutOneLine5Typed2005) {
    begin({2005, 1, 1});
    client("Nora Quill");
    choose(20, "lstCLU_OneFrequency", 3);
    typeAt("dcCLU_OneTDate", "1/1/2005");
    typeAt("dcCLU_One1stPay", "3/31/2005");
    typeAt("dcCLU_OneBenef1", "Nora Quill");
    typeAt("dcCLU_OneBDate1", "7/1/1940");
    typeAt("dcCLU_OneRate", "4.6");
    typeAt("dcCLU_OneLn1", "1000000");
    typeAt("dcCLU_OneLn2", "7.19");
    show(20, 60, 5);
    typeAt("dcCLU_OneLn5", "0.07", true);
    recalc(20);
    std::printf("  months %s\n", book().DefinedName("dCLU_OneMonths").c_str());
    for (int r = 52; r <= 71; ++r) {
        show(20, r, 5);
    }
    save("clut-one-line5.dnm");
}

} // namespace
} // namespace dnmc::testing
