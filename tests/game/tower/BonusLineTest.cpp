// Bonus lines: labels and eagles by place, what reaching a line does, and that it fires once.
#include <gtest/gtest.h>

#include "tests/game/LevelFixture.h"

// Drives bonus lines by moving the platform instead of dropping logs. Ready must come first: it
// builds the level, forces the game into its third phase and switches on the tower's collider.
// RaisePlatformTo then carries the sensor into a line, and the tests read the outcome from the
// line, the game manager, the tower and the logged events.
class Bonus : public LevelTest {
protected:
    void Ready(int lineCount) {
        LevelOptions o;
        o.bonusLines = lineCount;
        BuildLevel(o);
        Steps(1);
        gm->gameState = GameState::InGame;
        gm->phase = GamePhase::Third;
        tower->SwitchOnCollider();
    }
    // Lines sit 2, 4, 6 ... above the platform's start; the sensor rides on the platform.
    void RaisePlatformTo(float y) {
        towerGround->setLocalPosition({0, y, 0});
        // The steps let physics see the sensor at its new height before the caller reads a line.
        Steps(2);
    }
};

TEST_F(Bonus, LinesReadX2X3X4AndShowTheirEagleByPlace) {
    Ready(3);
    ASSERT_EQ(tower->bonusLines.size(), 3u);
    EXPECT_EQ(lines[0]->xText->text, "X2");
    EXPECT_EQ(lines[1]->xText->text, "X3");
    EXPECT_EQ(lines[2]->xText->text, "X4");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        RaisePlatformTo(2.0f + 2.0f * i);
        BonusLine* line = lines[i];
        EXPECT_TRUE(line->isActive);
        EXPECT_TRUE(line->RemoveLine);
        EXPECT_TRUE(line->confitti->activeSelf());
        // Even places show the left eagle and odd places the right one: left, right, left for X2,
        // X3, X4.
        EXPECT_EQ(line->leftEagle->activeSelf(), i % 2 == 0);
        EXPECT_EQ(line->rightEagle->activeSelf(), i % 2 == 1);
    }
    EXPECT_EQ(lines[0]->woodBonus, 50) << "the label says nothing about the bonus";
}

TEST_F(Bonus, ReachingALineBringsFiftyFakeLogsAndPullsTheCameraBack) {
    Ready(1);
    // Any clearly non-zero value would do; it makes the reset visible. The check allows up to 0.1
    // because the timer may run on after the reset.
    gm->stuckTimer = 2.5f;
    const float target = gm->targetEndZCam;
    RaisePlatformTo(2.0f);
    ASSERT_TRUE(lines[0]->isActive);
    EXPECT_LT(gm->stuckTimer, 0.1f) << "reset at the line";
    EXPECT_EQ(gm->targetEndZCam, target - 5.0f);
    EXPECT_EQ(Values("haptic", "kind"), std::vector<std::string>{"light"});
    const int early = CountFakeLogs();
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 10) << "one after another, not all at once";
    Seconds(2);
    EXPECT_EQ(CountFakeLogs(), 50);
    // Stopping at 50 would not reveal a 51st log, so one more second passes before the exact count
    // is checked.
    ASSERT_TRUE(RunUntil([&] { return tower->woodPieceIndex >= 50; }, 10.0));
    Seconds(1);
    EXPECT_EQ(tower->woodPieceIndex, 50) << "fake logs bring no more logs";
}

TEST_F(Bonus, TheDrawnLineRetractsTowardsItsOrigin) {
    Ready(1);
    LineRenderer* drawn = lines[0]->GetComponent<LineRenderer>();
    RaisePlatformTo(2.0f);
    ASSERT_TRUE(lines[0]->isActive);
    Vector3 p = drawn->GetPosition(1);
    for (int i = 0; i < 20; ++i) {
        Steps(1);
        // Each step removes a fixed share of what is left, so the end slows as it nears zero. The
        // expected value starts from the position just read, which keeps rounding errors from
        // adding up over the 20 steps.
        EXPECT_NEAR(drawn->GetPosition(1).x, p.x * (1.0f - 2.0f * kStep), 1e-5f);
        p = drawn->GetPosition(1);
    }
    EXPECT_EQ(drawn->GetPosition(0), Vector3(-2, 0, 0));
    EXPECT_EQ(drawn->positionCount(), 2);
}

TEST_F(Bonus, AReachedLineIgnoresTheSensorComingBack) {
    Ready(1);
    RaisePlatformTo(2.0f);
    Seconds(2);
    // Read after the first reach, so that camera move is already included and a second one would
    // show as a difference.
    const float target = gm->targetEndZCam;
    RaisePlatformTo(0.0f);
    RaisePlatformTo(2.0f);
    Seconds(1);
    EXPECT_EQ(gm->targetEndZCam, target);
    EXPECT_EQ(CountFakeLogs(), 50);
    EXPECT_EQ(Events("bonus_line").size(), 1u);
}

TEST_F(Bonus, TwoLinesInQuickSuccessionRunTwoBatchesAtOnce) {
    Ready(2);
    const float target = gm->targetEndZCam;
    RaisePlatformTo(2.0f);
    // The second line is reached while the first batch is still being made, so two routines
    // overlap: 2 x 50 logs and 2 x 5 of camera distance.
    RaisePlatformTo(4.0f);
    EXPECT_TRUE(lines[0]->isActive && lines[1]->isActive);
    EXPECT_EQ(tower->RunningCoroutines("AddBonusWoodRoutine"), 2);
    EXPECT_EQ(gm->targetEndZCam, target - 10.0f);
    Seconds(2);
    EXPECT_EQ(CountFakeLogs(), 100);
}

TEST_F(Bonus, OnlyTheSensorReachesALine) {
    Ready(1);
    // Placed at the height of the first line, so only what the object is can keep the line
    // inactive.
    GameObject* other = Make("Crate", towerGround->position() + Vector3(0, 2, 0));
    other->AddComponent<Rigidbody>()->setIsKinematic(true);
    other->AddComponent<BoxCollider>()->setSize({1, 0.2f, 1});
    Steps(3);
    EXPECT_FALSE(lines[0]->isActive);
}

// A platform that rises by several logs between two physics steps can carry the sensor clean past
// a line's trigger: the next log the tower takes finds the line below the platform and reaches it.
TEST_F(Bonus, ALineThePlatformJumpedPastIsReachedWithTheNextLog) {
    Ready(2);
    RaisePlatformTo(3.0f);  // past the first line (2.0), short of the second (4.0), beside neither
    EXPECT_FALSE(lines[0]->isActive) << "the sensor never touched it";
    DropLog({0, -7, 30});
    ASSERT_TRUE(RunUntil([&] { return tower->woodPieceIndex >= 1; }, 5.0));
    EXPECT_TRUE(lines[0]->isActive);
    EXPECT_FALSE(lines[1]->isActive) << "the line above the platform waits";
    EXPECT_EQ(Values("bonus_line", "label"), std::vector<std::string>{"X2"});
}

// The truck spent and the field empty while a line's batch is still being made: the win waits
// for the batch, whose logs are the player's score.
TEST_F(Bonus, TheWinWaitsForABonusBatchStillBeingMade) {
    Ready(1);
    pm->currentWoodPieces = 0;
    RaisePlatformTo(2.0f);
    ASSERT_TRUE(lines[0]->isActive);
    ASSERT_TRUE(tower->IsMakingBonusWood());
    gm->CheckThirdPhaseFinished();
    EXPECT_EQ(gm->gameState, GameState::InGame);
    ASSERT_TRUE(RunUntil([&] { return gm->gameState == GameState::Win; }, 5.0));
    EXPECT_FALSE(tower->IsMakingBonusWood());
    EXPECT_EQ(tower->woodPieceIndex, 50) << "won with the batch's last log";
}
