// What the screens tell the player beyond the counters of a plain level: the prompt for the second
// touch (when it shows, where it stands, when it goes), a hidden item's progress on the HUD, the
// best height following the tower up, and the win screen, which shows whatever was on screen
// before it, and stays once a hidden item has won in phase two.
#include "tests/game/ui/ScreensFixture.h"

#include <functional>

#include "engine/render/Camera.h"
#include "game/building/ItemHidden.h"

namespace {

class PromptAndHud : public ScreensTest {
protected:
    ItemHidden* hidden = nullptr;

    // A hidden item where truck two's logs fall (the fixture's item stands there too, when built).
    void AddHiddenItem(int maxSteps) {
        SceneSettings& s = Engine::Get().activeScene()->settings;
        s.SetLayersCollide(WoodPiece::kFreshLayer, WoodPiece::kFreshLayer, false);
        s.SetLayersCollide(WoodPiece::kFreshLayer, WoodPiece::kSettledLayer, false);
        GameObject* g = Make("Hidden", {0, 0, 30});
        TriggerBox(g, {4, 2, 4});
        hidden = g->AddComponent<ItemHidden>();
        hidden->maxSteps = maxSteps;
        hidden->maxY = 1.0f;
        hidden->invisableObject = Make("Treasure", {0, -1, 30}, g->transform())->transform();
    }
    // Plays phase one (every log reaches the stack) and waits for truck two to be ready.
    void PlayToTruckTwo() {
        Seconds(3.2);  // the gathering stack catches nothing in its first 3 seconds
        Tap(kPlayArea);
        ASSERT_TRUE(RunUntil([&] { return gm->phase == GamePhase::Second; }));
        ASSERT_TRUE(RunUntil([&] { return pm->isReadyForPhase2; }));
    }
};

TEST_F(PromptAndHud, ThePromptShowsOnceTruckTwoIsReadyWaitsForTheTouchAndGoesWithIt) {
    BuildAll();
    Seconds(3.2);
    Tap(kPlayArea);
    ASSERT_TRUE(RunUntil([&] { return gm->phase == GamePhase::Second; }));
    EXPECT_FALSE(Shown(prompt)) << "truck two is not ready yet";
    ASSERT_TRUE(RunUntil([&] { return pm->isReadyForPhase2; }));
    EXPECT_TRUE(Shown(prompt)) << "in the frame truck two becomes ready";
    Seconds(5.0);
    EXPECT_TRUE(Shown(prompt)) << "it waits as long as the player does";
    EXPECT_EQ(gm->phase, GamePhase::Second);

    Tap(kPlayArea);
    EXPECT_FALSE(Shown(prompt));
    EXPECT_TRUE(pm->isCreating) << "the same touch starts truck two";
    ASSERT_TRUE(RunUntil([&] { return gm->gameState == GameState::Win; }));
    EXPECT_EQ(Values("tap_prompt", "action"), (std::vector<std::string>{"show", "hide"}));
    const double shown = Events("tap_prompt")[0]["t"];
    double handedOver = 0;
    for (auto& e : Events("phase"))
        if (e["value"] == "Second") handedOver = e["t"];
    EXPECT_NEAR(shown - handedOver, 2.0, 0.05) << "truck two is ready 2 s after the hand-over";
}

TEST_F(PromptAndHud, ALevelLostAtTheHandOverNeverPromptsForTruckTwo) {
    LevelOptions o;
    o.stackCatches = false;  // nothing is gathered: phase two is lost as it begins
    BuildAll(o);
    Steps(1);
    Tap(kPlayArea);
    ASSERT_TRUE(RunUntil([&] { return gm->gameState == GameState::Lose; }));
    Seconds(3.0);
    EXPECT_TRUE(pm->isReadyForPhase2) << "truck two got ready all the same";
    EXPECT_FALSE(Shown(prompt));
    EXPECT_TRUE(Events("tap_prompt").empty());
}

TEST_F(PromptAndHud, ThePromptStandsOverTruckTwoAndKeepsWhollyOnTheScreen) {
    BuildAll();
    // A camera at (0, 5, 20) looking along +z; on the 1080 x 1920 screen a canvas unit is a pixel.
    Camera* camera = Make("Eye", {0, 5, 20})->AddComponent<Camera>();
    Steps(1);
    ui->ShowTapPrompt();
    auto* rect = prompt->GetComponent<RectTransform>();
    // The prompt is 400 x 400 with its pivot at its bottom centre; it keeps 40 units from the
    // edges and its pivot at least 220 above the bottom.
    struct Case {
        const char* what;
        Vector3 truck;
        bool projected;  // true: exactly over the truck's screen point
        Vector2 want;
    };
    const Case cases[] = {
        {"in sight", {1, 3, 30}, true, {}},
        {"at the bottom edge", {0, -6, 30}, false, {540, 220}},
        {"far to the left", {-40, 5, 30}, false, {240, 960}},
        {"far to the right", {40, 5, 30}, false, {840, 960}},
        {"high above", {0, 60, 30}, false, {540, 1480}},
        {"behind the camera", {0, 5, 10}, false, {540, 220}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        truck2->setPosition(c.truck);
        Steps(1);
        const Vector2 at = rect->anchoredPosition;
        EXPECT_EQ(rect->anchorMin, (Vector2{0, 0}));
        EXPECT_EQ(rect->anchorMax, (Vector2{0, 0}));
        if (c.projected) {
            const Vector3 p = camera->WorldToScreenPoint(c.truck);
            EXPECT_NEAR(at.x, p.x, 1e-3f);
            EXPECT_NEAR(at.y, p.y, 1e-3f);
        } else {
            EXPECT_NEAR(at.x, c.want.x, 1e-3f);
            EXPECT_NEAR(at.y, c.want.y, 1e-3f);
        }
    }
}

// The HUD counts a hidden item's steps when the level has no item builder; when it has one (the
// hand-built cabin crowns its build with a one-step hidden item) the builder's count stays.
TEST_F(PromptAndHud, AHiddenItemCountsItsStepsOnTheHudUnlessAnItemBuilderCountsLogs) {
    struct Case {
        const char* what;
        bool withItem;
        int maxSteps;
        std::vector<std::string> shown;  // at the start, then after each step
    };
    const Case cases[] = {
        {"hidden item alone", false, 3, {"0/3", "1/3", "2/3", "3/3"}},
        {"one step", false, 1, {"0/1", "1/1"}},
        {"beside an item of 3 places", true, 1, {"0/3", "0/3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetEngine();
        LevelOptions o;
        o.withItem = c.withItem;
        BuildAll(o);
        AddHiddenItem(c.maxSteps);
        Steps(1);
        EXPECT_EQ(gathered->text, "0/" + std::to_string(c.withItem ? 3 : c.maxSteps))
            << "the gathered count shows beside it what the level's item needs";
        std::vector<std::string> shown{building->text};
        for (int k = 0; k < c.maxSteps; ++k) {
            hidden->UpdateItemProgression();
            shown.push_back(building->text);
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(PromptAndHud, TheBestFollowsTheTowerUpFromTheLogThatPassesIt) {
    LevelOptions o;
    o.fakeLogs = false;
    o.towerGroundY = 2.675f;  // the first log scores 30
    BuildAll(o);
    Steps(1);
    data->playerDataInstance.bestScore = 30;
    gm->gameState = GameState::InGame;
    gm->phase = GamePhase::Third;
    tower->SwitchOnCollider();
    ui->ShowPreWinScreen();
    std::vector<std::string> bestShown{best->text};
    for (int count = 1; count <= 3; ++count) {
        DropLog({0, -7, 30});
        ASSERT_TRUE(RunUntil([&] { return tower->woodPieceIndex >= count; }, 5.0)) << "log " << count;
        bestShown.push_back(best->text);
    }
    // 30 equals the best; 31 passes it; the next log's 33 is shown at once, not at the win.
    EXPECT_EQ(bestShown, (std::vector<std::string>{"Best: 30", "Best: 30", "Best: 31",
                                                    "Best: " + std::to_string(tower->score)}));
    EXPECT_GT(tower->score, 31);
    EXPECT_EQ(gm->gameState, GameState::InGame);
}

// A win shows the win panel whatever was on screen: the HUD of phase two (a hidden item), the
// pre-win panel of phase three, or the lose screen of a level lost just before.
TEST_F(PromptAndHud, TheWinScreenShowsOverWhateverCameBefore) {
    struct Case {
        const char* what;
        std::function<void(UIManager&)> before;
        bool preWinShown;
    };
    const Case cases[] = {
        {"from the HUD", &UIManager::OnClickStartGame, false},
        {"from the pre-win panel", &UIManager::ShowPreWinScreen, true},
        {"from the lose screen", &UIManager::ShowLoseScreen, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetEngine();
        BuildAll();
        Steps(1);
        ui->OnClickStartGame();
        c.before(*ui);
        ui->ShowWinScreen();
        EXPECT_TRUE(Shown(win));
        EXPECT_TRUE(Shown(winPanel));
        EXPECT_EQ(Shown(preWin), c.preWinShown);
        for (GameObject* g : {hud, lose, touchArea, mainMenu}) EXPECT_FALSE(Shown(g)) << g->name;
    }
}

// A hidden item completes in phase two while truck two still holds logs; the phase's watchers keep
// running, and without progress the stuck-wood watcher asks for a loss 3 s later.
TEST_F(PromptAndHud, AHiddenItemCompletedInPhaseTwoIsWonAfterTheTowerAndStaysWon) {
    LevelOptions o;
    o.withItem = false;
    o.shots = 4;
    BuildAll(o);
    AddHiddenItem(2);
    PlayToTruckTwo();
    Tap(kPlayArea);
    ASSERT_TRUE(RunUntil([&] { return gm->gameState == GameState::Win; }));
    EXPECT_EQ(gm->phase, GamePhase::Third) << "the logs left went on to the tower";
    EXPECT_EQ(building->text, "2/2");
    Seconds(8.0);  // well past the stuck-wood limit

    EXPECT_EQ(gm->gameState, GameState::Win);
    EXPECT_EQ(Values("state"), (std::vector<std::string>{"MainMenu", "InGame", "Win"}));
    EXPECT_EQ(Values("screen", "name"), (std::vector<std::string>{"MainMenu", "Hud", "PreWin", "Win"}));
    auto reports = Events("analytics");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1]["report"], "level_finished");
    EXPECT_EQ(reports[1]["completed"], true);
    EXPECT_EQ(reports[1]["level"], "1");
    EXPECT_EQ(data->playerDataInstance.fakeLevelNumber, 2) << "advanced once";
    EXPECT_TRUE(Shown(win));
    EXPECT_TRUE(Shown(winPanel));
    EXPECT_FALSE(Shown(lose));
    EXPECT_TRUE(continueButton->localScale() == Vector3::one()) << "continue has grown in";
}

}  // namespace
