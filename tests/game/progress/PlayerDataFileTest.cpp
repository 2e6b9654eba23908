// The save record and "player.xr": a new player's record, the file's layout, saving with a backup,
// and what happens to damaged files and folders that cannot be written.
//
//   new record and layout     first run, the record's bytes, a file from the real serializer
//   loading and saving        a saved record comes back; the backup follows each save
//   damaged files             a table of broken files against each state of the backup
//   folders                   a folder that cannot be written; no catalogue yet
#include "PlayerDataTestSupport.h"

#include "engine/platform/NrbfWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

constexpr int kLevels = 5;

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
    PlayerDataFile File() {
        return PlayerDataFile(path(), [this](const std::string& line) { warnings.push_back(line); });
    }
    static void Write(const std::string& file, const std::vector<uint8_t>& bytes) {
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }

    ScratchFolder folder;
    std::vector<std::string> warnings;
};

// ---- new record and layout ----

TEST_F(PlayerDataFileTest, FirstRunStartsANewRecordAndWritesItAtOnce) {
    PlayerData scene;  // the default record a scene stores, with its own reset position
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
    auto i32 = [&](int32_t v) { for (int i = 0; i < 4; ++i) u8(static_cast<uint32_t>(v) >> (8 * i)); };
    auto str = [&](std::string_view s) { u8(static_cast<int>(s.size())); for (char c : s) u8(c); };
    u8(0), i32(1), i32(-1), i32(1), i32(0);                          // header: root 1
    u8(12), i32(4), str(PlayerDataFile::kLibraryName);               // library above the object IDs
    u8(5), i32(1), str("GameData+PlayerData"), i32(8);
    for (const char* n : {"money", "fakeLevelNumber", "realLevelIndex", "bestScore",
                          "resetLevelIndex", "levelsOrder", "playerName", "tempNumber"})
        str(n);
    for (int t : {0, 0, 0, 0, 0, 7, 1, 0}) u8(t);                    // binary types
    for (int k = 0; k < 7; ++k) u8(8);                               // Int32 infos (none for String)
    i32(4);                                                          // library ID
    i32(50), i32(2), i32(1), i32(7), i32(0);
    u8(9), i32(2);                                                   // levelsOrder: reference
    u8(6), i32(3), str("Al");                                        // playerName in place
    i32(0);                                                          // tempNumber
    u8(15), i32(2), i32(2), u8(8), i32(1), i32(0);                   // the order array
    u8(11);
    EXPECT_EQ(PlayerDataFile::Serialize(r), want);
}

TEST(PlayerDataLayout, AFileWrittenByTheRealSerializerUnderAnotherLibraryLoads) {
    std::string error;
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
    EXPECT_EQ(PlayerDataFile::Deserialize(FileBytes(path()), kLevels, error), second);
    EXPECT_EQ(PlayerDataFile::Deserialize(FileBytes(path() + ".bak"), kLevels, error), first);
}

TEST(PlayerDataRecord, ExtremeValuesAndLongNamesSurviveTheFile) {
    PlayerData r;
    r.money = INT32_MIN;
    r.fakeLevelNumber = INT32_MAX;
    r.bestScore = -1;
    r.playerName = std::string(300, 'x') + "\xE2\x9C\x93";  // needs a two-byte length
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

NrbfClass& Root(NrbfGraph& g) { return std::get<NrbfClass>(g.objects.at(g.rootId)); }
NrbfMember& Member(NrbfGraph& g, const char* name) {
    for (NrbfMember& m : Root(g).members)
        if (m.name == name) return m;
    throw std::logic_error(name);
}
GraphEdit SetInt(const char* name, int32_t v) {
    return [=](NrbfGraph& g) { Member(g, name).value = NrbfPrimitive::Int32(v); };
}
GraphEdit SetOrder(std::vector<int32_t> order) {
    return [=](NrbfGraph& g) {
        g.objects[std::get<NrbfRef>(Member(g, "levelsOrder").value).id] = NrbfPrimitiveArray::OfInt32(order);
    };
}

using Bytes = std::vector<uint8_t>;

Bytes Edited(GraphEdit edit) {
    NrbfGraph g = PlayerDataFile::ToNrbf(Progress());
    edit(g);
    NrbfWriteResult w = WriteNrbf(g);
    EXPECT_TRUE(w) << w.error;
    return w.bytes;
}

struct BrokenFile {
    const char* what;
    Bytes bytes;
    const char* reason;  // what the warning must say was wrong
};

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
             Member(g, "money").type = NrbfMemberType::Of(NrbfPrimitiveType::Int64);
             Member(g, "money").value = NrbfPrimitive::Int64(5);
         }), "member 'money' is not an Int32"},
        {"order of bytes", Edited([](NrbfGraph& g) {
             Member(g, "levelsOrder").type = NrbfMemberType::ArrayOf(NrbfPrimitiveType::Byte);
             g.objects[std::get<NrbfRef>(Member(g, "levelsOrder").value).id] = NrbfPrimitiveArray{NrbfPrimitiveType::Byte, {0, 1}};
         }), "member 'levelsOrder' is not an Int32 array"},
        {"no order at all", Edited([](NrbfGraph& g) { Member(g, "levelsOrder").value = NrbfNull{}; }),
         "realLevelIndex 3 is outside the level order (0 entries)"},
        {"position past the order", Edited(SetInt("realLevelIndex", 5)), "realLevelIndex 5 is outside the level order (5 entries)"},
        {"negative position", Edited(SetInt("realLevelIndex", -1)), "realLevelIndex -1 is outside"},
        {"level past the catalogue", Edited(SetOrder({4, 9, 0, 1, 3})), "levelsOrder[1] is 9, outside the 5 levels"},
        {"negative level", Edited(SetOrder({4, 2, 0, -3, 1})), "levelsOrder[3] is -3"},
        {"reset position past the catalogue", Edited(SetInt("resetLevelIndex", 5)), "resetLevelIndex 5 is outside the 5 levels"},
        {"negative reset position", Edited(SetInt("resetLevelIndex", -2)), "resetLevelIndex -2"},
    };
}

TEST_F(PlayerDataFileTest, ADamagedFileIsKeptAsideWarnedAboutAndReplacedByTheBackupOrANewRecord) {
    PlayerData backupRecord = Progress();
    backupRecord.fakeLevelNumber = 11;  // the progress as of the save before
    enum class Backup { Good, Missing, Damaged };
    for (const BrokenFile& broken : BrokenFiles()) {
        for (Backup backup : {Backup::Good, Backup::Missing, Backup::Damaged}) {
            SCOPED_TRACE(std::string(broken.what) + ", backup " +
                         (backup == Backup::Good ? "good" : backup == Backup::Missing ? "missing" : "damaged"));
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
            EXPECT_EQ(line.rfind(path() + ": ", 0), 0u) << line;
            EXPECT_NE(line.find(broken.reason), std::string::npos) << line;
            EXPECT_NE(line.find("kept as " + path() + ".corrupt"), std::string::npos) << line;
            PlayerData expected = scene;
            if (backup == Backup::Good) {
                expected = backupRecord;
                EXPECT_EQ(load.source, PlayerDataLoad::Source::Backup);
                EXPECT_NE(line.find("using the backup " + path() + ".bak"), std::string::npos) << line;
            } else {
                expected.CreateNewData(kLevels);
                EXPECT_EQ(load.source, PlayerDataLoad::Source::NewRecord);
                EXPECT_NE(line.find(path() + ".bak: " + (backup == Backup::Missing ? "missing" : "not a readable")),
                          std::string::npos) << line;
                EXPECT_NE(line.find("starting a new record"), std::string::npos) << line;
            }
            EXPECT_EQ(load.record, expected);

            // The record played on is under the save's name at once, so the next start finds it.
            warnings.clear();
            PlayerDataLoad next = File().Load(PlayerData{}, kLevels);
            EXPECT_EQ(next.source, PlayerDataLoad::Source::File);
            EXPECT_EQ(next.record, expected);
            EXPECT_TRUE(warnings.empty());
        }
    }
}

TEST_F(PlayerDataFileTest, AFileThatCannotBeReadAtAllIsHandledLikeADamagedOne) {
    std::filesystem::create_directory(path());  // something that is no file stands in the way
    PlayerDataLoad load = File().Load(PlayerData{}, kLevels);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(path() + ": cannot read: not a regular file"), std::string::npos) << warnings[0];
    EXPECT_TRUE(std::filesystem::is_directory(path() + ".corrupt"));
    EXPECT_EQ(load.source, PlayerDataLoad::Source::NewRecord);
    EXPECT_EQ(File().Load(PlayerData{}, kLevels).source, PlayerDataLoad::Source::File);
}

// ---- folders ----

TEST_F(PlayerDataFileTest, AFolderThatCannotBeWrittenGivesOneWarningAndPlayGoesOn) {
    // A file where the data folder should be: not even root can write into it.
    std::ofstream(folder.path() + "/data") << "not a folder";
    std::string unwritable = folder.path() + "/data/player.xr";
    PlayerDataFile file(unwritable, [this](const std::string& line) { warnings.push_back(line); });

    PlayerDataLoad load = file.Load(PlayerData{}, kLevels);
    EXPECT_EQ(load.source, PlayerDataLoad::Source::NewRecord);
    EXPECT_EQ(load.record.levelsOrder.size(), size_t(kLevels));
    EXPECT_FALSE(file.Save(load.record));
    EXPECT_FALSE(file.Save(load.record));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("cannot save progress"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(folder.path() + "/data"), std::string::npos) << warnings[0];
}

TEST_F(PlayerDataFileTest, AMissingDataFolderIsCreatedOnTheFirstSave) {
    PlayerDataFile file(folder.path() + "/new/deeper/player.xr");
    EXPECT_EQ(file.Load(PlayerData{}, kLevels).source, PlayerDataLoad::Source::NewRecord);
    EXPECT_TRUE(FileExists(folder.path() + "/new/deeper/player.xr"));
}

TEST_F(PlayerDataFileTest, WithoutACatalogueSavedLevelsAreNotJudged) {
    // An empty catalogue says nothing about which levels exist; the progress must not be lost.
    ASSERT_TRUE(File().Save(Progress()));
    PlayerDataLoad load = File().Load(PlayerData{}, 0);
    EXPECT_EQ(load.source, PlayerDataLoad::Source::File);
    EXPECT_EQ(load.record, Progress());
}

}  // namespace
