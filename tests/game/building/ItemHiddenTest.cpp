// The hidden item on real physics: logs dropped into its trigger dissolve, the hidden object rises
// a step each. The log that completes it wins the level at once, except where the hidden item is
// the level's item in phase two: then the logs left go up the tower with the treasure on top.
#include <gtest/gtest.h>

#include <string>

#include "game/building/ItemHidden.h"
#include "tests/game/LevelFixture.h"

class HiddenItem : public LevelTest {
protected:
    ItemHidden* hidden = nullptr;
    Transform* treasure = nullptr;

    // A level in phase two whose item area holds a hidden item instead of an item.
    void Ready(int maxSteps, float maxY, GamePhase phase = GamePhase::Second, bool withTower = false) {
        LevelOptions o;
        o.withItem = false;
        o.withTower = withTower;
        BuildLevel(o);
        // As in the level scenes: a dissolving log (back on the fresh-log layer) is in nobody's way.
        SceneSettings& s = Engine::Get().activeScene()->settings;
        s.SetLayersCollide(WoodPiece::kFreshLayer, WoodPiece::kFreshLayer, false);
        s.SetLayersCollide(WoodPiece::kFreshLayer, WoodPiece::kSettledLayer, false);
        GameObject* g = Make("Hidden", {0, 0, 30});
        TriggerBox(g, {4, 2, 4});
        hidden = g->AddComponent<ItemHidden>();
        hidden->maxSteps = maxSteps;
        hidden->maxY = maxY;
        hidden->currentStep = 3;  // whatever the scene says, it counts from 0
        treasure = Make("Treasure", {0.5f, -2.0f, 30.25f}, g->transform())->transform();
        hidden->invisableObject = treasure;
        Steps(1);
        gm->gameState = GameState::InGame;
        gm->phase = phase;
    }
    // Drops a log into the hidden item and waits until it has had time to fall through.
    WoodPiece* Drop() {
        WoodPiece* log = DropLog({0, 2.5f, 30});
        Seconds(0.8);
        return log;
    }
};

TEST_F(HiddenItem, EachLogRaisesTheHiddenObjectAStepAndTheLastOneWinsAtOnce) {
    Ready(4, 2.0f);
    EXPECT_EQ(hidden->currentStep, 0);
    const float heights[] = {0.5f, 1.0f, 1.5f, 2.0f};
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        WoodPiece* log = Drop();
        EXPECT_TRUE(log->isFired) << "the log dissolves with its building effect";
        EXPECT_EQ(hidden->currentStep, n);
        EXPECT_FLOAT_EQ(treasure->localPosition().y, heights[n - 1]);
        EXPECT_FLOAT_EQ(treasure->localPosition().x, 0.5f) << "only its height changes";
        EXPECT_FLOAT_EQ(treasure->localPosition().z, 0.25f);
        EXPECT_EQ(hidden->isComplete, n == 4);
        EXPECT_EQ(gm->gameState, n == 4 ? GameState::Win : GameState::InGame);
    }
    EXPECT_EQ(FrameOf("state", "Win"), Events("hidden_item").back()["frame"]) << "won on the fourth log's entry";
    EXPECT_EQ(Values("hidden_item", "step"), (std::vector<std::string>{"1", "2", "3", "4"}));

    // A fifth log passes through untouched.
    WoodPiece* fifth = Drop();
    EXPECT_FALSE(fifth->isFired);
    EXPECT_EQ(hidden->currentStep, 4);
    EXPECT_FLOAT_EQ(treasure->localPosition().y, 2.0f);
    EXPECT_LT(fifth->transform()->position().y, 0.0f) << "it fell on through";
    EXPECT_EQ(Events("hidden_item").size(), 4u);
}

TEST_F(HiddenItem, BurningLogsAndThingsThatAreNotLogsDoNotCount) {
    Ready(2, 1.0f);
    WoodPiece* burning = DropLog({0, 2.5f, 30});
    burning->GetFire();
    burning->GetComponent<Rigidbody>()->setIsKinematic(false);  // let it fall while it burns
    burning->GetComponent<Rigidbody>()->setUseGravity(true);
    GameObject* crate = Make("Crate", {1, 2.5f, 30});
    crate->AddComponent<Rigidbody>();
    crate->AddComponent<BoxCollider>()->setSize({0.3f, 0.3f, 0.3f});
    Seconds(0.8);
    EXPECT_LT(crate->transform()->position().y, 0.0f) << "the crate went through the trigger";
    EXPECT_EQ(hidden->currentStep, 0);
    EXPECT_FLOAT_EQ(treasure->localPosition().y, -2.0f) << "nothing rose";
    EXPECT_EQ(gm->gameState, GameState::InGame);

    Drop();
    EXPECT_EQ(hidden->currentStep, 1);
    EXPECT_FLOAT_EQ(treasure->localPosition().y, 0.5f);
}

TEST_F(HiddenItem, ItWinsInAnyPhaseButNotTwiceWhereThereIsNoTowerToGoOnTo) {
    for (GamePhase phase : {GamePhase::First, GamePhase::Second, GamePhase::Third}) {
        SCOPED_TRACE(static_cast<int>(phase));
        ResetEngine();
        events.clear();
        Ready(1, 1.0f, phase);
        Drop();
        EXPECT_EQ(gm->gameState, GameState::Win);
        EXPECT_EQ(gm->phase, phase) << "the phase is left as it was";
        hidden->UpdateItemProgression();  // a step past the end: counted, but the level is won already
        EXPECT_EQ(Values("state"), (std::vector<std::string>{"MainMenu", "Win"}));
        EXPECT_EQ(Values("analytics", "report"), (std::vector<std::string>{"level_finished"}));
    }
}

// As the level's item in phase two, with a tower to go on to: phase three begins with the last
// log, the treasure rides up on the platform, and the win waits until it has been in view.
TEST_F(HiddenItem, CompletedInPhaseTwoItSendsTheLogsLeftUpTheTowerWithTheTreasureOnTop) {
    Ready(2, 1.0f, GamePhase::Second, /*withTower=*/true);
    ASSERT_EQ(gm->hiddenItem.get(), hidden) << "the level's item area";
    EXPECT_EQ(gm->LogsNeeded(), 2);
    pm->currentWoodPieces = 0;  // truck two is spent: nothing is left to shoot
    Drop();
    EXPECT_EQ(gm->phase, GamePhase::Second);
    Drop();
    EXPECT_TRUE(hidden->isComplete);
    EXPECT_EQ(gm->phase, GamePhase::Third);
    EXPECT_EQ(Events("phase").back()["frame"], Events("hidden_item").back()["frame"]) << "with the last log";
    EXPECT_EQ(treasure->parent(), towerGround) << "it rides on the tower's platform";
    EXPECT_NEAR(treasure->position().y, 1.0f, 1e-4f) << "fully out, where its last step left it";
    EXPECT_EQ(Values("screen", "name").back(), "PreWin");

    // Nothing is left to shoot, but the treasure stays in view before the win covers it.
    const double done = Events("hidden_item").back()["t"].get<double>();
    ASSERT_TRUE(RunUntil([&] { return gm->gameState == GameState::Win; }, 5.0));
    const double won = Events("state").back()["t"].get<double>();
    EXPECT_GE(won - done, GameManager::kTreasureShowSeconds - 1e-3);
    EXPECT_LT(won - done, GameManager::kTreasureShowSeconds + 0.1);
    EXPECT_EQ(Values("state"), (std::vector<std::string>{"MainMenu", "Win"}));
    EXPECT_EQ(Values("analytics", "report"), (std::vector<std::string>{"level_finished"}));
}

// Where the hidden item only crowns a built item, the item is the level's: the hidden item is not
// counted as the logs needed, and it still wins at once.
TEST_F(HiddenItem, ACrownOnABuiltItemIsNotTheLevelsItem) {
    LevelOptions o;
    o.itemPoints = 4;
    BuildLevel(o);
    GameObject* g = Make("Flag", {0, 0, 60});
    hidden = g->AddComponent<ItemHidden>();
    hidden->maxSteps = 1;
    Steps(1);
    EXPECT_FALSE(gm->hiddenItem);
    EXPECT_EQ(gm->LogsNeeded(), 4);
    gm->gameState = GameState::InGame;
    gm->phase = GamePhase::Second;
    hidden->UpdateItemProgression();
    EXPECT_EQ(gm->gameState, GameState::Win);
    EXPECT_EQ(gm->phase, GamePhase::Second);
}
