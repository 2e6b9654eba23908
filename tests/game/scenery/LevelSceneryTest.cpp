// The scenery of the shipped levels, loaded from their files: copies of one prop set off at their
// own speeds, and nothing of the scenery can touch a log.
#include <gtest/gtest.h>

#include <set>

#include "engine/all/EngineSystems.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Input.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/scene_io/SceneLibrary.h"
#include "game/GameRegistration.h"
#include "game/scenery/Cloud.h"
#include "game/scenery/LookAtCamera.h"
#include "game/scenery/MovingForward.h"
#include "game/scenery/MovingObject.h"
#include "game/scenery/Rotator.h"
#include "tests/support/EngineTest.h"
#include "tests/support/ShippedContent.h"

// Loads each registered level from the shipped content and checks the moving props under its
// "Scenery" root. Every level passes through the same steps: load, run one frame, find the root,
// then gather the movers below it. The scene registry and the default scene library are shared by
// the process, so TearDown clears the first and takes the reporter off the second.
class LevelScenery : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::ClearForTests();
        InstallEngineSystems();
        // Load problems are dropped here; these tests judge only the scenery that ends up in the
        // scene.
        UseShippedContent([](const LoadProblem&) {});
    }
    void TearDown() override {
        SceneLibrary::Default().SetReporter(nullptr);
        SceneManager::ClearForTests();
        EngineTest::TearDown();
    }
    static GameObject* Scenery() {
        // Searches root objects only and gives null when none has the name, which the caller must
        // check.
        for (Transform* t : Engine::Get().activeScene()->rootObjects())
            if (t->gameObject()->name == "Scenery") return t->gameObject();
        return nullptr;
    }
};

TEST_F(LevelScenery, EveryLevelHasMovingSceneryWhoseCopiesDoNotMoveInStep) {
    std::vector<std::string> levels;
    for (const std::string& name : SceneManager::RegisteredNames())
        if (name.rfind("Level", 0) == 0) levels.push_back(name);
    // Without this the loop below would pass with no level tested.
    ASSERT_GE(levels.size(), 1u);
    for (const std::string& level : levels) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(SceneManager::LoadScene(level));
        // The movers pick their speeds during set-up, so they are read after a frame has run.
        Frames(1);
        GameObject* scenery = Scenery();
        ASSERT_NE(scenery, nullptr);
        std::vector<Cloud*> clouds = scenery->GetComponentsInChildren<Cloud>();
        std::vector<MovingForward*> birds = scenery->GetComponentsInChildren<MovingForward>();
        ASSERT_GE(clouds.size(), 5u);
        ASSERT_GE(birds.size(), 2u);
        // A set keeps equal values once, so it is as large as the list only if no two speeds are
        // the same: five clouds with one shared speed would give four.
        std::set<float> cloudSpeeds, birdSpeeds;
        for (Cloud* c : clouds) {
            EXPECT_GE(c->speed, 2.0f);
            EXPECT_LE(c->speed, 5.0f);
            cloudSpeeds.insert(c->speed);
        }
        for (MovingForward* b : birds) birdSpeeds.insert(b->speed);
        EXPECT_EQ(cloudSpeeds.size(), clouds.size()) << "every cloud drifts at its own speed";
        EXPECT_EQ(birdSpeeds.size(), birds.size());
        EXPECT_FALSE(scenery->GetComponentsInChildren<MovingObject>().empty());
        EXPECT_GE(scenery->GetComponentsInChildren<Rotator>().size(), 2u);
        EXPECT_FALSE(scenery->GetComponentsInChildren<LookAtCamera>().empty());
        EXPECT_TRUE(scenery->GetComponentsInChildren<Collider>(true).empty()) << "the scenery never touches a log";
    }
}
