// Fuzzes the scene loader: any bytes are read as a scene file and built, with every component the
// game registers and the shipped templates and level records to refer to. Problems are reported
// (and dropped here); nothing may crash, hang, leak or run out of memory.
//
//   build/fuzz/fuzz/scene_loader_fuzz -max_total_time=300 CORPUS_DIR content/scenes
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/all/EngineSystems.h"
#include "engine/scene_io/SceneLibrary.h"
#include "game/GameRegistration.h"

#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Debug::SetQuiet(true);
    RegisterEngineComponents(ComponentRegistry::Default());
    RegisterGameComponents(ComponentRegistry::Default());
    InstallEngineSystems();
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
        Engine::Get().Frame(1.0 / 60.0);
    }
    Engine::Get().ResetForTests();
    lib.ClearCache();
    return 0;
}
