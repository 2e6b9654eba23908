// The save file "player.xr": one binary-object-serializer stream of the record
// `GameData+PlayerData`, which other builds of the game (and the serializer itself) read and write.
//
//   Save   replaces the file in one step, keeping the file it replaces as "player.xr.bak".
//   Load   reads the file. A damaged file (unreadable, truncated, another class, or values the
//          game would crash on) is moved aside to "player.xr.corrupt", one warning line says
//          which file and what was wrong, and play goes on from the backup if that reads, else
//          from a new record, which is written at once. No file at all: a new record, written.
//   A folder that cannot be written gives one warning and play goes on unsaved.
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
    // Empty when the game can play RECORD with a catalogue of LEVELCOUNT levels, else the fault.
    static std::string CheckRanges(const PlayerData& record, int levelCount);
    static std::vector<uint8_t> Serialize(const PlayerData& record);
    // Bytes to record, including the range checks; nullopt with the reason in `error`.
    static std::optional<PlayerData> Deserialize(std::span<const uint8_t> bytes, int levelCount,
                                                 std::string& error);

private:
    std::optional<PlayerData> ReadFile(const std::string& file, int levelCount, std::string& error,
                                       std::vector<uint8_t>* bytes = nullptr) const;
    void SendWarning(const std::string& line) const;

    std::string path_;
    Warn warn_;
    bool saveFailing_ = false;
};
