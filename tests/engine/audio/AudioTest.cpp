// Clips, sources and the mixer: reading WAV files, how long sounds play (real time), one-shots over
// each other, what the mixer hands the sound card, the trace, and playing muted without a card.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>


#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/scene_io/AssetCatalogue.h"
#include "tests/support/EngineTest.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// A mono clip whose samples all have the same value, so the mixed output can be worked out by
// hand. One second at 22050 Hz is 22050 samples.
std::shared_ptr<AudioClip> Constant(std::string name, float value, double seconds, int frequency = 22050) {
    return AudioClip::FromSamples(std::move(name), std::vector<float>(static_cast<size_t>(seconds * frequency), value), 1,
                                  frequency);
}

// A 16-bit PCM WAV file, interleaved samples as given.
void WriteWav16(const fs::path& path, const std::vector<int16_t>& samples, int channels, int frequency) {
    // The numbers are written as they lie in memory, which matches the little-endian WAV format
    // only on a little-endian machine.
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36, plus the samples. Six samples give 12 bytes of data and a size of
    // 48.
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    // Format 1 is uncompressed PCM.
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(frequency));
    // Bytes per second, followed by bytes per sample frame; both use 2 bytes for a 16-bit sample.
    u32(static_cast<uint32_t>(frequency * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(data);
    f.write(reinterpret_cast<const char*>(samples.data()), data);
}

class AudioTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // These go into the shared default catalogue, so TearDown has to take the kind out again
        // or the clips would reach into later tests.
        AssetCatalogue::Default().AddNamedKind<AudioClip>(
            "sound", {{"beep", Constant("beep", 0.5f, 1.0)}, {"blip", Constant("blip", 0.5f, 0.25)}});
        Listen();
    }
    void Listen() override {
        // Keeps only the start and stop events of sounds, so tests can check exact counts without
        // other trace events getting in.
        Trace::SetListener([this](const nlohmann::json& e) {
            const std::string ev = e["ev"];
            if (ev == "sound" || ev == "sound_stop") events.push_back(e);
        });
        Debug::SetListener([this](const std::string& level, const std::string& text) {
            if (level == "warning") warnings.push_back(text);
        });
    }
    void TearDown() override {
        EngineTest::TearDown();
        AssetCatalogue::Default().RemoveKind("sound");
    }
    // The clip is set after the component has been added to an active object, so play-on-awake
    // finds nothing to play and tests start silent. A test that later enables or copies the source
    // turns playOnAwake off first, because by then there is a clip.
    AudioSource* Source(const std::string& name, const std::string& clip = "beep") {
        AudioSource* s = GameObject::Create(name)->AddComponent<AudioSource>();
        s->clip = AssetRef<AudioClip>(clip);
        return s;
    }

    std::vector<nlohmann::json> events;
    std::vector<std::string> warnings;
    // Must stay declared before scratch, which is initialised from it.
    ScratchFolder scratchFolder;
    fs::path scratch = scratchFolder.dir();
};

// --- Clips --------------------------------------------------------------------------------------

TEST_F(AudioTest, TheGamesOwnSoundsLoadAsShortMonoClips) {
    struct Case {
        const char* name;
        float minLength, maxLength;
    };
    for (const Case& c : {Case{"music", 8.0f, 16.0f}, Case{"win", 1.2f, 1.8f}}) {
        SCOPED_TRACE(c.name);
        std::string why;
        auto clip = AudioClip::LoadWav(std::string(TIMBERYARD_SOURCE_DIR) + "/content/sounds/" + c.name + ".wav", &why);
        ASSERT_NE(clip, nullptr) << why;
        EXPECT_EQ(clip->name(), c.name);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->frequency(), 22050);
        EXPECT_GE(clip->length(), c.minLength);
        EXPECT_LE(clip->length(), c.maxLength);
        // The largest absolute sample catches a file that has the right length and rate but holds
        // next to nothing to hear.
        float peak = 0;
        for (float s : clip->samples()) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.3f) << "the file is all but silent";
        EXPECT_LE(peak, 1.0f);
    }
}

TEST_F(AudioTest, TheCatalogueFindsSoundsInTheContentFolderByName) {
    // A separate catalogue, so the content folder is searched without the made-up clips of the
    // default one.
    AssetCatalogue cat;
    cat.SetContentDir(std::string(TIMBERYARD_SOURCE_DIR) + "/content");
    RegisterAudioAssets(cat);
    EXPECT_TRUE(cat.Has("sound", "win"));
    EXPECT_FALSE(cat.Has("sound", "no such sound"));
    AudioClip* win = cat.Find<AudioClip>("sound", "win");
    ASSERT_NE(win, nullptr);
    // Equal pointers show that the second lookup returns the same clip instead of reading the file
    // again.
    EXPECT_EQ(win, cat.Find<AudioClip>("sound", "win")) << "made once, then shared";
}

TEST_F(AudioTest, A16BitStereoFileKeepsItsChannelsAndValues) {
    const fs::path path = scratch / "pair.wav";
    // Interleaved left and right, so six values make three frames: (16384, -16384), (8192, 0) and
    // (0, 32767). Divided by 32768, the first frame is 0.5 and -0.5.
    WriteWav16(path, {16384, -16384, 8192, 0, 0, 32767}, 2, 8000);
    auto clip = AudioClip::LoadWav(path.string());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_EQ(clip->sampleFrames(), 3);
    EXPECT_FLOAT_EQ(clip->length(), 3.0f / 8000);
    EXPECT_NEAR(clip->SampleAt(0, 0), 0.5f, 1e-4);
    EXPECT_NEAR(clip->SampleAt(0, 1), -0.5f, 1e-4);
    EXPECT_NEAR(clip->SampleAt(1.0 / 8000, 0), 0.25f, 1e-4);
    // Frame 1.5 on the left lies between 0.25 and 0, and linear interpolation gives 0.125.
    EXPECT_NEAR(clip->SampleAt(1.5 / 8000, 0), 0.125f, 1e-4) << "halfway between two samples";
}

// A WAV file: format `tag` (1 PCM, 3 float), `bits` per sample, the data chunk's bytes as given,
// and any chunks before and after it.
void WriteWav(const fs::path& path, uint16_t tag, uint16_t bits, uint16_t channels, const std::string& data,
              const std::string& before = {}, const std::string& after = {}) {
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // Bytes per sample frame: 16-bit stereo gives 2 * 16 / 8 = 4.
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    // The data chunk gets no padding byte, so data of odd length must come last. The 8-bit case
    // has three bytes and accordingly passes nothing after them.
    const std::string body = "WAVEfmt " + u32(16) + u16(tag) + u16(channels) + u32(8000) + u32(8000 * align) +
                             u16(align) + u16(bits) + before + "data" + u32(static_cast<uint32_t>(data.size())) + data +
                             after;
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read back.
    std::ofstream(path, std::ios::binary) << "RIFF" << u32(static_cast<uint32_t>(body.size())) << body;
}

TEST_F(AudioTest, EachSampleFormatReadsToTheSameFloatValues) {
    auto bytes = [](std::initializer_list<int> v) {
        std::string s;
        for (int b : v) s += static_cast<char>(b);
        return s;
    };
    // -1.5 lies outside the usual range on purpose: float samples must be loaded as they are,
    // without clipping.
    float f[2] = {0.25f, -1.5f};
    const std::string floats(reinterpret_cast<const char*>(f), sizeof f);
    // An odd-sized chunk before the samples is padded to an even length; a chunk after them
    // (a LIST of tags) is not sound.
    const std::string odd = "junk" + bytes({3, 0, 0, 0, 1, 2, 3, 0});
    const std::string list = "LIST" + bytes({4, 0, 0, 0}) + "INFO";
    struct Case {
        const char* name;
        uint16_t tag, bits, channels;
        std::string data, before, after;
        std::vector<float> want;
    };
    // 8-bit samples are unsigned around 128, so 0 gives -1 and 255 gives 127/128. The wider PCM
    // formats are signed with the low byte first: 0x8000 gives -1, and the 24-bit value 0x400000
    // over 0x800000 gives 0.5.
    const Case cases[] = {
        {"8-bit", 1, 8, 1, bytes({0, 128, 255}), "", "", {-1.0f, 0.0f, 127.0f / 128}},
        {"16-bit stereo", 1, 16, 2, bytes({0, 0x80, 0xFF, 0x7F}), "", "", {-1.0f, 32767.0f / 32768}},
        {"float", 3, 32, 1, floats, "", "", {0.25f, -1.5f}},
        {"24-bit (SDL's reader)", 1, 24, 1, bytes({0, 0, 0x40, 0, 0, 0xC0}), "", "", {0.5f, -0.5f}},
        {"chunks around the samples", 1, 16, 1, bytes({0, 0x40}), odd, list, {0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = scratch / "format.wav";
        WriteWav(path, c.tag, c.bits, c.channels, c.data, c.before, c.after);
        std::string why;
        auto clip = AudioClip::LoadWav(path.string(), &why);
        ASSERT_NE(clip, nullptr) << why;
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), 8000);
        // Checked before indexing, and it also fails if bytes of a neighbouring chunk were taken
        // for samples.
        ASSERT_EQ(clip->samples().size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i) EXPECT_NEAR(clip->samples()[i], c.want[i], 1e-6) << "sample " << i;
    }
}

TEST_F(AudioTest, AnUnreadableSoundFileWarnsOnceByNameAndStaysSilent) {
    fs::create_directories(scratch / "sounds");
    // Begins with the right four letters, so the loader has to look further than the file's first
    // tag to refuse it.
    std::ofstream(scratch / "sounds" / "broken.wav") << "RIFF but not really a wave file";
    std::string why;
    // A direct load reports through the returned null and the reason text. The single warning
    // counted below comes from the catalogue lookup.
    EXPECT_EQ(AudioClip::LoadWav((scratch / "sounds" / "broken.wav").string(), &why), nullptr);
    EXPECT_FALSE(why.empty());

    AssetCatalogue cat;
    cat.SetContentDir(scratch.string());
    RegisterAudioAssets(cat);
    EXPECT_EQ(cat.Find<AudioClip>("sound", "broken"), nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("broken.wav"), std::string::npos) << warnings[0];
}

// --- Playing ------------------------------------------------------------------------------------

TEST_F(AudioTest, AClipPlaysForItsLengthInRealTimeAtAnyTimeScale) {
    // Scale 0 would freeze a sound that followed game time, and scale 3 would end it after 20
    // frames.
    for (float scale : {1.0f, 0.0f, 3.0f}) {
        SCOPED_TRACE(scale);
        ResetEngine();
        Time::setTimeScale(scale);
        AudioSource* s = Source("Speaker");
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        Frames(59);
        EXPECT_TRUE(s->isPlaying()) << "a 1 s clip sounds for 60 frames";
        EXPECT_NEAR(s->time(), 59.0 / 60, 1e-3);
        Frames(1);
        EXPECT_FALSE(s->isPlaying());
        // A source that is not playing reports time zero, not the place where its clip ended.
        EXPECT_EQ(s->time(), 0.0);
    }
}

TEST_F(AudioTest, ALoopingClipGoesRoundUntilStoppedAndPlayStartsAgainFromTheTop) {
    AudioSource* s = Source("Music");
    s->loop = true;
    s->Play();
    // Two full rounds of the one-second clip and half of a third, hence a time of 0.5.
    Step(2.5);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5, 1e-3);
    // Play on a sounding source rewinds it instead of adding a second voice; layering is what
    // PlayOneShot does.
    s->Play();
    EXPECT_EQ(s->time(), 0.0);
    Step(0.25);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    Step(0.5);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, OneShotsSoundOverEachOtherEachToItsOwnEnd) {
    AudioSource* s = Source("Effects", "");
    s->PlayOneShot(AssetRef<AudioClip>("beep"));
    // The first beep runs from 0 to 1.0 s, the second from 0.5 to 1.5 s and the blip from 0.5 to
    // 0.75 s. The checks at 0.8, 1.05 and 1.55 s therefore find two, one and none.
    Step(0.5);
    s->PlayOneShot(AssetRef<AudioClip>("beep"), 0.5f);
    s->PlayOneShot(AssetRef<AudioClip>("blip"));
    EXPECT_EQ(s->playingOneShots(), 3);
    Step(0.3);  // the blip is over
    EXPECT_EQ(s->playingOneShots(), 2);
    Step(0.25);  // the first beep is over
    EXPECT_EQ(s->playingOneShots(), 1);
    EXPECT_TRUE(s->isPlaying());
    Step(0.5);
    EXPECT_FALSE(s->isPlaying());

    s->PlayOneShot(AssetRef<AudioClip>("beep"));
    s->PlayOneShot(AssetRef<AudioClip>("beep"));
    s->Stop();
    EXPECT_EQ(s->playingOneShots(), 0) << "Stop silences one-shots too";
}

TEST_F(AudioTest, OnlyALiveSourcePlaysAndDeactivatingItStopsIt) {
    AudioSource* s = Source("Speaker");
    // Otherwise enabling the source below would start the clip by itself, and the explicit Play
    // would not be what is tested.
    s->playOnAwake = false;
    s->setEnabled(false);
    // Requests to a disabled source are dropped, not kept for later: enabling it does not start
    // them, and they leave no trace event.
    s->Play();
    s->PlayOneShot(AssetRef<AudioClip>("blip"));
    EXPECT_FALSE(s->isPlaying());
    s->setEnabled(true);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    // Nothing to play, nothing traced.
    s->gameObject()->SetActive(true);
    s->clip = AssetRef<AudioClip>();
    s->Play();
    s->PlayOneShot(AssetRef<AudioClip>("unknown"));
    EXPECT_FALSE(s->isPlaying());
    ASSERT_EQ(events.size(), 2u);  // the one Play, and the stop on deactivation
    EXPECT_EQ(events[1]["ev"], "sound_stop");
}

TEST_F(AudioTest, PlayOnAwakePlaysWhenTheSourceComesAlive) {
    GameObject* g = GameObject::Create("Jukebox");
    // Inactive before the component is added, so the clip can be set before the source comes
    // alive.
    g->SetActive(false);
    AudioSource* s = g->AddComponent<AudioSource>();
    s->clip = AssetRef<AudioClip>("beep");
    EXPECT_FALSE(s->isPlaying());
    g->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, ACopyOfAPlayingSourceStartsSilent) {
    AudioSource* s = Source("Speaker");
    s->loop = true;
    // With play-on-awake left on, the copy could start by itself, and its silence would say
    // nothing about whether the playing state is copied.
    s->playOnAwake = false;
    s->Play();
    GameObject* copy = Instantiate(s->gameObject());
    AudioSource* c = copy->GetComponent<AudioSource>();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->isPlaying());
    EXPECT_TRUE(c->loop);
    EXPECT_EQ(c->clip.name, "beep");
}

TEST_F(AudioTest, EveryPlayRequestIsTracedWithItsClipAndVolume) {
    AudioSource* s = Source("Speaker");
    s->volume = 0.8f;
    s->Play();
    // The traced volume is the source's times the shot's, rounded to four decimals: 0.8 / 3 =
    // 0.26667 becomes 0.2667.
    s->PlayOneShot(AssetRef<AudioClip>("blip"), 1.0f / 3);
    s->Stop();
    s->Stop();  // nothing was playing: no second stop
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["clip"], "beep");
    EXPECT_EQ(events[0]["volume"], 0.8);
    EXPECT_EQ(events[0]["source"], "Speaker");
    // The key is left out for an ordinary Play rather than written as false.
    EXPECT_FALSE(events[0].contains("oneShot"));
    EXPECT_EQ(events[1]["clip"], "blip");
    EXPECT_EQ(events[1]["volume"], 0.2667);
    EXPECT_EQ(events[1]["oneShot"], true);
    // One stop event covers both the clip and the one-shot, and it names the source's own clip.
    EXPECT_EQ(events[2]["ev"], "sound_stop");
    EXPECT_EQ(events[2]["clip"], "beep");
}

// --- The mixer ----------------------------------------------------------------------------------

TEST_F(AudioTest, TheMixAddsEverySoundAtItsVolumeOnBothChannels) {
    AudioSource* s = Source("Speaker");
    s->volume = 0.5f;
    s->Play();  // 0.5 * 0.5
    s->PlayOneShot(AssetRef<AudioClip>("beep"), 0.5f);  // + 0.5 * 0.5 * 0.5
    // Stereo frames are interleaved, so 64 frames need 128 floats.
    std::vector<float> out(2 * 64, 0.0f);
    AudioMixer::Get().Mix(out.data(), 64);
    // 0.25 from the clip and 0.125 from the one-shot add up to 0.375, and the loop checks both
    // channels.
    for (float v : out) ASSERT_NEAR(v, 0.375f, 1e-6);

    // Loud sounds together are clipped, not wrapped round.
    AssetCatalogue::Default().AddNamedKind<AudioClip>("sound", {{"loud", Constant("loud", 0.9f, 1.0)}});
    AudioSource* t = Source("Loud", "loud");
    t->Play();
    t->PlayOneShot(t->clip);
    // Silences the first source, so the second mix holds just the two loud sounds: 0.9 + 0.9 =
    // 1.8, cut to 1.0.
    s->Stop();
    std::fill(out.begin(), out.end(), 0.0f);
    AudioMixer::Get().Mix(out.data(), 64);
    for (float v : out) ASSERT_FLOAT_EQ(v, 1.0f);
}

TEST_F(AudioTest, TheMixPlaysAClipForExactlyItsLengthAtTheOutputRate) {
    // 441 samples at 22050 Hz is 20 ms: 882 frames at 44100 Hz.
    AssetCatalogue::Default().AddNamedKind<AudioClip>("sound", {{"tick", Constant("tick", 0.25f, 0.02)}});
    AudioSource* s = Source("Speaker", "tick");
    s->Play();
    AudioMixer& m = AudioMixer::Get();
    // The expected count of 882 holds only at this output rate.
    ASSERT_EQ(m.outputFrequency(), 44100);
    // Longer than the sound, so frames played past its end would be counted too.
    std::vector<float> out(2 * 1000, 0.0f);
    m.Mix(out.data(), 1000);
    int sounding = 0;
    for (int i = 0; i < 1000; ++i)
        if (out[2 * i] != 0.0f) ++sounding;
    EXPECT_EQ(sounding, 882);
    // No engine frame has run here: mixing itself moved the sound to its end.
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(m.trackedSources(), 0u) << "a silent source is let go";
}

TEST_F(AudioTest, WithASoundCardTheGamePlaysAndSoundsEndOnTime) {
    // The last argument 0 keeps a driver that is already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    InstallAudioSystem(AudioOutput::Device);
    AudioMixer& m = AudioMixer::Get();
    ASSERT_TRUE(m.hasDevice()) << "SDL's dummy driver stands in for a sound card";
    EXPECT_GT(m.outputFrequency(), 0);
    AudioSource* s = Source("Speaker");
    s->Play();
    // The checks at 0.95 s and 1.05 s leave a margin on both sides of the clip's one-second end.
    Step(0.95);
    EXPECT_TRUE(s->isPlaying());
    Step(0.1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(warnings.empty());
}

TEST_F(AudioTest, WithoutASoundCardTheGamePlaysMutedAndSaysSoOnce) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string, because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no_such_sound_card", 1);
    InstallAudioSystem(AudioOutput::Device);
    // Installed a second time on purpose: the failure repeats, but the warning must not.
    InstallAudioSystem(AudioOutput::Device);
    // Restored before the first assertion, since a failing ASSERT leaves the test early and later
    // tests would inherit the bad driver. A variable that was not set is removed again rather than
    // left empty.
    if (before) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");

    EXPECT_FALSE(AudioMixer::Get().hasDevice());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("playing muted"), std::string::npos) << warnings[0];
    AudioSource* s = Source("Speaker");
    s->Play();
    Step(0.5);
    EXPECT_TRUE(s->isPlaying());
    // 1.05 s in total: without a card the sound still runs in real time and ends by itself.
    Step(0.55);
    EXPECT_FALSE(s->isPlaying());
}

}  // namespace
