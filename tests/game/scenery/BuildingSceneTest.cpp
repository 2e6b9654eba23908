// The shipped building test scene, loaded from its file and played headless: the raster prints
// balls that come to rest on the roof, key 2 swaps in the spiral, whose balls gather round the
// walls, and every ball stays under the build parent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/all/EngineSystems.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/scene_io/SceneLibrary.h"
#include "game/GameRegistration.h"
#include "game/scenery/BuildManager.h"
#include "game/scenery/PrinterRaycast.h"
#include "tests/support/EngineTest.h"
#include "tests/support/ShippedContent.h"

class BuildingScene : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::ClearForTests();
        InstallEngineSystems();
        problems.clear();
        UseShippedContent([this](const LoadProblem& p) { problems.push_back(p.ToString()); });
    }
    void TearDown() override {
        SceneLibrary::Default().SetReporter(nullptr);
        SceneManager::ClearForTests();
        EngineTest::TearDown();
    }
    std::vector<std::string> problems;
};

TEST_F(BuildingScene, TheRasterPilesBallsOnTheRoofAndKeyTwoSwitchesToTheSpiral) {
    ASSERT_TRUE(SceneManager::LoadScene("BuildingTest"));
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    BuildManager* manager = BuildManager::sharedInstance.get();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->buildParent);
    ASSERT_TRUE(manager->stage1 && manager->stage2);
    EXPECT_TRUE(manager->stage1->activeSelf());
    EXPECT_FALSE(manager->stage2->activeSelf());
    Transform* balls = manager->buildParent.get();

    Step(12.0);
    const int roofBalls = balls->childCount();
    EXPECT_GT(roofBalls, 100);
    int onRoof = 0;
    for (Transform* b : balls->children()) {
        Vector3 p = b->position();
        // The roof is 4 up, 6 by 6 around the origin, inside a parapet.
        onRoof += p.y > 4.0f && p.y < 4.4f && std::abs(p.x) < 3.0f && std::abs(p.z) < 3.0f;
    }
    EXPECT_GT(onRoof, roofBalls * 9 / 10) << "the balls came to rest on the model's roof";

    Input::QueueKeyDown("2");
    Input::QueueKeyUp("2");
    Step(16.0);
    EXPECT_FALSE(manager->stage1->activeSelf());
    EXPECT_TRUE(manager->stage2->activeSelf());
    const int spiralBalls = balls->childCount() - roofBalls;
    EXPECT_GT(spiralBalls, 200) << "the spiral prints on the walls";
    int roundTheWalls = 0;
    for (int i = roofBalls; i < balls->childCount(); ++i) {
        Vector3 p = balls->GetChild(i)->position();
        const float out = std::max(std::abs(p.x), std::abs(p.z));
        roundTheWalls += p.y < 4.0f && out > 2.9f && out < 5.5f;
    }
    EXPECT_GT(roundTheWalls, spiralBalls * 9 / 10);
    // Each head counts its own balls; together they account for every ball under the parent.
    int printed = 0;
    for (GameObject* stage : {manager->stage1.get(), manager->stage2.get()})
        for (PrinterRaycast* head : stage->GetComponentsInChildren<PrinterRaycast>(true)) printed += head->ballCount;
    EXPECT_EQ(printed, balls->childCount());
}
