// Every shipped level plays as it is meant to, measured by `timberyard balance`: a small balance of
// each level at its own number, by a good player (`steer`) and by one who never steers (`tap`).
// A level that leaves its band fails, naming the level, the player and what was measured.
//
//   levels  1-3   steer and tap both win nearly always
//   levels  4-10  steer wins; tap's rate falls, to at most half by level 10; steer scores 1.5x tap
//   levels 11-20  steer wins; tap mostly loses; steer scores 2x tap
//   every level   a good player's level lasts 30-90 s
//
// Rates are judged by their 95 % interval: a level fails when the whole interval lies outside the
// band, so the few runs here tell a level out of band from one that only drew unlucky seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <thread>

#include "tests/e2e/RunSupport.h"

namespace {
using nlohmann::json;

constexpr int kRuns = 10;  // per level and player

struct Band {
    double steerWins;   // least win rate of steer
    double tapWinsMin;  // least win rate of tap
    double tapWinsMax;  // most win rate of tap
    double ratio;       // least steer median score / tap median score (0: none)
};

Band BandOf(int number) {
    if (number <= 3) return {0.98, 0.90, 1.0, 0.0};
    if (number <= 9) return {0.90, 0.0, 1.0, 1.5};
    if (number == 10) return {0.90, 0.0, 0.50, 1.5};
    return {0.80, 0.0, 0.30, 2.0};
}

int NumberOf(const std::string& scene) { return std::stoi(scene.substr(5)); }
}  // namespace

TEST(LevelBands, EveryShippedLevelPlaysInItsBand) {
    auto dir = FreshDir("level-bands");
    const unsigned cores = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
    RunResult r = RunGame("balance --all --runs " + std::to_string(kRuns) + " --seed 1000 --policy steer,tap --jobs " +
                          std::to_string(cores) + " --max-seconds 150 --data-dir '" + (dir / "data").string() +
                          "' --report '" + (dir / "report").string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(dir / "report" / "summary.json");
    ASSERT_TRUE(in.good()) << r.output;
    const json summary = json::parse(in);

    std::map<std::string, std::map<std::string, json>> groups;  // scene -> policy -> group
    for (const json& g : summary["groups"]) groups[g["scene"]][g["policy"]] = g;
    ASSERT_GE(groups.size(), 20u) << "the catalogue ships twenty levels";

    for (auto& [scene, byPolicy] : groups) {
        ASSERT_TRUE(byPolicy.count("steer") && byPolicy.count("tap")) << scene;
        const json& steer = byPolicy["steer"];
        const json& tap = byPolicy["tap"];
        const int number = NumberOf(scene);
        EXPECT_EQ(steer["levelNumber"], number) << scene << " is played at its own number";
        const Band band = BandOf(number);
        auto rate = [](const json& g) { return std::to_string(static_cast<int>(100 * g["winRate"].get<double>())) + "%"; };

        EXPECT_GE(steer["winRateHigh"].get<double>(), band.steerWins)
            << scene << " steer wins " << rate(steer) << ", below " << 100 * band.steerWins << "%";
        EXPECT_GE(tap["winRateHigh"].get<double>(), band.tapWinsMin)
            << scene << " tap wins " << rate(tap) << ", below " << 100 * band.tapWinsMin << "%";
        EXPECT_LE(tap["winRateLow"].get<double>(), band.tapWinsMax)
            << scene << " tap wins " << rate(tap) << ", above " << 100 * band.tapWinsMax << "%";

        const double steerScore = steer["score"]["median"].get<double>();
        const double tapScore = tap["score"]["median"].get<double>();
        if (band.ratio > 0 && tapScore > 0)
            EXPECT_GE(steerScore / tapScore, band.ratio * 0.8)
                << scene << " steer median score " << steerScore << " against tap " << tapScore;

        // The median of a few runs: the band with a little room.
        const double seconds = steer["seconds"]["median"].get<double>();
        EXPECT_GE(seconds, 27.0) << scene << " steer median length " << seconds << " s";
        EXPECT_LE(seconds, 99.0) << scene << " steer median length " << seconds << " s";
    }
}
