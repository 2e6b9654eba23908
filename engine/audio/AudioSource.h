// AudioSource: plays clips from a scene object. One clip at a time through Play (the music, a
// loop), and any number of one-shots over each other through PlayOneShot (effects).
//
// Playing runs on real time, not game time: a sound keeps sounding at time scale 0 (the game
// paused) and at time scale 3, as a player hears it. The mixer (AudioMixer.h) advances every
// playing source once a frame, at the drawing step, by the frame's real delta; a clip of L seconds
// started during frame k is heard in frames k .. k + L*60 - 1, and isPlaying() turns false at the
// end of the last of them. Headless runs do the same with no sound card, so the timing is the same.
//
// Every play request goes to the trace as a `sound` event {clip, volume, source[, oneShot]}, and
// stopping a source that was playing as `sound_stop` {clip, source}.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/scene_io/AssetCatalogue.h"

class AudioSource : public ComponentBase<AudioSource> {
public:
    AssetRef<AudioClip> clip;  // what Play plays; changing it affects the next Play only
    float volume = 1.0f;       // 0..1, applies to the clip and to one-shots, also while they sound
    bool loop = false;         // Play repeats the clip until Stop
    bool playOnAwake = true;   // Play whenever the source becomes live (object active, enabled)

    // Plays `clip` from its beginning (restarting it if it was playing). Nothing happens without a
    // clip, or while the source is not live.
    void Play();
    // Stops the clip and every one-shot of this source.
    void Stop();
    // The clip or any one-shot is still sounding.
    bool isPlaying() const;
    // Plays a clip once on top of whatever this source plays, at volume × volumeScale. It never
    // loops and is never cut short, except by Stop.
    void PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale = 1.0f);
    void PlayOneShot(AudioClip* oneShot, float volumeScale = 1.0f);

    // Seconds into the clip that Play started (0 when it is not playing).
    double time() const;
    // One-shots still sounding.
    int playingOneShots() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioMixer;
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        double position = 0;  // s
        float volumeScale = 1.0f;
    };
    // What is sounding now. A copied source (template copy) starts silent.
    struct Playback {
        std::optional<Voice> main;
        std::vector<Voice> oneShots;
        Playback() = default;
        Playback(const Playback&) {}
        Playback& operator=(const Playback&) {
            main.reset();
            oneShots.clear();
            return *this;
        }
    };

    // The mixer's side: move every voice on by `seconds`; with `out`, also add what they play
    // into `frames` interleaved stereo frames at `frequency`.
    void Advance(double seconds);
    void Render(float* out, int frames, int frequency);
    void DropFinished();

    Playback playback_;
};
