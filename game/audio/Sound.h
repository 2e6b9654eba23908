// Sound: one of the game's sound effects, with the count of its plays that are still running.
// The AudioManager owns its Sounds and counts through them how many plays overlap.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/scene_io/AssetCatalogue.h"

struct Sound {
    AssetRef<AudioClip> clip;
    int simultaneousPlayCount = 0;
};
