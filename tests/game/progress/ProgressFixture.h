// A splash scene and small level scenes built in code for the progress tests, registered with the
// scene manager as the app registers its scene files:
//
//   "Splash"   one object with GameData and LevelManager (the catalogue below), and, unless left
//              out, a SplashManager with a filled loading bar
//   "SceneA", "SceneB", "SceneC"   levels holding a probe that notes the level number at set-up
//
// Level records: "L0" -> SceneA, "L1" -> SceneB, "L2" -> SceneC, "Twin" -> SceneA.
// Every test gets its own data folder, a record of the trace and of warning and error lines.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PlayerDataTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/platform/DataFolder.h"
#include "engine/scene_io/AssetCatalogue.h"
#include "engine/scene_io/LevelCatalogue.h"
#include "engine/ui/Image.h"
#include "game/flow/GameManager.h"
#include "game/progress/GameData.h"
#include "game/progress/LevelManager.h"
#include "game/progress/SplashManager.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TraceRecorder.h"

// Stands in for a level's controller: reads the level number in its set-up, as GameManager does.
class LevelProbe : public ComponentBase<LevelProbe> {
public:
    static constexpr int kExecutionOrder = GameManager::kExecutionOrder;
    static inline std::vector<int> seen;  // the level number each probe found, in set-up order
    void Start() override {
        seen.push_back(GameData::sharedInstance ? GameData::sharedInstance->playerDataInstance.fakeLevelNumber : -1);
    }
};

struct SplashOptions {
    std::vector<std::string> levels{"L0", "L1", "L2"};
    bool withSplash = true;
    bool withBar = true;
    float bar = 0.0f;  // the bar's stored fill amount
    int resetLevelIndex = 0;
};

class ProgressTest : public EngineTest {
protected:
    ScratchDataFolder folder;
    TraceRecorder trace;
    std::vector<nlohmann::json>& events = trace.events;
    std::vector<std::string> warnings, errors;
    std::map<std::string, int> prepared;  // background loads that read a scene's data

    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::ClearForTests();
        LevelProbe::seen.clear();
        Listen();
        auto record = [](const char* scene) { return std::make_shared<LevelSOS>(LevelSOS{scene}); };
        AssetCatalogue::Default().AddNamedKind<LevelSOS>(
            LevelSOS::kAssetKind,
            {{"L0", record("SceneA")}, {"L1", record("SceneB")}, {"L2", record("SceneC")}, {"Twin", record("SceneA")}});
        for (const char* name : {"SceneA", "SceneB", "SceneC"}) {
            std::string scene = name;
            SceneManager::Register(scene, {[this, scene] { ++prepared[scene]; },
                                           [](Scene& s) { GameObject::Create("Probe", s)->AddComponent<LevelProbe>(); }});
        }
    }
    void Listen() override {
        trace.Start();
        Debug::SetListener([this](const std::string& level, const std::string& text) {
            if (level == "warning") warnings.push_back(text);
            if (level == "error") errors.push_back(text);
        });
    }
    void TearDown() override {
        EngineTest::TearDown();
        SceneManager::ClearForTests();
        AssetCatalogue::Default().RemoveKind(LevelSOS::kAssetKind);
    }

    void RegisterSplash(SplashOptions o = {}) {
        SceneManager::Register("Splash", {nullptr, [o](Scene& s) {
            GameObject* lasting = GameObject::Create("GameData", s);
            lasting->AddComponent<GameData>()->playerDataInstance.resetLevelIndex = o.resetLevelIndex;
            auto* catalogue = lasting->AddComponent<LevelManager>();
            for (const std::string& name : o.levels) catalogue->levels.emplace_back(name);
            if (!o.withSplash) return;
            GameObject* screen = GameObject::Create("Splash", s);
            auto* splash = screen->AddComponent<SplashManager>();
            if (!o.withBar) return;
            auto* bar = GameObject::Create("LoadingBar", screen->transform())->AddComponent<Image>();
            bar->type = ImageType::Filled;
            bar->setFillAmount(o.bar);
            splash->loadingBar = bar;
        }});
    }
    // The app's start: the splash scene, then frames.
    void StartGame(SplashOptions o = {}) {
        RegisterSplash(o);
        SceneManager::LoadScene("Splash");
    }

    // --- The save file ----------------------------------------------------------------------------

    std::string SavePath() const { return folder.path() + "/player.xr"; }
    void WriteSave(const PlayerData& r) { ASSERT_TRUE(PlayerDataFile(SavePath()).Save(r)); }
    // The record in the save file, read without judging it against a catalogue.
    PlayerData OnDisk() {
        std::string error;
        std::optional<PlayerData> r = PlayerDataFile::Deserialize(FileBytes(SavePath()), 0, error);
        EXPECT_TRUE(r) << error;
        return r.value_or(PlayerData{});
    }
    static PlayerData Progress(std::vector<int32_t> order, int position, int levelNumber = 5) {
        PlayerData r;
        r.money = 120;
        r.fakeLevelNumber = levelNumber;
        r.realLevelIndex = position;
        r.bestScore = 33;
        r.levelsOrder = std::move(order);
        r.playerName = "Tess";
        return r;
    }

    // --- The trace --------------------------------------------------------------------------------

    std::vector<nlohmann::json> Events(const std::string& ev) const {
        std::vector<nlohmann::json> out;
        for (auto& e : events)
            if (e["ev"] == ev) out.push_back(e);
        return out;
    }
    std::vector<nlohmann::json> Saves() const { return Events("save"); }
    std::vector<std::string> ScenesLoaded() const {
        std::vector<std::string> out;
        for (auto& e : Events("scene_loaded")) out.push_back(e["name"]);
        return out;
    }
    // A save event against a record: every field, the reserved one included.
    static void ExpectSaveOf(const nlohmann::json& e, const PlayerData& r, const std::string& path) {
        EXPECT_EQ(e["path"], path);
        EXPECT_EQ(e["money"], r.money);
        EXPECT_EQ(e["fakeLevelNumber"], r.fakeLevelNumber);
        EXPECT_EQ(e["realLevelIndex"], r.realLevelIndex);
        EXPECT_EQ(e["bestScore"], r.bestScore);
        EXPECT_EQ(e["resetLevelIndex"], r.resetLevelIndex);
        EXPECT_EQ(e["levelsOrder"], nlohmann::json(r.levelsOrder));
        EXPECT_EQ(e["playerName"], r.playerName);
        EXPECT_EQ(e["tempNumber"], TempNumberOf(r));
    }

    static GameData* Data() { return GameData::sharedInstance.get(); }
    static PlayerData& Record() { return GameData::sharedInstance->playerDataInstance; }
};
