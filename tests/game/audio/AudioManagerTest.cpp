// The audio manager: the stored sound switch, the music it stops and restarts, the win sound's
// counting of overlapping plays, and its life across scene loads and in scene files.
#include "AudioRigTest.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/scene_io/SceneLibrary.h"
#include "game/GameRegistration.h"
#include "game/audio/AudioManager.h"

namespace {

// These tests build an AudioManager with its two sources in code, or from scene data in the last
// test, run the engine for some frames or seconds, and compare three things: the manager's own
// fields, the value left in the preferences and the recorded sound events. Make returns raw
// pointers into the current engine, so a test that loops over cases resets the engine and makes a
// new rig each round. A stored switch has to be written before Make, because the manager already
// knows its status when Make returns.
struct Rig {
    AudioManager* manager;
    AudioSource* music;
    AudioSource* sfx;
};

class AudioManagerTest : public AudioRigTest {
protected:
    void SetUp() override {
        AudioRigTest::SetUp();
        // The instance is static and would carry over from the test before; cleared, the next
        // manager made counts as the first and not as a copy that removes itself.
        AudioManager::sharedInstance = nullptr;
    }
    // The splash scene's audio object: the manager with a looping music source and an effects
    // source under it, fields set before it wakes, as a scene file sets them.
    Rig Make(const std::string& name = "Audio", const char* music = "music", const char* win = "win") {
        // The batch lives until Make returns, so the manager wakes only after the clips and
        // sources below have been assigned.
        Engine::AwakeBatch batch;
        GameObject* g = GameObject::Create(name);
        AudioSource* bg = GameObject::Create("Music", g->transform())->AddComponent<AudioSource>();
        bg->loop = true;
        // Off on both sources, so a sound heard in a test was started by the manager and not by
        // the source itself.
        bg->playOnAwake = false;
        AudioSource* fx = GameObject::Create("Sfx", g->transform())->AddComponent<AudioSource>();
        fx->playOnAwake = false;
        AudioManager* m = g->AddComponent<AudioManager>();
        m->bgMusic = AssetRef<AudioClip>(music);
        m->winSfx.clip = AssetRef<AudioClip>(win);
        m->bgAudioSrc = bg;
        m->sfxAudioSrc = fx;
        return {m, bg, fx};
    }
    // Volumes of the win clip's starts in the order they were recorded. The music also produces
    // "sound" events, hence the filter on the clip.
    std::vector<double> WinVolumes() const {
        std::vector<double> v;
        for (auto& e : Events("sound"))
            if (e["clip"] == "win") v.push_back(e["volume"]);
        return v;
    }
};

TEST_F(AudioManagerTest, TheStoredSwitchDecidesWhetherTheMusicPlays) {
    struct Case {
        std::optional<int> stored;
        bool on;
    };
    // Only 1 or a missing value means on. 2 and -1 show that the test is not simply for a value
    // other than zero.
    for (const Case& c : {Case{std::nullopt, true}, Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        ResetEngine();
        // Stored leaves the key alone when given nullopt, so an absent value has to be made by
        // deleting it.
        Preferences::DeleteKey("AUDIO_STATUS");
        Stored("AUDIO_STATUS", c.stored);
        Rig r = Make();
        // The status is asked before any frame has run, the music only after one.
        EXPECT_EQ(r.manager->GetAudioStatus(), c.on);
        Frames(1);
        EXPECT_EQ(r.music->isPlaying(), c.on);
        if (c.on) {
            EXPECT_EQ(r.music->clip.name, "music");
        }
        // 12345 is what StoredNow returns for a missing key. In the absent case it proves that the
        // default of on was not written back.
        EXPECT_EQ(StoredNow("AUDIO_STATUS"), c.stored.value_or(12345)) << "reading the switch writes nothing";
    }
}

TEST_F(AudioManagerTest, TwoPressesStoreOffThenOnAndTheMusicStartsAgainFromItsBeginning) {
    Rig r = Make();
    Frames(1);
    // 1.5 s stays inside the 4 s clip, so the playing time has not wrapped round when it is
    // compared with 1.0.
    Step(1.5);
    ASSERT_TRUE(r.music->isPlaying());
    EXPECT_GT(r.music->time(), 1.0);

    r.manager->SwitchAudioStatus();
    EXPECT_FALSE(r.manager->GetAudioStatus());
    EXPECT_EQ(StoredNow("AUDIO_STATUS"), 0);
    EXPECT_FALSE(r.music->isPlaying());
    // Half a second of frames must not bring the music back by itself.
    Step(0.5);
    EXPECT_FALSE(r.music->isPlaying());

    r.manager->SwitchAudioStatus();
    EXPECT_TRUE(r.manager->GetAudioStatus());
    EXPECT_EQ(StoredNow("AUDIO_STATUS"), 1);
    EXPECT_TRUE(r.music->isPlaying());
    // No frame runs between the press and this line, so a restart reads exactly 0, where a resumed
    // source would read about 1.5.
    EXPECT_EQ(r.music->time(), 0.0);

    std::vector<std::string> seen;
    for (auto& e : trace)
        if (e["ev"] == "sound" || e["ev"] == "sound_stop") seen.push_back(e["ev"].get<std::string>() + " " + e["clip"].get<std::string>());
    // The whole history counts here: one start, one stop, one start, with no extra restart hidden
    // between the checks above.
    EXPECT_EQ(seen, (std::vector<std::string>{"sound music", "sound_stop music", "sound music"}));
}

TEST_F(AudioManagerTest, SevenOverlappingWinSoundsPlayAtFallingVolumesAndTheEighthIsDropped) {
    // All at once, and spread over most of the 0.7 s a play is counted for.
    for (double gap : {0.0, 0.09}) {
        SCOPED_TRACE(gap);
        ResetEngine();
        trace.clear();
        Rig r = Make();
        Frames(1);
        for (int i = 0; i < 8; ++i) {
            r.manager->PlayWin();
            // No step after the last request, so the counts below are read at the moment the
            // eighth was refused.
            if (gap > 0 && i < 7) Step(gap);
        }
        const std::vector<double> volumes = WinVolumes();
        ASSERT_EQ(volumes.size(), 7u);
        // Play k sounds at 1/k: 1, 0.5, 0.333 and so on down to about 0.143 for the seventh.
        for (int k = 1; k <= 7; ++k) EXPECT_NEAR(volumes[k - 1], 1.0 / k, 1e-4) << "play " << k;
        EXPECT_EQ(r.manager->winSfx.simultaneousPlayCount, 7);
        // The clip lasts 1 s, longer than the 0.63 s spread, so the seven accepted plays are all
        // still sounding.
        EXPECT_EQ(r.sfx->playingOneShots(), 7);
        EXPECT_EQ(Events("sound").back()["source"], "Sfx");
    }
}

// The answers' sounds: thirty cuts in one frame are one zip heard, the next after the gap starts
// again; each sound has its own gap and its own count; a missing clip plays nothing.
TEST_F(AudioManagerTest, AnEffectSoundStartsAtMostOncePerGapAndEachSoundKeepsItsOwn) {
    Rig r = Make();
    // Gate and bonus share one clip on purpose: gaps and counts kept per clip instead of per sound
    // would fail below.
    r.manager->gateSfx.clip = AssetRef<AudioClip>("win");
    r.manager->bonusSfx.clip = AssetRef<AudioClip>("win");
    Frames(1);
    // Counts one-shot starts only, which leaves out the start of the background music.
    auto plays = [&] {
        size_t n = 0;
        for (auto& e : Events("sound")) n += e.value("oneShot", false) ? 1 : 0;
        return n;
    };
    for (int i = 0; i < 30; ++i) r.manager->PlayEffect(GameSfx::Gate);
    EXPECT_EQ(plays(), 1u);
    r.manager->PlayEffect(GameSfx::Bonus, 0.5f);
    EXPECT_EQ(plays(), 2u) << "another sound is not held back by the gate's gap";
    // A first bonus play, so the requested 0.5 is not divided further; had it shared the gate's
    // count it would be 0.25.
    EXPECT_NEAR(Events("sound").back()["volume"].get<double>(), 0.5, 1e-4);
    r.manager->PlayEffect(GameSfx::Puff);
    EXPECT_EQ(plays(), 2u) << "no clip, no sound";
    // Long enough to pass the gap, yet short of the 0.7 s for which the first zip is counted, so
    // the next one is the second overlapping play.
    Step(AudioManager::kEffectGap + 0.02);
    r.manager->PlayEffect(GameSfx::Gate);
    EXPECT_EQ(plays(), 3u);
    EXPECT_NEAR(Events("sound").back()["volume"].get<double>(), 0.5, 1e-4) << "the second overlapping zip at half";
    EXPECT_EQ(r.manager->gateSfx.simultaneousPlayCount, 2);
    // The win sound uses the same clip and still has a count of its own.
    EXPECT_EQ(r.manager->winSfx.simultaneousPlayCount, 0);
}

TEST_F(AudioManagerTest, APlayIsReleasedAfterSeventyPercentOfTheClipInGameTime) {
    struct Case {
        float timeScale;
        double heldUntil, releasedBy;  // real seconds after the request
    };
    // The clip is 1 s long, so a play is held for 0.7 s of game time. At scale 2 that is 0.35 s of
    // real time, between the 0.30 and 0.40 checked; at scale 0 five real seconds add nothing.
    for (const Case& c : {Case{1, 0.65, 0.75}, Case{2, 0.30, 0.40}, Case{0, 5.0, -1}}) {
        SCOPED_TRACE(c.timeScale);
        ResetEngine();
        trace.clear();
        Rig r = Make();
        Frames(1);
        Time::setTimeScale(c.timeScale);
        r.manager->PlayWin();
        Step(c.heldUntil);
        EXPECT_EQ(r.manager->winSfx.simultaneousPlayCount, 1);
        if (c.releasedBy < 0) continue;  // time stands still: never released
        Step(c.releasedBy - c.heldUntil);
        EXPECT_EQ(r.manager->winSfx.simultaneousPlayCount, 0);
        // The next play is a first play again: full volume.
        r.manager->PlayWin();
        // Had the first play still been counted, the second would have been recorded at 0.5.
        EXPECT_EQ(WinVolumes(), (std::vector<double>{1.0, 1.0}));
    }
}

TEST_F(AudioManagerTest, WithTheSoundOffTheWinSoundPlaysNothing) {
    Stored("AUDIO_STATUS", 0);
    Rig r = Make();
    Frames(1);
    r.manager->PlayWin();
    // A request refused by the switch must not take one of the overlap places.
    EXPECT_EQ(r.manager->winSfx.simultaneousPlayCount, 0);
    EXPECT_FALSE(r.sfx->isPlaying());
    EXPECT_TRUE(Events("sound").empty());
}

TEST_F(AudioManagerTest, MissingSoundsAreReportedInTheLogAndNothingElseHappens) {
    // An empty name and a name that no clip has must end the same way.
    for (const char* music : {"", "not a clip"}) {
        SCOPED_TRACE(music);
        ResetEngine();
        log.clear();
        Rig r = Make("Audio", music, "");
        Frames(2);
        // Two frames have run, so a count of one also shows that the message is not repeated each
        // frame.
        EXPECT_EQ(LogCount("INSERT BG MUSIC!"), 1);
        EXPECT_FALSE(r.music->isPlaying());
        r.manager->PlayWin();
        EXPECT_EQ(LogCount("INSERT WIN SFX!"), 1);
        EXPECT_EQ(r.manager->winSfx.simultaneousPlayCount, 0);
        EXPECT_TRUE(Events("sound").empty());
    }
}

TEST_F(AudioManagerTest, TheFirstManagerOutlivesSceneLoadsAndLaterCopiesRemoveThemselves) {
    SceneManager::ClearForTests();
    // The level builds a complete second rig under another name, so the copy could start music of
    // its own if it did not give way.
    SceneManager::Register("Level", {nullptr, [this](Scene&) { Make("Audio 2"); }});
    Rig first = Make();
    Frames(1);
    Step(1.0);
    const double before = first.music->time();

    SceneManager::LoadScene("Level");
    Frames(2);
    EXPECT_EQ(AudioManager::sharedInstance.get(), first.manager);
    EXPECT_EQ(GameObject::Find("Audio 2"), nullptr);
    ASSERT_NE(GameObject::Find("Audio"), nullptr);
    EXPECT_TRUE(first.music->isPlaying());
    EXPECT_GT(first.music->time(), before) << "the music goes on across the load, not from the top";
    // One start in all: the copy never played and the first music was not started again.
    EXPECT_EQ(Events("sound").size(), 1u);
    // The registered builder captures this fixture, so it must not stay registered after the test
    // ends.
    SceneManager::ClearForTests();
}

TEST_F(AudioManagerTest, ASplashSceneFileSetsEveryFieldAndScenesCanBindPlayWin) {
    ComponentRegistry registry;
    RegisterAudioComponents(registry);
    RegisterGameAudioComponents(registry);
    SceneLibrary lib(registry, AssetCatalogue::Default());
    std::vector<std::string> problems;
    lib.SetReporter([&](const LoadProblem& p) { problems.push_back(p.ToString()); });

    // Both sources are given by path and name children that stand further down in the same data,
    // so the references have to resolve to objects listed after the manager.
    const Json doc = Json::parse(R"({"objects": [{
        "name": "AudioManager",
        "components": [{"AudioManager": {
            "maxSimultaneousSounds": 3,
            "winSfx": {"clip": "win"},
            "bgMusic": "music",
            "sfxAudioSrc": "AudioManager/Sfx",
            "bgAudioSrc": "AudioManager/Music"}}],
        "children": [
            {"name": "Music", "components": [{"AudioSource": {"loop": true, "playOnAwake": false, "volume": 0.6}}]},
            {"name": "Sfx", "components": [{"AudioSource": {"playOnAwake": false}}]}]
    }]})");
    auto roots = lib.BuildScene(doc, "Splash.json", *Engine::Get().activeScene());
    // An empty list means that no field in the data was unknown or unreadable.
    ASSERT_EQ(problems, std::vector<std::string>{});
    ASSERT_EQ(roots.size(), 1u);
    AudioManager* m = roots[0]->GetComponent<AudioManager>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->maxSimultaneousSounds, 3);
    EXPECT_EQ(m->winSfx.clip.name, "win");
    EXPECT_EQ(m->bgMusic.name, "music");
    ASSERT_TRUE(m->bgAudioSrc && m->sfxAudioSrc);
    EXPECT_EQ(m->bgAudioSrc->gameObject()->name, "Music");
    EXPECT_EQ(m->sfxAudioSrc->gameObject()->name, "Sfx");
    Frames(1);
    EXPECT_TRUE(m->bgAudioSrc->isPlaying());

    const ComponentType* type = registry.Find("AudioManager");
    ASSERT_NE(type, nullptr);
    // The method is found by name and called through its registered entry, the way a binding in a
    // scene reaches it, not through the C++ member.
    const MethodInfo* playWin = type->FindMethod("PlayWin");
    ASSERT_NE(playWin, nullptr);
    for (int i = 0; i < 4; ++i) playWin->call(*m, {});
    EXPECT_EQ(WinVolumes().size(), 3u) << "limited by the scene's maxSimultaneousSounds";

    // A sound with a field it does not have is reported where it stands.
    const Json bad = Json::parse(R"({"objects": [{"name": "A", "components": [{"AudioManager": {"winSfx": {"clip": "win", "loud": true}}}]}]})");
    lib.BuildScene(bad, "Bad.json", *Engine::Get().activeScene());
    // The list was empty after the first scene, so this one entry comes from the second. Its path
    // leads down to the single wrong field inside the nested sound.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("Bad.json: /objects/0/components/0/AudioManager/winSfx/loud"), std::string::npos) << problems[0];
}

}  // namespace
