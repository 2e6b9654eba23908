// The game flow controller on a level without logs: state and phase changes and the requests it
// refuses, what a win and a loss report, the stuck-wood limit, and the end camera.
#include <gtest/gtest.h>

#include <functional>

#include <cmath>

#include "app/Boot.h"
#include "engine/platform/DataFolder.h"
#include "tests/game/LevelFixture.h"

namespace {
// Builds levels with no launcher, item or tower, so the flow controller runs with nothing else
// changing its state. Tests that need a score or the tower camera's target switch withTower back
// on. Most tests then rebuild through Fresh, call the controller directly, and compare its state,
// its phase and the event log the engine leaves behind.
LevelOptions Bare() {
    LevelOptions o;
    o.withLauncher = false;
    o.withItem = false;
    o.withTower = false;
    return o;
}
}  // namespace

class GameFlow : public LevelTest {
protected:
    // The single step lets the controller's set-up run, which itself reports a state and a screen.
    // Clearing the events afterwards means a test sees only what its own calls cause. The level is
    // rebuilt, so read gm, the cameras and the tower after this call, not before it.
    void Fresh(LevelOptions o = Bare()) {
        ResetEngine();
        BuildLevel(o);
        Steps(1);
        events.clear();
    }
    // The names of the events since the last Fresh(), without debug-log lines.
    std::vector<std::string> EventNames() const {
        std::vector<std::string> out;
        // Tests compare the whole list exactly, so a stray debug line would otherwise fail them.
        for (auto& e : events)
            if (e["ev"] != "log") out.push_back(e["ev"]);
        return out;
    }
};

TEST_F(GameFlow, SetUpShowsTheMenuWithTheFirstCameraAndTimeScaleOne) {
    Time::setTimeScale(3.0f);  // left over from a hand-driven build in the scene before
    BuildLevel(Bare());
    Steps(1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Values("state"), std::vector<std::string>{"MainMenu"});
    EXPECT_EQ(Values("screen", "name"), std::vector<std::string>{"MainMenu"});
    EXPECT_TRUE(cam1->activeSelf());
    EXPECT_FALSE(cam2->activeSelf());
    EXPECT_FALSE(cam3->activeSelf());
    EXPECT_EQ(gm->endCam.get(), cam3->GetComponent<VirtualCamera>());
    EXPECT_EQ(gm->endCamTransposer.get(), cam3->GetComponent<Transposer>());
    // This equals the follow offset's starting z, so the end camera rests until something lowers
    // the target.
    EXPECT_EQ(gm->targetEndZCam, -12.0f);
}

TEST_F(GameFlow, TheTowerCameraFollowsAndLooksAtThePlatform) {
    LevelOptions o = Bare();
    o.withTower = true;
    BuildLevel(o);
    Steps(1);
    auto* vc = cam3->GetComponent<VirtualCamera>();
    EXPECT_EQ(vc->follow.get(), tower->bottomGround.get());
    EXPECT_EQ(vc->lookAt.get(), tower->bottomGround.get());
}

// One request made from a given state and phase. The op is a std::function so that a row can hold
// either a member function of the controller or a lambda. An empty wantEvents is a real check: a
// refused request must leave no trace at all.
struct FlowCase {
    const char* name;
    GameState state;
    GamePhase phase;
    std::function<void(GameManager&)> op;
    GameState wantState;
    GamePhase wantPhase;
    std::vector<std::string> wantEvents;  // in order
};

TEST_F(GameFlow, StateAndPhaseRequestsChangeOnlyFromTheRightPlace) {
    using S = GameState;
    using P = GamePhase;
    // The lambda ignores its argument because LogCaught is static and finds the controller by
    // itself. The haptic event comes with the catch, so it appears even in phase one, where the
    // phase change is refused.
    const auto ItemsLastLog = [](GameManager&) { GameManager::LogCaught({.by = LogCatcher::Item, .completesItem = true}); };
    const FlowCase cases[] = {
        {"first touch", S::MainMenu, P::First, &GameManager::Startgame, S::InGame, P::First,
         {"analytics", "state", "phase", "screen"}},
        {"track done", S::InGame, P::First, &GameManager::SwitchToSecondPhase, S::InGame, P::Second, {"phase"}},
        {"track done again in phase two", S::InGame, P::Second, &GameManager::SwitchToSecondPhase, S::InGame,
         P::Second, {}},
        {"track done in phase three", S::InGame, P::Third, &GameManager::SwitchToSecondPhase, S::InGame, P::Third, {}},
        {"item done", S::InGame, P::Second, &GameManager::SwitchToThirdPhase, S::InGame, P::Third,
         {"phase", "screen"}},
        {"item done in phase one", S::InGame, P::First, &GameManager::SwitchToThirdPhase, S::InGame, P::First, {}},
        {"item done again in phase three", S::InGame, P::Third, &GameManager::SwitchToThirdPhase, S::InGame, P::Third,
         {}},
        // The catchers hand over through the flow's own entry: the item's last log opens the tower.
        {"the item's last log", S::InGame, P::Second, ItemsLastLog, S::InGame, P::Third, {"haptic", "phase", "screen"}},
        {"the item's last log in phase one", S::InGame, P::First, ItemsLastLog, S::InGame, P::First, {"haptic"}},
        {"win", S::InGame, P::Third, &GameManager::Win, S::Win, P::Third, {"analytics", "save", "state", "screen"}},
        {"win again", S::Win, P::Third, &GameManager::Win, S::Win, P::Third, {}},
        {"lose", S::InGame, P::Second, &GameManager::Lose, S::Lose, P::Second, {"state", "screen", "analytics"}},
        {"lose again", S::Lose, P::Second, &GameManager::Lose, S::Lose, P::Second, {}},
        // A win in phase two is a treasure found: its screen comes once the treasure has been seen.
        {"win after a loss", S::Lose, P::Second, &GameManager::Win, S::Win, P::Second, {"analytics", "save", "state"}},
        {"lose after a win: a won level stays won", S::Win, P::Second, &GameManager::Lose, S::Win, P::Second, {}},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Writing the fields directly skips the transitions that normally lead here, so their
        // events do not mix with those of the request under test.
        gm->gameState = c.state;
        gm->phase = c.phase;
        c.op(*gm);
        EXPECT_EQ(gm->gameState, c.wantState);
        EXPECT_EQ(gm->phase, c.wantPhase);
        EXPECT_EQ(EventNames(), c.wantEvents);
    }
}

TEST_F(GameFlow, TheRunReadsTheLevelsStandingFromTheGame) {
    LevelOptions o = Bare();
    o.withTower = true;
    Fresh(o);
    EXPECT_EQ(CurrentStanding().state, "MainMenu");
    gm->Startgame();
    gm->SwitchToSecondPhase();
    gm->SwitchToThirdPhase();
    // No logs fall in this test, so the score is put straight on the tower, from where the
    // standing must read it.
    tower->score = 37;
    EXPECT_EQ(CurrentStanding().state, "InGame");
    gm->Win();
    const GameStanding won = CurrentStanding();
    EXPECT_EQ(won.state, "Win");
    EXPECT_EQ(won.score, 37);
}

TEST_F(GameFlow, PhaseSwitchesHandTheViewToTheNextCamera) {
    Fresh();
    gm->Startgame();
    gm->SwitchToSecondPhase();
    EXPECT_FALSE(cam1->activeSelf());
    EXPECT_TRUE(cam2->activeSelf());
    EXPECT_FALSE(cam3->activeSelf());
    gm->SwitchToThirdPhase();
    EXPECT_FALSE(cam2->activeSelf());
    EXPECT_TRUE(cam3->activeSelf());
    // Only two screens for three calls: the start shows Hud and the third phase shows PreWin,
    // while the switch to the second phase changes the camera and no screen.
    EXPECT_EQ(Values("screen", "name"), (std::vector<std::string>{"Hud", "PreWin"}));
}

TEST_F(GameFlow, AWinAfterALossReportsAgainAndAdvancesTheLevel) {
    LevelOptions o = Bare();
    o.levelNumber = 7;
    Fresh(o);
    gm->Startgame();
    gm->Lose();
    // The run is still in phase one, so the win screen follows at once; a win in phase two would
    // hold it back.
    gm->Win();
    auto reports = Events("analytics");
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0]["report"], "level_started");
    EXPECT_EQ(reports[0]["level"], "7");
    EXPECT_EQ(reports[1]["report"], "level_finished");
    EXPECT_EQ(reports[1]["completed"], false);
    // There is no tower in a bare level, so the score reported is zero.
    EXPECT_EQ(reports[1]["score"], 0.0);
    EXPECT_EQ(reports[1]["level"], "7");
    EXPECT_EQ(reports[2]["completed"], true);
    EXPECT_EQ(reports[2]["level"], "7");  // reported before the level advances
    EXPECT_EQ(Values("screen", "name"), (std::vector<std::string>{"Hud", "Lose", "Win"}));
    EXPECT_EQ(data->playerDataInstance.fakeLevelNumber, 8);
    // The loss writes no save; the single one belongs to the win and already carries level 8.
    ASSERT_EQ(Events("save").size(), 1u);
    EXPECT_EQ(Events("save")[0]["fakeLevelNumber"], 8);
}

TEST_F(GameFlow, AWinReportsTheTowerScore) {
    LevelOptions o = Bare();
    o.withTower = true;
    Fresh(o);
    tower->score = 37;
    gm->Startgame();
    gm->Win();
    auto reports = Events("analytics");
    ASSERT_EQ(reports.size(), 2u);
    // Index 0 is the level_started report, so the finish is the second one.
    EXPECT_EQ(reports[1]["score"], 37.0);
    EXPECT_EQ(reports[1]["completed"], true);
}

// Where the save is kept a moment after it is written (a browser's storage), the win screen waits
// for it, so a page closed on the win screen keeps the win; a storage that never answers holds
// the screen back one second at most.
namespace {
// The answer lives in a global because the storage check is installed as a plain function. Each
// round sets it back to false before installing the check, or the second round would start with
// the first one's true.
bool gKept = false;
bool Kept() { return gKept; }
}  // namespace

TEST_F(GameFlow, TheWinScreenWaitsUntilTheSaveIsKept) {
    // The check is static and outlives the test. A destructor clears it even when an ASSERT leaves
    // the test early, so later tests do not wait on Kept.
    struct Restore {
        ~Restore() { DataFolder::SetStoredCheck(nullptr); }
    } restore;
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "the storage answers" : "the storage never answers");
        Fresh();
        gKept = false;
        DataFolder::SetStoredCheck(Kept);
        gm->Startgame();
        gm->Win();
        EXPECT_EQ(gm->gameState, GameState::Win);
        ASSERT_EQ(Events("save").size(), 1u);
        Steps(3);
        EXPECT_EQ(Values("screen", "name"), (std::vector<std::string>{"Hud"})) << "no win screen before the save is kept";
        if (answers) {
            gKept = true;
            Steps(1);
            EXPECT_EQ(Values("screen", "name"), (std::vector<std::string>{"Hud", "Win"}));
        } else {
            // The one-second limit is bracketed: the three steps above plus 0.9 s fall short of
            // it, and the further 0.2 s below goes past it.
            Seconds(0.9);
            EXPECT_EQ(Values("screen", "name"), (std::vector<std::string>{"Hud"}));
            Seconds(0.2);
            EXPECT_EQ(Values("screen", "name"), (std::vector<std::string>{"Hud", "Win"}));
        }
    }
}

TEST_F(GameFlow, DelayedWinWinsAfterItsDelayInScaledTime) {
    Fresh();
    gm->Startgame();
    gm->DelayedWin(1.0f);
    // Checking at 0.9 s and 1.1 s brackets the delay of 1 s without depending on the exact frame
    // in which it ends.
    Seconds(0.9);
    EXPECT_EQ(gm->gameState, GameState::InGame);
    Seconds(0.2);
    EXPECT_EQ(gm->gameState, GameState::Win);
}

// What being stuck leads to in each phase: phase one moves on to phase two, phase two is lost, and
// phase three is won.
struct StuckCase {
    GamePhase phase;
    GameState wantState;
    GamePhase wantPhase;
};

TEST_F(GameFlow, TheStuckWatcherFiresOnlyOnceTheTimerIsPastTheLimit) {
    // Frames of 1/64 s add up exactly, so the timer meets the limit exactly.
    const StuckCase cases[] = {
        {GamePhase::First, GameState::InGame, GamePhase::Second},
        {GamePhase::Second, GameState::Lose, GamePhase::Second},
        {GamePhase::Third, GameState::Win, GamePhase::Third},
    };
    for (const StuckCase& c : cases) {
        SCOPED_TRACE(GamePhaseName(c.phase));
        Fresh();
        // This frame makes the current frame time 1/64 s. The watcher's first pass runs inside
        // StartStuckWoodChecker and adds that time, so without this frame it would add the length
        // of Fresh's step and the sums would no longer be exact.
        Engine::Get().Frame(1.0 / 64);
        gm->gameState = GameState::InGame;
        gm->phase = c.phase;
        gm->checkTimeStuckWood = 3.0f;
        gm->StartStuckWoodChecker();
        EXPECT_EQ(gm->stuckTimer, 1.0f / 64) << "the first pass counts at once";
        // The first pass has counted 1/64, so 191 more frames bring the timer to 192/64 = 3.0. The
        // frame after the loop makes it 3 + 1/64, the first value past the limit.
        while (gm->stuckTimer < 3.0f) {
            EXPECT_EQ(gm->phase, c.phase);
            EXPECT_EQ(gm->gameState, GameState::InGame);
            Engine::Get().Frame(1.0 / 64);
        }
        EXPECT_EQ(gm->stuckTimer, 3.0f);
        EXPECT_EQ(gm->phase, c.phase) << "exactly at the limit does not fire";
        EXPECT_EQ(gm->gameState, GameState::InGame);
        Engine::Get().Frame(1.0 / 64);
        EXPECT_EQ(gm->phase, c.wantPhase);
        EXPECT_EQ(gm->gameState, c.wantState);
    }
}

TEST_F(GameFlow, EveryStuckWatcherAddsToTheSharedTimer) {
    Fresh();
    gm->gameState = GameState::InGame;
    Steps(1);
    gm->StartStuckWoodChecker();
    gm->StartStuckWoodChecker();  // a second, empty shooting run in phase one
    EXPECT_EQ(gm->RunningCoroutines("CheckStuckWood"), 2);
    // Read after both starts, because each start already adds one pass of its own.
    const float before = gm->stuckTimer;
    Steps(1);
    // Two watchers each add the frame's time to the one timer, so it runs at double speed and the
    // limit comes in half the time.
    EXPECT_NEAR(gm->stuckTimer - before, 2 * kStep, 1e-6f);
    gm->SwitchToSecondPhase();
    // Leaving the phase must stop both watchers, not just the latest.
    EXPECT_EQ(gm->RunningCoroutines("CheckStuckWood"), 0);
}

TEST_F(GameFlow, TheEndCameraEasesTowardsALoweredTargetWithoutOvershooting) {
    Fresh();
    auto* body = cam3->GetComponent<Transposer>();
    Steps(20);
    EXPECT_EQ(body->followOffset.z, -12.0f) << "it stays put while the target equals it";

    gm->FarCam3();
    EXPECT_EQ(gm->targetEndZCam, -17.0f);
    float z = body->followOffset.z;
    for (int i = 0; i < 300; ++i) {
        Steps(1);
        // Each frame covers the fraction 0.5 * kStep of the distance still left. The first step
        // goes from -12 to -12 - 2.5 * kStep, and later ones shrink with the distance, so z nears
        // -17 but never passes it.
        const float expected = z + (-17.0f - z) * 0.5f * kStep;
        EXPECT_NEAR(body->followOffset.z, expected, 1e-4f);
        EXPECT_LE(body->followOffset.z, z);
        EXPECT_GE(body->followOffset.z, -17.0f);
        z = body->followOffset.z;
    }
    // The same easing in closed form: the starting distance of 5 is multiplied by (1 - 0.5 *
    // kStep) in each of the 300 frames. This catches a drift too small for the check on a single
    // frame.
    EXPECT_NEAR(z, -17.0f + 5.0f * std::pow(1.0f - 0.5f * kStep, 300.0f), 1e-3f);
}

TEST_F(GameFlow, AReloadedLevelGetsAFreshController) {
    SceneManager::Register("FlowLevel", {nullptr, [this](Scene&) { BuildLevel(Bare()); }});
    SceneManager::LoadScene("FlowLevel");
    Steps(1);
    gm->Startgame();
    gm->SwitchToSecondPhase();
    gm->Lose();
    Time::setTimeScale(0.0f);  // as the screenshot tool may leave it
    // The reload builds the level again and points gm at the new controller, so this reference is
    // what still tracks the old one. It turns false once that object is destroyed.
    Ref<GameManager> lost = gm;

    SceneManager::ReloadActiveScene();  // the restart control
    Steps(1);
    EXPECT_FALSE(lost) << "the lost level's controller went with its scene";
    EXPECT_EQ(GameManager::sharedInstance.get(), gm);
    EXPECT_EQ(gm->gameState, GameState::MainMenu);
    EXPECT_EQ(gm->phase, GamePhase::First);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // The registered builder captures this fixture, so it must be removed before the fixture goes
    // away.
    SceneManager::ClearForTests();
}

TEST_F(GameFlow, ASecondControllerInTheSceneRemovesItself) {
    Fresh();
    GameObject* extra = Make("Extra", {});
    extra->AddComponent<GameManager>();
    EXPECT_EQ(GameManager::sharedInstance.get(), gm);
    // The duplicate is detected while the component is being added, before any frame runs, and its
    // whole object is marked for destruction. The step below gives a set-up the chance to run,
    // which would show up as a state event.
    EXPECT_TRUE(extra->IsDestroying());
    Steps(1);
    EXPECT_EQ(Values("state"), std::vector<std::string>{}) << "the newcomer does not set up";
}
