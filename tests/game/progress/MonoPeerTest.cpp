// The save file against the real binary object serializer (Mono's BinaryFormatter): a record it
// writes loads here, a record written here loads there, field for field, and a record written by a
// program of another name (another code library in the stream) loads too. Skipped without Mono.
#include "PlayerDataTestSupport.h"

#include "engine/platform/NrbfReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <sstream>
#include <sys/wait.h>

namespace {

struct ShellRun {
    int status = -1;
    std::string output;
};

ShellRun Shell(const std::string& command) {
    ShellRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string Hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string h;
    for (unsigned char c : s) h += {digits[c >> 4], digits[c & 15]};
    return h;
}

std::string Join(const std::vector<int32_t>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s;
}

// The fields of a record in the peer's notation.
std::map<std::string, std::string> Fields(const PlayerData& r) {
    return {{"money", std::to_string(r.money)},
            {"fakeLevelNumber", std::to_string(r.fakeLevelNumber)},
            {"realLevelIndex", std::to_string(r.realLevelIndex)},
            {"bestScore", std::to_string(r.bestScore)},
            {"resetLevelIndex", std::to_string(r.resetLevelIndex)},
            {"tempNumber", std::to_string(TempNumberOf(r))},
            {"playerName", Hex(r.playerName)},
            {"levelsOrder", Join(r.levelsOrder)}};
}

std::map<std::string, std::string> ParseFields(const std::string& text) {
    std::map<std::string, std::string> f;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        size_t eq = line.find('=');
        if (eq != std::string::npos) f[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return f;
}

class MonoPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (Shell("command -v mcs && command -v mono").status != 0) {
            skipReason = new std::string("Mono (mcs, mono) is not installed; scripts/setup.sh --tests installs it");
            return;
        }
        scratch = new ScratchFolder;
        std::string source = TIMBERYARD_FIXTURES_DIR "/mono/PlayerDataPeer.cs";
        // The same class in two programs: the game's own library name, and another one.
        for (const char* name : {"Timberyard", "OtherGame"}) {
            ShellRun build = Shell("mcs -nologo -out:" + Quote(scratch->path() + "/" + name + ".exe") +
                              " " + Quote(source));
            if (build.status != 0) {
                buildError = new std::string(build.output);
                return;
            }
        }
    }
    static void TearDownTestSuite() {
        delete scratch;
        scratch = nullptr;
    }
    void SetUp() override {
        if (skipReason) GTEST_SKIP() << *skipReason;
        ASSERT_EQ(buildError, nullptr) << *buildError;
    }

    static std::string Peer(const char* program) {
        return "mono " + Quote(scratch->path() + "/" + program + ".exe");
    }
    static std::string FilePath(const std::string& name) { return scratch->path() + "/" + name; }

    // The peer writes R (its tempNumber included) with the real serializer.
    static void PeerWrites(const char* program, const PlayerData& r, const std::string& file) {
        auto f = Fields(r);
        ShellRun run = Shell(Peer(program) + " write " + Quote(file) + " " + f["money"] + " " +
                        f["fakeLevelNumber"] + " " + f["realLevelIndex"] + " " + f["bestScore"] + " " +
                        f["resetLevelIndex"] + " " + f["tempNumber"] + " " + Quote(f["playerName"]) + " " +
                        Quote(f["levelsOrder"]));
        ASSERT_EQ(run.status, 0) << run.output;
    }

    static inline std::string* skipReason = nullptr;
    static inline std::string* buildError = nullptr;
    static inline ScratchFolder* scratch = nullptr;
};

std::vector<PlayerData> Records() {
    std::vector<PlayerData> records;
    PlayerData fresh;
    fresh.CreateNewData(6);
    records.push_back(fresh);

    PlayerData far;
    far.money = INT32_MAX;
    far.fakeLevelNumber = 100000;
    far.realLevelIndex = 999;
    far.bestScore = INT32_MIN;
    far.resetLevelIndex = 3;
    for (int i = 0; i < 1000; ++i) far.levelsOrder.push_back((i * 37) % 1000);
    far.playerName = "Zo\xC3\xAB \xE6\x9C\xA8\xE6\x9D\x90 \xF0\x9F\x8C\xB2 " + std::string(200, '#');
    records.push_back(WithTempNumber(far, -12345));

    PlayerData bare;
    bare.levelsOrder.clear();
    bare.playerName.clear();
    bare.money = -5;
    records.push_back(WithTempNumber(bare, 1));
    return records;
}

TEST_F(MonoPeerTest, ARecordWrittenByTheRealSerializerLoadsFieldForField) {
    int k = 0;
    for (const PlayerData& r : Records()) {
        std::string file = FilePath("by_mono_" + std::to_string(k++) + ".xr");
        PeerWrites("Timberyard", r, file);
        std::string error;
        // Levels up to 1000 exist for these records; an empty order is out of range by design,
        // so the mapping is checked without the range checks.
        std::optional<PlayerData> back = PlayerDataFile::Deserialize(FileBytes(file), 1000, error);
        if (r.levelsOrder.empty()) {
            EXPECT_NE(error.find("outside the level order (0 entries)"), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(Fields(*back), Fields(r));
        EXPECT_EQ(*back, r);
    }
}

TEST_F(MonoPeerTest, ARecordWrittenHereLoadsInTheRealSerializerFieldForField) {
    int k = 0;
    for (const PlayerData& r : Records()) {
        std::string file = FilePath("by_us_" + std::to_string(k++) + ".xr");
        PlayerDataFile saver(file);
        ASSERT_TRUE(saver.Save(r));
        ShellRun run = Shell(Peer("Timberyard") + " read " + Quote(file));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(ParseFields(run.output), Fields(r)) << run.output;
    }
}

TEST_F(MonoPeerTest, ARecordFromAProgramOfAnotherNameLoadsAsTheSaveFile) {
    PlayerData r = Records()[1];
    std::string file = FilePath("other/player.xr");
    ASSERT_TRUE(CreateFolders(FilePath("other")));
    PeerWrites("OtherGame", r, file);
    std::vector<uint8_t> bytes = FileBytes(file);
    std::string lib = "OtherGame, Version=1.0.0.0";
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), lib.begin(), lib.end()), bytes.end());

    PlayerDataLoad load = PlayerDataFile(file).Load(PlayerData{}, 1000);
    EXPECT_EQ(load.source, PlayerDataLoad::Source::File) << load.warning;
    EXPECT_EQ(Fields(load.record), Fields(r));
}

TEST_F(MonoPeerTest, NullNameAndOrderFromTheRealSerializerReadAsEmpty) {
    std::string file = FilePath("nulls.xr");
    ShellRun run = Shell(Peer("Timberyard") + " write " + Quote(file) + " 1 2 0 3 0 0 null null");
    ASSERT_EQ(run.status, 0) << run.output;
    NrbfReadResult read = ReadNrbf(FileBytes(file));
    ASSERT_TRUE(read) << read.error;
    std::string error;
    std::optional<PlayerData> r = PlayerDataFile::FromNrbf(read.graph, error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->playerName, "");
    EXPECT_TRUE(r->levelsOrder.empty());
    EXPECT_EQ(r->bestScore, 3);
}

}  // namespace
