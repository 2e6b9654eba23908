// The end screens' own words and numbers: why a level was lost, the win's score counted up, a new
// best marked, and a found treasure left in view before the win panel covers it.
#include "tests/game/ui/ScreensFixture.h"

#include "game/ui/LoseReason.h"

namespace {

// Checks the end screens at two levels: the wording functions are called directly with plain
// tallies, while the fixture tests drive the real UI through a built level. Each fixture test
// builds its scene, sets the counters or the phase, asks for a screen, then steps time and reads
// labels, visibility and the recorded screen events. The labels must be wired to the UI before a
// screen is shown, since the tests read their results from them.
class EndScreensTest : public ScreensTest {
protected:
    TextLabel* reason = nullptr;
    Transform* newBest = nullptr;

    void Build(LevelOptions o = {}) {
        BuildAll(o);
        reason = Label("Reason", lose, "");
        newBest = Label("NewBest", winPanel, "NEW BEST!")->transform();
        ui->loseReason = reason;
        ui->winScore = height;
        ui->newBest = newBest;
        Steps(1);
    }
};

TEST(LoseReason, NamesTheShortfallAndTheWorstCause) {
    struct Case {
        const char* name;
        LossTally tally;
        const char* said;
    };
    // Arguments run needed, placed, gathered, fire, pits, off. The shortfall comes from the first
    // two, so 12 and 8 give 4 logs short, whatever was gathered.
    auto t = [](int needed, int placed, int gathered, int fire, int pits, int off, bool hidden = false) {
        LossTally l;
        l.needed = needed;
        l.placed = placed;
        l.item = "Lodge";
        l.hidden = hidden;
        l.gathered = gathered;
        l.fire = fire;
        l.pits = pits;
        l.offTrack = off;
        return l;
    };
    const Case cases[] = {
        {"short, nothing lost", t(12, 8, 8, 0, 0, 0), "4 logs short of the Lodge"},
        {"short by one", t(12, 11, 11, 0, 0, 0), "1 log short of the Lodge"},
        {"the pits took most", t(12, 8, 8, 3, 18, 2), "4 logs short of the Lodge\nthe pits took 18 logs"},
        {"one pit log", t(12, 8, 8, 0, 1, 0), "4 logs short of the Lodge\na pit took 1 log"},
        {"fire wins a tie", t(12, 8, 8, 5, 5, 0), "4 logs short of the Lodge\nthe fire took 5 logs"},
        {"off the track", t(12, 8, 8, 0, 0, 7), "4 logs short of the Lodge\n7 logs fell off the track"},
        {"nothing gathered", t(12, 0, 0, 9, 0, 0), "no logs reached the yard\nthe fire took 9 logs"},
        {"a treasure", t(6, 2, 4, 0, 0, 0, true), "4 logs short of the treasure"},
        {"nothing to say", t(0, 0, -1, 0, 0, 0), "the logs ran out"},
    };
    for (const Case& c : cases) EXPECT_EQ(LoseReasonText(c.tally), c.said) << c.name;
    // The trailing digits go and a space parts the capitalised words.
    EXPECT_EQ(ItemDisplayName("BigPyramid07"), "Big Pyramid");
    EXPECT_EQ(ItemDisplayName("Lodge12"), "Lodge");
}

TEST_F(EndScreensTest, TheLoseScreenSaysWhatTheLevelCounted) {
    LevelOptions o;
    o.itemPoints = 5;
    Build(o);
    ui->OnClickStartGame();
    gm->gatheredForTruckTwo = 3;
    gm->logsLostToPits = 18;
    gm->logsLostToFire = 2;
    // This stands for the logs placed: 5 needed less 3 leaves the 2 in the text. The gathered
    // count is above zero, so the shortfall is named rather than "no logs reached the yard".
    item->lastBallBulitIndex = 3;
    ui->ShowLoseScreen();
    EXPECT_EQ(reason->text, "2 logs short of the " + ItemDisplayName(item->gameObject()->name) + "\nthe pits took 18 logs");
}

TEST_F(EndScreensTest, TheWinCountsTheScoreUpAndMarksANewBestOnlyWhenThereIsOne) {
    for (bool beaten : {true, false}) {
        SCOPED_TRACE(beaten ? "new best" : "no new best");
        ResetEngine();
        Build();
        // Both passes score 57 against this 40, so the mark has to follow the tower's flag, not a
        // comparison of the two numbers.
        data->playerDataInstance.bestScore = 40;
        gm->phase = GamePhase::Third;
        ui->ShowPreWinScreen();
        tower->score = 57;
        tower->updatebestScore = beaten;
        ui->ShowWinScreen();
        EXPECT_EQ(height->text, "0 ft") << "the count starts from nothing";
        std::vector<int> seen;
        for (int i = 0; i < 90; ++i) {
            Steps(1);
            // stoi stops at the space, so "57 ft" reads as 57.
            seen.push_back(std::stoi(height->text));
        }
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "it only counts up";
        // Sorted samples alone would accept a jump from 0 to 57; this demands more than ten frames
        // strictly between.
        EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](int v) { return v > 0 && v < 57; }), 10)
            << "the count is seen on its way";
        EXPECT_EQ(height->text, "57 ft");
        EXPECT_EQ(newBest->gameObject()->activeSelf(), beaten);
        if (beaten) EXPECT_TRUE(newBest->localScale() == Vector3::one()) << "grown in";
    }
}

TEST_F(EndScreensTest, AFoundTreasureStaysInViewBeforeTheWinPanelCoversIt) {
    Build();
    ui->OnClickStartGame();
    gm->phase = GamePhase::Second;  // a hidden item wins in phase two
    ui->ShowWinScreen();
    EXPECT_TRUE(Shown(win));
    EXPECT_FALSE(Shown(winPanel));
    // Stops 0.2 s before the panel is due; the later 0.3 s ends 0.1 s past it, bracketing the
    // switch.
    Seconds(ui->treasureShowTime - 0.2);
    EXPECT_FALSE(Shown(winPanel));
    EXPECT_EQ(Values("screen", "name").back(), "Hud");
    Seconds(0.3);
    EXPECT_TRUE(Shown(winPanel));
    EXPECT_EQ(Values("screen", "name").back(), "Win");
    EXPECT_FALSE(height->gameObject()->activeSelf()) << "no tower, no height to count";
}

}  // namespace
