// Checks of meaning on level scenes, run by `timberyard validate` beside the checks of the format:
// a level the player cannot win, elements off the track, gates too close to tell apart, arrows
// that cannot turn, a truck whose reach is empty. Each problem names the object or field at fault.
#pragma once

#include <string>

// Teaches the validator the checks (the app calls it with the game's registration).
void RegisterLevelChecks();

// Metres beyond the truck's reach (minX..maxX) that a track element may still stand: the track is
// a little wider than the trucks' travel, and a gate's edge may reach the rails.
inline constexpr float kTrackMargin = 1.5f;
