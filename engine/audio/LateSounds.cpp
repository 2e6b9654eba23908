/*
 * Turns a JSON listing into a "sound" asset kind whose clips can be handed out before their files
 * exist. Register checks the listing and gives the catalogue two closures, one answering whether a
 * name is known and one fetching its clip through Find. Find reads a file that is present and
 * otherwise makes a silent clip of the listed shape, remembering it in awaited_. Arrive later goes
 * through that map and fills those same clips in place, so it has to be called again as files come
 * in.
 */
#include "engine/audio/LateSounds.h"

#include <nlohmann/json.hpp>

#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/scene_io/AssetCatalogue.h"
#include "engine/scene_io/JsonLimits.h"

namespace {
constexpr int kMaxChannels = 2;
constexpr int kMaxFrequency = 384000;
}  // namespace

std::shared_ptr<LateSounds> LateSounds::Register(AssetCatalogue& catalogue, const std::string& listing,
                                                 std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<LateSounds> {
        if (error) *error = listing + ": " + why;
        return nullptr;
    };
    const FileRead read = ReadWholeFile(listing, kMaxContentFileBytes);
    if (!read) return fail("cannot be read");
    // The final false turns parse exceptions off, so malformed text comes back as a discarded
    // value.
    const nlohmann::json doc = nlohmann::json::parse(read.bytes.begin(), read.bytes.end(), nullptr, false);
    if (doc.is_discarded()) return fail("not JSON");
    if (!doc.is_object() || !doc.contains("sounds") || !doc["sounds"].is_array())
        return fail("expected {\"sounds\": [...]}");
    auto sounds = std::shared_ptr<LateSounds>(new LateSounds());
    sounds->catalogue_ = &catalogue;
    int index = 0;
    for (const nlohmann::json& s : doc["sounds"]) {
        const std::string at = "sounds[" + std::to_string(index++) + "]: ";
        // The range is checked on the wide value before narrowing, so 3000000000 frames is refused
        // instead of wrapping. A number written as 2.0 is refused too, since it is not stored as
        // an integer.
        auto number = [&](const char* key, int lo, int hi, int& out) {
            if (!s.contains(key) || !s[key].is_number_integer()) return false;
            const long long v = s[key].get<long long>();
            if (v < lo || v > hi) return false;
            out = static_cast<int>(v);
            return true;
        };
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) return fail(at + "a sound needs a \"name\"");
        const std::string name = s["name"].get<std::string>();
        if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
            return fail(at + "'" + name + "' is not a sound's name");
        Shape shape;
        if (!number("frames", 0, INT32_MAX, shape.frames)) return fail(at + "\"frames\" must be a count of samples");
        if (!number("channels", 1, kMaxChannels, shape.channels)) return fail(at + "\"channels\" must be 1 or 2");
        if (!number("frequency", 1, kMaxFrequency, shape.frequency))
            return fail(at + "\"frequency\" must be 1.." + std::to_string(kMaxFrequency));
        // A name listed twice keeps the shape of its last entry.
        sounds->listed_[name] = shape;
    }
    // The kind keeps the list alive: a scene can ask for a sound as long as the catalogue knows it.
    catalogue.AddKind<AudioClip>(
        AudioClip::kAssetKind,
        [sounds](const std::string& name) { return sounds->listed_.count(name) != 0 || !sounds->FileOf(name).empty(); },
        [sounds](const std::string& name) { return sounds->Find(name); });
    return sounds;
}

std::string LateSounds::FileOf(const std::string& name) const {
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return {};
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::path(catalogue_->contentDir()) / "sounds" / (name + ".wav");
    // The error_code overload makes a failed lookup count as no file rather than throw.
    return std::filesystem::is_regular_file(p, ec) ? p.string() : std::string();
}

std::shared_ptr<AudioClip> LateSounds::Find(const std::string& name) {
    // An awaited clip wins even when its file is already on disk, so requests share one clip until
    // Arrive fills it.
    if (auto it = awaited_.find(name); it != awaited_.end()) return it->second;
    if (const std::string path = FileOf(name); !path.empty()) {
        std::string why;
        auto clip = AudioClip::LoadWav(path, &why);
        if (!clip) Debug::LogWarning(path + ": cannot read this sound (" + why + "); it stays silent");
        return clip;
    }
    auto listed = listed_.find(name);
    if (listed == listed_.end()) return nullptr;
    const Shape& s = listed->second;
    // The map and the caller share this clip, which is how Arrive reaches what a scene already
    // holds.
    return awaited_[name] = AudioClip::Awaited(name, s.frames, s.channels, s.frequency);
}

int LateSounds::Arrive() {
    int arrived = 0;
    for (auto it = awaited_.begin(); it != awaited_.end();) {
        const std::string path = FileOf(it->first);
        if (path.empty()) {
            ++it;
            continue;
        }
        std::string why;
        if (auto loaded = AudioClip::LoadWav(path, &why)) {
            it->second->Arrive(*loaded);
            ++arrived;
        } else {
            Debug::LogWarning(path + ": cannot read this sound (" + why + "); it stays silent");
        }
        // Unreadable files leave the map as well, so they are not tried again here. With one good,
        // one broken and one absent file, this returns 1 and waiting() drops from 3 to 1.
        it = awaited_.erase(it);
    }
    return arrived;
}
