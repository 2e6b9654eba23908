// The haptic manager: the stored vibration switch, what each request asks of the haptics layer,
// the continuous haptic started once, and its life across scene loads.
#include "AudioRigTest.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/audio/HapticManager.h"

namespace {

// Each test makes a HapticManager, sends it requests and compares the kinds of "haptic" events
// recorded with those expected. Two states are kept apart: isHapticOn, the player's stored choice,
// which decides whether a request goes through, and isContinousHapticOn, which remembers whether
// the long hum was started. A stored choice must be written before Make, which runs one frame
// before it hands the manager over.
class HapticManagerTest : public AudioRigTest {
protected:
    void SetUp() override {
        AudioRigTest::SetUp();
        // A static left from the test before would make the next manager look like a second copy.
        HapticManager::sharedInstance = nullptr;
    }
    HapticManager* Make(const std::string& name = "Haptics") {
        HapticManager* h = GameObject::Create(name)->AddComponent<HapticManager>();
        Frames(1);  // the switch is read before the first frame tick
        return h;
    }
    // The kinds in the order they were recorded, so comparing the list checks order and number
    // together.
    std::vector<std::string> Kinds() const {
        std::vector<std::string> k;
        for (auto& e : Events("haptic")) k.push_back(e["kind"]);
        return k;
    }
    // One call for each kind of request. The start comes before the stop because a stop needs a
    // running hum to have an effect to record.
    static void EveryRequest(HapticManager* h) {
        h->PlayWeakHaptic();
        h->PlayMidHaptic();
        h->PlayHeavyHaptic();
        h->PlayNativeHaptic();
        h->SwitchContinousVacuumHaptic(true);
        h->SwitchContinousVacuumHaptic(false);
    }
};

TEST_F(HapticManagerTest, TheStoredSwitchDecidesWhetherAnythingIsFelt) {
    struct Case {
        std::optional<int> stored;
        bool on;
    };
    // As with the sound switch, only 1 or a missing value means on.
    for (const Case& c : {Case{std::nullopt, true}, Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        ResetEngine();
        trace.clear();
        // Needed for the absent case, since Stored does not remove a key when given nullopt.
        Preferences::DeleteKey("HAPTIC_STATUS");
        Stored("HAPTIC_STATUS", c.stored);
        HapticManager* h = Make();
        EXPECT_EQ(h->isHapticOn, c.on);
        EXPECT_EQ(h->GetHapticStatus(), c.on);
        // The player's choice is kept in the manager alone: when it is off, requests end there and
        // the library is never asked.
        EXPECT_TRUE(Haptics::IsEnabled()) << "the library is enabled whatever the player chose";
        EveryRequest(h);
        const std::vector<std::string> felt{"light", "medium", "heavy", "native", "continuous_start", "continuous_stop"};
        EXPECT_EQ(Kinds(), c.on ? felt : std::vector<std::string>{});
        // With the switch off there are no events, so this loop checks only the cases that are on.
        for (auto& e : Events("haptic")) EXPECT_FALSE(e.contains("muted"));
    }
}

TEST_F(HapticManagerTest, TwoPressesStoreOffThenOn) {
    HapticManager* h = Make();
    h->SwitchHapticStatus();
    EXPECT_FALSE(h->isHapticOn);
    EXPECT_EQ(StoredNow("HAPTIC_STATUS"), 0);
    h->PlayWeakHaptic();
    h->SwitchHapticStatus();
    EXPECT_TRUE(h->isHapticOn);
    EXPECT_EQ(StoredNow("HAPTIC_STATUS"), 1);
    h->PlayWeakHaptic();
    // Two weak requests were made, one while off and one after switching on again; only the second
    // may show.
    EXPECT_EQ(Kinds(), std::vector<std::string>{"light"});
}

TEST_F(HapticManagerTest, TheContinuousHapticStartsOnceAsAFaintLongHum) {
    HapticManager* h = Make();
    h->SwitchContinousVacuumHaptic(true);
    // The second start finds isContinousHapticOn already true and sends nothing, so one event is
    // expected and not two.
    h->SwitchContinousVacuumHaptic(true);
    EXPECT_TRUE(h->isContinousHapticOn);
    ASSERT_EQ(Kinds(), std::vector<std::string>{"continuous_start"});
    // Reading the first element relies on the assertion above, which ends the test if the list is
    // empty.
    const auto start = Events("haptic")[0];
    EXPECT_NEAR(start["intensity"].get<double>(), 0.1, 1e-6);
    EXPECT_NEAR(start["sharpness"].get<double>(), 0.1, 1e-6);
    EXPECT_EQ(start["duration"], 1000.0);
    EXPECT_TRUE(Haptics::IsContinuousPlaying());

    h->SwitchContinousVacuumHaptic(false);
    EXPECT_FALSE(h->isContinousHapticOn);
    EXPECT_FALSE(Haptics::IsContinuousPlaying());
    h->SwitchContinousVacuumHaptic(true);
    // The stop cleared the flag, so a later start goes through again.
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"continuous_start", "continuous_stop", "continuous_start"}));
}

TEST_F(HapticManagerTest, SwitchedOffAHumAlreadyRunningCannotBeStopped) {
    HapticManager* h = Make();
    h->SwitchContinousVacuumHaptic(true);
    h->SwitchHapticStatus();
    // The switch is tested before the flag, so this stop returns without clearing
    // isContinousHapticOn or reaching the library. Switching off by itself does not end the hum
    // either.
    h->SwitchContinousVacuumHaptic(false);
    EXPECT_TRUE(h->isContinousHapticOn);
    EXPECT_TRUE(Haptics::IsContinuousPlaying()) << "it runs on until its 1000 s are over";
    EXPECT_EQ(Kinds(), std::vector<std::string>{"continuous_start"});
}

TEST_F(HapticManagerTest, TheFirstManagerOutlivesSceneLoadsAndLaterCopiesRemoveThemselves) {
    SceneManager::ClearForTests();
    SceneManager::Register("Level", {nullptr, [](Scene&) { GameObject::Create("Haptics 2")->AddComponent<HapticManager>(); }});
    // Made before the load so that it holds sharedInstance when the level's copy wakes.
    HapticManager* first = Make();
    SceneManager::LoadScene("Level");
    Frames(2);
    EXPECT_EQ(HapticManager::sharedInstance.get(), first);
    EXPECT_EQ(GameObject::Find("Haptics 2"), nullptr);
    // The survivor must still work, not just exist: its request has to reach the library after the
    // load.
    first->PlayWeakHaptic();
    EXPECT_EQ(Kinds(), std::vector<std::string>{"light"});
    // The scene list is shared by the tests, so the level is taken out again.
    SceneManager::ClearForTests();
}

}  // namespace
