#include "game/scenery/DevTools.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/scenery/HiResScreenShots.h"

namespace {
void AddCaptureTool(Scene& scene) {
    // The live tool already serves this scene: a second one would only destroy itself.
    if (HiResScreenShots::Instance) return;
    GameObject* tool = GameObject::Create("HiResScreenShots", scene);
    tool->AddComponent<HiResScreenShots>();
}
}  // namespace

void InstallDevTools() {
    if (Scene* active = SceneManager::activeScene()) AddCaptureTool(*active);
    SceneManager::AddLoadedListener([](Scene& scene) { AddCaptureTool(scene); });
}
