// The animator as the game drives it: triggers that play clips, clip events that call back into
// the object's components, float parameters, switching it off and taking it away.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/scene_io/SceneLibrary.h"
#include "engine/scene_io/SceneWriter.h"
#include "tests/support/EngineTest.h"

namespace {
// Stands in for a log or a screen: the methods their clips call.
class Listener : public ComponentBase<Listener> {
public:
    int pings = 0;
    // Holds one entry per call, so its size counts the calls and its values show the arguments
    // passed.
    std::vector<float> delays;
    void Ping() { ++pings; }
    void DelayedWin(float amount) { delays.push_back(amount); }
    // Runs as a clip event, so the animator is switched off in the middle of its own step. On an
    // object without an Animator it does nothing.
    void DisableAnimator() {
        if (auto* a = GetComponent<Animator>()) a->setEnabled(false);
    }
    // Raw pointers the test fills in. The animators belong to their own objects, which must still
    // exist when the event fires.
    std::vector<Animator*> others;
    int woke = 0;
    // Sets triggers on other animators while the caller is still being stepped. Whether a target
    // reacts in this frame or the next then depends on its place in the step order.
    void WakeOthers() {
        ++woke;
        for (Animator* a : others) a->SetTrigger("build");
    }
};

// An empty path aims the track at the animator's own object. Otherwise the path names a descendant
// by object names joined with slashes, such as "Body/Glow".
AnimationTrack Track(AnimatedProperty p, std::vector<AnimationKey> keys, std::string path = "") {
    AnimationTrack t;
    t.path = std::move(path);
    t.property = p;
    t.keys = std::move(keys);
    return t;
}

// Without a clip the state writes no pose, so the object keeps whatever the last clip or other
// code gave it.
AnimatorState State(std::string name, std::string clip = "") {
    AnimatorState s;
    s.name = std::move(name);
    s.clip = std::move(clip);
    return s;
}

class AnimatorTest : public EngineTest {
protected:
    // A member, so each test starts with a new registry. Tests that read files hand this same
    // registry to the scene library and the writer.
    ComponentRegistry registry;

    void SetUp() override {
        EngineTest::SetUp();
        RegisterAnimComponents(registry);
        // These strings are the names that Call and the controller JSON use to find the methods.
        // Renaming one here without changing them there leaves the event with nothing to bind to.
        registry.Add<Listener>("Listener")
            .Method("Ping", &Listener::Ping)
            .Method("DelayedWin", &Listener::DelayedWin)
            .Method("DisableAnimator", &Listener::DisableAnimator)
            .Method("WakeOthers", &Listener::WakeOthers);
    }

    // Looks the type up in the registry, so it can be used only after SetUp has registered
    // Listener. An omitted argument suits methods that take none, such as Ping.
    MethodBinding Call(const std::string& method, MethodArg arg = {}) {
        MethodBinding b;
        b.type = registry.FindShared("Listener");
        b.method = method;
        b.arg = std::move(arg);
        return b;
    }

    // Idle until "build", then a half-second clip that grows the object from 1 to 2 and calls
    // `event` at its end; back to Idle once it has played.
    std::shared_ptr<AnimatorController> BuildController(const std::string& event = "Ping", MethodArg arg = {}) {
        auto c = std::make_shared<AnimatorController>();
        // No transition here reads "amount"; the trigger "build" alone starts the clip.
        c->parameters = {{"build", AnimatorParameterType::Trigger}, {"amount", AnimatorParameterType::Float, 0.0f}};
        AnimationClip clip;
        clip.name = "build";
        clip.length = 0.5f;
        clip.tracks.push_back(Track(AnimatedProperty::Scale, {{0, {1, 1, 1}}, {0.5f, {2, 2, 2}}}));
        // The event sits exactly on the clip's end, so the step that finishes the clip has to fire
        // it before the state is left.
        clip.events.push_back({0.5f, Call(event, arg)});
        c->clips.push_back(clip);
        // No default state is named, and the tests rely on the animator starting in Idle, the
        // first of the list.
        c->states = {State("Idle"), State("Build", "build")};
        AnimatorTransition go;
        go.from = "Idle";
        go.to = "Build";
        go.conditions = {{"build", AnimatorConditionMode::Trigger}};
        AnimatorTransition back;
        back.from = "Build";
        back.to = "Idle";
        // This transition has no conditions. The exit time is what holds it back until the clip
        // has played through.
        back.hasExitTime = true;
        c->transitions = {go, back};
        return c;
    }

    // Builds an object carrying an Animator and a Listener, and hands out pointers to them on
    // request. The object owns both components. The controller is assigned after the Animator has
    // been added, so the animator has to pick it up later than its creation.
    GameObject* Object(std::shared_ptr<const AnimatorController> c, Animator** anim = nullptr,
                       Listener** listener = nullptr) {
        GameObject* g = GameObject::Create("Log");
        auto* a = g->AddComponent<Animator>();
        a->controller = std::move(c);
        auto* l = g->AddComponent<Listener>();
        if (anim) *anim = a;
        if (listener) *listener = l;
        return g;
    }
};

TEST_F(AnimatorTest, TriggerPlaysItsClipAndTheClipEventCallsItsMethodOnce) {
    Animator* anim;
    Listener* log;
    GameObject* g = Object(BuildController(), &anim, &log);
    // Half a second without a trigger shows that Idle neither leaves by itself nor touches the
    // scale.
    Step(0.5);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_EQ(g->transform()->localScale(), Vector3::one());

    anim->SetTrigger("build");
    // The frame that takes the transition also advances the clip by one frame, and the frame
    // counts below include it.
    Frames(1);
    EXPECT_EQ(anim->currentStateName(), "Build");
    EXPECT_FALSE(anim->IsTriggerSet("build")) << "the transition spends its trigger";
    // Adds 12 frames at 60 per second, so the clip stands at 13/60 = 0.217 s of 0.5 s. Between the
    // keys 1 and 2 that gives a scale of about 1.43.
    Step(0.2);
    float s = g->transform()->localScale().x;
    EXPECT_GT(s, 1.3f);
    EXPECT_LT(s, 1.9f);
    EXPECT_EQ(log->pings, 0);

    Frames(16);  // 29 frames into the half-second clip
    EXPECT_EQ(log->pings, 0);
    Frames(1);  // the 30th reaches its end, where the event sits
    EXPECT_EQ(log->pings, 1);
    // The return to Idle is seen one frame after the event, once the clip's end has been reached.
    Frames(1);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    Step(2.0);
    EXPECT_EQ(log->pings, 1) << "the event fires once per play of the clip";
    EXPECT_NEAR(g->transform()->localScale().x, 2.0f, 1e-5f) << "Idle has no clip: the last pose stays";

    // A second play must fire the event again, so having fired once must not be remembered across
    // plays.
    anim->SetTrigger("build");
    Step(1.0);
    EXPECT_EQ(log->pings, 2);
}

TEST_F(AnimatorTest, ClipEventPassesItsArgument) {
    Animator* anim;
    Listener* screen;
    Object(BuildController("DelayedWin", 2.5f), &anim, &screen);
    anim->SetTrigger("build");
    // One second is twice the clip's length, so the event at 0.5 s has passed, and a repeated call
    // would show up as a second entry.
    Step(1.0);
    ASSERT_EQ(screen->delays.size(), 1u);
    EXPECT_FLOAT_EQ(screen->delays[0], 2.5f);
}

TEST_F(AnimatorTest, ClipEventThatDisablesTheAnimatorFreezesThePose) {
    Animator* anim;
    GameObject* g = Object(BuildController("DisableAnimator"), &anim);
    anim->SetTrigger("build");
    // The event disables the animator at 0.5 s; the rest of the second runs with it already off.
    Step(1.0);
    EXPECT_FALSE(anim->enabled());
    // A scale that no key of the clip holds, so a single further write by the animator would show
    // in the last check.
    g->transform()->setLocalScale({3, 3, 3});
    anim->SetTrigger("build");
    Step(1.0);
    EXPECT_EQ(g->transform()->localScale(), (Vector3{3, 3, 3})) << "a disabled animator moves nothing";
}

TEST_F(AnimatorTest, RemovedAnimatorIgnoresTriggers) {
    Animator* anim;
    GameObject* g = Object(BuildController(), &anim);
    // Taken before the removal, because the test is about what an existing reference reports
    // afterwards.
    Ref<Animator> ref(anim);
    // Lets the animator be stepped once, so that it is removed from a running engine rather than
    // before its first step.
    Frames(1);
    DestroyImmediate(anim);
    EXPECT_FALSE(ref) << "a removed animator reads as gone at once";
    EXPECT_EQ(g->GetComponent<Animator>(), nullptr);
    anim->SetTrigger("build");  // a caller that kept a raw pointer within the same frame
    Step(1.0);
    EXPECT_EQ(g->transform()->localScale(), Vector3::one());
}

TEST_F(AnimatorTest, NothingMovesAtTimeScaleZero) {
    Animator* anim;
    Listener* log;
    GameObject* g = Object(BuildController(), &anim, &log);
    anim->SetTrigger("build");
    // One running frame takes the transition, so the pause catches the clip in the middle and not
    // in Idle.
    Frames(1);
    // Frames still run at scale zero, but they carry no game time, so neither the pose nor the
    // event may move on.
    Time::setTimeScale(0);
    Step(1.0);
    EXPECT_EQ(log->pings, 0);
    // Read after a first paused second and compared after another, so a slow drift would be
    // noticed.
    float frozen = g->transform()->localScale().x;
    Step(1.0);
    EXPECT_FLOAT_EQ(g->transform()->localScale().x, frozen);
    Time::setTimeScale(1);
    // About 29 frames of the clip are left, just under half a second, so one second is enough to
    // reach the event.
    Step(1.0);
    EXPECT_EQ(log->pings, 1);
}

TEST_F(AnimatorTest, FloatParameterPosesAStateAndTakesATransitionPastItsThreshold) {
    // The wall: "amount" bends it (0 upright, 1 fully bent); past 0.9 it breaks.
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"amount", AnimatorParameterType::Float}};
    AnimationClip bend;
    bend.name = "bend";
    bend.length = 1.0f;
    bend.tracks.push_back(Track(AnimatedProperty::Rotation, {{0, {0, 0, 0}}, {1, {0, 0, 40}}}));
    AnimationClip fall;
    fall.name = "fall";
    fall.length = 0.5f;
    fall.tracks.push_back(Track(AnimatedProperty::Position, {{0, {0, 0, 0}}, {0.5f, {0, -2, 0}}}));
    c->clips = {bend, fall};
    AnimatorState bending = State("Bend", "bend");
    // The state takes its place in the clip from this parameter instead of from elapsed time. With
    // a clip of one second turning to 40 degrees, 0.5 gives 20 degrees and 0.25 gives 10.
    bending.timeParameter = "amount";
    c->states = {bending, State("Broken", "fall")};
    AnimatorTransition brk;
    // A star as the source lets the transition start from whichever state is current.
    brk.from = "*";
    brk.to = "Broken";
    brk.conditions = {{"amount", AnimatorConditionMode::Greater, 0.9f}};
    c->transitions = {brk};

    Animator* anim;
    GameObject* g = Object(c, &anim);
    anim->SetFloat("amount", 0.5f);
    // Reads the value back before a frame has run, so setting a parameter must take effect at once
    // and not at the next step.
    EXPECT_FLOAT_EQ(anim->GetFloat("amount"), 0.5f);
    Step(1.0);
    EXPECT_EQ(anim->currentStateName(), "Bend");
    EXPECT_NEAR(g->transform()->localEulerAngles().z, 20.0f, 1e-3f);
    anim->SetFloat("amount", 0.25f);
    Frames(1);
    EXPECT_NEAR(g->transform()->localEulerAngles().z, 10.0f, 1e-3f) << "the pose follows the value, not time";

    // The value stays above 0.9 from here on, so the condition holds in each later frame. If the
    // transition restarted the state it is already in, the fall would stay near its first frame
    // and y would not reach -2.
    anim->SetFloat("amount", 1.0f);
    Step(1.0);
    EXPECT_EQ(anim->currentStateName(), "Broken") << "and the any-state transition does not restart it every frame";
    EXPECT_NEAR(g->transform()->localPosition().y, -2.0f, 1e-4f);
}

// Parameters are kept by name even without a controller to declare them. A float that was not set
// reads as zero.
TEST_F(AnimatorTest, UndeclaredParametersReadBackWhatWasSet) {
    GameObject* g = GameObject::Create("Bare");
    auto* a = g->AddComponent<Animator>();
    a->SetFloat("amount", 0.75f);
    a->SetTrigger("open");
    EXPECT_FLOAT_EQ(a->GetFloat("amount"), 0.75f);
    EXPECT_FLOAT_EQ(a->GetFloat("never"), 0.0f);
    EXPECT_TRUE(a->IsTriggerSet("open"));
    a->ResetTrigger("open");
    EXPECT_FALSE(a->IsTriggerSet("open"));
    Step(0.5);  // no controller: stepping does nothing, and nothing breaks
}

// Leaving out the transition's source acts like a star. Unlike a float condition that stays true,
// a trigger is spent when taken, so setting it again can restart the state that is already
// playing.
TEST_F(AnimatorTest, LoopingClipCallsItsEventOncePerPassAndTriggersRestartFromAnyState) {
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"open", AnimatorParameterType::Trigger}};
    AnimationClip spin;
    spin.name = "spin";
    spin.length = 0.5f;
    spin.loop = true;
    // An event at time zero belongs to the start of a pass, so it must fire when the state is
    // entered and again at each wrap.
    spin.events = {{0.0f, Call("Ping")}};
    AnimationClip open;
    open.name = "open";
    open.length = 1.0f;
    open.events = {{0.1f, Call("DelayedWin", 1.0f)}};
    c->clips = {spin, open};
    c->states = {State("Spin", "spin"), State("Open", "open")};
    AnimatorTransition t;
    t.to = "Open";
    t.conditions = {{"open", AnimatorConditionMode::Trigger}};
    c->transitions = {t};

    Animator* anim;
    Listener* l;
    Object(c, &anim, &l);
    Step(1.9);  // passes starting at 0, 0.5, 1.0 and 1.5
    EXPECT_EQ(l->pings, 4);

    anim->SetTrigger("open");
    // Half a second goes past the event at 0.1 s but not to the clip's end at 1 s, so the second
    // trigger arrives while Open is still playing.
    Step(0.5);
    anim->SetTrigger("open");  // fired again while open: plays it again from the start
    Step(0.5);
    EXPECT_EQ(l->delays.size(), 2u);
    // Spin was left just after 1.9 s, before the pass due at 2.0 s, so no fifth ping is made.
    EXPECT_EQ(l->pings, 4);
}

TEST_F(AnimatorTest, ClipSwitchesANamedChildOnAndOff) {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip glow;
    glow.name = "glow";
    glow.length = 1.0f;
    // For an Active track the first component is the switch: 1 turns the object on, 0 turns it
    // off.
    glow.tracks.push_back(Track(AnimatedProperty::Active, {{0, {1, 0, 0}}, {0.5f, {0, 0, 0}}}, "Body/Glow"));
    c->clips = {glow};
    c->states = {State("Glow", "glow")};
    GameObject* g = Object(c);
    // The children are made after the animator but before its first frame, early enough for the
    // path to be found.
    GameObject* body = GameObject::Create("Body", g->transform());
    GameObject* light = GameObject::Create("Glow", body->transform());
    // Starts switched off, so the first check proves that the clip finds an inactive child and
    // turns it on.
    light->SetActive(false);
    Frames(1);
    EXPECT_TRUE(light->activeSelf());
    Step(0.6);
    EXPECT_FALSE(light->activeSelf());
}

TEST_F(AnimatorTest, CopiesShareTheControllerAndStartAfresh) {
    Animator* anim;
    GameObject* original = Object(BuildController(), &anim);
    anim->SetTrigger("build");
    // Leaves the original 0.2 s into its clip, so a copy that took over the running state would be
    // caught in Build.
    Step(0.2);
    GameObject* copy = Instantiate(original);
    auto* copied = copy->GetComponent<Animator>();
    // The same pointer on both sides: the controller is shared data, while the current state, time
    // and triggers belong to each animator.
    EXPECT_EQ(copied->controller, anim->controller);
    EXPECT_FALSE(copied->IsTriggerSet("build"));
    Frames(1);
    EXPECT_EQ(copied->currentStateName(), "Idle");
    EXPECT_EQ(anim->currentStateName(), "Build");
}

// --- Files -------------------------------------------------------------------------------------

class AnimatorFileTest : public AnimatorTest {
protected:
    // Member order matters for destruction: the library goes first, before the catalogue it was
    // built with and the list its reporter writes to.
    AssetCatalogue assets;
    // Each entry starts with the JSON pointer of the problem, and the tests compare that
    // beginning.
    std::vector<std::string> problems;
    std::unique_ptr<SceneLibrary> library;

    void SetUp() override {
        AnimatorTest::SetUp();
        library = std::make_unique<SceneLibrary>(registry, assets);
        library->SetReporter([this](const LoadProblem& p) { problems.push_back(p.pointer + ": " + p.what); });
    }
    // Wraps the controller in a scene with one object. Animator is the first component, which is
    // why problem pointers begin with /objects/0/components/0/Animator/controller. The Listener is
    // there to receive the clip's event.
    std::vector<GameObject*> Load(const Json& controller) {
        Json doc = {{"objects",
                     Json::array({{{"name", "Log"},
                                   {"components", Json::array({{{"Animator", {{"controller", controller}}}},
                                                               {{"Listener", Json::object()}}})}}})}};
        return library->BuildScene(doc, "log.json", *Engine::Get().activeScene());
    }
};

// A key is a time followed by a value, given as one number or as three. No transition leads back
// to Idle, so Build keeps the last pose. The error cases patch this text and count on its array
// positions.
const char* kLogController = R"({
  "parameters": [{"name": "build", "type": "Trigger"}],
  "defaultState": "Idle",
  "states": [{"name": "Idle"}, {"name": "Build", "clip": "build"}],
  "transitions": [{"from": "Idle", "to": "Build", "conditions": [{"trigger": "build"}]}],
  "clips": [{"name": "build", "length": 0.5,
             "tracks": [{"path": "", "property": "scale", "keys": [[0, 1], [0.5, [2, 3, 4]]]}],
             "events": [{"time": 0.5, "component": "Listener", "method": "DelayedWin", "arg": 2.5}]}]
})";

TEST_F(AnimatorFileTest, ControllerReadFromAFilePlaysAndCallsItsEvent) {
    auto roots = Load(Json::parse(kLogController));
    // The message is evaluated only when the assertion fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(problems.empty()) << problems.front();
    ASSERT_EQ(roots.size(), 1u);
    auto* anim = roots[0]->GetComponent<Animator>();
    ASSERT_TRUE(anim && anim->controller);
    anim->SetTrigger("build");
    Step(1.0);
    // Different values per axis would reveal components that were swapped or collapsed into one.
    EXPECT_EQ(roots[0]->transform()->localScale(), (Vector3{2, 3, 4}));
    auto* l = roots[0]->GetComponent<Listener>();
    ASSERT_EQ(l->delays.size(), 1u);
    EXPECT_FLOAT_EQ(l->delays[0], 2.5f);

    // Written back and read again, it is the same controller.
    SceneWriter writer(registry);
    Json fields = writer.WriteFields(*anim);
    // Cleared so that the second load is judged on its own problems.
    problems.clear();
    auto again = Load(fields["controller"]);
    ASSERT_TRUE(problems.empty()) << problems.front();
    Json second = SceneWriter(registry).WriteFields(*again[0]->GetComponent<Animator>());
    // The two controllers are separate objects, so their written forms are compared. Anything lost
    // or changed in reading or writing would make them differ.
    EXPECT_EQ(second, fields);
}

TEST_F(AnimatorFileTest, MistakesAreReportedWhereTheyAreAndTheControllerIsLeftOut) {
    struct Case {
        const char* edit;  // a JSON merge patch on the good controller
        const char* pointer;
    };
    // A merge patch replaces a whole array, so each case repeats the entries it needs. That also
    // fixes the index in the pointer: Idle stays at 0, so the misspelt clip of Build is reported
    // at /states/1/clip. Keys out of time order are reported at the later entry, /keys/1.
    const Case cases[] = {
        {R"({"transitions": [{"from": "Idle", "to": "Bild", "conditions": [{"trigger": "build"}]}]})", "/transitions/0/to"},
        {R"({"transitions": [{"from": "Idle", "to": "Build", "conditions": [{"trigger": "biuld"}]}]})", "/transitions/0/conditions/0"},
        {R"({"states": [{"name": "Idle"}, {"name": "Build", "clip": "bulid"}]})", "/states/1/clip"},
        {R"({"defaultState": "Rest"})", "/defaultState"},
        {R"({"clips": [{"name": "build", "tracks": [{"property": "scale", "keys": [[0.5, 1], [0, 2]]}]}]})", "/clips/0/tracks/0/keys/1"},
        {R"({"clips": [{"name": "build", "tracks": [{"property": "colour", "keys": []}]}]})", "/clips/0/tracks/0/property"},
        {R"({"clips": [{"name": "build", "events": [{"time": 0.1, "component": "Listener", "method": "Fly"}]}]})", "/clips/0/events/0/method"},
        {R"({"states": [{"name": "Idle", "clip": "build", "sped": 2}, {"name": "Build"}]})", "/states/0/sped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        problems.clear();
        // Parsed anew for each case, because merge_patch changes the document in place and
        // mistakes would otherwise pile up.
        Json controller = Json::parse(kLogController);
        controller.merge_patch(Json::parse(c.edit));
        auto roots = Load(controller);
        ASSERT_FALSE(problems.empty());
        const std::string where = "/objects/0/components/0/Animator/controller" + std::string(c.pointer);
        // Compares only the beginning of the first problem, so the wording after the pointer is
        // free to change and further problems may follow.
        EXPECT_EQ(problems[0].substr(0, where.size()), where) << problems[0];
        // A faulty controller costs neither the object nor its Animator; the controller alone is
        // left null.
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(roots[0]->GetComponent<Animator>()->controller, nullptr);
    }
}
}  // namespace

namespace {
// A log's controller: any state goes to Build on "build"; Build plays a clip without events that
// does not loop, and stays there holding its last pose.
std::shared_ptr<AnimatorController> HoldingController() {
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"build", AnimatorParameterType::Trigger}};
    AnimationClip clip;
    clip.name = "build";
    clip.length = 0.3f;
    clip.tracks.push_back(Track(AnimatedProperty::Scale, {{0, {1, 1, 1}}, {0.3f, {2, 2, 2}}}));
    clip.tracks.push_back(Track(AnimatedProperty::Rotation, {{0, {0, 0, 0}}, {0.3f, {0, 90, 0}}}));
    c->clips.push_back(clip);
    c->states = {State("Idle"), State("Build", "build")};
    AnimatorTransition any;
    // Starting from any state includes Build itself, so the trigger can replay the clip while its
    // last pose is being held.
    any.from = "*";
    any.to = "Build";
    any.conditions = {{"build", AnimatorConditionMode::Trigger}};
    c->transitions = {any};
    return c;
}
}  // namespace

TEST_F(AnimatorTest, APlayedOutClipKeepsHoldingItsPoseCountingTimeAndPlaysAgainOnItsTrigger) {
    Animator* anim;
    GameObject* g = Object(HoldingController(), &anim);
    Transform* t = g->transform();
    Frames(3);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    const float idle = anim->stateTime();
    Frames(2);
    // Measured as a difference over two frames of 1/60 s, so it does not matter how much time Idle
    // had gathered before.
    EXPECT_FLOAT_EQ(anim->stateTime(), idle + 2.0f / 60.0f) << "a waiting state still counts its time";

    anim->SetTrigger("build");
    Step(1.0);  // long past the clip's end
    EXPECT_EQ(anim->currentStateName(), "Build");
    EXPECT_EQ(t->localScale(), Vector3(2, 2, 2));
    const Quaternion held = t->localRotation();
    const float played = anim->stateTime();
    Frames(3);
    // The state's time keeps running past the clip's 0.3 s; only the pose stops changing.
    EXPECT_FLOAT_EQ(anim->stateTime(), played + 3.0f / 60.0f);

    // Something else moves the object: the held pose wins again at the next step.
    t->setLocalScale({0.5f, 0.5f, 0.5f});
    t->setLocalRotation(Quaternion::identity());
    Frames(1);
    EXPECT_EQ(t->localScale(), Vector3(2, 2, 2));
    const Quaternion now = t->localRotation();
    // Comparing bytes is stricter than comparing values: it also tells 0 from -0, and allows no
    // rounding from recomputing the pose.
    EXPECT_EQ(std::memcmp(&held, &now, sizeof(Quaternion)), 0) << "the very rotation the clip writes";

    // Its trigger plays the clip again from the start.
    anim->SetTrigger("build");
    Frames(1);
    // One frame into 0.3 s gives a scale of about 1.06 and a time of about 0.017 s, so both limits
    // prove a restart and not a held end.
    EXPECT_LT(t->localScale().x, 1.3f);
    EXPECT_LT(anim->stateTime(), 0.05f);
    Step(0.5);
    EXPECT_EQ(t->localScale(), Vector3(2, 2, 2));

    // Switched off and on, it starts over from Idle and holds nothing.
    anim->setEnabled(false);
    // Off and on again with no frame between, so the reset has to come from the switching itself
    // and not from a step spent disabled.
    anim->setEnabled(true);
    // A scale the clip does not start or end with. If it survives two frames, the animator has let
    // go of its pose.
    t->setLocalScale({0.5f, 0.5f, 0.5f});
    Frames(2);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_EQ(t->localScale(), Vector3(0.5f, 0.5f, 0.5f));
}

// Waiting animators cost no step of their own, yet count every frame they waited to the bit (paused
// frames not at all), and a trigger set by another animator's event acts in the frame it would
// if they had been stepped all along: this frame for those stepped after the caller, the next for
// those before it.
TEST_F(AnimatorTest, WaitingAnimatorsCountEveryFrameAndWakeInTheFrameTheirTurnGives) {
    Animator *before, *caller, *after;
    Listener* callerListener;
    // The order of creation here is the step order the test depends on: before, caller, after.
    Object(HoldingController(), &before);
    Object(BuildController("WakeOthers"), &caller, &callerListener);
    Object(HoldingController(), &after);
    callerListener->others = {before, after};
    Frames(2);
    // Starts from the animator's own time and adds the same frame times in the same order, so
    // float rounding matches and exact equality can be asked for.
    float expect = before->stateTime();
    for (int i = 0; i < 12; ++i) {
        // Pauses the frames where i is 2 and 7, so ten of the twelve count.
        Time::setTimeScale(i % 5 == 2 ? 0.0f : 1.0f);
        Frames(1);
        if (Time::deltaTime() > 0.0f) expect += Time::deltaTime();
    }
    Time::setTimeScale(1.0f);
    EXPECT_EQ(before->stateTime(), expect) << "the same sum, frame by frame";
    EXPECT_EQ(after->stateTime(), expect);

    caller->SetTrigger("build");
    // Goes frame by frame to stop in the very frame the event fires; a longer step would hide
    // which animator reacted first. The clip needs about 30 frames, and 60 is a limit that ends
    // the loop if the event does not come.
    for (int i = 0; i < 60 && !callerListener->woke; ++i) Frames(1);
    ASSERT_EQ(callerListener->woke, 1);
    EXPECT_EQ(after->currentStateName(), "Build") << "stepped after the caller: in the same frame";
    EXPECT_EQ(before->currentStateName(), "Idle") << "stepped before the caller: its step had been taken";
    Frames(1);
    // The trigger set after this animator's turn stayed set until its next step, one frame later.
    EXPECT_EQ(before->currentStateName(), "Build");
}
