// PhysicsSystem: plugs the physics worlds into the engine's frame. At every fixed step (after every
// FixedUpdate) it steps the world of the active scene and that of the objects kept across loads,
// then delivers their trigger reports. A scene's world goes when the scene unloads.
//
// Installed once per process at start-up (InstallEngineSystems); the engine keeps it across
// resets.
#pragma once

#include "engine/core/Engine.h"

class PhysicsSystem : public EngineSystem {
public:
    static PhysicsSystem& Install();

    SystemSlot slot() const override { return SystemSlot::Physics; }
    void OnFixedStep(float dt) override;
    void OnSceneUnloading(Scene& scene) override;
    void OnEngineReset() override;
};
