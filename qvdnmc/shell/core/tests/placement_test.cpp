// The window placement between runs.
#include "dnmc/case/settingsstore.h"
#include "dnmc/shell/placement.h"
#include "settings/testing/settingsroot.h"

#include <gtest/gtest.h>

using namespace dnmc;
using settings::HKEY_CURRENT_USER;

namespace {

class Between : public ::testing::Test {
protected:
    void SetUp() override { InitRegistry("/opt/dnmc/qvdnmc", false); }
    static void put(const char* key, const char* name, const std::string& value) {
        PutRegSetting(HKEY_CURRENT_USER, key, name, value, settings::kRegSz);
    }
    static std::string get(const char* key, const char* name) {
        RegValue value;
        GetRegSetting(HKEY_CURRENT_USER, key, name, value);
        return RegText(value);
    }
    settings::testing::SettingsRoot root;
};

TEST_F(Between, StoredPlacementIsReadAsWholeNumbers) {
    put(kWindowSizeKey, "Top", " 1500 ");
    put(kWindowSizeKey, "Left", "40000"); // beyond 16 bits: kept, no error
    put(kWindowSizeKey, "Height", "533.5");
    put(kWindowSizeKey, "Width", "wide");
    put(kWindowSizeKey, "WindowState", "");
    StoredPlacement stored = ReadFormMeasurements();
    EXPECT_EQ(stored.top, 1500);
    EXPECT_EQ(stored.left, 40000);
    EXPECT_EQ(stored.height, 534); // a half goes to the even neighbour
    EXPECT_EQ(stored.width, 0);
    EXPECT_EQ(stored.windowState, 0);
    ASSERT_EQ(stored.errors.size(), 1u);
    EXPECT_EQ(stored.errors[0].number(), 13);
    EXPECT_EQ(stored.errors[0].description(), "Type mismatch");

    put(kWindowSizeKey, "Left", "-99999999999999999999999");
    EXPECT_LT(ReadFormMeasurements().left, -1'000'000);
}

TEST(PlanPlacement, KeepsTheWindowReachable) {
    const std::vector<PixelRect> one = {{0, 0, 1366, 768}};
    const std::vector<PixelRect> two = {{0, 0, 1366, 768}, {1366, 0, 1920, 1080}};
    auto stored = [](std::int64_t top, std::int64_t left, std::int64_t height, std::int64_t width,
                     int state) {
        StoredPlacement s;
        s.top = top;
        s.left = left;
        s.height = height;
        s.width = width;
        s.windowState = state;
        return s;
    };
    struct Case {
        const char* name;
        StoredPlacement in;
        const std::vector<PixelRect>* screens;
        Placement out;
    };
    const Case cases[] = {
        {"defaults", stored(0, 0, 500, 650, 2), &one, {{0, 0, 650, 500}, true}},
        {"too high for the screen",
         stored(150, 300, 2000, 650, 0),
         &one,
         {{20, 10, 650, 765}, false}},
        {"exactly the screen's height", stored(0, 0, 768, 650, 0), &one, {{0, 0, 650, 768}, false}},
        {"on the second screen",
         stored(1500, 40000, 500, 650, 0),
         &two,
         {{2666, 100, 650, 500}, false}},
        {"that screen is gone", stored(1500, 40000, 500, 650, 0), &one, {{0, 0, 650, 500}, false}},
        {"partly above the screen",
         stored(-3000, 0, 500, 650, 0),
         &one,
         {{0, -200, 650, 500}, false}},
        {"only a sliver shows", stored(11000, 0, 500, 650, 0), &one, {{0, 0, 650, 500}, false}},
        {"far away", stored(0, -1'000'000'000, 500, 650, 2), &one, {{0, 0, 650, 500}, true}},
        {"too small", stored(0, 0, 3, -5, 0), &one, {{0, 0, 320, 240}, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlanPlacement(c.in, *c.screens, 0, 320, 240), c.out);
    }
}

TEST_F(Between, PlacementRoundTrip) {
    const Placement placement{{24, 36, 700, 512}, true};
    PutRegSettings(settings::HKEY_CURRENT_USER, WindowPlacementSettings(placement));
    EXPECT_EQ(get(kWindowSizeKey, "Top"), "540");
    EXPECT_EQ(get(kWindowSizeKey, "Left"), "360");
    EXPECT_EQ(get(kWindowSizeKey, "Height"), "512");
    EXPECT_EQ(get(kWindowSizeKey, "Width"), "700");
    EXPECT_EQ(get(kWindowSizeKey, "WindowState"), "2");
    EXPECT_EQ(PlanPlacement(ReadFormMeasurements(), {{0, 0, 1024, 768}}, 0, 320, 240), placement);
}

} // namespace
