// Which renderers are drawn: the live list follows enabling, activation, destruction and copying,
// so the renderer never walks the scene for meshes and never sees a stored template.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/EngineTest.h"

namespace {
// Each test changes an object and then asks the live list, by membership or by size, whether the
// renderer would be drawn. No rendering is involved.
class MeshRendererTest : public EngineTest {
protected:
    // Compares addresses only and never reads through the pointer.
    static bool Listed(const MeshRenderer* r) {
        const auto& live = MeshRenderer::Live();
        return std::find(live.begin(), live.end(), r) != live.end();
    }
};

TEST_F(MeshRendererTest, IsDrawnWhileEnabledOnAnActiveObject) {
    GameObject* parent = GameObject::Create("Stack");
    GameObject* slot = GameObject::Create("Slot", parent->transform());
    auto* r = slot->AddComponent<MeshRenderer>();
    EXPECT_TRUE(Listed(r));
    r->setEnabled(false);
    EXPECT_FALSE(Listed(r)) << "a disabled renderer is hidden";
    r->setEnabled(true);
    EXPECT_TRUE(Listed(r));
    // The renderer's own enabled flag is not touched here. An ancestor's activity alone takes it
    // out of the list and puts it back.
    parent->SetActive(false);
    EXPECT_FALSE(Listed(r)) << "so is one under an inactive parent";
    parent->SetActive(true);
    EXPECT_TRUE(Listed(r));
}

TEST_F(MeshRendererTest, DestroyedRendererIsDrawnToTheEndOfItsFrameThenGone) {
    GameObject* g = GameObject::Create("Log");
    auto* r = g->AddComponent<MeshRenderer>();
    size_t before = MeshRenderer::Live().size();
    Destroy(g);
    // Destruction is deferred, so the pointer may still be used at this point. The entry goes when
    // the frame has run, and the count taken beforehand drops by one.
    EXPECT_TRUE(Listed(r)) << "still shown in the frame it was destroyed in";
    Frames(1);
    EXPECT_EQ(MeshRenderer::Live().size(), before - 1);
}

TEST_F(MeshRendererTest, TemplatesAreNotDrawnButTheirCopiesAre) {
    GameObject* tmpl = GameObject::Create("LogTemplate", Engine::Get().templateScene());
    tmpl->AddComponent<MeshRenderer>()->mesh = "Log";
    // Counted once the template has its renderer, so the rise of one below belongs to the copy.
    size_t before = MeshRenderer::Live().size();
    GameObject* copy = Instantiate(tmpl);
    auto* r = copy->GetComponent<MeshRenderer>();
    EXPECT_TRUE(Listed(r));
    EXPECT_EQ(r->mesh, "Log");
    EXPECT_EQ(MeshRenderer::Live().size(), before + 1) << "the template itself is still not listed";
}

TEST_F(MeshRendererTest, ResetDropsEveryRendererWithoutDanglingEntries) {
    for (int i = 0; i < 10; ++i) GameObject::Create("Log")->AddComponent<MeshRenderer>();
    // No frame runs between the reset and the checks, so the reset must empty the lists itself.
    Engine::Get().ResetForTests();
    EXPECT_TRUE(MeshRenderer::Live().empty());
    EXPECT_TRUE(LineRenderer::Live().empty());
    EXPECT_TRUE(Camera::Live().empty());
}

TEST_F(MeshRendererTest, UnknownMeshNamesDrawNothing) {
    auto* r = GameObject::Create("Odd")->AddComponent<MeshRenderer>();
    r->mesh = "Teapot";
    // An index of -1 stands for no mesh. No refresh is called after the name changes below, so the
    // index has to follow the name by itself.
    EXPECT_EQ(r->meshIndex(), -1);
    r->mesh = "Log";
    EXPECT_EQ(r->meshIndex(), Meshes::IndexOf("Log")) << "a changed name is seen at once";
}

TEST_F(MeshRendererTest, LinePointsAreInTheLinesOwnSpaceUnlessWorldSpace) {
    GameObject* g = GameObject::Create("Bonus Line");
    g->transform()->setPosition({0, 10, 0});
    g->transform()->setLocalScale({2, 2, 2});
    auto* line = g->AddComponent<LineRenderer>();
    line->setPositionCount(2);
    line->SetPosition(0, {-1, 0, 0});
    line->SetPosition(1, {1, 0, 0});
    line->SetPosition(5, {9, 9, 9});  // out of range: ignored
    EXPECT_EQ(line->positionCount(), 2);
    // Reading out of range gives zero instead of failing, as writing out of range does nothing.
    EXPECT_EQ(line->GetPosition(7), Vector3::zero());
    auto world = line->WorldPoints();
    ASSERT_EQ(world.size(), 2u);
    // Scale is applied first and position second: (-1, 0, 0) doubled is (-2, 0, 0), and moved up
    // by 10 it is (-2, 10, 0).
    EXPECT_EQ(world[0], (Vector3{-2, 10, 0}));
    EXPECT_EQ(world[1], (Vector3{2, 10, 0}));
    line->useWorldSpace = true;
    // In world space the stored point comes back untouched by the object's scale and position. The
    // flag changes how points are read, not what is stored.
    EXPECT_EQ(line->WorldPoints()[1], (Vector3{1, 0, 0}));
}
}  // namespace
