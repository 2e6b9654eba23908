// The renderer's components and assets as scene files name them: built-in meshes and materials
// are known to the asset catalogue, and a material named in a file is the very shared object game
// code and the renderer use.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Skybox.h"
#include "engine/scene_io/SceneLibrary.h"
#include "tests/support/EngineTest.h"

namespace {
// Loads scenes from JSON text through a SceneLibrary and checks the components that come out,
// against the same registry and asset catalogue the loader uses. SetUp fills the registry before
// the library is made on it, Build turns a text into objects in the active scene, and whatever the
// loader objects to is gathered in a list that tests compare or search.
class RenderRegistrationTest : public EngineTest {
protected:
    ComponentRegistry registry;
    std::unique_ptr<SceneLibrary> lib;
    // Each entry is the place in the file, a colon and the complaint, in the order reported.
    std::vector<std::string> problems;

    void SetUp() override {
        EngineTest::SetUp();
        RegisterRenderComponents(registry);
        lib = std::make_unique<SceneLibrary>(registry, AssetCatalogue::Default());
        // The callback holds the fixture's address, so the library must not outlive the fixture's
        // list.
        lib->SetReporter([this](const LoadProblem& p) { problems.push_back(p.pointer + ": " + p.what); });
    }
    void TearDown() override {
        // Dropped by hand so that the library goes before the engine is torn down and before the
        // members its callback writes to.
        lib.reset();
        EngineTest::TearDown();
    }
    std::vector<GameObject*> Build(const char* text) {
        return lib->BuildScene(Json::parse(text), "Test.json", *Engine::Get().activeScene());
    }
};

TEST_F(RenderRegistrationTest, EveryRendererComponentHasItsName) {
    for (const char* name : {"MeshRenderer", "LineRenderer", "Camera", "Light", "Skybox", "ParticleSystem"})
        EXPECT_NE(registry.Find(name), nullptr) << name;
    AssetCatalogue& assets = AssetCatalogue::Default();
    for (const char* mesh : {"Box", "Capsule", "Cylinder", "Plane", "Sphere", "Log"}) EXPECT_TRUE(assets.Has("mesh", mesh)) << mesh;
    for (const char* mat : {"Default", "White", "Sky", "Log", "Transparent"}) EXPECT_TRUE(assets.Has("material", mat)) << mat;
    // Names that do not exist must be refused, or the checks above would pass for a catalogue that
    // says yes to anything.
    EXPECT_FALSE(assets.Has("mesh", "Teapot"));
    EXPECT_FALSE(assets.Has("material", "Marble"));
    // Compares addresses, so an equal copy of the material would fail.
    EXPECT_EQ(assets.Find<Material>("material", "Sky"), Materials::Find("Sky").get())
        << "the catalogue hands out the renderer's own shared material";
}

TEST_F(RenderRegistrationTest, FilesSetRenderersLinesCamerasAndTheSky) {
    auto roots = Build(R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [
            {"Camera": {"fieldOfView": 40, "clearFlags": "SolidColor", "backgroundColor": "#336699"}},
            {"Skybox": {"material": "Sky"}}]},
        {"name": "Log", "components": [{"MeshRenderer": {"mesh": "Log", "material": "Log", "enabled": false}}]},
        {"name": "Line", "components": [{"LineRenderer": {"points": [[0, 0, 0], [0, 2, 0]], "startWidth": 0.2,
                                                           "startColor": [1, 0, 0]}}]}
    ]})");
    // Comparing with an empty list, not just its size, prints the stray complaints when this
    // fails.
    EXPECT_EQ(problems, std::vector<std::string>{});
    ASSERT_EQ(roots.size(), 3u);
    auto* cam = roots[0]->GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    // The hex text is read as pairs in the order red, green, blue: 33, 66, 99.
    EXPECT_EQ(cam->backgroundColor, Color::FromBytes(0x33, 0x66, 0x99));
    EXPECT_EQ(roots[0]->GetComponent<Skybox>()->drawnMaterial(), Materials::Find("Sky"));
    auto* r = roots[1]->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mesh, "Log");
    EXPECT_EQ(r->sharedMaterial(), Materials::Find("Log")) << "one shared object, not a copy";
    EXPECT_FALSE(r->enabled());
    auto* line = roots[2]->GetComponent<LineRenderer>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_FLOAT_EQ(line->startWidth, 0.2f);
    // The file gives three numbers and the result still equals red, so the missing alpha is filled
    // in.
    EXPECT_EQ(line->startColor, Color::red());
}

TEST_F(RenderRegistrationTest, UnknownMeshesAndMaterialsAreReportedWhereTheyStand) {
    Build(R"({"objects": [{"name": "Odd", "components": [{"MeshRenderer": {"mesh": "Teapot", "material": "Marble"}}]}]})");
    // Both names are wrong in one component and both are reported: the first does not end the
    // reading of the rest. Stopping here on another count keeps the indexes below valid.
    ASSERT_EQ(problems.size(), 2u);
    // The place is a path from the root with indexes counted from 0: first object, first
    // component, then the field.
    EXPECT_NE(problems[0].find("/objects/0/components/0/MeshRenderer/mesh"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("/objects/0/components/0/MeshRenderer/material"), std::string::npos) << problems[1];
}
}  // namespace
