// AudioManager: the background music, the win sound and the player's sound switch. One instance
// lives for the whole run: it comes with the splash scene and survives every scene load; copies in
// later scenes remove themselves. The switch is kept in the preferences under "AUDIO_STATUS".
//
// The music plays on bgAudioSrc (looping is that source's setting); effects play one-shot on
// sfxAudioSrc, over each other. A sound counts as running for 70 % of its length (scaled time),
// and at most maxSimultaneousSounds plays of it run at once: the k-th overlapping play is at 1/k
// volume, and requests beyond the limit are dropped.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SharedInstance.h"
#include "game/audio/Sound.h"

class AudioManager : public ComponentBase<AudioManager>, public SharedInstance<AudioManager> {
public:
    int maxSimultaneousSounds = 7;
    Sound winSfx;
    AssetRef<AudioClip> bgMusic;
    Ref<AudioSource> sfxAudioSrc;
    Ref<AudioSource> bgAudioSrc;

    void Awake() override;
    void Start() override;

    // The sound button: flips the switch, stores it, and stops or restarts the music.
    void SwitchAudioStatus();
    bool GetAudioStatus() const { return isAudioOn; }
    // For scene events (the win screen): plays the win sound.
    void PlayWin();

private:
    void ReadSavedStatus();
    void UpdateBgMusic();
    // Plays `sound` once and holds its count for 0.7 of its length. The Sound is the manager's own
    // record, so the count it changes is the one the next request reads.
    Routine CRPlaySound(Sound& sound, bool autoScaleVolume, float maxVolumeScale);

    bool isAudioOn = true;
};
