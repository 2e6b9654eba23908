// Sessions recorded and played again: the same trace, byte for byte, from a window run replayed
// headless, from a run killed mid-way, and never from a damaged file or other content.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/RunSupport.h"

namespace {
// Reads the file in binary mode, so a comparison of two results is byte for byte. A file that
// can't be opened gives an empty string.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits the file at its newlines, which are dropped. A last line with no newline still counts, so
// a trace cut off in mid-line ends with a partial entry.
std::vector<std::string> Lines(const std::filesystem::path& p) {
    std::vector<std::string> out;
    std::ifstream in(p);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

bool HaveXvfb() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }
}  // namespace

TEST(Replay, AHeadlessRunPlaysAgainWithTheSameTrace) {
    auto dir = FreshDir("replay-headless");
    // Scene, seed and player are given only here. The replay below gets just the file, so it has
    // to take them from the recording.
    RunResult rec = RunGame("--headless --scene Level02 --seed 11 --autoplay sweep --until end --data-dir '" + dir.string() +
                                "/data' --record '" + dir.string() + "/r.tyreplay'",
                            dir / "rec.jsonl");
    ASSERT_EQ(rec.exitCode, 0) << rec.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "r.tyreplay.recording")) << "a finished recording has its final name";
    RunResult play = RunGame("--replay '" + (dir / "r.tyreplay").string() + "'", dir / "play.jsonl");
    ASSERT_EQ(play.exitCode, 0) << play.output;
    // Compares the raw text, not the parsed events, so a change in key order or number format
    // fails too.
    EXPECT_EQ(Slurp(dir / "play.jsonl"), Slurp(dir / "rec.jsonl"));
    // The player's own folder is left as it was: the replay plays in a folder of its own.
    EXPECT_EQ(EventsNamed(play, "save").front()["path"], "$DATA/player.xr");
}

// On a machine with a sound device and on one without (a driver that cannot open): what the
// devices say is no part of the game's trace, so the headless replay checks out either way.
TEST(Replay, AWindowSessionReplayedHeadlessGivesTheIdenticalTrace) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    auto dir = FreshDir("replay-window");
    // Real frame times and the mouse of a scripted finger: press, steer, let go, pause, resume.
    std::ofstream(dir / "in.txt") << "0.6 down 270 330\n1.0 move 380 330\n1.6 move 150 330\n2.0 up 150 330\n"
                                     "3.0 key escape\n3.5 key escape\n";
    for (const std::string driver : {"dummy", "no-such-sound-device"}) {
        const std::string cmd = "SDL_AUDIODRIVER=" + driver + " '" TIMBERYARD_SOURCE_DIR "/scripts/virtual-display.sh' -s '-screen 0 540x960x24' '" TIMBERYARD_BINARY
                                "' --scene Level03 --seed 5 --max-seconds 5 --input '" + (dir / "in.txt").string() +
                                "' --data-dir '" + (dir / ("data-" + driver)).string() + "' --record '" + (dir / "w.tyreplay").string() +
                                "' --trace '" + (dir / "rec.jsonl").string() + "' >'" + (dir / "out.txt").string() + "' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << Slurp(dir / "out.txt");
        if (driver != "dummy")
            EXPECT_NE(Slurp(dir / "out.txt").find("audio: "), std::string::npos) << "the terminal still hears of it";
        RunResult play = RunGame("--replay '" + (dir / "w.tyreplay").string() + "' --check '" + (dir / "rec.jsonl").string() + "'");
        EXPECT_EQ(play.exitCode, 0) << driver << "\n" << play.output;
        EXPECT_NE(play.output.find("replay matches"), std::string::npos) << driver << "\n" << play.output;
    }
}

// The data folder's name stands for it in the file only, as a whole path: a folder named like
// a phase, a state or a letter of the game's words changes neither what the game reads (the
// autoplay, --until) nor the replay's check.
TEST(Replay, ADataFolderNamedLikeTheGamesWordsChangesNothingButItsPaths) {
    auto dir = FreshDir("replay-alias");
    for (const char* name : {"rd", "Win", "d", "Level"}) {
        const std::string at = "cd " + std::string("'") + dir.string() + "' && ";
        RunResult rec = RunGame(std::string("--headless --scene Level01 --seed 3 --autoplay sweep --until win --max-seconds 200 "
                                            "--data-dir ") + name + " --record " + name + ".tyreplay --trace '" +
                                    (dir / (std::string(name) + ".jsonl")).string() + "'",
                                {}, at);
        ASSERT_EQ(rec.exitCode, 0) << name << "\n" << rec.output;
        EXPECT_NE(rec.output.find("ended by until win"), std::string::npos) << name << "\n" << rec.output;
        const std::string trace = Slurp(dir / (std::string(name) + ".jsonl"));
        EXPECT_NE(trace.find("\"path\":\"$DATA/player.xr\""), std::string::npos) << name;
        EXPECT_NE(trace.find("\"value\":\"Third\""), std::string::npos) << name;
        EXPECT_NE(trace.find("\"value\":\"Win\""), std::string::npos) << name;
        RunResult play = RunGame(std::string("--replay ") + name + ".tyreplay --check '" + (dir / (std::string(name) + ".jsonl")).string() + "'",
                                 {}, at);
        EXPECT_EQ(play.exitCode, 0) << name << "\n" << play.output;
    }
}

TEST(Replay, ARecordingKilledMidRunReplaysUpToItsLastFrame) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    auto dir = FreshDir("replay-killed");
    // A window run plays in real time, so it is still going when it is killed.
    const std::string cmd = "SDL_AUDIODRIVER=dummy '" TIMBERYARD_SOURCE_DIR "/scripts/virtual-display.sh' -s '-screen 0 540x960x24' sh -c '\"" TIMBERYARD_BINARY
                            "\" --scene Level01 --seed 2 --autoplay sweep --max-seconds 60 --data-dir \"" + (dir / "data").string() +
                            "\" --record \"" + (dir / "k.tyreplay").string() + "\" --trace \"" + (dir / "rec.jsonl").string() +
                            "\" & pid=$!; sleep 4; kill -9 $pid; wait $pid' >/dev/null 2>&1";
    std::system(cmd.c_str());
    const auto partial = dir / "k.tyreplay.recording";
    ASSERT_TRUE(std::filesystem::exists(partial)) << "the recording so far is on disk";
    RunResult play = RunGame("--replay '" + partial.string() + "'", dir / "play.jsonl");
    ASSERT_EQ(play.exitCode, 0) << play.output;
    std::vector<std::string> rec = Lines(dir / "rec.jsonl"), replayed = Lines(dir / "play.jsonl");
    ASSERT_GE(replayed.size(), 2u);
    EXPECT_NE(replayed.back().find("end of an unfinished recording"), std::string::npos) << replayed.back();
    replayed.pop_back();
    // Every event the killed run traced in the frames it finished comes back, in order.
    ASSERT_LE(replayed.size(), rec.size());
    EXPECT_GT(replayed.size(), 10u) << "seconds of play were kept";
    for (size_t i = 0; i < replayed.size(); ++i) ASSERT_EQ(replayed[i], rec[i]) << "line " << i + 1;
}

TEST(Replay, DamagedFilesAndOtherContentAreRefusedWithTheirPlace) {
    auto dir = FreshDir("replay-bad");
    RunResult rec = RunGame("--headless --scene Level01 --seed 3 --max-seconds 1 --data-dir '" + dir.string() +
                            "/data' --record '" + dir.string() + "/good.tyreplay'");
    ASSERT_EQ(rec.exitCode, 0) << rec.output;
    const std::string good = Slurp(dir / "good.tyreplay");
    // The first line is the header, so the frames begin just after its newline: a newline at byte
    // 199 gives 200.
    const size_t firstFrame = good.find('\n') + 1;
    // Takes off the final newline and the four bytes before it. With "head\nframe01\n", 13 bytes,
    // "head\nfra" is left, and the last newline at 4 puts the cut line at byte 5.
    const std::string cut = good.substr(0, good.size() - 5);
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    // Each message gives the byte where the bad line starts, not the bad value in it. The garbled
    // line goes in front of the first frame, so it starts at firstFrame, and its phase 7 is
    // outside 0-2. The "not json" line keeps its newline, so it is not taken for one cut short.
    const std::vector<Case> cases = {
        {"empty", "", ": at byte 0: the file is empty"},
        {"cut", cut, ": at byte " + std::to_string(cut.rfind('\n') + 1) + ": the last line is cut short"},
        {"garbled", good.substr(0, firstFrame) + "{\"dt\": 0.0166, \"p\": [[7, 1, 2, 0]]}\n" + good.substr(firstFrame),
         ": at byte " + std::to_string(firstFrame) + ": a pointer event must be [phase 0-2, x, y, id 0-7]"},
        {"not json", good.substr(0, firstFrame) + "dt=1\n", ": at byte " + std::to_string(firstFrame) + ": not a JSON line"},
        {"other file", "{\"hello\": 1}\n", ": at byte 0: not a Timberyard replay"},
        {"newer", "{\"format\": \"timberyard-replay\", \"version\": 99}\n", ": at byte 0: made by replay version 99"},
    };
    for (const Case& c : cases) {
        const auto path = dir / (std::string(c.name) + ".tyreplay");
        std::ofstream(path, std::ios::binary) << c.text;
        RunResult r = RunGame("--replay '" + path.string() + "'");
        EXPECT_EQ(r.exitCode, 2) << c.name << "\n" << r.output;
        // Path and message are searched for as one string, so the error must name the file
        // directly before the place.
        EXPECT_NE(r.output.find(path.string() + c.message), std::string::npos) << c.name << "\n" << r.output;
    }
    // The same recording against content that is not the one it was made with.
    const auto other = dir / "content";
    // The change is made to a copy, which leaves the source tree as it is for the other tests.
    std::filesystem::copy(TIMBERYARD_SOURCE_DIR "/content", other, std::filesystem::copy_options::recursive);
    // One added file is enough to make the content differ, though no existing file is changed.
    std::ofstream(other / "materials" / "Extra.json") << "{\"color\": \"#123456\"}\n";
    RunResult r = RunGame("--replay '" + (dir / "good.tyreplay").string() + "' --content '" + other.string() + "'");
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("recorded with other content"), std::string::npos) << r.output;
}

// A recording digests only what the game may load, under the limits it loads with: content
// holding a link to a file that never ends, a FIFO and a file far past the limit (sparse, so it
// costs no disk) is recorded in a moment, and the replay checks out against it.
TEST(Replay, ContentThatNeverEndsIsDigestedWithinItsLimits) {
    auto dir = FreshDir("replay-digest");
    const auto content = dir / "content";
    std::filesystem::copy(TIMBERYARD_SOURCE_DIR "/content", content, std::filesystem::copy_options::recursive);
    std::filesystem::create_symlink("/proc/self/pagemap", content / "levels" / "Endless.json");
    ASSERT_EQ(::mkfifo((content / "templates" / "Pipe.json").c_str(), 0600), 0);
    std::filesystem::resize_file((std::ofstream(content / "sounds" / "Huge.wav"), content / "sounds" / "Huge.wav"), 3ull << 30);
    RunResult rec = RunGame("--headless --scene Level01 --seed 3 --max-seconds 2 --content '" + content.string() + "' --data-dir '" +
                                (dir / "data").string() + "' --record '" + (dir / "r.tyreplay").string() + "' --trace '" +
                                (dir / "t.jsonl").string() + "'",
                            {}, "timeout 60 env ");
    ASSERT_EQ(rec.exitCode, 0) << rec.output;
    RunResult play = RunGame("--replay '" + (dir / "r.tyreplay").string() + "' --content '" + content.string() + "' --check '" +
                                 (dir / "t.jsonl").string() + "'",
                             {}, "timeout 60 env ");
    EXPECT_EQ(play.exitCode, 0) << play.output;
    std::filesystem::remove_all(dir);
}

// A replay past the size a real session reaches is refused with the sizes, before it is read
// (a sparse file: the size is all it has).
TEST(Replay, AReplayLargerThanASessionIsRefusedBeforeItIsRead) {
    auto dir = FreshDir("replay-huge");
    const auto big = dir / "big.tyreplay";
    std::ofstream(big) << "{}\n";
    std::filesystem::resize_file(big, 300ull << 20);
    RunResult r = RunGame("--replay '" + big.string() + "'", {}, "timeout 60 env ");
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(big.string() + ": is 300 MB, larger than a replay can be (256 MB)"), std::string::npos) << r.output;
    std::filesystem::remove_all(dir);
}
