// Pushers throw a log once in its life; dead zones remove every log that comes in.
#include "tests/game/track/TrackFixture.h"

#include <algorithm>

#include "game/flow/GameManager.h"

class PusherTest : public TrackTest {
protected:
    // Pads whose up axis points along the track (+z): a push speeds a log up by pow / mass.
    static Quaternion AlongTrack() { return Quaternion::Euler(90, 0, 0); }
};

TEST_F(PusherTest, APushedLogPassesASecondPusherUntouched) {
    NoGravity();
    Pusher* first = MakePusher("First", {0, 0.5f, 2}, AlongTrack(), 2.0f);
    Pusher* second = MakePusher("Second", {0, 0.5f, 7}, AlongTrack(), 2.0f);
    Frames(1);
    WoodPiece* log = Log({0, 0.5f, 0}, {0, 0, 3});
    ASSERT_TRUE(Until([&] { return log->isPushed; }, 2));
    EXPECT_NEAR(Body(log)->velocity().z, 5.0f, 1e-3f) << "an impulse of pow along the pad's up axis";
    EXPECT_EQ(log->gameObject()->layer(), WoodPiece::kFreshLayer);
    EXPECT_EQ(CountLines("Pushhhhhhhhhhhhhhh"), 1);
    Frames(1);
    EXPECT_EQ(first->gameObject()->GetComponent<Animator>()->currentStateName(), "Open");

    ASSERT_TRUE(Until([&] { return log->transform()->position().z > 9; }, 3));
    EXPECT_NEAR(Body(log)->velocity().z, 5.0f, 1e-3f);
    EXPECT_EQ(CountLines("Pushhhhhhhhhhhhhhh"), 1);
    Animator* secondAnim = second->gameObject()->GetComponent<Animator>();
    EXPECT_EQ(secondAnim->currentStateName(), "Idle");
    EXPECT_FALSE(secondAnim->IsTriggerSet("open"));
}

TEST_F(PusherTest, ALogAGateMakesFromAPushedLogStartsUnpushed) {
    NoGravity();
    MakePusher("First", {0, 0.5f, 2}, AlongTrack(), 2.0f);
    Multiplier* gate = RollGate("Gate", {0, 0, 5}, 2, 2);
    ASSERT_TRUE(gate);
    MakePusher("Second", {0, 0.5f, 9}, AlongTrack(), 2.0f);
    WoodPiece* log = Log({0, 0.5f, 0}, {0, 0, 3});
    ASSERT_TRUE(Until([&] { return gate->currentMultipyNumber == 1; }, 3));
    WoodPiece* copy = LogsInPlay()[1];
    EXPECT_FALSE(copy->isPushed);
    Body(copy)->setVelocity({0, 0, 3});
    ASSERT_TRUE(Until([&] { return copy->transform()->position().z > 10; }, 3));
    EXPECT_TRUE(copy->isPushed);
    EXPECT_NEAR(Body(copy)->velocity().z, 5.0f, 1e-3f);
    EXPECT_NEAR(Body(log)->velocity().z, 5.0f, 1e-3f) << "the first log was pushed once only";
    EXPECT_EQ(CountLines("Pushhhhhhhhhhhhhhh"), 2);
}

class DeadZoneTest : public TrackTest {};

TEST_F(DeadZoneTest, ADeadZoneRemovesBurningPushedAndNewLogsAlikeAndNothingElse) {
    struct Case {
        const char* name;
        std::function<WoodPiece*()> make;  // a log that then comes into the zone
    };
    const Case cases[] = {
        {"burning", [this] {
             WoodPiece* w = Log({0, 0.5f, -4});
             Frames(1);
             w->GetFire();
             Frames(1);
             w->transform()->setPosition({0, 0.5f, 0});  // a burning log is kinematic: put it in
             return w;
         }},
        {"pushed", [this] {
             WoodPiece* w = Log({0, 0.5f, -3});
             Frames(1);
             w->PushForward({0, 0, 4});
             return w;
         }},
        {"new", [this] { return Log({0, 0.5f, 0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        NoGravity();
        MakeDeadZone("Pit", {0, 0.5f, 0});
        // A body that is not a log passes through untouched.
        GameObject* crate = Make("Crate", {1.5f, 0.5f, -3});
        crate->AddComponent<Rigidbody>()->setVelocity({0, 0, 4});
        Box(crate, {0.3f, 0.3f, 0.3f}, false);
        Frames(1);
        Ref<WoodPiece> log = c.make();
        ASSERT_TRUE(Until([&] { return !log; }, 3));
        EXPECT_EQ(logs->childCount(), 0);
        Step(1.5);
        EXPECT_GT(crate->transform()->position().z, 2.0f);
    }
}

// The trace tells a gap in the track (tagged "Pit") from the zones beside it, and counts a log once:
// not when it was already burning away, nor twice when it touches two zones in the same step.
TEST_F(DeadZoneTest, EachLostLogIsTracedOnceWithWhatTookIt) {
    struct Case {
        const char* name;
        bool pit, burning, secondZone;
        std::vector<std::string> lost;  // `by` of each log_lost event
    };
    const Case cases[] = {
        {"into a pit", true, false, false, {"pit"}},
        {"off the track", false, false, false, {"deadzone"}},
        {"already burning", true, true, false, {}},
        {"into two zones at once", true, false, true, {"pit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        NoGravity();
        // The game counts its losses by cause as the trace has them (the lose screen names them).
        GameManager* gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
        DeadZone* zone = MakeDeadZone("Gap", {0, 0.5f, 0});
        if (c.pit) zone->gameObject()->tag = DeadZone::kPitTag;
        if (c.secondZone) MakeDeadZone("Verge", {0, 0.5f, 0.2f});
        Frames(1);
        WoodPiece* w = Log({0, 0.5f, -4});
        Frames(1);
        if (c.burning) w->GetFire();
        w->transform()->setPosition({0, 0.5f, 0});
        Ref<WoodPiece> log = w;
        ASSERT_TRUE(Until([&] { return !log; }, 3));
        std::vector<std::string> lost;
        for (const auto& e : events)
            if (e.value("ev", "") == "log_lost") lost.push_back(e.value("by", ""));
        EXPECT_EQ(lost, c.lost);
        EXPECT_EQ(gm->logsLostToPits, static_cast<int>(std::count(lost.begin(), lost.end(), "pit")));
        EXPECT_EQ(gm->logsLostOffTrack, static_cast<int>(std::count(lost.begin(), lost.end(), "deadzone")));
    }
}
