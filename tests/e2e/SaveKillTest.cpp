// The save under kills: the game is killed (SIGKILL, through a preloaded library) at every file
// operation on its data folder during one won level, before the operation, after it, and half-way
// through each write, and the next start must play on from at least the last record whose write
// had finished. Three starting points: an existing save, the win of the order's last position
// (which saves twice), and a damaged save with a good backup (recovery, then the win's save).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "game/progress/PlayerDataFile.h"
#include "tests/e2e/RunSupport.h"

namespace fs = std::filesystem;

namespace {

// Under AddressSanitizer (the asan preset) its runtime would insist on coming first.
const std::string kPreload = "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 LD_PRELOAD=";
// The good player, on a seed it wins the levels these runs play (the third and the last): every
// level of the order must be won to reach the writes of the wrap.
const char* kPlay = "--headless --autoplay steer --until end --max-seconds 200 --seed 6";

struct Start {
    const char* name;
    std::function<void(const fs::path& data, int levels)> prepare;
};

PlayerData At(int levels, int position) {
    PlayerData r;
    r.CreateNewData(levels);
    r.realLevelIndex = position;
    r.fakeLevelNumber = position + 1;
    r.money = 77;
    r.bestScore = 5;
    return r;
}

void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

const Start kStarts[] = {
    {"existing", [](const fs::path& d, int n) { WriteFile(d / "player.xr", PlayerDataFile::Serialize(At(n, 2))); }},
    {"wrap", [](const fs::path& d, int n) { WriteFile(d / "player.xr", PlayerDataFile::Serialize(At(n, n - 1))); }},
    {"recovery",
     [](const fs::path& d, int n) {
         WriteFile(d / "player.xr", {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'});
         WriteFile(d / "player.xr.bak", PlayerDataFile::Serialize(At(n, 2)));
     }},
};

// Quoted for the shell (appended piecewise: GCC 12 warns wrongly about "'" + s + "'").
std::string Quote(const fs::path& p) {
    std::string q(1, '\'');
    q += p.string();
    q += '\'';
    return q;
}

// The catalogue's size, as a first run's new record has it.
int CatalogueSize() {
    static int n = [] {
        fs::path dir = FreshDir("kill-catalogue");
        RunResult r = RunGame("--headless --max-seconds 0.1 --data-dir " + Quote(dir / "data"), dir / "t.jsonl");
        auto loads = EventsNamed(r, "load");
        return loads.empty() ? 0 : static_cast<int>(loads[0]["levelsOrder"].size());
    }();
    return n;
}

class SaveKill : public ::testing::TestWithParam<std::tuple<int, const char*>> {};

TEST_P(SaveKill, NoKillLosesTheLastRecordWritten) {
    const Start& start = kStarts[std::get<0>(GetParam())];
    const std::string mode = std::get<1>(GetParam());
    const int levels = CatalogueSize();
    ASSERT_GE(levels, 3);
    const fs::path dir = FreshDir(std::string("kill-") + start.name + "-" + mode);

    // The run without a kill: the level numbers of its writes, in order.
    fs::create_directories(dir / "ref");
    start.prepare(dir / "ref", levels);
    RunResult ref = RunGame(std::string(kPlay) + " --data-dir " + Quote(dir / "ref"), dir / "ref.jsonl");
    ASSERT_EQ(ref.exitCode, 0) << ref.output;
    auto loads = EventsNamed(ref, "load");
    ASSERT_EQ(loads.size(), 1u);
    const int before = loads[0]["fakeLevelNumber"];
    std::vector<int> written;
    for (auto& e : EventsNamed(ref, "save")) written.push_back(e["fakeLevelNumber"]);
    ASSERT_FALSE(written.empty());
    ASSERT_EQ(written.back(), before + 1) << "the level was not won";
    if (std::string(start.name) == "wrap") {
        ASSERT_EQ(written.size(), 2u);
    }

    int kills = 0;
    for (int at = 1;; ++at) {
        SCOPED_TRACE(std::string(start.name) + ", kill " + mode + " operation " + std::to_string(at));
        const fs::path data = dir / "data", mark = dir / "killed", journal = dir / "journal";
        fs::remove_all(data);
        fs::remove(mark);
        fs::remove(journal);
        fs::create_directories(data);
        start.prepare(data, levels);
        std::string env = kPreload + Quote(TIMBERYARD_KILL_SHIM) + " KILL_DIR=" + Quote(data) + " KILL_AT=" +
                          std::to_string(at) + " KILL_MODE=" + mode + " KILL_MARK=" + Quote(mark) +
                          " KILL_JOURNAL=" + Quote(journal) + " ";
        RunResult killed = RunGame(std::string(kPlay) + " --data-dir " + Quote(data), {}, env);
        if (!fs::exists(mark)) {
            // Past the run's last operation: it played to the end.
            ASSERT_EQ(killed.exitCode, 0) << killed.output;
            break;
        }
        ++kills;
        // Writes that had finished: renames onto the save's own name.
        size_t finished = 0;
        std::ifstream in(journal);
        for (std::string line; std::getline(in, line);)
            if (line == "rename " + (data / "player.xr").string()) ++finished;
        ASSERT_LE(finished, written.size());
        const int atLeast = finished == 0 ? before : written[finished - 1];

        RunResult next = RunGame("--headless --max-seconds 2 --data-dir " + Quote(data), dir / "next.jsonl");
        ASSERT_EQ(next.exitCode, 0) << next.output;
        auto load = EventsNamed(next, "load");
        ASSERT_EQ(load.size(), 1u) << next.output;
        EXPECT_NE(load[0]["source"], "new") << next.output;
        EXPECT_GE(load[0]["fakeLevelNumber"].get<int>(), atLeast) << next.output;
        EXPECT_EQ(load[0]["money"], 77);
        bool levelLoaded = false;
        for (auto& e : EventsNamed(next, "scene_loaded")) levelLoaded |= e["name"] != "Splash";
        EXPECT_TRUE(levelLoaded) << next.output;
        // A kill never makes a good save look damaged.
        if (std::string(start.name) != "recovery") {
            EXPECT_EQ(next.output.find("player.xr"), std::string::npos) << next.output;
        }
        if (HasFailure()) break;
    }
    EXPECT_GT(kills, 3);
    std::printf("%s, kill %s: %d kills\n", start.name, mode.c_str(), kills);
    fs::remove_all(dir);
}

// A disk that takes no more bytes: both writes of the wrap fail, the files stay byte for byte as
// they were, one warning says so, and nothing half-written is left in the folder.
TEST(SaveFullDisk, FailedWritesLeaveTheOldFilesAndWarnOnce) {
    const int levels = CatalogueSize();
    const fs::path dir = FreshDir("full-disk"), data = dir / "data";
    fs::create_directories(data);
    WriteFile(data / "player.xr", PlayerDataFile::Serialize(At(levels, levels - 1)));
    WriteFile(data / "player.xr.bak", PlayerDataFile::Serialize(At(levels, levels - 2)));
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string main = bytes(data / "player.xr"), backup = bytes(data / "player.xr.bak");
    std::string env = kPreload + Quote(TIMBERYARD_KILL_SHIM) + " KILL_DIR=" + Quote(data) + " KILL_MODE=full ";
    RunResult r = RunGame(std::string(kPlay) + " --data-dir " + Quote(data), dir / "t.jsonl", env);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(EventsNamed(r, "save").size(), 2u);  // the game went through both writes of the wrap
    size_t warnings = 0;
    for (size_t at = r.output.find("cannot save progress"); at != std::string::npos;
         at = r.output.find("cannot save progress", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << r.output;
    EXPECT_NE(r.output.find("No space left on device"), std::string::npos) << r.output;
    EXPECT_EQ(bytes(data / "player.xr"), main);
    EXPECT_EQ(bytes(data / "player.xr.bak"), backup);
    for (const auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, SaveKill,
                         ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Values("before", "after", "half")),
                         [](const auto& info) {
                             return std::string(kStarts[std::get<0>(info.param)].name) + "_" + std::get<1>(info.param);
                         });

}  // namespace
