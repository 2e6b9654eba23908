// The save record and "player.xr": a new player's record, the file's layout, saving with a backup,
// and what happens to damaged files and folders that cannot be written.
//
//   new record and layout     first run, the record's bytes, a file from the real serializer
//   loading and saving        a saved record comes back; the backup follows each save
//   damaged files             a table of broken files against each state of the backup
//   folders                   a folder that cannot be written; no catalogue yet
#include "PlayerDataTestSupport.h"

#include "engine/platform/NrbfReader.h"
#include "engine/platform/NrbfWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

// Puts save files into a scratch folder, loads them through PlayerDataFile, and checks the record,
// where it came from, the warnings and the bytes left on disk. Many inputs start from one valid
// record: Edited turns it into a graph, changes it and writes it out again, so a file can be a
// well-formed stream and still hold an unusable record. One table covers files that are set aside,
// another covers records that are repaired or kept as they are. Tests usually make a new
// PlayerDataFile for each step, as a restart would, while the path and the warning list stay
// shared.
constexpr int kLevels = 5;

// The values stand apart from those of a new record (money 321 against 50, level 12 against 1), so
// a fallback to a new record can't pass for a load. The order holds each of the levels 0 to 4 once
// and therefore fits kLevels without a repair.
PlayerData Progress() {
    PlayerData r;
    r.money = 321;
    r.fakeLevelNumber = 12;
    r.realLevelIndex = 3;
    r.bestScore = 88;
    r.resetLevelIndex = 1;
    r.levelsOrder = {4, 2, 0, 1, 3};
    r.playerName = "Tess";
    return r;
}

class PlayerDataFileTest : public ::testing::Test {
protected:
    std::string path() const { return folder.path() + "/player.xr"; }
    // Each call gives a new object, so nothing an earlier one remembered carries over. Tests that
    // count warnings over several saves keep one object instead. The callback holds this fixture,
    // so the object must not outlive the test.
    PlayerDataFile File() {
        return PlayerDataFile(path(), [this](const std::string& line) { warnings.push_back(line); });
    }
    static void Write(const std::string& file, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk when Write returns. Earlier content of the file is replaced.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }

    ScratchFolder folder;
    std::vector<std::string> warnings;
};

// ---- new record and layout ----

TEST_F(PlayerDataFileTest, FirstRunStartsANewRecordAndWritesItAtOnce) {
    PlayerData scene;  // the default record a scene stores, with its own reset position
    // This amount must not reach the new record, which starts at 50, while the reset position 2
    // set next must be carried over.
    scene.money = 999;
    scene.resetLevelIndex = 2;
    PlayerDataLoad load = File().Load(scene, kLevels);

    EXPECT_EQ(load.source, PlayerDataLoad::Source::NewRecord);
    EXPECT_EQ(load.record.money, 50);
    EXPECT_EQ(load.record.fakeLevelNumber, 1);
    EXPECT_EQ(load.record.realLevelIndex, 0);
    EXPECT_EQ(load.record.bestScore, 0);
    EXPECT_EQ(load.record.playerName, "Player");
    EXPECT_EQ(load.record.levelsOrder, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(load.record.resetLevelIndex, 2);
    EXPECT_EQ(TempNumberOf(load.record), 0);
    EXPECT_TRUE(warnings.empty());

    std::string error;
    // Reads the file without a second Load, which could itself have written it.
    std::optional<PlayerData> onDisk = PlayerDataFile::Deserialize(FileBytes(path()), kLevels, error);
    ASSERT_TRUE(onDisk) << error;
    EXPECT_EQ(*onDisk, load.record);
}

// The stream as the binary object serializer lays it out for this record.
TEST(PlayerDataLayout, TheRecordIsWrittenInTheSerializersLayout) {
    PlayerData r;
    r.money = 50;
    r.fakeLevelNumber = 2;
    r.realLevelIndex = 1;
    r.bestScore = 7;
    r.resetLevelIndex = 0;
    r.levelsOrder = {1, 0};
    r.playerName = "Al";
    std::vector<uint8_t> want;
    auto u8 = [&](int v) { want.push_back(static_cast<uint8_t>(v)); };
    // Lowest byte first: 50 becomes 32 00 00 00 in hex. The shift works on the unsigned value, so
    // -1 gives four FF bytes.
    auto i32 = [&](int32_t v) { for (int i = 0; i < 4; ++i) u8(static_cast<uint32_t>(v) >> (8 * i)); };
    // Writes the length as a single byte, which is right only for strings of up to 127 bytes. A
    // longer name here would need a longer length prefix.
    auto str = [&](std::string_view s) { u8(static_cast<int>(s.size())); for (char c : s) u8(c); };
    u8(0), i32(1), i32(-1), i32(1), i32(0);                          // header: root 1
    u8(12), i32(4), str(PlayerDataFile::kLibraryName);               // library above the object IDs
    u8(5), i32(1), str("GameData+PlayerData"), i32(8);
    // The order of these names fixes the order of the type codes and of the values further down; a
    // change to one must be made in all three.
    for (const char* n : {"money", "fakeLevelNumber", "realLevelIndex", "bestScore",
                          "resetLevelIndex", "levelsOrder", "playerName", "tempNumber"})
        str(n);
    for (int t : {0, 0, 0, 0, 0, 7, 1, 0}) u8(t);                    // binary types
    // Seven entries for eight members: the six Int32 members and the element type of levelsOrder.
    for (int k = 0; k < 7; ++k) u8(8);                               // Int32 infos (none for String)
    i32(4);                                                          // library ID
    i32(50), i32(2), i32(1), i32(7), i32(0);
    // Only the ID of the array stands inside the record. The array itself follows after the last
    // member, under the same ID 2.
    u8(9), i32(2);                                                   // levelsOrder: reference
    u8(6), i32(3), str("Al");                                        // playerName in place
    i32(0);                                                          // tempNumber
    u8(15), i32(2), i32(2), u8(8), i32(1), i32(0);                   // the order array
    u8(11);
    EXPECT_EQ(PlayerDataFile::Serialize(r), want);
}

TEST(PlayerDataLayout, AFileWrittenByTheRealSerializerUnderAnotherLibraryLoads) {
    std::string error;
    // The file is stored with the fixtures, so this check of the real serializer's output also
    // runs where Mono is not installed. Its order has four entries, all below the 4 levels passed
    // here, so no repair can hide a misread value.
    std::optional<PlayerData> r = PlayerDataFile::Deserialize(
        FileBytes(TIMBERYARD_FIXTURES_DIR "/mono/player_by_mono.xr"), 4, error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->money, 1234);
    EXPECT_EQ(r->fakeLevelNumber, 17);
    EXPECT_EQ(r->realLevelIndex, 2);
    EXPECT_EQ(r->bestScore, 345);
    EXPECT_EQ(r->resetLevelIndex, 1);
    EXPECT_EQ(r->levelsOrder, (std::vector<int32_t>{3, 1, 0, 2}));
    EXPECT_EQ(r->playerName, "J\xC3\xB6rg \xE2\x9C\x93");
    EXPECT_EQ(TempNumberOf(*r), 9);
}

// ---- loading and saving ----

TEST_F(PlayerDataFileTest, ASavedRecordLoadsAsSavedWithoutBeingRewritten) {
    PlayerData saved = WithTempNumber(Progress(), 5);
    // This first save has no earlier file to keep, so a backup found after the load could only
    // have come from the load.
    ASSERT_TRUE(File().Save(saved));
    std::vector<uint8_t> before = FileBytes(path());

    PlayerDataLoad load = File().Load(PlayerData{}, kLevels);
    EXPECT_EQ(load.source, PlayerDataLoad::Source::File);
    EXPECT_EQ(load.record, saved);
    EXPECT_EQ(TempNumberOf(load.record), 5);
    EXPECT_EQ(FileBytes(path()), before);
    EXPECT_FALSE(FileExists(path() + ".bak"));  // loading writes nothing
    EXPECT_TRUE(warnings.empty());
}

TEST_F(PlayerDataFileTest, AnOrderShorterThanTheCatalogueIsKeptForGrowingLater) {
    PlayerData r = Progress();
    r.levelsOrder = {2, 0, 1};
    // Position 2 is the last entry of the three-entry order. Loading must leave the order at three
    // entries instead of filling it up to the five levels.
    r.realLevelIndex = 2;
    ASSERT_TRUE(File().Save(r));
    PlayerDataLoad load = File().Load(PlayerData{}, kLevels);
    EXPECT_EQ(load.source, PlayerDataLoad::Source::File);
    EXPECT_EQ(load.record.levelsOrder, (std::vector<int32_t>{2, 0, 1}));
}

TEST_F(PlayerDataFileTest, EachSaveKeepsThePreviousFileAsBackup) {
    PlayerDataFile file = File();
    PlayerData first = Progress();
    PlayerData second = Progress();
    second.fakeLevelNumber += 1;
    ASSERT_TRUE(file.Save(first));
    ASSERT_TRUE(file.Save(second));
    std::string error;
    // A file that can't be read gives an empty optional, which is unequal to any record, so this
    // line checks readability and content together.
    EXPECT_EQ(PlayerDataFile::Deserialize(FileBytes(path()), kLevels, error), second);
    EXPECT_EQ(PlayerDataFile::Deserialize(FileBytes(path() + ".bak"), kLevels, error), first);
}

TEST(PlayerDataRecord, ExtremeValuesAndLongNamesSurviveTheFile) {
    PlayerData r;
    r.money = INT32_MIN;
    r.fakeLevelNumber = INT32_MAX;
    r.bestScore = -1;
    // The name is 303 bytes long, so its length is stored in two bytes, low seven bits first: 303
    // = 2 * 128 + 47.
    r.playerName = std::string(300, 'x') + "\xE2\x9C\x93";  // needs a two-byte length
    // Runs from 1999 down to 0, so each level lies just inside the limit of 2000 passed to
    // Deserialize.
    for (int i = 0; i < 2000; ++i) r.levelsOrder.push_back(1999 - i);
    r = WithTempNumber(r, -77);
    std::string error;
    std::optional<PlayerData> back = PlayerDataFile::Deserialize(PlayerDataFile::Serialize(r), 2000, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, r);

    // A name that is not text cannot go into the file; the rest of the progress still does.
    r.playerName = "\xFF\xFE";
    back = PlayerDataFile::Deserialize(PlayerDataFile::Serialize(r), 2000, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->playerName, "");
    EXPECT_EQ(back->levelsOrder, r.levelsOrder);
}

// ---- damaged files ----

using GraphEdit = std::function<void(NrbfGraph&)>;

// Throws when the root object is not a class record, so an edit that points rootId elsewhere must
// do its other work first.
NrbfClass& Root(NrbfGraph& g) { return std::get<NrbfClass>(g.objects.at(g.rootId)); }
NrbfMember& Member(NrbfGraph& g, const char* name) {
    for (NrbfMember& m : Root(g).members)
        if (m.name == name) return m;
    // A misspelled member name stops the test here; otherwise the edit would leave the record
    // unchanged and the row would test nothing.
    throw std::logic_error(name);
}
GraphEdit SetInt(const char* name, int32_t v) {
    // The lambda copies the name's pointer, not its text, so the name must outlive the edit.
    // String literals do.
    return [=](NrbfGraph& g) { Member(g, name).value = NrbfPrimitive::Int32(v); };
}
GraphEdit SetOrder(std::vector<int32_t> order) {
    return [=](NrbfGraph& g) {
        // The member holds only a reference, so the array is exchanged under its existing ID and
        // the member stays as it is. The get throws if the member has already been set to null.
        g.objects[std::get<NrbfRef>(Member(g, "levelsOrder").value).id] = NrbfPrimitiveArray::OfInt32(order);
    };
}

using Bytes = std::vector<uint8_t>;

Bytes Edited(GraphEdit edit) {
    NrbfGraph g = PlayerDataFile::ToNrbf(Progress());
    edit(g);
    NrbfWriteResult w = WriteNrbf(g);
    // An edit must leave a graph that the writer accepts. EXPECT is used because ASSERT can't
    // return from a function that returns a value.
    EXPECT_TRUE(w) << w.error;
    return w.bytes;
}

struct BrokenFile {
    const char* what;
    Bytes bytes;
    const char* reason;  // what the warning must say was wrong
};

// The first four entries break the byte stream itself. The other seven are complete streams whose
// content is not the expected record, so they get past the stream reader and must be turned down
// by the checks on the record.
std::vector<BrokenFile> BrokenFiles() {
    Bytes good = PlayerDataFile::Serialize(Progress());
    return {
        {"empty", {}, "empty stream"},
        {"truncated", Bytes(good.begin(), good.begin() + good.size() / 2), "stream ends"},
        {"cut before MessageEnd", Bytes(good.begin(), good.end() - 1), "stream ends before MessageEnd"},
        {"not a stream", Bytes{'h', 'e', 'l', 'l', 'o'}, "does not start with a SerializedStreamHeader"},
        {"another class", Edited([](NrbfGraph& g) { Root(g).name = "GameData+Settings"; }),
         "holds a GameData+Settings record, not GameData+PlayerData"},
        {"a string, not a record", Edited([](NrbfGraph& g) { g.rootId = std::get<NrbfRef>(Member(g, "playerName").value).id; }),
         "holds no GameData+PlayerData record"},
        {"a member missing", Edited([](NrbfGraph& g) { Root(g).members.pop_back(); }), "has 7 members, not 8"},
        {"a member too many", Edited([](NrbfGraph& g) { Root(g).members.push_back({"extra", NrbfMemberType::Of(NrbfPrimitiveType::Int32), NrbfPrimitive::Int32(0)}); }),
         "has 9 members, not 8"},
        {"a member renamed", Edited([](NrbfGraph& g) { Member(g, "money").name = "coins"; }), "unknown member 'coins'"},
        {"coins as Int64", Edited([](NrbfGraph& g) {
             // Type and value change together, so the stream agrees with itself and the check of
             // the member's type is what must reject it.
             Member(g, "money").type = NrbfMemberType::Of(NrbfPrimitiveType::Int64);
             Member(g, "money").value = NrbfPrimitive::Int64(5);
         }), "member 'money' is not an Int32"},
        {"order of bytes", Edited([](NrbfGraph& g) {
             // The declared element type and the array object are changed as a pair here too,
             // which leaves the record's own rule as the only one broken.
             Member(g, "levelsOrder").type = NrbfMemberType::ArrayOf(NrbfPrimitiveType::Byte);
             g.objects[std::get<NrbfRef>(Member(g, "levelsOrder").value).id] = NrbfPrimitiveArray{NrbfPrimitiveType::Byte, {0, 1}};
         }), "member 'levelsOrder' is not an Int32 array"},
    };
}

TEST_F(PlayerDataFileTest, ADamagedFileIsKeptAsideWarnedAboutAndReplacedByTheBackupOrANewRecord) {
    PlayerData backupRecord = Progress();
    // Progress() has level 12, so 11 proves that the record came from the backup and not from the
    // damaged file.
    backupRecord.fakeLevelNumber = 11;  // the progress as of the save before
    enum class Backup { Good, Missing, Damaged };
    for (const BrokenFile& broken : BrokenFiles()) {
        for (Backup backup : {Backup::Good, Backup::Missing, Backup::Damaged}) {
            SCOPED_TRACE(std::string(broken.what) + ", backup " +
                         (backup == Backup::Good ? "good" : backup == Backup::Missing ? "missing" : "damaged"));
            // Files from the previous round must go first: an old .corrupt could satisfy the check
            // below, and an old .bak would spoil the "missing" case. Removing a file that does not
            // exist is no error.
            std::filesystem::remove(path() + ".corrupt");
            std::filesystem::remove(path() + ".bak");
            warnings.clear();
            Write(path(), broken.bytes);
            if (backup == Backup::Good) Write(path() + ".bak", PlayerDataFile::Serialize(backupRecord));
            if (backup == Backup::Damaged) Write(path() + ".bak", Bytes{0, 1, 2});

            PlayerData scene;
            scene.resetLevelIndex = 1;
            PlayerDataLoad load = File().Load(scene, kLevels);

            // The damaged file is kept byte for byte beside the save.
            EXPECT_EQ(FileBytes(path() + ".corrupt"), broken.bytes);
            // One warning line names the file, what was wrong, and what the game did instead.
            ASSERT_EQ(warnings.size(), 1u);
            const std::string& line = warnings[0];
            EXPECT_EQ(load.warning, line);
            EXPECT_EQ(line.find('\n'), std::string::npos);
            // Searching backwards from position 0 can only match at the very start, so this checks
            // that the line begins with the path.
            EXPECT_EQ(line.rfind(path() + ": ", 0), 0u) << line;
            EXPECT_NE(line.find(broken.reason), std::string::npos) << line;
            EXPECT_NE(line.find("kept as " + path() + ".corrupt"), std::string::npos) << line;
            // A new record is built on top of the scene's record, as Load is expected to do it, so
            // the scene's reset position 1 stays in the result.
            PlayerData expected = scene;
            if (backup == Backup::Good) {
                expected = backupRecord;
                EXPECT_EQ(load.source, PlayerDataLoad::Source::Backup);
                EXPECT_NE(line.find("using the backup " + path() + ".bak"), std::string::npos) << line;
            } else {
                expected.CreateNewData(kLevels);
                EXPECT_EQ(load.source, PlayerDataLoad::Source::NewRecord);
                // When the backup is no help either, the same single line must also say why: it is
                // missing or it can't be read.
                EXPECT_NE(line.find(path() + ".bak: " + (backup == Backup::Missing ? "missing" : "not a readable")),
                          std::string::npos) << line;
                EXPECT_NE(line.find("starting a new record"), std::string::npos) << line;
            }
            EXPECT_EQ(load.record, expected);

            // The record played on is under the save's name at once, so the next start finds it.
            warnings.clear();
            // A new object with a default scene record, so neither memory nor the scene can supply
            // the result. Source File proves that the recovery wrote the record to disk.
            PlayerDataLoad next = File().Load(PlayerData{}, kLevels);
            EXPECT_EQ(next.source, PlayerDataLoad::Source::File);
            EXPECT_EQ(next.record, expected);
            EXPECT_TRUE(warnings.empty());
        }
    }
}

// Records that are not damaged but lie outside what the catalogue holds now: the game goes on from
// each as its own rules say, and the player keeps coins, level number, best score and name.
TEST_F(PlayerDataFileTest, RecordsOutsideTheCatalogueArePlayedOnWithTheProgressKept) {
    struct Row {
        const char* what;
        GraphEdit edit;
        std::function<void(PlayerData&)> expect;  // applied to Progress()
        const char* warning;                      // nullptr: the game's own case, no warning
    };
    // Some rows capture this by reference, so it must be declared before them and live as long as
    // they do. It is also the order expected after a rebuild: each level at its own position.
    const std::vector<int32_t> catalogueOrder{0, 1, 2, 3, 4};
    // The rows fix where a position counts as inside. With five levels, 3 and 4 are kept even if
    // the order has only three entries. 5 is one past the end and goes to the file's reset
    // position 1 without a warning, 900 goes there with one, and -1 becomes 0. One bad level
    // rebuilds the whole order, and a bad reset position is replaced by the scene's.
    const Row rows[] = {
        // The win of the last position, as the shuffle writes it before the win's own save.
        {"the wrap's pending position", SetInt("realLevelIndex", 5), [](PlayerData& r) { r.realLevelIndex = 1; }, nullptr},
        {"position past a shorter order", [](NrbfGraph& g) { SetOrder({2, 0, 1})(g); SetInt("realLevelIndex", 4)(g); },
         [](PlayerData& r) { r.levelsOrder = {2, 0, 1}; r.realLevelIndex = 4; }, nullptr},
        {"the wrap of a shorter order", [](NrbfGraph& g) { SetOrder({2, 0, 1})(g); SetInt("realLevelIndex", 3)(g); },
         [](PlayerData& r) { r.levelsOrder = {2, 0, 1}; }, nullptr},
        {"an empty order", SetOrder({}), [](PlayerData& r) { r.levelsOrder = {}; }, nullptr},
        {"no order at all", [](NrbfGraph& g) { Member(g, "levelsOrder").value = NrbfNull{}; },
         [](PlayerData& r) { r.levelsOrder = {}; }, nullptr},
        {"position far past the order", SetInt("realLevelIndex", 900), [](PlayerData& r) { r.realLevelIndex = 1; },
         "realLevelIndex 900 lies past the level order (5 entries): play goes on at position 1"},
        {"negative position", SetInt("realLevelIndex", -1), [](PlayerData& r) { r.realLevelIndex = 0; },
         "realLevelIndex -1 is negative"},
        {"level past the catalogue", SetOrder({4, 9, 0, 1, 3}), [&](PlayerData& r) { r.levelsOrder = catalogueOrder; },
         "levelsOrder[1] is 9, outside the 5 levels of the catalogue: the order is rebuilt"},
        {"negative level", SetOrder({4, 2, 0, -3, 1}), [&](PlayerData& r) { r.levelsOrder = catalogueOrder; },
         "levelsOrder[3] is -3"},
        {"reset position past the catalogue", SetInt("resetLevelIndex", 5), [](PlayerData& r) { r.resetLevelIndex = 2; },
         "resetLevelIndex 5 is outside the 5 levels of the catalogue: 2 is used"},
        {"negative reset position", SetInt("resetLevelIndex", -2), [](PlayerData& r) { r.resetLevelIndex = 2; },
         "resetLevelIndex -2"},
        {"no name at all", [](NrbfGraph& g) { Member(g, "playerName").value = NrbfNull{}; },
         [](PlayerData& r) { r.playerName.clear(); }, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        warnings.clear();
        Bytes bytes = Edited(row.edit);
        Write(path(), bytes);
        PlayerData scene;
        // Differs from the 1 stored in Progress(), so the results show which reset position was
        // used: 1 for a repaired position, 2 for a repaired reset position.
        scene.resetLevelIndex = 2;
        PlayerDataLoad load = File().Load(scene, kLevels);
        EXPECT_EQ(load.source, PlayerDataLoad::Source::File);
        PlayerData expected = Progress();
        row.expect(expected);
        // Field by field, so that a failure names the field that a repair touched by mistake.
        EXPECT_EQ(load.record.money, expected.money);
        EXPECT_EQ(load.record.fakeLevelNumber, expected.fakeLevelNumber);
        EXPECT_EQ(load.record.bestScore, expected.bestScore);
        EXPECT_EQ(load.record.playerName, expected.playerName);
        EXPECT_EQ(load.record.realLevelIndex, expected.realLevelIndex);
        EXPECT_EQ(load.record.resetLevelIndex, expected.resetLevelIndex);
        EXPECT_EQ(load.record.levelsOrder, expected.levelsOrder);
        if (row.warning) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(path() + ": "), std::string::npos) << warnings[0];
            EXPECT_NE(warnings[0].find(row.warning), std::string::npos) << warnings[0];
        } else {
            // The message reads warnings[0] only if the check fails, and then the list has at
            // least one entry.
            EXPECT_TRUE(warnings.empty()) << warnings[0];
        }
        // Nothing was damaged, so nothing is set aside and the file is not rewritten by loading.
        EXPECT_FALSE(FileExists(path() + ".corrupt"));
        EXPECT_EQ(FileBytes(path()), bytes);
        // The game can play it (its position inside the order as the catalogue grows it), and what
        // it writes back reads as what it played.
        EXPECT_LT(static_cast<size_t>(load.record.realLevelIndex), std::max<size_t>(load.record.levelsOrder.size(), kLevels));
        std::string error;
        Bytes again = PlayerDataFile::Serialize(load.record);
        // Also shows that a repaired record needs no second repair when it is loaded again.
        EXPECT_EQ(PlayerDataFile::Deserialize(again, kLevels, error), load.record) << error;
        if (std::string(row.what) == "no name at all") {  // written back as no name, not as ""
            // A missing name and an empty one both load as an empty string, so only the graph can
            // tell them apart.
            NrbfReadResult read = ReadNrbf(again);
            ASSERT_TRUE(read) << read.error;
            EXPECT_TRUE(std::holds_alternative<NrbfNull>(Member(read.graph, "playerName").value));
        }
    }
}

TEST_F(PlayerDataFileTest, AMissingFileGoesOnFromAGoodBackupAndLeavesTheBackupAsItWas) {
    PlayerData backupRecord = Progress();
    Write(path() + ".bak", PlayerDataFile::Serialize(backupRecord));
    Bytes backupBytes = FileBytes(path() + ".bak");
    PlayerDataLoad load = File().Load(PlayerData{}, kLevels);
    EXPECT_EQ(load.source, PlayerDataLoad::Source::Backup);
    EXPECT_EQ(load.record, backupRecord);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(path() + ": missing; using the backup"), std::string::npos) << warnings[0];
    // The backup's bytes are now under the save's name as well, so the next start no longer
    // depends on the backup.
    EXPECT_EQ(FileBytes(path()), backupBytes);
    EXPECT_EQ(FileBytes(path() + ".bak"), backupBytes);
    EXPECT_FALSE(FileExists(path() + ".corrupt"));

    // The next win keeps that record as its backup.
    PlayerData won = load.record;
    won.fakeLevelNumber += 1;
    ASSERT_TRUE(File().Save(won));
    // Saving makes the current file the backup. That file already held the backup's bytes, so .bak
    // is unchanged after this one save, although a newer record now lies beside it.
    EXPECT_EQ(FileBytes(path() + ".bak"), backupBytes);
}

TEST_F(PlayerDataFileTest, RecoveryNeverReplacesTheGoodBackupWithTheDamagedFile) {
    Write(path(), Bytes{'x'});
    Write(path() + ".bak", PlayerDataFile::Serialize(Progress()));
    Bytes backupBytes = FileBytes(path() + ".bak");
    // Recovery can't go through the ordinary save steps, which keep the current file as the
    // backup: the single damaged byte would then take the place of the only good copy.
    File().Load(PlayerData{}, kLevels);
    EXPECT_EQ(FileBytes(path() + ".bak"), backupBytes);
    EXPECT_EQ(FileBytes(path()), backupBytes);
    EXPECT_EQ(FileBytes(path() + ".corrupt"), Bytes{'x'});
}

TEST_F(PlayerDataFileTest, ABackupThatCannotBeMadeWarnsOnceAndTheSavesGoOn) {
    // One object is used for all the saves, because the single warning is expected over its whole
    // run and not per call.
    PlayerDataFile file = File();
    ASSERT_TRUE(file.Save(Progress()));
    // A folder with something in it stands where the backup belongs, so it can't simply be
    // replaced by a file.
    std::filesystem::create_directories(path() + ".bak/inside");
    PlayerData r = Progress();
    for (int win = 0; win < 3; ++win) {
        r.fakeLevelNumber += 1;
        ASSERT_TRUE(file.Save(r));
    }
    std::string error;
    // Three wins on top of level 12 must leave level 15 on disk, although no backup could be made
    // for any of them.
    EXPECT_EQ(PlayerDataFile::Deserialize(FileBytes(path()), kLevels, error), r);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("without a backup"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(path() + ".bak"), std::string::npos) << warnings[0];
}

TEST_F(PlayerDataFileTest, TemporariesLeftByAKilledSaveAreRemovedOnTheNextLoad) {
    ASSERT_TRUE(File().Save(Progress()));
    // The name is the save's own path with a .tmp ending added, so the leftover lies in the same
    // folder as the save. Removing it must not disturb the good save, which still loads as source
    // File.
    const std::string stale = path() + ".tmp999999999-0-1";
    Write(stale, Bytes{1, 2});
    EXPECT_EQ(File().Load(PlayerData{}, kLevels).source, PlayerDataLoad::Source::File);
    EXPECT_FALSE(FileExists(stale));
}

TEST_F(PlayerDataFileTest, AFileThatCannotBeReadAtAllIsHandledLikeADamagedOne) {
    std::filesystem::create_directory(path());  // something that is no file stands in the way
    PlayerDataLoad load = File().Load(PlayerData{}, kLevels);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(path() + ": cannot read: not a regular file"), std::string::npos) << warnings[0];
    // The folder is moved aside as a whole, just as a damaged file would be. This frees the name
    // for the new record, which the second load then finds as a regular file.
    EXPECT_TRUE(std::filesystem::is_directory(path() + ".corrupt"));
    EXPECT_EQ(load.source, PlayerDataLoad::Source::NewRecord);
    EXPECT_EQ(File().Load(PlayerData{}, kLevels).source, PlayerDataLoad::Source::File);
}

// ---- folders ----

TEST_F(PlayerDataFileTest, AFolderThatCannotBeWrittenGivesOneWarningAndPlayGoesOn) {
    // A file where the data folder should be: not even root can write into it.
    std::ofstream(folder.path() + "/data") << "not a folder";
    std::string unwritable = folder.path() + "/data/player.xr";
    // The same object does the load and both saves, so the single warning covers all of its failed
    // writes, beginning with the new record that the load tries to store.
    PlayerDataFile file(unwritable, [this](const std::string& line) { warnings.push_back(line); });

    PlayerDataLoad load = file.Load(PlayerData{}, kLevels);
    EXPECT_EQ(load.source, PlayerDataLoad::Source::NewRecord);
    EXPECT_EQ(load.record.levelsOrder.size(), size_t(kLevels));
    // The result still reports each failure to the caller, even when no further warning is given.
    EXPECT_FALSE(file.Save(load.record));
    EXPECT_FALSE(file.Save(load.record));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("cannot save progress"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(folder.path() + "/data"), std::string::npos) << warnings[0];
}

TEST_F(PlayerDataFileTest, AMissingDataFolderIsCreatedOnTheFirstSave) {
    // Two folder levels are missing. The load itself writes the new record, so the folders must
    // exist before any explicit Save, and no warning callback is needed for that.
    PlayerDataFile file(folder.path() + "/new/deeper/player.xr");
    EXPECT_EQ(file.Load(PlayerData{}, kLevels).source, PlayerDataLoad::Source::NewRecord);
    EXPECT_TRUE(FileExists(folder.path() + "/new/deeper/player.xr"));
}

TEST_F(PlayerDataFileTest, WithoutACatalogueSavedLevelsAreNotJudged) {
    // An empty catalogue says nothing about which levels exist; the progress must not be lost.
    ASSERT_TRUE(File().Save(Progress()));
    // Measured against a count of 0, each saved level and position would lie outside, and the
    // order would be rebuilt as empty. The whole record must come back unchanged instead.
    PlayerDataLoad load = File().Load(PlayerData{}, 0);
    EXPECT_EQ(load.source, PlayerDataLoad::Source::File);
    EXPECT_EQ(load.record, Progress());
}

}  // namespace
