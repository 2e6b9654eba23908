/*
 * Holds what a source is playing as voices, one main and a list of one-shots, each a shared clip
 * with its own position in seconds. Play and PlayOneShot add a voice, then hand the source to the
 * mixer, which moves it on through Advance or Render. Both finish with DropFinished, which removes
 * the voices that have run out.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"

namespace {
// Volumes in the trace to four places: 1/3 reads 0.3333, not 0.3333333432674408.
double TraceVolume(float v) { return std::round(static_cast<double>(v) * 10000.0) / 10000.0; }
}  // namespace

void AudioSource::Play() {
    AudioClip* c = clip.get();
    if (!c || !isActiveAndEnabled()) return;
    // The voice shares ownership of the clip, so assigning another clip to the field leaves this
    // sound intact.
    playback_.main = Voice{c->shared_from_this(), 0.0, 1.0f};
    Trace::Emit(EngineEvents::kSound, {{"clip", c->name()}, {"volume", TraceVolume(volume)}, {"source", gameObject()->name}});
    AudioMixer::Get().Track(this);
}

void AudioSource::PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale) {
    PlayOneShot(oneShot.get(), volumeScale);
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
    if (!oneShot || !isActiveAndEnabled()) return;
    playback_.oneShots.push_back(Voice{oneShot->shared_from_this(), 0.0, volumeScale});
    Trace::Emit(EngineEvents::kSound, {{"clip", oneShot->name()},
                          {"volume", TraceVolume(volume * volumeScale)},
                          {"source", gameObject()->name},
                          {"oneShot", true}});
    AudioMixer::Get().Track(this);
}

void AudioSource::Stop() {
    // Both values are read before the voices are cleared. With only one-shots sounding, the event
    // goes out with an empty clip name.
    const bool was = isPlaying();
    const std::string name = playback_.main ? playback_.main->clip->name() : std::string();
    playback_.main.reset();
    playback_.oneShots.clear();
    if (was) Trace::Emit(EngineEvents::kSoundStop, {{"clip", name}, {"source", gameObject()->name}});
}

bool AudioSource::isPlaying() const { return playback_.main || !playback_.oneShots.empty(); }

double AudioSource::time() const { return playback_.main ? playback_.main->position : 0.0; }

int AudioSource::playingOneShots() const { return static_cast<int>(playback_.oneShots.size()); }

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Advance(double seconds) {
    if (auto& m = playback_.main) {
        m->position += seconds;
        const double len = m->clip->length();
        // In a 2 s clip, 1.9 s plus 0.25 s wraps to 0.15 s. A zero length would give NaN here,
        // hence the test.
        if (loop && len > 0) m->position = std::fmod(m->position, len);
    }
    for (Voice& v : playback_.oneShots) v.position += seconds;
    DropFinished();
}

void AudioSource::Render(float* out, int frames, int frequency) {
    const double step = 1.0 / frequency;
    const float vol = std::clamp(volume, 0.0f, 1.0f);
    auto render = [&](Voice& v, bool loops) {
        const AudioClip& c = *v.clip;
        const double len = c.length();
        const float gain = vol * v.volumeScale;
        double t = v.position;
        for (int i = 0; i < frames; ++i) {
            if (t >= len) {
                if (!loops || len <= 0) {
                    // If 100 frames are asked for and the end is met at i = 10, this adds the
                    // other 90 steps, so the position comes out as Advance would leave it.
                    t += step * (frames - i);  // past its end: it only has to be seen to finish
                    break;
                }
                t -= len;
            }
            out[2 * i] += gain * c.SampleAt(t, 0, loops);
            out[2 * i + 1] += gain * c.SampleAt(t, 1, loops);
            t += step;
        }
        v.position = t;
    };
    if (playback_.main) render(*playback_.main, loop);
    for (Voice& v : playback_.oneShots) render(v, false);
    DropFinished();
}

void AudioSource::DropFinished() {
    auto done = [](const Voice& v) { return v.position >= v.clip->length(); };
    // loop is read now, not when Play began, so clearing it lets the current pass run out.
    if (playback_.main && !loop && done(*playback_.main)) playback_.main.reset();
    // A looping clip without length has nowhere to wrap and would otherwise never end.
    if (playback_.main && loop && playback_.main->clip->length() <= 0) playback_.main.reset();
    std::erase_if(playback_.oneShots, done);
}
