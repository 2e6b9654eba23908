// The frame order and the object life cycle, as game code relies on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/all/EngineSystems.h"
#include "engine/core/Engine.h"
#include "tests/support/EngineTest.h"

namespace {
// The one log that the components and probes below write to. Comparing it whole checks the order
// and also that nothing else was called.
std::vector<std::string> record;

// Records every callback it gets, tagged with its object's name.
class Recorder : public ComponentBase<Recorder> {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    // Builds entries such as "a.Awake". The name is read at the time of the call, so the object
    // must still be readable in OnDestroy.
    void Note(const std::string& what) { record.push_back(gameObject()->name + "." + what); }
};

class Early : public ComponentBase<Early> {
public:
    // Lower numbers run first: -100 here comes before the 100 of Late, whichever was added first.
    static constexpr int kExecutionOrder = -100;
    void Awake() override { record.push_back("Early.Awake"); }
    void Start() override { record.push_back("Early.Start"); }
};
class Late : public ComponentBase<Late> {
public:
    static constexpr int kExecutionOrder = 100;
    void Awake() override { record.push_back("Late.Awake"); }
    void Start() override { record.push_back("Late.Start"); }
};

// Starts a routine, a deferred call and an end-of-frame wait, and logs when each runs.
class Phases : public ComponentBase<Phases> {
public:
    // StartCoroutine runs a routine up to its first wait before it returns, so "routine.first" is
    // logged inside Start, ahead of the first Update. The deferred call has no delay, yet it does
    // not run until the next frame.
    void Start() override {
        StartCoroutine("next", NextStep());
        StartCoroutine("eof", AtEnd());
        Invoke("call", 0.0f, [] { record.push_back("invoke"); });
    }
    void Update() override { record.push_back("Update"); }
    void LateUpdate() override { record.push_back("LateUpdate"); }
    Routine NextStep() {
        record.push_back("routine.first");
        co_await NextFrame{};
        record.push_back("routine.next");
    }
    // Logs nothing before its wait, so its one entry comes after LateUpdate of the frame that
    // started it.
    Routine AtEnd() {
        co_await EndOfFrame{};
        record.push_back("routine.eof");
    }
};

// Stands in a system slot and records the hooks the frame calls on it.
class SlotProbe : public EngineSystem {
public:
    SlotProbe(SystemSlot slot, std::string name) : slot_(slot), name_(std::move(name)) {}
    SystemSlot slot() const override { return slot_; }
    void OnAfterRoutines() override { record.push_back(name_ + ".OnAfterRoutines"); }
    void OnRender() override { record.push_back(name_ + ".OnRender"); }
    void OnAudio() override { record.push_back(name_ + ".OnAudio"); }

private:
    SystemSlot slot_;
    std::string name_;
};

class FrameOrder : public EngineTest {
protected:
    void SetUp() override {
        // The base set-up goes first, so anything it might log is cleared before the test begins.
        EngineTest::SetUp();
        record.clear();
    }
};
}  // namespace

TEST_F(FrameOrder, CallbacksOfOneFrameRunInTheDocumentedOrder) {
    // The setup runs outside a frame, then one frame follows. The expected list covers both, which
    // is why Awake and OnEnable appear in it.
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::vector<std::string> expected;
    };
    std::vector<Case> cases = {
        {"a new object wakes at once and starts before its first tick",
         [] { GameObject::Create("a")->AddComponent<Recorder>(); },
         {"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}},
        {"an object created inactive wakes only when activated",
         [] {
             auto* g = GameObject::Create("b");
             g->SetActive(false);
             g->AddComponent<Recorder>();
         },
         {}},
        {"execution order decides Awake in a batch and Start in a frame",
         [] {
             // Holds back Awake until the batch goes out of scope at the end of this lambda, then
             // runs the calls by execution order. Late is added first, yet Early wakes first.
             // Without the batch each would wake as it was added.
             Engine::AwakeBatch batch;
             GameObject::Create("x")->AddComponent<Late>();
             GameObject::Create("y")->AddComponent<Early>();
         },
         {"Early.Awake", "Late.Awake", "Early.Start", "Late.Start"}},
        {"routine step, deferred call, end of frame",
         [] { GameObject::Create("p")->AddComponent<Phases>(); },
         {"routine.first", "Update", "LateUpdate", "routine.eof"}},
    };
    for (auto& c : cases) {
        // Objects left by the previous case would otherwise tick in this one and add to its log.
        Engine::Get().ResetForTests();
        record.clear();
        c.setup();
        // One fixed step per frame: the fixed step equals the frame.
        Time::setFixedDeltaTime(1.0f / 60.0f);
        Frames(1);
        EXPECT_EQ(record, c.expected) << c.name;
    }
}

// Which of two systems runs first is the order of their slots, never the order they came in:
// animators before tweens (a tween that an animator event starts moves this frame), audio after
// drawing. A slot nobody filled stops the program on first use, naming it.
TEST_F(FrameOrder, SystemsRunInSlotOrderWhateverOrderTheyWereInstalledIn) {
    const std::vector<std::shared_ptr<SlotProbe>> probes = {
        std::make_shared<SlotProbe>(SystemSlot::Audio, "audio"), std::make_shared<SlotProbe>(SystemSlot::Render, "render"),
        std::make_shared<SlotProbe>(SystemSlot::Tweens, "tweens"),
        std::make_shared<SlotProbe>(SystemSlot::Animators, "animators")};
    // Installed as audio, render, tweens, animators, the exact reverse of the order expected
    // below, so running them by arrival would fail.
    for (const auto& p : probes) Engine::Get().AddSystem(p);
    Frames(1);
    // Leaves the four slots empty, which the death check on the tweens slot needs. It must
    // therefore come before the real systems are installed again.
    for (const auto& p : probes) Engine::Get().RemoveSystem(p.get());
    const std::vector<std::string> own = {"animators.OnAfterRoutines", "tweens.OnAfterRoutines", "render.OnRender",
                                          "audio.OnAudio"};  // each probe's hook in its real system
    // Keeps one entry for each probe and drops the rest, such as a possible "audio.OnRender". The
    // relative order of what remains is unchanged.
    std::erase_if(record, [&](const std::string& r) { return std::find(own.begin(), own.end(), r) == own.end(); });
    EXPECT_EQ(record, own);
    // The death check runs the statement in a child process, so this test carries on after the
    // program stops there.
    EXPECT_DEATH(Engine::Get().Installed(SystemSlot::Tweens), "engine: no tweens system installed");
    InstallEngineSystems();  // the real ones back in their slots
}

TEST_F(FrameOrder, SecondFrameRunsRoutinesAndDeferredCallsAfterUpdate) {
    GameObject::Create("p")->AddComponent<Phases>();
    Frames(1);
    // The first frame used up Start, "routine.first" and "routine.eof". Clearing here leaves the
    // second frame alone in the log, where the waiting routine resumes before the deferred call.
    record.clear();
    Frames(1);
    EXPECT_EQ(record, (std::vector<std::string>{"Update", "routine.next", "invoke", "LateUpdate"}));
}

TEST_F(FrameOrder, TimeScaleZeroRunsNoFixedStepButStillTicks) {
    auto* g = GameObject::Create("a");
    g->AddComponent<Recorder>();
    // Lets Start and the first ticks pass at normal speed, so the counts after the clear belong to
    // the paused frames only.
    Frames(1);
    record.clear();
    Time::setTimeScale(0.0f);
    Frames(3);
    EXPECT_EQ(std::count(record.begin(), record.end(), "a.FixedUpdate"), 0);
    EXPECT_EQ(std::count(record.begin(), record.end(), "a.Update"), 3);
    Time::setTimeScale(3.0f);
    record.clear();
    Time::setFixedDeltaTime(0.02f);
    // One real second at scale 3 is 3 s of game time, and 3 / 0.02 = 150 steps. One step either
    // way is allowed, since leftover time may fall on either side of the last step.
    Step(1.0);
    // 3 scaled seconds of 0.02 s steps.
    EXPECT_NEAR(std::count(record.begin(), record.end(), "a.FixedUpdate"), 150, 1);
}

// Counts its ticks and stops them once it has had three; routines and other callbacks go on.
class Tired : public ComponentBase<Tired> {
public:
    // Public counters, read by the test through the component pointer. They go on living in the
    // component after its ticks stop.
    int updates = 0, fixed = 0, late = 0, routineSteps = 0;
    void Start() override { StartCoroutine("count", Count()); }
    void Update() override {
        // Takes effect within the frame: the third Update is the last tick, and the LateUpdate
        // that would follow it is skipped, so three updates go with two late ticks.
        if (++updates == 3) StopTicking();
    }
    void FixedUpdate() override { ++fixed; }
    void LateUpdate() override { ++late; }
    void OnDisable() override { record.push_back("Tired.OnDisable"); }
    // Counts once when started and once for each later frame. It has no end of its own, so it
    // shows whether routines outlive the ticks.
    Routine Count() {
        for (;;) {
            ++routineSteps;
            co_await NextFrame{};
        }
    }
};

TEST_F(FrameOrder, AComponentThatStopsTickingGetsNoMoreTicksButKeepsItsOtherCallbacks) {
    record.clear();
    auto* tired = GameObject::Create("Tired")->AddComponent<Tired>();
    auto* busy = GameObject::Create("Busy")->AddComponent<Recorder>();
    Frames(3);
    // The fixed count is only remembered, not compared with a number, because it depends on the
    // fixed step length, which this test does not set.
    const int late = tired->late, fixed = tired->fixed;
    EXPECT_EQ(late, 2) << "the frame in which it stops has no late tick either";
    Frames(5);
    EXPECT_EQ(tired->updates, 3);
    EXPECT_EQ(tired->late, late);
    EXPECT_EQ(tired->fixed, fixed);
    EXPECT_FALSE(tired->ticking());
    // One step from Start in the first frame and one in each of the next seven: 3 + 5 frames give
    // 8.
    EXPECT_EQ(tired->routineSteps, 8) << "its routine still runs every frame";
    record.clear();
    Frames(1);
    EXPECT_EQ(std::count(record.begin(), record.end(), "Busy.Update"), 1) << "the others still tick";
    // A component that has stopped ticking is still enabled, so deactivating its object must still
    // deliver OnDisable. The log was cleared above, so the count is of this call alone.
    tired->gameObject()->SetActive(false);
    EXPECT_EQ(std::count(record.begin(), record.end(), "Tired.OnDisable"), 1);
    tired->gameObject()->SetActive(true);
    Frames(2);
    EXPECT_EQ(tired->updates, 3) << "switching the object off and on does not bring the ticks back";
    (void)busy;
}

TEST_F(FrameOrder, DeactivationDisablesAndStopsRoutines) {
    auto* g = GameObject::Create("a");
    auto* r = g->AddComponent<Recorder>();
    // The routine cannot finish by itself, so the count of zero further down can only come from
    // the deactivation.
    r->StartCoroutine("forever", [](Recorder*) -> Routine {
        for (;;) co_await NextFrame{};
    }(r));
    // The routine is registered as soon as it is started, before any frame has run.
    ASSERT_EQ(r->RunningCoroutines("forever"), 1);
    Frames(1);
    record.clear();
    // OnDisable arrives inside this call. The log and the routine count are checked before the
    // next frame, so a delayed stop would fail.
    g->SetActive(false);
    EXPECT_EQ(record, (std::vector<std::string>{"a.OnDisable"}));
    EXPECT_EQ(r->RunningCoroutines("forever"), 0);
    Frames(1);
    EXPECT_EQ(record.size(), 1u);  // no ticks while inactive
    g->SetActive(true);
    // OnEnable also arrives at once, and Awake does not come again.
    EXPECT_EQ(record.back(), "a.OnEnable");
}

TEST_F(FrameOrder, ChildOfInactiveParentFollowsTheParent) {
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child", parent->transform());
    child->AddComponent<Recorder>();
    // Happens before the first frame, so the child has had Awake and OnEnable but not Start. Its
    // own flag stays set; only its state in the hierarchy changes.
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    Frames(1);
    record.clear();
    // The child's OnEnable comes from this call and its Start from the frame after it. The entries
    // between Start and LateUpdate are left open, and the size check guards the indexing.
    parent->SetActive(true);
    Frames(1);
    // It woke while the parent was active, so now it only comes back and starts.
    ASSERT_GE(record.size(), 3u);
    EXPECT_EQ(record[0], "child.OnEnable");
    EXPECT_EQ(record[1], "child.Start");
    EXPECT_EQ(record.back(), "child.LateUpdate");
}

TEST_F(FrameOrder, DisabledComponentStartsOnlyOnceEnabled) {
    auto* g = GameObject::Create("a");
    auto* r = g->AddComponent<Recorder>();
    // Switched off before its first frame, so Start stays pending through two frames and is
    // delivered in the first frame after it is enabled.
    r->setEnabled(false);
    Frames(2);
    EXPECT_FALSE(r->hasStarted());
    r->setEnabled(true);
    Frames(1);
    EXPECT_TRUE(r->hasStarted());
}

TEST_F(FrameOrder, DestroyedChildCountsUntilTheEndOfTheFrame) {
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child", parent->transform());
    child->AddComponent<Recorder>();
    // Tests true while its target exists and false once it is gone, so it can be asked after the
    // destruction, when the raw child pointer must not be used.
    Ref<GameObject> ref(child);
    Frames(1);

    // Destroyed during a frame (from a deferred call): still a child, still readable, for that frame.
    int countAtEndOfFrame = -1;
    bool refAtEndOfFrame = false;
    auto* watcher = GameObject::Create("watcher")->AddComponent<Phases>();
    record.clear();
    // Destroy only marks the child here; it is removed once the frame is over. The lambda captures
    // locals by reference, which holds because the frame that runs it is inside this test.
    watcher->Invoke("kill", 0.0f, [&] {
        Destroy(child);
        EXPECT_EQ(parent->transform()->childCount(), 1);
        EXPECT_TRUE(ref);
    });
    // A coroutine keeps its parameters, not a lambda's captures: pass what it reads.
    watcher->StartCoroutine("look", [](GameObject* p, Ref<GameObject> r, int* count, bool* alive) -> Routine {
        // The routine starts outside a frame. The first wait brings it into the frame in which
        // "kill" runs, and the second takes it to that frame's end, after the Destroy call but
        // before the removal.
        co_await NextFrame{};
        co_await EndOfFrame{};
        *count = p->transform()->childCount();
        *alive = static_cast<bool>(r);
    }(parent, ref, &countAtEndOfFrame, &refAtEndOfFrame));
    Frames(1);
    EXPECT_EQ(countAtEndOfFrame, 1);
    EXPECT_TRUE(refAtEndOfFrame);
    EXPECT_EQ(parent->transform()->childCount(), 0);
    EXPECT_FALSE(ref);
    EXPECT_NE(std::find(record.begin(), record.end(), "child.OnDestroy"), record.end());
}

TEST_F(FrameOrder, DestroyAfterDelayUsesScaledTime) {
    auto* g = GameObject::Create("a");
    Ref<GameObject> ref(g);
    Destroy(g, 1.0f);
    Step(0.9);
    EXPECT_TRUE(ref);
    // 0.9 s is short of the one-second delay; with 0.2 s more the total is 1.1 s and the object is
    // gone.
    Step(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(FrameOrder, DestroyImmediateRemovesAComponentAtOnce) {
    auto* g = GameObject::Create("a");
    auto* r = g->AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    Frames(1);
    record.clear();
    // Runs OnDisable and then OnDestroy before it returns, unlike Destroy, which waits for the end
    // of the frame. The pointer r is dead from here on; only the Ref may be asked.
    DestroyImmediate(r);
    EXPECT_FALSE(ref);
    EXPECT_EQ(g->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(record, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
    Frames(1);  // nothing ticks on the removed component
    EXPECT_EQ(record.size(), 2u);
}

// Reaching through a Ref whose target is gone stops the program in every build type, and says
// which type it was: a Release build must not read freed memory where a debug build would stop.
TEST_F(FrameOrder, ReachingThroughAnEmptyRefStopsNamingTheType) {
    auto* r = GameObject::Create("a")->AddComponent<Recorder>();
    Ref<Recorder> stale(r);
    Destroy(r->gameObject());
    // Destroy takes effect at the end of a frame, so without this one the Ref would still have its
    // target.
    Frames(1);
    // The pattern is a regular expression, so the brackets of the anonymous namespace are escaped.
    // A lost target and a Ref that was never set give different messages.
    EXPECT_DEATH(stale->enabled(), "Ref<\\(anonymous namespace\\)::Recorder> dereferenced, but its target has been destroyed");
    Ref<GameObject> unset;
    EXPECT_DEATH(unset->name.size(), "Ref<GameObject> dereferenced, but it was never set");
}

TEST_F(FrameOrder, ObjectsKeptAcrossLoadsSurviveAndOthersGo) {
    SceneManager::ClearForTests();
    // The first function of a scene prepares it and may be null; the second builds its objects.
    SceneManager::Register("One", {nullptr, [](Scene&) { GameObject::Create("level-one"); }});
    SceneManager::Register("Two", {nullptr, [](Scene&) { GameObject::Create("level-two"); }});
    // Outside a frame a load is carried out at once: the objects of the scene can be found on the
    // next line.
    SceneManager::LoadScene("One");
    auto* keeper = GameObject::Create("keeper");
    DontDestroyOnLoad(keeper);
    Ref<GameObject> one(GameObject::Find("level-one"));
    // An empty Ref here would let the later check that the object is gone pass without proving
    // anything.
    ASSERT_TRUE(one);
    SceneManager::LoadScene("Two");
    EXPECT_FALSE(one);
    EXPECT_EQ(GameObject::Find("keeper"), keeper);
    EXPECT_NE(GameObject::Find("level-two"), nullptr);
    EXPECT_EQ(SceneManager::activeSceneName(), "Two");
    SceneManager::ClearForTests();
}

TEST_F(FrameOrder, LoadDuringAFrameHappensAfterTheFrame) {
    SceneManager::ClearForTests();
    SceneManager::Register("Next", {nullptr, [](Scene&) { GameObject::Create("next"); }});
    auto* g = GameObject::Create("caller");
    auto* p = g->AddComponent<Phases>();
    bool stillHereAfterLoadCall = false;
    // Asked for inside a frame, the load must wait: the deferred call belongs to an object that
    // the load removes, and that object can still be found right after the request.
    p->Invoke("load", 0.0f, [&] {
        SceneManager::LoadScene("Next");
        stillHereAfterLoadCall = GameObject::Find("caller") != nullptr;
    });
    Frames(2);
    EXPECT_TRUE(stillHereAfterLoadCall);
    EXPECT_EQ(GameObject::Find("caller"), nullptr);
    EXPECT_NE(GameObject::Find("next"), nullptr);
    SceneManager::ClearForTests();
}

TEST_F(FrameOrder, BackgroundLoadStandsAtNinetyPercentUntilActivated) {
    SceneManager::ClearForTests();
    int prepared = 0;
    // The registered function refers to the local counter, so the scene list has to be cleared
    // before this test returns.
    SceneManager::Register("Big", {[&] { ++prepared; }, [](Scene&) { GameObject::Create("big"); }});
    auto op = SceneManager::LoadSceneAsync("Big");
    // Set before the first frame, so the load cannot go through. Progress then stands at 0.9
    // however many frames pass, and the scene is not built until the flag is set and one more
    // frame runs.
    op->allowSceneActivation = false;
    Frames(3);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(GameObject::Find("big"), nullptr);
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_NE(GameObject::Find("big"), nullptr);
    // Only that preparation took place is required, not how often.
    EXPECT_GE(prepared, 1);
    SceneManager::ClearForTests();
}

TEST_F(FrameOrder, FindByNameAndTagSkipsInactiveObjects) {
    auto* a = GameObject::Create("thing");
    a->tag = "LevelPhase1";
    auto* b = GameObject::Create("thing");
    b->tag = "LevelPhase1";
    // Both objects share name and tag, and the first created is switched off, so a search that
    // ignored the active state could return the wrong one.
    a->SetActive(false);
    EXPECT_EQ(GameObject::Find("thing"), b);
    EXPECT_EQ(GameObject::FindWithTag("LevelPhase1"), b);
    b->SetActive(false);
    EXPECT_EQ(GameObject::FindWithTag("LevelPhase1"), nullptr);
}
