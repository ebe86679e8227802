// Rates and shares typed key by key as a preparer types them, through the main window's own
// handlers: every per-cent cell refuses a per-cent sign, and every one but the GST tax rate takes
// a figure of digits and a point only; every fraction line refuses a figure below 0 or above 1;
// the marital percentage refuses one above 100. A refusal shows its message and leaves the cell
// as it was.
#include "dnmc/case/figurecells.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/testing/typist.h"
#include "dnmc/worksheet/sheettables.h"
#include "shellfixture.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <map>

using namespace dnmc;
using namespace dnmc::testing;

namespace {

const std::string kSign = "Please type the figure without the % sign: 6 for 6 per cent.";
const std::string kFraction = "Please type a decimal fraction from 0 to 1: 0.05 for 5 per cent.";
const std::string kPercentage = "Please enter a percentage from 0 to 100.";
const std::string kRate = "Please enter a rate above 0 and at most 100 per cent.";
const std::string kGstMaximum = "Gift tax rate can not exceed maximum";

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

    /// What an entry typed into a cell of the main grid at 60 ms a key, then Enter, left: the
    /// cell's entry, and whether the edit is still open.
    struct Typed {
        std::string after;
        bool editing = true;
    };

    /// Shows the cell's sheet, writes `before` into the cell (unless null), brings the cell
    /// into view, clicks it and types the entry.
    Typed typeOnWorksheet(const CellAddress& cell, const char* before, const std::string& entry) {
        main().worksheetItem(cell.sheet)->trigger();
        if (before != nullptr) {
            book().workbook().EntrySRC(cell.sheet, cell.row, cell.col, before);
        }
        book().SetActiveCell(cell.row, cell.col);
        book().ShowActiveCell();
        Typed typed;
        Typist typist(ui, *main().F1Book1);
        typist.then([&] { clickCell(&book(), cell.row, cell.col); })
            .type(keysOf(entry) + "{ENTER}", 60)
            .then([&] {
                typed.after = book().workbook().EntrySRC(cell.sheet, cell.row, cell.col);
                typed.editing = book().isEditing();
            });
        EXPECT_TRUE(typist.play());
        return typed;
    }

    /// Types an entry into a named cell of a sheet, over what it holds.
    void typeIntoNamedCell(int sheet, const char* name, const std::string& entry) {
        const auto [row, col] = cellOf(name);
        typeOnWorksheet({sheet, row, col}, nullptr, entry);
    }

    /// The same on the marital screen, opened by a double-click on the marital line; OK closes
    /// it.
    Typed typeOnMaritalScreen(const char* before, const std::string& entry) {
        main().worksheetItem(sheets::EstateTax)->trigger();
        const auto [row, col] = cellOf("dcMaritalCalc_H");
        book().workbook().EntrySRC(sheets::EstateGraph, 134, 5, before);
        Typed typed;
        wbview::F1Book* grid = nullptr;
        QDialog* screen = nullptr;
        Typist typist(ui, *main().F1Book1);
        typist.then([&, row = row, col = col] { clickCell(&book(), row, col, true); })
            .then([&] {
                screen = dynamic_cast<QDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(screen, nullptr) << "no screen opened";
                ASSERT_EQ(screen->windowTitle(), "Marital Bequests");
                grid = screen->findChild<wbview::F1Book*>();
                ASSERT_NE(grid, nullptr);
                clickCell(grid, 134, 5);
                ASSERT_EQ(std::pair(grid->ActiveRow(), grid->ActiveCol()), std::pair(134, 5));
            })
            .type(keysOf(entry) + "{ENTER}", 60)
            .then([&] {
                typed.after = book().workbook().EntrySRC(sheets::EstateGraph, 134, 5);
                if (grid != nullptr)
                    typed.editing = grid->isEditing();
                if (screen != nullptr)
                    button(screen, "OK")->click();
            });
        EXPECT_TRUE(typist.play());
        return typed;
    }

    /// The message typing over the cell's default formula shows; "" for a plain input.
    std::string typingOverMessage(const CellAddress& cell) {
        for (const worksheet::OverrideCell& o : worksheet::overrideCells()) {
            if (o.sheet == cell.sheet &&
                cellOf(std::string(o.cell)) == std::pair(cell.row, cell.col)) {
                switch (o.message) {
                case worksheet::OverrideMessage::None:
                    return "";
                case worksheet::OverrideMessage::FactorWarning:
                    return std::string(worksheet::factorWarningText());
                case worksheet::OverrideMessage::OverrideWarning:
                    return std::string(worksheet::overrideWarningText());
                }
            }
        }
        return "";
    }
};

// The seven entries typed at 60 ms a key over every per-cent cell and every fraction line, each
// over the same content: a trust sheet's rate over 5 (on the worksheet), the marital percentage
// over 50 (on the marital screen, opened by a double-click on the marital line and clicked),
// the GST tax rate and the fraction lines over what the template gives them (the year's rate,
// a default formula, 0.05 for the largest probability of exhaustion allowed). A refusal beeps,
// shows its message and leaves the cell as it was; a figure taken over a default shows the
// cell's warning.
TEST_F(PerCentEntries, EveryRateAndShareTakesOnlyTheFigureMeant) {
    startShown();
    enum class Kind { TrustRate, Marital, GstRate, Fraction };
    // What an entry leaves, by kind of cell: the cell's entry (null: as it was) and the message
    // ("+" stands for the warning of a default typed over).
    struct Outcome {
        const char* after;
        std::string message;
    };
    const std::string over = "+";
    const char* entries[] = {"6%", "40%", "150", "5", "5.6", "0.05", "6"};
    const std::map<Kind, std::vector<Outcome>> outcomes = {
        {Kind::TrustRate,
         {{nullptr, kSign},
          {nullptr, kSign},
          {nullptr, kRate},
          {"5", ""},
          {"5.6", ""},
          {"0.05", ""},
          {"6", ""}}},
        {Kind::Marital,
         {{nullptr, kSign},
          {nullptr, kSign},
          {nullptr, kPercentage},
          {"5", ""},
          {"5.6", ""},
          {"0.05", ""},
          {"6", ""}}},
        {Kind::GstRate,
         {{nullptr, kSign},
          {nullptr, kSign},
          {nullptr, kGstMaximum}, // and the year's rate back
          {"5", over},
          {"5.6", over},
          {"0.05", over},
          {"6", over}}},
        {Kind::Fraction,
         {{"0.06", over}, // the 0.06 meant
          {"0.4", over},
          {nullptr, kFraction},
          {nullptr, kFraction},
          {nullptr, kFraction},
          {"0.05", over},
          {nullptr, kFraction}}},
    };
    std::vector<std::pair<CellAddress, Kind>> cells;
    for (const PerCentCell& p : perCentCells()) {
        cells.emplace_back(p.cell, p.cell.sheet == sheets::EstateGraph ? Kind::Marital
                                   : p.cell.sheet == sheets::TotalGST  ? Kind::GstRate
                                                                       : Kind::TrustRate);
    }
    for (const CellAddress& f : fractionLines()) {
        cells.emplace_back(f, Kind::Fraction);
    }
    for (const auto& [cell, kind] : cells) {
        const std::string start = book().workbook().EntrySRC(cell.sheet, cell.row, cell.col);
        const std::string before = kind == Kind::TrustRate ? "5"
                                   : kind == Kind::Marital ? "50"
                                                           : start;
        const std::string warning = typingOverMessage(cell);
        for (std::size_t i = 0; i < std::size(entries); ++i) {
            const Outcome& expected = outcomes.at(kind)[i];
            SCOPED_TRACE(std::string(sheets::kNames[cell.sheet]) + "!" +
                         static_cast<char>('A' + cell.col - 1) + std::to_string(cell.row) +
                         " holding " + before + ", typed " + entries[i]);
            const std::size_t shown = ui.messages().size();
            const int beeps = ui.beepCount();
            const Typed typed = kind == Kind::Marital
                                    ? typeOnMaritalScreen(before.c_str(), entries[i])
                                    : typeOnWorksheet(cell, before.c_str(), entries[i]);
            EXPECT_EQ(typed.after, expected.after != nullptr ? expected.after : before);
            EXPECT_FALSE(typed.editing);
            const std::string message = expected.message == over ? warning : expected.message;
            const std::vector<std::string> messages =
                message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message};
            EXPECT_EQ(messagesSince(shown), messages);
            if (expected.message != over) {
                EXPECT_EQ(ui.beepCount() - beeps, message.empty() ? 0 : 1);
            }
            if (!message.empty() && ui.messages().size() > shown) {
                EXPECT_EQ(ui.messages().back().icon, ui::Icon::Exclamation);
                EXPECT_EQ(ui.messages().back().title, "Dunmarrow");
            }
        }
        book().workbook().EntrySRC(cell.sheet, cell.row, cell.col, start);
    }
}

// The ends of a fraction typed over every fraction line, each over what the template gives it:
// a figure below 0 (-0.5) or above 1 (1.2) is refused with one message, and the cell is as it
// was; -0, 0 and 1 are taken, with the warning of a default typed over where the line has one.
// Then a rate typed over the GST tax rate of 2025 (40), itself over a rate typed before (35): the
// rate is read as the workbook reads any number, so "+40", " 40" and "40 " are 40, taken as a
// rate typed over; "40%" is refused with the per-cent message and the 35 stays; "-6" gets the
// cell's own refusal, which puts the year's rate back. Each row: the cell before and after and
// the messages.
TEST_F(PerCentEntries, AFractionLineTakesFrom0To1AndTheGstRateAnyFormOfANumber) {
    startShown();
    struct Row {
        const char* typed;
        const char* after; // null: as it was
        std::string message;
    };
    const std::string over = "+"; // the warning of a default typed over, where the cell has one
    const Row fractionRows[] = {
        {"-0.5", nullptr, kFraction}, {"-0", "0", over}, {"0", "0", over}, {"1", "1", over},
        {"1.2", nullptr, kFraction},
    };
    const auto row = [&](const CellAddress& cell, const std::string& before, const Row& r,
                         const std::string& after, const std::string& message) {
        const std::string where = std::string(sheets::kNames[cell.sheet]) + "!" +
                                  static_cast<char>('A' + cell.col - 1) + std::to_string(cell.row);
        SCOPED_TRACE(where + " holding " + before + ", typed \"" + r.typed + "\"");
        const std::size_t shown = ui.messages().size();
        const Typed typed = typeOnWorksheet(cell, nullptr, r.typed);
        EXPECT_EQ(typed.after, after);
        EXPECT_FALSE(typed.editing);
        EXPECT_EQ(messagesSince(shown),
                  message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
    };
    for (const CellAddress& cell : fractionLines()) {
        const std::string start = book().workbook().EntrySRC(cell.sheet, cell.row, cell.col);
        const std::string warning = typingOverMessage(cell);
        for (const Row& r : fractionRows) {
            book().workbook().EntrySRC(cell.sheet, cell.row, cell.col, start);
            row(cell, start, r, r.after != nullptr ? r.after : start,
                r.message == over ? warning : r.message);
        }
        book().workbook().EntrySRC(cell.sheet, cell.row, cell.col, start);
    }

    const CellAddress gstRate{sheets::TotalGST, 5, 3};
    typeOnWorksheet({sheets::TotalGST, 2, 3}, nullptr, "2025");
    const std::string yearsRate = book().workbook().EntrySRC(gstRate.sheet, 5, 3);
    ASSERT_EQ(book().NumberSRC(gstRate.sheet, 5, 3), 40);
    const Row gstRows[] = {
        {"+40", "40", over},
        {" 40", "40", over},
        {"40 ", "40", over},
        {"40%", nullptr, kSign},
        {"-6", yearsRate.c_str(), kGstMaximum},
    };
    for (const Row& r : gstRows) {
        typeOnWorksheet(gstRate, nullptr, "35");
        ASSERT_EQ(book().workbook().EntrySRC(gstRate.sheet, 5, 3), "35");
        row(gstRate, "35", r, r.after != nullptr ? r.after : "35",
            r.message == over ? typingOverMessage(gstRate) : r.message);
    }
}

// A per-cent cell refuses every other character but the digits and the point with the cell's
// own message, as the last round of rules did for the rates; the GST tax rate's own rule refuses
// a rate below 0 and puts the year's rate back.
TEST_F(PerCentEntries, AnotherCharacterGetsTheCellsOwnRefusal) {
    startShown();
    const CellAddress payout{sheets::CRU_One, 52, 5};
    const CellAddress gstRate{sheets::TotalGST, 5, 3};
    const std::string yearsRate = book().workbook().EntrySRC(gstRate.sheet, 5, 3);
    struct Case {
        CellAddress cell;
        const char* before;
        const char* typed;
        std::string message;
    };
    const Case cases[] = {
        {payout, "5", "-6", kRate},
        {payout, "5", "6 5", kRate},
        {gstRate, "5", "-40", kGstMaximum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed));
        const std::size_t shown = ui.messages().size();
        const Typed typed = typeOnWorksheet(c.cell, c.before, c.typed);
        EXPECT_EQ(typed.after, c.cell == gstRate ? yearsRate : std::string(c.before));
        EXPECT_EQ(messagesSince(shown), std::vector<std::string>{c.message});
    }
    const Typed typed = typeOnMaritalScreen("50", "-6");
    EXPECT_EQ(typed.after, "50");
}

// A direct skip of 1,000,000 in 2025 with no exemption: "40%" typed over the year's rate of
// 40 is refused (taken, it would read as 0.4 per cent and a tax of 4,000), and the tax stays
// 40 % of the transfer, 400,000.
TEST_F(PerCentEntries, TheGstRateTypedWithASignLeavesTheTaxAtTheYearsRate) {
    startShown();
    constexpr int kSheet = sheets::TotalGST;
    const auto enter = [&](int row, const std::string& entry) {
        typeOnWorksheet({kSheet, row, 3}, nullptr, entry);
    };
    enter(2, "2025");
    enter(3, "1000000");
    ASSERT_EQ(book().NumberSRC(kSheet, 5, 3), 40);
    const std::size_t shown = ui.messages().size();
    enter(5, "40%");
    EXPECT_EQ(messagesSince(shown), std::vector<std::string>{kSign});
    EXPECT_EQ(book().NumberSRC(kSheet, 8, 3), 40); // line 8, the rate used
    EXPECT_EQ(book().NumberSRC(kSheet, 9, 3), 400000);
}

// A charitable remainder annuity trust of 2,500,000 paying 125,000 a year quarterly at the
// start of each quarter, at 2.2 % for one life aged 69 (valued in 2022, 2000CM): the chance that
// the beneficiary outlives the trust is above 0.05, so the trust fails the exhaustion test and
// earns no deduction. 5 typed as the largest probability allowed (taken, 500 %) would pass it
// and give a remainder of 939,952; it is refused, and the trust still fails.
TEST_F(PerCentEntries, AProbabilityTypedInPerCentLeavesTheExhaustionTestAsItWas) {
    frmMain& m = startShown();
    constexpr int kSheet = sheets::CRA_One;
    const auto enter = [&](const char* name, const std::string& entry) {
        typeIntoNamedCell(kSheet, name, entry);
    };
    enter("dcCRA_OneTDate", "3/10/2022");
    enter("dcCRA_OneBDate1", "3/10/1953");
    enter("dcCRA_OneRate", "2.2");
    enter("dcCRA_OneLn1", "2500000");
    enter("dcCRA_OneLn2", "125000");
    book().workbook().NumberSRC(kSheet, 10, 4, 3); // quarterly
    book().workbook().NumberSRC(kSheet, 12, 4, 2); // at the start of each period
    m.mnuEditRecalcTrust->trigger();
    const auto [ageRow, ageCol] = cellOf("dcCRA_OneAge1");
    ASSERT_EQ(book().NumberSRC(kSheet, ageRow, ageCol), 69);
    const auto [remRow, remCol] = cellOf("dcCRA_OneRemInt");
    ASSERT_EQ(book().workbook().TextSRC(kSheet, 66, 5), "Fails");
    ASSERT_EQ(book().NumberSRC(kSheet, remRow, remCol), 0);

    const std::size_t shown = ui.messages().size();
    typeOnWorksheet({kSheet, 68, 5}, nullptr, "5");
    EXPECT_EQ(messagesSince(shown), std::vector<std::string>{kFraction});
    EXPECT_EQ(book().workbook().EntrySRC(kSheet, 68, 5), "0.05");
    EXPECT_EQ(book().workbook().TextSRC(kSheet, 66, 5), "Fails");
    EXPECT_EQ(book().NumberSRC(kSheet, remRow, remCol), 0);

    // The figure a limit of 500 % would have given: any limit at or above the chance on line 6
    // passes the test, 1 as well.
    typeOnWorksheet({kSheet, 68, 5}, nullptr, "1");
    EXPECT_EQ(book().workbook().TextSRC(kSheet, 66, 5), "Passes");
    EXPECT_EQ(book().NumberSRC(kSheet, remRow, remCol), 939952);
}

// A unitrust for one life aged 72, a Section 7520 rate of 5.0 %, 2,000,000 transferred and the
// first payment a year after the transfer, on a new case: 6% typed as the payout rate is
// refused (stored, it would read as 0.06 per cent and give a remainder of 1,984,256), and 6
// values the remainder at 959,344.
TEST_F(PerCentEntries, APayoutRateTypedWithASignNeverReachesTheValuation) {
    ui.setToday({2025, 3, 10}); // the new case's valuation date
    frmMain& m = startShown();
    constexpr int kSheet = sheets::CRU_One;
    const auto enter = [&](const char* name, const std::string& entry) {
        typeIntoNamedCell(kSheet, name, entry);
    };
    enter("dcCRU_OneBDate1", "3/10/1953");
    enter("dcCRU_One1stPay", "3/10/2026");
    enter("dcCRU_OneRate", "5.0");
    enter("dcCRU_OneLn1", "2000000");
    ASSERT_EQ(messagesSince(0), std::vector<std::string>{});
    const auto [ageRow, ageCol] = cellOf("dcCRU_OneAge1");
    ASSERT_EQ(book().NumberSRC(kSheet, ageRow, ageCol), 72);

    const auto [row, col] = cellOf("dcCRU_OneLn2");
    enter("dcCRU_OneLn2", "6%");
    EXPECT_EQ(book().workbook().EntrySRC(kSheet, row, col), "");
    EXPECT_EQ(messagesSince(0), std::vector<std::string>{kSign});

    enter("dcCRU_OneLn2", "6");
    m.mnuEditRecalcTrust->trigger();
    EXPECT_EQ(messagesSince(1), std::vector<std::string>{});
    const auto [remRow, remCol] = cellOf("dcCRU_OneRemInt");
    EXPECT_EQ(book().NumberSRC(kSheet, remRow, remCol), 959344);
}

} // namespace
