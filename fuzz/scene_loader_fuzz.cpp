// Fuzzes the scene loader: any bytes are read as a scene file and built, with every component the
// game registers and the shipped templates and level records to refer to. Problems are reported
// (and dropped here); nothing may crash, hang, leak or run out of memory.
//
//   build/fuzz/fuzz/scene_loader_fuzz -max_total_time=300 CORPUS_DIR content/scenes
#include "app/Boot.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene_io/SceneLibrary.h"

#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    BootForFuzzing();  // as the program starts
    SceneLibrary& lib = SceneLibrary::Default();
    lib.SetReporter([](const LoadProblem&) {});
    lib.SetContentDir(TIMBERYARD_CONTENT_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SceneLibrary& lib = SceneLibrary::Default();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (std::optional<Json> doc = lib.ParseJson(text, "fuzz.json")) {
        lib.BuildScene(*doc, "fuzz.json", *Engine::Get().activeScene());
        HeadlessFrame();
    }
    Engine::Get().ResetForTests();
    lib.ClearCache();
    return 0;
}
