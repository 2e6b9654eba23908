// Text labels and images as scene files give them.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/scene_io/SceneLibrary.h"
#include "engine/scene_io/SceneWriter.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiStateRegistration.h"
#include "tests/support/EngineTest.h"

namespace {
// Builds a text label and an image from scene JSON, checks the fields they were given, then writes
// the objects out and loads that output again. One registry serves the library and both writers.
// The library's reporter gathers load problems in a single list, which has to be empty after each
// of the two builds.
class UiStateRegistrationTest : public EngineTest {};

TEST_F(UiStateRegistrationTest, LabelsAndImagesReadFromAFileAndWriteBackTheSame) {
    ComponentRegistry registry;
    AssetCatalogue assets;
    RegisterUiStateComponents(registry);
    SceneLibrary library(registry, assets);
    std::vector<std::string> problems;
    library.SetReporter([&](const LoadProblem& p) { problems.push_back(p.pointer + ": " + p.what); });
    auto roots = library.BuildScene(Json::parse(R"({"objects": [
        {"name": "Height", "components": [{"TextLabel": {"text": "12 ft", "color": "#FFEB04", "fontSize": 48,
                                                          "alignment": "UpperRight"}}]},
        {"name": "LoadingBar", "components": [{"Image": {"sprite": "bar", "type": "Filled",
                                                         "fillMethod": "Horizontal", "fillAmount": 1.4}}]}
    ]})"),
                                    "menu.json", *Engine::Get().activeScene());
    // The message calls front() only when the assertion fails, and then the list has at least one
    // entry.
    ASSERT_TRUE(problems.empty()) << problems.front();
    auto* label = roots[0]->GetComponent<TextLabel>();
    EXPECT_EQ(label->text, "12 ft");
    // The hex pairs are FF = 255, EB = 235 and 04 = 4.
    EXPECT_EQ(label->color, Color::FromBytes(255, 235, 4));
    EXPECT_EQ(label->alignment, TextAlignment::UpperRight);
    auto* bar = roots[1]->GetComponent<Image>();
    EXPECT_EQ(bar->sprite, "bar");
    EXPECT_EQ(bar->type, ImageType::Filled);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f) << "a file cannot overfill the bar either";

    Json written = SceneWriter(registry).WriteScene(roots, Engine::Get().activeScene()->settings);
    // The written JSON is a value of its own and survives the reset; the objects from the first
    // build are not used after this line.
    Engine::Get().ResetForTests();
    auto again = library.BuildScene(written, "again.json", *Engine::Get().activeScene());
    ASSERT_TRUE(problems.empty()) << problems.front();
    // The comparison is with the first written document, not the source text, because the source's
    // fill of 1.4 has already been read as 1.0.
    EXPECT_EQ(SceneWriter(registry).WriteScene(again, Engine::Get().activeScene()->settings), written);
}
}  // namespace
