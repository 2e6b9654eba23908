// Whole levels on real physics: logs shot by the trucks, gathered by the stack, placed in the item
// and stacked in the tower, with the phase hand-overs and the endings they lead to.
#include <gtest/gtest.h>

#include "tests/game/LevelFixture.h"

using LevelRun = LevelTest;

// Four logs for three item points leave one over, so a single run passes through the stack, the
// item and the tower. The first touch starts truck 1 and the second starts truck 2, which shoots
// the gathered logs again.
TEST_F(LevelRun, AWonLevelGoesThroughTheThreePhasesAndAdvances) {
    LevelOptions o;
    o.shots = 4;
    o.itemPoints = 3;
    BuildLevel(o);
    Seconds(3.2);  // the gathering stack catches nothing in its first 3 seconds
    Touch();
    ASSERT_TRUE(RunUntil([&] { return gm->phase == GamePhase::Second; }));
    EXPECT_EQ(pm->secondStack->woodPieces.size(), 4u) << "every log reached the stack";
    // Comparing frame numbers rather than times shows that the catch itself triggers the
    // hand-over, not a watcher noticing it some steps later.
    EXPECT_EQ(FrameOf("phase", "Second"), Events("caught").back()["frame"]) << "the last arrival ends phase one";
    // The index points at the top log and counts from zero, so four logs give 3.
    EXPECT_EQ(pm->secondStack->currentWoodIndex, 3);

    // A touch before this flag is set starts nothing, and the wait for the win below would then
    // run out.
    ASSERT_TRUE(RunUntil([&] { return pm->isReadyForPhase2; }));
    Touch();
    ASSERT_TRUE(RunUntil([&] { return gm->gameState == GameState::Win; }));

    EXPECT_EQ(Values("state"), (std::vector<std::string>{"MainMenu", "InGame", "Win"}));
    EXPECT_EQ(Values("phase"), (std::vector<std::string>{"First", "Second", "Third"}));
    EXPECT_EQ(Values("screen", "name"), (std::vector<std::string>{"MainMenu", "Hud", "PreWin", "Win"}));
    // Four logs give eight catches: each is caught once by the stack, then, shot again, three by
    // the item and the fourth by the tower.
    EXPECT_EQ(Values("caught", "by"), (std::vector<std::string>{"stack", "stack", "stack", "stack", "item", "item",
                                                                "item", "tower"}));
    EXPECT_TRUE(item->isComplete);
    EXPECT_TRUE(item->realModel->activeSelf());
    EXPECT_FALSE(item->transparentModel->activeSelf());
    EXPECT_EQ(item->transform()->parent(), towerGround) << "the finished item rides on the tower";
    EXPECT_TRUE(cam3->activeSelf());
    EXPECT_FALSE(cam2->activeSelf());
    EXPECT_EQ(tower->woodPieceIndex, 1);
    EXPECT_EQ(tower->score, 3);  // one log of eight: (0.125 + 0.2) x 10, rounded

    auto reports = Events("analytics");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0]["report"], "level_started");
    EXPECT_EQ(reports[0]["level"], "1");
    EXPECT_EQ(reports[1]["report"], "level_finished");
    EXPECT_EQ(reports[1]["completed"], true);
    EXPECT_EQ(reports[1]["score"], 3.0);
    // The reports above name level 1, the one just played, while the player's number has already
    // moved on.
    EXPECT_EQ(data->playerDataInstance.fakeLevelNumber, 2);
    EXPECT_EQ(data->playerDataInstance.bestScore, 3);

    // The watchers keep running after the end and change nothing.
    const size_t before = Events("state").size();
    Seconds(5);
    EXPECT_EQ(Events("state").size(), before);
    EXPECT_EQ(gm->gameState, GameState::Win);
}

// With as many logs as item points, none is left for the tower: the catch that finishes the item
// also uses up the last log. The win has to come in that same frame.
TEST_F(LevelRun, TheTrucksLastLogCompletingTheItemWinsThroughTheTowerWatcher) {
    LevelOptions o;
    o.shots = 3;
    o.itemPoints = 3;
    BuildLevel(o);
    Seconds(3.2);
    Touch();
    ASSERT_TRUE(RunUntil([&] { return pm->isReadyForPhase2; }));
    Touch();
    // Waits for any ending, not just a win, so that a loss stops the run here and fails on the
    // next line.
    ASSERT_TRUE(RunUntil([&] { return gm->gameState != GameState::InGame; }));
    EXPECT_EQ(gm->gameState, GameState::Win);
    const int64_t completed = Events("caught").back()["frame"];
    EXPECT_EQ(Events("caught").back()["by"], "item");
    EXPECT_EQ(FrameOf("phase", "Third"), completed);
    EXPECT_EQ(FrameOf("state", "Win"), completed) << "won inside the hand-over to the tower";
    // MainMenu, InGame and the Win checked above fill the three entries, which leaves no room for
    // a Lose.
    EXPECT_TRUE(Events("state").size() == 3 && Values("state")[1] == "InGame") << "never lost on the way";
    EXPECT_EQ(tower->woodPieceIndex, 0);
    EXPECT_EQ(Events("analytics").back()["score"], 0.0);
}

// They lie where they fell, jammed: thrown twice without coming clear, they are stuck for good,
// and phase one ends then, inside the stuck-wood limit of 3 s.
TEST_F(LevelRun, LogsThatAllMissTheStackEndPhaseOneOnceStuckAndLoseTheLevelAtOnce) {
    LevelOptions o;
    o.shots = 3;
    o.stackCatches = false;  // they land on the floor and stay there
    BuildLevel(o);
    Steps(1);
    Touch();
    ASSERT_TRUE(RunUntil([&] { return gm->phase == GamePhase::Second; }));
    auto shots = Events("shot");
    ASSERT_EQ(shots.size(), 3u);
    const double lastShot = shots.back()["t"];
    const double handOver = Events("phase")[1]["t"];
    EXPECT_GT(handOver - lastShot, 2 * WoodPiece::kJamSeconds) << "the logs on the floor were thrown twice first";
    EXPECT_LE(handOver - lastShot, 3.0);
    EXPECT_EQ(gm->gameState, GameState::Lose) << "nothing gathered: lost inside the hand-over";
    EXPECT_EQ(FrameOf("state", "Lose"), FrameOf("phase", "Second"));
    EXPECT_EQ(logParent->childCount(), 0) << "the stuck logs were let go of";
    EXPECT_EQ(Values("screen", "name").back(), "Lose");
    ASSERT_EQ(Events("analytics").size(), 2u);
    EXPECT_EQ(Events("analytics")[1]["completed"], false);
    EXPECT_EQ(data->playerDataInstance.fakeLevelNumber, 1) << "a loss advances nothing";
    EXPECT_TRUE(Events("save").empty());
}
