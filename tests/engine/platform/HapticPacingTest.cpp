// The phone's motor is paced for a hand: a burst of light taps becomes a few pulses a second,
// while strong pulses and stops always reach it.
#include "engine/platform/HapticPacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Feeds the pacer hand-written times instead of a clock, so the results do not depend on how fast
// the test runs. The pacer remembers the last pulse felt, which makes the order of the asks matter
// and calls for a fresh one per case.
constexpr float kLight = 0.45f, kHeavy = 0.9f;

TEST(HapticPacingTest, AskedPulsesAndWhatIsFelt) {
    struct Ask {
        double at;
        float strength;
        bool felt;
    };
    struct Case {
        const char* name;
        std::vector<Ask> asks;
    };
    // Where a tap at 200 is dropped, the one at 260 passes because the gap of 250 runs from the
    // felt tap at 0.
    const Case cases[] = {
        {"the first light tap is felt", {{1000, kLight, true}}},
        {"light taps closer than the gap are dropped",
         {{0, kLight, true}, {50, kLight, false}, {249, kLight, false}, {250, kLight, true}, {300, kLight, false}}},
        {"a dropped tap does not push the next one back", {{0, kLight, true}, {200, kLight, false}, {260, kLight, true}}},
        {"a strong pulse is felt right after a light one", {{0, kLight, true}, {10, kHeavy, true}, {20, kHeavy, true}}},
        {"a strong pulse counts as the last one felt", {{0, kHeavy, true}, {100, kLight, false}, {251, kLight, true}}},
        {"a stop always passes and is no pulse", {{0, kLight, true}, {10, 0.0f, true}, {100, kLight, false}}},
    };
    for (const Case& c : cases) {
        HapticPacing pace;
        for (const Ask& a : c.asks) EXPECT_EQ(pace.Allow(a.at, a.strength, 35), a.felt) << c.name << " at " << a.at;
    }
}

TEST(HapticPacingTest, TwentyTapsASecondBecomeFour) {
    HapticPacing pace;
    int felt = 0;
    // Taps fall at 0, 50 and so on to 950; those at 0, 250, 500 and 750 are felt.
    for (int i = 0; i < 20; ++i) felt += pace.Allow(i * 50.0, kLight, 35);
    EXPECT_EQ(felt, 4);
}
}  // namespace
