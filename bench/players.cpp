// What one plan of the built-in players costs: the value of every place across the track (51,
// every 0.1 m, as `steer` looks ten times a second) on a row of eight elements, down a track
// where nothing travels (one value a place) and past a pit that crosses the track (the next six
// shots valued one by one, the pit foreseen once for each of them).
#include <benchmark/benchmark.h>

#include <vector>

#include "app/PlayerSight.h"
#include "bench/EngineBenchMain.h"

namespace {

using namespace sight;

std::vector<Element> Track(bool travelling) {
    auto element = [](Kind kind, float x, float z, float halfWidth, int number) {
        Element e{kind, "E"};
        e.x = x;
        e.z = z;
        e.halfWidth = halfWidth;
        e.halfDepth = 0.5f;
        e.number = number;
        return e;
    };
    std::vector<Element> track{element(Kind::Gate, -1.6f, 8.0f, 0.9f, 3), element(Kind::Gate, 1.6f, 8.0f, 0.9f, 2),
                               element(Kind::Pit, 0.0f, 10.0f, 0.8f, 0),   element(Kind::Obstacle, 1.9f, 12.0f, 0.7f, 12),
                               element(Kind::Gate, -1.9f, 14.0f, 0.8f, 4), element(Kind::Pusher, 0.0f, 15.0f, 0.9f, 0),
                               element(Kind::Gate, 0.0f, 17.0f, 1.0f, 2),  element(Kind::Pit, 1.9f, 19.0f, 0.6f, 0)};
    if (travelling) {
        Element& pit = track[2];
        pit.name = "Pit0";
        pit.moving = true;
        pit.endsShown = true;
        pit.grooveLo = -1.9f;
        pit.grooveHi = 1.9f;
    }
    return track;
}

void BM_PlanOneLook(benchmark::State& state) {
    const bool travelling = state.range(0) != 0;
    const std::vector<Element> track = Track(travelling);
    TravelWatch watch;
    Element pit = track[2];
    for (int k = 0; k < 30; ++k) {
        pit.x = -1.9f + 0.04f * k;
        watch.See(pit, k / 60.0);
    }
    const LogWatch flights;
    LaneScratch scratch;
    const int shots = travelling ? 6 : 1;
    Foreseen foreseen;
    for (auto _ : state) {
        foreseen.Clear();
        float total = 0;
        for (int lane = 0; lane <= 50; ++lane)
            for (int k = 0; k < shots; ++k)
                total += LaneValue(-2.5f + 0.1f * lane, track, 20, [&](const Element& e) {
                    return e.moving ? foreseen.At(watch, e, 1.0 + 0.5 * k, flights) : Place{e.x};
                }, scratch, kTruckSpread);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_PlanOneLook)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

PREPARED_BENCHMARK_MAIN();
