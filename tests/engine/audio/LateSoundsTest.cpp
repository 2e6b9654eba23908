// Sounds that arrive after the game started (the browser's menu comes before its sounds): a scene
// plays them in silence, exactly timed, until the file is in place, and they are heard from there.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/LateSounds.h"
#include "engine/core/GameObject.h"
#include "engine/scene_io/AssetCatalogue.h"
#include "tests/support/EngineTest.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;  // the mixer's own rate: one clip sample per output frame

// A mono 16-bit sample that tells its position apart from its neighbours'.
int16_t Ramp(int i) { return static_cast<int16_t>((i % 1000) * 16 + 1); }

// Builds a canonical 44-byte header followed by the samples. The RIFF size counts everything after
// its own field: 100 frames give 200 data bytes and a size of 236. The integers go out in the
// machine's own byte order, which suits WAV only on a little-endian host. The stream closes on
// return, so the file is complete before a test calls Arrive.
void WriteRampWav(const fs::path& path, int frames) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t data = static_cast<uint32_t>(frames * 2);
    f.write("RIFF", 4);
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    // The first 1 is the PCM format tag, the second the channel count.
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    // Bytes per frame, then bits per sample; both follow from mono 16-bit, as does the factor 2 in
    // the byte rate and the data size.
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(data);
    for (int i = 0; i < frames; ++i) {
        // Ramp never yields 0, so a sample that was played cannot pass for silence, and its peak,
        // 999 * 16 + 1 = 15985, fits in 16 bits.
        const int16_t s = Ramp(i);
        f.write(reinterpret_cast<const char*>(&s), 2);
    }
}

// Points the shared asset catalogue at a scratch folder and records traced sounds and warnings. A
// test registers a listing, plays a source, advances time by mixing frames, then writes the file
// and calls Arrive to have it picked up.
class LateSoundsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        fs::create_directories(scratch / "content" / "sounds");
        AssetCatalogue::Default().SetContentDir((scratch / "content").string());
        Trace::SetListener([this](const nlohmann::json& e) {
            if (e["ev"] == "sound") played.push_back(e["clip"]);
        });
        Debug::SetListener([this](const std::string& level, const std::string& text) {
            if (level == "warning") warnings.push_back(text);
        });
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The default catalogue outlives the test, so the sound kind and the content folder set up
        // here are undone for whichever test runs next.
        AssetCatalogue::Default().RemoveKind("sound");
        AssetCatalogue::Default().SetContentDir("content");
    }
    // Each call overwrites the same late.json. The temporary stream is closed at the end of its
    // statement, so the text is on disk before the path is returned.
    std::string Listing(const std::string& text) {
        const fs::path p = scratch / "late.json";
        std::ofstream(p) << text;
        return p.string();
    }
    // Only for listings that must be accepted. EXPECT is used because gtest's ASSERT macros need a
    // function returning void, so after a failure the caller still gets the null pointer.
    std::shared_ptr<LateSounds> Register(const std::string& text) {
        std::string error;
        auto late = LateSounds::Register(AssetCatalogue::Default(), Listing(text), &error);
        EXPECT_TRUE(late) << error;
        return late;
    }
    AudioSource* Source(const std::string& name, const std::string& clip) {
        AudioSource* s = GameObject::Create(name)->AddComponent<AudioSource>();
        s->clip = AssetRef<AudioClip>(clip);
        return s;
    }
    // Returns interleaved stereo, frame k at 2k and 2k + 1. Mixing is also what moves playback on,
    // so the frame counts of successive calls add up.
    std::vector<float> Mix(int frames) {
        std::vector<float> out(2 * static_cast<size_t>(frames), 0.0f);
        AudioMixer::Get().Mix(out.data(), frames);
        return out;
    }

    ScratchFolder scratchFolder;
    // Initialised from scratchFolder, so it must stay declared after it.
    fs::path scratch = scratchFolder.dir();
    std::vector<std::string> played, warnings;
};

TEST_F(LateSoundsTest, AMusicStartedBeforeItsFileCameIsHeardFromWhereItHasGotTo) {
    auto late = Register(R"({"sounds": [{"name": "tune", "frames": 44100, "channels": 1, "frequency": 44100}]})");
    AudioSource* music = Source("Music", "tune");
    music->loop = true;
    music->Play();
    EXPECT_EQ(played, std::vector<std::string>{"tune"}) << "traced as on a machine that had the file";
    EXPECT_EQ(late->waiting(), 1);
    ASSERT_TRUE(music->clip->awaited());
    EXPECT_FLOAT_EQ(music->clip->length(), 1.0f) << "the listed length, for timing";

    // These 1500 silent frames still advance the play position, which is where the sound must be
    // heard from later.
    for (float v : Mix(1500)) ASSERT_EQ(v, 0.0f) << "silent while the file is on its way";
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(late->Arrive(), 0) << "nothing in place yet";

    WriteRampWav(scratch / "content" / "sounds" / "tune.wav", kRate);
    EXPECT_EQ(late->Arrive(), 1);
    EXPECT_EQ(late->waiting(), 0);
    EXPECT_FALSE(music->clip->awaited());
    const std::vector<float> out = Mix(100);
    for (int k = 0; k < 100; ++k) {
        // Frame 0 of this mix is clip frame 1500: Ramp gives 500 * 16 + 1 = 8001, or about 0.2442
        // after division by 32768. The mono sample is expected at full value on both sides.
        const float expected = static_cast<float>(Ramp(1500 + k)) / 32768.0f;
        ASSERT_NEAR(out[2 * k], expected, 1e-6) << "frame " << k;
        ASSERT_NEAR(out[2 * k + 1], expected, 1e-6) << "frame " << k;
    }
}

TEST_F(LateSoundsTest, AnEffectThatNeverArrivesStillEndsOnTime) {
    // The returned handle is dropped at once, so the timing has to hold without the caller keeping
    // it.
    Register(R"({"sounds": [{"name": "blip", "frames": 11025, "channels": 2, "frequency": 44100}]})");
    AudioSource* s = Source("Speaker", "blip");
    s->PlayOneShot(s->clip);
    // One frame short of the listed 11025, so the source must still be playing; the next two
    // frames cross the end.
    Mix(11024);
    EXPECT_TRUE(s->isPlaying());
    Mix(2);
    EXPECT_FALSE(s->isPlaying()) << "a quarter second, as the listing says";
    EXPECT_EQ(played, std::vector<std::string>{"blip"});
}

TEST_F(LateSoundsTest, FilesInPlaceReadAsUsualAndUnlistedNamesStayUnknown) {
    WriteRampWav(scratch / "content" / "sounds" / "here.wav", 100);
    auto late = Register(R"({"sounds": [{"name": "coming", "frames": 10, "channels": 1, "frequency": 22050}]})");
    AssetCatalogue& cat = AssetCatalogue::Default();
    EXPECT_TRUE(cat.Has("sound", "here"));
    EXPECT_TRUE(cat.Has("sound", "coming"));
    EXPECT_FALSE(cat.Has("sound", "nowhere"));
    AudioClip* here = cat.Find<AudioClip>("sound", "here");
    ASSERT_NE(here, nullptr);
    EXPECT_FALSE(here->awaited());
    EXPECT_EQ(here->sampleFrames(), 100);
    EXPECT_EQ(cat.Find<AudioClip>("sound", "nowhere"), nullptr);

    // The same awaited clip after the cache was dropped, so a voice playing it is filled in too.
    AudioClip* coming = cat.Find<AudioClip>("sound", "coming");
    cat.ClearCache();
    EXPECT_EQ(cat.Find<AudioClip>("sound", "coming"), coming);

    // A damaged file is named and the sound stays silent, no longer awaited.
    std::ofstream(scratch / "content" / "sounds" / "coming.wav") << "RIFF but not a wave";
    // Arrive counts the sounds it filled in, not the files it found, so a damaged one adds nothing
    // although it leaves the waiting list.
    EXPECT_EQ(late->Arrive(), 0);
    EXPECT_EQ(late->waiting(), 0);
    // Stops the test here on a mismatch, since the next line indexes the first warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("coming.wav"), std::string::npos) << warnings[0];
}

TEST_F(LateSoundsTest, ABadListingIsRefusedNamingTheFileAndTheFault) {
    // Pairs a listing with a fragment its error message must contain.
    struct Case {
        const char* text;
        const char* fault;
    } cases[] = {
        {"{\"sounds\": [", "not JSON"},
        {"[]", "expected {\"sounds\""},
        {R"({"sounds": [{"frames": 1, "channels": 1, "frequency": 1}]})", "sounds[0]: a sound needs a \"name\""},
        {R"({"sounds": [{"name": "../x", "frames": 1, "channels": 1, "frequency": 1}]})", "'../x' is not a sound's name"},
        {R"({"sounds": [{"name": "a", "frames": -1, "channels": 1, "frequency": 1}]})", "\"frames\""},
        {R"({"sounds": [{"name": "a", "frames": 1, "channels": 3, "frequency": 1}]})", "\"channels\" must be 1 or 2"},
        {R"({"sounds": [{"name": "a", "frames": 1, "channels": 1}]})", "\"frequency\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Fresh for each case, so a message left by the previous one cannot satisfy the checks.
        std::string error;
        const std::string path = Listing(c.text);
        EXPECT_EQ(LateSounds::Register(AssetCatalogue::Default(), path, &error), nullptr);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
    // A listing that does not exist is refused in the same way: null, with the file named in the
    // error.
    std::string error;
    EXPECT_EQ(LateSounds::Register(AssetCatalogue::Default(), (scratch / "none.json").string(), &error), nullptr);
    EXPECT_NE(error.find("none.json"), std::string::npos) << error;
}

}  // namespace
