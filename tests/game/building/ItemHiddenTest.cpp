// The hidden item on real physics: logs dropped into its trigger dissolve, the hidden object rises
// a step each, and the log that completes it wins the level at once.
#include <gtest/gtest.h>

#include <string>

#include "game/building/ItemHidden.h"
#include "tests/game/LevelFixture.h"

class HiddenItem : public LevelTest {
protected:
    ItemHidden* hidden = nullptr;
    Transform* treasure = nullptr;

    // A level in phase two whose item area holds a hidden item instead of an item.
    void Ready(int maxSteps, float maxY, GamePhase phase = GamePhase::Second) {
        LevelOptions o;
        o.withItem = false;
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

TEST_F(HiddenItem, ItWinsInAnyPhaseButNotTwice) {
    for (GamePhase phase : {GamePhase::First, GamePhase::Second, GamePhase::Third}) {
        SCOPED_TRACE(static_cast<int>(phase));
        Engine::Get().ResetForTests();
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
