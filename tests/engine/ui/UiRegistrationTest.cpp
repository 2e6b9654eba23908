// The UI components as scene files give them: layout, canvas and scaler, buttons bound to a
// method, the event system's threshold and shadows, read and written back the same.
#include <gtest/gtest.h>

#include "engine/scene_io/SceneLibrary.h"
#include "engine/scene_io/SceneWriter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "tests/support/EngineTest.h"

namespace {
// Builds a scene from JSON, checks the values that arrive in the components, then writes the scene
// out, loads the result and writes it again to see that nothing changes. The registry ties it
// together: loader and writer both work from it, and it decides which component names and methods
// a file may use. Screens stands in for a game component whose method a button calls. One list
// collects the load problems of every build, so it has to be empty before the final, deliberately
// wrong scene.
class Screens : public ComponentBase<Screens> {
public:
    int restarts = 0;
    void OnClickRestart() { ++restarts; }
};

class UiRegistrationTest : public EngineTest {};

TEST_F(UiRegistrationTest, CanvasesAndControlsReadFromAFileAndWriteBackTheSame) {
    ComponentRegistry registry;
    AssetCatalogue assets;
    // Types and methods are registered before the first build, because the loader looks up the
    // names in the file here.
    RegisterUiComponents(registry);
    // The text name is what a file writes. Only methods added this way can be bound, as the last
    // part of the test shows.
    registry.Add<Screens>("Screens").Method("OnClickRestart", &Screens::OnClickRestart);
    SceneLibrary library(registry, assets);
    std::vector<std::string> problems;
    // The reporter stays in place for all three builds and writes into the same list by reference.
    library.SetReporter([&](const LoadProblem& p) { problems.push_back(p.pointer + ": " + p.what); });
    auto roots = library.BuildScene(Json::parse(R"({"objects": [
        {"name": "Canvas", "layer": "UI", "components": [
            {"Canvas": {"sortingOrder": 2}},
            {"CanvasScaler": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
                              "screenMatchMode": "MatchWidthOrHeight", "matchWidthOrHeight": 1}},
            {"Screens": {}}],
         "children": [
            {"name": "Restart", "transform": {"scale": [0, 0, 0]}, "components": [
                {"RectTransform": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0.5],
                                   "anchoredPosition": [0, 430], "sizeDelta": [600, 170]}},
                {"Image": {"sprite": "Pill", "raycastTarget": true}},
                {"Button": {"onClick": {"object": "Canvas", "component": "Screens", "method": "OnClickRestart"},
                            "interactable": false}},
                {"Shadow": {"effectColor": "#00000066", "effectDistance": [3, -3]}}]}]},
        {"name": "EventSystem", "components": [{"EventSystem": {"pixelDragThreshold": 24}}]}
    ]})"),
                                    "screens.json", *Engine::Get().activeScene());
    // Checked before anything is read from roots, and the first problem is printed if there is
    // one.
    ASSERT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(roots[0]->GetComponent<Canvas>()->sortingOrder, 2);
    EXPECT_FLOAT_EQ(roots[0]->GetComponent<CanvasScaler>()->matchWidthOrHeight, 1.0f);
    GameObject* restart = roots[0]->transform()->GetChild(0)->gameObject();
    auto* rt = restart->GetComponent<RectTransform>();
    EXPECT_TRUE(rt->anchoredPosition == (Vector2{0, 430}));
    EXPECT_TRUE(rt->sizeDelta == (Vector2{600, 170}));
    auto* button = restart->GetComponent<Button>();
    EXPECT_FALSE(button->interactable);
    // The binding converts to true once its object, component and method have been found.
    ASSERT_TRUE(button->onClick);
    // Invoke runs the method although the button is not interactable, so that flag is not part of
    // the binding; it matters only for clicks.
    EXPECT_TRUE(button->onClick.Invoke());
    EXPECT_EQ(roots[0]->GetComponent<Screens>()->restarts, 1);
    EXPECT_FLOAT_EQ(roots[1]->GetComponent<EventSystem>()->pixelDragThreshold, 24.0f);
    // The alpha digits 66 are hex, 102 of 255.
    EXPECT_EQ(restart->GetComponent<Shadow>()->effectColor, Color::FromBytes(0, 0, 0, 0x66));

    // Has to come before the reset below, since it reads the live objects in roots.
    Json written = SceneWriter(registry).WriteScene(roots, Engine::Get().activeScene()->settings);
    // Clears the first scene, so the second build starts from an empty one and its button finds
    // the new Canvas. The old roots are not used after this.
    Engine::Get().ResetForTests();
    auto again = library.BuildScene(written, "again.json", *Engine::Get().activeScene());
    ASSERT_TRUE(problems.empty()) << problems.front();
    // Compares one writing with the next, not with the text above: a value the loader failed to
    // take back from the written JSON would show up as a difference.
    EXPECT_EQ(SceneWriter(registry).WriteScene(again, Engine::Get().activeScene()->settings), written);

    // A control can only call what the game offers to files.
    library.BuildScene(Json::parse(R"({"objects": [{"name": "X", "components": [{"Screens": {}},
        {"Button": {"onClick": {"object": "X", "component": "Screens", "method": "Explode"}}}]}]})"),
                       "bad.json", *Engine::Get().activeScene());
    // The list was empty until now, so this single entry comes from the bad scene.
    ASSERT_EQ(problems.size(), 1u);
    // The path counts from 0: Screens is component 0 and the Button component 1. It leads down to
    // the method key, not just to the button.
    EXPECT_EQ(problems[0], "/objects/0/components/1/Button/onClick/method: Screens has no method 'Explode' that files may call");
}
}  // namespace
