// The choice of the track and item layouts by level number, never the track layout played last.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/game/LevelFixture.h"

class Layouts : public LevelTest {
protected:
    Transform* track = nullptr;
    Transform* area = nullptr;

    void Build(int level) {
        Engine::AwakeBatch batch;
        GameObject* t = Make("Track", {});
        t->tag = "LevelPhase1";
        GameObject* a = Make("Area", {});
        a->tag = "LevelPhase2";
        for (int i = 0; i < 18; ++i) {
            Make("Track" + std::to_string(i), {}, t->transform());
            Make("Area" + std::to_string(i), {}, a->transform());
        }
        track = t->transform();
        area = a->transform();
        LevelOptions o;
        o.withLauncher = o.withItem = o.withTower = false;
        o.levelNumber = level;
        BuildLevel(o);
    }
    // The index of the one active child; -1 unless exactly one is active.
    static int ActiveChild(Transform* root) {
        int found = -1;
        for (int i = 0; i < root->childCount(); ++i)
            if (root->GetChild(i)->gameObject()->activeSelf()) {
                if (found >= 0) return -1;
                found = i;
            }
        return found;
    }
};

struct LayoutCase {
    int level;
    int last;               // "LAST_LAYOUT" before the level starts
    std::set<int> allowed;  // every track layout that may be shown
    bool allSeen;           // the draws must show every allowed layout
};

std::set<int> Span(int lo, int hi, int except = -100) {
    std::set<int> s;
    for (int i = lo; i < hi; ++i)
        if (i != except) s.insert(i);
    return s;
}

TEST_F(Layouts, TheTrackLayoutComesFromTheLevelsRangeAndIsNeverTheLastOne) {
    const LayoutCase cases[] = {
        {1, 1, {0, 2}, true},
        {3, -1, {0, 1, 2}, true},
        {4, 2, Span(3, 8), true},  // the last layout lies outside the range: any draw stands
        {6, 5, Span(3, 8, 5), true},
        {8, 9, {8, 10}, true},
        {10, 13, {11, 12}, true},
        {11, 14, {15}, true},
        {12, 16, {17}, true},
        {13, 5, Span(1, 18, 5), false},
        {40, 17, Span(1, 17), false},
        {0, -1, Span(1, 18), false},
        {-3, 0, Span(1, 18), false},
    };
    Build(1);
    Steps(1);
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " after layout " + std::to_string(c.last));
        data->playerDataInstance.fakeLevelNumber = c.level;
        std::set<int> seen;
        for (int run = 0; run < 60; ++run) {
            Preferences::SetInt("LAST_LAYOUT", c.last);
            gm->CreateLevelElementsPhase1();
            const int shown = ActiveChild(track);
            ASSERT_EQ(shown, gm->randomPhase1LayoutIndex);
            ASSERT_TRUE(c.allowed.count(shown)) << shown;
            EXPECT_EQ(Preferences::GetInt("LAST_LAYOUT", -1), shown);
            seen.insert(shown);
        }
        if (c.allSeen) EXPECT_EQ(seen, c.allowed);
        else EXPECT_GE(seen.size(), c.allowed.size() - 3);
    }
}

TEST_F(Layouts, TheItemLayoutLiesBelowTheTrackLayout) {
    Build(13);
    Steps(1);
    std::map<int, std::set<int>> areasByTrack;
    for (int run = 0; run < 200; ++run) {
        gm->CreateLevelElementsPhase1();
        const int shown = ActiveChild(area);
        ASSERT_GE(shown, 0);
        areasByTrack[gm->randomPhase1LayoutIndex].insert(shown);
    }
    for (auto& [trackIndex, areas] : areasByTrack)
        for (int a : areas) EXPECT_LT(a, trackIndex) << "track " << trackIndex;
    EXPECT_EQ(areasByTrack[1], std::set<int>{0});
    EXPECT_GT(areasByTrack[17].size(), 3u);

    // Track layout 0 happens only in the first levels; its item layout is 0 too.
    data->playerDataInstance.fakeLevelNumber = 1;
    for (int run = 0; run < 40; ++run) {
        gm->CreateLevelElementsPhase1();
        if (gm->randomPhase1LayoutIndex == 0) EXPECT_EQ(ActiveChild(area), 0);
    }
}

TEST_F(Layouts, EveryLevelStartWritesItsChoiceAndTheFirstRunComparesWithNothing) {
    Build(2);
    EXPECT_FALSE(Preferences::HasKey("LAST_LAYOUT"));
    Steps(1);  // the controller's set-up makes the choice
    const int first = gm->randomPhase1LayoutIndex;
    EXPECT_EQ(ActiveChild(track), first);
    EXPECT_EQ(Preferences::GetInt("LAST_LAYOUT", -1), first);
    Preferences::Reload();  // the choice survives an app restart
    EXPECT_EQ(Preferences::GetInt("LAST_LAYOUT", -1), first);
}
