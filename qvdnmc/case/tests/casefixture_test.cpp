/*
 * Checks that a new CaseFixture holds the template as an untitled case, with every sheet named, a
 * formula cell on sheet 1 that evaluates, and the current major data version, and that numbered
 * messages load by their number.
 */
#include "dnmc/case/sheets.h"
#include "dnmc/case/strings.h"
#include "dnmc/case/testing/casefixture.h"
#include "dnmc/case/version.h"

#include <gtest/gtest.h>

namespace {

TEST(CaseFixture, HoldsTheTemplateAsAnUntitledCase) {
    dnmc::testing::CaseFixture f;
    EXPECT_TRUE(f.ctx.isUntitled());
    EXPECT_EQ(f.book().SheetCount(), 38);
    for (int sheet = 1; sheet <= dnmc::sheets::kCount; ++sheet) {
        EXPECT_EQ(f.book().SheetName(sheet), dnmc::sheets::kNames[sheet]) << "sheet " << sheet;
    }
    EXPECT_EQ(f.ctx.formulaCell.sheet, 1);
    EXPECT_EQ(dnmc::EvaluateFormula(f.workbook(), f.ctx.formulaCell, "2*3"), 6);
    EXPECT_EQ(f.book().NumberSRC(1, f.rowOf("dvDataVerMajor"), f.colOf("dvDataVerMajor")),
              dnmc::kVersionMajor);
}

TEST(Strings, NumberedMessagesAndUnknownNumbers) {
    EXPECT_EQ(dnmc::LoadResString(7), "Invalid File Type");
    EXPECT_EQ(dnmc::LoadResString(17), "Your entry has been truncated to fit the data entry cell.");
    // A number with no message gives an empty text rather than an error.
    EXPECT_EQ(dnmc::LoadResString(1), "");
}

} // namespace
