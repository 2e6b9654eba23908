// What scene and template files may say about the game's components: one registration function
// per game folder, each next to its classes, and RegisterGameComponents calling them all.
//
// The ui and audio folders use "Game" in their names: the engine's own ui and audio modules
// already register under RegisterUiComponents / RegisterAudioComponents.
#pragma once

class ComponentRegistry;

// The most logs a file may ask for in one count (a truck's supply, a gate's cut, a bonus line):
// every log is an object with a body and a collider, and a level holds a few hundred at its
// peak, so a count far past this is a broken file, not a level.
// Counts of 0 or below keep their meaning (a gate that cuts none, a truck with nothing to shoot).
inline constexpr int kMaxLogs = 10000;
inline constexpr int kNoLowerBound = -2147483647 - 1;

void RegisterFlowComponents(ComponentRegistry& r);      // game/flow
void RegisterLogsComponents(ComponentRegistry& r);      // game/logs
void RegisterTrackComponents(ComponentRegistry& r);     // game/track
void RegisterBuildingComponents(ComponentRegistry& r);  // game/building
void RegisterTowerComponents(ComponentRegistry& r);     // game/tower
void RegisterGameUiComponents(ComponentRegistry& r);    // game/ui
void RegisterGameAudioComponents(ComponentRegistry& r); // game/audio
void RegisterProgressComponents(ComponentRegistry& r);  // game/progress
void RegisterSceneryComponents(ComponentRegistry& r);   // game/scenery

// Every folder above, in that order. The app calls it after RegisterEngineComponents.
void RegisterGameComponents(ComponentRegistry& r);
