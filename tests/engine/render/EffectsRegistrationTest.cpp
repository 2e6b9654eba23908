// Particle systems and the camera rig's parts as scene files give them, and written back.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/CameraRig.h"
#include "engine/render/EffectsRegistration.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Transposer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/scene_io/SceneLibrary.h"
#include "engine/scene_io/SceneWriter.h"
#include "tests/support/EngineTest.h"

namespace {
// Loads small scenes from JSON text with the particle and camera components registered, and checks
// the built objects, the form they are written back in and the places named in problem reports.
// Load sends the text through SceneLibrary into the engine's active scene, and the reporter adds
// each problem to problems as its JSON pointer followed by what is wrong. One test takes a good
// scene through load, play, write and reload; the other feeds in one bad value at a time.
class EffectsRegistrationTest : public EngineTest {
protected:
    ComponentRegistry registry;
    AssetCatalogue assets;
    std::vector<std::string> problems;
    // Held by pointer so that it can be built in SetUp, once the registry is filled. Declared
    // last, it is destroyed before the problems list its reporter writes to.
    std::unique_ptr<SceneLibrary> library;

    void SetUp() override {
        EngineTest::SetUp();
        RegisterEffectsComponents(registry);
        library = std::make_unique<SceneLibrary>(registry, assets);
        library->SetReporter([this](const LoadProblem& p) { problems.push_back(p.pointer + ": " + p.what); });
    }
    // Gives back the top-level objects, which the tests index in file order.
    std::vector<GameObject*> Load(const char* text) {
        return library->BuildScene(Json::parse(text), "level.json", *Engine::Get().activeScene());
    }
};

TEST_F(EffectsRegistrationTest, EffectsAndCamerasReadFromAFileAndWriteBackTheSame) {
    // A range may be a pair or a single number, a colour may be hex text or an array with or
    // without alpha, and an object is referred to by a slash-separated path from the top level.
    auto roots = Load(R"({"objects": [
      {"name": "Tower", "children": [{"name": "BottomGround"}]},
      {"name": "Confetti", "components": [{"ParticleSystem": {
          "duration": 1, "looping": false, "playOnAwake": false,
          "startLifetime": [0.5, 1.5], "startSpeed": 4, "startSize": [0.1, 0.2],
          "startColor": {"min": "#FF0000", "max": [0, 0, 1]}, "gravityModifier": 0.5,
          "simulationSpace": "World", "maxParticles": 300, "rateOverTime": 0,
          "bursts": [{"time": 0, "count": 40}, {"time": 0.2, "count": 10, "cycles": 3, "interval": 0.1}],
          "shape": "Sphere", "shapeRadius": 0.3, "colorOverLifetimeEnd": [1, 1, 1, 0]}}]},
      {"name": "CamPhase3", "components": [
          {"VirtualCamera": {"follow": "Tower/BottomGround", "lookAt": "Tower/BottomGround", "priority": 11,
                             "fieldOfView": 50}},
          {"Transposer": {"followOffset": [0, 4, -12], "bindingMode": "WorldSpace", "damping": 0.5}}]},
      {"name": "Main Camera", "components": [{"CameraRig": {}}]}
    ]})");
    ASSERT_TRUE(problems.empty()) << problems.front();
    ASSERT_EQ(roots.size(), 4u);

    auto* ps = roots[1]->GetComponent<ParticleSystem>();
    ASSERT_TRUE(ps);
    EXPECT_FALSE(ps->looping);
    EXPECT_FLOAT_EQ(ps->startLifetime.min, 0.5f);
    EXPECT_FLOAT_EQ(ps->startLifetime.max, 1.5f);
    EXPECT_FLOAT_EQ(ps->startSpeed.min, 4.0f);
    EXPECT_EQ(ps->startColor.min, Color::red());
    EXPECT_EQ(ps->startColor.max, Color::blue());
    EXPECT_EQ(ps->simulationSpace, ParticleSimulationSpace::World);
    EXPECT_EQ(ps->shape, ParticleShape::Sphere);
    ASSERT_EQ(ps->bursts.size(), 2u);
    EXPECT_EQ(ps->bursts[1].cycles, 3);
    // With playOnAwake false, emission waits for this call. After one frame only the burst at time
    // 0 has fired: the rate is 0, the second burst is due at 0.2, and the shortest lifetime of 0.5
    // keeps all 40 alive.
    ps->Play();
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 40);

    auto* cam = roots[2]->GetComponent<VirtualCamera>();
    ASSERT_TRUE(cam && cam->GetTransposer());
    EXPECT_EQ(cam->follow.get(), roots[0]->transform()->GetChild(0));
    EXPECT_EQ(cam->priority, 11);
    EXPECT_EQ(cam->GetTransposer()->followOffset, (Vector3{0, 4, -12}));
    EXPECT_EQ(CameraRig::Current(), roots[3]->GetComponent<CameraRig>());
    // The target is at the origin, so the view equals the offset. The damping of 0.5 does not
    // show, since the first placement is exact.
    EXPECT_EQ(CameraRig::Current()->outputPosition(), (Vector3{0, 4, -12}));

    SceneWriter writer(registry);
    Json written = writer.WriteScene(roots, Engine::Get().activeScene()->settings);
    // The scene is written before the reset, and roots, ps and cam are not used after it; the
    // second scene is built from written alone.
    Engine::Get().ResetForTests();
    auto again = library->BuildScene(written, "again.json", *Engine::Get().activeScene());
    ASSERT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(SceneWriter(registry).WriteScene(again, Engine::Get().activeScene()->settings), written);
}

TEST_F(EffectsRegistrationTest, BadValuesAreReportedWhereTheyAre) {
    struct Case {
        const char* component;
        const char* pointer;
    };
    // A list of the wrong length, unknown keys in an object and in an array element, and two
    // unknown enum names. An unknown key is reported by its own path, a bad value by that of its
    // field.
    const Case cases[] = {
        {R"({"ParticleSystem": {"startSize": [1, 2, 3]}})", "/ParticleSystem/startSize"},
        {R"({"ParticleSystem": {"startColor": {"low": "#FFFFFF"}}})", "/ParticleSystem/startColor/low"},
        {R"({"ParticleSystem": {"bursts": [{"time": 0, "amount": 4}]}})", "/ParticleSystem/bursts/0/amount"},
        {R"({"ParticleSystem": {"simulationSpace": "Screen"}})", "/ParticleSystem/simulationSpace"},
        {R"({"Transposer": {"bindingMode": "Orbit"}})", "/Transposer/bindingMode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        problems.clear();
        std::string doc = std::string(R"({"objects": [{"name": "Fx", "components": [)") + c.component + "]}]}";
        Load(doc.c_str());
        // Leaves the test if nothing was reported, since problems[0] is read below.
        ASSERT_FALSE(problems.empty());
        std::string where = std::string("/objects/0/components/0") + c.pointer;
        // Only the start is compared, as the entry goes on with a colon and the message.
        EXPECT_EQ(problems[0].substr(0, where.size()), where) << problems[0];
    }
}
}  // namespace
