#include "game/audio/AudioManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"

namespace {
constexpr const char* kAudioStatusKey = "AUDIO_STATUS";
}  // namespace

void AudioManager::Awake() {
    if (!ClaimSharedInstance()) return;
    DontDestroyOnLoad(gameObject());
    ReadSavedStatus();
}

void AudioManager::Start() {
    // A copy that gave way to the live manager leaves the music alone.
    if (!IsSharedInstance()) return;
    UpdateBgMusic();
}

void AudioManager::SwitchAudioStatus() {
    isAudioOn = !isAudioOn;
    Preferences::SetInt(kAudioStatusKey, isAudioOn ? 1 : 0);
    UpdateBgMusic();
}

void AudioManager::PlayWin() {
    if (winSfx.clip) StartCoroutine("CRPlaySound", CRPlaySound(winSfx, true, 1.0f));
    else Debug::Log("INSERT WIN SFX!");
}

void AudioManager::PlayEffect(GameSfx which, float volume) {
    Sound* sounds[] = {&gateSfx, &puffSfx, &burstSfx, &bonusSfx, &itemSfx};
    const int i = static_cast<int>(which);
    Sound& sound = *sounds[i];
    if (!sound.clip || !isAudioOn) return;
    const double now = Time::time();
    if (lastEffectStart[i] >= 0.0 && now >= lastEffectStart[i] && now - lastEffectStart[i] < kEffectGap) return;
    lastEffectStart[i] = now;
    StartCoroutine("CRPlaySound", CRPlaySound(sound, true, volume));
}

void AudioManager::ReadSavedStatus() { isAudioOn = Preferences::GetInt(kAudioStatusKey, 1) == 1; }

void AudioManager::UpdateBgMusic() {
    if (!isAudioOn) {
        if (bgAudioSrc) bgAudioSrc->Stop();
        return;
    }
    if (!bgMusic) {
        Debug::Log("INSERT BG MUSIC!");
        return;
    }
    if (!bgAudioSrc) return;
    // Play starts from the top, so switching the sound back on restarts the music.
    bgAudioSrc->clip = bgMusic;
    bgAudioSrc->Play();
}

Routine AudioManager::CRPlaySound(Sound& sound, bool autoScaleVolume, float maxVolumeScale) {
    if (!isAudioOn) co_return;
    if (sound.simultaneousPlayCount >= maxSimultaneousSounds) co_return;

    sound.simultaneousPlayCount += 1;
    // Released when the wait is over, and also when the routine is cut off (the manager's object
    // deactivated): a play that never finished must not hold its place for the rest of the run.
    struct Release {
        Sound& s;
        ~Release() { s.simultaneousPlayCount -= 1; }
    } release{sound};
    float volumeScale = maxVolumeScale;
    if (autoScaleVolume && sound.simultaneousPlayCount > 0) volumeScale /= sound.simultaneousPlayCount;
    AudioClip* clip = sound.clip.get();
    if (sfxAudioSrc) sfxAudioSrc->PlayOneShot(clip, volumeScale);

    co_await WaitForSeconds(0.7f * (clip ? clip->length() : 0.0f));
}
