// Fuzzes the save file as the game loads it. The first byte picks the catalogue's size, the rest
// is the file. Whatever reads as a record must come out of the repair playable (a position inside
// the order as the catalogue grows it, every level a catalogue index), and what the game then
// writes must read back as the very record it played.
//
//   build/fuzz/fuzz/save_reader_fuzz -max_total_time=300 CORPUS_DIR tests/fixtures/mono
#include "app/Boot.h"
#include "game/progress/PlayerDataFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    BootForFuzzing();  // as the program starts: the engine's systems are there for every input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int levelCount = data[0] % 40;  // 0: no catalogue yet
    std::span<const uint8_t> file(data + 1, size - 1);
    std::string error;
    std::optional<PlayerData> record = PlayerDataFile::Decode(file, error);
    if (!record) {
        if (error.empty()) std::abort();
        return 0;
    }
    PlayerDataFile::Repair(*record, levelCount, 0);
    const size_t length = std::max(record->levelsOrder.size(), static_cast<size_t>(levelCount));
    if (length > 0 && (record->realLevelIndex < 0 || static_cast<size_t>(record->realLevelIndex) >= length)) {
        std::fprintf(stderr, "position %d left outside %zu entries\n", record->realLevelIndex, length);
        std::abort();
    }
    if (levelCount > 0) {
        for (int32_t level : record->levelsOrder)
            if (level < 0 || level >= levelCount) std::abort();
        if (record->resetLevelIndex < 0 || record->resetLevelIndex >= levelCount) std::abort();
    }
    // A second repair changes nothing, and the written record reads back unchanged.
    PlayerData again = *record;
    if (!PlayerDataFile::Repair(again, levelCount, 0).empty() || !(again == *record)) std::abort();
    std::vector<uint8_t> bytes = PlayerDataFile::Serialize(*record);
    std::optional<PlayerData> back = PlayerDataFile::Deserialize(bytes, levelCount, error);
    if (!back) {
        std::fprintf(stderr, "own save refused: %s\n", error.c_str());
        std::abort();
    }
    // The reader takes only valid text, so the name goes back as it came.
    if (!(*back == *record)) {
        std::fprintf(stderr, "the save does not read back as written\n");
        std::abort();
    }
    return 0;
}
