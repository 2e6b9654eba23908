/*
 * Turns sound files into interleaved float samples and reads single values back out of them.
 * Loading tries a small built-in WAV parser first and hands whatever that declines to SDL; both
 * routes end in FromSamples, which settles the channel count, rate and frame count. An awaited
 * clip goes through the same builder with no samples, then has its frame count set by hand, so
 * until Arrive the count and the sample buffer disagree and sampling must check for that.
 * Registration at the end ties loading to the asset catalogue and to the file checks.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/scene_io/AssetCatalogue.h"
#include "engine/scene_io/AssetChecks.h"
#include "engine/scene_io/JsonLimits.h"

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples, int channels,
                                                  int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(name);
    // Clamped before the trimming below, which divides by it; a count of 0 becomes 1.
    clip->channels_ = std::clamp(channels, 1, 2);
    clip->frequency_ = std::max(frequency, 1);
    clip->samples_ = std::move(samples);
    // Drops a trailing partial frame so that every frame has a value for each channel: 5 values in
    // stereo become 4, which is 2 frames.
    clip->samples_.resize(clip->samples_.size() - clip->samples_.size() % clip->channels_);
    clip->frames_ = static_cast<int>(clip->samples_.size()) / clip->channels_;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Awaited(std::string name, int sampleFrames, int channels, int frequency) {
    auto clip = FromSamples(std::move(name), {}, channels, frequency);
    // FromSamples counted 0 frames from the empty buffer; the promised count replaces that, so
    // length() already answers.
    clip->frames_ = std::max(sampleFrames, 0);
    clip->awaited_ = true;
    return clip;
}

// Takes over everything but the name, so holders of this clip keep their pointer and see the
// samples appear in it.
void AudioClip::Arrive(const AudioClip& loaded) {
    samples_ = loaded.samples_;
    channels_ = loaded.channels_;
    frequency_ = loaded.frequency_;
    frames_ = loaded.frames_;
    awaited_ = false;
}

std::shared_ptr<AudioClip> AudioClip::Silence(std::string name, double seconds, int frequency) {
    // Adding 0.5 rounds to the nearest frame: 0.5 s at 22050 gives 11025. Negative lengths give an
    // empty clip.
    const size_t frames = static_cast<size_t>(std::max(0.0, seconds) * frequency + 0.5);
    return FromSamples(std::move(name), std::vector<float>(frames, 0.0f), 1, frequency);
}

namespace {
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

std::string ClipName(const std::string& path) {
    std::string name = path;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
    return name;
}

// The plain WAV files the game ships (8 or 16-bit PCM, 32-bit float; mono or stereo; chunks
// exactly as long as the file), read without SDL so a headless run never loads it. The samples
// are SDL's to the bit (these conversions are exact in floats). Anything else, odd or damaged,
// is SDL's to read or to refuse: null here.
std::shared_ptr<AudioClip> ReadPlainWav(const std::string& path) {
    const FileRead read = ReadWholeFile(path, kMaxContentFileBytes);
    if (!read) return nullptr;
    const std::vector<uint8_t>& file = read.bytes;
    // The size test comes first because the others read the first 12 bytes. The RIFF size leaves
    // out its own 8-byte header, so a 1044-byte file must say 1036.
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0 ||
        U32(file.data() + 4) != file.size() - 8)
        return nullptr;
    const unsigned char* fmt = nullptr;
    size_t at = 12;
    while (at + 8 <= file.size()) {
        const unsigned char* chunk = file.data() + at;
        const uint32_t size = U32(chunk + 4);
        // The loop condition keeps this subtraction from wrapping, and the test keeps every later
        // read of the chunk inside the file.
        if (size > file.size() - at - 8) return nullptr;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (fmt || size < 16) return nullptr;
            fmt = chunk + 8;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!fmt) return nullptr;
            const unsigned tag = U16(fmt), channels = U16(fmt + 2), blockAlign = U16(fmt + 12), bits = U16(fmt + 14);
            const uint32_t frequency = U32(fmt + 4);
            const bool pcm = tag == 1 && (bits == 8 || bits == 16);
            const bool floats = tag == 3 && bits == 32;
            // The format test must stay ahead of the modulo: it guarantees a nonzero block size by
            // the time `size` is divided. 16-bit stereo needs 2 * 16 / 8 = 4 bytes a block.
            if (!(pcm || floats) || (channels != 1 && channels != 2) || frequency == 0 || frequency > INT32_MAX ||
                blockAlign != channels * bits / 8 || size == 0 || size % blockAlign != 0)
                return nullptr;
            const unsigned char* data = chunk + 8;
            std::vector<float> samples(size / (bits / 8));
            for (size_t i = 0; i < samples.size(); ++i) {
                // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -1 and 128
                // becomes 0; 16-bit ones are signed.
                if (bits == 8) samples[i] = static_cast<float>(data[i]) * (1.0f / 128.0f) - 1.0f;
                else if (bits == 16) samples[i] = static_cast<float>(static_cast<int16_t>(U16(data + 2 * i))) * (1.0f / 32768.0f);
                else std::memcpy(&samples[i], data + 4 * i, 4);
            }
            return AudioClip::FromSamples(ClipName(path), std::move(samples), static_cast<int>(channels),
                                          static_cast<int>(frequency));
        }
        // RIFF chunks start on even offsets, so an odd-sized one is followed by a pad byte its
        // size does not count.
        at += 8 + size + (size & 1);
    }
    return nullptr;
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        if (error) *error = why;
        return nullptr;
    };
    if (auto clip = ReadPlainWav(path)) return clip;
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
    // SDL converts in place, so the buffer must hold the largest intermediate stage, `len_mult`
    // times the input.
    std::vector<Uint8> work(static_cast<size_t>(rawLength) * std::max(cvt.len_mult, 1));
    std::memcpy(work.data(), raw, rawLength);
    SDL_FreeWAV(raw);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(rawLength);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return fail(SDL_GetError());
    // Only a conversion that ran sets `len_cvt`; otherwise the data already was in the wanted
    // format and keeps its length.
    const int bytes = cvt.needed ? cvt.len_cvt : cvt.len;

    std::vector<float> samples(static_cast<size_t>(bytes) / sizeof(float));
    std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    return FromSamples(ClipName(path), std::move(samples), channels, wav.freq);
}

float AudioClip::SampleAt(double seconds, int channel, bool wrap) const {
    const int frames = sampleFrames();
    // An awaited clip has a frame count but no samples, so it must leave here before anything is
    // indexed.
    if (frames == 0 || seconds < 0 || awaited_) return 0.0f;
    const double at = seconds * frequency_;
    const int i = static_cast<int>(at);
    if (i >= frames) return 0.0f;
    const int c = channels_ == 1 ? 0 : std::clamp(channel, 0, 1);
    const float a = samples_[static_cast<size_t>(i) * channels_ + c];
    // -1 stands for silence after the last frame, so a clip that does not wrap fades to 0 across
    // its final frame.
    const int next = i + 1 < frames ? i + 1 : (wrap ? 0 : -1);
    const float b = next >= 0 ? samples_[static_cast<size_t>(next) * channels_ + c] : 0.0f;
    // At 4 frames a second, 0.625 s is position 2.5: frame 2, blended halfway towards frame 3.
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
    // The check does a full load and discards the clip, so it accepts exactly the files the loader
    // above accepts, but returns the reason instead of logging it.
    AddAssetFileCheck("sound", "sounds", ".wav", [](const std::string& path) {
        std::string why;
        return AudioClip::LoadWav(path, &why) ? std::string() : "cannot be read as a sound (" + why + ")";
    });
}
