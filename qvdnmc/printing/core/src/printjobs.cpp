#include "dnmc/printing/printjobs.h"

#include "common/trim.h"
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
constexpr std::array<const char*, 3> kStateTableHeadings{"dcStateTableHead"};

const PrintBox kBoxes[] = {
    // tab 0 "Estate Tax"
    {0, 0, 2, {"dcEstateRpt"}, false},
    {0, 1, 3, {"dcEstateSubRpt"}, true},
    {0, 2, 5, {"dcEstateDistribRpt"}, false},
    {0, 3, 5, {"dcStateTaxRpt"}, false},
    {0, 4, 5, {"dcPrTransRptP1", "dcPrTransRptP2"}, false},
    {0, 5, 6, {"dcUnifRateRpt"}, true, false, kRateTableHeadings},
    {0, 6, 7, {"dcMaxCredStTaxRpt"}, true},
    {0, 7, 7, {"dcStateTable_Rpt"}, true, false, kStateTableHeadings},
    {0, 8, 29, {"dcEstateDistribChart"}, true},
    {0, 9, 29, {"dcEstateMaritalRpt"}, true},
    {0, 10, 3, {"dcGrossEstDetail_Rpt"}, false},
    {0, 11, 37, {"dcSec303_Rpt"}, false},
    // tab 1 "Gift Tax"
    {1, 0, 8, {"dcGiftTax_Rpt"}, false},
    {1, 1, 35, {"dcNetG_Rpt"}, false},
    // tab 2 "Charitable Trusts"
    {2, 0, 11, {"dcCRA_OneRptP1", "dcCRA_OneRptP2", "dcCRA_OneRptP3"}, false},
    {2, 1, 12, {"dcCRA_TwoRptP1", "dcCRA_TwoRptP2", "dcCRA_TwoRptP3"}, false},
    {2, 2, 13, {"dcCRA_TrmRpt"}, false},
    {2, 3, 14, {"dcCRU_OneRptP1"}, false},
    {2, 4, 15, {"dcCRU_TwoRptP1", "dcCRU_TwoRptP2"}, false},
    {2, 5, 16, {"dcCRU_TrmRptP1", "dcCRU_TrmRptP2"}, false},
    {2, 6, 17, {"dcCLA_OneRptP1", "dcCLA_OneRptP2"}, false},
    {2, 7, 18, {"dcCLA_TwoRptP1", "dcCLA_TwoRptP2", "dcCLA_TwoRptP3"}, false},
    {2, 8, 19, {"dcCLA_TrmRpt"}, false},
    {2, 9, 20, {"dcCLU_OneRptP1", "dcCLU_OneRptP2"}, false},
    {2, 10, 21, {"dcCLU_TwoRptP1", "dcCLU_TwoRptP2"}, false},
    {2, 11, 22, {"dcCLU_TrmRptP1", "dcCLU_TrmRptP2"}, false},
    {2, 12, 23, {"dcPIF_OneRpt"}, false},
    {2, 13, 24, {"dcPIF_TwoRpt"}, false},
    // tab 3 "Generation Skipping"
    {3, 0, 9, {"dcDirectSkip_Rpt"}, false},
    {3, 1, 10, {"dcTrustIR_Rpt"}, false},
    {3, 2, 33, {"dcGSTtax_Rpt"}, false},
    {3, 3, 34, {"dcTotalGST_Rpt"}, false},
    {3, 4, 36, {"dcGSTexempt_Rpt"}, false, true},
    {3, 5, 38, {"dcTaxTerm_Rpt"}, false},
    // tab 4 "Grantor Trusts"
    {4, 0, 25, {"dcGRA_TrmRptP1", "dcGRA_TrmRptP2"}, false},
    {4, 1, 26, {"dcGRU_TrmRptP1", "dcGRU_TrmRptP2"}, false},
    {4, 2, 27, {"dcPRT_Rpt"}, false},
    // tab 5 "Annuities / Life Estate"
    {5, 0, 30, {"dcRetLifeEstate_Rpt"}, false},
    {5, 1, 32, {"dcAnnuPybl_OneRpt"}, false},
    {5, 2, 31, {"dcAnnuPybl_TrmRpt"}, false},
};

constexpr NonZeroBox kNonZero[] = {
    {11, "dcCRA_OneRemInt"},     {12, "dcCRA_TwoRemInt"},     {13, "dcCRA_TrmRemInt"},
    {14, "dcCRU_OneRemInt"},     {15, "dcCRU_TwoRemInt"},     {16, "dcCRU_TrmRemInt"},
    {17, "dcCLA_OneAnnuityVal"}, {18, "dcCLA_TwoAnnuityVal"}, {19, "dcCLA_TrmAnnuityVal"},
    {20, "dcCLU_OneLeadInt"},    {21, "dcCLU_TwoLeadInt"},    {22, "dcCLU_TrmLeadInt"},
    {23, "dcPIF_OneRemInt"},     {24, "dcPIF_TwoRemInt"},
};

// The boxes of a tab that are ticked, in index order.
template <typename Fn> void forTickedBoxes(int tab, const std::vector<bool>& ticked, Fn&& fn) {
    for (const PrintBox& box : kBoxes) {
        const auto index = static_cast<std::size_t>(box.box);
        if (box.tab == tab && index < ticked.size() && ticked[index]) {
            fn(box);
        }
    }
}

} // namespace

int PrintBox::rangeCount() const {
    int count = 0;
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
    for (const PrintBox& box : kBoxes) {
        count += box.tab == tab ? 1 : 0;
    }
    return count;
}

int pageCount(int tab, const std::vector<bool>& ticked) {
    int count = 0;
    forTickedBoxes(tab, ticked, [&](const PrintBox& box) { count += box.rangeCount(); });
    return count;
}

std::vector<PrintJob> printJobs(int tab, const std::vector<bool>& ticked) {
    std::vector<PrintJob> jobs;
    jobs.reserve(static_cast<std::size_t>(pageCount(tab, ticked)));
    forTickedBoxes(tab, ticked, [&](const PrintBox& box) {
        for (int i = 0; i < box.rangeCount(); ++i) {
            PrintJob job;
            job.sheet = box.sheet;
            if (box.narrowSides) {
                job.margin42 = job.margin44 = 0.25;
            }
            job.range = box.ranges[static_cast<std::size_t>(i)];
            job.option37 = box.option37;
            job.continuesReport = i > 0;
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
        return std::filesystem::path(caseFile).replace_extension(".pdf").string();
    }
    std::string name = trimBlanks(client);
    for (char& c : name) {
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) {
            c = '_';
        }
    }
    if (name.empty() || name == "." || name == "..") {
        name = "Untitled";
    }
    return (std::filesystem::path(userDataFolder) / (name + ".pdf")).string();
}

std::string trimBlanks(std::string_view text) {
    return std::string(common::trimmed(text, " "));
}

std::optional<std::string> dateCompletedText(std::string_view entry) {
    const wb::ParsedEntry parsed = wb::parseEntry(trimBlanks(entry));
    if (parsed.kind != wb::ParsedEntry::Kind::Date) {
        return std::nullopt;
    }
    return wb::shortDateText(parsed.number);
}

std::string headerText(std::string_view client, std::string_view preparer,
                       std::string_view dateCompleted, int versionMajor, int versionMinor) {
    // Character 160 (a no-break space) keeps the two blank lines above the client from being
    // dropped as empty.
    static constexpr const char* kNoBreakSpace = "\u00A0";
    static constexpr const char* kLineBreak = "\r\n";
    std::string text = "&C&B&11DUNMARROW";
    text +=
        "&R&8QVDNMC 08/02 v." + std::to_string(versionMajor) + "." + std::to_string(versionMinor);
    text += "&L&10";
    text += std::string(kNoBreakSpace) + kLineBreak + kNoBreakSpace + kLineBreak;
    text += "Client: " + trimBlanks(client) + kLineBreak;
    text += "Worksheet completed by: " + trimBlanks(preparer) + kLineBreak;
    text += "Date completed: " + trimBlanks(dateCompleted);
    return text;
}

} // namespace dnmc::printing
