// The shipped levels pinned by golden replays (tests/golden/, made by tools/golden/record.sh):
// each recorded session, played again, must give the trace it gave when it was recorded. A change
// that is meant to change play re-records them; any other change that does is a fault.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/RunSupport.h"

TEST(GoldenReplays, EveryShippedLevelPlaysAsRecorded) {
    const std::filesystem::path dir = TIMBERYARD_SOURCE_DIR "/tests/golden";
    std::vector<std::filesystem::path> replays;
    if (std::filesystem::is_directory(dir))
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".tyreplay") replays.push_back(e.path());
    if (replays.empty()) GTEST_SKIP() << "no golden replays in " << dir << " (tools/golden/record.sh makes them)";
    std::sort(replays.begin(), replays.end());
    for (const auto& replay : replays) {
        const std::string level = replay.stem().string();
        auto trace = replay;
        trace.replace_extension(".trace.jsonl");
        RunResult r = RunGame("--replay '" + replay.string() + "' --check '" + trace.string() + "'");
        EXPECT_EQ(r.exitCode, 0) << level << " no longer plays as recorded (re-record with tools/golden/record.sh if "
                                 << "that is intended):\n" << r.output;
    }
}
