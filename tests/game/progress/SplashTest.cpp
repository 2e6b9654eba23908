// The splash screen and the level catalogue: the loading bar before and during the background
// load, the level that replaces the splash, a start that loads a level in place of the splash at
// once (the app's --scene), the continue control after a win, and the splash as a scene file.
//
//   loading bar      growth to 0.7, the load's progress on the bar
//   the first level  which scene comes, what survives it
//   --scene start    the lasting managers without the splash screen
//   continue         the next level after a win, two records of one scene
//   scene file       the fields and controls a splash scene file sets
#include "ProgressFixture.h"

#include "engine/scene_io/SceneLibrary.h"
#include "game/GameRegistration.h"

#include <cmath>

namespace {

// Notes the bar at the end of each frame's ticks, after the routines and before a scene change.
class BarWatcher : public ComponentBase<BarWatcher> {
public:
    static inline std::vector<float> fills;
    void LateUpdate() override {
        if (SplashManager* s = SplashManager::sharedInstance.get())
            if (Image* bar = s->loadingBar.get()) fills.push_back(bar->fillAmount());
    }
};

}  // namespace

class Splash : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        BarWatcher::fills.clear();
    }
    void StartWatched(SplashOptions o) {
        StartGame(o);
        ASSERT_TRUE(SplashManager::sharedInstance);
        SplashManager::sharedInstance->gameObject()->AddComponent<BarWatcher>();
    }
    // Frames until the background load of SCENE has read its data; the frame's number (from 1), or
    // 0 when it never did.
    int FramesUntilPrepared(const std::string& scene, int limit = 300) {
        for (int frame = 1; frame <= limit; ++frame) {
            Frames(1);
            if (prepared[scene] > 0) return frame;
        }
        return 0;
    }
};

// ---- loading bar ----

// The bar grows by the frame's scaled delta until it holds 0.7 or more, compared at double
// precision; only then does the background load start. A bar stored at 0.7 holds 0.69999999 as a
// float and grows once; from 0.71 the load starts in the routine's first step.
TEST_F(Splash, TheBarGrowsToPointSevenBeforeTheBackgroundLoadStarts) {
    struct Case {
        float stored;
        int loadFrame;  // the frame whose routine step starts the load; 0: after growing, frame not pinned
    };
    const std::vector<Case> cases = {{0.0f, 0}, {0.5f, 0}, {0.7f, 2}, {0.71f, 1}, {1.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("bar stored at " + std::to_string(c.stored));
        ResetEngine();
        events.clear();
        prepared.clear();
        BarWatcher::fills.clear();
        SplashOptions o;
        o.bar = c.stored;
        StartWatched(o);
        const int k = FramesUntilPrepared("SceneA");
        ASSERT_GT(k, 0);
        const std::vector<float>& f = BarWatcher::fills;  // f[i]: the bar after frame i + 1
        ASSERT_EQ(f.size(), size_t(k));
        if (c.loadFrame) {
            EXPECT_EQ(k, c.loadFrame);
        }
        // Until the load starts the bar gains a frame's delta a frame; the frame that starts the
        // load leaves it (the load stands at 0 then).
        for (int i = 0; i + 1 < k; ++i) {
            const float before = i == 0 ? c.stored : f[size_t(i) - 1];
            EXPECT_LT(static_cast<double>(before), 0.7);
            EXPECT_NEAR(f[size_t(i)] - before, kFrame, 1e-5);
        }
        const float atStart = k == 1 ? c.stored : f[size_t(k) - 2];
        EXPECT_GE(static_cast<double>(atStart), 0.7);
        EXPECT_EQ(f[size_t(k) - 1], atStart);
        if (c.loadFrame == 0) {
            EXPECT_NEAR(k, 1 + std::ceil((0.7 - c.stored) * 60), 1.0);
        }
        EXPECT_EQ(ScenesLoaded(), std::vector<std::string>{"Splash"});

        // The data is read: progress 0.9 fills the bar, and the level replaces the splash.
        Frames(1);
        ASSERT_EQ(f.size(), size_t(k) + 1);
        EXPECT_EQ(f.back(), 1.0f);
        EXPECT_EQ(ScenesLoaded(), (std::vector<std::string>{"Splash", "SceneA"}));
    }
}

TEST_F(Splash, TheBarShowsTheLoadsProgressOnlyOncePastPointSeven) {
    struct Case {
        float fill, progress, shown;
    };
    const std::vector<Case> cases = {
        {0.72f, 0.0f, 0.72f},     {0.72f, 0.5f, 0.72f},   {0.72f, 0.7f, 0.72f},
        {0.72f, 0.7001f, 0.7779f}, {0.72f, 0.8f, 0.8889f}, {0.72f, 0.9f, 1.0f},
        {0.72f, 1.0f, 1.0f},
        {0.95f, 0.6f, 0.95f},     // a bar grown past the load's share waits while the load is early
        {0.95f, 0.75f, 0.8333f},  // and shows the load's share once it is past 0.7, even if lower
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SplashManager::FillForProgress(c.fill, c.progress), c.shown, 1e-4)
            << "bar " << c.fill << ", progress " << c.progress;
}

TEST_F(Splash, ASplashWithoutABarLoadsTheLevelAtOnce) {
    SplashOptions o;
    o.withBar = false;
    StartGame(o);
    EXPECT_EQ(FramesUntilPrepared("SceneA"), 1);
    Frames(1);
    EXPECT_EQ(ScenesLoaded(), (std::vector<std::string>{"Splash", "SceneA"}));
}

// ---- the first level ----

TEST_F(Splash, TheCurrentLevelOfTheSaveReplacesTheSplashAndTheLastingManagersSurviveIt) {
    WriteSave(Progress({2, 0, 1}, 0, 8));  // position 0 plays catalogue index 2: L2, SceneC
    SplashOptions o;
    o.bar = 0.6f;
    StartGame(o);
    GameData* data = Data();
    LevelManager* catalogue = LevelManager::sharedInstance.get();
    for (int i = 0; i < 100 && ScenesLoaded().size() < 2; ++i) Frames(1);
    EXPECT_EQ(ScenesLoaded(), (std::vector<std::string>{"Splash", "SceneC"}));
    EXPECT_EQ(prepared["SceneA"] + prepared["SceneB"], 0);
    EXPECT_EQ(SceneManager::activeSceneName(), "SceneC");
    EXPECT_FALSE(SplashManager::sharedInstance) << "the splash screen goes with its scene";
    EXPECT_EQ(Data(), data);
    EXPECT_EQ(LevelManager::sharedInstance.get(), catalogue);
    EXPECT_EQ(data->gameObject()->scene(), &Engine::Get().persistentScene());
    Frames(1);
    EXPECT_EQ(LevelProbe::seen, std::vector<int>{8});
    EXPECT_TRUE(Saves().empty());
    EXPECT_TRUE(errors.empty()) << errors[0];
}

TEST_F(Splash, ASecondSplashSceneLeavesTheFirstGameDataAndItsRecordInCharge) {
    StartGame();
    Frames(1);
    GameData* data = Data();
    LevelManager* catalogue = LevelManager::sharedInstance.get();
    Record().money = 999;
    SceneManager::LoadScene("Splash");
    Frames(3);
    EXPECT_EQ(Data(), data);
    EXPECT_EQ(LevelManager::sharedInstance.get(), catalogue);
    EXPECT_EQ(Record().money, 999);
    EXPECT_EQ(Saves().size(), 1u) << "only the first run's record was written";
    int gameDatas = 0;
    for (Transform* root : Engine::Get().persistentScene().rootObjects())
        if (root->gameObject()->GetComponent<GameData>()) ++gameDatas;
    EXPECT_EQ(gameDatas, 1);
}

// ---- --scene start ----

// The app's --scene NAME: the splash scene, then at once NAME in its place, before any frame. The
// lasting managers survive and GameData loads the save before the level's controller reads the
// level number; with the splash screen gone nothing else is loaded.
TEST_F(Splash, ALevelLoadedInPlaceOfTheSplashFindsTheSaveLoadedAndNothingElseLoads) {
    static_assert(GameData::kExecutionOrder < GameManager::kExecutionOrder);
    for (bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "with a save file" : "first run");
        ResetEngine();
        std::filesystem::remove(SavePath());
        events.clear();
        prepared.clear();
        LevelProbe::seen.clear();
        if (saved) WriteSave(Progress({0, 1, 2}, 1, 7));
        RegisterSplash();
        SceneManager::LoadScene("Splash");
        SceneManager::LoadScene("SceneC");
        EXPECT_FALSE(SplashManager::sharedInstance);
        ASSERT_TRUE(Data());
        Frames(1);
        EXPECT_EQ(LevelProbe::seen, std::vector<int>{saved ? 7 : 1});
        Frames(120);
        EXPECT_EQ(ScenesLoaded(), (std::vector<std::string>{"Splash", "SceneC"}));
        EXPECT_EQ(prepared["SceneA"] + prepared["SceneB"], 0) << "no background load";
        EXPECT_EQ(prepared["SceneC"], 1) << "only the load in place of the splash";
        EXPECT_TRUE(Data());
        EXPECT_TRUE(LevelManager::sharedInstance);
        EXPECT_EQ(Saves().size(), saved ? 0u : 1u);
        EXPECT_EQ(Record().realLevelIndex, saved ? 1 : 0);
    }
}

// ---- continue ----

TEST_F(Splash, ContinueAfterAWinLoadsTheNextLevelOfTheOrder) {
    WriteSave(Progress({1, 2, 0}, 0, 3));
    SplashOptions o;
    o.bar = 1.0f;
    StartGame(o);
    Frames(3);
    ASSERT_EQ(SceneManager::activeSceneName(), "SceneB");

    // Each win advances the record; the continue control then loads the level now current. The
    // third win wraps to a new pass; its first level is the shuffled order's first.
    std::vector<std::string> want{"Splash", "SceneB"};
    for (int win = 0; win < 3; ++win) {
        Data()->AdvanceLevel();
        Frames(1);
        LevelManager::sharedInstance->LoadLevel();
        want.push_back(std::string("Scene") + "ABC"[Record().GetCurrentLevel(Data()->CatalogueSize())]);
        Frames(1);
        EXPECT_EQ(ScenesLoaded(), want);
    }
    EXPECT_EQ(want[2], "SceneC");
    EXPECT_EQ(want[3], "SceneA");
    EXPECT_EQ(LevelProbe::seen, (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(Record().fakeLevelNumber, 6);
    EXPECT_TRUE(errors.empty()) << errors[0];
}

TEST_F(Splash, TwoRecordsOfOneSceneAreTwoLevelsOfTheCatalogue) {
    SplashOptions o;
    o.levels = {"L0", "Twin", "L1"};
    o.bar = 1.0f;
    StartGame(o);
    Frames(2);
    Data()->AdvanceLevel();
    LevelManager::sharedInstance->LoadLevel();
    Data()->AdvanceLevel();
    LevelManager::sharedInstance->LoadLevel();
    EXPECT_EQ(ScenesLoaded(), (std::vector<std::string>{"Splash", "SceneA", "SceneA", "SceneB"}));
    EXPECT_EQ(Record().realLevelIndex, 2);
}

// ---- scene file ----

namespace {
const char* kSplashFile = R"({
  "objects": [
    {"name": "GameData", "components": [
      {"GameData": {"PLAYER_DATA_FILE_NAME": "/progress.xr",
                    "playerDataInstance": {"resetLevelIndex": 1, "playerName": "Nobody"}}},
      {"LevelManager": {"levels": ["First", "Second", "First"]}}]},
    {"name": "Canvas", "children": [
      {"name": "Splash", "components": [{"SplashManager": {"loadingBar": "Canvas/Splash/Bar"}}],
       "children": [{"name": "Bar", "components": [{"Image": {"type": "Filled", "fillAmount": 0.9}}]}]}]}
  ]
})";
}  // namespace

TEST_F(Splash, ASplashSceneFileSetsTheRecordTheFileNameTheCatalogueAndTheBar) {
    AssetCatalogue::Default().RemoveKind(LevelSOS::kAssetKind);  // the records come from files here
    ComponentRegistry registry;
    RegisterUiComponents(registry);
    RegisterLevelRecords(registry);
    RegisterGameComponents(registry);
    SceneLibrary library(registry);
    library.SetContentDir(TIMBERYARD_FIXTURES_DIR "/progress");
    std::vector<std::string> problems;
    library.SetReporter([&](const LoadProblem& p) { problems.push_back(p.ToString()); });
    const Json doc = Json::parse(kSplashFile);
    SceneManager::Register("SplashFile", {nullptr, [&](Scene& s) { library.BuildScene(doc, "splash.json", s); }});

    SceneManager::LoadScene("SplashFile");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    ASSERT_TRUE(SplashManager::sharedInstance);
    ASSERT_TRUE(SplashManager::sharedInstance->loadingBar);
    EXPECT_FLOAT_EQ(SplashManager::sharedInstance->loadingBar->fillAmount(), 0.9f);
    ASSERT_TRUE(LevelManager::sharedInstance);
    ASSERT_EQ(LevelManager::sharedInstance->levels.size(), 3u);
    Frames(2);
    EXPECT_EQ(ScenesLoaded(), (std::vector<std::string>{"SplashFile", "SceneB"})) << "First.json names SceneB";

    // The new record keeps the scene's reset position and is written under the scene's file name.
    EXPECT_EQ(Record().resetLevelIndex, 1);
    EXPECT_EQ(Record().playerName, "Player");
    EXPECT_EQ(Record().levelsOrder, (std::vector<int32_t>{0, 1, 2}));
    ASSERT_EQ(Saves().size(), 1u);
    EXPECT_EQ(Saves()[0]["path"], folder.path() + "/progress.xr");
    EXPECT_TRUE(FileExists(folder.path() + "/progress.xr"));
    EXPECT_FALSE(FileExists(SavePath()));

    // The controls scene content may bind: saving, and the win screen's continue.
    const ComponentType* gameData = registry.Find("GameData");
    ASSERT_NE(gameData, nullptr);
    ASSERT_NE(gameData->FindMethod("SaveAllData"), nullptr);
    gameData->FindMethod("SaveAllData")->call(*Data(), {});
    EXPECT_EQ(Saves().size(), 2u);
    Data()->AdvanceLevel();
    const ComponentType* levelManager = registry.Find("LevelManager");
    ASSERT_NE(levelManager, nullptr);
    ASSERT_NE(levelManager->FindMethod("LoadLevel"), nullptr);
    levelManager->FindMethod("LoadLevel")->call(*LevelManager::sharedInstance, {});
    EXPECT_EQ(ScenesLoaded().back(), "SceneC") << "Second.json names SceneC";
}

TEST_F(Splash, AWrongFieldOfTheStoredRecordIsReportedAtItsPlace) {
    ComponentRegistry registry;
    RegisterGameComponents(registry);
    SceneLibrary library(registry);
    std::vector<std::string> problems;
    library.SetReporter([&](const LoadProblem& p) { problems.push_back(p.ToString()); });
    library.BuildScene(Json::parse(R"({"objects": [{"name": "GameData", "components": [
        {"GameData": {"playerDataInstance": {"resetLevelIndx": 1, "money": "lots"}}}]}]})"),
                       "splash.json", *Engine::Get().activeScene());
    ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
    EXPECT_NE(problems[0].find("splash.json: /objects/0/components/0/GameData/playerDataInstance/resetLevelIndx: "
                               "the player record has no field 'resetLevelIndx'"),
              std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find("/playerDataInstance/money: "), std::string::npos) << problems[1];
}
