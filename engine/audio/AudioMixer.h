// AudioMixer: the engine system that moves every playing AudioSource on, once a frame (its own
// slot, after drawing, by the frame's real delta), and sends what they play to the sound card.
//
// Two outputs:
//   Silent  the default, and what headless runs and tests use: voices advance and end exactly as
//           they would with a sound card, nothing is mixed.
//   Device  a window run asks for the sound card with InstallAudioSystem(AudioOutput::Device).
//           When there is none (these machines have no sound card) it logs one warning and plays
//           muted; the game never stops for it. Mixed audio is queued to SDL each frame, a few
//           frames ahead, so the audio thread never touches game state.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

class AudioSource;

enum class AudioOutput { Silent, Device };

class AudioMixer : public EngineSystem {
public:
    static constexpr int kChannels = 2;  // output is always stereo

    ~AudioMixer() override;

    // The engine's mixer, installed silent at start-up.
    static AudioMixer& Get();

    // Opens the sound card; false (and muted from then on) when there is none.
    bool OpenDevice();
    void CloseDevice();
    bool hasDevice() const { return device_ != 0; }
    int outputFrequency() const { return frequency_; }
    float masterVolume = 1.0f;

    // A source calls this when it starts playing; the mixer lets go of it once it is silent.
    void Track(AudioSource* source);
    size_t trackedSources() const { return sources_.size(); }

    // Adds `frames` stereo frames of everything playing into `out` (2 floats a frame, clamped to
    // -1..1) and moves the sources on by frames / outputFrequency() seconds. The device path; tests
    // call it to hear what would be played.
    void Mix(float* out, int frames);
    // Moves every source on by `seconds` without producing sound (the silent output).
    void Advance(double seconds);

    SystemSlot slot() const override { return SystemSlot::Audio; }
    void OnAudio() override;
    // A clean engine: no sources, no sound card, silent until asked again.
    void OnEngineReset() override;

private:
    void Prune();
    void FeedDevice(double seconds);

    std::vector<Ref<AudioSource>> sources_;
    uint32_t device_ = 0;
    bool ownsSubsystem_ = false;
    bool triedDevice_ = false;
    int frequency_ = 44100;
    double pendingFrames_ = 0;
    std::vector<float> buffer_;
};

// Installs the mixer (idempotent; start-up installs it silent). Device: also opens the sound card
// (see above).
void InstallAudioSystem(AudioOutput output = AudioOutput::Silent);
