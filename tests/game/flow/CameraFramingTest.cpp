// What the player sees on a 540 x 960 screen in the shipped levels: the camera of phase two shows
// truck two and every item whole, below the HUD's counters; the camera of phase three keeps the
// platform on the top of the tower, below the height and best counters, with the bonus labels
// inside the screen; no scenery drifts in behind the counters of phases one and two, and the
// gathering pile never grows up behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/all/EngineSystems.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/scene_io/SceneLibrary.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "game/building/LogItemBuildingPiece.h"
#include "game/flow/GameManager.h"
#include "game/logs/InputManager.h"
#include "game/logs/PlayerManager.h"
#include "game/logs/WoodPiece.h"
#include "game/logs/WoodStack.h"
#include "game/scenery/MovingForward.h"
#include "game/scenery/SideToSideMover.h"
#include "game/tower/BonusLine.h"
#include "game/tower/FinalTower.h"
#include "game/ui/UIManager.h"
#include "tests/support/EngineTest.h"
#include "tests/support/ShippedContent.h"

namespace {
constexpr int kWidth = 540, kHeight = 960;
constexpr float kMargin = 12.0f;        // pixels kept clear at the screen's edges
constexpr float kHudBottom = 180.0f;    // phases one and two: the two counters hang above this
constexpr float kPreWinBottom = 350.0f; // phase three: the height (grown to its cap) and best counters

// A screen box in pixels measured from the top left, as the player reads the screen.
struct ScreenBox {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    bool behind = false;
    void Add(const Camera& cam, Vector3 world) {
        Vector3 s = cam.WorldToScreenPoint(world);
        if (s.z <= 0) behind = true;
        left = std::min(left, s.x);
        right = std::max(right, s.x);
        top = std::min(top, kHeight - s.y);
        bottom = std::max(bottom, kHeight - s.y);
    }
    float width() const { return right - left; }
};

// The corners of every drawn mesh under `root` above the ground, hidden ones included (the
// finished model shows later in the same place), leaving out the building balls that fly in from
// afar.
void AddMeshes(ScreenBox& box, const Camera& cam, GameObject* root,
               const std::function<bool(MeshRenderer*)>& Wanted = [](MeshRenderer*) { return true; }) {
    for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>(true)) {
        bool flying = false;
        for (Transform* t = r->transform(); t && t != root->transform(); t = t->parent())
            if (t->gameObject()->name == "Pieces") flying = true;
        const Mesh* mesh = r->meshAsset().get();
        if (flying || !mesh || !Wanted(r)) continue;
        Vector3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
        std::vector<Vector3> corners;
        float top = -1e9f;
        for (int k = 0; k < 8; ++k) {
            corners.push_back(r->transform()->TransformPoint({k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z}));
            top = std::max(top, corners.back().y);
        }
        if (top < 0) continue;  // still under the ground (a hidden item's chest before it rises)
        for (Vector3 c : corners) box.Add(cam, c);
    }
}
}  // namespace

class CameraFraming : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::ClearForTests();
        InstallEngineSystems();
        Input::SetScreenSize(kWidth, kHeight);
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
    static GameObject* Child(GameObject* g, const std::string& name) {
        for (Transform* t : g->transform()->children())
            if (t->gameObject()->name == name) return t->gameObject();
        return nullptr;
    }
    static std::vector<std::string> Levels() {
        std::vector<std::string> levels;
        for (const std::string& name : SceneManager::RegisteredNames())
            if (name.rfind("Level", 0) == 0) levels.push_back(name);
        return levels;
    }
    // Every bonus label on screen lies inside it, its text (about two font sizes wide) whole.
    static void CheckLabels(const Camera& cam, const FinalTower& tower, int& seen) {
        for (const Ref<BonusLine>& line : tower.bonusLines) {
            if (!line || !line->gameObject()->activeInHierarchy() || !line->xText) continue;
            const Vector3 at = line->xText->transform()->position();
            const Vector3 s = cam.WorldToScreenPoint(at);
            if (s.z <= 0 || s.y < 0 || s.y > kHeight) continue;
            ++seen;
            const float half = line->xText->fontSize;
            EXPECT_GT(cam.WorldToScreenPoint(at - Vector3(half, 0, 0)).x, kMargin);
            EXPECT_LT(cam.WorldToScreenPoint(at + Vector3(half, 0, 0)).x, kWidth - kMargin)
                << line->xText->text << " cut at the right edge, " << Time::frameCount();
        }
    }
    // Frames until `done`, at most `seconds` of game time.
    bool RunUntil(const std::function<bool()>& done, double seconds, const std::function<void()>& each = {}) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (done()) return true;
            Frames(1);
            if (each) each();
        }
        return done();
    }
};

TEST_F(CameraFraming, PhaseTwoShowsTruckTwoAndEveryItemWholeBelowTheHud) {
    const std::vector<std::string> levels = Levels();
    ASSERT_GE(levels.size(), 1u);
    for (const std::string& level : levels) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(SceneManager::LoadScene(level));
        Frames(1);
        GameObject* camObject = Root("CamPhase2");
        ASSERT_NE(camObject, nullptr);
        VirtualCamera* vcam = camObject->GetComponent<VirtualCamera>();
        ASSERT_NE(vcam, nullptr);
        // A camera standing where the phase-two camera stands, as the rig puts the view once the
        // blend is over; with the rig off, the probe draws from its own pose.
        Root("MainCamera")->GetComponent<CameraRig>()->setEnabled(false);
        GameObject* probe = GameObject::Create("Probe");
        probe->transform()->setPosition(camObject->transform()->position());
        probe->transform()->setRotation(camObject->transform()->rotation());
        Camera* cam = probe->AddComponent<Camera>();
        cam->fieldOfView = vcam->fieldOfView;

        // The truck itself (its aiming arrow reaches out towards the item) and its counter.
        ScreenBox truck;
        AddMeshes(truck, *cam, Root("Truck2"), [](MeshRenderer* r) { return r->transform()->parent()->gameObject()->name == "Truck2"; });
        const Vector3 counter = Child(Root("Truck2"), "Counter2")->transform()->position();
        truck.Add(*cam, counter);
        EXPECT_FALSE(truck.behind);
        EXPECT_GT(truck.top, kHudBottom) << "the truck stands below the counters";
        EXPECT_LT(kHeight - cam->WorldToScreenPoint(counter).y, kHeight - 60.0f) << "its counter is on screen";
        EXPECT_GT(truck.left, kMargin);
        EXPECT_LT(truck.right, kWidth - kMargin);

        GameObject* variants = Root("LevelPhase2");
        ASSERT_NE(variants, nullptr);
        for (Transform* v : variants->transform()->children()) {
            SCOPED_TRACE(v->gameObject()->name);
            ScreenBox item;
            AddMeshes(item, *cam, v->gameObject());
            // A hidden item's balls fly in from afar and settle around it: where they settle counts.
            for (LogItemBuildingPiece* piece : v->gameObject()->GetComponentsInChildren<LogItemBuildingPiece>(true))
                for (int k = 0; k < 8; ++k) {
                    const float h = 0.5f * piece->transform()->localScale().x;
                    item.Add(*cam, piece->destination + Vector3(k & 1 ? h : -h, k & 2 ? h : -h, k & 4 ? h : -h));
                }
            EXPECT_FALSE(item.behind);
            EXPECT_GT(item.left, kMargin);
            EXPECT_LT(item.right, kWidth - kMargin);
            EXPECT_GT(item.top, kHudBottom + kMargin) << "whole, below the HUD";
            EXPECT_LT(item.bottom, truck.top + 40.0f) << "beyond the truck, not hidden behind it";
            EXPECT_GT(item.width(), 0.2f * kWidth) << "large enough to read what is being built";
            const float middle = 0.5f * (item.left + item.right);
            EXPECT_NEAR(middle, 0.5f * kWidth, 0.05f * kWidth) << "centred";
        }
        Destroy(probe);
        Frames(1);
    }
}

// The platform rises as soon as a log is caught, the log lands a moment later: the tower's top
// must keep up, and the camera must keep both where the player looks.
TEST_F(CameraFraming, PhaseThreeKeepsThePlatformOnTheTowersTopUnderTheCounters) {
    // Levels a player who never steers still wins well, so the tower grows tall.
    for (const std::string level : {"Level01", "Level03"}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(SceneManager::LoadScene(level));
        Frames(30);
        GameManager* gm = GameManager::sharedInstance.get();
        PlayerManager* pm = PlayerManager::sharedInstance.get();
        ASSERT_TRUE(gm && pm && InputManager::sharedInstance && gm->finalTower);
        FinalTower* tower = gm->finalTower.get();
        InputManager::sharedInstance->OnPointerDown();
        ASSERT_TRUE(RunUntil([&] { return pm->isReadyForPhase2; }, 120));
        InputManager::sharedInstance->OnPointerDown();
        ASSERT_TRUE(RunUntil([&] { return gm->phase == GamePhase::Third; }, 60));
        float worstGap = 0, highest = kHeight, lowest = 0;
        int frame = 0, measured = 0, labelsSeen = 0;
        RunUntil([&] { return gm->gameState != GameState::InGame; }, 60, [&] {
            const Camera* cam = Camera::main();
            ++frame;
            CheckLabels(*cam, *tower, labelsSeen);
            if (frame < 100) return;  // the view blends over to the tower camera
            const Vector3 platform = tower->bottomGround->position();
            float top = -1e9f;
            for (const Ref<WoodPiece>& log : tower->woodPieces)
                if (log && log->isreachedDestination) top = std::max(top, log->transform()->position().y + 0.15f);
            if (top < -1e8f) return;
            const float platformY = kHeight - cam->WorldToScreenPoint(platform).y;
            const float topY = kHeight - cam->WorldToScreenPoint({platform.x, top, platform.z}).y;
            worstGap = std::max(worstGap, topY - platformY);
            highest = std::min(highest, platformY);
            lowest = std::max(lowest, platformY);
            ++measured;
        });
        ASSERT_GT(measured, 10);
        EXPECT_GT(labelsSeen, 0);
        EXPECT_LT(worstGap, 30.0f) << "pixels the platform floats above the highest landed log";
        EXPECT_GT(highest, kPreWinBottom) << "the platform stays below the height and best counters";
        EXPECT_LT(lowest, kHeight - 100.0f);
    }
}

// Props that swing or fly are checked along the whole of their way, so none ever drifts in behind
// the counters of the view down the track or of the view of the item.
TEST_F(CameraFraming, SceneryStaysOutOfTheHudBandInTheViewsOfPhasesOneAndTwo) {
    ASSERT_TRUE(SceneManager::LoadScene("Level01"));
    Frames(2);  // the movers have picked their swings; the sign has turned to the camera
    GameObject* scenery = Root("Scenery");
    ASSERT_NE(scenery, nullptr);
    for (const char* camName : {"CamPhase1", "CamPhase2"}) {
        SCOPED_TRACE(camName);
        GameObject* camObject = Root(camName);
        ASSERT_NE(camObject, nullptr);
        Root("MainCamera")->GetComponent<CameraRig>()->setEnabled(false);
        GameObject* probe = GameObject::Create("Probe");
        probe->transform()->setPosition(camObject->transform()->position());
        probe->transform()->setRotation(camObject->transform()->rotation());
        Camera* cam = probe->AddComponent<Camera>();
        cam->fieldOfView = camObject->GetComponent<VirtualCamera>()->fieldOfView;

        for (MeshRenderer* r : scenery->GetComponentsInChildren<MeshRenderer>()) {
            // Where its mover can carry it: a swing either way, or two minutes of flight.
            std::vector<Vector3> shifts{{0, 0, 0}};
            for (Transform* t = r->transform(); t; t = t->parent()) {
                if (auto* swing = t->gameObject()->GetComponent<SideToSideMover>()) {
                    const float x = t->position().x;
                    shifts = {{swing->centerPointX - swing->range - x, 0, 0}, {swing->centerPointX + swing->range - x, 0, 0}};
                }
                if (auto* flight = t->gameObject()->GetComponent<MovingForward>())
                    for (int s = 1; s <= 24; ++s) shifts.push_back(flight->moveDirection * flight->speed * 5.0f * s);
            }
            const Mesh* mesh = r->meshAsset().get();
            if (!mesh) continue;
            // Ground laid flat (the yard, its cart track) is the ground behind the counters, not a
            // prop standing in front of it.
            const Vector3 size = Vector3::Scale(mesh->boundsMax() - mesh->boundsMin(), r->transform()->lossyScale());
            if (size.y < 0.1f) continue;
            for (Vector3 shift : shifts) {
                ScreenBox box;
                Vector3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
                for (int k = 0; k < 8; ++k)
                    box.Add(*cam, shift + r->transform()->TransformPoint(
                                              {k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z}));
                if (box.behind) continue;
                const bool onScreen = box.right > 0 && box.left < kWidth && box.bottom > 0 && box.top < kHeight;
                EXPECT_FALSE(onScreen && box.top < kHudBottom)
                    << r->gameObject()->name << " of " << r->transform()->parent()->gameObject()->name
                    << " reaches up to " << box.top << " px, behind the HUD";
            }
        }
        Destroy(probe);
        Frames(1);
    }
}

// The best runs gather some two hundred logs; the pile they make must stay clear of the counters
// of the view down the track (the pills in the screen's top corners).
TEST_F(CameraFraming, AFullGatheringPileStaysClearOfTheHudOfPhaseOne) {
    constexpr int kLogs = 250;
    ASSERT_TRUE(SceneManager::LoadScene("Level10"));
    Frames(1);
    ASSERT_TRUE(UIManager::sharedInstance);
    UIManager::sharedInstance->OnClickStartGame();
    Frames(1);
    std::vector<UiRect> pills;
    for (const UiElement& e : UiLayout::Collect())
        if (e.object->GetComponent<Image>() && e.object->transform()->parent() &&
            e.object->transform()->parent()->parent() == UIManager::sharedInstance->hud->transform())
            pills.push_back(e.place.rect);
    ASSERT_GE(pills.size(), 2u);
    Root("MainCamera")->GetComponent<CameraRig>()->setEnabled(false);
    GameObject* camObject = Root("CamPhase1");
    GameObject* probe = GameObject::Create("Probe");
    probe->transform()->setPosition(camObject->transform()->position());
    probe->transform()->setRotation(camObject->transform()->rotation());
    Camera* cam = probe->AddComponent<Camera>();
    cam->fieldOfView = camObject->GetComponent<VirtualCamera>()->fieldOfView;

    WoodStack* pile = PlayerManager::sharedInstance->secondStack.get();
    ASSERT_NE(pile, nullptr);
    const int slots = static_cast<int>(pile->woodRefrences.size());
    ASSERT_GT(slots, 0);
    const float rise = pile->heightStep * static_cast<float>((kLogs - 1) / slots);
    for (const Ref<Transform>& slot : pile->woodRefrences) {
        ScreenBox log;
        for (float end : {-0.5f, 0.5f})  // a log's two ends, half its length either side
            log.Add(*cam, slot->position() + Vector3(end, rise + 0.15f, 0));
        for (const UiRect& pill : pills) {
            const bool under = log.left < pill.max.x && pill.min.x < log.right && kHeight - log.top > pill.min.y;
            EXPECT_FALSE(under) << kLogs << " logs in " << slots << " slots a ring: the top log at " << log.left << ".."
                                << log.right << " px reaches " << log.top << " px from the top";
        }
    }
}
