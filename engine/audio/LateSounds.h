// LateSounds: sounds that arrive after the game has started. A browser shows the menu first and
// fetches the sounds (most of the download) behind it; until a sound's file is in place, scenes
// that name it get an awaited clip (AudioClip::Awaited) of the listed length, which plays in
// silence, exactly timed, and is filled in where it is once the file comes.
//
// The listing names every sound that will come, with its shape, as JSON:
//   {"sounds": [{"name": "music", "frames": 264600, "channels": 1, "frequency": 22050}, ...]}
// A sound whose file is already in content/sounds/ is read as usual. Sounds not listed are
// unknown, as without the listing.
#pragma once

#include <map>
#include <memory>
#include <string>

class AssetCatalogue;
class AudioClip;

class LateSounds {
public:
    struct Shape {
        int frames = 0, channels = 1, frequency = 22050;
    };

    // Reads the listing and teaches `catalogue` the "sound" kind with it (replacing the plain
    // one, and kept alive by it). Null, with the file and the fault in `error`, when the listing
    // cannot be read; the catalogue is then left as it was.
    static std::shared_ptr<LateSounds> Register(AssetCatalogue& catalogue, const std::string& listing,
                                                std::string* error);

    // Reads every awaited sound whose file is now in content/sounds/ into its clip; the number
    // that arrived. A file that cannot be read is named in a warning and stays silent.
    int Arrive();
    // Listed sounds asked for and still waiting for their file.
    int waiting() const { return static_cast<int>(awaited_.size()); }

private:
    std::shared_ptr<AudioClip> Find(const std::string& name);
    std::string FileOf(const std::string& name) const;

    AssetCatalogue* catalogue_ = nullptr;
    std::map<std::string, Shape> listed_;
    std::map<std::string, std::shared_ptr<AudioClip>> awaited_;
};
