// The screens of a level: what the set-up shows, the HUD counters through a played level, the
// item progress rule, the pre-win, win and lose screens with their tweens, the height counter,
// the two switches (stored, pictured, heard, and kept across a restart of the game) and the two
// controls that replace the level scene.
#include "tests/game/ui/ScreensFixture.h"

#include "engine/core/Scene.h"
#include "engine/scene_io/LevelCatalogue.h"
#include "engine/ui/Tween.h"
#include "game/progress/LevelManager.h"
#include "game/ui/CanvasScaleOnly.h"

namespace {

using UIManagerTest = ScreensTest;

TEST_F(UIManagerTest, TheSetUpShowsTheMainMenuWithTheLevelAndTheCoins) {
    LevelOptions o;
    o.levelNumber = 7;
    BuildAll(o);
    EditSave([](PlayerData& r) { r.money = 1250; });
    // Left on from the editor: the set-up decides.
    for (GameObject* g : {hud, lose, win, preWin, winPanel}) g->SetActive(true);
    touchArea->SetActive(false);
    Steps(1);

    EXPECT_TRUE(Shown(mainMenu));
    EXPECT_TRUE(Shown(touchArea));
    for (GameObject* g : {hud, lose, win, preWin, winPanel}) EXPECT_FALSE(Shown(g)) << g->name;
    for (TextLabel* l : {levelnum, levelWin, levelLose}) EXPECT_EQ(l->text, "Level 7");
    EXPECT_EQ(money->text, "1250") << "plain digits, no grouping";
    EXPECT_FALSE(Shown(building)) << "the item progress waits for phase two";
    EXPECT_TRUE(Shown(gathered));
    EXPECT_EQ(gathered->text, "0/3") << "beside the logs gathered, the logs the item needs";
    EXPECT_EQ(truckLogs->text, "4") << "the truck fills its counter at its start";
    EXPECT_EQ(building->text, "0/3") << "written by the item at its start, while hidden";
    EXPECT_EQ(soundIcon->sprite, "SoundOn");
    EXPECT_EQ(vibrationIcon->sprite, "VibrationOn");
    EXPECT_EQ(Values("screen", "name"), std::vector<std::string>{"MainMenu"});
}

TEST_F(UIManagerTest, APlayedLevelShowsEachScreenAndCounterInTurn) {
    LevelOptions o;
    o.shots = 4;
    o.itemPoints = 3;
    BuildAll(o);
    auto watch = [](TextLabel* l) {
        auto* w = GameObject::Create("Watch")->AddComponent<LabelWatch>();
        w->label = l;
        return w;
    };
    LabelWatch* truck = watch(truckLogs);
    LabelWatch* stack = watch(gathered);
    LabelWatch* item = watch(building);
    Seconds(3.2);  // the gathering stack catches nothing in its first 3 seconds

    Tap(kPlayArea);  // through the event system to the touch area
    EXPECT_EQ(gm->gameState, GameState::InGame);
    EXPECT_FALSE(Shown(mainMenu));
    EXPECT_TRUE(Shown(hud));
    ASSERT_TRUE(RunUntil([&] { return gm->phase == GamePhase::Second; }));
    // Shot by shot down to 0, then the second truck's supply: the gathered logs.
    EXPECT_EQ(truck->seen, (std::vector<std::string>{"4", "3", "2", "1", "0", "4"}));
    // From the start the count shows the logs the item needs beside the logs gathered.
    EXPECT_EQ(stack->seen, (std::vector<std::string>{"0/3", "1/3", "2/3", "3/3", "4/3"}));
    EXPECT_FALSE(Shown(gathered));
    EXPECT_TRUE(Shown(building));

    ASSERT_TRUE(RunUntil([&] { return pm->isReadyForPhase2; }));
    Tap(kPlayArea);
    ASSERT_TRUE(RunUntil([&] { return gm->phase == GamePhase::Third; }));
    EXPECT_EQ(item->seen, (std::vector<std::string>{"0/3", "2/3", "3/3"}));
    // The pre-win panel: the finger is off the level, the HUD gone, the best shown.
    EXPECT_FALSE(Shown(touchArea));
    EXPECT_FALSE(Shown(hud));
    EXPECT_TRUE(Shown(win));
    EXPECT_TRUE(Shown(preWin));
    EXPECT_FALSE(Shown(winPanel));
    EXPECT_EQ(best->text, "Best: 0");

    ASSERT_TRUE(RunUntil([&] { return gm->gameState == GameState::Win; }));
    EXPECT_TRUE(Shown(winPanel));
    EXPECT_EQ(height->text, std::to_string(tower->score) + " ft");
    EXPECT_EQ(best->text, "Best: " + std::to_string(tower->score)) << "a new best";
    EXPECT_EQ(levelWin->text, "Level 1") << "the record advanced; the label keeps the level played";
    EXPECT_EQ(data->playerDataInstance.fakeLevelNumber, 2);
    Seconds(1.1);
    EXPECT_TRUE(winLogo->localScale() == Vector3::one());
    EXPECT_TRUE(continueButton->localScale() == Vector3::one());
    EXPECT_EQ(Values("screen", "name"), (std::vector<std::string>{"MainMenu", "Hud", "PreWin", "Win"}));
}

// N logs needed, k placed: the item counts the log before it calls, so the label runs one ahead.
TEST_F(UIManagerTest, TheItemProgressRunsOneAheadAndStopsAtAll) {
    struct Case {
        int needed;
        std::vector<std::string> shown;  // at the start, then after each placed log
    };
    const Case cases[] = {
        {3, {"0/3", "2/3", "3/3", "3/3"}},
        {1, {"0/1", "1/1"}},
        {5, {"0/5", "2/5", "3/5", "4/5", "5/5", "5/5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needed);
        ResetEngine();
        LevelOptions o;
        o.itemPoints = c.needed;
        BuildAll(o);
        Steps(1);
        std::vector<std::string> shown;
        ui->UpdateItemWoodRemaining(true);
        shown.push_back(building->text);
        for (int k = 1; k <= c.needed; ++k) {
            item->lastBallBulitIndex = k;
            ui->UpdateItemWoodRemaining(false);
            shown.push_back(building->text);
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(UIManagerTest, AWinWithoutANewBestKeepsTheBestShownAndDoesNotPunchIt) {
    BuildAll();
    Steps(1);
    // Set after the first frame, because loading the save at the start would overwrite it.
    data->playerDataInstance.bestScore = 40;
    ui->ShowPreWinScreen();
    EXPECT_EQ(best->text, "Best: 40");
    tower->score = 31;
    tower->updatebestScore = false;
    ui->ShowWinScreen();
    Seconds(0.5);
    EXPECT_EQ(best->text, "Best: 40");
    EXPECT_TRUE(bestPanel->localScale() == Vector3::one()) << "no punch";
    // Taken at half of the one-second growth, where an even growth would stand at 0.5. A larger
    // value shows that it starts fast and slows towards the end.
    const float halfway = winLogo->localScale().x;
    EXPECT_GT(halfway, 0.5f) << "grown fast at first";
    EXPECT_LT(halfway, 1.0f);
    // The title and the control start in the same call and follow the same curve, so their scales
    // agree at any moment.
    EXPECT_FLOAT_EQ(continueButton->localScale().x, halfway);
    Seconds(0.6);
    EXPECT_TRUE(winLogo->localScale() == Vector3::one());
    EXPECT_TRUE(restart->localScale() == Vector3::zero()) << "the lose screen's control stays small";
}

TEST_F(UIManagerTest, AWinWithANewBestShowsTheTowersScoreAndPunchesItsPanel) {
    BuildAll();
    Steps(1);
    data->playerDataInstance.bestScore = 40;
    ui->ShowPreWinScreen();
    tower->score = 57;
    tower->updatebestScore = true;
    ui->ShowWinScreen();
    // Checked before any frame runs: the text changes in the call itself and does not wait for the
    // punch.
    EXPECT_EQ(best->text, "Best: 57");
    // A punch swings out and comes back, so one sample could miss it. The largest scale over 50
    // frames is kept; with a rest scale of 1 and a push of 1.05 it can reach 2.05, and the small
    // allowance covers float rounding.
    float peak = 1.0f;
    for (int i = 0; i < 50; ++i) {
        Steps(1);
        peak = std::max(peak, bestPanel->localScale().x);
    }
    EXPECT_GT(peak, 1.5f) << "pushed out by up to 1.05 on each axis";
    EXPECT_LE(peak, 2.05f + 1e-4f);
    Seconds(0.2);
    EXPECT_TRUE(bestPanel->localScale() == Vector3::one()) << "back where it was";
    EXPECT_TRUE(best->transform()->localScale() == Vector3::one()) << "the panel moves, not the label";
}

TEST_F(UIManagerTest, TheLoseScreenTakesTheFingerAndGrowsItsTitleAndRetry) {
    LevelOptions o;
    o.levelNumber = 3;
    BuildAll(o);
    Steps(1);
    // The level is started first so that the HUD is on; otherwise finding it hidden under the lose
    // screen would prove nothing.
    ui->OnClickStartGame();
    ui->ShowLoseScreen();
    EXPECT_TRUE(Shown(lose));
    EXPECT_FALSE(Shown(touchArea));
    EXPECT_FALSE(Shown(hud));
    EXPECT_FALSE(Shown(win));
    EXPECT_EQ(levelLose->text, "Level 3");
    Seconds(1.0);
    EXPECT_TRUE(loseLogo->localScale() == Vector3::one());
    EXPECT_TRUE(restart->localScale() == Vector3::one());
    EXPECT_EQ(Values("screen", "name"), (std::vector<std::string>{"MainMenu", "Hud", "Lose"}));
}

TEST_F(UIManagerTest, TheHeightPanelSwellsWithEachLogUpToItsCap) {
    BuildAll();
    Steps(1);
    ui->Updateheight(12);
    EXPECT_EQ(height->text, "12 ft");
    EXPECT_NEAR(heightPanel->localScale().x, 1.005f, 1e-6f);
    EXPECT_NEAR(heightPanel->localScale().z, 1.005f, 1e-6f);
    // Near the cap it swings between 1.45 and 1.455 on successive logs.
    heightPanel->setLocalScale({1.446f, 1.446f, 1.446f});
    std::vector<float> xs;
    for (int i = 0; i < 5; ++i) {
        ui->Updateheight(100 + i);
        xs.push_back(heightPanel->localScale().x);
    }
    // A call adds 0.005 while the scale is at most 1.45, and otherwise sets it back to 1.45. So
    // 1.446 becomes 1.451, which is over and drops to 1.45, which grows to 1.455, which drops
    // again.
    const std::vector<float> expected{1.451f, 1.45f, 1.455f, 1.45f, 1.455f};
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expected[i], 1e-5f) << i;
    EXPECT_EQ(height->text, "104 ft");
}

TEST_F(UIManagerTest, BeatingTheBestTurnsTheHeightYellowOverASecond) {
    BuildAll();
    Steps(1);
    ui->PlayHigherThanBestEffect();
    Seconds(0.5);
    EXPECT_NE(height->color, Color::white());
    // Brings the total to 1.02 s, just past the end of the one-second change, so the final colour
    // can be compared exactly.
    Seconds(0.52);
    EXPECT_EQ(height->color, Color(1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f));
}

TEST_F(UIManagerTest, FlippingTheSwitchesStoresThemChangesTheirPicturesAndTheMusic) {
    BuildAll();
    Steps(1);
    // The music source does not play on awake, so this confirms that the audio manager started it;
    // without that, the silence expected after the tap would mean nothing.
    ASSERT_TRUE(music->isPlaying());

    Tap(kSoundSwitch);
    EXPECT_EQ(gm->gameState, GameState::MainMenu) << "a press on a switch does not start the level";
    // Stored reloads the preferences before reading, so this checks what was written out and not a
    // value in memory. A key never written would come back as 12345, which cannot be mistaken for
    // off.
    EXPECT_EQ(Stored("AUDIO_STATUS"), 0);
    EXPECT_EQ(soundIcon->sprite, "SoundOff");
    EXPECT_FALSE(music->isPlaying());
    Tap(kSoundSwitch);
    EXPECT_EQ(Stored("AUDIO_STATUS"), 1);
    EXPECT_EQ(soundIcon->sprite, "SoundOn");
    EXPECT_TRUE(music->isPlaying());

    Tap(kVibrationSwitch);
    EXPECT_EQ(Stored("HAPTIC_STATUS"), 0);
    EXPECT_EQ(vibrationIcon->sprite, "VibrationOff");
    EXPECT_FALSE(HapticManager::sharedInstance->isHapticOn);
    EXPECT_TRUE(music->isPlaying()) << "the vibration switch leaves the music alone";
    EXPECT_EQ(gm->gameState, GameState::MainMenu);

    Tap(kPlayArea);
    EXPECT_EQ(gm->gameState, GameState::InGame) << "anywhere else starts it";
}

TEST_F(UIManagerTest, TheSwitchesSurviveARestartOfTheGame) {
    BuildAll();
    Steps(1);
    Tap(kSoundSwitch);
    Tap(kVibrationSwitch);
    ASSERT_EQ(soundIcon->sprite, "SoundOff");

    // A new run: nothing in memory, the preferences read back from the data folder.
    ResetEngine();
    Preferences::Reload();
    BuildAll();
    soundIcon->sprite = "SoundOn";  // as the scene stores it
    vibrationIcon->sprite = "VibrationOn";
    Steps(1);
    EXPECT_EQ(soundIcon->sprite, "SoundOff");
    EXPECT_EQ(vibrationIcon->sprite, "VibrationOff");
    EXPECT_FALSE(audio->GetAudioStatus());
    EXPECT_FALSE(HapticManager::sharedInstance->isHapticOn);
    EXPECT_FALSE(music->isPlaying());

    Tap(kSoundSwitch);
    EXPECT_EQ(soundIcon->sprite, "SoundOn");
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(Stored("AUDIO_STATUS"), 1);
}

// Scenes that stand for level scenes: each holds a UIManager and says it was built.
class SceneControlsTest : public ScreensTest {
protected:
    std::vector<std::string> built;
    void TearDown() override {
        // The registered builders hold a pointer to this test, so they are dropped before the
        // fixture goes away.
        SceneManager::ClearForTests();
        ScreensTest::TearDown();
    }
    void RegisterLevel(const std::string& name) {
        // The name is captured by copy because the builder runs later, on each load, when
        // RegisterLevel has long returned.
        SceneManager::Register(name, {nullptr, [this, name](Scene&) {
                                          built.push_back(name);
                                          GameObject::Create("Screens")->AddComponent<UIManager>();
                                      }});
    }
};

TEST_F(SceneControlsTest, RestartReloadsTheLevelAndContinueLoadsTheNextOne) {
    RegisterLevel("LevelA");
    RegisterLevel("LevelB");
    // The lasting objects of the splash scene: the save record with the catalogue beside it.
    AssetCatalogue::Default().AddNamedKind<LevelSOS>(
        "level", {{"A", std::make_shared<LevelSOS>(LevelSOS{"LevelA"})}, {"B", std::make_shared<LevelSOS>(LevelSOS{"LevelB"})}});
    GameObject* lasting = GameObject::Create("GameData");
    auto* levels = lasting->AddComponent<LevelManager>();
    levels->levels = {AssetRef<LevelSOS>("A"), AssetRef<LevelSOS>("B")};
    auto* record = lasting->AddComponent<GameData>();
    // The order maps the record's level index to a place in the levels list: index 0 leads to A
    // and so to LevelA, index 1 to B and so to LevelB.
    record->playerDataInstance.levelsOrder = {0, 1};
    SceneManager::LoadScene("LevelA");
    Steps(1);
    ASSERT_TRUE(UIManager::sharedInstance);
    // The number is kept, not the pointer, because the restart destroys this UIManager along with
    // its scene.
    const uint64_t first = UIManager::sharedInstance->GetInstanceID();

    UIManager::sharedInstance->OnClickRestart();
    Steps(1);
    EXPECT_EQ(built, (std::vector<std::string>{"LevelA", "LevelA"}));
    ASSERT_TRUE(UIManager::sharedInstance);
    EXPECT_NE(UIManager::sharedInstance->GetInstanceID(), first) << "a fresh level with fresh screens";

    record->playerDataInstance.realLevelIndex = 1;  // as the win advanced it
    UIManager::sharedInstance->OnClickNextLevel();
    Steps(1);
    EXPECT_EQ(built.back(), "LevelB");
    EXPECT_EQ(SceneManager::activeSceneName(), "LevelB");

    // A level played on its own, without the catalogue, plays again.
    Destroy(lasting);
    // Destroy takes effect at the end of a frame, so one is run before the control is pressed
    // without a catalogue.
    Steps(1);
    UIManager::sharedInstance->OnClickNextLevel();
    Steps(1);
    EXPECT_EQ(built.back(), "LevelB");
    // The last name was LevelB before the press as well, so only the count shows that the level
    // was loaded again: A, A, B, B.
    EXPECT_EQ(built.size(), 4u);
    // The catalogue is shared by the whole process, so the kind added here is taken out again for
    // the tests that follow.
    AssetCatalogue::Default().RemoveKind("level");
}

class CanvasScaleOnlyTest : public EngineTest {
protected:
    void TearDown() override {
        EngineTest::TearDown();
        // The screen size outlives the engine's reset, so it is put back for later tests.
        Input::SetScreenSize(540, 960);
    }
};

TEST_F(CanvasScaleOnlyTest, NarrowerThanNineBySixteenMatchesTheWidthElseTheHeight) {
    struct Case {
        int w, h;
        float match;
    };
    const Case cases[] = {
        {1080, 1920, 1},  // exactly 9:16: the quotient is 1
        {720, 1280, 1},
        {1080, 2340, 0},  // a tall phone
        {1079, 1920, 0},
        {1536, 2048, 1},  // a tablet
        {1920, 1080, 1},  // landscape
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ResetEngine();
        Input::SetScreenSize(c.w, c.h);
        GameObject* canvasObject = GameObject::Create("Canvas");
        auto* scaler = canvasObject->AddComponent<CanvasScaler>();
        scaler->matchWidthOrHeight = 0.5f;
        Canvas* canvas = canvasObject->AddComponent<Canvas>();
        {
            Engine::AwakeBatch batch;  // the reference is set before it wakes, as a scene file sets it
            GameObject::Create("Fit")->AddComponent<CanvasScaleOnly>()->mainCanvas = canvas;
        }
        EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, c.match);
        // Turning the screen later changes nothing.
        Input::SetScreenSize(c.h, c.w);
        Frames(2);
        EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, c.match);
    }
}

}  // namespace
