// RenderLists: what is live to draw right now (cameras, lights, meshes, lines, blob shadows, skies,
// particle systems)
// and the live virtual cameras and camera rigs. The components keep the lists themselves (added in
// OnEnable, removed in OnDisable and when freed), so drawing a frame never walks the scene tree.
// An engine system with no frame work of its own, apart from the renderer because headless runs
// need it too (the game asks for the main camera), and so that an engine reset starts the virtual
// cameras' count afresh and forgets the materials the run read or changed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/render/LiveList.h"
#include "engine/render/Material.h"

class BlobShadow;
class Camera;
class CameraRig;
class Light;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
class Skybox;
class UiDrawing;
class VirtualCamera;

struct ParticleSeedNotes {
    bool noting = false;
    std::vector<Ref<ParticleSystem>> noted;
};

class RenderLists : public EngineSystem {
public:
    static RenderLists& Get() { return static_cast<RenderLists&>(Engine::Get().Installed(SystemSlot::Drawables)); }
    SystemSlot slot() const override { return SystemSlot::Drawables; }
    // The live lists empty themselves as the reset frees their components.
    void OnEngineReset() override {
        virtualCameras.clear();
        virtualCameraActivations = 0;
        rigs.clear();
        materials = MaterialLibrary{};
        particleSeeds = ParticleSeedNotes{};
    }

    LiveList<Camera> cameras;
    LiveList<Light> lights;
    LiveList<MeshRenderer> meshes;
    LiveList<LineRenderer> lines;
    LiveList<BlobShadow> blobShadows;
    LiveList<Skybox> skyboxes;
    LiveList<ParticleSystem> particles;
    // Refs, so a camera dropped without its OnDisable (an engine reset) reads as null and is skipped.
    std::vector<Ref<VirtualCamera>> virtualCameras;
    uint64_t virtualCameraActivations = 0;  // the order they were last switched on in
    std::vector<Ref<CameraRig>> rigs;
    // What the renderer draws of the UI (engine/render/UiDrawing.h): registered at start-up, so a
    // reset keeps it.
    std::weak_ptr<UiDrawing> ui;
    // The shared materials (engine/render/Material.h's Materials reads and fills it).
    MaterialLibrary materials;
    // The particle systems a load ahead of the run seeded, to seed again once the run has seeded
    // the generator (ParticleSystem::NoteSeeds).
    ParticleSeedNotes particleSeeds;
};

// Registers the lists with the engine (idempotent; start-up installs them).
void InstallRenderLists();
