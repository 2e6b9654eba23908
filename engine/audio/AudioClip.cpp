#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/scene_io/AssetCatalogue.h"
#include "engine/scene_io/AssetChecks.h"

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples, int channels,
                                                  int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(name);
    clip->channels_ = std::clamp(channels, 1, 2);
    clip->frequency_ = std::max(frequency, 1);
    clip->samples_ = std::move(samples);
    clip->samples_.resize(clip->samples_.size() - clip->samples_.size() % clip->channels_);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Silence(std::string name, double seconds, int frequency) {
    const size_t frames = static_cast<size_t>(std::max(0.0, seconds) * frequency + 0.5);
    return FromSamples(std::move(name), std::vector<float>(frames, 0.0f), 1, frequency);
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        if (error) *error = why;
        return nullptr;
    };
    SDL_AudioSpec wav;
    Uint8* raw = nullptr;
    Uint32 rawLength = 0;
    if (!SDL_LoadWAV(path.c_str(), &wav, &raw, &rawLength)) return fail(SDL_GetError());

    // Keep mono as mono (half the memory); anything wider than stereo is folded into stereo.
    const int channels = wav.channels == 1 ? 1 : 2;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS, static_cast<Uint8>(channels),
                          wav.freq) < 0) {
        SDL_FreeWAV(raw);
        return fail(SDL_GetError());
    }
    std::vector<Uint8> work(static_cast<size_t>(rawLength) * std::max(cvt.len_mult, 1));
    std::memcpy(work.data(), raw, rawLength);
    SDL_FreeWAV(raw);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(rawLength);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return fail(SDL_GetError());
    const int bytes = cvt.needed ? cvt.len_cvt : cvt.len;

    std::vector<float> samples(static_cast<size_t>(bytes) / sizeof(float));
    std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    std::string name = path;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
    return FromSamples(std::move(name), std::move(samples), channels, wav.freq);
}

float AudioClip::SampleAt(double seconds, int channel, bool wrap) const {
    const int frames = sampleFrames();
    if (frames == 0 || seconds < 0) return 0.0f;
    const double at = seconds * frequency_;
    const int i = static_cast<int>(at);
    if (i >= frames) return 0.0f;
    const int c = channels_ == 1 ? 0 : std::clamp(channel, 0, 1);
    const float a = samples_[static_cast<size_t>(i) * channels_ + c];
    const int next = i + 1 < frames ? i + 1 : (wrap ? 0 : -1);
    const float b = next >= 0 ? samples_[static_cast<size_t>(next) * channels_ + c] : 0.0f;
    const float f = static_cast<float>(at - i);
    return a + (b - a) * f;
}

void RegisterAudioAssets(AssetCatalogue& catalogue) {
    catalogue.AddFileKind<AudioClip>("sound", "sounds", {".wav"}, [](const std::string& path) {
        std::string why;
        auto clip = AudioClip::LoadWav(path, &why);
        if (!clip) Debug::LogWarning(path + ": cannot read this sound (" + why + "); it stays silent");
        return clip;
    });
    AddAssetFileCheck("sound", "sounds", ".wav", [](const std::string& path) {
        std::string why;
        return AudioClip::LoadWav(path, &why) ? std::string() : "cannot be read as a sound (" + why + ")";
    });
}
