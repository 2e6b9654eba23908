// The hand-driven build: a hand glides over the item's reference points, several a frame, game time
// speeds up on long builds, and a closing show finishes the item without moving the level on.
//
//   Fixture        a level in phase two whose item copies its hand from a template
//   The glide      timing of the first wait, steps per frame, the hand's path, the closing show
//   Speed-ups      where the two ramps start and where they leave the time scale
//   Interruptions  StopBuild and NotEnoughBalls mid-build, and the operations that refuse
//   Next level     the time scale a build left behind is reset by the next level
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "game/building/Hand.h"
#include "tests/game/LevelFixture.h"

// Ready must run before a test touches the item or the hand template. The queries further down
// read coroutine counts and the logged events, so a test can check a ramp that has already started
// and finished between two looks.
class HandBuild : public LevelTest {
protected:
    GameObject* handTemplate = nullptr;

    // The time scale is global and outlives a scene, so a test that ends in the middle of a ramp
    // would hand its speed to the next test. It is put back before the base fixture tears the
    // level down.
    void TearDown() override {
        Time::setTimeScale(1.0f);
        SceneManager::ClearForTests();
        LevelTest::TearDown();
    }

    // A level in phase two whose item has `points` reference points and takes `bulk` steps a frame.
    void Ready(int points, int bulk = 2, float handSpeed = 1.0f) {
        LevelOptions o;
        o.itemPoints = points;
        BuildLevel(o);
        // The template lives in the template scene. Hands() searches the active scene, so it
        // counts the copies a build takes and not the template itself.
        handTemplate = GameObject::Create("Hand", Engine::Get().templateScene());
        handTemplate->AddComponent<Hand>()->handSpeed = handSpeed;
        // The closing of the hand is observed through this animator's "stop" trigger, so the
        // copies need one.
        handTemplate->AddComponent<Animator>();
        item->handTemplate = handTemplate;
        item->bulkAmount = bulk;
        item->sourceheight = 8.0f;
        // One step lets the level start up before the state and phase are put directly where a
        // build is expected to run.
        Steps(1);
        gm->gameState = GameState::InGame;
        gm->phase = GamePhase::Second;
    }

    // Looks at root objects alone; a hand parented under another object would not be found.
    std::vector<Hand*> Hands() const {
        std::vector<Hand*> out;
        for (Transform* root : Engine::Get().activeScene()->rootObjects())
            if (auto* h = root->gameObject()->GetComponent<Hand>()) out.push_back(h);
        return out;
    }
    // Gives null for no hand and also for two or more, so a non-null result proves that exactly
    // one hand is in the scene.
    Hand* TheHand() const {
        auto hands = Hands();
        return hands.size() == 1 ? hands[0] : nullptr;
    }
    int Running(const char* name) const { return item->RunningCoroutines(name); }
    // The names must match the item's coroutine names letter for letter, odd spelling included, or
    // the count would be 0 whatever is running.
    int RunningAny() const {
        return Running("BuildCourotine") + Running("LerpTimeSpeedUpV1") + Running("LerpTimeSpeedUpV2");
    }
    // hand_build events with this action.
    std::vector<nlohmann::json> BuildEvents(const std::string& action) const {
        std::vector<nlohmann::json> out;
        for (auto& e : Events("hand_build"))
            if (e["action"] == action) out.push_back(e);
        return out;
    }
    // The index at which the named ramp was first started, or -1.
    int RampStart(const std::string& name) const {
        for (auto& e : Events("time_ramp"))
            if (e["name"] == name && e["action"] == "start") return e["index"].get<int>();
        return -1;
    }
    // A ramp cut short by a stop or by the end of the build logs a start without an end, which is
    // how the cases below tell a finished ramp from an interrupted one.
    bool RampEnded(const std::string& name) const {
        for (auto& e : Events("time_ramp"))
            if (e["name"] == name && e["action"] == "end") return true;
        return false;
    }
};

// ---------------------------------------------------------------------------------------------
// The glide
// ---------------------------------------------------------------------------------------------

TEST_F(HandBuild, TheHandWaitsHalfASecondThenTakesBulkAmountStepsEachFrame) {
    for (int bulk : {1, 2, 5}) {
        SCOPED_TRACE(bulk);
        // Each pass builds a fresh level in the same test, so the engine and the recorded events
        // are cleared first.
        ResetEngine();
        events.clear();
        Ready(200, bulk);
        item->StartBuild();
        EXPECT_TRUE(item->isBuilding);
        ASSERT_NE(TheHand(), nullptr);
        // Brackets the wait to the frame: after 24 steps nothing has been built, and the 25th ends
        // the wait.
        Steps(24);
        EXPECT_EQ(item->lastBallBulitIndex, 0) << "still in the first wait";
        Steps(1);
        const int first = item->lastBallBulitIndex;
        // The wait for the next frame comes inside a step, before its index is counted. With a
        // bulk of 5 the first frame leaves the index at 4, and the following frames at 9, 14 and
        // so on.
        EXPECT_EQ(first, bulk - 1) << "the step that waits for the next frame counts on resuming";
        for (int k = 1; k <= 5; ++k) {
            Steps(1);
            EXPECT_EQ(item->lastBallBulitIndex, first + k * bulk);
        }
    }
}

TEST_F(HandBuild, TheHandStartsAboveTheNextPointAndDriftsAlongThePointsAtItsSpeed) {
    Ready(200, 3, 1.0f);  // points every 0.5 along x: far apart for a hand of 1 unit per second
    Steps(1);
    // Makes the build resume instead of starting at the first point. Point 4 lies at 4 * 0.5 = 2.0
    // along x, which is where the hand is expected.
    item->lastBallBulitIndex = 4;
    item->StartBuild();
    Hand* hand = TheHand();
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->transform()->position(), Vector3(2.0f, 8.0f, 30.0f));
    // Gets past the first wait, so that the distance below is measured over frames in which the
    // hand really moves.
    ASSERT_TRUE(RunUntil([&] { return item->lastBallBulitIndex > 4; }, 1.0));
    const float x0 = hand->transform()->position().x;
    // Ten frames of three steps make 30 moves of one frame's travel each. The index runs 30
    // points, or 15 units, ahead meanwhile, so the hand never catches its target and the distance
    // is purely speed times time.
    Steps(10);
    // Each step moves it by at most one frame's worth, towards points still ahead of it.
    EXPECT_NEAR(hand->transform()->position().x - x0, 10 * 3 * kStep * 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(hand->transform()->position().y, 8.0f) << "it travels at the item's sourceheight";
    EXPECT_FLOAT_EQ(hand->transform()->position().z, 30.0f);
}

TEST_F(HandBuild, TheLastStepClosesTheHandAndTheShowFinishesTheItemWithoutAPhaseChange) {
    // A fast hand on six points, so the glide is over soon after the first wait.
    Ready(6, 2, 50.0f);
    auto* confetti = Make("Confetti", {0, 0, 30})->AddComponent<ParticleSystem>();
    confetti->Stop(true, true);  // it started as it was added
    item->confittiEffect.push_back(confetti);
    Steps(1);
    item->StartBuild();
    Hand* hand = TheHand();
    ASSERT_TRUE(RunUntil([&] { return item->isShowing; }, 2.0));
    // The index ends at the number of points, one past the last point's own index.
    EXPECT_EQ(item->lastBallBulitIndex, 6);
    // isBuilding stays true through the show, so telling the glide from the show takes isShowing
    // as well.
    EXPECT_TRUE(item->isBuilding);
    EXPECT_FALSE(item->isComplete);
    EXPECT_TRUE(hand->GetComponent<Animator>()->IsTriggerSet("stop"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(confetti->isPlaying());
    EXPECT_FALSE(item->realModel->activeSelf());

    // The checks fall 0.6, 0.7, 0.9, 1.3 and 1.4 s into the show. They bracket the confetti at
    // 0.65 s, the real model at 0.85 s, the hand's removal at 1 s and completion at about 1.3 s.
    Seconds(0.6);
    EXPECT_FALSE(confetti->isPlaying()) << "the confetti waits 0.65 s";
    Seconds(0.1);
    EXPECT_TRUE(confetti->isPlaying());
    EXPECT_FALSE(item->realModel->activeSelf());
    Seconds(0.2);
    EXPECT_TRUE(item->realModel->activeSelf()) << "0.2 s after the confetti";
    EXPECT_FALSE(item->transparentModel->activeSelf());
    EXPECT_TRUE(item->isShowing);
    EXPECT_EQ(TheHand(), hand) << "the closed hand stays for 1 s";
    Seconds(0.4);
    EXPECT_TRUE(Hands().empty()) << "and then removes itself";
    EXPECT_TRUE(item->isShowing) << "0.45 s more before the item counts as complete";
    Seconds(0.1);
    EXPECT_TRUE(item->isComplete);
    EXPECT_FALSE(item->isShowing);
    EXPECT_FALSE(item->isBuilding);

    // Nothing of the log-driven completion: no phase change, no log placed.
    EXPECT_EQ(gm->phase, GamePhase::Second);
    EXPECT_EQ(gm->gameState, GameState::InGame);
    EXPECT_TRUE(Events("phase").empty());
    EXPECT_TRUE(Events("caught").empty());
    EXPECT_TRUE(item->logs.empty());
    EXPECT_EQ(RunningAny(), 0);
    EXPECT_EQ(Values("hand_build", "action"), (std::vector<std::string>{"start", "show", "complete"}));
    EXPECT_EQ(Values("hand", "action"), (std::vector<std::string>{"close"}));
}

// ---------------------------------------------------------------------------------------------
// Speed-ups
// ---------------------------------------------------------------------------------------------

struct RampCase {
    const char* name;
    int start;       // lastBallBulitIndex when the build starts
    int points;
    bool exactThree; // once the first ramp is over, the time scale is put at exactly 3
    // Counted as lastBallBulitIndex, so it includes the start index: a build from 300 has its
    // first ramp at 300 + 501 = 801.
    int v1Start;     // index of the step that starts the first ramp, -1 for none
    bool v1Ends;     // it runs its 3 s before the build is over
    int v2Start;
    bool v2Ends;
    // In the cases below it is 2 when no ramp finishes, 3 when the first alone does and 7 when
    // both do. A ramp that starts but is cut short leaves it unchanged.
    int finalBulk;
};
// GoogleTest finds this by overload and prints the case's name in its messages instead of the raw
// bytes of the struct.
void PrintTo(const RampCase& c, std::ostream* os) { *os << c.name; }

class HandBuildRamps : public HandBuild, public ::testing::WithParamInterface<RampCase> {};

TEST_P(HandBuildRamps, StartWhereTheyShouldAndLeaveTheTimeScaleWhereTheyStopped) {
    const RampCase c = GetParam();
    Ready(c.points, 2, 5.0f);
    Steps(1);
    item->lastBallBulitIndex = c.start;
    item->StartBuild();

    bool forced = false;
    float maxBeforeV2 = 1.0f, maxOverall = 1.0f;
    int framesWithoutScaleOneBeforeV1 = 0;
    float v1LeftAt = 0.0f;
    // The frame limit turns a build that never completes into a failed assertion after the loop
    // instead of a hang.
    for (int frame = 0; frame < 5000 && !item->isComplete; ++frame) {
        Steps(1);
        const float scale = Time::timeScale();
        if (RampStart("LerpTimeSpeedUpV1") < 0 && scale != 1.0f) ++framesWithoutScaleOneBeforeV1;
        // Sampled after the step, so the frame in which the second ramp starts is already left out
        // of this maximum.
        if (RampStart("LerpTimeSpeedUpV2") < 0) maxBeforeV2 = std::max(maxBeforeV2, scale);
        maxOverall = std::max(maxOverall, scale);
        // Catches, once, the first frame after the first ramp's end while the hand is still
        // gliding. During the show the scale has already been reset and would say nothing about
        // where the ramp left it.
        if (RampEnded("LerpTimeSpeedUpV1") && Running("LerpTimeSpeedUpV1") == 0 && !forced && item->isBuilding &&
            !item->isShowing) {
            forced = true;
            v1LeftAt = scale;
            if (c.exactThree) {
                // The second ramp is decided at the 1001st index after the start. Forcing the
                // scale later than that would make the case fail for the wrong reason.
                ASSERT_LT(item->lastBallBulitIndex, c.start + 1001) << "the fixture must force 3 in time";
                Time::setTimeScale(3.0f);
            }
        }
    }
    ASSERT_TRUE(item->isComplete);

    EXPECT_EQ(framesWithoutScaleOneBeforeV1, 0) << "nothing changes the time scale before the first ramp";
    EXPECT_EQ(RampStart("LerpTimeSpeedUpV1"), c.v1Start);
    EXPECT_EQ(RampEnded("LerpTimeSpeedUpV1"), c.v1Ends);
    EXPECT_EQ(RampStart("LerpTimeSpeedUpV2"), c.v2Start);
    EXPECT_EQ(RampEnded("LerpTimeSpeedUpV2"), c.v2Ends);
    EXPECT_LE(maxBeforeV2, 3.0f);
    EXPECT_LE(maxOverall, 4.0f);
    // v1LeftAt keeps its initial 0 when the ramp was cut short, so it is checked just for the
    // cases where the ramp ends.
    if (c.v1Ends) {
        EXPECT_GT(v1LeftAt, 2.8f) << "the first ramp gets close to 3";
        EXPECT_LT(v1LeftAt, 3.0f) << "and stops short of it: its time never lands on 3 s exactly here";
    }
    if (c.v2Ends) {
        EXPECT_GT(maxOverall, 3.8f);
    }
    EXPECT_EQ(item->bulkAmount, c.finalBulk);
    EXPECT_EQ(Time::timeScale(), 1.0f) << "the closing show resets it";
    EXPECT_EQ(item->lastBallBulitIndex, c.points);
    EXPECT_EQ(RunningAny(), 0);
}

// The point counts sit on the thresholds. With 501 points the last step is 500, one short of the
// first ramp at 501; with 1001 it is 1000, one short of the second; with 1002 the last step is
// 1001, so the second ramp starts and the show cuts it off. With 560 points about 58 steps remain
// after 501, some 29 frames at two a frame, too few for a 3 s ramp.
INSTANTIATE_TEST_SUITE_P(
    Builds, HandBuildRamps,
    ::testing::Values(
        RampCase{"NoRampWithin501Steps", 0, 501, false, -1, false, -1, false, 2},
        RampCase{"FirstRampPastStep500", 0, 1200, false, 501, true, -1, false, 3},
        RampCase{"ThresholdsCountFromWhereTheBuildStarts", 300, 1200, false, 801, true, -1, false, 3},
        RampCase{"TheEndOfTheBuildCutsTheFirstRampShort", 0, 560, false, 501, false, -1, false, 2},
        RampCase{"SecondRampNeverStartsBelowAnExactThree", 0, 1600, false, 501, true, -1, false, 3},
        RampCase{"SecondRampPastStep1000AtExactlyThree", 0, 1600, true, 501, true, 1001, true, 7},
        RampCase{"NoSecondRampWithFewerThan1002Points", 0, 1001, true, 501, true, -1, false, 3},
        RampCase{"SecondRampOnTheVeryLastStep", 0, 1002, true, 501, true, 1001, false, 3}),
    [](const ::testing::TestParamInfo<RampCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Interruptions
// ---------------------------------------------------------------------------------------------

enum class Interrupt { Stop, NotEnoughBalls };
struct InterruptCase {
    const char* name;
    Interrupt how;
    int points;
    bool inRamp;     // interrupt once the first ramp has sped the game up
    double after;    // else after this many seconds of the build
    // NotEnoughBalls closes the hand twice in these cases, and StopBuild once.
    int handCloses;  // CloseHand calls on the hand
};
void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

class HandBuildInterrupted : public HandBuild, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(HandBuildInterrupted, ClosesTheHandAndLeavesNothingRunning) {
    const InterruptCase c = GetParam();
    // The bulk of 4 differs from the 2 that a stop leaves behind, so the reset can be seen.
    Ready(c.points, 4, 5.0f);
    Steps(1);
    item->StartBuild();
    Hand* hand = TheHand();
    ASSERT_NE(hand, nullptr);
    if (c.inRamp) {
        // Waits on the time scale rather than on a time, so the interruption is certain to land
        // inside a running ramp.
        ASSERT_TRUE(RunUntil([&] { return Time::timeScale() > 1.5f; }, 20.0));
    } else {
        Seconds(c.after);
    }
    if (c.how == Interrupt::Stop) item->StopBuild();
    else item->NotEnoughBalls();

    // Everything up to the next wait is checked without a step in between: the stop must take
    // effect within the call itself.
    const int index = item->lastBallBulitIndex;
    EXPECT_FALSE(item->isBuilding);
    EXPECT_FALSE(item->isShowing);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(item->bulkAmount, 2);
    EXPECT_EQ(RunningAny(), 0);
    EXPECT_TRUE(hand->GetComponent<Animator>()->IsTriggerSet("stop"));
    EXPECT_EQ(static_cast<int>(Values("hand", "action").size()), c.handCloses);

    // Checks at 0.9 s and 1.1 s after the interruption bracket the 1 s the closed hand stays.
    Seconds(0.9);
    EXPECT_EQ(TheHand(), hand) << "the hand stays for its closing animation";
    Seconds(0.2);
    EXPECT_TRUE(Hands().empty());
    EXPECT_EQ(item->lastBallBulitIndex, index) << "nothing goes on building";
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(item->isComplete);

    // A new build takes a new hand and goes on from where this one stopped.
    item->StartBuild();
    ASSERT_EQ(Hands().size(), 1u);
    EXPECT_TRUE(item->isBuilding);
    ASSERT_TRUE(RunUntil([&] { return item->lastBallBulitIndex > index; }, 1.0));
    // At two steps a frame the first frame after the wait brings the index to index + 1. A
    // leftover bulk of 4 would bring it to index + 3 and fail here.
    EXPECT_LE(item->lastBallBulitIndex, index + 2) << "two steps a frame after a stop";
}

// After 1 s, half of it spent waiting, a build has done about 25 frames of 4 steps, or 100 of its
// 300 points: clearly mid-glide and short of the ramp at 501. The ramp cases need 1500 points to
// get past that threshold with room to spare.
INSTANTIATE_TEST_SUITE_P(
    MidBuild, HandBuildInterrupted,
    ::testing::Values(InterruptCase{"StopInTheFirstWait", Interrupt::Stop, 300, false, 0.2, 1},
                      InterruptCase{"StopMidGlide", Interrupt::Stop, 300, false, 1.0, 1},
                      InterruptCase{"StopMidRamp", Interrupt::Stop, 1500, true, 0, 1},
                      InterruptCase{"NotEnoughBallsMidGlide", Interrupt::NotEnoughBalls, 300, false, 1.0, 2},
                      InterruptCase{"NotEnoughBallsMidRamp", Interrupt::NotEnoughBalls, 1500, true, 0, 2}),
    [](const ::testing::TestParamInfo<InterruptCase>& info) { return std::string(info.param.name); });

// The states that StartBuild has to refuse. CompleteByLogs is reached through Complete() without
// any hand build.
enum class BuildState { Building, Showing, CompleteByHand, CompleteByLogs };

TEST_F(HandBuild, StartBuildRefusesWhileBuildingShowingOrComplete) {
    struct Case {
        const char* name;
        BuildState state;
    };
    for (Case c : {Case{"building", BuildState::Building}, Case{"showing", BuildState::Showing},
                   Case{"complete by the hand", BuildState::CompleteByHand},
                   Case{"complete by logs", BuildState::CompleteByLogs}}) {
        SCOPED_TRACE(c.name);
        ResetEngine();
        events.clear();
        Ready(8, 2, 50.0f);
        if (c.state == BuildState::CompleteByLogs) {
            item->Complete();
        } else {
            item->StartBuild();
            if (c.state == BuildState::Showing) {
                ASSERT_TRUE(RunUntil([&] { return item->isShowing; }, 2.0));
            }
            if (c.state == BuildState::CompleteByHand) {
                ASSERT_TRUE(RunUntil([&] { return item->isComplete; }, 3.0));
            }
        }
        // Compared with the values before the call rather than with fixed numbers, since the
        // states differ: a build in progress has a hand and a coroutine, an item completed by logs
        // has neither.
        const int routines = Running("BuildCourotine");
        const size_t hands = Hands().size();
        const int index = item->lastBallBulitIndex;
        item->StartBuild();
        EXPECT_EQ(Running("BuildCourotine"), routines);
        EXPECT_EQ(Hands().size(), hands);
        EXPECT_EQ(item->lastBallBulitIndex, index);
        // One start for the states reached by the hand, none for the item completed by logs.
        EXPECT_LE(BuildEvents("start").size(), 1u);
    }
}

TEST_F(HandBuild, StopBuildRefusesWhenIdleShowingOrComplete) {
    for (BuildState state : {BuildState::Showing, BuildState::CompleteByHand}) {
        ResetEngine();
        events.clear();
        Ready(8, 2, 50.0f);
        item->StartBuild();
        const bool reached = state == BuildState::Showing ? RunUntil([&] { return item->isShowing; }, 2.0)
                                                          : RunUntil([&] { return item->isComplete; }, 3.0);
        ASSERT_TRUE(reached);
        Time::setTimeScale(0.5f);  // a value only StopBuild would reset
        // Like the time scale, a marker that a stop would overwrite, since stopping sets the
        // amount to 2.
        item->bulkAmount = 9;
        item->StopBuild();
        EXPECT_EQ(Time::timeScale(), 0.5f);
        EXPECT_EQ(item->bulkAmount, 9);
        EXPECT_TRUE(BuildEvents("stop").empty());
        // Back to normal speed, so the show's waits fit in the time allowed below.
        Time::setTimeScale(1.0f);
        // The show goes on to its end.
        ASSERT_TRUE(RunUntil([&] { return item->isComplete; }, 3.0));
        EXPECT_FALSE(item->isBuilding);
    }

    // Idle: never started.
    ResetEngine();
    events.clear();
    // Five steps a frame rather than the default 2, which a stop would leave and so could not be
    // noticed.
    Ready(8, 5);
    Time::setTimeScale(0.5f);
    item->StopBuild();
    item->NotEnoughBalls();
    EXPECT_EQ(Time::timeScale(), 0.5f);
    EXPECT_EQ(item->bulkAmount, 5);
    EXPECT_TRUE(Hands().empty()) << "no hand was taken";
}

TEST_F(HandBuild, NotEnoughBallsDuringTheShowClosesTheHandAgainAndTheShowGoesOn) {
    Ready(6, 2, 50.0f);
    item->StartBuild();
    Hand* hand = TheHand();
    ASSERT_TRUE(RunUntil([&] { return item->isShowing; }, 2.0));
    // Clears the trigger set by the first close, so that finding it set again proves a second
    // close.
    hand->GetComponent<Animator>()->ResetTrigger("stop");
    Seconds(0.5);
    item->NotEnoughBalls();
    EXPECT_TRUE(hand->GetComponent<Animator>()->IsTriggerSet("stop"));
    EXPECT_TRUE(item->isShowing);
    // This is 1.04 s after the first close but 0.54 s after the second. If the second close
    // restarted the countdown, the hand would still be here.
    Seconds(0.54);
    EXPECT_TRUE(Hands().empty()) << "gone 1 s after the first close, as first asked";
    ASSERT_TRUE(RunUntil([&] { return item->isComplete; }, 2.0));
    EXPECT_EQ(Values("hand", "action").size(), 2u);
}

TEST_F(HandBuild, WithoutAHandTemplateTheBuildDoesNotStart) {
    Ready(6);
    item->handTemplate = nullptr;
    item->StartBuild();
    EXPECT_FALSE(item->isBuilding);
    EXPECT_EQ(RunningAny(), 0);
    // Twice the first wait, so a build that had started after all would have moved the index.
    Seconds(1);
    EXPECT_EQ(item->lastBallBulitIndex, 0);
}

// ---------------------------------------------------------------------------------------------
// Next level
// ---------------------------------------------------------------------------------------------

TEST_F(HandBuild, TheNextLevelStartsAtNormalSpeedWhateverTheBuildLeftBehind) {
    Ready(1500, 4, 5.0f);
    // The next level: only its controller matters here.
    SceneManager::Register("NextLevel", SceneSource{nullptr, [](Scene&) {
                                                        GameObject::Create("GameManager")->AddComponent<GameManager>();
                                                    }});
    item->StartBuild();
    // Stops well inside the first ramp, so the old level is left with a raised time scale and a
    // coroutine that is still raising it.
    ASSERT_TRUE(RunUntil([&] { return Time::timeScale() > 2.0f; }, 20.0));
    ASSERT_TRUE(item->isBuilding);

    SceneManager::LoadScene("NextLevel");
    EXPECT_GT(Time::timeScale(), 2.0f) << "the time scale outlives the scene that set it";
    // Loading alone does not reset the scale, as the check above shows; the new controller does it
    // when this step starts it.
    Steps(1);
    ASSERT_TRUE(GameManager::sharedInstance);
    EXPECT_NE(GameManager::sharedInstance.get(), gm);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // A surviving ramp would write the scale again on a later frame, so one check right after the
    // reset would not be enough.
    Seconds(1);
    EXPECT_EQ(Time::timeScale(), 1.0f) << "no ramp of the old item survived it";
}
