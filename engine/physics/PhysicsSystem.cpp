/*
 * Looks up physics worlds through FindExtension and steps, reports or clears them, passing over a
 * scene that has none.
 */
#include "engine/physics/PhysicsSystem.h"

#include "engine/physics/PhysicsWorld.h"

PhysicsSystem& PhysicsSystem::Install() { return Engine::Get().Install<PhysicsSystem>(); }

void PhysicsSystem::OnFixedStep(float dt) {
    Engine& e = Engine::Get();
    // Both worlds step before either reports, so a callback sees every body at the same time.
    PhysicsWorld* worlds[2] = {e.activeScene() ? e.activeScene()->FindExtension<PhysicsWorld>() : nullptr,
                               e.persistentScene().FindExtension<PhysicsWorld>()};
    for (PhysicsWorld* w : worlds)
        if (w) w->Step(dt);
    for (PhysicsWorld* w : worlds)
        if (w) w->DispatchTriggers();
}

void PhysicsSystem::OnSceneUnloading(Scene& scene) {
    // True re-adds bodies and colliders whose objects now belong to another live scene to that
    // scene's world; the rest lose their records.
    if (auto* w = scene.FindExtension<PhysicsWorld>()) w->Clear(true);
}

void PhysicsSystem::OnEngineReset() {
    Engine& e = Engine::Get();
    // False drops every record without moving any to another world.
    for (Scene* s : {e.activeScene(), &e.persistentScene(), &e.templateScene()})
        if (s)
            if (auto* w = s->FindExtension<PhysicsWorld>()) w->Clear(false);
}
