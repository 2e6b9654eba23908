// Every engine module's components in one registry, and every engine module's system in its frame
// slot. This lives apart from engine_scene_io so the loader itself needs no physics, rendering or
// audio.
#include "engine/all/EngineSystems.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioMixer.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Input.h"
#include "engine/platform/Preferences.h"
#include "engine/render/RenderLists.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/scene_io/LevelCatalogue.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UiSystem.h"

void RegisterEngineComponents(ComponentRegistry& r) {
    RegisterPhysicsComponents(r);
    RegisterAnimComponents(r);
    RegisterRenderComponents(r);
    RegisterUiComponents(r);
    RegisterAudioComponents(r);
    // The level records under content/levels/, so every program reads the catalogue the same way.
    RegisterLevelRecords(r);
}

void InstallEngineSystems() {
    InstallInputSystem();
    InstallUiSystem();
    PhysicsSystem::Install();
    InstallAnimatorSystem();
    InstallTweenSystem();
    InstallAudioSystem(AudioOutput::Silent);
    InstallRenderLists();
    InstallHapticsSystem();
    InstallPreferencesSystem();
}
