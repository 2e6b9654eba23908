// Loading a level-sized scene file: 2,000 objects with components, references and template copies,
// read from disk, built, woken, and the previous copy unloaded, as SceneManager::LoadScene does it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "bench/EngineBenchMain.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/scene_io/SceneLibrary.h"

namespace {

// Holds a number, vector, rotation, string, object reference, component reference and list, so
// that one component takes the loader through each of these conversions.
class BenchPiece : public ComponentBase<BenchPiece> {
public:
    float mass = 1;
    Vector3 offset;
    Quaternion tilt;
    std::string label;
    Ref<GameObject> neighbour;
    Ref<Transform> anchor;
    std::vector<int> numbers;
    // Not registered as a field in Setup, so it counts Awake calls and is not filled from the
    // file.
    int woken = 0;
    void Awake() override { ++woken; }
};

// 100 groups of 20 objects: a root with 14 plain children and one copy of a 5-object template.
std::string WriteContent(bool withTemplates) {
    // Each variant has its own folder, so neither overwrites the other's Big.json.
    auto dir = std::filesystem::temp_directory_path() / (withTemplates ? "timberyard_bench_t" : "timberyard_bench");
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "templates");
    // Mass cycles through 1 to 7 (i = 9 gives 1 + 2 = 3). References are written as
    // slash-separated name paths; anchor is absent here and added only for the plain children.
    auto piece = [](int i, const std::string& neighbour) {
        return Json{{"BenchPiece",
                     {{"mass", 1.0 + i % 7},
                      {"offset", {i * 0.5, 1.0, -2.0}},
                      {"tilt", {0.0, i % 360, 0.0}},
                      {"label", "piece " + std::to_string(i)},
                      {"neighbour", neighbour},
                      {"numbers", {1, 2, 3, 4}}}}};
    };
    Json log = {{"name", "Log"}, {"components", Json::array({piece(0, "Log/Ring 0")})}, {"children", Json::array()}};
    for (int r = 0; r < 4; ++r)
        log["children"].push_back({{"name", "Ring " + std::to_string(r)},
                                   {"transform", {{"position", {0, r, 0}}}},
                                   {"components", Json::array({piece(r, "Log")})}});
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before anything reads it.
    std::ofstream(dir / "templates" / "Log.json") << log.dump(1);

    Json objects = Json::array();
    int n = 0;
    for (int g = 0; g < 100; ++g) {
        std::string root = "Group " + std::to_string(g);
        Json group = {{"name", root},
                      {"transform", {{"position", {g, 0, 0}}, {"rotation", {0, 45, 0}}}},
                      {"components", Json::array({piece(n++, root + "/Child 0")})},
                      {"children", Json::array()}};
        // Both variants come to 20 objects a group, 1 + 14 + 5 with the template copy or 1 + 19
        // without, which keeps their timings comparable.
        int plain = withTemplates ? 14 : 19;
        for (int c = 0; c < plain; ++c) {
            Json child = {{"name", "Child " + std::to_string(c)},
                          {"transform", {{"position", {0, c, 0}}, {"scale", {1, 1, 1}}}},
                          {"components", Json::array({piece(n++, root)})}};
            // Points at the next sibling, wrapping at the end: with 14 children, Child 13 refers
            // to Child 0. The others name an object that comes later in the file, so references
            // can't all be resolved in reading order.
            child["components"][0]["BenchPiece"]["anchor"] = root + "/Child " + std::to_string((c + 1) % plain);
            group["children"].push_back(child);
        }
        if (withTemplates)
            group["children"].push_back(
                {{"template", "Log"}, {"components", Json::array({{{"BenchPiece", {{"mass", 9}}}}})}});
        objects.push_back(group);
    }
    Json scene = {{"settings", {{"fixedDeltaTime", 0.02}}}, {"objects", objects}};
    std::ofstream(dir / "scenes" / "Big.json") << scene.dump(1);
    return dir.string();
}

// The order matters: the files are written while SetContentDir's argument is evaluated, and
// RegisterScenes comes last, once the folder is set, so that "Big" can be loaded by name. The
// field names must match the keys WriteContent puts in the JSON.
void Setup(bool withTemplates) {
    Debug::SetQuiet(true);
    Engine::Get().ResetForTests();
    SceneManager::ClearForTests();
    ComponentRegistry::Default()
        .Add<BenchPiece>("BenchPiece")
        .Field("mass", &BenchPiece::mass)
        .Field("offset", &BenchPiece::offset)
        .Field("tilt", &BenchPiece::tilt)
        .Field("label", &BenchPiece::label)
        .Field("neighbour", &BenchPiece::neighbour)
        .Field("anchor", &BenchPiece::anchor)
        .Field("numbers", &BenchPiece::numbers);
    SceneLibrary::Default().ClearCache();
    SceneLibrary::Default().SetContentDir(WriteContent(withTemplates));
    SceneLibrary::Default().RegisterScenes();
}

// Setup runs before the timed loop, so writing the files is not measured. The first pass follows a
// reset and has no earlier copy of the scene to unload, while later passes do.
void LoadScene(benchmark::State& state, bool withTemplates) {
    Setup(withTemplates);
    for (auto _ : state) {
        SceneManager::LoadScene("Big");
        benchmark::DoNotOptimize(Engine::Get().objectCount());
    }
    // Read before the reset below, while the last loaded scene is still there.
    state.counters["objects"] = static_cast<double>(Engine::Get().objectCount());
    Engine::Get().ResetForTests();
}

void BM_LoadScene2000Objects(benchmark::State& state) { LoadScene(state, false); }
void BM_LoadScene2000ObjectsWithTemplateCopies(benchmark::State& state) { LoadScene(state, true); }

// The build alone: the document already parsed, no previous scene to unload.
void BM_BuildParsedScene2000Objects(benchmark::State& state) {
    Setup(false);
    auto doc = SceneLibrary::Default().ReadJson(SceneLibrary::Default().ScenePath("Big"));
    for (auto _ : state) {
        // Clearing the previous pass's objects is kept off the clock, so only the build is timed.
        // The active scene is fetched again after each reset, and no reference to it is held
        // across one.
        state.PauseTiming();
        Engine::Get().ResetForTests();
        state.ResumeTiming();
        SceneLibrary::Default().BuildScene(*doc, "Big.json", *Engine::Get().activeScene());
    }
    Engine::Get().ResetForTests();
}

BENCHMARK(BM_LoadScene2000Objects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadScene2000ObjectsWithTemplateCopies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildParsedScene2000Objects)->Unit(benchmark::kMillisecond);

}  // namespace

ENGINE_BENCHMARK_MAIN();
