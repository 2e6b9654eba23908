// Phase one read on a phone: for every shipped level, every track variant and every item variant,
// at 540 x 960 (9:16) and 1080 x 2340 (19.5:9), projected through the cameras as the rig shows them.
// The track fills most of the screen's width; a log is thick enough to see at the track's far
// end; every gate's figures, every block's and wall's count and the trucks' counters stand tall
// enough to read; the HUD's pills cover nothing of truck two,
// the item or its platform. A failure names the level, the variant and the element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/render/Font.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/scene_io/SceneLibrary.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "game/track/BreakableWood.h"
#include "game/track/Multiplier.h"
#include "game/track/Obstacle.h"
#include "game/ui/UIManager.h"
#include "tests/support/EngineTest.h"
#include "tests/support/ShippedContent.h"

namespace {
struct Screen {
    int width, height;
};
constexpr Screen kScreens[] = {{540, 960}, {1080, 2340}};
// At 540 px wide; a taller screen of the same width keeps the horizontal framing, so its figures
// scale with its width.
constexpr float kTrackShare = 0.70f;
constexpr float kGateFigures = 24.0f;
constexpr float kCountFigures = 20.0f;
constexpr float kLogThickness = 12.0f;
constexpr float kLogRadius = 0.15f;  // the log template's capsule

// Pixels, origin bottom left, as the engine's screen points are.
struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool behind = false;
    void Add(const Camera& cam, Vector3 world) {
        const Vector3 s = cam.WorldToScreenPoint(world);
        if (s.z <= 0) behind = true;
        x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
    }
    bool empty() const { return x0 > x1; }
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool OnScreen(int w, int h) const { return !behind && x1 > 0 && x0 < w && y1 > 0 && y0 < h; }
    bool Inside(int w, int h) const { return !behind && x0 >= 0 && x1 <= w && y0 >= 0 && y1 <= h; }
    std::string ToString() const {
        char s[96];
        std::snprintf(s, sizeof s, "[x %.0f..%.0f, y %.0f..%.0f]", x0, x1, y0, y1);
        return s;
    }
};

// The ink of a world label's figures (not its line's empty ascent), as the camera shows it.
Box FigureBox(const Camera& cam, const TextLabel& label) {
    Box box;
    auto font = Font::Default();
    if (!font || label.text.empty()) return box;
    const TextLayout layout = font->Layout(label.text, label.fontSize);
    const Vector2 pivot = AlignmentPivot(label.alignment);
    const Vector2 origin{-(layout.min.x + (layout.max.x - layout.min.x) * pivot.x),
                         -(layout.min.y + (layout.max.y - layout.min.y) * pivot.y)};
    for (const GlyphQuad& q : layout.quads)
        for (int k = 0; k < 4; ++k) {
            const Vector2 p{(k & 1 ? q.max.x : q.min.x) + origin.x, (k & 2 ? q.max.y : q.min.y) + origin.y};
            box.Add(cam, label.transform()->TransformPoint({p.x, p.y, 0}));
        }
    return box;
}

// Each drawn mesh under `root`, as its own box (a pill may stand beside a truck's cab but not on
// it). Building balls flying in from afar and anything still under the ground are left out.
std::vector<std::pair<std::string, Box>> MeshBoxes(const Camera& cam, GameObject* root) {
    std::vector<std::pair<std::string, Box>> out;
    for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>(true)) {
        bool flying = false;
        for (Transform* t = r->transform(); t && t != root->transform(); t = t->parent())
            if (t->gameObject()->name == "Pieces") flying = true;
        const Mesh* mesh = r->meshAsset().get();
        if (flying || !mesh) continue;
        const Vector3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
        Box box;
        float top = -1e9f;
        for (int k = 0; k < 8; ++k) {
            const Vector3 c = r->transform()->TransformPoint({k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z});
            top = std::max(top, c.y);
            box.Add(cam, c);
        }
        if (top < 0) continue;
        out.emplace_back(r->transform()->parent()->gameObject()->name + "/" + r->gameObject()->name, box);
    }
    return out;
}
}  // namespace

class PhoneReading : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::ClearForTests();
        InstallEngineSystems();
        UseShippedContent([](const LoadProblem&) {});
    }
    void TearDown() override {
        SceneLibrary::Default().SetReporter(nullptr);
        SceneManager::ClearForTests();
        EngineTest::TearDown();
    }
    static GameObject* Root(const std::string& name) {
        for (Transform* t : Engine::Get().activeScene()->rootObjects())
            if (t->gameObject()->name == name) return t->gameObject();
        return nullptr;
    }
    static std::vector<std::string> Levels() {
        std::vector<std::string> levels;
        for (const std::string& name : SceneManager::RegisteredNames())
            if (name.rfind("Level", 0) == 0) levels.push_back(name);
        return levels;
    }
    // A camera standing where a phase camera stands, as the rig shows it once a blend is over.
    static Camera* Eye(const char* camName) {
        GameObject* source = Root(camName);
        if (!source || !source->GetComponent<VirtualCamera>()) return nullptr;
        GameObject* eye = GameObject::Create(std::string("Eye") + camName);
        eye->transform()->setPosition(source->transform()->position());
        eye->transform()->setRotation(source->transform()->rotation());
        Camera* cam = eye->AddComponent<Camera>();
        cam->fieldOfView = source->GetComponent<VirtualCamera>()->fieldOfView;
        return cam;
    }
    // The HUD's pills and numbers as they are laid out now.
    static std::vector<std::pair<std::string, Box>> HudBoxes() {
        std::vector<std::pair<std::string, Box>> out;
        GameObject* hud = UIManager::sharedInstance ? UIManager::sharedInstance->hud.get() : nullptr;
        for (const UiElement& e : UiLayout::Collect()) {
            bool inHud = false;
            for (Transform* t = e.object->transform(); t; t = t->parent())
                if (t->gameObject() == hud) inHud = true;
            if (!inHud || e.object == hud) continue;
            if (!e.object->GetComponent<Image>() && !e.object->GetComponent<TextLabel>()) continue;
            Box b;
            b.x0 = e.place.rect.min.x, b.y0 = e.place.rect.min.y, b.x1 = e.place.rect.max.x, b.y1 = e.place.rect.max.y;
            out.emplace_back(e.object->name, b);
        }
        return out;
    }
};

TEST_F(PhoneReading, PhaseOneReadsOnAPhoneAndTheHudLeavesTheGoalInSight) {
    const std::vector<std::string> levels = Levels();
    ASSERT_GE(levels.size(), 1u);
    for (const Screen screen : kScreens) {
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        const float px = static_cast<float>(screen.width) / 540.0f;  // the figures' scale at this width
        Input::SetScreenSize(screen.width, screen.height);
        for (const std::string& level : levels) {
            const std::string where = level + " at " + size;
            ASSERT_TRUE(SceneManager::LoadScene(level)) << where;
            Frames(1);
            // Every variant at once (each is measured on its own) and the HUD as play shows it.
            GameObject* tracks = Root("LevelPhase1");
            GameObject* items = Root("LevelPhase2");
            ASSERT_TRUE(tracks && items && UIManager::sharedInstance) << where;
            for (Transform* v : tracks->transform()->children()) v->gameObject()->SetActive(true);
            UIManager::sharedInstance->OnClickStartGame();
            Root("MainCamera")->GetComponent<CameraRig>()->setEnabled(false);
            Frames(1);
            Camera* cam = Eye("CamPhase1");
            ASSERT_NE(cam, nullptr) << where;

            // The slope's top face, row by row down the track: its widest row on screen.
            GameObject* track = Root("Track");
            Transform* slope = nullptr;
            for (Transform* t : track->transform()->children())
                if (t->gameObject()->name == "Slope") slope = t;
            ASSERT_NE(slope, nullptr) << where;
            float widest = 0;
            for (float t = -0.5f; t <= 0.5f; t += 0.01f) {
                const Vector3 l = cam->WorldToScreenPoint(slope->TransformPoint({-0.5f, 0.5f, t}));
                const Vector3 r = cam->WorldToScreenPoint(slope->TransformPoint({0.5f, 0.5f, t}));
                if (l.z <= 0 || l.y < 0 || l.y > screen.height) continue;
                widest = std::max(widest, std::min(r.x, float(screen.width)) - std::max(l.x, 0.0f));
            }
            EXPECT_GE(widest / screen.width, kTrackShare) << where << ": the track fills " << widest << " px at its widest";

            // A log at the far end of the slope, where the logs are smallest: its thickness, seen
            // side on (a log lies across the track, so its outline is its diameter).
            {
                const Vector3 far = slope->TransformPoint({0.0f, 0.5f, 0.5f}) + Vector3(0, kLogRadius, 0);
                const Vector3 up = cam->viewRotation() * Vector3::up();
                const float thick = cam->WorldToScreenPoint(far + up * kLogRadius).y -
                                    cam->WorldToScreenPoint(far - up * kLogRadius).y;
                EXPECT_GE(thick, kLogThickness * px) << where << ": a log at the track's far end is " << thick << " px thick";
            }

            // Figures on the track, variant by variant.
            for (Transform* v : tracks->transform()->children()) {
                const std::string variant = where + ", variant " + v->gameObject()->name;
                auto check = [&](const Ref<TextLabel>& label, const std::string& element, float least) {
                    ASSERT_TRUE(label) << variant << ": " << element << " has no label";
                    const Box b = FigureBox(*cam, *label);
                    ASSERT_FALSE(b.empty()) << variant << ": " << element << " shows no figures";
                    EXPECT_TRUE(b.Inside(screen.width, screen.height)) << variant << ": " << element << " " << b.ToString();
                    EXPECT_GE(b.y1 - b.y0, least * px) << variant << ": " << element << " \"" << label->text << "\" "
                                                       << b.ToString();
                };
                for (Multiplier* g : v->gameObject()->GetComponentsInChildren<Multiplier>(true)) {
                    check(g->muliplierText, g->gameObject()->name + " (gate)", kGateFigures);
                    if (g->maxMultiplyAmount < Multiplier().maxMultiplyAmount)
                        check(g->cutsLeftText, g->gameObject()->name + " (a capped gate's cuts left)", kCountFigures);
                }
                for (Obstacle* o : v->gameObject()->GetComponentsInChildren<Obstacle>(true))
                    check(o->remainingAmountToBurnText, o->gameObject()->name + " (burnable block)", kCountFigures);
                for (BreakableWood* w : v->gameObject()->GetComponentsInChildren<BreakableWood>(true))
                    check(w->numberTobreakText, w->gameObject()->name + " (wall)", kCountFigures);
            }

            // Truck one's counter, read down the track.
            for (TextLabel* counter : Root("Truck1")->GetComponentsInChildren<TextLabel>(true)) {
                const Box b = FigureBox(*cam, *counter);
                EXPECT_TRUE(b.Inside(screen.width, screen.height)) << where << ": truck one's counter " << b.ToString();
                EXPECT_GE(b.y1 - b.y0, kCountFigures * px) << where << ": truck one's counter " << b.ToString();
            }

            // The HUD against truck two, the platform and every item variant.
            const auto hud = HudBoxes();
            ASSERT_GE(hud.size(), 2u) << where;
            std::vector<std::pair<std::string, Box>> goal = MeshBoxes(*cam, Root("Truck2"));
            for (auto& [name, box] : MeshBoxes(*cam, Root("Tower")))
                if (name.rfind("BottomGround/", 0) == 0) goal.emplace_back("platform " + name, box);
            for (Transform* v : items->transform()->children())
                for (auto& [name, box] : MeshBoxes(*cam, v->gameObject()))
                    goal.emplace_back("item variant " + v->gameObject()->name + ": " + name, box);
            for (const auto& [name, box] : goal) {
                if (!box.OnScreen(screen.width, screen.height)) continue;  // out of sight is not under the HUD
                for (const auto& [pill, rect] : hud)
                    EXPECT_FALSE(box.Overlaps(rect)) << where << ": " << name << " " << box.ToString() << " under the HUD's "
                                                     << pill << " " << rect.ToString();
            }

            // The pills' numbers fit their room right of the icon at their longest.
            if (level == levels.front()) {
                auto font = Font::Default();
                ASSERT_TRUE(font);
                int pills = 0;
                for (const UiElement& e : UiLayout::Collect()) {
                    const TextLabel* label = e.object->GetComponent<TextLabel>();
                    if (!label || !e.object->transform()->parent() ||
                        e.object->transform()->parent()->gameObject() != UIManager::sharedInstance->hud.get())
                        continue;
                    ++pills;
                    for (const char* longest : {"1234", "12/30", "164/30"}) {
                        const float width = font->Measure(longest, label->fontSize).x * e.place.scale.x;
                        EXPECT_LE(width, e.place.rect.max.x - e.place.rect.min.x)
                            << size << ": \"" << longest << "\" overruns the HUD's " << e.object->name;
                    }
                }
                EXPECT_GE(pills, 2) << size << ": the logs left and the logs gathered";
            }

            // Phase two: truck two's counter whole on screen and large enough.
            Camera* cam2 = Eye("CamPhase2");
            ASSERT_NE(cam2, nullptr) << where;
            for (TextLabel* counter : Root("Truck2")->GetComponentsInChildren<TextLabel>(true)) {
                const Box b = FigureBox(*cam2, *counter);
                EXPECT_TRUE(b.Inside(screen.width, screen.height)) << where << ": truck two's counter in phase two " << b.ToString();
                EXPECT_GE(b.y1 - b.y0, kCountFigures * px) << where << ": truck two's counter in phase two " << b.ToString();
            }
            Destroy(cam->gameObject());
            Destroy(cam2->gameObject());
            Frames(1);
        }
    }
}

// The splash is the first thing a player sees: its title and whatever else it writes in the world
// stand whole on the narrowest portrait screen the game fills (21:9) as on the common 9:16.
TEST_F(PhoneReading, TheSplashTitleStandsWholeOnEveryPortraitScreen) {
    for (const Screen screen : {Screen{540, 960}, Screen{1080, 2520}}) {
        const std::string where = "Splash at " + std::to_string(screen.width) + "x" + std::to_string(screen.height);
        Input::SetScreenSize(screen.width, screen.height);
        ASSERT_TRUE(SceneManager::LoadScene("Splash")) << where;
        Frames(1);
        GameObject* eye = Root("MainCamera");
        ASSERT_TRUE(eye && eye->GetComponent<Camera>()) << where;
        int labels = 0;
        for (Transform* t : Engine::Get().activeScene()->rootObjects())
            for (TextLabel* label : t->gameObject()->GetComponentsInChildren<TextLabel>(true)) {
                if (label->text.empty()) continue;
                ++labels;
                const Box b = FigureBox(*eye->GetComponent<Camera>(), *label);
                EXPECT_TRUE(b.Inside(screen.width, screen.height)) << where << ": \"" << label->text << "\" " << b.ToString();
            }
        EXPECT_GE(labels, 1) << where << ": the title";
    }
}
