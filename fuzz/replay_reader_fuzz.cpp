// Replay files come from players' machines and bug reports: any bytes must give a replay or an
// error naming the byte, never a crash; and what is read must write back to what reads the same.
#include "app/Boot.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Replay.h"
#include "engine/platform/DataFolder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    BootForFuzzing();  // as the program starts: the engine's systems are there for every input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<Replay> r = ParseReplay(text, "fuzz.tyreplay", &error);
    if (!r) {
        if (error.rfind("fuzz.tyreplay: at byte ", 0) != 0) std::abort();
        return 0;
    }
    // Round trip: write what was read and read it again.
    static const std::string path = DataFolder::File("roundtrip.tyreplay");
    {
        ReplayWriter w;
        if (!w.Open(path, r->header, &error)) return 0;
        for (const ReplayFrame& f : r->frames) w.WriteFrame(f);
        w.Finish(r->endReason.empty() ? "cut" : r->endReason, static_cast<int64_t>(r->frames.size()));
    }
    std::optional<Replay> again = ReadReplay(path, &error);
    if (!again || again->frames.size() != r->frames.size() || again->header.seed != r->header.seed ||
        again->header.files != r->header.files)
        std::abort();
    for (size_t i = 0; i < r->frames.size(); ++i)
        if (again->frames[i].dt != r->frames[i].dt || again->frames[i].pointer.size() != r->frames[i].pointer.size())
            std::abort();
    return 0;
}
