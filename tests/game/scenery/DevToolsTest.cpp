// --dev: every scene gets the capture tool, and the one made first stays across loads.
#include <gtest/gtest.h>

#include "engine/all/EngineSystems.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "game/scenery/DevTools.h"
#include "game/scenery/HiResScreenShots.h"
#include "tests/support/EngineTest.h"

// Checks that installing the developer tools gives a running scene, and scenes loaded later, one
// live capture tool. The scene registry is shared by the process, so it is emptied before and
// after each test. The tests register small scenes, load them through SceneManager and then look
// at the shared Instance.
class DevTools : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::ClearForTests();
        InstallEngineSystems();
    }
    void TearDown() override {
        SceneManager::ClearForTests();
        EngineTest::TearDown();
    }
};

TEST_F(DevTools, EverySceneLoadedHasTheCaptureToolAndOnlyOne) {
    SceneManager::Register("Yard", {nullptr, [](Scene& s) { GameObject::Create("Crate", s); }});
    // A scene that brings its own tool keeps the one already live.
    SceneManager::Register("Mill", {nullptr, [](Scene& s) {
                                        GameObject::Create("Mill tool", s)->AddComponent<HiResScreenShots>();
                                    }});
    InstallDevTools();
    SceneManager::LoadScene("Yard");
    Frames(1);
    // A Ref turns false once its object is destroyed, so this also notices a tool lost in a later
    // load.
    Ref<HiResScreenShots> tool = HiResScreenShots::Instance;
    ASSERT_TRUE(tool);
    SceneManager::LoadScene("Mill");
    Frames(1);
    SceneManager::LoadScene("Yard");
    Frames(1);
    EXPECT_EQ(HiResScreenShots::Instance, tool);
    int tools = 0;
    // The kept tool may sit in the persistent scene, so both scenes are searched, though only at
    // their root objects.
    for (Scene* s : {Engine::Get().activeScene(), &Engine::Get().persistentScene()})
        for (Transform* t : s->rootObjects()) tools += t->gameObject()->GetComponent<HiResScreenShots>() != nullptr;
    EXPECT_EQ(tools, 1);
    // Space toggles the pause, so a second live tool would set time running again in the same
    // frame.
    Input::QueueKeyDown("space");
    Frames(1);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(DevTools, TheSceneAlreadyLoadedGetsItToo) {
    SceneManager::Register("Yard", {nullptr, [](Scene& s) { GameObject::Create("Crate", s); }});
    SceneManager::LoadScene("Yard");
    InstallDevTools();
    // No frame runs in between: the tool has to exist as soon as InstallDevTools returns.
    EXPECT_TRUE(HiResScreenShots::Instance);
}
