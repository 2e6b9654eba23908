// A level written as a scene file: the flow controller, the item, the tower and a bonus line read
// their fields from it and set up as in play, and scene content can call DelayedWin and FarCam3.
#include <gtest/gtest.h>

#include "engine/scene_io/SceneLibrary.h"
#include "game/GameRegistration.h"
#include "tests/game/LevelFixture.h"

namespace {
// Fields refer to other objects by their path from the root, such as Item/Points. The two sky
// colours use different notations, a hex string and an array of numbers, so both are read. Preview
// starts inactive and Finished active, the reverse of what set-up must leave, so the test can tell
// that set-up ran. The GameManager entry names neither the item, the tower nor the track.
const char* kLevel = R"({
  "objects": [
    {"name": "Managers", "components": [
      {"GameManager": {"checkTimeInterval": 1.5, "checkTimeStuckWood": 4,
                       "camPhase1": "Cam1", "camPhase2": "Cam2", "camPhase3": "Cam3"}},
      {"UIManager": {}}]},
    {"name": "Cam1", "components": [{"VirtualCamera": {}}]},
    {"name": "Cam2", "active": false, "components": [{"VirtualCamera": {}}]},
    {"name": "Cam3", "active": false, "components": [{"VirtualCamera": {}}, {"Transposer": {"followOffset": [0, 4, -9]}}]},
    {"name": "Track", "tag": "LevelPhase1", "children": [{"name": "T0"}, {"name": "T1"}, {"name": "T2"}]},
    {"name": "Area", "tag": "LevelPhase2", "children": [{"name": "A0"}, {"name": "A1"}, {"name": "A2"}]},
    {"name": "Item", "transform": {"position": [0, 0, 30]},
     "components": [{"Item": {"heightStep": 2, "logsParent": "Item/Points", "transparentModel": "Item/Preview",
                              "realModel": "Item/Finished"}}],
     "children": [{"name": "Points", "children": [{"name": "P0"}, {"name": "P1"}]},
                  {"name": "Preview", "active": false}, {"name": "Finished"}]},
    {"name": "Tower", "transform": {"position": [0, -10, 30]},
     "components": [{"FinalTower": {"logsParent": "Tower/Slots", "bottomGround": "Tower/Ground",
                                    "fakeWoodCreationPoint": "Tower/FakeLogs", "bonusLinesparent": "Tower/Lines",
                                    "skyBoxMat": "Sky", "startSkyColor": "#203040", "EndSkyCOlor": [1, 0.5, 0]}}],
     "children": [{"name": "Slots", "children": [{"name": "S0"}, {"name": "S1"}]},
                  {"name": "Ground"}, {"name": "FakeLogs"},
                  {"name": "Lines", "children": [
                    {"name": "Line0", "components": [{"BonusLine": {"woodBonus": 20, "xText": "Tower/Lines/Line0/Label",
                                                                    "leftEagle": "Tower/Lines/Line0/Left"}}],
                     "children": [{"name": "Label", "components": [{"TextLabel": {}}]},
                                  {"name": "Left", "active": false}]}]}]}
  ]
})";
}  // namespace

// Uses the fixture's stepping but not its BuildLevel, so the flow controller, item and tower come
// from kLevel.
class SceneFile : public LevelTest {};

TEST_F(SceneFile, ALevelFileSetsUpTheFlowTheItemAndTheTower) {
    // The types kLevel uses have to be registered before BuildScene looks them up by name. The
    // same registry later yields the methods called by name.
    ComponentRegistry registry;
    // The engine's own components this file uses (the trigger volumes are left out here).
    RegisterAnimComponents(registry);
    RegisterRenderComponents(registry);
    RegisterUiComponents(registry);
    RegisterGameComponents(registry);
    SceneLibrary library(registry);
    std::vector<std::string> problems;
    // Set before the load, so that problems met while building the scene are collected and can be
    // printed on failure.
    library.SetReporter([&](const LoadProblem& p) { problems.push_back(p.ToString()); });
    library.BuildScene(Json::parse(kLevel), "level.json", *Engine::Get().activeScene());
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    // One step lets the components set themselves up; the checks below cover both values read from
    // the file and values worked out here.
    Steps(1);

    GameManager* flow = GameManager::sharedInstance.get();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->checkTimeInterval, 1.5f);
    EXPECT_EQ(flow->checkTimeStuckWood, 4.0f);
    // The file gives GameManager no reference to either object, so a filled pointer means that
    // set-up found them.
    ASSERT_TRUE(flow->levelItem);
    ASSERT_TRUE(flow->finalTower);
    EXPECT_EQ(flow->levelItem->heightStep, 2.0f);
    EXPECT_EQ(flow->levelItem->logsRefrence.size(), 2u);
    // Both flags are now the opposite of those in the file.
    EXPECT_TRUE(flow->levelItem->transparentModel->activeSelf());
    EXPECT_FALSE(flow->levelItem->realModel->activeSelf());
    EXPECT_EQ(flow->endCamTransposer->followOffset, Vector3(0, 4, -9));
    // Set-up takes this from the z of Cam3's followOffset.
    EXPECT_EQ(flow->targetEndZCam, -9.0f);
    // Only the tag on Track matches; its name differs from the field's.
    EXPECT_EQ(flow->LevelPhase1->gameObject()->name, "Track");

    FinalTower* t = flow->finalTower.get();
    EXPECT_EQ(t->woodPiecesRefrence.size(), 2u);
    EXPECT_EQ(t->skyBoxMat, Materials::Find("Sky"));
    // startSkyColor has reached the material: #203040 is the bytes 0x20, 0x30 and 0x40.
    EXPECT_EQ(t->skyBoxMat->GetColor("_Color1"), Color::FromBytes(0x20, 0x30, 0x40));
    ASSERT_EQ(t->bonusLines.size(), 1u);
    EXPECT_EQ(t->bonusLines[0]->woodBonus, 20);
    // The file gives the label no text, so the bonus line wrote it: a woodBonus of 20 reads X2.
    EXPECT_EQ(t->bonusLines[0]->xText->text, "X2");

    const ComponentType* type = registry.Find("GameManager");
    ASSERT_NE(type, nullptr);
    const MethodInfo* farCam = type->FindMethod("FarCam3");
    const MethodInfo* delayedWin = type->FindMethod("DelayedWin");
    // Both are called through these pointers below, so a missing registration must stop the test
    // here.
    ASSERT_TRUE(farCam && delayedWin);
    EXPECT_EQ(delayedWin->arg, MethodInfo::Arg::Float);
    farCam->call(*flow, {});
    // Five units further back than the -9 read from the file.
    EXPECT_EQ(flow->targetEndZCam, -14.0f);
    flow->Startgame();
    delayedWin->call(*flow, 0.5f);
    // The win is due after 0.5 s; the extra 0.1 s keeps the check clear of step rounding.
    Seconds(0.6);
    EXPECT_EQ(flow->gameState, GameState::Win);
    // Set-up coloured a material that is looked up by name through static calls, so it is reset
    // rather than left changed for other tests.
    Materials::Reset();
}
