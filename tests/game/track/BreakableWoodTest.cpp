// Breakable walls: the count of logs inside the volume rising and falling with enters and exits,
// the animator's "amount" following it, the break, and rolling logs held back until then.
#include "tests/game/track/TrackFixture.h"

// Checks walls in two ways. Held logs are placed by hand, which makes each enter and exit exact,
// while rolling logs on a slope show that the plank really blocks and then releases them. In both
// cases the wall counts the logs inside at that moment, and the animator's amount is that count
// divided by the number needed.
class BreakableWoodTest : public TrackTest {
protected:
    // Logs carried by hand: kinematic bodies go exactly where they are put.
    WoodPiece* Held(Vector3 at) {
        WoodPiece* w = Log(at);
        Body(w)->setIsKinematic(true);
        return w;
    }
};

TEST_F(BreakableWoodTest, AWallOfThreeFollowsTheLogsInsideAndBreaksOnTheEntryThatMakesThree) {
    NoGravity();
    Wall w = MakeWall("Wall", {0, 0, 5}, 3);
    Frames(1);
    EXPECT_EQ(w.wall->numberTobreakText->text, "3");
    EXPECT_FLOAT_EQ(w.anim->GetFloat("amount"), 0.0f);

    WoodPiece* logs4[4];
    for (int i = 0; i < 4; ++i) logs4[i] = Held({-1.2f + 0.8f * i, 0.5f, 0});
    // Inside the volume but short of the wall at z = 5. Each log keeps its own x lane, so the four
    // never overlap.
    const Vector3 inside(0, 0.5f, 4.2f);
    struct Move {
        int log;
        bool enter;
        int count;
        float amount;
    };
    // Log 0 leaves again, so the wall breaks on the fourth entry and not the third: the counts run
    // 1, 2, 1, 2, 3. A wall that added up entries would already break when log 2 comes in.
    const Move moves[] = {{0, true, 1, 1 / 3.0f}, {1, true, 2, 2 / 3.0f}, {0, false, 1, 1 / 3.0f},
                          {2, true, 2, 2 / 3.0f}, {3, true, 3, 1.0f}};
    for (const Move& m : moves) {
        SCOPED_TRACE("log " + std::to_string(m.log) + (m.enter ? " enters" : " leaves"));
        // Checked before each move, so a break ahead of the last entry fails here.
        ASSERT_TRUE(w.wall->isActive);
        WoodPiece* log = logs4[m.log];
        log->transform()->setPosition(m.enter ? inside + Vector3(-1.2f + 0.8f * m.log, 0, 0)
                                              : Vector3(-1.2f + 0.8f * m.log, 0.5f, 0));
        Frames(3);
        EXPECT_EQ(w.wall->currentWoodNumber, m.count);
        // The number and the list of logs must stay in step.
        EXPECT_EQ(static_cast<int>(w.wall->currentWood.size()), m.count);
        EXPECT_FLOAT_EQ(w.anim->GetFloat("amount"), m.amount);
    }

    EXPECT_FALSE(w.wall->isActive);
    EXPECT_FALSE(w.volume->enabled());
    EXPECT_FALSE(w.plank->enabled());
    EXPECT_FALSE(w.post->enabled());
    EXPECT_TRUE(w.splinters->activeSelf());
    EXPECT_EQ(w.anim->currentStateName(), "Broken");
    EXPECT_EQ(CountEvents("wall_broken"), 1);
    Step(0.55);
    EXPECT_LT(w.sign->localScale().magnitude(), 1e-3f) << "the number shrinks away";
    // The shrinking is applied to the sign object; the text's own scale stays at one.
    EXPECT_EQ(w.wall->numberTobreakText->transform()->localScale(), Vector3::one());
}

TEST_F(BreakableWoodTest, TheSameLogReportedTwiceWithoutLeavingCountsOnce) {
    NoGravity();
    Wall w = MakeWall("Wall", {0, 0, 5}, 3);
    auto* probe = w.wall->gameObject()->AddComponent<TriggerProbe>();
    Frames(1);
    WoodPiece* log = Held({0, 0.5f, 4.2f});
    Frames(3);
    ASSERT_EQ(w.wall->currentWoodNumber, 1);
    // A collider switched off inside the volume reports no exit; switched on again it enters anew.
    log->myCollider->setEnabled(false);
    Frames(3);
    log->myCollider->setEnabled(true);
    Frames(3);
    // The probe proves that the volume did report a second enter without an exit. The count of 1
    // therefore comes from the wall recognising a log it already holds.
    EXPECT_EQ(probe->enters, 2);
    EXPECT_EQ(probe->exits, 0);
    EXPECT_EQ(w.wall->currentWoodNumber, 1);
    EXPECT_FLOAT_EQ(w.anim->GetFloat("amount"), 1 / 3.0f);
}

TEST_F(BreakableWoodTest, AWallHoldsRollingLogsBackUntilEnoughPressIntoItThenLetsThemThrough) {
    Slope();
    // The slope has dropped by 5 * kSlope at z = 5, so the wall is lowered to stand on it.
    Wall w = MakeWall("Wall", {0, -5 * kSlope, 5}, 3);
    Frames(1);
    std::vector<WoodPiece*> rolled;
    for (int i = 0; i < 2; ++i) {
        rolled.push_back(Log({-0.8f + 1.6f * i, 0.2f, 0}, {0, 0, 1}));
        Step(1.5);
    }
    // By now the first log has had 4.5 s and the second 3 s to reach the plank, so being short of
    // z = 5 means they were stopped.
    Step(1.5);
    for (WoodPiece* log : rolled) EXPECT_LT(log->transform()->position().z, 5.0f) << "held back by the plank";
    EXPECT_EQ(w.wall->currentWoodNumber, 2);
    EXPECT_TRUE(w.wall->isActive);

    rolled.push_back(Log({0, 0.2f, 0}, {0, 0, 1}));
    ASSERT_TRUE(Until([&] { return !w.wall->isActive; }, 3));
    // Nothing holds the logs now: the last one rolls on through where the plank stood.
    EXPECT_TRUE(Until([&] { return rolled.back()->transform()->position().z > 7.0f; }, 4));
}

TEST_F(BreakableWoodTest, AWallWithoutANumberNeverBreaksAndItsAnimationStaysAtRest) {
    NoGravity();
    // With 0 needed there is no ratio to show, so amount has to stay 0. The log goes in and out
    // again to exercise both the enter and the exit.
    Wall w = MakeWall("Wall", {0, 0, 5}, 0);
    Frames(1);
    WoodPiece* log = Held({0, 0.5f, 4.2f});
    Frames(3);
    log->transform()->setPosition({0, 0.5f, 0});
    Frames(3);
    EXPECT_TRUE(w.wall->isActive);
    EXPECT_EQ(w.wall->currentWoodNumber, 0);
    EXPECT_FLOAT_EQ(w.anim->GetFloat("amount"), 0.0f);
}
