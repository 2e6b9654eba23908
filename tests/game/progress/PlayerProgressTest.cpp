// The player's progress in play: the first run's record, a win, the wrap after the last level with
// its new shuffle, levels added to the catalogue after a save, the operations that save and the
// one that does not, numbers at their limits, and a current level the catalogue does not have.
//
//   first run        the new record, its file, the real serializer reading it
//   winning          one position on; past the last position a shuffle and two writes
//   growing order    new catalogue levels join behind a saved order
//   operations       what each writes
//   limits           numbers that would overflow; levels the catalogue does not hold
#include "MonoPeer.h"
#include "ProgressFixture.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <numeric>
#include <set>

namespace {

std::vector<int32_t> Iota(int n) {
    std::vector<int32_t> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), 0);
    return v;
}

}  // namespace

class PlayerProgress : public ProgressTest {
protected:
    // The splash without its screen: the record loads and nothing else happens.
    void StartWithCatalogue(int levels, int resetLevelIndex = 0) {
        SplashOptions o;
        o.levels.clear();
        const char* records[] = {"L0", "L1", "L2"};
        for (int i = 0; i < levels; ++i) o.levels.push_back(records[i % 3]);
        o.withSplash = false;
        o.resetLevelIndex = resetLevelIndex;
        StartGame(o);
        Frames(1);
    }
};

// ---- first run ----

TEST_F(PlayerProgress, TheFirstRunStartsANewRecordAndWritesItAtOnce) {
    StartWithCatalogue(4, 2);
    ASSERT_NE(Data(), nullptr);
    const PlayerData& r = Record();
    EXPECT_EQ(r.money, 50);
    EXPECT_EQ(r.fakeLevelNumber, 1);
    EXPECT_EQ(r.realLevelIndex, 0);
    EXPECT_EQ(r.bestScore, 0);
    EXPECT_EQ(r.playerName, "Player");
    EXPECT_EQ(r.levelsOrder, Iota(4));
    EXPECT_EQ(r.resetLevelIndex, 2) << "a new record keeps the scene's reset position";
    EXPECT_EQ(TempNumberOf(r), 0);
    EXPECT_EQ(Time::targetFrameRate(), 60);

    ASSERT_EQ(Saves().size(), 1u);
    ExpectSaveOf(Saves()[0], r, SavePath());
    EXPECT_EQ(OnDisk(), r);
    EXPECT_TRUE(warnings.empty()) << warnings[0];
    EXPECT_TRUE(errors.empty()) << errors[0];
}

TEST_F(PlayerProgress, TheFirstRunsFileReadsInTheRealSerializer) {
    if (!MonoInstalled()) GTEST_SKIP() << "Mono (mcs, mono) is not installed; scripts/setup.sh --tests installs it";
    ScratchFolder peer;
    std::string error = BuildPeer(peer.path(), "Timberyard");
    ASSERT_TRUE(error.empty()) << error;
    StartWithCatalogue(4);
    ShellRun run = Shell("mono " + Quote(peer.path() + "/Timberyard.exe") + " read " + Quote(SavePath()));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ParsePeerFields(run.output), PeerFields(Record())) << run.output;
    EXPECT_EQ(ParsePeerFields(run.output)["levelsOrder"], "0,1,2,3");
}

TEST_F(PlayerProgress, ASavedRecordLoadsAsSavedAndWritesNothing) {
    PlayerData saved = Progress({2, 0, 1}, 1, 9);
    WriteSave(saved);
    std::vector<uint8_t> before = FileBytes(SavePath());
    StartWithCatalogue(3);
    EXPECT_EQ(Record(), saved);
    EXPECT_TRUE(Saves().empty());
    EXPECT_EQ(FileBytes(SavePath()), before);
}

// ---- winning ----

TEST_F(PlayerProgress, AWinMovesOnePositionOnAndWritesOnce) {
    StartWithCatalogue(4);
    events.clear();
    Data()->AdvanceLevel();  // as the controller's Win does
    EXPECT_EQ(Record().fakeLevelNumber, 2);
    EXPECT_EQ(Record().realLevelIndex, 1);
    EXPECT_EQ(Record().levelsOrder, Iota(4));
    EXPECT_EQ(Record().GetCurrentLevel(Data()->CatalogueSize()), 1);
    ASSERT_EQ(Saves().size(), 1u);
    ExpectSaveOf(Saves()[0], Record(), SavePath());
    EXPECT_EQ(OnDisk(), Record());
}

// After the last position the order is shuffled over [resetLevelIndex, length) with every position
// swapped once, the first ones too, and play resumes at resetLevelIndex. The shuffle writes the
// record and the advance writes it again.
TEST_F(PlayerProgress, WinningTheLastPositionReshufflesResumesAtTheResetPositionAndWritesTwice) {
    constexpr int kLevels = 5;
    for (int reset : {0, 2}) {
        std::vector<std::set<int32_t>> seenAt(kLevels);
        for (uint64_t seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE("reset position " + std::to_string(reset) + ", seed " + std::to_string(seed));
            ResetEngine();
            std::filesystem::remove(SavePath());
            PlayerData saved = Progress(Iota(kLevels), kLevels - 1, 12);
            saved.resetLevelIndex = reset;
            WriteSave(saved);
            StartWithCatalogue(kLevels, reset);
            Random::InitState(seed);
            events.clear();

            Data()->AdvanceLevel();
            const PlayerData& r = Record();
            EXPECT_EQ(r.fakeLevelNumber, 13) << "the shown number keeps counting";
            EXPECT_EQ(r.realLevelIndex, reset);
            std::vector<int32_t> sorted = r.levelsOrder;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, Iota(kLevels)) << "every level stays in the order once";
            // Position 0 is swapped once, with a position drawn from [reset, length).
            EXPECT_GE(r.levelsOrder[0], reset);
            for (int k = 0; k < kLevels; ++k) seenAt[k].insert(r.levelsOrder[k]);

            ASSERT_EQ(Saves().size(), 2u);
            PlayerData shuffled = r;
            shuffled.realLevelIndex = kLevels;  // the shuffle writes before play resumes
            ExpectSaveOf(Saves()[0], shuffled, SavePath());
            ExpectSaveOf(Saves()[1], r, SavePath());
            EXPECT_EQ(OnDisk(), r);
        }
        // Over many shuffles every position takes several levels, the first ones included.
        for (int k = 0; k < kLevels; ++k) EXPECT_GE(seenAt[k].size(), 2u) << "position " << k;
        if (reset == 2) {
            EXPECT_EQ(seenAt[0].count(0) + seenAt[0].count(1), 0u);
        }
    }
}

TEST_F(PlayerProgress, EveryLaterPassStartsWithANewShuffle) {
    StartWithCatalogue(3);
    events.clear();
    std::vector<std::vector<int32_t>> passes;
    for (int win = 0; win < 3 * 6; ++win) {
        Data()->AdvanceLevel();
        if (Record().realLevelIndex == 0) passes.push_back(Record().levelsOrder);
    }
    EXPECT_EQ(Record().fakeLevelNumber, 19);
    ASSERT_EQ(passes.size(), 6u);
    EXPECT_EQ(Saves().size(), 18u + 6u) << "one write a win, one more for each shuffle";
    EXPECT_GT(std::set<std::vector<int32_t>>(passes.begin(), passes.end()).size(), 1u);
}

// ---- growing order ----

TEST_F(PlayerProgress, LevelsAddedToTheCatalogueJoinBehindTheSavedOrderWithoutAWrite) {
    PlayerData saved = Progress({2, 0, 1}, 2);
    WriteSave(saved);
    std::vector<uint8_t> before = FileBytes(SavePath());
    StartWithCatalogue(5);  // set-up asks for the current level once

    EXPECT_EQ(Record().levelsOrder, (std::vector<int32_t>{2, 0, 1, 3, 4}));
    EXPECT_EQ(Record().realLevelIndex, 2);
    EXPECT_EQ(Record().GetCurrentLevel(Data()->CatalogueSize()), 1);
    EXPECT_TRUE(Saves().empty());
    EXPECT_EQ(FileBytes(SavePath()), before);

    // The grown order reaches the file with the next save, and play goes on into the new levels.
    Data()->AdvanceLevel();
    EXPECT_EQ(OnDisk().levelsOrder, (std::vector<int32_t>{2, 0, 1, 3, 4}));
    EXPECT_EQ(Record().GetCurrentLevel(Data()->CatalogueSize()), 3);
}

// ---- operations ----

TEST_F(PlayerProgress, EachOperationWritesTheRecordOrLeavesTheFileAlone) {
    struct Case {
        const char* what;
        int position;  // realLevelIndex before
        std::function<void(GameData&)> op;
        size_t saves;
        std::function<void(const PlayerData&)> check;
    };
    const std::vector<Case> cases = {
        {"BackLevel at the first position", 0, [](GameData& d) { d.BackLevel(); }, 1,
         [](const PlayerData& r) { EXPECT_EQ(r.realLevelIndex, 0); }},
        {"BackLevel further on", 2, [](GameData& d) { d.BackLevel(); }, 1,
         [](const PlayerData& r) {
             EXPECT_EQ(r.realLevelIndex, 1);
             EXPECT_EQ(r.fakeLevelNumber, 5) << "the shown number stays";
         }},
        {"AddCoin", 1, [](GameData& d) { d.AddCoin(25); }, 1, [](const PlayerData& r) { EXPECT_EQ(r.money, 145); }},
        {"SaveName", 1, [](GameData& d) { d.SaveName("Ada"); }, 1,
         [](const PlayerData& r) { EXPECT_EQ(r.playerName, "Ada"); }},
        {"SaveAllData", 1, [](GameData& d) { d.SaveAllData(); }, 1, [](const PlayerData&) {}},
        {"SetBestScore", 1, [](GameData& d) { d.playerDataInstance.SetBestScore(40); }, 0,
         [](const PlayerData& r) { EXPECT_EQ(r.GetBestScore(), 40); }},
        {"ShuffleLevelsOrder", 1, [](GameData& d) { d.ShuffleLevelsOrder(); }, 1,
         [](const PlayerData& r) { EXPECT_EQ(r.realLevelIndex, 1) << "a shuffle alone does not move play"; }},
    };
    StartWithCatalogue(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record() = Progress({1, 2, 0}, c.position);
        Data()->SaveAllData();
        const std::vector<uint8_t> before = FileBytes(SavePath());
        events.clear();
        c.op(*Data());
        c.check(Record());
        ASSERT_EQ(Saves().size(), c.saves);
        if (c.saves) {
            ExpectSaveOf(Saves().back(), Record(), SavePath());
            EXPECT_EQ(OnDisk(), Record());
        } else {
            EXPECT_EQ(FileBytes(SavePath()), before);
        }
    }
}

// The record is a value: on its own, beside a live GameData or not, it writes nothing.
TEST_F(PlayerProgress, ARecordOnItsOwnWritesNothing) {
    PlayerData loose = Progress({0, 1}, 0);
    EXPECT_FALSE(loose.AdvanceLevel(2));
    loose.AddCoin(5);
    EXPECT_EQ(loose.fakeLevelNumber, 6);
    EXPECT_EQ(loose.realLevelIndex, 1);
    EXPECT_EQ(loose.money, 125);
    EXPECT_FALSE(FileExists(SavePath()));
    EXPECT_TRUE(Saves().empty());
}

// ---- starting at a level number ----

// A run started at level K (the --level-number run option) stands where K - 1 wins from a new
// record stand, through the wraps too; only the reshuffles are not replayed. It is written once,
// keeping the coins and best score of a saved record.
TEST_F(PlayerProgress, StartingAtALevelNumberStandsWhereThatManyWinsLeadAndWritesOnce) {
    constexpr int kLevels = 4, kReset = 2;
    for (int number : {1, 2, 4, 5, 6, 7, 9}) {
        SCOPED_TRACE("level number " + std::to_string(number));
        TearDown();
        SetUp();
        for (const char* suffix : {"", ".bak"}) std::remove((SavePath() + suffix).c_str());
        StartWithCatalogue(kLevels, kReset);
        for (int win = 1; win < number; ++win) Data()->AdvanceLevel();
        const int32_t wonPosition = Record().realLevelIndex;

        TearDown();
        SetUp();
        events.clear();
        PlayerData saved = Progress(Iota(kLevels), 0, 1);
        saved.resetLevelIndex = kReset;
        WriteSave(saved);
        SplashOptions o;
        o.levels = {"L0", "L1", "L2", "L0"};
        o.withSplash = false;
        o.resetLevelIndex = kReset;
        StartGame(o);
        Data()->startAtLevelNumber = number;
        Frames(1);
        EXPECT_EQ(Record().fakeLevelNumber, number);
        EXPECT_EQ(Record().realLevelIndex, wonPosition);
        EXPECT_EQ(Record().money, saved.money);
        EXPECT_EQ(Record().bestScore, saved.bestScore);
        ASSERT_EQ(Saves().size(), 1u);
        EXPECT_EQ(OnDisk(), Record());
    }
}

// ---- limits ----

TEST_F(PlayerProgress, NumbersAtTheLimitsOfTheFileStopThereInsteadOfTurningOver) {
    StartWithCatalogue(3);
    Record().fakeLevelNumber = INT32_MAX - 1;
    Data()->AdvanceLevel();
    EXPECT_EQ(Record().fakeLevelNumber, INT32_MAX);
    Data()->AdvanceLevel();
    EXPECT_EQ(Record().fakeLevelNumber, INT32_MAX);
    EXPECT_EQ(OnDisk().fakeLevelNumber, INT32_MAX);

    Record().money = INT32_MAX - 10;
    Data()->AddCoin(100);
    EXPECT_EQ(Record().money, INT32_MAX);
    Record().money = INT32_MIN + 10;
    Data()->AddCoin(-100);
    EXPECT_EQ(Record().money, INT32_MIN);
}

// A reset position the catalogue does not have would be saved with a new record and make the next
// start read the file as damaged, losing the progress at every start.
TEST_F(PlayerProgress, AResetPositionOutsideTheCatalogueInTheSceneIsReplacedSoProgressSurvivesTheNextStart) {
    StartWithCatalogue(3, 9);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("resetLevelIndex 9 is outside the 3 levels"), std::string::npos) << warnings[0];
    EXPECT_EQ(Record().resetLevelIndex, 0);
    for (int win = 0; win < 4; ++win) Data()->AdvanceLevel();  // through a wrap
    const PlayerData progress = Record();

    ResetEngine();
    warnings.clear();
    StartWithCatalogue(3, 9);
    EXPECT_EQ(Record(), progress);
    EXPECT_EQ(warnings.size(), 1u) << "the scene's value is warned about, the file is read as it is";
    EXPECT_FALSE(FileExists(SavePath() + ".corrupt"));
}

// The set-up and the continue control look the current level up in the catalogue; a level the
// catalogue does not hold loads nothing and says why in one error line.
TEST_F(PlayerProgress, ACurrentLevelTheCatalogueDoesNotHoldLoadsNothingWithOneErrorLine) {
    struct Case {
        const char* what;
        std::vector<std::string> levels;
        PlayerData saved;
        std::function<void()> afterStart;  // then the continue control is pressed
        const char* error;
    };
    const std::vector<Case> cases = {
        {"an empty catalogue", {}, Progress({0}, 0), nullptr, "catalogue index 0 is outside the catalogue (0 levels)"},
        {"a level record that does not exist", {"L0", "Gone"}, Progress({1, 0}, 0), nullptr,
         "the level record 'Gone' at catalogue index 1 cannot be found"},
        {"a position moved past the order", {"L0", "L1"}, Progress({0, 1}, 0),
         [] { Record().realLevelIndex = 7; }, "position 7 is outside the level order (2 entries)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetEngine();
        events.clear();
        errors.clear();
        WriteSave(c.saved);
        SplashOptions o;
        o.levels = c.levels;
        o.bar = 1.0f;
        StartGame(o);
        if (c.afterStart) {
            Frames(5);
            c.afterStart();
            LevelManager::sharedInstance->LoadLevel();
        }
        Frames(5);
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("no level loaded"), std::string::npos) << errors[0];
        const std::vector<std::string> loaded = c.afterStart ? std::vector<std::string>{"Splash", "SceneA"}
                                                             : std::vector<std::string>{"Splash"};
        EXPECT_EQ(ScenesLoaded(), loaded);
    }
}
