// For benchmarks that play shipped content in process: the components and scenes registered
// once, the engine's systems installed, the data folder pointed at a scratch folder, input ready for
// a 540x960 screen.
#pragma once

#include <string>

#include "engine/all/EngineSystems.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Input.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/scene_io/SceneLibrary.h"
#include "game/GameRegistration.h"

inline void BootShippedContent(const std::string& dataDir) {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterEngineComponents(ComponentRegistry::Default());
    RegisterGameComponents(ComponentRegistry::Default());
    SceneLibrary::Default().SetContentDir(TIMBERYARD_CONTENT_DIR);
    SceneLibrary::Default().RegisterScenes();
    InstallEngineSystems();
    DataFolder::Set(dataDir);
    Input::SetScreenSize(540, 960);
}
