// The item builder on real physics: logs dropped into its trigger take its reference points in
// order; the last one completes it; running out of logs first loses.
#include <gtest/gtest.h>

#include "tests/game/LevelFixture.h"

// Ready builds a level whose item needs the given number of logs and puts the game straight into
// phase two, so a test can feed the item by hand. DropAndWait drops one log above the trigger and
// runs the game until the item has counted it, which ties the checks after it to the arrival.
class ItemBuild : public LevelTest {
protected:
    // A level in phase two; the truck still holds logs unless a test empties it.
    void Ready(int points) {
        LevelOptions o;
        o.itemPoints = points;
        BuildLevel(o);
        Steps(1);
        // State and phase are assigned after the step because set-up itself puts the game in
        // MainMenu.
        gm->gameState = GameState::InGame;
        gm->phase = GamePhase::Second;
    }
    void DropAndWait(int placed) {
        DropLog({0, 2.5f, 30});
        // A log that is not counted in time fails here, but the ASSERT leaves only this helper and
        // the calling test carries on.
        ASSERT_TRUE(RunUntil([&] { return item->lastBallBulitIndex >= placed; }, 5.0)) << "log " << placed;
    }
    Transform* Point(int i) const { return item->logsParent->GetChild(i); }
};

TEST_F(ItemBuild, SetUpHidesTheMarkersAndTheFinishedModel) {
    Ready(3);
    ASSERT_EQ(item->logsRefrence.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(item->logsRefrence[i].get(), Point(i));
        EXPECT_FALSE(Point(i)->gameObject()->activeSelf());
    }
    EXPECT_EQ(gm->levelItem.get(), item);
    EXPECT_EQ(item->lastBallBulitIndex, 0);
    EXPECT_FALSE(item->realModel->activeSelf());
    EXPECT_TRUE(item->transparentModel->activeSelf());
}

TEST_F(ItemBuild, EachLogFliesToTheNextReferencePoint) {
    Ready(3);
    // The marker gets a turn and a size that are not the defaults, so the log's targets match only
    // if they were read from the marker.
    Point(0)->setRotation(Quaternion::Euler(0, 90, 0));
    Point(0)->setLocalScale({2, 2, 2});
    DropAndWait(1);
    WoodPiece* log = item->logs[0]->GetComponent<WoodPiece>();
    EXPECT_TRUE(log->isBuilding);
    EXPECT_EQ(log->positionDestination, Point(0)->position());
    EXPECT_EQ(log->rotationDestination, Point(0)->rotation());
    EXPECT_EQ(log->scaleDestination, Vector3(2, 2, 2));
    EXPECT_TRUE(log->GetComponent<Rigidbody>()->isKinematic());
    EXPECT_FALSE(log->GetComponent<CapsuleCollider>()->enabled());
    DropAndWait(2);
    EXPECT_EQ(item->logs[1]->GetComponent<WoodPiece>()->positionDestination, Point(1)->position());
    EXPECT_EQ(gm->gameState, GameState::InGame) << "the truck still holds logs";
    EXPECT_EQ(gm->phase, GamePhase::Second);
    EXPECT_EQ(Values("haptic", "kind"), (std::vector<std::string>{"light", "light"}));
    EXPECT_EQ(Values("caught", "count"), (std::vector<std::string>{"1", "2"}));
}

TEST_F(ItemBuild, TheLastReferencePointCompletesTheItemInTheSameArrival) {
    Ready(3);
    auto* confetti = Make("Confetti", {0, 0, 30})->AddComponent<ParticleSystem>();
    // Otherwise the effect could play by itself, and the isPlaying check below would prove nothing
    // about completion.
    confetti->playOnAwake = false;
    item->confittiEffect.push_back(confetti);
    Steps(1);
    DropAndWait(1);
    DropAndWait(2);
    // Starts well above zero, so that a value below 0.1 afterwards shows that completion reset the
    // timer.
    gm->stuckTimer = 2.0f;
    DropAndWait(3);
    EXPECT_TRUE(item->isComplete);
    EXPECT_EQ(FrameOf("phase", "Third"), Events("caught").back()["frame"]);
    EXPECT_EQ(gm->phase, GamePhase::Third);
    EXPECT_EQ(gm->gameState, GameState::InGame);
    EXPECT_TRUE(confetti->isPlaying());
    EXPECT_TRUE(item->realModel->activeSelf());
    EXPECT_FALSE(item->transparentModel->activeSelf());
    EXPECT_LT(gm->stuckTimer, 0.1f);

    // A finished item takes no more logs.
    WoodPiece* late = DropLog({0, 2.5f, 30});
    Seconds(1);
    EXPECT_FALSE(late->isBuilding);
    EXPECT_EQ(item->logs.size(), 3u);
}

TEST_F(ItemBuild, CollidersWithoutALogAndTakenLogsAreIgnored) {
    Ready(3);
    GameObject* crate = Make("Crate", {0, 2.5f, 30});
    crate->AddComponent<Rigidbody>();
    crate->AddComponent<BoxCollider>()->setSize({0.3f, 0.3f, 0.3f});
    WoodPiece* taken = DropLog({1, 2.5f, 30});
    // Marked as taken before it reaches the trigger, so the item must skip it although it is a
    // log.
    taken->isBuilding = true;
    Seconds(1.5);
    EXPECT_LT(crate->transform()->position().y, -1.0f) << "it passed through";
    EXPECT_EQ(item->lastBallBulitIndex, 0);
    EXPECT_TRUE(item->logs.empty());
    EXPECT_TRUE(Events("caught").empty());
    EXPECT_TRUE(Events("haptic").empty());
}

TEST_F(ItemBuild, TheTrucksLastLogShortOfTheItemLosesInTheSameArrival) {
    Ready(3);
    // With the truck empty, the first arrival leaves the item at 1 of 3 with nothing to finish it,
    // so the level is lost on that frame.
    pm->currentWoodPieces = 0;
    DropAndWait(1);
    EXPECT_EQ(gm->gameState, GameState::Lose);
    EXPECT_EQ(FrameOf("state", "Lose"), Events("caught").back()["frame"]);
    EXPECT_FALSE(item->isComplete);
}

TEST_F(ItemBuild, CompletionLetsHalfTheLogsFallAndRemovesAll) {
    Ready(5);
    for (int n = 1; n <= 4; ++n) DropAndWait(n);
    DropLog({0, 2.5f, 30});
    ASSERT_TRUE(RunUntil([&] { return item->isComplete; }, 5.0));
    ASSERT_EQ(item->logs.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        GameObject* g = item->logs[i]->gameObject();
        auto* body = g->GetComponent<Rigidbody>();
        // Even indexes fall and odd ones stay frozen: of five logs, 0, 2 and 4 get gravity and
        // their colliders back, while 1 and 3 stay kinematic with the collider off.
        EXPECT_EQ(body->isKinematic(), i % 2 == 1);
        EXPECT_EQ(body->useGravity(), i % 2 == 0);
        EXPECT_EQ(g->GetComponent<CapsuleCollider>()->enabled(), i % 2 == 0);
    }
    Steps(1);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(item->logs[i]) << "none goes before 0.1 s";
    // The checks fall about 0.55 s, 1.85 s and 3.15 s after completion: the odd logs are gone by
    // the first, the even ones still exist at the second and are gone by the third.
    Seconds(0.55);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<bool>(item->logs[i]), i % 2 == 0) << i;
    Seconds(1.3);
    for (int i = 0; i < 5; i += 2) EXPECT_TRUE(item->logs[i]) << "the falling ones stay 2 s at least";
    Seconds(1.3);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(item->logs[i]) << i;
}
