// Cost of the save file's encoding: writing and reading the record (done on every won level and
// at start), and reading a large stream, which bounds what a damaged or hostile file can cost.
#include "bench/EngineBenchMain.h"
#include "game/progress/PlayerDataFile.h"

#include "engine/platform/NrbfReader.h"

#include <benchmark/benchmark.h>

namespace {

PlayerData Record(int levels) {
    PlayerData r;
    r.CreateNewData(levels);
    r.realLevelIndex = levels / 2;
    return r;
}

void BM_SerializeRecord(benchmark::State& state) {
    PlayerData r = Record(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(PlayerDataFile::Serialize(r));
}
BENCHMARK(BM_SerializeRecord)->Arg(100)->Arg(10000);

void BM_DeserializeRecord(benchmark::State& state) {
    int levels = static_cast<int>(state.range(0));
    std::vector<uint8_t> bytes = PlayerDataFile::Serialize(Record(levels));
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(PlayerDataFile::Deserialize(bytes, levels, error));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DeserializeRecord)->Arg(100)->Arg(10000);

// The largest save the loader accepts, almost all of it one level order.
void BM_ReadLargestAcceptedStream(benchmark::State& state) {
    int levels = static_cast<int>((PlayerDataFile::kMaxFileBytes - 400) / 4);
    std::vector<uint8_t> bytes = PlayerDataFile::Serialize(Record(levels));
    for (auto _ : state) benchmark::DoNotOptimize(ReadNrbf(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadLargestAcceptedStream);

}  // namespace

PREPARED_BENCHMARK_MAIN();
