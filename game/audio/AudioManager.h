// AudioManager: the background music, the win sound and the player's sound switch. One instance
// lives for the whole run: it comes with the splash scene and survives every scene load; copies in
// later scenes remove themselves. The switch is kept in the preferences under "AUDIO_STATUS".
//
// The music plays on bgAudioSrc (looping is that source's setting); effects play one-shot on
// sfxAudioSrc, over each other. A sound counts as running for 70 % of its length (scaled time),
// and at most maxSimultaneousSounds plays of it run at once: the k-th overlapping play is at 1/k
// volume, and requests beyond the limit are dropped.
//
// The answers to the player's moves (a gate's cut, a log lost, a wall bursting, a bonus line, a
// finished item) have a Sound each here, so their counts outlive the level that asked for them.
// One sound starts at most once per kEffectGap scaled seconds: thirty logs through one gate in a
// frame are one cut heard, not a roar.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SharedInstance.h"
#include "game/audio/Sound.h"

enum class GameSfx { Gate, Puff, Burst, Bonus, Item };

class AudioManager : public ComponentBase<AudioManager>, public SharedInstance<AudioManager> {
public:
    static constexpr float kEffectGap = 0.07f;  // s between two starts of one effect sound

    int maxSimultaneousSounds = 7;
    Sound winSfx;
    AssetRef<AudioClip> bgMusic;
    Ref<AudioSource> sfxAudioSrc;
    Ref<AudioSource> bgAudioSrc;
    Sound gateSfx, puffSfx, burstSfx, bonusSfx, itemSfx;

    void Awake() override;
    void Start() override;

    // The sound button: flips the switch, stores it, and stops or restarts the music.
    void SwitchAudioStatus();
    bool GetAudioStatus() const { return isAudioOn; }
    // For scene events (the win screen): plays the win sound.
    void PlayWin();
    // One of the answers to the player's moves; a missing clip plays nothing.
    void PlayEffect(GameSfx which, float volume = 1.0f);

private:
    void ReadSavedStatus();
    void UpdateBgMusic();
    // Plays `sound` once and holds its count for 0.7 of its length. The Sound is the manager's own
    // record, so the count it changes is the one the next request reads.
    Routine CRPlaySound(Sound& sound, bool autoScaleVolume, float maxVolumeScale);

    bool isAudioOn = true;
    double lastEffectStart[5] = {-1.0, -1.0, -1.0, -1.0, -1.0};
};
