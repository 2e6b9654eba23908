// What the renderer draws, read back from the frame: orientation, culling, visibility, materials,
// the sky, lines, particles, texts, the rig's view and instancing.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Skybox.h"
#include "engine/render/TextDrawing.h"
#include "engine/render/UiDrawing.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/TextLabel.h"
#include "tests/engine/render/RenderTestWindow.h"

namespace {
// Sets up small scenes, draws them through the RenderTest fixture and reads pixels and draw
// statistics back. Most tests place shapes before a camera that clears to this one dark colour, so
// a pixel that still has it shows that nothing covered it. Colours are compared with Near, which
// allows a tolerance. Tests that swap something shared, such as the installed renderer, the UI's
// drawing or an overlay hook, put it back when done. The suite at the end needs a renderer that
// has not drawn yet, so it builds its own camera and scene.
const Color kBackground = Color::FromBytes(20, 30, 40);

// The camera starts at the origin looking along +z, so positions with a positive z are in front of
// it; tests that need another view move it themselves.
class RenderSystemTest : public RenderTest {
protected:
    Camera* cam = nullptr;
    void SetUp() override {
        RenderTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // code below would go on to build a scene for a test that is not going to run.
        if (IsSkipped()) return;
        GameObject* g = GameObject::Create("Main Camera");
        g->tag = "MainCamera";
        cam = g->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = kBackground;
    }
    // An unlit shape, so its pixels are exactly its colour.
    MeshRenderer* Shape(const char* mesh, Vector3 at, Color c, Vector3 scale = Vector3::one(),
                        Quaternion rot = Quaternion::identity()) {
        GameObject* g = GameObject::Create(mesh);
        g->transform()->setPosition(at);
        g->transform()->setRotation(rot);
        g->transform()->setLocalScale(scale);
        auto* r = g->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        // Each shape gets a material of its own, so a test may change the shader or mode of one
        // without touching the others.
        auto m = std::make_shared<Material>(std::string(mesh) + " paint", c);
        m->shader = MaterialShader::Unlit;
        r->setSharedMaterial(m);
        return r;
    }
    static Color Centre(const Texture2D& t) { return t.GetPixel(kWidth / 2, kHeight / 2); }
};

// Screen texts, captures and the screenshot tool go to the renderer in the engine's render slot:
// one made beside it (a probe of the shaders, a window's renderer being replaced) and dropped
// again must not leave them with none.
TEST_F(RenderSystemTest, TheRendererDrawingIsTheInstalledOneWhateverIsMadeAndDroppedBesideIt) {
    EXPECT_EQ(RenderSystem::Active(), renderer.get());
    std::string error;
    std::shared_ptr<RenderSystem> other = RenderSystem::Create(&error);
    ASSERT_TRUE(other) << error;
    EXPECT_EQ(RenderSystem::Active(), renderer.get()) << "made, not installed";
    other.reset();
    EXPECT_EQ(RenderSystem::Active(), renderer.get());
    // The fixture's own pointer keeps the renderer alive while it is out of the engine, so it can
    // be added again below; the slot is empty in between.
    Engine::Get().RemoveSystem(renderer.get());
    EXPECT_EQ(RenderSystem::Active(), nullptr);
    Engine::Get().AddSystem(renderer);
}

TEST_F(RenderSystemTest, WorldRightAndUpLandOnTheScreensRightAndTop) {
    // At about 14 pixels a unit, 1.5 units is 21 pixels right of the centre and the blue box's 3
    // units are 42 up. The boxes are some 14 pixels wide, so the probes land well inside them.
    Shape("Box", {1.5f, 0, 10}, Color::red());
    Shape("Box", {0, 3, 10}, Color::blue());
    Texture2D t = Draw();
    // 10 units away, one unit is about 14 pixels.
    EXPECT_TRUE(Near(t.GetPixel(kWidth / 2 + 20, kHeight / 2), Color::red())) << "+x is on the right";
    EXPECT_TRUE(Near(t.GetPixel(kWidth / 2 - 20, kHeight / 2), kBackground)) << "and not mirrored to the left";
    EXPECT_TRUE(Near(t.GetPixel(kWidth / 2, kHeight / 2 + 42), Color::blue())) << "+y is at the top";
    EXPECT_TRUE(Near(t.GetPixel(kWidth / 2, kHeight / 2 - 42), kBackground));
    EXPECT_TRUE(Near(Centre(t), kBackground));
}

TEST_F(RenderSystemTest, OneSidedPlaneShowsFromAboveOnly) {
    Shape("Plane", {0, -2, 10}, Color::green(), {0.3f, 1, 0.3f});
    cam->transform()->setPosition({0, 3, 0});
    cam->transform()->LookAt({0, -2, 10});
    EXPECT_TRUE(Near(Centre(Draw()), Color::green())) << "front faces survive culling";
    // The plane lies at y -2: the first view was 5 above it and this one is 5 below, aimed at the
    // same point, so the side seen is all that differs.
    cam->transform()->setPosition({0, -7, 0});
    cam->transform()->LookAt({0, -2, 10});
    EXPECT_TRUE(Near(Centre(Draw()), kBackground)) << "its underside is culled";
}

TEST_F(RenderSystemTest, HiddenRenderersAndInactiveObjectsAreNotDrawn) {
    MeshRenderer* r = Shape("Box", {0, 0, 5}, Color::red());
    EXPECT_TRUE(Near(Centre(Draw()), Color::red()));
    r->setEnabled(false);
    EXPECT_TRUE(Near(Centre(Draw()), kBackground));
    // Enabled again first, so that the next picture depends on the object's active state alone.
    r->setEnabled(true);
    r->gameObject()->SetActive(false);
    EXPECT_TRUE(Near(Centre(Draw()), kBackground));
}

TEST_F(RenderSystemTest, NearerSurfacesHideFartherOnes) {
    Shape("Box", {0, 0, 20}, Color::red(), {4, 4, 1});
    Shape("Sphere", {0, 0, 10}, Color::blue());
    EXPECT_TRUE(Near(Centre(Draw()), Color::blue()));
}

TEST_F(RenderSystemTest, SharedMaterialColourShowsOnEveryUserAtTheNextFrame) {
    MeshRenderer* a = Shape("Box", {-1.2f, 0, 8}, Color::red());
    MeshRenderer* b = Shape("Box", {1.2f, 0, 8}, Color::red());
    // From here both boxes use one material object, and the colour set through a must reach b with
    // no further call on b.
    b->setSharedMaterial(a->sharedMaterial());
    a->sharedMaterial()->setColor(Color::green());
    Texture2D t = Draw();
    // At 8 units the boxes reach from about 13 to 31 pixels either side of the centre, so 14 is
    // just inside their inner edges.
    EXPECT_TRUE(Near(t.GetPixel(kWidth / 2 - 14, kHeight / 2), Color::green()));
    EXPECT_TRUE(Near(t.GetPixel(kWidth / 2 + 14, kHeight / 2), Color::green()));
    // material() gives b a material of its own where sharedMaterial() would hand back the common
    // one, so a must stay green.
    b->material()->setColor(Color::blue());
    t = Draw();
    EXPECT_TRUE(Near(t.GetPixel(kWidth / 2 - 14, kHeight / 2), Color::green()));
    EXPECT_TRUE(Near(t.GetPixel(kWidth / 2 + 14, kHeight / 2), Color::blue()));
}

TEST_F(RenderSystemTest, SeeThroughMaterialBlendsWithWhatIsBehind) {
    Shape("Box", {0, 0, 20}, Color::red(), {8, 8, 1});
    MeshRenderer* glass = Shape("Box", {0, 0, 8}, Color(0, 0, 1, 0.5f));
    glass->sharedMaterial()->renderMode = RenderMode::Transparent;
    // Half of the blue in front plus half of the red behind: about 0.5 in each. Both shapes are
    // unlit, so no light shifts the numbers.
    Color c = Centre(Draw());
    EXPECT_NEAR(c.r, 0.5f, 0.05f);
    EXPECT_NEAR(c.b, 0.5f, 0.05f);
}

TEST_F(RenderSystemTest, LitSurfacesAreBrighterFacingTheSun) {
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->setEulerAngles({90, 0, 0});  // shining straight down
    sun->AddComponent<Light>();
    MeshRenderer* top = Shape("Box", {0, -1.5f, 6}, Color::white(), {2, 0.5f, 2});
    top->sharedMaterial()->shader = MaterialShader::Lit;
    cam->transform()->setPosition({0, 2, 0});
    // The line of sight comes down to the top's height, -1.25, at about z 5.6. That is within the
    // box's 5 to 7, so the centre pixel shows the top and not the front side.
    cam->transform()->LookAt({0, -1.5f, 6});
    Color lit = Centre(Draw());
    sun->transform()->setEulerAngles({-90, 0, 0});  // from below: the top only gets ambient light
    Color dark = Centre(Draw());
    // The view and the box are the same in both pictures, so the difference is the sun's share
    // alone.
    EXPECT_GT(lit.r, dark.r + 0.2f);
    EXPECT_GT(dark.r, 0.2f) << "ambient light keeps shadowed sides readable";
}

TEST_F(RenderSystemTest, SolidsCastTheSunsShadowOnWhatIsBelow) {
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->setEulerAngles({90, 0, 0});  // straight down
    sun->AddComponent<Light>();
    MeshRenderer* ground = Shape("Plane", {0, -2, 8}, Color::white(), {2, 1, 2});
    ground->sharedMaterial()->shader = MaterialShader::Lit;
    MeshRenderer* block = Shape("Box", {-2, 0, 8}, Color::white(), {2.5f, 0.3f, 2.5f});
    block->sharedMaterial()->shader = MaterialShader::Lit;
    cam->transform()->setPosition({0, 6, 0});
    cam->transform()->LookAt({0, -2, 8});
    // The block hangs over the left of the ground, its shadow right below it; the camera sees
    // the ground under it past its near edge.
    auto groundAt = [&](float x) {
        // Draws a new frame at every call, so changes made to the block or the shadow setting
        // between calls show up in the next reading.
        Texture2D t = Draw();
        Vector3 p{x, -2, 8};
        Matrix4 vp = cam->projectionMatrix(static_cast<float>(kWidth) / kHeight) *
                     ViewMatrixFromPose(cam->viewPosition(), cam->viewRotation());
        // The result runs from -1 to 1 across the picture with y up, so 0 maps to half the width
        // or height. The position must be in view, or the pixel would lie outside the picture.
        Vector3 ndc = vp.MultiplyPoint(p);
        return t.GetPixel(static_cast<int>((ndc.x * 0.5f + 0.5f) * kWidth), static_cast<int>((ndc.y * 0.5f + 0.5f) * kHeight));
    };
    renderer->SetShadows(true);  // the map is an option, off by default
    // The block covers x from -3.25 to -0.75, so -2.5 is under it and 2.5 is open ground at the
    // same distance. The sight line to the shaded point passes the block's height near z 6, before
    // its near edge at 6.75.
    Color shaded = groundAt(-2.5f), sunny = groundAt(2.5f);
    EXPECT_LT(shaded.r, sunny.r - 0.15f) << "the ground under the block is in its shadow";
    EXPECT_GT(shaded.r, 0.2f) << "ambient light keeps a shadow readable";
    block->gameObject()->SetActive(false);
    EXPECT_NEAR(groundAt(-2.5f).r, sunny.r, 0.04f) << "the shadow goes with its caster";
    // Back in place, so that the last reading differs from the first in the map alone.
    block->gameObject()->SetActive(true);
    renderer->SetShadows(false);
    EXPECT_NEAR(groundAt(-2.5f).r, sunny.r, 0.04f) << "without the map the ground is lit alike";
}

TEST_F(RenderSystemTest, BlobShadowDarkensTheGroundUnderItsObjectOnly) {
    // Left unlit, so the ground is plain white and any darkening on it comes from the blob.
    Shape("Plane", {0, -2, 8}, Color::white(), {2, 1, 2});
    MeshRenderer* crate = Shape("Box", {0, -1.5f, 8}, Color::red());
    auto* blob = crate->gameObject()->AddComponent<BlobShadow>();
    // Three units wide, so it reaches 1.5 to each side: the point at x 0.9 is within it and the
    // one at 2.6 is not. The crate itself ends at 0.5.
    blob->size = {3, 3};
    // The distance from the crate's centre at y -1.5 down to the ground at -2.
    blob->drop = 0.5f;
    blob->strength = 0.6f;
    cam->transform()->setPosition({0, 6, 0});
    cam->transform()->LookAt({0, -2, 8});
    // Takes a picture already drawn, so several points can be read from one frame. The camera must
    // not have moved since that frame.
    auto at = [&](const Texture2D& t, Vector3 p) {
        Matrix4 vp = cam->projectionMatrix(static_cast<float>(kWidth) / kHeight) *
                     ViewMatrixFromPose(cam->viewPosition(), cam->viewRotation());
        Vector3 ndc = vp.MultiplyPoint(p);
        return t.GetPixel(static_cast<int>((ndc.x * 0.5f + 0.5f) * kWidth), static_cast<int>((ndc.y * 0.5f + 0.5f) * kHeight));
    };
    Texture2D t = Draw();
    Color beside = at(t, {0.9f, -2, 8}), far = at(t, {2.6f, -2, 8});
    EXPECT_LT(beside.r, 0.8f) << "the ground just beside the crate is in its shade";
    EXPECT_GT(far.r, 0.95f) << "and the ground away from it is not";
    // This point is on the crate's upper front edge, which the blob must not paint over.
    EXPECT_TRUE(Near(at(t, {0, -1.0f, 7.5f}), Color::red())) << "the crate itself stands above its shadow";
    crate->gameObject()->SetActive(false);
    EXPECT_GT(at(Draw(), {0.9f, -2, 8}).r, 0.95f) << "the shadow goes with its object";
}

TEST_F(RenderSystemTest, SkyGradientFollowsItsTwoColourProperties) {
    cam->clearFlags = CameraClearFlags::Skybox;
    cam->gameObject()->AddComponent<Skybox>();
    // The Skybox was given no material, so it draws this shared one; setting colours here reaches
    // it without going through the component.
    MaterialPtr sky = Materials::Find("Sky");
    sky->SetColor("_Color1", Color::red());
    sky->SetColor("_Color2", Color::blue());
    // A negative pitch turns the view up. At 80 degrees the centre pixel is close to the end of
    // the gradient, where one colour stands almost unmixed.
    cam->transform()->setEulerAngles({-80, 0, 0});  // looking up
    EXPECT_TRUE(Near(Centre(Draw()), Color::red()));
    cam->transform()->setEulerAngles({80, 0, 0});  // looking down
    EXPECT_TRUE(Near(Centre(Draw()), Color::blue()));
    sky->SetColor("_Color2", Color::green());
    EXPECT_TRUE(Near(Centre(Draw()), Color::green())) << "a colour set by game code shows at the next frame";
}

TEST_F(RenderSystemTest, LineIsDrawnAlongItsPointsAndShrinksWithThem) {
    GameObject* g = GameObject::Create("Bonus Line");
    g->transform()->setPosition({0, 0, 10});
    auto* line = g->AddComponent<LineRenderer>();
    line->points = {{-3, 0, 0}, {3, 0, 0}};
    line->setWidth(0.3f);
    line->setColor(Color::yellow());
    Texture2D t = Draw();
    EXPECT_TRUE(Near(t.GetPixel(kWidth / 2, kHeight / 2), Color::yellow()));
    EXPECT_TRUE(Near(t.GetPixel(kWidth / 2 + 20, kHeight / 2), Color::yellow()));
    // The line now ends at the centre of the picture, so the same probe must fall on the
    // background.
    line->SetPosition(1, {0, 0, 0});
    t = Draw();
    EXPECT_TRUE(Near(t.GetPixel(kWidth / 2 + 20, kHeight / 2), kBackground)) << "point 1 pulled in";
}

TEST_F(RenderSystemTest, ParticlesAreDrawnAsQuadsFacingTheCamera) {
    GameObject* g = GameObject::Create("Confetti");
    g->transform()->setPosition({0, 0, 6});
    g->SetActive(false);  // set up before it wakes, or it would play at once
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->looping = false;
    // With no speed and no radius the particle stays at the emitter, in the centre of the picture.
    ps->startSpeed = FloatRange(0);
    ps->startSize = FloatRange(2);
    // So long that after one frame the change of size and colour over the lifetime has hardly
    // begun.
    ps->startLifetime = FloatRange(10);
    ps->shapeRadius = 0;
    ps->rateOverTime = 0;
    ps->startColor.min = ps->startColor.max = Color::green();
    ps->colorOverLifetimeEnd = Color::white();
    ps->bursts = {ParticleBurst{0, 1, 1, 0.01f}};
    g->SetActive(true);
    // Waking the object must not have started the system; otherwise the green below would say
    // nothing about Play.
    EXPECT_TRUE(Near(Centre(Draw()), kBackground));
    ps->Play();
    // Play alone has not emitted anything yet to draw; the burst at 0 comes out when a frame
    // simulates.
    Engine::Get().Frame(kFrame);
    EXPECT_GT(ps->particleCount(), 0);
    EXPECT_TRUE(Near(Centre(Draw()), Color::green(), 0.1f));
    EXPECT_GT(renderer->stats().particles, 0);
}

TEST_F(RenderSystemTest, WorldLabelsAndScreenTextsShowTheirText) {
    GameObject* g = GameObject::Create("Counter");
    g->transform()->setPosition({0, 0, 5});
    auto* label = g->AddComponent<TextLabel>();
    label->text = "88";
    label->fontSize = 3;  // world labels: local units
    label->color = Color::red();
    Texture2D t = Draw();
    // Glyphs leave gaps and soft edges, so the test counts pixels near the colour instead of
    // trusting one of them.
    int red = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) red += Near(t.GetPixel(x, y), Color::red(), 0.2f);
    EXPECT_GT(red, 100) << "the label is drawn at its transform";
    EXPECT_GE(renderer->stats().glyphs, 2);

    // With the label empty, the overlay text is left as the one source of glyphs in the next
    // picture.
    label->text.clear();
    // The callback runs inside each Draw until it is removed, so it is taken out right after the
    // one picture that needs it.
    auto hook = renderer->AddHook(RenderStage::Overlay, [] {
        TextStyle s;
        s.size = 40;
        s.color = Color::blue();
        s.pivot = {0, 0};
        DrawScreenText("OK", {2, 2}, s);  // bottom left corner
    });
    t = Draw();
    renderer->RemoveHook(hook);
    // Text of size 40 starting at y 2 stays below row 60. If rows were counted from the top, it
    // would land in the upper rows and be counted as high.
    int blueLow = 0, blueHigh = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (Near(t.GetPixel(x, y), Color::blue(), 0.2f)) (y < 60 ? blueLow : blueHigh)++;
    EXPECT_GT(blueLow, 50);
    EXPECT_EQ(blueHigh, 0) << "screen pixels count from the bottom left";
}

// A UI of its own: the renderer draws what the registered drawing hands it, and nothing of a UI
// that is gone.
class OneTextUi : public UiDrawing {
public:
    std::string text = "X";
    int overlays = 0;
    void WorldTexts(std::vector<WorldText>& out) override {
        Matrix4 at;
        // Element 14 is the translation along z in a matrix stored by columns, so this sets the
        // text 5 units ahead of a camera at the origin.
        at.m[14] = 5;  // in front of the camera
        out.push_back({text, Color::red(), {0.5f, 0.5f}, 3.0f, at});
    }
    void DrawOverlay() override {
        ++overlays;
        // A solid corner block, large enough for one probe at pixel (5, 5) to tell whether the
        // overlay ran.
        DrawScreenRect({0, 0}, {20, 20}, Color::blue());
    }
};

TEST_F(RenderSystemTest, TheUiItsDrawingRegistersIsWhatIsDrawn) {
    // A strong pointer, held through the whole test so that the engine's own drawing is still
    // there to register again at the end.
    const std::shared_ptr<UiDrawing> engineUi = CurrentUiDrawing();
    ASSERT_TRUE(engineUi) << "start-up registers the UI's drawing";
    auto ui = std::make_shared<OneTextUi>();
    SetUiDrawing(ui);
    Texture2D t = Draw();
    int red = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) red += Near(t.GetPixel(x, y), Color::red(), 0.2f);
    EXPECT_GT(red, 100) << "the world text it hands over is drawn";
    EXPECT_TRUE(Near(t.GetPixel(5, 5), Color::blue())) << "its overlay is drawn over the world";
    // One Draw asks for the overlay once; a second call in the same frame would paint it twice.
    EXPECT_EQ(ui->overlays, 1);

    ui.reset();  // the drawing is held weakly: a UI that went draws nothing
    t = Draw();
    EXPECT_TRUE(Near(t.GetPixel(5, 5), kBackground));
    EXPECT_TRUE(Near(Centre(t), kBackground));
    // Registered again, or tests that run later in this process could find no UI to draw.
    SetUiDrawing(engineUi);
}

TEST_F(RenderSystemTest, RigPoseIsTheViewDrawn) {
    // The camera's own object stays at the origin facing +z, from where a box at x 20 is out of
    // view. Red in the centre can thus only come from the virtual camera's pose.
    Shape("Box", {20, 0, 0}, Color::red());
    cam->gameObject()->AddComponent<CameraRig>();
    GameObject* v = GameObject::Create("CamPhase1");
    v->transform()->setPosition({10, 0, 0});
    v->transform()->setEulerAngles({0, 90, 0});  // facing the box along +x
    v->AddComponent<VirtualCamera>();
    // A frame has to run first, so that the rig takes up the virtual camera's pose before the
    // picture is drawn.
    Engine::Get().Frame(kFrame);
    EXPECT_TRUE(Near(Centre(Draw()), Color::red()));
}

TEST_F(RenderSystemTest, ThousandsOfLogsShareAFewDrawsAndHiddenOnesAreCulled) {
    auto bark = Materials::Find("Log");
    for (int i = 0; i < 2000; ++i) {
        GameObject* g = GameObject::Create("Log");
        g->transform()->setPosition({static_cast<float>(i % 20) - 10, static_cast<float>(i / 20) * 0.1f - 5, 30});
        auto* r = g->AddComponent<MeshRenderer>();
        r->mesh = "Log";
        r->setSharedMaterial(bark);
    }
    GameObject* behind = GameObject::Create("Behind");
    behind->transform()->setPosition({0, 0, -10});
    behind->AddComponent<MeshRenderer>()->mesh = "Log";
    Draw();
    // The statistics are those of the Draw just above. The log behind the camera is counted as
    // culled and not among the instances, hence 2000 and 1 out of 2001 objects.
    const RenderStats& s = renderer->stats();
    EXPECT_EQ(s.instances, 2000);
    EXPECT_EQ(s.culled, 1);
    EXPECT_LE(s.drawCalls, 2) << "one per level of detail of the log";
    // Logs far away are drawn with fewer sides, none with more than the log itself has.
    EXPECT_LE(s.triangles, 2000L * static_cast<long>(Meshes::Find("Log")->triangleCount()));
    EXPECT_GE(s.triangles, 2000L * static_cast<long>(Meshes::Find("LogFar")->triangleCount()));
    EXPECT_LT(Meshes::Find("LogFar")->triangleCount(), Meshes::Find("Log")->triangleCount());
}

// A round mesh drawn with fewer sides once it is small on the screen must not change its light as
// it crosses that size: the player would see logs and clouds flicker as they move away.
TEST_F(RenderSystemTest, RoundMeshesKeepTheirLightAsTheyShrinkToTheirStandIns) {
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->setEulerAngles({50, 30, 0});
    sun->AddComponent<Light>();
    // The camera's 160 rows see a one-unit-wide mesh 24 pixels wide from 5.8 units away, 40 wide
    // from 3.5: the sizes under which the log's and the sphere's stand-ins are drawn.
    struct Case {
        const char* mesh;
        const char* standIn;
        float nearer, farther;
    };
    // The depths lie on both sides of each switch: the log shrinks from about 26 to 22 pixels
    // around 24, the sphere from about 43 to 36 around 40. So little movement leaves the change of
    // mesh as the main thing that could alter the light.
    for (const Case& c : {Case{"Log", "LogFar", 5.3f, 6.3f}, Case{"Sphere", "SphereFar", 3.2f, 3.8f}}) {
        SCOPED_TRACE(c.mesh);
        // A log lying on its side, across the view.
        MeshRenderer* r = Shape(c.mesh, {0, 0, c.nearer}, Color::FromBytes(160, 110, 60), Vector3::one(),
                                Quaternion::Euler(0, 0, 90));
        r->sharedMaterial()->shader = MaterialShader::Lit;
        GameObject* g = r->gameObject();
        // The mean colour of the mesh's pixels with it `depth` ahead, and the triangles drawn.
        auto meanAt = [&](float depth, long& triangles) {
            g->transform()->setPosition({0, 0, depth});
            Texture2D t = Draw();
            triangles = renderer->stats().triangles;
            // Background pixels are left out of the mean, since the mesh covers fewer pixels from
            // farther away and the average would drift towards the background.
            Color sum{0, 0, 0, 0};
            int n = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    if (Color p = t.GetPixel(x, y); !Near(p, kBackground, 0.02f)) {
                        sum = Color(sum.r + p.r, sum.g + p.g, sum.b + p.b, 0);
                        ++n;
                    }
            // Also guards the division below against a picture with nothing in it.
            EXPECT_GT(n, 100) << "in view at " << depth;
            return Color(sum.r / n, sum.g / n, sum.b / n, 1);
        };
        long nearTriangles = 0, farTriangles = 0;
        const Color nearer = meanAt(c.nearer, nearTriangles), farther = meanAt(c.farther, farTriangles);
        // Exact counts prove that the two pictures show different meshes; without them the colours
        // could agree just because the switch never happened.
        EXPECT_EQ(nearTriangles, static_cast<long>(Meshes::Find(c.mesh)->triangleCount()));
        EXPECT_EQ(farTriangles, static_cast<long>(Meshes::Find(c.standIn)->triangleCount()));
        EXPECT_LT(farTriangles, nearTriangles);
        EXPECT_NEAR(nearer.r, farther.r, 0.03f);
        EXPECT_NEAR(nearer.g, farther.g, 0.03f);
        EXPECT_NEAR(nearer.b, farther.b, 0.03f);
        // Hidden before the next case, whose triangle counts and mean colour would otherwise
        // include this mesh.
        g->SetActive(false);
    }
}

TEST_F(RenderSystemTest, DrawsNothingButTheClearColourWithoutACamera) {
    Shape("Box", {0, 0, 5}, Color::red());
    cam->gameObject()->SetActive(false);
    // The background colour belongs to the camera, so with the camera inactive the frame is
    // cleared to black and not to that colour.
    EXPECT_TRUE(Near(Centre(Draw()), Color::black()));
}
}  // namespace

namespace {
// A renderer compiles its programs as frames first need them. Its own suite, so that it starts
// with a renderer that has drawn nothing yet.
class FirstFramesTest : public RenderTest {};

TEST_F(FirstFramesTest, TheFirstFrameCompilesWhatItDrawsAndLooksAsWithEveryProgramCompiled) {
    // Stops the test at once if something has compiled already, since the counts below are
    // measured from zero.
    ASSERT_EQ(renderer->programsCompiled(), 0) << "nothing is compiled before the first frame";
    GameObject* camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    Camera* cam = camera->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = kBackground;
    cam->transform()->setPosition({0, 6, 0});
    cam->transform()->LookAt({0, -2, 8});
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->setEulerAngles({60, 20, 0});
    sun->AddComponent<Light>();
    // One of each kind of surface a pass draws, each with its own program: flat lit, curved lit,
    // unlit, and a see-through one drawn in a pass of its own; a blob shadow and a text on top.
    auto shape = [](const char* mesh, Vector3 at, Color c, MaterialShader shader, Vector3 scale) {
        GameObject* g = GameObject::Create(mesh);
        g->transform()->setPosition(at);
        g->transform()->setLocalScale(scale);
        auto* r = g->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        auto m = std::make_shared<Material>(std::string(mesh) + " paint", c);
        m->shader = shader;
        r->setSharedMaterial(m);
        return r;
    };
    shape("Box", {0, -2.5f, 8}, Color::white(), MaterialShader::Lit, {6, 1, 6});
    MeshRenderer* log = shape("Cylinder", {-1, -1.2f, 8}, Color::FromBytes(150, 90, 40), MaterialShader::Lit, {1, 1, 1});
    shape("Box", {1.5f, -1.5f, 7}, Color::green(), MaterialShader::Unlit, {0.8f, 0.8f, 0.8f});
    MeshRenderer* glass = shape("Box", {0.5f, -1, 6}, Color(0, 0, 1, 0.5f), MaterialShader::Lit, {1, 1, 1});
    // Changed from the default mode after creation, which moves this lit box out of the pass that
    // draws the solid shapes.
    glass->sharedMaterial()->renderMode = RenderMode::Transparent;
    auto* blob = log->gameObject()->AddComponent<BlobShadow>();
    blob->size = {2, 2};
    blob->drop = 0.9f;
    blob->strength = 0.6f;
    // The hook stays on for every picture up to the comparison, so the first and the last contain
    // the same text.
    const int hook = renderer->AddHook(RenderStage::Overlay, [] {
        TextStyle s;
        s.size = 30;
        s.color = Color::red();
        s.pivot = {0, 0};
        DrawScreenText("OK", {2, 2}, s);
    });

    // The picture is kept from the frame in which programs were being compiled; it is the one
    // compared at the end.
    const Texture2D first = Draw();
    const int compiledFirst = renderer->programsCompiled();
    EXPECT_GE(compiledFirst, 5) << "what the frame drew";
    EXPECT_LE(compiledFirst, 6) << "and little else: the sky, the shadow map, the smoothing and the sides wait";
    // The scene does not change here, so the growth in the count comes from programs these frames
    // do not need.
    for (int k = 0; k < 12; ++k) Draw();
    EXPECT_GT(renderer->programsCompiled(), compiledFirst) << "the rest follow, one a frame";

    std::string error;
    // Compiles whatever is still waiting, so the next picture is drawn with nothing left to
    // prepare.
    ASSERT_TRUE(renderer->CompileAllPrograms(&error)) << error;
    const Texture2D again = Draw();
    renderer->RemoveHook(hook);
    int differ = 0;
    // The limit of 1.5 steps out of 255 forgives a rounding difference of one step in an 8-bit
    // channel but not of two.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) differ += !Near(first.GetPixel(x, y), again.GetPixel(x, y), 1.5f / 255);
    EXPECT_EQ(differ, 0) << "programs compiled in the middle of a pass draw with that pass's light and view";
}
}  // namespace
