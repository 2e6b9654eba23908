// The save file against the real binary object serializer (Mono's BinaryFormatter): a record it
// writes loads here, a record written here loads there, field for field, and a record written by a
// program of another name (another code library in the stream) loads too. Skipped without Mono.
#include "MonoPeer.h"

#include "engine/platform/NrbfReader.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Passes records in both directions between the game's save code and a small Mono program, and
// compares them field by field. The suite set-up builds that program under two names in one
// scratch folder that all the tests share. If Mono is missing or a build fails, the set-up only
// stores the text, and SetUp turns it into a skip or a failure before each test. A test then runs
// one of the programs through the shell with a file path and checks the record read here, or the
// text printed there, against the record it started from.
class MonoPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!MonoInstalled()) {
            skipReason = new std::string("Mono (mcs, mono) is not installed; scripts/setup.sh --tests installs it");
            return;
        }
        // Created only once Mono is known to be there. On a skipped run it stays null, which the
        // delete in the tear-down accepts.
        scratch = new ScratchFolder;
        // The same class in two programs: the game's own library name, and another one.
        for (const char* name : {"Timberyard", "OtherGame"}) {
            std::string error = BuildPeer(scratch->path(), name);
            if (!error.empty()) {
                buildError = new std::string(error);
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
        // The streamed text is evaluated only when the assertion fails, so the null pointer of a
        // good build is not dereferenced.
        ASSERT_EQ(buildError, nullptr) << *buildError;
    }

    static std::string Peer(const char* program) {
        return "mono " + Quote(scratch->path() + "/" + program + ".exe");
    }
    static std::string FilePath(const std::string& name) { return scratch->path() + "/" + name; }

    // The peer writes R (its tempNumber included) with the real serializer.
    static void PeerWrites(const char* program, const PlayerData& r, const std::string& file) {
        auto f = PeerFields(r);
        // The arguments are positional. An empty name or order still arrives as a quoted empty
        // argument, and the name travels as hex digits, so its bytes need no care from the shell.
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
    // 37 and 1000 share no factor, so this yields each level from 0 to 999 once: 0, 37, ... 999 at
    // i = 27, then 36 at i = 28.
    for (int i = 0; i < 1000; ++i) far.levelsOrder.push_back((i * 37) % 1000);
    // Mixes characters of two, three and four bytes. At 217 bytes the name is also too long for a
    // one-byte length, which ends at 127.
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
        // Levels up to 1000 exist for these records, so none of them needs a repair.
        std::optional<PlayerData> back = PlayerDataFile::Deserialize(FileBytes(file), 1000, error);
        ASSERT_TRUE(back) << error;
        // Comparing the text fields first makes a failure show which field differs.
        EXPECT_EQ(PeerFields(*back), PeerFields(r));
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
        EXPECT_EQ(ParsePeerFields(run.output), PeerFields(r)) << run.output;
    }
}

TEST_F(MonoPeerTest, ARecordFromAProgramOfAnotherNameLoadsAsTheSaveFile) {
    PlayerData r = Records()[1];
    std::string file = FilePath("other/player.xr");
    ASSERT_TRUE(CreateFolders(FilePath("other")));
    PeerWrites("OtherGame", r, file);
    std::vector<uint8_t> bytes = FileBytes(file);
    std::string lib = "OtherGame, Version=1.0.0.0";
    // Shows that the file really names the other library; without this the load below could pass
    // on a file with the usual name.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), lib.begin(), lib.end()), bytes.end());

    PlayerDataLoad load = PlayerDataFile(file).Load(PlayerData{}, 1000);
    EXPECT_EQ(load.source, PlayerDataLoad::Source::File) << load.warning;
    EXPECT_EQ(PeerFields(load.record), PeerFields(r));
}

TEST_F(MonoPeerTest, NullNameAndOrderFromTheRealSerializerReadAsEmptyAndTheNameStaysNull) {
    std::string file = FilePath("nulls.xr");
    // The word null stands where the hex name and the order list would be. The numbers put 3 in
    // bestScore, which is checked below.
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

    // Written back, the name is still no name to the real serializer.
    std::string again = FilePath("nulls_again.xr");
    ASSERT_TRUE(PlayerDataFile(again).Save(*r));
    ShellRun peer = Shell(Peer("Timberyard") + " read " + Quote(again));
    ASSERT_EQ(peer.status, 0) << peer.output;
    // Hex digits can never spell "null", so this tells a missing name from an empty one, which
    // prints as nothing.
    EXPECT_EQ(ParsePeerFields(peer.output)["playerName"], "null") << peer.output;
}

}  // namespace
