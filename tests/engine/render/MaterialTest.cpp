// Materials: named colours, shared assets against a renderer's own instance, and material files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene_io/AssetCatalogue.h"
#include "tests/support/EngineTest.h"

namespace {
// The engine's reset gives every test the built-in materials in their own colours.
class MaterialTest : public EngineTest {};

TEST_F(MaterialTest, NamedColoursAndTheMainColourAreOneSet) {
    Material m("Paint", Color::red());
    EXPECT_EQ(m.GetColor("_Color"), Color::red());
    m.SetColor("_Color", Color::blue());
    EXPECT_EQ(m.color(), Color::blue()) << "\"_Color\" is the main colour";
    // GetColor alone cannot tell a property that was never set from one set to white; HasProperty
    // can.
    EXPECT_FALSE(m.HasProperty("_Color1"));
    EXPECT_EQ(m.GetColor("_Color1"), Color::white()) << "a property never set reads white";
    m.SetColor("_Color1", Color::green());
    EXPECT_TRUE(m.HasProperty("_Color1"));
    EXPECT_EQ(m.GetColor("_Color1"), Color::green());
    EXPECT_EQ(m.color(), Color::blue());
}

TEST_F(MaterialTest, TheSkyMaterialIsOneSharedObjectWithBothGradientColours) {
    MaterialPtr sky = Materials::Find("Sky");
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->shader, MaterialShader::Gradient);
    EXPECT_TRUE(sky->HasProperty("_Color1"));
    EXPECT_TRUE(sky->HasProperty("_Color2"));
    // This recolours the built-in material itself, not a copy, so only the engine's reset gives
    // the next test the old colour.
    sky->SetColor("_Color1", Color::red());
    EXPECT_EQ(Materials::Find("Sky")->GetColor("_Color1"), Color::red()) << "every holder sees the change";
}

TEST_F(MaterialTest, SharedMaterialChangesEveryRendererButAnInstanceOnlyItsOwn) {
    auto wood = std::make_shared<Material>("Wood", Color::FromBytes(130, 80, 40));
    // Registered before use, so that looking up "Wood" below gives this very object and both
    // renderers share it.
    Materials::Register(wood);
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    a->setSharedMaterial(wood.get());
    b->setSharedMaterial(Materials::Find("Wood"));
    EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());

    // The colour changes after both renderers were given the material, which shows that they refer
    // to it and hold no copy of its colour.
    wood->setColor(Color::green());
    EXPECT_EQ(a->drawnMaterial().color(), Color::green());
    EXPECT_EQ(b->drawnMaterial().color(), Color::green());

    // The first call to material() copies the shared material into an instance that belongs to
    // this renderer, which then draws with it. Later calls return the same instance, so merely
    // reading through material() already parts the renderer from the shared one.
    Material* own = a->material();
    EXPECT_EQ(a->material(), own) << "the instance is made once";
    own->setColor(Color::red());
    EXPECT_EQ(a->drawnMaterial().color(), Color::red());
    EXPECT_EQ(b->drawnMaterial().color(), Color::green());
    EXPECT_EQ(wood->color(), Color::green()) << "the asset is untouched";
    EXPECT_EQ(a->materialAsset().name, "Wood") << "files still name the source material";

    // The instance behind own is dropped here, so that pointer is not used again below.
    a->setSharedMaterial(Materials::Find("White"));
    EXPECT_EQ(a->drawnMaterial().color(), Color::white()) << "setting a material drops the instance";
}

TEST_F(MaterialTest, CopiedRendererWithAnInstanceGetsAnInstanceOfItsOwn) {
    GameObject* g = GameObject::Create("Piece");
    auto* r = g->AddComponent<MeshRenderer>();
    r->setSharedMaterial(Materials::Find("White"));
    // The original gets its instance before the copy is made. If copying merely shared that
    // instance, turning the copy red would turn the original red too.
    r->material()->setColor(Color::blue());
    GameObject* copy = Instantiate(g);
    auto* rc = copy->GetComponent<MeshRenderer>();
    rc->material()->setColor(Color::red());
    EXPECT_EQ(r->drawnMaterial().color(), Color::blue()) << "recolouring the copy leaves the original";
    EXPECT_EQ(rc->drawnMaterial().color(), Color::red());
}

TEST_F(MaterialTest, RendererWithoutMaterialDrawsTheDefault) {
    auto* r = GameObject::Create("Bare")->AddComponent<MeshRenderer>();
    EXPECT_EQ(r->drawnMaterial().name, "Default");
    // The default is a fallback for drawing only: the renderer still reports that no material was
    // assigned to it.
    EXPECT_TRUE(r->materialAsset().name.empty());
    r->material()->setColor(Color::red());
    EXPECT_EQ(Materials::Find("Default")->color(), Color(0.85f, 0.85f, 0.85f)) << "the instance is a copy";
}

// Material files in a scratch content folder.
class MaterialFiles : public MaterialTest {
protected:
    std::filesystem::path dir;
    std::string savedContent;
    void SetUp() override {
        MaterialTest::SetUp();
        // The process id in the name keeps test processes running side by side out of each other's
        // folder.
        dir = std::filesystem::temp_directory_path() / ("timberyard-materials-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "materials");
        // The default catalogue is shared by the whole process, so its folder is remembered here
        // and put back in TearDown, before the scratch folder is deleted.
        savedContent = AssetCatalogue::Default().contentDir();
        AssetCatalogue::Default().SetContentDir(dir.string());
    }
    void TearDown() override {
        AssetCatalogue::Default().SetContentDir(savedContent);
        std::filesystem::remove_all(dir);
        MaterialTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / "materials" / (name + ".json")) << text;
    }
};

TEST_F(MaterialFiles, AFileMaterialIsReadOnceAndSharedAfterwards) {
    Write("Glass", R"({"color": [0.5, 0.8, 1, 0.3], "renderMode": "Transparent", "shader": "Lit",
                       "colors": {"_Color1": "#FF0000"}})");
    // Asked before the first Find, so the file alone must be enough for the material to exist.
    EXPECT_TRUE(Materials::Exists("Glass"));
    MaterialPtr m = Materials::Find("Glass");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->color(), Color(0.5f, 0.8f, 1, 0.3f));
    EXPECT_TRUE(m->transparent());
    EXPECT_EQ(m->GetColor("_Color1"), Color::red());
    // This compares pointers, not colours: the second lookup must return the object already
    // loaded.
    EXPECT_EQ(Materials::Find("Glass"), m);
}

struct BadFile {
    const char* text;
    const char* expect;  // part of the message
};
// The fixture already derives from testing::Test through MaterialFiles, so only the parameter
// interface is added; TestWithParam would bring in a second Test base.
class BrokenMaterialFile : public MaterialFiles, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BrokenMaterialFile, IsReportedWithItsPlaceAndGivesNoMaterial) {
    Write("Broken", GetParam().text);
    std::vector<std::string> warnings;
    Debug::SetListener([&](const std::string&, const std::string& text) { warnings.push_back(text); });
    // The first lookup reads the file and warns. The second must fail silently, which means the
    // failure has to be remembered.
    EXPECT_FALSE(Materials::Find("Broken"));
    EXPECT_FALSE(Materials::Find("Broken"));
    ASSERT_EQ(warnings.size(), 1u) << "one warning, however often it is asked for";
    EXPECT_NE(warnings[0].find("Broken.json"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(GetParam().expect), std::string::npos) << warnings[0];
}

// The first two files fail as a whole, one cut short and one valid JSON of the wrong kind. The
// others fail at one key, and the message must give its path, such as /colors/_Color1 for the
// number 5 in place of a colour. A misspelt key is an error too and is not passed over.
INSTANTIATE_TEST_SUITE_P(Files, BrokenMaterialFile,
                         ::testing::Values(BadFile{"{\"color\": [1, 0", "not valid JSON"},
                                           BadFile{"[1, 2, 3]", "expected an object"},
                                           BadFile{"{\"color\": \"blue\"}", "/color"},
                                           BadFile{"{\"shader\": \"Toon\"}", "/shader: expected one of Lit, Unlit, Gradient"},
                                           BadFile{"{\"colors\": {\"_Color1\": 5}}", "/colors/_Color1"},
                                           BadFile{"{\"colour\": [1, 1, 1]}", "/colour: unknown key"}));

TEST_F(MaterialFiles, NamesCannotReachOutsideTheMaterialsFolder) {
    // A well-formed material one level above the materials folder, exactly where "../Outside"
    // would lead. The lookup must therefore fail because of the name, not because the file is
    // absent or broken.
    std::ofstream(dir / "Outside.json") << R"({"color": [1, 0, 0]})";
    EXPECT_FALSE(Materials::Exists("../Outside"));
    EXPECT_FALSE(Materials::Find("../Outside"));
    EXPECT_FALSE(Materials::Exists("Missing"));
}
}  // namespace
