// The table of calls between subsystems names every entry that nobody filled in.
#include "dnmc/case/casecontext.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A fresh CaseCalls lists all kCaseCallCount entries as unset, with Load first and State last.
TEST(CaseCalls, UnsetNamesEveryEmptyEntryInTableOrder) {
    dnmc::CaseCalls calls;
    std::vector<std::string> all = calls.unset();
    ASSERT_EQ(all.size(), dnmc::kCaseCallCount);
    EXPECT_EQ(all.front(), "Load");
    EXPECT_EQ(all.back(), "State");

    // Filling Load, State and TrustDirtCheck must remove exactly those three names and leave the
    // rest.
    calls.Load = [] {};
    calls.TrustDirtCheck = [](const std::string&, const std::string&) {};
    calls.State = [](dnmc::Spouse, dnmc::OpenedBy) {};
    const std::vector<std::string> left = calls.unset();
    EXPECT_EQ(left.size(), dnmc::kCaseCallCount - 3);
    for (const char* filled : {"Load", "TrustDirtCheck", "State"})
        EXPECT_EQ(std::find(left.begin(), left.end(), filled), left.end()) << filled;
}

} // namespace
