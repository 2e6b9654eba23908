// Helpers shared by the save-file tests: a scratch folder and access to the reserved member that
// the game itself never touches.
#pragma once

#include "engine/platform/AtomicFile.h"
#include "game/progress/PlayerDataFile.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

// The reserved `tempNumber` as the file holds it.
inline int32_t TempNumberOf(const PlayerData& r) {
    NrbfGraph g = PlayerDataFile::ToNrbf(r);
    return std::get<NrbfPrimitive>(g.Get<NrbfClass>(g.rootId)->Find("tempNumber")->value).AsInt32();
}

// R with the reserved member set, as a record read from another build's file would have it.
inline PlayerData WithTempNumber(const PlayerData& r, int32_t temp) {
    NrbfGraph g = PlayerDataFile::ToNrbf(r);
    auto& c = std::get<NrbfClass>(g.objects.at(g.rootId));
    for (NrbfMember& m : c.members)
        if (m.name == "tempNumber") m.value = NrbfPrimitive::Int32(temp);
    std::string error;
    std::optional<PlayerData> out = PlayerDataFile::FromNrbf(g, error);
    EXPECT_TRUE(out) << error;
    return out.value_or(r);
}

inline std::vector<uint8_t> FileBytes(const std::string& path) {
    FileRead r = ReadWholeFile(path);
    EXPECT_TRUE(r) << r.error;
    return r.bytes;
}
