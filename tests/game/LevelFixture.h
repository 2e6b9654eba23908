// A small level built in code for the game's tests: managers, a log template, the launcher with
// its two stacks, three phase cameras, the item and the final tower, laid out so that logs fall
// straight down under real physics:
//
//   truck 1's logs drop from (0, 5, 0) into the gathering stack's trigger at (0, 0, 0);
//   truck 2's logs drop from (0, 5, 30) into the item's trigger at (0, 0, 30) and, once the item is
//   complete, on through it into the tower's trigger at (0, -10, 30); the tower's fake logs drop
//   from (0, -5, 30).
//
// Every test gets its own data folder (preferences, analytics) and a record of the trace.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Preferences.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Transposer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/TextLabel.h"
#include "game/audio/HapticManager.h"
#include "game/building/Item.h"
#include "game/flow/GameManager.h"
#include "game/logs/InputManager.h"
#include "game/logs/PlayerManager.h"
#include "game/logs/WoodPiece.h"
#include "game/logs/WoodStack.h"
#include "game/progress/GameData.h"
#include "game/progress/PlayerDataFile.h"
#include "game/tower/BonusLine.h"
#include "game/tower/FinalTower.h"
#include "game/ui/UIManager.h"
#include "tests/support/EngineTest.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TraceRecorder.h"

struct LevelOptions {
    int shots = 4;               // truck 1's supply
    int itemPoints = 3;          // reference points of the item
    int towerSlots = 8;
    int bonusLines = 0;
    bool stackCatches = true;    // false: the gathering stack has no trigger, logs land on a floor
    bool withTower = true;
    bool withItem = true;
    bool withLauncher = true;
    bool fakeLogs = true;        // false: the tower has no creation point for fake logs
    float towerGroundY = 0.0f;   // start height of the tower's platform
    int levelNumber = 1;
};

class LevelTest : public EngineTest {
protected:
    static constexpr float kStep = 0.02f;

    ScratchDataFolder dataFolder;
    TraceRecorder trace;
    std::vector<nlohmann::json>& events = trace.events;

    GameManager* gm = nullptr;
    PlayerManager* pm = nullptr;
    InputManager* input = nullptr;
    GameData* data = nullptr;
    Item* item = nullptr;
    FinalTower* tower = nullptr;
    GameObject* logTemplate = nullptr;
    GameObject* confettiTemplate = nullptr;
    GameObject *cam1 = nullptr, *cam2 = nullptr, *cam3 = nullptr;
    Transform* logParent = nullptr;
    Transform* towerGround = nullptr;
    GameObject* sensor = nullptr;
    std::vector<BonusLine*> lines;
    MaterialPtr sky;

    void SetUp() override {
        EngineTest::SetUp();
        Time::setFixedDeltaTime(kStep);
        Listen();
    }
    void Listen() override { trace.Start(); }

    // --- Building -------------------------------------------------------------------------------

    static GameObject* Make(const std::string& name, Vector3 position, Transform* parent = nullptr) {
        GameObject* g = GameObject::Create(name, parent);
        g->transform()->setPosition(position);
        return g;
    }
    static BoxCollider* TriggerBox(GameObject* g, Vector3 size) {
        auto* box = g->AddComponent<BoxCollider>();
        box->setSize(size);
        box->setIsTrigger(true);
        return box;
    }

    // The log every log is copied from: a capsule lying along x, with a body.
    GameObject* MakeLogTemplate() {
        GameObject* t = GameObject::Create("Log", Engine::Get().templateScene());
        auto* log = t->AddComponent<WoodPiece>();
        log->speed = 10.0f;
        log->pushTime = 1000.0f;  // never nudged in these scenes
        t->AddComponent<Rigidbody>();
        auto* capsule = t->AddComponent<CapsuleCollider>();
        capsule->setRadius(0.15f);
        capsule->setHeight(1.0f);
        capsule->setDirection(0);
        return t;
    }

    void BuildLevel(LevelOptions o = {}) {
        Engine::AwakeBatch batch;  // every Awake once the whole scene is there, in execution order

        logTemplate = MakeLogTemplate();
        confettiTemplate = GameObject::Create("Confetti", Engine::Get().templateScene());
        confettiTemplate->tag = "Confetti";

        GameObject* dataObject = Make("GameData", {});
        data = dataObject->AddComponent<GameData>();
        // GameData loads the save before the first frame: the level starts from a save file.
        PlayerData saved;
        saved.CreateNewData(3);
        saved.fakeLevelNumber = o.levelNumber;
        PlayerDataFile(DataFolder::Path() + "/player.xr").Save(saved);
        data->playerDataInstance = saved;
        Make("Haptics", {})->AddComponent<HapticManager>();

        GameObject* managers = Make("Managers", {});
        gm = managers->AddComponent<GameManager>();
        managers->AddComponent<UIManager>();
        input = managers->AddComponent<InputManager>();

        cam1 = Make("Cam1", {0, 5, -10});
        cam1->AddComponent<VirtualCamera>();
        cam2 = Make("Cam2", {0, 5, 20});
        cam2->AddComponent<VirtualCamera>();
        cam2->SetActive(false);
        cam3 = Make("Cam3", {0, 5, 20});
        cam3->AddComponent<VirtualCamera>();
        cam3->AddComponent<Transposer>()->followOffset = {0, 6, -12};
        cam3->SetActive(false);
        gm->camPhase1 = cam1;
        gm->camPhase2 = cam2;
        gm->camPhase3 = cam3;

        if (o.withLauncher) {
            GameObject* launcher = Make("Launcher", {});
            pm = launcher->AddComponent<PlayerManager>();
            pm->initialNumberOfWoodPieces = o.shots;
            pm->woodTemplate = logTemplate;
            logParent = Make("LogParent", {})->transform();
            pm->woodParent = logParent;
            pm->woodCreationPoint = Make("CreationPoint1", {0, 5, 0})->transform();
            pm->woodCreationPoint2 = Make("CreationPoint2", {0, 5, 30})->transform();

            GameObject* first = Make("FirstStack", {20, 0, 0});
            for (int i = 0; i < 4; ++i) Make("Slot", {20.0f + i * 0.4f, 0, 0}, first->transform());
            pm->firstStack = first->AddComponent<WoodStack>();

            GameObject* second = Make("SecondStack", {0, 0, 0});
            for (int i = 0; i < 4; ++i) Make("Slot", {6.0f + i * 0.4f, 0, 0}, second->transform());
            auto* stack = second->AddComponent<WoodStack>();
            if (o.stackCatches) stack->myCollider = TriggerBox(second, {4, 2, 4});
            pm->secondStack = stack;
            if (!o.stackCatches) Make("Floor", {0, -2, 0})->AddComponent<BoxCollider>()->setSize({10, 1, 10});
        }

        if (o.withItem) {
            GameObject* itemObject = Make("Item", {0, 0, 30});
            TriggerBox(itemObject, {4, 2, 4});
            item = itemObject->AddComponent<Item>();
            GameObject* points = Make("Points", {0, 3, 30}, itemObject->transform());
            for (int i = 0; i < o.itemPoints; ++i) Make("Point", {i * 0.5f, 3, 30}, points->transform());
            item->logsParent = points->transform();
            item->transparentModel = Make("Preview", {0, 0, 30}, itemObject->transform());
            item->realModel = Make("Finished", {0, 0, 30}, itemObject->transform());
        }

        if (o.withTower) {
            GameObject* towerObject = Make("Tower", {0, -10, 30});
            TriggerBox(towerObject, {4, 2, 4});
            tower = towerObject->AddComponent<FinalTower>();
            GameObject* slots = Make("Slots", {0, -10, 30}, towerObject->transform());
            for (int i = 0; i < o.towerSlots; ++i) {
                GameObject* slot = Make("Slot", {3.0f + i * 0.5f, -10, 30}, slots->transform());
                slot->AddComponent<MeshRenderer>();
            }
            tower->logsParent = slots->transform();
            GameObject* ground = Make("Ground", {0, -10, 30}, towerObject->transform());
            ground->transform()->setLocalPosition({0, o.towerGroundY, 0});
            towerGround = ground->transform();
            tower->bottomGround = towerGround;
            if (o.fakeLogs) tower->fakeWoodCreationPoint = Make("FakeLogs", {0, -5, 30})->transform();
            tower->confitti = confettiTemplate;
            sky = std::make_shared<Material>("TestSky");
            tower->skyBoxMat = sky;
            tower->startSkyColor = Color(0, 0, 1, 1);
            tower->EndSkyCOlor = Color(1, 0, 0, 1);

            // The sensor rides on the platform; the lines wait above it.
            sensor = Make("Sensor", towerGround->position(), towerGround);
            sensor->tag = "BonusSensor";
            sensor->AddComponent<Rigidbody>()->setIsKinematic(true);
            TriggerBox(sensor, {1, 0.2f, 1});
            GameObject* lineParent = Make("Lines", {-20, 0, 30}, towerObject->transform());
            tower->bonusLinesparent = lineParent->transform();
            for (int i = 0; i < o.bonusLines; ++i) {
                GameObject* lineObject = Make("Line", towerGround->position() + Vector3(0, 2.0f + 2.0f * i, 0),
                                              lineParent->transform());
                TriggerBox(lineObject, {4, 0.2f, 4});
                auto* line = lineObject->AddComponent<BonusLine>();
                auto* drawn = lineObject->AddComponent<LineRenderer>();
                drawn->SetPositions({{-2, 0, 0}, {2, 0, 0}});
                line->xText = Make("Label", {}, lineObject->transform())->AddComponent<TextLabel>();
                line->confitti = Make("LineConfetti", {}, lineObject->transform());
                line->confitti->SetActive(false);
                line->leftEagle = Make("LeftEagle", {}, lineObject->transform());
                line->leftEagle->SetActive(false);
                line->rightEagle = Make("RightEagle", {}, lineObject->transform());
                line->rightEagle->SetActive(false);
                lines.push_back(line);
            }
        }
    }

    // --- Playing --------------------------------------------------------------------------------

    void Steps(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().Frame(kStep);
    }
    void Seconds(double s) { Steps(static_cast<int>(s / kStep + 0.5)); }
    // Steps until the condition holds or the time runs out; false when it ran out.
    template <class F> bool RunUntil(F done, double maxSeconds = 30.0) {
        for (int i = 0; i < static_cast<int>(maxSeconds / kStep); ++i) {
            if (done()) return true;
            Engine::Get().Frame(kStep);
        }
        return done();
    }
    void Touch() { input->OnPointerDown(); }

    // A free log dropped at a point, outside the log parent (so it holds back no phase).
    WoodPiece* DropLog(Vector3 at) {
        GameObject* g = Instantiate(logTemplate, at, logTemplate->transform()->rotation());
        return g->GetComponent<WoodPiece>();
    }

    // --- Reading the trace ----------------------------------------------------------------------

    std::vector<nlohmann::json> Events(const std::string& ev) const {
        std::vector<nlohmann::json> out;
        for (auto& e : events)
            if (e.value("ev", "") == ev) out.push_back(e);
        return out;
    }
    // The values of `field` of every `ev` event, in order ("state" -> MainMenu, InGame, ...).
    std::vector<std::string> Values(const std::string& ev, const std::string& field = "value") const {
        std::vector<std::string> out;
        for (auto& e : Events(ev)) out.push_back(e[field].is_string() ? e[field].get<std::string>() : e[field].dump());
        return out;
    }
    // Frame of the first `ev` event whose `field` reads `value`, or -1.
    int64_t FrameOf(const std::string& ev, const std::string& value, const std::string& field = "value") const {
        for (auto& e : Events(ev))
            if (e.contains(field) && e[field].is_string() && e[field] == value) return e.value("frame", int64_t{-1});
        return -1;
    }
    int CountFakeLogs() const {
        int n = 0;
        for (Transform* root : Engine::Get().activeScene()->rootObjects())
            if (auto* log = root->gameObject()->GetComponent<WoodPiece>()) n += log->isReal ? 0 : 1;
        return n;
    }
};
