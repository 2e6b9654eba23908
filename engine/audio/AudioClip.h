// AudioClip: a sound held in memory, as 32-bit float samples (one or two channels, interleaved)
// at the rate it was recorded. Scene files name clips as "sound" assets: content/sounds/<name>.wav.
//
// Clips are shared: the catalogue keeps one per name, and a voice that is playing holds its clip
// (shared_from_this), so dropping the catalogue's cache never pulls a sound out from under it.
#pragma once

#include <memory>
#include <string>
#include <vector>

class AssetCatalogue;

class AudioClip : public std::enable_shared_from_this<AudioClip> {
public:
    static constexpr const char* kAssetKind = "sound";

    // Reads a WAV file (PCM 8/16/24/32-bit, float, ADPCM: whatever SDL reads). Null, with the
    // reason in `error`, when it cannot be read. Plain 8/16-bit and float files are read here,
    // without loading SDL; the rest through SDL.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& path, std::string* error = nullptr);
    // A clip made in code (tests, tones): `samples` interleaved, `channels` 1 or 2.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples, int channels,
                                                  int frequency);
    // `seconds` of silence (tests that only care about timing).
    static std::shared_ptr<AudioClip> Silence(std::string name, double seconds, int frequency = 22050);
    // A clip whose samples are still on their way (a browser fetches the sounds after the menu is
    // up): it has its name and length already and plays in silence, exactly timed, until Arrive
    // gives it its samples; a voice playing it is then heard from where it has got to.
    static std::shared_ptr<AudioClip> Awaited(std::string name, int sampleFrames, int channels, int frequency);
    bool awaited() const { return awaited_; }
    // The samples (and shape) of `loaded`, the clip read from this clip's file.
    void Arrive(const AudioClip& loaded);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }  // samples per second, per channel
    int sampleFrames() const { return frames_; }
    // Length in seconds.
    float length() const { return frequency_ > 0 ? static_cast<float>(sampleFrames()) / frequency_ : 0.0f; }
    const std::vector<float>& samples() const { return samples_; }

    // The value of channel `channel` at `seconds` into the clip, linearly interpolated; 0 outside.
    // A mono clip answers the same for both channels. `wrap`: the last sample leads into the
    // first (a looping clip), not into silence.
    float SampleAt(double seconds, int channel, bool wrap = false) const;

private:
    std::string name_;
    std::vector<float> samples_;
    int channels_ = 1;
    int frequency_ = 22050;
    int frames_ = 0;
    bool awaited_ = false;
};

// Teaches the catalogue the "sound" kind: content/sounds/<name>.wav. A file that cannot be read
// gives one warning naming it, and the name then has no clip.
void RegisterAudioAssets(AssetCatalogue& catalogue);
