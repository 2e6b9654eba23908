// The save file "player.xr": one binary-object-serializer stream of the record
// `GameData+PlayerData`, which other builds of the game (and the serializer itself) read and write.
//
//   Save   replaces the file in one step, keeping the file it replaces as "player.xr.bak". A
//          backup that cannot be made is warned about once and the save still happens.
//   Load   reads the file. Positions and orders the game can go on from are brought in line the
//          way the game itself would (Repair), so no progress is lost to them. A damaged file
//          (unreadable, truncated, another class, members of the wrong kind) is copied to
//          "player.xr.corrupt", one warning line says which file and what was wrong, and play
//          goes on from the backup if that reads, else from a new record; that record is written
//          over the damaged file at once. A missing file with a good backup goes on from the
//          backup the same way. No file and no backup: a new record, written.
//   At every moment one of "player.xr" and "player.xr.bak" holds the latest or the one before
//   the latest record the game wrote, whatever instant the program is killed at; temporary files
//   of a killed write are removed by the next load.
//   A folder that cannot be written gives one warning and play goes on unsaved; the files already
//   there stay as they were.
//
// GameData builds the path (data folder + PLAYER_DATA_FILE_NAME) and passes its debug log as the
// warning sink.
#pragma once

#include "engine/platform/Nrbf.h"
#include "game/progress/PlayerData.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct PlayerDataLoad {
    enum class Source { File, Backup, NewRecord };
    PlayerData record;
    Source source = Source::NewRecord;
    std::string warning;  // the warning line sent for this load, if any
};

class PlayerDataFile {
public:
    using Warn = std::function<void(const std::string&)>;

    static constexpr const char* kClassName = "GameData+PlayerData";
    // The code library the record's class is said to come from. Readers take any library name.
    static constexpr const char* kLibraryName =
        "Timberyard, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    // A save holds a few dozen bytes plus four per level; anything near this is not a save.
    static constexpr size_t kMaxFileBytes = size_t{1} << 20;

    explicit PlayerDataFile(std::string path, Warn warn = {});

    const std::string& path() const { return path_; }
    std::string backupPath() const { return path_ + ".bak"; }
    std::string corruptPath() const { return path_ + ".corrupt"; }

    // LEVELCOUNT is the size of the level catalogue: saved positions and catalogue indices are
    // checked against it (not when it is 0 or less). DEFAULTRECORD is the record a new player
    // starts from (CreateNewData is applied to it, so it supplies resetLevelIndex).
    PlayerDataLoad Load(const PlayerData& defaultRecord, int levelCount);

    // Writes RECORD. Returns false when it could not; only the first of a series of failures is
    // warned about.
    bool Save(const PlayerData& record);

    // ---- the record in the binary object format ----
    static NrbfGraph ToNrbf(const PlayerData& record);
    // The record held by GRAPH, or nullopt with the reason in `error`.
    static std::optional<PlayerData> FromNrbf(const NrbfGraph& graph, std::string& error);
    // Makes RECORD playable with a catalogue of LEVELCOUNT levels (not judged when 0 or less),
    // keeping the player's coins, level number, best score and name whatever else is wrong:
    //   - a position past the order is where the win of the order's last level leaves it before
    //     its second save: play goes on at resetLevelIndex, as the game would;
    //   - an order shorter than the catalogue (or empty) is left to grow as GetCurrentLevel grows
    //     it, so a position inside the grown order is kept;
    //   - an order naming levels outside the catalogue is rebuilt as the catalogue's own order;
    //   - a reset position outside the catalogue becomes RESETFALLBACK; a negative position 0.
    // Returns what was changed beyond the game's own rules, for a warning (empty when nothing).
    static std::string Repair(PlayerData& record, int levelCount, int32_t resetFallback = 0);
    static std::vector<uint8_t> Serialize(const PlayerData& record);
    // Bytes to record, repaired for LEVELCOUNT levels as Load does; nullopt with the reason in
    // `error` when the bytes hold no record.
    static std::optional<PlayerData> Deserialize(std::span<const uint8_t> bytes, int levelCount,
                                                 std::string& error);
    // Bytes to record as the file holds it, without repair.
    static std::optional<PlayerData> Decode(std::span<const uint8_t> bytes, std::string& error);

private:
    struct FileState {
        std::optional<PlayerData> record;
        std::string problem;         // why there is no record
        bool missing = false;        // nothing at all under the name
        bool bytesRead = false;      // the content was read (and so can be copied aside)
        std::vector<uint8_t> bytes;  // the content, when read
    };
    FileState ReadFile(const std::string& file) const;
    bool Write(const PlayerData& record, bool keepBackup);
    void SendWarning(const std::string& line) const;

    std::string path_;
    Warn warn_;
    bool saveFailing_ = false;
    bool backupFailing_ = false;
};
