/*
 * Holds the print dialog's box table and turns ticked boxes into print jobs, next to the small
 * text builders for the dialog and the printed page. kBoxes, kReportNames and kNonZero are
 * parallel constant tables that are read in place. printJobs walks kBoxes through forTickedBoxes,
 * takes the leading non-null ranges of each ticked box, and finds the report name from the box's
 * position in kBoxes, so kReportNames must keep the same order and length. pageCount makes the
 * same walk so the job list can be sized in advance. The header, date and file-name functions do
 * not use the tables and share only trimBlanks.
 */
#include "dnmc/printing/printjobs.h"

#include "common/trim.h"
#include "dnmc/case/sheets.h"
#include "wbcore/entry.h"
#include "wbcore/numberformat.h"

#include <filesystem>

namespace dnmc::printing {

namespace {

// The heading rows of the reports that run onto more pages: the rates report's three tables
// (the law by year, the rate periods, the rate schedule before 2002, which goes on to a second
// page), and the state death tax table, which grows by the rows the preparer adds.
constexpr std::array<const char*, 3> kRateTableHeadings{"dcUnifRateHead1", "dcUnifRateHead2",
                                                        "dcUnifRateHead3"};
// Only the first place is filled and the other two are value-initialized to null; printJobs skips
// nulls, so the state table job gets one heading.
constexpr std::array<const char*, 3> kStateTableHeadings{"dcStateTableHead"};

// Entries are brace-initialized in member order (tab, box, sheet, ranges, option37, narrowSides,
// headings), so omitted ranges and headings stay null and an omitted narrowSides stays false. Keep
// entries grouped by tab and in box order, because jobs come out in this array's order while
// ticked flags are indexed by the box field. A null between two range names would hide the later
// ones, because rangeCount stops at the first null.
const PrintBox kBoxes[] = {
    // tab 0 "Estate Tax"
    {0, 0, sheets::EstateTax, {"dcEstateRpt"}, false},
    {0, 1, sheets::EstateSub, {"dcEstateSubRpt"}, true},
    {0, 2, sheets::Proof, {"dcEstateDistribRpt"}, false},
    {0, 3, sheets::Proof, {"dcStateTaxRpt"}, false},
    {0, 4, sheets::Proof, {"dcPrTransRptP1", "dcPrTransRptP2"}, false},
    {0, 5, sheets::UnifRate, {"dcUnifRateRpt"}, true, false, kRateTableHeadings},
    {0, 6, sheets::MaxCredStTax, {"dcMaxCredStTaxRpt"}, true},
    {0, 7, sheets::MaxCredStTax, {"dcStateTable_Rpt"}, true, false, kStateTableHeadings},
    {0, 8, sheets::EstateGraph, {"dcEstateDistribChart"}, true},
    {0, 9, sheets::EstateGraph, {"dcEstateMaritalRpt"}, true},
    {0, 10, sheets::EstateSub, {"dcGrossEstDetail_Rpt"}, false},
    {0, 11, sheets::Sec303, {"dcSec303_Rpt"}, false},
    // tab 1 "Gift Tax"
    {1, 0, sheets::GiftTax, {"dcGiftTax_Rpt"}, false},
    {1, 1, sheets::NetG, {"dcNetG_Rpt"}, false},
    // tab 2 "Charitable Trusts"
    {2, 0, sheets::CRA_One, {"dcCRA_OneRptP1", "dcCRA_OneRptP2", "dcCRA_OneRptP3"}, false},
    {2, 1, sheets::CRA_Two, {"dcCRA_TwoRptP1", "dcCRA_TwoRptP2", "dcCRA_TwoRptP3"}, false},
    {2, 2, sheets::CRA_Trm, {"dcCRA_TrmRpt"}, false},
    {2, 3, sheets::CRU_One, {"dcCRU_OneRptP1"}, false},
    {2, 4, sheets::CRU_Two, {"dcCRU_TwoRptP1", "dcCRU_TwoRptP2"}, false},
    {2, 5, sheets::CRU_Trm, {"dcCRU_TrmRptP1", "dcCRU_TrmRptP2"}, false},
    {2, 6, sheets::CLA_One, {"dcCLA_OneRptP1", "dcCLA_OneRptP2"}, false},
    {2, 7, sheets::CLA_Two, {"dcCLA_TwoRptP1", "dcCLA_TwoRptP2", "dcCLA_TwoRptP3"}, false},
    {2, 8, sheets::CLA_Trm, {"dcCLA_TrmRpt"}, false},
    {2, 9, sheets::CLU_One, {"dcCLU_OneRptP1", "dcCLU_OneRptP2"}, false},
    {2, 10, sheets::CLU_Two, {"dcCLU_TwoRptP1", "dcCLU_TwoRptP2"}, false},
    {2, 11, sheets::CLU_Trm, {"dcCLU_TrmRptP1", "dcCLU_TrmRptP2"}, false},
    {2, 12, sheets::PIF_One, {"dcPIF_OneRpt"}, false},
    {2, 13, sheets::PIF_Two, {"dcPIF_TwoRpt"}, false},
    // tab 3 "Generation Skipping"
    {3, 0, sheets::DirectSkip, {"dcDirectSkip_Rpt"}, false},
    {3, 1, sheets::TrustIR, {"dcTrustIR_Rpt"}, false},
    {3, 2, sheets::GSTtax, {"dcGSTtax_Rpt"}, false},
    {3, 3, sheets::TotalGST, {"dcTotalGST_Rpt"}, false},
    {3, 4, sheets::GSTexempt, {"dcGSTexempt_Rpt"}, false, true},
    {3, 5, sheets::TaxTerm, {"dcTaxTerm_Rpt"}, false},
    // tab 4 "Grantor Trusts"
    {4, 0, sheets::GRA_Trm, {"dcGRA_TrmRptP1", "dcGRA_TrmRptP2"}, false},
    {4, 1, sheets::GRU_Trm, {"dcGRU_TrmRptP1", "dcGRU_TrmRptP2"}, false},
    {4, 2, sheets::PRT, {"dcPRT_Rpt"}, false},
    // tab 5 "Annuities / Life Estate"
    {5, 0, sheets::RetLifeEstate, {"dcRetLifeEstate_Rpt"}, false},
    {5, 1, sheets::AnnuPybl_One, {"dcAnnuPybl_OneRpt"}, false},
    {5, 2, sheets::AnnuPybl_Trm, {"dcAnnuPybl_TrmRpt"}, false},
};

// The report of each box, in the order of kBoxes, by the name the dialog offers it under: the
// box's caption, after the caption of its group on the charitable trusts tab.
constexpr const char* kReportNames[] = {
    // tab 0 "Estate Tax"
    "Estate Tax: Main Worksheet",
    "Estate Tax: Subsidiary Input Screens",
    "Distribution of Estate",
    "State Death/Inheritance Tax",
    "Prior Transfers",
    "Rates and Exclusion Amount Table",
    "Maximum Credit for State Taxes",
    "State Death/Inheritance Tax Table",
    "Estate Distribution Pie Chart",
    "Estate Tax: Marital Deduction",
    "Estate Tax: Gross Estate Detail",
    "Section 303 Redemption",
    // tab 1 "Gift Tax"
    "Gift Tax Worksheet",
    "Net Gift Calculation",
    // tab 2 "Charitable Trusts"
    "Charitable Remainder Annuity Trusts: Life of One Individual",
    "Charitable Remainder Annuity Trusts: Lives of Two Individuals",
    "Charitable Remainder Annuity Trusts: Term of Years",
    "Charitable Remainder Unitrusts: Life of One Individual",
    "Charitable Remainder Unitrusts: Lives of Two Individuals",
    "Charitable Remainder Unitrusts: Term of Years",
    "Charitable Lead Annuity Trusts: Life of One Individual",
    "Charitable Lead Annuity Trusts: Lives of Two Individuals",
    "Charitable Lead Annuity Trusts: Term of Years",
    "Charitable Lead Unitrusts: Life of One Individual",
    "Charitable Lead Unitrusts: Lives of Two Individuals",
    "Charitable Lead Unitrusts: Term of Years",
    "Pooled Income Funds: Life of One Individual",
    "Pooled Income Funds: Lives of Two Individuals",
    // tab 3 "Generation Skipping"
    "Inclusion Ratio for a Direct Skip",
    "Inclusion Ratio for a Transfer to a Trust",
    "Simple calculation of potential GST tax",
    "Cost of Generation Skipping Transfer",
    "Generation-Skipping Transfer Tax Exemption Allocation",
    "Allocation of General Trust Expenses to a Terminated Interest",
    // tab 4 "Grantor Trusts"
    "Grantor Retained Annuity Trust",
    "Grantor Retained UniTrust",
    "Personal Residence Trust",
    // tab 5 "Annuities / Life Estate"
    "Retained Life Estate",
    "Annuity Payable for Life",
    "Annuity Payable for a Term of Years",
};
// printJobs indexes this array by a box's position in kBoxes, so adding, removing or moving a box
// needs the same change here; the assert catches a count mismatch only, not a name in the wrong
// place.
static_assert(std::size(kReportNames) == std::size(kBoxes), "one report name per box");

// Listed in the box order of tab 2, so entry i belongs to box i; the names are cells whose value
// is tested against zero, not print ranges.
constexpr NonZeroBox kNonZero[] = {
    {sheets::CRA_One, "dcCRA_OneRemInt"},     {sheets::CRA_Two, "dcCRA_TwoRemInt"},
    {sheets::CRA_Trm, "dcCRA_TrmRemInt"},     {sheets::CRU_One, "dcCRU_OneRemInt"},
    {sheets::CRU_Two, "dcCRU_TwoRemInt"},     {sheets::CRU_Trm, "dcCRU_TrmRemInt"},
    {sheets::CLA_One, "dcCLA_OneAnnuityVal"}, {sheets::CLA_Two, "dcCLA_TwoAnnuityVal"},
    {sheets::CLA_Trm, "dcCLA_TrmAnnuityVal"}, {sheets::CLU_One, "dcCLU_OneLeadInt"},
    {sheets::CLU_Two, "dcCLU_TwoLeadInt"},    {sheets::CLU_Trm, "dcCLU_TrmLeadInt"},
    {sheets::PIF_One, "dcPIF_OneRemInt"},     {sheets::PIF_Two, "dcPIF_TwoRemInt"},
};

// The boxes of a tab that are ticked, in index order.
template <typename Fn> void forTickedBoxes(int tab, const std::vector<bool>& ticked, Fn&& fn) {
    // Visits kBoxes in table order, which is box order within a tab, so the order of ticking never
    // matters: ticking box 11 and then box 0 still yields box 0 first. Each box is passed by
    // reference into kBoxes, and printJobs relies on that to work out its position.
    for (const PrintBox& box : kBoxes) {
        const auto index = static_cast<std::size_t>(box.box);
        // A box whose index is past the end of ticked counts as unticked, so a short or empty
        // vector is accepted; flags are read by the box field, so ticked[4] selects box 4 of the
        // chosen tab.
        if (box.tab == tab && index < ticked.size() && ticked[index]) {
            fn(box);
        }
    }
}

} // namespace

int PrintBox::rangeCount() const {
    int count = 0;
    // Counts the leading non-null ranges: {"P1", "P2", null} gives 2, and a box with all three
    // places filled gives 3.
    while (count < static_cast<int>(ranges.size()) && ranges[static_cast<std::size_t>(count)]) {
        ++count;
    }
    return count;
}

std::span<const PrintBox> printBoxes() {
    return kBoxes;
}

int boxCount(int tab) {
    int count = 0;
    // Counts the table entries with a matching tab; this gives 12 for tab 0 and 0 for any tab
    // outside 0 to 5, since no entry has one.
    for (const PrintBox& box : kBoxes) {
        count += box.tab == tab ? 1 : 0;
    }
    return count;
}

int pageCount(int tab, const std::vector<bool>& ticked) {
    int count = 0;
    // Sums rangeCount over the ticked boxes; tab 0 with only box 4 ticked gives 2, the two
    // prior-transfer ranges.
    forTickedBoxes(tab, ticked, [&](const PrintBox& box) { count += box.rangeCount(); });
    return count;
}

std::vector<PrintJob> printJobs(int tab, const std::vector<bool>& ticked) {
    std::vector<PrintJob> jobs;
    // Reserving the exact job count lets the walk below push without reallocating; pageCount makes
    // its own pass over the same boxes.
    jobs.reserve(static_cast<std::size_t>(pageCount(tab, ticked)));
    forTickedBoxes(tab, ticked, [&](const PrintBox& box) {
        for (int i = 0; i < box.rangeCount(); ++i) {
            PrintJob job;
            job.sheet = box.sheet;
            // The pointer difference is the box's position in kBoxes, which holds only because
            // forTickedBoxes passes references into that array; tab 2 box 0 is at 14, after tab
            // 0's twelve boxes and tab 1's two.
            job.report = kReportNames[static_cast<std::size_t>(&box - kBoxes)];
            // Only the exemption allocation box sets narrowSides; both side margins change
            // together, so margin44 stays equal to margin42.
            if (box.narrowSides) {
                job.margin42 = job.margin44 = 0.25;
            }
            job.range = box.ranges[static_cast<std::size_t>(i)];
            job.option37 = box.option37;
            // The first range of a box starts its report, and each later one (P2, P3) is marked to
            // run on below the one before.
            job.continuesReport = i > 0;
            // Every range of a box gets the same heading list, copied without its null places; a
            // box with no headings leaves the list empty.
            for (const char* heading : box.headings) {
                if (heading != nullptr) {
                    job.headings.emplace_back(heading);
                }
            }
            jobs.push_back(std::move(job));
        }
    });
    return jobs;
}

std::span<const NonZeroBox> nonZeroBoxes() {
    return kNonZero;
}

std::optional<int> helpContextOfTab(int tab) {
    if (tab >= 0 && tab <= 3) {
        // Tabs 0 to 3 map to 100, 110, 120 and 130; tab 2 gives 100 + 10 * 2 = 120.
        return 100 + 10 * tab;
    }
    if (tab == 4 || tab == 5) {
        return kPrintingHelpContext; // the grantor and annuity reports have no topic of their own
    }
    return std::nullopt;
}

std::string printFileFor(const std::string& caseFile, bool untitled,
                         const std::string& userDataFolder, std::string_view client) {
    if (!untitled) {
        // replace_extension swaps the last extension, or appends one when there is none:
        // "/cases/2025/Smith Estate.dnm" becomes "/cases/2025/Smith Estate.pdf" and "/cases/Jones"
        // becomes "/cases/Jones.pdf".
        return std::filesystem::path(caseFile).replace_extension(".pdf").string();
    }
    // Only spaces are trimmed, so a leading tab stays here and becomes "_" below.
    std::string name = trimBlanks(client);
    for (char& c : name) {
        // A slash would turn the name into a path through another folder, and control characters
        // below 0x20, tab included, are replaced too; "Roe/Doe" becomes "Roe_Doe".
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) {
            c = '_';
        }
    }
    // An empty name, "." or ".." would name the folder itself or its parent instead of a file, so
    // each falls back to "Untitled".
    if (name.empty() || name == "." || name == "..") {
        name = "Untitled";
    }
    // The file goes directly into the user data folder: "/home/pat/Dunmarrow" and "Robert Sample"
    // give "/home/pat/Dunmarrow/Robert Sample.pdf".
    return (std::filesystem::path(userDataFolder) / (name + ".pdf")).string();
}

std::string leftOutText(std::string_view report, std::string_view why, bool othersPrint) {
    std::string text = "The report \"";
    text += report;
    text += "\" is left out of this printout.\n\n";
    text += why;
    // The blank line before the closing sentence comes from its two leading line feeds, and the
    // text ends without a line feed.
    text += othersPrint ? "\n\nThe other reports print."
                        : "\n\nNo other report was chosen: nothing is printed.";
    return text;
}

std::string trimBlanks(std::string_view text) {
    return std::string(common::trimmed(text, " "));
}

std::optional<std::string> dateCompletedText(std::string_view entry) {
    // Blanks are trimmed before parsing, so "  12/31/1999 " reads as a date, while an empty or
    // blank-only entry gives nothing.
    const wb::ParsedEntry parsed = wb::parseEntry(trimBlanks(entry));
    // Any other kind of entry, such as a plain number or a formula, gives nothing: only an entry
    // parsed as a date is accepted.
    if (parsed.kind != wb::ParsedEntry::Kind::Date) {
        return std::nullopt;
    }
    // The text is rebuilt from the parsed number rather than copied, so "05/01/2005" comes back
    // without leading zeros, as "5/1/2005".
    return wb::shortDateText(parsed.number);
}

std::string headerText(std::string_view client, std::string_view preparer,
                       std::string_view dateCompleted, int versionMajor, int versionMinor) {
    // Character 160 (a no-break space) keeps the two blank lines above the client from being
    // dropped as empty.
    static constexpr const char* kNoBreakSpace = "\u00A0";
    static constexpr const char* kLineBreak = "\r\n";
    // In page header codes, &C, &R and &L open the centre, right and left sections, &B turns on
    // bold, and &11 or &8 sets the font size in points; each section keeps its own text whatever
    // order they are written in.
    std::string text = "&C&B&11DUNMARROW";
    // The numbers are written in plain decimal with no padding, so versions 2006 and 12 give
    // "v.2006.12".
    text +=
        "&R&8QVDNMC 08/02 v." + std::to_string(versionMajor) + "." + std::to_string(versionMinor);
    text += "&L&10";
    text += std::string(kNoBreakSpace) + kLineBreak + kNoBreakSpace + kLineBreak;
    text += "Client: " + trimBlanks(client) + kLineBreak;
    text += "Worksheet completed by: " + trimBlanks(preparer) + kLineBreak;
    // The date is only trimmed, not checked, and the last line has no line break after it.
    text += "Date completed: " + trimBlanks(dateCompleted);
    return text;
}

} // namespace dnmc::printing
