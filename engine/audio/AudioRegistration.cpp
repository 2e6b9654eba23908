// What scene files may say about audio: the AudioSource component and "sound" assets.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene_io/ComponentRegistry.h"

void RegisterAudioComponents(ComponentRegistry& r) {
    // Scene files name clips, so the catalogue has to know the kind before any file is read.
    if (!AssetCatalogue::Default().HasKind(AudioClip::kAssetKind)) RegisterAudioAssets(AssetCatalogue::Default());
    r.Add<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
}
