// The test level (tests/game/LevelFixture.h) with its screens: a canvas on a 1080 x 1920 screen
// holding the main menu (level, coins, sound and vibration switches), the HUD counters, the win
// screen with its pre-win and win panels and the lose screen, the second-touch prompt standing over
// truck two, every UIManager reference wired as a level scene wires it, the switches and controls bound to the UIManager's handlers, and the
// lasting audio manager with its music.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Input.h"
#include "engine/scene_io/AssetCatalogue.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "game/GameRegistration.h"
#include "game/audio/AudioManager.h"
#include "game/progress/PlayerDataFile.h"
#include "tests/game/LevelFixture.h"

class ScreensTest : public LevelTest {
protected:
    // The switches' centres and the play area, in screen pixels.
    static constexpr Vector2 kSoundSwitch{100, 1820};
    static constexpr Vector2 kVibrationSwitch{260, 1820};
    static constexpr Vector2 kPlayArea{540, 700};

    ComponentRegistry registry;
    UIManager* ui = nullptr;
    AudioManager* audio = nullptr;
    AudioSource* music = nullptr;
    GameObject *canvas = nullptr, *touchArea = nullptr;
    GameObject *mainMenu = nullptr, *hud = nullptr, *lose = nullptr, *win = nullptr, *preWin = nullptr, *winPanel = nullptr;
    TextLabel *levelnum = nullptr, *money = nullptr, *truckLogs = nullptr, *gathered = nullptr, *building = nullptr;
    TextLabel *levelLose = nullptr, *levelWin = nullptr, *height = nullptr, *best = nullptr;
    Image *soundIcon = nullptr, *vibrationIcon = nullptr;
    Transform *restart = nullptr, *loseLogo = nullptr, *heightPanel = nullptr, *bestPanel = nullptr;
    Transform *continueButton = nullptr, *winLogo = nullptr;
    GameObject* prompt = nullptr;
    Transform* truck2 = nullptr;

    void SetUp() override {
        LevelTest::SetUp();
        Input::SetScreenSize(1080, 1920);
        RegisterGameUiComponents(registry);
        AssetCatalogue::Default().AddNamedKind<AudioClip>("sound", {{"music", AudioClip::Silence("music", 4.0f)}});
    }
    void TearDown() override {
        LevelTest::TearDown();
        AssetCatalogue::Default().RemoveKind("sound");
    }

    // The level, the lasting audio manager, then the screens; nothing has started yet.
    void BuildAll(LevelOptions o = {}) {
        BuildLevel(o);
        BuildAudio();
        BuildScreens();
    }

    void BuildAudio() {
        Engine::AwakeBatch batch;
        GameObject* g = GameObject::Create("Audio");
        music = GameObject::Create("Music", g->transform())->AddComponent<AudioSource>();
        music->loop = true;
        music->playOnAwake = false;
        audio = g->AddComponent<AudioManager>();
        audio->bgMusic = AssetRef<AudioClip>("music");
        audio->bgAudioSrc = music;
    }

    // --- Building the canvas ----------------------------------------------------------------

    static GameObject* Ui(const std::string& name, GameObject* parent, Vector2 anchor = {0.5f, 0.5f}, Vector2 pos = {},
                          Vector2 size = {0, 0}, bool stretch = false) {
        GameObject* g = GameObject::Create(name, parent->transform());
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchorMin = stretch ? Vector2{0, 0} : anchor;
        rt->anchorMax = stretch ? Vector2{1, 1} : anchor;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return g;
    }
    static GameObject* Screen(const std::string& name, GameObject* parent) { return Ui(name, parent, {}, {}, {}, true); }
    static TextLabel* Label(const std::string& name, GameObject* parent, const std::string& text) {
        auto* l = Ui(name, parent, {0.5f, 0.5f}, {}, {400, 100})->AddComponent<TextLabel>();
        l->text = text;
        return l;
    }
    Button* Control(const std::string& name, GameObject* parent, Vector2 centre, const char* method) {
        // Centre given in screen pixels of the 1080 x 1920 reference screen.
        GameObject* g = Ui(name, parent, {0, 0}, centre, {140, 140});
        g->AddComponent<Image>();
        auto* b = g->AddComponent<Button>();
        b->onClick.target = gm->gameObject();
        b->onClick.type = registry.FindShared("UIManager");
        b->onClick.method = method;
        return b;
    }

    void BuildScreens() {
        ui = gm->gameObject()->GetComponent<UIManager>();
        touchArea = GameObject::Create("TouchArea");  // stands for the touch area's object
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>()->matchWidthOrHeight = 1;

        mainMenu = Screen("MainMenu", canvas);
        levelnum = Label("Level", mainMenu, "Level ?");
        money = Label("Coins", mainMenu, "?");
        Button* sound = Control("SoundSwitch", mainMenu, kSoundSwitch, "OnClickSwitchAudioStatus");
        soundIcon = Ui("Icon", sound->gameObject(), {}, {}, {}, true)->AddComponent<Image>();
        Button* vibration = Control("VibrationSwitch", mainMenu, kVibrationSwitch, "OnClickSwitchHapticStatus");
        vibrationIcon = Ui("Icon", vibration->gameObject(), {}, {}, {}, true)->AddComponent<Image>();

        hud = Screen("Hud", canvas);
        truckLogs = Label("TruckLogs", hud, "");
        gathered = Label("Gathered", hud, "");
        building = Label("Building", hud, "");

        win = Screen("Win", canvas);
        winPanel = Screen("WinPanel", win);
        winLogo = Ui("WinLogo", winPanel, {0.5f, 0.5f}, {}, {800, 200})->transform();
        levelWin = Label("Level", winPanel, "Level ?");
        continueButton = Control("Continue", winPanel, {540, 400}, "OnClickNextLevel")->transform();
        preWin = Screen("PreWinPanel", win);
        heightPanel = Ui("HeightPanel", preWin, {0.5f, 1}, {0, -400}, {560, 200})->transform();
        height = Label("Height", heightPanel->gameObject(), "0 ft");
        bestPanel = Ui("BestPanel", preWin, {0.5f, 1}, {0, -640}, {440, 100})->transform();
        best = Label("Best", bestPanel->gameObject(), "Best: ?");

        // As in the level scenes: between the HUD and the end screens, its fingertip at its bottom.
        prompt = Ui("TapPrompt", canvas, {0, 0}, {540, 220}, {400, 400});
        prompt->GetComponent<RectTransform>()->pivot = {0.5f, 0.0f};
        Label("Text", prompt, "TAP!");
        prompt->SetActive(false);
        truck2 = Make("Truck2", {0, 0, 28})->transform();

        lose = Screen("Lose", canvas);
        loseLogo = Ui("LoseLogo", lose, {0.5f, 0.5f}, {}, {800, 200})->transform();
        levelLose = Label("Level", lose, "Level ?");
        restart = Control("Restart", lose, {540, 400}, "OnClickRestart")->transform();
        for (Transform* grows : {winLogo, continueButton, loseLogo, restart}) grows->setLocalScale({0, 0, 0});

        ui->mainMenu = mainMenu;
        ui->hud = hud;
        ui->lose = lose;
        ui->win = win;
        ui->input = touchArea;
        ui->levelnum = levelnum;
        ui->playerAllMoney = money;
        ui->hapticStatus = vibrationIcon;
        ui->hapticOn = AssetRef<Picture>("VibrationOn");
        ui->hapticOff = AssetRef<Picture>("VibrationOff");
        ui->audioStatus = soundIcon;
        ui->audioOn = AssetRef<Picture>("SoundOn");
        ui->audioOff = AssetRef<Picture>("SoundOff");
        ui->playerWoodRemainning = truckLogs;
        ui->secondStackWood = gathered;
        ui->itemWoodRemainning = building;
        ui->levelnumLose = levelLose;
        ui->restartButton = restart;
        ui->loseLogo = loseLogo;
        ui->preWinPanel = preWin;
        ui->winPanel = winPanel;
        ui->levelnumWin = levelWin;
        ui->height = height;
        ui->bestheight = best;
        ui->heightPanel = heightPanel;
        ui->continueButton = continueButton;
        ui->winLogo = winLogo;
        ui->tapPrompt = prompt;
        ui->tapPromptTarget = truck2;
    }

    // --- Playing ------------------------------------------------------------------------------

    void Tap(Vector2 at) {
        Input::QueuePointer({PointerPhase::Down, at, 0});
        Input::QueuePointer({PointerPhase::Up, at, 0});
        Steps(1);
    }
    // Changes the save file the level starts from (GameData reads it before the first frame).
    template <class F> static void EditSave(F edit) {
        PlayerDataFile file(DataFolder::Path() + "/player.xr");
        PlayerData record = file.Load(PlayerData{}, 0).record;
        edit(record);
        ASSERT_TRUE(file.Save(record));
    }
    // The stored value a new run of the game would read.
    static int Stored(const char* key) {
        Preferences::Reload();
        return Preferences::GetInt(key, 12345);
    }
    static bool Shown(const GameObject* g) { return g->activeSelf(); }
    static bool Shown(const TextLabel* l) { return l->gameObject()->activeSelf(); }
};

// Records the text a label shows at the end of each frame it is watched, without repeats.
class LabelWatch : public ComponentBase<LabelWatch> {
public:
    Ref<TextLabel> label;
    std::vector<std::string> seen;
    void LateUpdate() override {
        if (label && (seen.empty() || seen.back() != label->text)) seen.push_back(label->text);
    }
};
