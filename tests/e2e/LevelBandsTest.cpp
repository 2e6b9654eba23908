// Every shipped level plays as it is meant to, measured by `timberyard balance`: a small balance of
// each level at its own number, by the players who stand for people. A level that leaves its band
// fails, naming the level, the player and what was measured.
//
//   holds     the best of eleven fixed places loses most plays from level 4 (standing still and
//             waiting is not a way through)
//   lanes     a random lane every 2-3 s, never looking, loses most plays from level 4
//   steer     the good player wins nearly always on 1-3 and mostly after, scores no worse than
//             the best hold, and above lanes on most seeds (skill shows in the score)
//   every level lasts 30-90 s for a good player
//
// Rates are judged by their 95 % interval: a level fails when the whole interval lies outside the
// band, so the few runs here tell a level out of band from one that only drew unlucky seeds.
// Medians (of scores, lengths) are judged with a little room for the same reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <thread>

#include "tests/e2e/RunSupport.h"

namespace {
using nlohmann::json;

constexpr int kRuns = 16;  // per level and player (holds plays each of its eleven places this often)

// What the shipped designs are held to. A log keeps the lane it is shot into, and from level 4
// each design keeps one lane alive, the variants a level shows taking turns at which: the best
// place to stand wins about the share of those variants that keep its lane (a third, a half on
// levels 11 and 12, which show two), and a few runs here draw the variants unevenly.
struct Band {
    double holdMax;   // most win rate of the best hold
    double lanesMax;  // most win rate of lanes
    double steerMin;  // least win rate of steer
    double beats;     // least share of seeds on which steer scores above lanes
};

Band BandOf(int number) {
    if (number <= 3) return {1.0, 1.0, 0.98, 0.0};
    if (number <= 10) return {0.75, 0.35, 0.8, 0.6};
    return {0.75, 0.25, 0.8, 0.6};
}

int NumberOf(const std::string& scene) { return std::stoi(scene.substr(5)); }

std::string Rate(const json& g) {
    return std::to_string(static_cast<int>(100 * g["winRate"].get<double>() + 0.5)) + "% [" +
           std::to_string(static_cast<int>(100 * g["winRateLow"].get<double>() + 0.5)) + "-" +
           std::to_string(static_cast<int>(100 * g["winRateHigh"].get<double>() + 0.5)) + "%]";
}

double Median(const json& g, const char* what) {
    const json& m = g[what]["median"];
    return m.is_number() ? m.get<double>() : 0.0;
}
}  // namespace

TEST(LevelBands, EveryShippedLevelPlaysInItsBand) {
    auto dir = FreshDir("level-bands");
    const unsigned cores = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
    RunResult r = RunGame("balance --all --runs " + std::to_string(kRuns) +
                          " --seed 1000 --policy holds,lanes,steer --jobs " +
                          std::to_string(cores) + " --max-seconds 150 --data-dir '" + (dir / "data").string() +
                          "' --report '" + (dir / "report").string() + "' --out '" + (dir / "runs.jsonl").string() +
                          "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(dir / "report" / "summary.json");
    ASSERT_TRUE(in.good()) << r.output;
    const json summary = json::parse(in);

    std::map<std::string, std::map<std::string, json>> groups;  // scene -> policy -> group
    for (const json& g : summary["groups"]) groups[g["scene"]][g["policy"]] = g;
    ASSERT_GE(groups.size(), 20u) << "the catalogue ships twenty levels";

    // Each level's scores by player and seed (a loss scores 0).
    std::map<std::string, std::map<std::string, std::map<long long, double>>> scores;
    std::ifstream runs(dir / "runs.jsonl");
    for (std::string line; std::getline(runs, line);) {
        const json run = json::parse(line);
        scores[run["scene"]][run["policy"]][run["seed"].get<long long>()] =
            run.value("result", "") == "win" ? run.value("score", 0.0) : 0.0;
    }

    for (auto& [scene, byPolicy] : groups) {
        for (const char* p : {"holds", "lanes", "steer"})
            ASSERT_TRUE(byPolicy.count(p)) << scene << " has no " << p << " runs";
        const int number = NumberOf(scene);
        EXPECT_EQ(byPolicy["steer"]["levelNumber"], number) << scene << " is played at its own number";
        const Band band = BandOf(number);
        const json& holds = byPolicy["holds"];
        const json& human1 = byPolicy["steer"];  // the player who looks
        const std::string bestHold = holds.value("best", std::string("holds"));

        auto atMost = [&](const json& g, const std::string& who, double most) {
            EXPECT_LE(g["winRateLow"].get<double>(), most)
                << scene << " " << who << " wins " << Rate(g) << ", above " << 100 * most << "%";
        };
        auto atLeast = [&](const json& g, const std::string& who, double least) {
            EXPECT_GE(g["winRateHigh"].get<double>(), least)
                << scene << " " << who << " wins " << Rate(g) << ", below " << 100 * least << "%";
        };
        atMost(holds, "the best hold (" + bestHold + ")", band.holdMax);
        atMost(byPolicy["lanes"], "lanes", band.lanesMax);
        atLeast(byPolicy["steer"], "steer", band.steerMin);

        // Skill shows in the score: a good player does no worse than the best place to stand.
        const double humanScore = Median(human1, "score"), holdScore = Median(holds, "score");
        if (holdScore > 0)
            EXPECT_GE(humanScore / holdScore, 0.8)
                << scene << " steer median score " << humanScore << " against " << bestHold << "'s " << holdScore;
        // On the same seed the good player scores above the one who wanders, on most seeds.
        int beats = 0, seeds = 0;
        for (const auto& [seed, score] : scores[scene]["steer"]) {
            const auto& lanes = scores[scene]["lanes"];
            if (!lanes.count(seed)) continue;
            ++seeds;
            beats += score > lanes.at(seed);
        }
        EXPECT_GE(beats, seeds * band.beats - 1) << scene << " steer scores above lanes on " << beats << " of " << seeds << " seeds";

        // The median of a few runs: the band with a little room.
        const double seconds = Median(human1, "seconds");
        EXPECT_GE(seconds, 27.0) << scene << " steer median length " << seconds << " s";
        EXPECT_LE(seconds, 99.0) << scene << " steer median length " << seconds << " s";
    }
}
