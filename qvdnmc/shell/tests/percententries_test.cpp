// Per-cent figures typed key by key as a preparer types them, through the main window's own
// handlers: a trust sheet's rate and the marital screen's percentage take digits and a point,
// and refuse a per-cent sign, a sign or a blank with the cell's own message, the cell keeping
// what it held.
#include "dnmc/case/strings.h"
#include "dnmc/case/testing/typist.h"
#include "shellfixture.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>

using namespace dnmc;
using namespace dnmc::testing;

namespace {

class PerCentEntries : public ShellTest {
protected:
    /// The keys of an entry in the keystroke queue's notation, where "%" alone means Alt.
    static std::string keysOf(const std::string& entry) {
        std::string keys;
        for (const char c : entry) {
            keys += c == '%' ? std::string("{%}") : std::string(1, c);
        }
        return keys;
    }
};

// Each entry typed at 60 ms a key over a cell holding `before`, then Enter: on the worksheet
// over the unitrust's payout rate and the annuity trust's Section 7520 rate (the cell clicked
// on its sheet), and over the marital screen's percentage (the screen opened by a double-click
// on the marital line, the percentage clicked). A refused entry beeps, shows the cell's own
// message and leaves the cell as it was; a figure of digits and a point is taken.
TEST_F(PerCentEntries, APerCentCellRefusesASignWithItsMessageAndKeepsItsFigure) {
    frmMain& m = startShown();
    const std::string rate = "Please enter a rate above 0 and at most 100 per cent.";
    const std::string digits = LoadResString(4);
    constexpr const char* kPayout = "dcCRU_OneLn2";       // Unitrust payout rate (per cent)
    constexpr const char* kSection7520 = "dcCRA_OneRate"; // Section 7520 interest rate
    constexpr const char* kMarital = nullptr;             // 29!E134, Percentage
    struct Case {
        const char* cell;
        const char* before;
        const char* typed;
        const char* after;
        std::string message; // "" for none
    };
    const Case cases[] = {
        {kPayout, "5", "6%", "5", rate},
        {kPayout, "5", "6 %", "5", rate},
        {kPayout, "5", "60%", "5", rate},
        {kPayout, "5", "6", "6", ""},
        {kPayout, "5", "6.25", "6.25", ""},
        {kPayout, "5", "6.256", "6.26", ""}, // rounded to two places
        {kPayout, "5", "-6", "5", rate},
        {kSection7520, "4.2", "5%", "4.2", rate},
        {kSection7520, "4.2", "3.5%", "4.2", rate},
        {kSection7520, "4.2", "6 %", "4.2", rate},
        {kSection7520, "4.2", "6", "6", ""},
        {kSection7520, "4.2", "6.25", "6.25", ""},
        {kSection7520, "4.2", "-6", "4.2", rate},
        {kMarital, "50", "6%", "50", digits},
        {kMarital, "50", "6 %", "50", digits},
        {kMarital, "50", "60%", "50", digits},
        {kMarital, "50", "6", "6", ""},
        {kMarital, "50", "6.25", "6.25", ""},
        {kMarital, "50", "-6", "50", digits},
    };
    const auto [maritalRow, maritalCol] = [&] {
        m.worksheetItem(2)->trigger();
        return cellOf("dcMaritalCalc_H");
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cell ? c.cell : "marital percentage") + " typed " + c.typed);
        const std::size_t shown = ui.messages().size();
        const int beeps = ui.beepCount();
        // What the steps note while they run, after this block has set them up.
        std::string after;
        bool editing = true;
        wbview::F1Book* grid = nullptr;
        QDialog* screen = nullptr;
        Typist typist(ui, *m.F1Book1);
        if (c.cell != nullptr) {
            const int sheet = std::string(c.cell) == kPayout ? 14 : 11;
            m.worksheetItem(sheet)->trigger();
            const auto [row, col] = cellOf(c.cell);
            book().workbook().EntrySRC(sheet, row, col, c.before);
            typist.then([&, row = row, col = col] { clickCell(&book(), row, col); })
                .type(keysOf(c.typed) + "{ENTER}", 60)
                .then([&, sheet, row = row, col = col] {
                    after = book().workbook().EntrySRC(sheet, row, col);
                    editing = book().isEditing();
                });
        } else {
            m.worksheetItem(2)->trigger();
            book().workbook().EntrySRC(29, 134, 5, c.before);
            typist.then([&] { clickCell(&book(), maritalRow, maritalCol, true); })
                .then([&] {
                    screen = dynamic_cast<QDialog*>(QApplication::activeModalWidget());
                    ASSERT_NE(screen, nullptr) << "no screen opened";
                    ASSERT_EQ(screen->windowTitle(), "Marital Bequests");
                    grid = screen->findChild<wbview::F1Book*>();
                    ASSERT_NE(grid, nullptr);
                    clickCell(grid, 134, 5);
                    ASSERT_EQ(std::pair(grid->ActiveRow(), grid->ActiveCol()), std::pair(134, 5));
                })
                .type(keysOf(c.typed) + "{ENTER}", 60)
                .then([&] {
                    after = book().workbook().EntrySRC(29, 134, 5);
                    if (grid != nullptr)
                        editing = grid->isEditing();
                    if (screen != nullptr)
                        button(screen, "OK")->click();
                });
        }
        ASSERT_TRUE(typist.play());
        EXPECT_EQ(after, c.after);
        EXPECT_FALSE(editing);
        const std::vector<std::string> expected =
            c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message};
        EXPECT_EQ(messagesSince(shown), expected);
        EXPECT_EQ(ui.beepCount() - beeps, c.message.empty() ? 0 : 1);
        if (!c.message.empty() && ui.messages().size() > shown) {
            EXPECT_EQ(ui.messages().back().icon, ui::Icon::Exclamation);
            EXPECT_EQ(ui.messages().back().title, "Dunmarrow");
        }
    }
}

// A unitrust for one life aged 72, a Section 7520 rate of 5.0 %, 2,000,000 transferred and the
// first payment a year after the transfer, on a new case: 6% typed as the payout rate is
// refused (stored, it would read as 0.06 per cent and give a remainder of 1,984,256), and 6
// values the remainder at 959,344.
TEST_F(PerCentEntries, APayoutRateTypedWithASignNeverReachesTheValuation) {
    ui.setToday({2025, 3, 10}); // the new case's valuation date
    frmMain& m = startShown();
    m.worksheetItem(14)->trigger();
    const auto enter = [&](const char* name, const std::string& entry) {
        const auto [row, col] = cellOf(name);
        Typist typist(ui, *m.F1Book1);
        typist.then([&, row = row, col = col] { clickCell(&book(), row, col); })
            .type(keysOf(entry) + "{ENTER}", 60);
        ASSERT_TRUE(typist.play()) << name;
    };
    enter("dcCRU_OneBDate1", "3/10/1953");
    enter("dcCRU_One1stPay", "3/10/2026");
    enter("dcCRU_OneRate", "5.0");
    enter("dcCRU_OneLn1", "2000000");
    ASSERT_EQ(messagesSince(0), std::vector<std::string>{});
    const auto [ageRow, ageCol] = cellOf("dcCRU_OneAge1");
    ASSERT_EQ(book().NumberSRC(14, ageRow, ageCol), 72);

    const auto [row, col] = cellOf("dcCRU_OneLn2");
    enter("dcCRU_OneLn2", "6%");
    EXPECT_EQ(book().workbook().EntrySRC(14, row, col), "");
    EXPECT_EQ(messagesSince(0),
              std::vector<std::string>{"Please enter a rate above 0 and at most 100 per cent."});

    enter("dcCRU_OneLn2", "6");
    m.mnuEditRecalcTrust->trigger();
    EXPECT_EQ(messagesSince(1), std::vector<std::string>{});
    const auto [remRow, remCol] = cellOf("dcCRU_OneRemInt");
    EXPECT_EQ(book().NumberSRC(14, remRow, remCol), 959344);
}

} // namespace
