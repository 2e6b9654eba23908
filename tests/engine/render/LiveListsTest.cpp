// Labels and particle systems are drawn from live lists the components keep, as meshes are: a
// list must follow enabling, activation, destruction and copying exactly, or a hidden label
// shows, a shown one vanishes, or the renderer reads a freed component.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/TextLabel.h"
#include "tests/support/EngineTest.h"

namespace {
class LiveListsTest : public EngineTest {
protected:
    template <class T> static bool Listed(const T* c) {
        const auto& live = T::Live();
        return std::find(live.begin(), live.end(), c) != live.end();
    }
    // The same story for either kind.
    template <class T> void FollowsTheComponentsLife() {
        GameObject* parent = GameObject::Create("Gate");
        GameObject* sign = GameObject::Create("Sign", parent->transform());
        auto* c = sign->AddComponent<T>();
        EXPECT_TRUE(Listed(c));
        c->setEnabled(false);
        EXPECT_FALSE(Listed(c)) << "disabled";
        c->setEnabled(true);
        parent->SetActive(false);
        EXPECT_FALSE(Listed(c)) << "under an inactive parent";
        parent->SetActive(true);
        EXPECT_TRUE(Listed(c));

        GameObject* tmpl = GameObject::Create("Template", Engine::Get().templateScene());
        const T* stored = tmpl->AddComponent<T>();
        EXPECT_FALSE(Listed(stored)) << "a stored template never wakes";
        const T* copy = Instantiate(tmpl)->template GetComponent<T>();
        EXPECT_TRUE(Listed(copy)) << "its copy does";

        const size_t before = T::Live().size();
        Destroy(parent);
        Frames(1);
        EXPECT_EQ(T::Live().size(), before - 1) << "gone with its object";
        Engine::Get().ResetForTests();
        EXPECT_TRUE(T::Live().empty()) << "a reset leaves no dangling entries";
    }
};

TEST_F(LiveListsTest, ATextLabelIsListedExactlyWhileItIsLive) { FollowsTheComponentsLife<TextLabel>(); }
TEST_F(LiveListsTest, AParticleSystemIsListedExactlyWhileItIsLive) { FollowsTheComponentsLife<ParticleSystem>(); }
}  // namespace
