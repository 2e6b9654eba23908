// One engine reset is the test reset: what the systems keep for the run (a quit asked for, the
// live labels and particle systems) is forgotten by it, and a run that asked nothing is untouched.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/TextLabel.h"
#include "tests/support/EngineTest.h"

namespace {

class EngineReset : public EngineTest {};

TEST_F(EngineReset, ForgetsAQuitAndTheLiveListsTheSystemsKeep) {
    EXPECT_FALSE(Application::quitRequested());
    Application::Quit();
    GameObject* g = GameObject::Create("Sign");
    g->AddComponent<TextLabel>()->text = "X4";
    g->AddComponent<ParticleSystem>();
    Frames(1);
    ASSERT_TRUE(Application::quitRequested()) << "a quit holds until the run ends";
    ASSERT_EQ(TextLabel::Live().size(), 1u);
    ASSERT_EQ(ParticleSystem::Live().size(), 1u);

    Engine::Get().ResetForTests();
    EXPECT_FALSE(Application::quitRequested());
    EXPECT_TRUE(TextLabel::Live().empty());
    EXPECT_TRUE(ParticleSystem::Live().empty());

    GameObject* again = GameObject::Create("Sign");
    again->AddComponent<TextLabel>();
    again->SetActive(false);
    again->SetActive(true);
    EXPECT_EQ(TextLabel::Live().size(), 1u) << "a label switched off and on is listed once";
}

}  // namespace
