/*
 * Tests ApplyStandardView and the grid guards on the fixture's case workbook. Before each view
 * test, every option the view writes is set to the opposite value, so an expectation can only pass
 * if the view wrote it. The tests cover the fixed options, the options each StandardView field
 * chooses, and the point where the optional limits callback runs between the display settings and
 * the scroll settings. They also cover an optional wrapper around each setting that lets the view
 * carry on past a refused one. The last test checks that OnExit and SheetLimitsGuard give back the
 * sheet and its limits, in reverse order, even when one of them throws.
 */
#include "dnmc/case/gridguards.h"
#include "dnmc/case/standardview.h"
#include "dnmc/case/testing/casefixture.h"
#include "wbcore/error.h"
#include "wbview/f1book.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace wbview;
using dnmc::ApplyStandardView;
using dnmc::StandardView;

// The view options that every standard view writes, each with its one value.
struct Option {
    // The view option number as passed to F1Book::ViewOption.
    int number;
    // The value every standard view gives this option; the setup writes the opposite.
    bool on;
};
// These are checked in every case, whatever the StandardView holds, unlike stored21,
// reinstateFormula, gridlines and stored86, which follow the view's fields.
const std::vector<Option> kFixedOptions{
    {kViewStored63, true},        {kViewStored67, false},  {kViewRowHeadings, false},
    {kViewColumnHeadings, false}, {kViewStored26, false},  {kViewStored27, false},
    {kViewStored22, true},        {kViewStored100, false}, {kViewStored59, false},
    {kViewStored14, false},       {kViewStored15, false}};

class StandardViewTest : public ::testing::Test {
protected:
    dnmc::testing::CaseFixture f;
    F1Book& book() { return f.book(); }

    // Every setting the standard view makes, set the other way first, so that the view has to
    // write each one; 58 and 110, which only some views write, the other way to what they
    // write, and the scroll bars to a mode no view asks for.
    void setEverythingTheOtherWay(const StandardView& view = {}) {
        for (const Option& o : kFixedOptions) {
            book().ViewOption(o.number, !o.on);
        }
        // Each of these four is set against the field of the view under test, so the case's
        // expectation only holds if ApplyStandardView wrote it.
        book().ViewOption(kViewStored21, !view.stored21);
        book().ViewOption(kViewReinstateFormula, !view.reinstateFormula);
        book().ViewOption(kViewGridlines, !view.gridlines);
        book().ViewOption(kViewStored86, !view.stored86);
        book().ViewOption(kViewStored58, false);
        book().ViewOption(kViewStored110, true);
        // Protection off and back colour 0 are the opposite of the protection on and 0xFFFFFF that
        // every view must leave.
        book().Protection(false);
        book().ViewColor(kViewBackColor, 0);
        book().HScrollMode(1);
        book().VScrollMode(1);
    }
};

TEST_F(StandardViewTest, EveryViewGetsTheFixedSettingsAndItsOwn) {
    struct Case {
        const char* name;
        StandardView view;
        bool stored58;   // expected afterwards
        bool stored110;  // expected afterwards
        int hScrollMode; // expected afterwards
    };
    // A default view leaves 58 false and 110 true, as the setup set them, and sets the horizontal
    // mode to 2; a nullopt hScrollMode leaves the setup's 1 in place.
    const Case cases[] = {
        {"a main window's sheet", {}, false, true, 2},
        {"the estate tax sheet",
         {.gridlines = true, .stored58On = true, .stored110Off = true},
         true,
         false,
         2},
        {"the info sheet, its horizontal scroll bar untouched",
         {.stored110Off = true, .hScrollMode = std::nullopt},
         false,
         false,
         1},
        {"the gross estate screen",
         {.stored21 = false,
          .reinstateFormula = true,
          .stored86 = true,
          .hScrollMode = 0,
          .vScrollMode = 0},
         false,
         true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sheet 2 is shown first, so the check after the view proves that the view keeps the shown
        // sheet.
        book().Sheet(2);
        setEverythingTheOtherWay(c.view);
        ApplyStandardView(book(), c.view);
        EXPECT_EQ(book().Sheet(), 2);
        for (const Option& o : kFixedOptions) {
            EXPECT_EQ(book().ViewOption(o.number), o.on) << "ViewOption" << o.number;
        }
        EXPECT_EQ(book().ViewOption(kViewStored21), c.view.stored21);
        EXPECT_EQ(book().ViewOption(kViewReinstateFormula), c.view.reinstateFormula);
        EXPECT_EQ(book().ViewOption(kViewGridlines), c.view.gridlines);
        EXPECT_EQ(book().ViewOption(kViewStored86), c.view.stored86);
        EXPECT_EQ(book().ViewOption(kViewStored58), c.stored58);
        EXPECT_EQ(book().ViewOption(kViewStored110), c.stored110);
        EXPECT_TRUE(book().Protection());
        EXPECT_EQ(book().ViewColor(kViewBackColor), 0xFFFFFF);
        // The white background is written both as the view colour and as the grid's own back
        // colour.
        EXPECT_EQ(book().GridBackColor(), 0xFFFFFF);
        EXPECT_EQ(book().HScrollMode(), c.hScrollMode);
        EXPECT_EQ(book().VScrollMode(), c.view.vScrollMode);
    }
}

TEST_F(StandardViewTest, TheViewsLimitsComeBetweenTheDisplayAndTheScrollSettings) {
    setEverythingTheOtherWay();
    bool ran = false;
    // The third argument runs after the display settings and before the scroll settings. The
    // MaxRow of 11 it sets survives, and stored15 is turned off only after it returns.
    ApplyStandardView(book(), {}, [&] {
        ran = true;
        // The display settings are made: the protection and the background last of them.
        EXPECT_TRUE(book().Protection());
        EXPECT_EQ(book().ViewColor(kViewBackColor), 0xFFFFFF);
        // The scroll settings are not yet.
        EXPECT_TRUE(book().ViewOption(kViewStored100));
        EXPECT_TRUE(book().ViewOption(kViewStored15));
        EXPECT_EQ(book().HScrollMode(), 1);
        EXPECT_EQ(book().VScrollMode(), 1);
        book().MaxRow(11);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(book().MaxRow(), 11);
    EXPECT_FALSE(book().ViewOption(kViewStored15));
}

TEST_F(StandardViewTest, AFailedSettingEndsTheViewUnlessTheStepGoesOn) {
    // A scroll mode the grid does not know is refused (380).
    const StandardView refused{.hScrollMode = 7};

    setEverythingTheOtherWay();
    // With no wrapper, the WorkbookError from the refused horizontal mode leaves
    // ApplyStandardView, so stored15 and the vertical mode keep the setup's values.
    EXPECT_THROW(ApplyStandardView(book(), refused), wb::WorkbookError);
    EXPECT_TRUE(book().ViewOption(kViewStored15)) << "nothing after the failure is made";
    EXPECT_EQ(book().VScrollMode(), 1);

    setEverythingTheOtherWay();
    std::vector<int> reported;
    // The fourth argument receives each setting as a callable. This one catches the WorkbookError
    // and records its number, so the view goes on to the settings after the horizontal mode.
    ApplyStandardView(book(), refused, {}, [&](const std::function<void()>& setting) {
        try {
            setting();
        } catch (const wb::WorkbookError& error) {
            reported.push_back(error.number());
        }
    });
    EXPECT_EQ(reported, std::vector<int>{380});
    EXPECT_EQ(book().HScrollMode(), 1);
    EXPECT_FALSE(book().ViewOption(kViewStored15)) << "the settings after it are made";
    // Two is the vertical mode of a default view, written once the refused step has been passed.
    EXPECT_EQ(book().VScrollMode(), 2);
}

TEST(GridGuards, GiveBackTheSheetAndItsLimitsAndRunEveryStepThoughOneFails) {
    dnmc::testing::CaseFixture f;
    F1Book& book = f.book();
    book.Sheet(5);
    book.MaxRow(40);
    book.FixedRows(3);
    std::vector<std::string> ran;
    try {
        // The guards are destroyed in reverse order of declaration: the limits guard first, then
        // failing, then last. The exception that failing throws stops neither last nor the
        // WorkbookError leaving the scope.
        const dnmc::OnExit last([&] { ran.push_back("last"); });
        const dnmc::OnExit failing([&] {
            ran.push_back("failing");
            throw std::runtime_error("a step that fails");
        });
        const dnmc::SheetLimitsGuard limits(book);
        // The limits are changed, and another sheet is shown, after the guard has read them on
        // sheet 5.
        book.MaxRow(book.LastRow());
        book.FixedRows(0);
        book.Sheet(12);
        throw wb::WorkbookError(5, "the work failed", "DNMC");
    } catch (const wb::WorkbookError& error) {
        EXPECT_EQ(error.description(), "the work failed") << "the scope's own failure goes on";
    }
    // The limits go back to the sheet they were read on, not to the one shown at the end.
    EXPECT_EQ(book.Sheet(), 5);
    EXPECT_EQ(book.MaxRow(), 40);
    EXPECT_EQ(book.FixedRows(), 3);
    EXPECT_EQ(ran, (std::vector<std::string>{"failing", "last"}));
}

} // namespace
