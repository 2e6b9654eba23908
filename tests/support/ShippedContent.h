// For tests that load the shipped content/: every component registered once per program (and the
// engine's systems installed beside them), the
// default scene library pointed at content/ with its scenes registered, problems sent to
// `reporter`.
#pragma once

#include <functional>
#include <string>

#include "engine/all/EngineSystems.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/scene_io/SceneLibrary.h"
#include "game/GameRegistration.h"

inline void UseShippedContent(std::function<void(const LoadProblem&)> reporter) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        RegisterEngineComponents(ComponentRegistry::Default());
        RegisterGameComponents(ComponentRegistry::Default());
        InstallEngineSystems();
    }
    SceneLibrary::Default().SetReporter(std::move(reporter));
    SceneLibrary::Default().SetContentDir(std::string(TIMBERYARD_SOURCE_DIR) + "/content");
    SceneLibrary::Default().RegisterScenes();
}
