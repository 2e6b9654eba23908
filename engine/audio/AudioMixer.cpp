#include "engine/audio/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {
// How far ahead of the sound card the queue is kept. Enough to ride out a slow frame or two; small
// enough that a sound still lands on the frame that asked for it, as far as a player can tell.
constexpr double kLeadSeconds = 0.06;
// More than this queued means frames run faster than the card plays (a stall just ended): the
// backlog is dropped rather than heard late.
constexpr double kMaxQueuedSeconds = 0.25;
constexpr int kBytesPerFrame = AudioMixer::kChannels * static_cast<int>(sizeof(float));
}  // namespace

AudioMixer& AudioMixer::Get() { return static_cast<AudioMixer&>(Engine::Get().Installed(SystemSlot::Audio)); }

void InstallAudioSystem(AudioOutput output) {
    AudioMixer& m = Engine::Get().Install<AudioMixer>();
    if (output == AudioOutput::Device) m.OpenDevice();
}

AudioMixer::~AudioMixer() { CloseDevice(); }

bool AudioMixer::OpenDevice() {
    if (device_) return true;
    if (triedDevice_) return false;  // one attempt, one warning
    triedDevice_ = true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
            Debug::LogDeviceWarning(std::string("audio: no sound device (") + SDL_GetError() + "); playing muted");
            return false;
        }
        ownsSubsystem_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 1024;
    want.callback = nullptr;  // pushed with SDL_QueueAudio from the main thread
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) {
        Debug::LogDeviceWarning(std::string("audio: cannot open the sound device (") + SDL_GetError() + "); playing muted");
        if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem_ = false;
        return false;
    }
    frequency_ = have.freq > 0 ? have.freq : want.freq;
    pendingFrames_ = 0;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioMixer::CloseDevice() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
}

void AudioMixer::Track(AudioSource* source) {
    for (auto& s : sources_)
        if (s.get() == source) return;
    sources_.emplace_back(source);
}

void AudioMixer::Prune() {
    std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s || !s->isPlaying(); });
}

void AudioMixer::Mix(float* out, int frames) {
    if (frames <= 0) return;
    // A source that stops another from its own callback cannot happen here (no game code runs
    // while mixing), so the list can be walked as it stands.
    for (auto& s : sources_)
        if (AudioSource* src = s.get()) src->Render(out, frames, frequency_);
    for (int i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i] * masterVolume, -1.0f, 1.0f);
    Prune();
}

void AudioMixer::Advance(double seconds) {
    for (auto& s : sources_)
        if (AudioSource* src = s.get()) src->Advance(seconds);
    Prune();
}

void AudioMixer::FeedDevice(double seconds) {
    pendingFrames_ += seconds * frequency_;
    const int frames = static_cast<int>(pendingFrames_);
    pendingFrames_ -= frames;

    const Uint32 queued = SDL_GetQueuedAudioSize(device_) / kBytesPerFrame;
    if (queued + frames > kMaxQueuedSeconds * frequency_) SDL_ClearQueuedAudio(device_);
    if (SDL_GetQueuedAudioSize(device_) == 0) {
        // Starting, or the card ran dry (a slow frame): build the lead again with silence.
        std::vector<float> lead(static_cast<size_t>(kLeadSeconds * frequency_) * kChannels, 0.0f);
        SDL_QueueAudio(device_, lead.data(), static_cast<Uint32>(lead.size() * sizeof(float)));
    }
    buffer_.assign(static_cast<size_t>(frames) * kChannels, 0.0f);
    Mix(buffer_.data(), frames);
    if (frames > 0) SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float)));
}

void AudioMixer::OnEngineReset() {
    CloseDevice();
    sources_.clear();
    triedDevice_ = false;
    frequency_ = 44100;
    pendingFrames_ = 0;
    masterVolume = 1.0f;
}

void AudioMixer::OnAudio() {
    // Real time, not game time: the music does not stop when the game is paused.
    const double dt = Time::unscaledDeltaTime();
    if (device_) FeedDevice(dt);
    else Advance(dt);
}
