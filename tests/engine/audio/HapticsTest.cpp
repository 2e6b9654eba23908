// The haptics layer (engine/platform, tested beside audio): every request reaches the trace, the
// global switch mutes without hiding requests, and a continuous haptic runs for its duration.
#include <gtest/gtest.h>

#include "engine/platform/Haptics.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TraceRecorder.h"

namespace {

// Each test starts with the recorder listening for "haptic" events, so what it checks is what the
// haptics calls wrote to the trace.
class HapticsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        trace.Start("haptic");
    }
    std::vector<std::string> Kinds() const {
        std::vector<std::string> k;
        for (auto& e : events) k.push_back(e["kind"]);
        return k;
    }
    static ContinuousHapticDesc Hum(float seconds) {
        ContinuousHapticDesc d;
        d.intensity = 0.1f;
        d.sharpness = 0.2f;
        d.duration = seconds;
        return d;
    }
    TraceRecorder trace;
    // An alias of the recorder's own list: clearing it empties the trace between rounds. It stands
    // after trace because members are initialised in declaration order.
    std::vector<nlohmann::json>& events = trace.events;
};

// Makes six requests in a fixed order, which the expected kinds and the count of six below rely
// on.
void EveryRequest() {
    Haptics::PlayImpact(HapticImpact::Light);
    Haptics::PlayImpact(HapticImpact::Medium);
    Haptics::PlayImpact(HapticImpact::Heavy);
    Haptics::Vibrate();
    Haptics::StartContinuous({});
    Haptics::StopContinuous();
}

TEST_F(HapticsTest, EveryRequestIsTracedByKind) {
    const std::vector<std::string> expected{"light", "medium", "heavy", "native", "continuous_start", "continuous_stop"};
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        events.clear();
        Haptics::SetEnabled(enabled);
        EveryRequest();
        EXPECT_EQ(Kinds(), expected);
        // Only the presence of the "muted" key tells the two rounds apart; the kinds and their
        // order are the same.
        for (auto& e : events) EXPECT_EQ(e.contains("muted"), !enabled) << e.dump();
    }
}

TEST_F(HapticsTest, AContinuousHapticRunsForItsDurationInRealTimeOrUntilStopped) {
    Haptics::SetEnabled(true);
    Time::setTimeScale(0.0f);  // a paused game does not hold the motor on
    Haptics::StartContinuous(Hum(0.5f));
    ASSERT_EQ(events.size(), 1u);
    // 0.1f and 0.2f widened to double are not exactly 0.1 and 0.2, so these need a tolerance; 0.5
    // is exact in binary.
    EXPECT_NEAR(events[0]["intensity"].get<double>(), 0.1, 1e-6);
    EXPECT_NEAR(events[0]["sharpness"].get<double>(), 0.2, 1e-6);
    EXPECT_EQ(events[0]["duration"], 0.5);
    EXPECT_TRUE(Haptics::IsContinuousPlaying());
    Step(0.4);
    EXPECT_TRUE(Haptics::IsContinuousPlaying());
    // 0.4 + 0.2 = 0.6 s of real time, past the 0.5 s duration, although scaled time stands still.
    Step(0.2);
    EXPECT_FALSE(Haptics::IsContinuousPlaying());

    Haptics::StartContinuous(Hum(10));
    Step(0.1);
    Haptics::StopContinuous();
    EXPECT_FALSE(Haptics::IsContinuousPlaying());
}

TEST_F(HapticsTest, NothingRunsWhileHapticsAreDisabled) {
    // Relies on haptics being off when the test begins.
    Haptics::StartContinuous(Hum(10));
    EXPECT_FALSE(Haptics::IsContinuousPlaying());
    Haptics::SetEnabled(true);
    Haptics::StartContinuous(Hum(10));
    // Switching off does not itself end a running haptic, and the stop that follows is muted, so
    // the ten-second hum is still playing.
    Haptics::SetEnabled(false);
    Haptics::StopContinuous();
    EXPECT_TRUE(Haptics::IsContinuousPlaying()) << "a muted stop reaches no motor";
}

TEST_F(HapticsTest, WithControllersInUseButNoneConnectedRequestsStillWork) {
    Haptics::UseGameControllers(true);
    Haptics::SetEnabled(true);
    EveryRequest();
    EXPECT_EQ(events.size(), 6u);
    // The setting is static and would outlive this test.
    Haptics::UseGameControllers(false);
}

}  // namespace
