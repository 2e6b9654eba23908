// What scene files may say about the audio and haptics managers.
//
//   "winSfx": {"clip": "win"}     a Sound: its clip (a "sound" asset); scene files leave out
//                                 "simultaneousPlayCount", which then starts at 0
#include "engine/scene_io/ComponentRegistry.h"
#include "game/GameRegistration.h"
#include "game/audio/AudioManager.h"
#include "game/audio/HapticManager.h"
#include "game/audio/Sound.h"

// Converts a Sound to and from its JSON object. Reading is all or nothing: one bad value or
// unknown key leaves the caller's Sound as it was.
template <> struct FieldTraits<Sound> {
    static bool Read(const Json& j, Sound& out, ReadContext& ctx) {
        if (!j.is_object()) return field_detail::ReportBadValue(ctx, "a sound {\"clip\": name}", j), false;
        // Starts from the current value, so a key the object leaves out keeps what the Sound
        // already held; an empty object changes nothing.
        Sound s = out;
        bool ok = true;
        for (auto& [key, value] : j.items()) {
            ReadContext::Step step(ctx, key);
            // The read stands before "&& ok" so that it still runs after an earlier failure, and
            // one pass goes through every key.
            if (key == "clip") ok = FieldTraits<AssetRef<AudioClip>>::Read(value, s.clip, ctx) && ok;
            else if (key == "simultaneousPlayCount") ok = FieldTraits<int>::Read(value, s.simultaneousPlayCount, ctx) && ok;
            else {
                // An unknown key fails the whole read, so a misspelt "clp" is reported instead of
                // leaving the sound silent.
                ctx.Report("a sound has \"clip\" and \"simultaneousPlayCount\", not \"" + key + "\"");
                ok = false;
            }
        }
        if (ok) out = s;
        return ok;
    }
    static Json Write(const Sound& s, WriteContext& ctx) {
        Json j = Json::object();
        j["clip"] = FieldTraits<AssetRef<AudioClip>>::Write(s.clip, ctx);
        j["simultaneousPlayCount"] = s.simultaneousPlayCount;
        return j;
    }
};

// The strings are the names scene files use, so a C++ member can be renamed freely while its
// string stays. The sound switch is not a field here, because Awake reads it from the preferences.
void RegisterGameAudioComponents(ComponentRegistry& r) {
    r.Add<AudioManager>("AudioManager")
        .Field("maxSimultaneousSounds", &AudioManager::maxSimultaneousSounds)
        .Field("winSfx", &AudioManager::winSfx)
        .Field("gateSfx", &AudioManager::gateSfx)
        .Field("puffSfx", &AudioManager::puffSfx)
        .Field("burstSfx", &AudioManager::burstSfx)
        .Field("bonusSfx", &AudioManager::bonusSfx)
        .Field("itemSfx", &AudioManager::itemSfx)
        .Field("bgMusic", &AudioManager::bgMusic)
        .Field("sfxAudioSrc", &AudioManager::sfxAudioSrc)
        .Field("bgAudioSrc", &AudioManager::bgAudioSrc)
        .Method("SwitchAudioStatus", &AudioManager::SwitchAudioStatus)
        .Method("PlayWin", &AudioManager::PlayWin);

    // A scene's "isHapticOn" holds only until Start, where the live manager overwrites it with the
    // stored switch.
    r.Add<HapticManager>("HapticManager")
        .Field("isHapticOn", &HapticManager::isHapticOn)
        .Field("isContinousHapticOn", &HapticManager::isContinousHapticOn)
        .Method("SwitchHapticStatus", &HapticManager::SwitchHapticStatus)
        .Method("PlayWeakHaptic", &HapticManager::PlayWeakHaptic)
        .Method("PlayMidHaptic", &HapticManager::PlayMidHaptic)
        .Method("PlayHeavyHaptic", &HapticManager::PlayHeavyHaptic)
        .Method("PlayNativeHaptic", &HapticManager::PlayNativeHaptic)
        .Method("SwitchContinousVacuumHaptic", &HapticManager::SwitchContinousVacuumHaptic);
}
