// The final tower on real physics: logs dropped into it take the ring's slots, raise the platform,
// score, make fake logs, beat the best score once, and are ignored once the level is over.
#include <gtest/gtest.h>

#include "tests/game/LevelFixture.h"

class Tower : public LevelTest {
protected:
    // A level in phase three with the tower switched on; the truck still holds logs, so no log
    // arriving ends the level.
    void Ready(LevelOptions o = {}) {
        BuildLevel(o);
        Steps(1);
        gm->gameState = GameState::InGame;
        gm->phase = GamePhase::Third;
        tower->SwitchOnCollider();
    }
    // Drops a log above the tower and waits until the tower has taken `count` logs in all.
    void DropAndWait(int count) {
        DropLog({0, -7, 30});
        ASSERT_TRUE(RunUntil([&] { return tower->woodPieceIndex >= count; }, 5.0)) << "log " << count;
    }
    int Confetti() const { return static_cast<int>(GameObject::FindGameObjectsWithTag("Confetti").size()); }
};

TEST_F(Tower, NineLogsFillARingOfEightAndStartTheNextOneRingUp) {
    LevelOptions o;
    o.fakeLogs = false;
    Ready(o);
    std::vector<Vector3> slots;
    for (auto& s : tower->woodPiecesRefrence) slots.push_back(s->position());
    ASSERT_EQ(slots.size(), 8u);
    for (auto& s : tower->woodPiecesRefrence)
        EXPECT_FALSE(s->gameObject()->GetComponent<MeshRenderer>()->enabled()) << "markers are not drawn";

    for (int n = 1; n <= 9; ++n) {
        DropAndWait(n);
        EXPECT_NEAR(towerGround->localPosition().y, 0.125f * n, 1e-5f);
        EXPECT_EQ(Confetti(), n >= 8 ? 1 : 0) << "after log " << n;
    }
    ASSERT_EQ(tower->woodPieces.size(), 9u);
    EXPECT_EQ(tower->woodPieces[0]->positionDestination, slots[0]);
    EXPECT_EQ(tower->woodPieces[7]->positionDestination, slots[7]);
    EXPECT_EQ(tower->woodPieces[8]->positionDestination, slots[0] + Vector3(0, 1, 0));
    EXPECT_EQ(tower->woodPieces[0]->speed, 50.0f);
    EXPECT_TRUE(tower->woodPieces[0]->isBuilding);
    EXPECT_EQ(tower->woodPieces[0]->GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(tower->heightCounter, 1);
    EXPECT_EQ(tower->ringCounterIndex, 1);
    EXPECT_EQ(Values("caught", "count").back(), "9");
    EXPECT_EQ(gm->stuckTimer, 0.0f) << "progress";
}

TEST_F(Tower, TheSkyDriftsFromItsStartColourTowardsItsEndColour) {
    LevelOptions o;
    o.fakeLogs = false;
    Ready(o);
    EXPECT_EQ(sky->GetColor("_Color1"), Color(0, 0, 1, 1));
    EXPECT_EQ(sky->GetColor("_Color2"), Color(0, 0, 1, 1));
    DropAndWait(1);
    const Color once = Color::Lerp(Color(0, 0, 1, 1), Color(1, 0, 0, 1), 0.015f * kStep);
    EXPECT_EQ(sky->GetColor("_Color1"), once);
    EXPECT_EQ(sky->GetColor("_Color2"), once);
}

struct ScoreCase {
    float groundBefore;
    int score;
};

TEST_F(Tower, TheScoreIsTenTimesThePlatformHeightPlusAFifthRounded) {
    const ScoreCase cases[] = {{-0.125f, 2}, {0.875f, 12}, {0.0f, 3}, {2.375f, 27}};
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.groundBefore);
        ResetEngine();
        LevelOptions o;
        o.fakeLogs = false;
        o.towerGroundY = c.groundBefore;
        Ready(o);
        DropAndWait(1);
        EXPECT_EQ(tower->score, c.score);
    }
}

TEST_F(Tower, ThePassingOfTheBestScorePlaysItsEffectOnce) {
    LevelOptions o;
    o.fakeLogs = false;
    o.towerGroundY = 2.675f;  // the first log scores 30
    Ready(o);
    data->playerDataInstance.bestScore = 30;
    DropAndWait(1);
    EXPECT_EQ(tower->score, 30);
    EXPECT_FALSE(tower->updatebestScore) << "equal is not better";
    DropAndWait(2);
    EXPECT_EQ(tower->score, 31);
    EXPECT_TRUE(tower->updatebestScore);
    EXPECT_EQ(data->playerDataInstance.bestScore, 31);
    DropAndWait(3);
    DropAndWait(4);
    EXPECT_GT(tower->score, 32);
    EXPECT_EQ(data->playerDataInstance.bestScore, tower->score);
    EXPECT_EQ(Events("best_score").size(), 1u);
    EXPECT_TRUE(Events("save").empty()) << "the record reaches the file with the win";
}

TEST_F(Tower, EveryRealLogBringsOneFakeLogAndFakeLogsBringNone) {
    Ready();
    for (int n = 1; n <= 3; ++n) {
        DropLog({0, -7, 30});
        Seconds(0.4);  // apart, so they do not knock each other off course
    }
    ASSERT_TRUE(RunUntil([&] { return tower->woodPieceIndex >= 6; }, 5.0));
    Seconds(3);
    EXPECT_EQ(tower->woodPieceIndex, 6) << "3 dropped logs put 6 into the tower";
    int fakes = 0;
    for (auto& log : tower->woodPieces) fakes += log->isReal ? 0 : 1;
    EXPECT_EQ(fakes, 3);
    EXPECT_EQ(CountFakeLogs(), 3);
}

TEST_F(Tower, TheLogThatEmptiesTheFieldWinsAndLaterLogsAreLeftAlone) {
    Ready();
    pm->currentWoodPieces = 0;  // the truck is empty and nothing else is in flight
    DropAndWait(1);
    EXPECT_EQ(gm->gameState, GameState::Win);
    ASSERT_EQ(CountFakeLogs(), 1) << "its fake log is on its way";
    Seconds(2);
    EXPECT_EQ(tower->woodPieceIndex, 1) << "the fake log arrived after the win";
    EXPECT_EQ(Events("analytics").back()["score"], static_cast<double>(tower->score));
}

TEST_F(Tower, LogsPassTheTowerUntilPhaseThreeSwitchesItOn) {
    LevelOptions o;
    o.fakeLogs = false;
    BuildLevel(o);
    Steps(1);
    gm->gameState = GameState::InGame;
    WoodPiece* log = DropLog({0, -7, 30});
    Seconds(1.5);
    EXPECT_EQ(tower->woodPieceIndex, 0);
    EXPECT_FALSE(log->isBuilding);
    EXPECT_LT(log->transform()->position().y, -11.0f) << "it fell through";
}

// A log already burning or dissolving (a hidden item took it just before the tower opened over
// it) is spent: the tower leaves it to shrink away instead of giving it a place in the ring.
TEST_F(Tower, ABurningOrDissolvingLogIsNotTaken) {
    Ready();
    WoodPiece* log = DropLog({0, -7, 30});
    log->MakeBuildEffect();
    log->GetComponent<Rigidbody>()->setIsKinematic(false);  // let it fall into the tower regardless
    log->GetComponent<Rigidbody>()->setUseGravity(true);
    Seconds(1.0);
    EXPECT_EQ(tower->woodPieceIndex, 0);
    EXPECT_FALSE(log->isBuilding);
    DropAndWait(1);  // a sound log is taken as ever
}
