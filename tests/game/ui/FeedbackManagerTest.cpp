// The answers to the player's moves: a gate's pops gather into one growing count, pops recycle
// oldest first and fade away, effects burst where the event is, and none of it draws from the
// game's shared random stream, so play is the same with or without the answers.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/TextLabel.h"
#include "game/ui/FeedbackManager.h"
#include "tests/support/EngineTest.h"

namespace {

class FeedbackManagerTest : public EngineTest {
protected:
    FeedbackManager* answers = nullptr;
    std::vector<TextLabel*> labels;
    ParticleSystem* puff = nullptr;

    // As a level scene has it: every field set before anything wakes.
    void Build(int pops = 3) {
        Engine::AwakeBatch batch;
        GameObject* root = GameObject::Create("Answers");
        for (int k = 0; k < pops; ++k) {
            labels.push_back(GameObject::Create("Pop" + std::to_string(k), root->transform())->AddComponent<TextLabel>());
        }
        puff = GameObject::Create("Puff", root->transform())->AddComponent<ParticleSystem>();
        puff->playOnAwake = false;
        puff->looping = false;
        puff->rateOverTime = 0;
        puff->startLifetime = 0.5f;
        puff->startSpeed = 0.0f;
        puff->shapeRadius = 0.2f;
        puff->simulationSpace = ParticleSimulationSpace::World;
        puff->useAutoRandomSeed = false;
        puff->randomSeed = 2;
        answers = root->AddComponent<FeedbackManager>();
        for (TextLabel* l : labels) answers->popLabels.push_back(l);
        answers->puff = puff;
    }
    static uint64_t Gate(int k) { return 100 + k; }
};

TEST_F(FeedbackManagerTest, AGatesCutsGatherIntoOneGrowingPopAndAnotherGateGetsItsOwn) {
    Build();
    answers->GateCut({0, 0, 5}, Gate(1), 4);
    Step(0.1);
    answers->GateCut({0, 0, 5}, Gate(1), 4);
    answers->GateCut({0, 0, 5}, Gate(1), 2);
    EXPECT_EQ(answers->livePops(), 1);
    EXPECT_EQ(labels[0]->text, "+10");
    answers->GateCut({2, 0, 9}, Gate(2), 1);
    EXPECT_EQ(answers->livePops(), 2);
    EXPECT_EQ(labels[1]->text, "+1");
    // Once its pop has had its moment, the same gate starts a fresh one.
    Step(FeedbackManager::kGatherTime + 0.05);
    answers->GateCut({0, 0, 5}, Gate(1), 4);
    EXPECT_EQ(answers->livePops(), 3);
    EXPECT_EQ(labels[2]->text, "+4");
    EXPECT_EQ(labels[0]->text, "+10") << "the first pop runs out its life untouched";
}

TEST_F(FeedbackManagerTest, PopsRiseFadeAndHideAndTheOldestGivesWayWhenAllShow) {
    Build(2);
    answers->BonusLineReached({0, 3, 0}, "X2");
    Step(0.1);
    answers->BonusLineReached({0, 6, 0}, "X3");
    answers->BonusLineReached({0, 9, 0}, "X4");
    EXPECT_EQ(answers->livePops(), 2);
    EXPECT_EQ(labels[0]->text, "X4") << "the oldest pop was taken for the newest event";
    EXPECT_EQ(labels[1]->text, "X3");
    const float y0 = labels[1]->transform()->position().y;
    Step(answers->popLife * 0.8);
    EXPECT_GT(labels[1]->transform()->position().y, y0) << "it climbs";
    EXPECT_LT(labels[1]->color.a, 1.0f) << "and fades";
    Step(answers->popLife * 0.3);
    EXPECT_EQ(answers->livePops(), 0);
    for (TextLabel* l : labels) EXPECT_FALSE(l->gameObject()->activeSelf());
}

TEST_F(FeedbackManagerTest, ALostLogPuffsWhereItWasWithoutTouchingTheSharedRandomStream) {
    Random::InitState(7);
    Build();
    answers->LogLostToPit({3, 1, 12});
    answers->LogLostToPit({-2, 1, 4});
    ASSERT_EQ(puff->particleCount(), 16);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR((puff->particles()[i].position - Vector3{3, 1, 12}).magnitude(), 0.0f, 0.3f);
    for (int i = 8; i < 16; ++i) EXPECT_NEAR((puff->particles()[i].position - Vector3{-2, 1, 4}).magnitude(), 0.0f, 0.3f);
    Step(0.6);
    EXPECT_EQ(puff->particleCount(), 0);
    const uint32_t next = Random::NextBits();
    Random::InitState(7);
    EXPECT_EQ(next, Random::NextBits()) << "the game's own draws come out as without the answers";
}

}  // namespace
