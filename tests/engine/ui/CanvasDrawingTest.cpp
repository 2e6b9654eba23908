// What a canvas looks like on a real frame, read back from a small hidden window: elements cover
// each other in hierarchy order whatever they are (pictures and texts alike), and nothing drawn
// in the world (labels, lines, meshes) ever shows over the screen's UI.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/all/EngineSystems.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/render/RenderTestWindow.h"

namespace {
// Dark, roughly (0.08, 0.12, 0.16), and so far from the pure red, green and blue the tests count
// that bare background is not taken for any of them.
const Color kBackground = Color::FromBytes(20, 30, 40);

class CanvasDrawingTest : public RenderTest {
protected:
    GameObject* canvas = nullptr;

    void SetUp() override {
        RenderTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // scene would still be built.
        if (IsSkipped()) return;
        InstallEngineSystems();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        auto* c = cam->AddComponent<Camera>();
        c->clearFlags = CameraClearFlags::SolidColor;
        c->backgroundColor = kBackground;
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        auto* scaler = canvas->AddComponent<CanvasScaler>();
        // At a constant scale of 1 a canvas unit is one pixel, so an element of kWidth by kHeight
        // covers the window exactly.
        scaler->uiScaleMode = CanvasScaleMode::ConstantPixelSize;
        scaler->scaleFactor = 1;
    }

    // An element `size` pixels wide centred `pos` from its parent's centre.
    static GameObject* Element(const char* name, GameObject* parent, Vector2 pos, Vector2 size) {
        GameObject* g = GameObject::Create(name, parent->transform());
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return g;
    }
    // With the default position and size the picture fills its full-window parent and so hides
    // everything drawn before it.
    static GameObject* Rect(const char* name, GameObject* parent, Color c, Vector2 pos = {0, 0},
                            Vector2 size = {kWidth, kHeight}) {
        GameObject* g = Element(name, parent, pos, size);
        auto* image = g->AddComponent<Image>();
        image->color = c;
        image->raycastTarget = false;
        return g;
    }
    static GameObject* Text(const char* name, GameObject* parent, Color c) {
        GameObject* g = Element(name, parent, {0, 0}, {kWidth, kHeight});
        auto* label = g->AddComponent<TextLabel>();
        label->text = "HH";
        label->fontSize = 60;
        label->color = c;
        return g;
    }
    // Counts pixels close to `c` in rows y0 up to but not including y1. Rows run from the bottom,
    // so the top half of the window starts at kHeight / 2. Blended pixels at the edges of letters
    // may fall outside the tolerance, which is why the tests ask for a minimum and not an exact
    // number.
    static int Count(const Texture2D& t, Color c, int y0 = 0, int y1 = kHeight) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < kWidth; ++x) n += Near(t.GetPixel(x, y), c, 0.15f);
        return n;
    }
};

TEST_F(CanvasDrawingTest, LaterElementsCoverEarlierOnesWhateverTheirKind) {
    const Color red = Color::red(), blue = Color::blue(), green = Color::green();
    struct Case {
        const char* name;
        std::function<void(GameObject*)> build;
        Color seen;    // shows
        // A colour with alpha 0 means that nothing is expected to vanish, and the check is left
        // out.
        Color hidden;  // covered everywhere
    };
    const Case cases[] = {
        {"a text after a picture lies on it",
         [&](GameObject* root) {
             Rect("Panel", root, red);
             Text("Title", root, blue);
         },
         blue, Color(0, 0, 0, 0)},
        {"a picture after a text covers it",
         [&](GameObject* root) {
             Text("Title", root, blue);
             Rect("Panel", root, red);
         },
         red, blue},
        {"a picture after a picture covers it",
         [&](GameObject* root) {
             Rect("Back", root, red);
             Rect("Front", root, green);
         },
         green, red},
        {"a child's text lies on its parent's picture, and a later sibling covers both",
         [&](GameObject* root) {
             GameObject* panel = Rect("Panel", root, red);
             Text("Title", panel, blue);
             // Centred 40 above the middle and 80 high, it reaches from 0 to 80 above the middle.
             // The title is centred too, so only its upper part is covered.
             Rect("Popup", root, green, {0, 40}, {kWidth, 80});  // the top half
         },
         blue, Color(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* root = Element("Screen", canvas, {0, 0}, {kWidth, kHeight});
        c.build(root);
        Texture2D t = Draw();
        EXPECT_GT(Count(t, c.seen), 40);
        if (c.hidden.a > 0) EXPECT_EQ(Count(t, c.hidden), 0);
        Destroy(root);
        // Lets a frame pass after Destroy, so that the old screen is gone before the next case is
        // built and its colours are not counted there.
        Engine::Get().Frame(kFrame);
    }
    // The popup of the last case: what it covers shows nowhere in the top half.
    GameObject* root = Element("Screen", canvas, {0, 0}, {kWidth, kHeight});
    // Picks the popup case by its position, so a case inserted before it would shift the index.
    cases[3].build(root);
    Texture2D t = Draw();
    // Both counts keep 2 rows away from the popup's edge, where colours may mix. The lower one
    // asks for only 20 pixels, as half of the text is hidden.
    EXPECT_EQ(Count(t, blue, kHeight / 2 + 2, kHeight), 0);
    EXPECT_GT(Count(t, blue, 0, kHeight / 2 - 2), 20) << "the text still shows below the popup";
}

TEST_F(CanvasDrawingTest, NothingInTheWorldShowsOverTheUi) {
    // A world label, a line and a box right in front of the camera, over the whole height.
    GameObject* g = GameObject::Create("Counter");
    g->transform()->setPosition({0, 0, 3});
    auto* label = g->AddComponent<TextLabel>();
    label->text = "88";
    label->fontSize = 1.2f;
    label->color = Color::red();
    GameObject* l = GameObject::Create("Line");
    auto* line = l->AddComponent<LineRenderer>();
    line->useWorldSpace = true;
    line->SetPositions({{0.4f, -5, 4}, {0.4f, 5, 4}});
    line->setWidth(0.2f);
    line->setColor(Color::red());
    GameObject* box = GameObject::Create("Box");
    box->transform()->setPosition({-0.5f, 0, 4});
    box->transform()->setLocalScale({0.3f, 10, 0.3f});
    auto* r = box->AddComponent<MeshRenderer>();
    r->mesh = "Box";
    auto m = std::make_shared<Material>("Box paint", Color::red());
    // Unlit, so the box shows its plain red without any light in the scene, and Count can
    // recognise it.
    m->shader = MaterialShader::Unlit;
    r->setSharedMaterial(m);
    // The lower half of the screen is a canvas panel.
    Rect("Panel", canvas, Color::green(), {0, -kHeight / 4.0f}, {kWidth, kHeight / 2.0f});

    Texture2D t = Draw();
    // Comes first because finding no red over the panel would prove nothing if the world had not
    // been drawn at all.
    EXPECT_GT(Count(t, Color::red(), kHeight / 2 + 1, kHeight), 100) << "the world is drawn above the panel";
    EXPECT_EQ(Count(t, Color::red(), 0, kHeight / 2 - 1), 0) << "and none of it over the panel";
    // The middle of the panel, which spans the lower half. It shows that the panel itself was
    // drawn, and that the missing red is not just empty background.
    EXPECT_TRUE(Near(t.GetPixel(kWidth / 2, kHeight / 4), Color::green()));
}

TEST_F(CanvasDrawingTest, WorldLabelsHideBehindWhatStandsBeforeThem) {
    GameObject* g = GameObject::Create("Counter");
    g->transform()->setPosition({0, 0, 8});
    auto* label = g->AddComponent<TextLabel>();
    label->text = "88";
    label->fontSize = 2;
    label->color = Color::red();
    EXPECT_GT(Count(Draw(), Color::red()), 50);
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->setPosition({0, 0, 5});
    wall->transform()->setLocalScale({10, 10, 0.2f});
    auto* r = wall->AddComponent<MeshRenderer>();
    r->mesh = "Box";
    auto m = std::make_shared<Material>("Wall paint", Color::green());
    m->shader = MaterialShader::Unlit;
    r->setSharedMaterial(m);
    EXPECT_EQ(Count(Draw(), Color::red()), 0);
}
// A browser that takes the GPU away gives the page back an empty context, and a new renderer is
// made in it, often at the old one's address: the screen's UI must come back with the scene.
TEST_F(CanvasDrawingTest, TheUiIsDrawnByARendererMadeAfterTheFirstWentAway) {
    Rect("Panel", canvas, Color::red(), {0, 0}, {kWidth / 2.0f, kHeight / 2.0f});
    ASSERT_GT(Count(Draw(), Color::red()), 1000);
    for (int round = 0; round < 3; ++round) {
        Engine::Get().RemoveSystem(renderer.get());
        renderer.reset();
        renderer = RenderSystem::Create(&why);
        ASSERT_TRUE(renderer) << why;
        Engine::Get().AddSystem(renderer);
        renderer->SetViewport(kWidth, kHeight);
        EXPECT_GT(Count(Draw(), Color::red()), 1000) << "renderer " << round + 2;
    }
}
}  // namespace
