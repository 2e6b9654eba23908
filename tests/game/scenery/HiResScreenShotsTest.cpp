// The capture tool without a window: the pause key, which capture a key starts, the device-wide
// counter and the names it gives, captures while paused, the objects a level image hides, and one
// tool at a time across scene loads. Headless there is no drawn screen, so each capture ends at
// its write step with one warning naming its file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "tests/game/scenery/CaptureSupport.h"
#include "tests/support/EngineTest.h"

using ::testing::ElementsAre;

class CaptureTool : public EngineTest {
protected:
    CaptureRig rig;
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::ClearForTests();
        Input::SetScreenSize(540, 960);
        rig.Begin(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        rig.End();
        SceneManager::ClearForTests();
        EngineTest::TearDown();
    }
    static std::string NotWritten(const std::string& path) {
        return path + ": not written: this run has no window, so there is no drawn screen to capture";
    }
};

TEST_F(CaptureTool, SpacePausesAndResumesToNormalSpeedWhateverTheSpeedWas) {
    CaptureRig::MakeTool();
    Frames(1);
    Time::setTimeScale(3.0f);
    CaptureRig::Press("space");
    Frames(1);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Frames(5);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "stays paused without a key";
    CaptureRig::Press("space");
    Frames(1);
    EXPECT_EQ(Time::timeScale(), 1.0f) << "resumes at 1, not back to 3";
}

TEST_F(CaptureTool, TheFirstNumberedCapturesOnAFreshDeviceCarryTwoThenThree) {
    CaptureRig::MakeTool();
    Frames(1);
    CaptureRig::Press("s");
    Frames(1);
    EXPECT_EQ(Preferences::GetInt("Screenshot", -1), 1);
    const std::string first = rig.dataDir.string() + "Untitled_2_540X960.png";
    EXPECT_EQ(HiResScreenShots::NumberedCapturePath(2), first);
    EXPECT_THAT(rig.Texts(), ElementsAre("starting to take screenshot", "RGB24", NotWritten(first)));

    rig.log.clear();
    CaptureRig::Press("s");
    Frames(1);
    EXPECT_EQ(Preferences::GetInt("Screenshot", -1), 2);
    EXPECT_THAT(rig.Warnings(), ElementsAre(NotWritten(rig.dataDir.string() + "Untitled_3_540X960.png")));
    EXPECT_EQ(rig.Count("screenshot store done"), 0) << "nothing was written";
}

// The counter belongs to the device, not to the tool: a fresh tool goes on from the stored count,
// and the name uses the screen's size.
TEST_F(CaptureTool, ANewToolGoesOnFromTheStoredCounter) {
    Preferences::SetInt("Screenshot", 41);
    Input::SetScreenSize(720, 1280);
    CaptureRig::MakeTool();
    Frames(1);
    CaptureRig::Press("s");
    Frames(1);
    EXPECT_EQ(Preferences::GetInt("Screenshot", -1), 42);
    EXPECT_THAT(rig.Warnings(), ElementsAre(NotWritten(rig.dataDir.string() + "Untitled_43_720X1280.png")));
}

TEST_F(CaptureTool, TAndSInOneFrameTakeOnlyTheLevelImage) {
    rig.LevelImageFolder();
    CaptureRig::MakeTool();
    Frames(1);
    CaptureRig::Press("t");
    CaptureRig::Press("s");
    Frames(3);
    EXPECT_EQ(rig.Count("starting to take screenshot LEVELS"), 1);
    EXPECT_EQ(rig.Count("starting to take screenshot"), 0);
    EXPECT_FALSE(Preferences::HasKey("Screenshot")) << "the numbered counter is untouched";
    EXPECT_THAT(rig.Warnings(), ElementsAre("starting to take screenshot LEVELS",
                                            NotWritten(rig.dataDir.string() + "/Resources/Level Images/Untitled_Frame.png")));
}

// The level image waits for two ends of frame, the numbered capture for one; neither wait uses
// scaled time, so both finish while the game stands still.
TEST_F(CaptureTool, CapturesFinishWhileTheGameIsPaused) {
    CaptureRig::MakeTool();
    Frames(1);
    CaptureRig::Press("space");
    Frames(1);
    ASSERT_EQ(Time::timeScale(), 0.0f);

    CaptureRig::Press("t");
    Frames(1);
    EXPECT_EQ(rig.Warnings().size(), 1u) << "after one frame the level image still waits";
    Frames(1);
    ASSERT_EQ(rig.Warnings().size(), 2u);
    EXPECT_EQ(rig.Warnings()[1], NotWritten(HiResScreenShots::LevelImagePath()));

    CaptureRig::Press("s");
    Frames(1);
    EXPECT_EQ(rig.Warnings().size(), 3u) << "the numbered capture reached its write step in the same frame";
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(CaptureTool, ALevelImageHidesTheTutorialCanvasAndTheBackgroundForGood) {
    GameObject* canvas = GameObject::Create("Canvas Tutorial");
    GameObject* background = GameObject::Create("Background");
    GameObject* other = GameObject::Create("Track");
    CaptureRig::MakeTool();
    Frames(1);
    CaptureRig::Press("t");
    Frames(1);
    EXPECT_FALSE(canvas->activeSelf()) << "hidden before the frame is drawn";
    EXPECT_FALSE(background->activeSelf());
    EXPECT_TRUE(other->activeSelf());
    Frames(5);
    EXPECT_FALSE(canvas->activeSelf()) << "not shown again";
    EXPECT_FALSE(background->activeSelf());
}

TEST_F(CaptureTool, ALevelImageWithoutTutorialCanvasOrBackgroundGoesAhead) {
    CaptureRig::MakeTool();
    Frames(1);
    CaptureRig::Press("t");
    Frames(2);
    EXPECT_EQ(rig.Warnings().size(), 2u);
    CaptureRig::Press("s");  // and the tool still works afterwards
    Frames(1);
    EXPECT_EQ(Preferences::GetInt("Screenshot", -1), 1);
}

// Captures started in consecutive frames run side by side.
TEST_F(CaptureTool, CapturesInConsecutiveFramesEachFinish) {
    CaptureRig::MakeTool();
    Frames(1);
    CaptureRig::Press("t");
    Frames(1);
    CaptureRig::Press("s");
    Frames(1);
    CaptureRig::Press("s");
    Frames(3);
    EXPECT_EQ(rig.Count("starting to take screenshot LEVELS"), 1);
    EXPECT_EQ(rig.Count("starting to take screenshot"), 2);
    const std::string level = NotWritten(HiResScreenShots::LevelImagePath());
    const std::vector<std::string> warnings = rig.Warnings();
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), level), 1);
    EXPECT_EQ(Preferences::GetInt("Screenshot", -1), 2);
}

class CaptureToolAcrossScenes : public CaptureTool {
protected:
    // A scene holding one tool, on a root object or under a parent.
    static void AddScene(const std::string& name, bool toolUnderParent) {
        SceneManager::Register(name, {nullptr, [name, toolUnderParent](Scene& s) {
                                          GameObject* holder = GameObject::Create(name + " tools", s);
                                          GameObject* tool = toolUnderParent ? GameObject::Create(name + " tool", holder->transform())
                                                                             : GameObject::Create(name + " tool", s);
                                          tool->AddComponent<HiResScreenShots>();
                                      }});
    }
};

TEST_F(CaptureToolAcrossScenes, ASecondToolInALaterSceneRemovesItselfWhileTheFirstLives) {
    AddScene("Yard", false);
    AddScene("Mill", false);
    SceneManager::LoadScene("Yard");
    Ref<HiResScreenShots> first = HiResScreenShots::Instance;
    ASSERT_TRUE(first);
    Frames(1);
    SceneManager::LoadScene("Mill");
    Ref<GameObject> secondRef;
    for (Transform* t : Engine::Get().activeScene()->rootObjects())
        if (t->gameObject()->name == "Mill tool") secondRef = t->gameObject();
    ASSERT_TRUE(secondRef);
    Frames(1);
    EXPECT_FALSE(secondRef) << "the newcomer's scene object is gone";
    EXPECT_TRUE(first) << "the root tool was kept across the load";
    EXPECT_EQ(HiResScreenShots::Instance, first);
    // One tool answers the key: a second would undo the pause in the same frame.
    CaptureRig::Press("space");
    Frames(1);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(CaptureToolAcrossScenes, AToolUnderAParentGoesWithItsSceneAndTheNextSceneBringsItsOwn) {
    AddScene("Yard", true);
    AddScene("Mill", true);
    SceneManager::LoadScene("Yard");
    Ref<HiResScreenShots> first = HiResScreenShots::Instance;
    ASSERT_TRUE(first);
    Frames(1);
    SceneManager::LoadScene("Mill");
    Frames(1);
    EXPECT_FALSE(first);
    ASSERT_TRUE(HiResScreenShots::Instance) << "an instance gone with its scene counts as absent";
    EXPECT_EQ(HiResScreenShots::Instance->gameObject()->name, "Mill tool");
}
