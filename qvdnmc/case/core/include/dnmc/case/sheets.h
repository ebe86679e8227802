// The sheets of the case workbook by number. The program picks sheets by number, so the
// template keeps them in this fixed order; sheets count from 1.
#pragma once

#include <string_view>

namespace dnmc::sheets {

enum : int {
    Info = 1,
    EstateTax = 2,
    EstateSub = 3,
    EstateAux = 4,
    Proof = 5,
    UnifRate = 6,
    MaxCredStTax = 7,
    GiftTax = 8,
    DirectSkip = 9,
    TrustIR = 10,
    CRA_One = 11,
    CRA_Two = 12,
    CRA_Trm = 13,
    CRU_One = 14,
    CRU_Two = 15,
    CRU_Trm = 16,
    CLA_One = 17,
    CLA_Two = 18,
    CLA_Trm = 19,
    CLU_One = 20,
    CLU_Two = 21,
    CLU_Trm = 22,
    PIF_One = 23,
    PIF_Two = 24,
    GRA_Trm = 25,
    GRU_Trm = 26,
    PRT = 27,
    TrustTables = 28,
    EstateGraph = 29,
    RetLifeEstate = 30,
    AnnuPybl_Trm = 31,
    AnnuPybl_One = 32,
    GSTtax = 33,
    TotalGST = 34,
    NetG = 35,
    GSTexempt = 36,
    Sec303 = 37,
    TaxTerm = 38,
};

/// The number of sheets.
inline constexpr int kCount = TaxTerm;

/// The sheets' names in the template, by number (kNames[0] is unused). A case file names its
/// sheets the same, in the same order.
inline constexpr std::string_view kNames[kCount + 1] = {
    "",
    "Info",
    "EstateTax",
    "EstateSub",
    "EstateAux",
    "Proof",
    "UnifRate",
    "MaxCredStTax",
    "GiftTax",
    "DirectSkip",
    "TrustIR",
    "CRA_One",
    "CRA_Two",
    "CRA_Trm",
    "CRU_One",
    "CRU_Two",
    "CRU_Trm",
    "CLA_One",
    "CLA_Two",
    "CLA_Trm",
    "CLU_One",
    "CLU_Two",
    "CLU_Trm",
    "PIF_One",
    "PIF_Two",
    "GRA_Trm",
    "GRU_Trm",
    "PRT",
    "TrustTables",
    "EstateGraph",
    "RetLifeEstate",
    "AnnuPybl_Trm",
    "AnnuPybl_One",
    "GSTtax",
    "TotalGST",
    "NetG",
    "GSTexempt",
    "Sec303",
    "TaxTerm",
};

} // namespace dnmc::sheets
