// A small stretch of track built in code for the gate and obstacle tests: the launcher (for its
// log template and log parent), the haptics manager, the log template itself (body, capsule lying
// along x, fire child), and builders for each track element shaped as the levels shape them.
// Real engine, real physics; logs on layers 8 and 9 as in the levels. Tests that need exact
// positions switch gravity off, so logs keep the velocity they are given and copies stay where
// they were made.
#pragma once


#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Preferences.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/TextLabel.h"
#include "game/audio/HapticManager.h"
#include "game/logs/PlayerManager.h"
#include "game/logs/WoodPiece.h"
#include "game/track/BreakableWood.h"
#include "game/track/DeadZone.h"
#include "game/track/Multiplier.h"
#include "game/track/Obstacle.h"
#include "game/track/Pusher.h"
#include "game/track/Shuttle.h"
#include "tests/support/EngineTest.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TraceRecorder.h"

// Counts the trigger reports an object receives (to see that a report really came).
struct TriggerProbe : ComponentBase<TriggerProbe> {
    int enters = 0, exits = 0;
    void OnTriggerEnter(Collider*) override { ++enters; }
    void OnTriggerExit(Collider*) override { ++exits; }
};

class TrackTest : public EngineTest {
protected:
    ScratchDataFolder dataFolder;
    TraceRecorder trace;
    std::vector<nlohmann::json>& events = trace.events;
    std::vector<std::string> logLines;
    GameObject* logTemplate = nullptr;
    PlayerManager* launcher = nullptr;
    Transform* logs = nullptr;  // the log parent

    void SetUp() override {
        EngineTest::SetUp();
        Listen();
        SetUpScene();
    }
    void Listen() override {
        trace.Start();
        Debug::SetListener([this](const std::string&, const std::string& text) { logLines.push_back(text); });
    }

    void SetUpScene() {
        // As in the levels: fresh logs touch neither each other nor settled ones.
        SceneSettings& s = Engine::Get().activeScene()->settings;
        s.SetLayersCollide(WoodPiece::kFreshLayer, WoodPiece::kFreshLayer, false);
        s.SetLayersCollide(WoodPiece::kFreshLayer, WoodPiece::kSettledLayer, false);
        Engine::AwakeBatch batch;
        logTemplate = MakeLogTemplate();
        GameObject* truck = GameObject::Create("Launcher");
        launcher = truck->AddComponent<PlayerManager>();
        logs = GameObject::Create("Logs")->transform();
        launcher->woodTemplate = logTemplate;
        launcher->woodParent = logs;
        GameObject::Create("Haptics")->AddComponent<HapticManager>();
    }
    // A clean engine inside a test, for tables whose rows each need a track of their own.
    void Restart() {
        ResetEngine();
        Time::setTimeScale(1.0f);
        events.clear();
        logLines.clear();
        SetUpScene();
    }

    static void NoGravity() { Engine::Get().activeScene()->settings.gravity = Vector3::zero(); }

    static GameObject* MakeLogTemplate() {
        GameObject* log = GameObject::Create("Log", Engine::Get().templateScene());
        auto* wood = log->AddComponent<WoodPiece>();
        wood->speed = 6.0f;
        wood->fireSpeed = 1.2f;
        wood->littlePushPower = 0.0f;  // no extra weight nor nudges: logs keep the velocity given
        wood->pushTime = 1000.0f;
        log->AddComponent<Rigidbody>()->setMass(1.0f);
        auto* capsule = log->AddComponent<CapsuleCollider>();
        capsule->setRadius(0.15f);
        capsule->setHeight(1.0f);
        capsule->setDirection(0);
        GameObject* fire = GameObject::Create("Fire", log->transform());
        fire->SetActive(false);
        wood->fireEffect = fire;
        return log;
    }

    static GameObject* Make(const std::string& name, Vector3 at, Transform* parent = nullptr) {
        GameObject* g = GameObject::Create(name, parent);
        g->transform()->setPosition(at);
        return g;
    }
    static BoxCollider* Box(GameObject* g, Vector3 size, bool trigger, Vector3 center = {}) {
        auto* box = g->AddComponent<BoxCollider>();
        box->setSize(size);
        box->setCenter(center);
        box->setIsTrigger(trigger);
        return box;
    }
    // A floor falling one in five along +z, as steep as the levels' track: y = -0.2 z on its top.
    static constexpr float kSlope = 0.2f;
    static GameObject* Slope() {
        const float pitch = std::atan(kSlope) * 180.0f / 3.14159265f;
        const Quaternion tilt = Quaternion::Euler(pitch, 0, 0);
        GameObject* slope = Make("Slope", tilt * Vector3(0, -0.5f, 0));
        slope->transform()->setRotation(tilt);
        Box(slope, {40, 1, 80}, false);
        return slope;
    }
    static GameObject* Floor() {
        GameObject* floor = Make("Floor", {0, -0.5f, 0});
        Box(floor, {40, 1, 80}, false);
        return floor;
    }

    // --- Logs -----------------------------------------------------------------------------------

    // A log in play (under the log parent), moving at `velocity`.
    WoodPiece* Log(Vector3 at, Vector3 velocity = {}, Quaternion rotation = {}) {
        GameObject* g = Instantiate(logTemplate, at, rotation, logs);
        if (velocity != Vector3::zero()) g->GetComponent<Rigidbody>()->setVelocity(velocity);
        return g->GetComponent<WoodPiece>();
    }
    static Rigidbody* Body(WoodPiece* w) { return w->gameObject()->GetComponent<Rigidbody>(); }
    std::vector<WoodPiece*> LogsInPlay() const {
        std::vector<WoodPiece*> out;
        for (Transform* t : logs->children())
            if (!t->gameObject()->IsDestroying()) out.push_back(t->gameObject()->GetComponent<WoodPiece>());
        return out;
    }
    int CountEvents(const std::string& ev) const {
        int n = 0;
        for (const auto& e : events) n += e.value("ev", "") == ev ? 1 : 0;
        return n;
    }
    int CountLines(const std::string& text) const {
        int n = 0;
        for (const auto& l : logLines) n += l == text ? 1 : 0;
        return n;
    }
    // Frames until the condition holds; false when `seconds` ran out first.
    template <class F> bool Until(F done, double seconds = 10.0) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    // --- Gates ----------------------------------------------------------------------------------

    // A gate as the levels build it: a trigger across the way, the "X" label, one blade hanging
    // from the top beam, and the chips effect.
    Multiplier* MakeGate(const std::string& name, Vector3 at, int base,
                         MultiplierTypes type = MultiplierTypes::Static, Vector3 size = {4, 1.5f, 0.4f}) {
        GameObject* g = Make(name, at);
        Box(g, size, true, {0, size.y / 2, 0});
        auto* gate = g->AddComponent<Multiplier>();
        gate->type = type;
        gate->multiplyValue = base;
        gate->muliplierText = Make("Label", at + Vector3(0, 2, 0), g->transform())->AddComponent<TextLabel>();
        GameObject* blade = Make("Blade", at + Vector3(0.5f, 1.2f, 0), g->transform());
        blade->transform()->setRotation(Quaternion::Euler(0, 0, 90));
        blade->AddComponent<MeshRenderer>()->mesh = "Cylinder";
        gate->sawBlade = blade;
        auto* chips = Make("Chips", at + Vector3(0, 1, 0), g->transform())->AddComponent<ParticleSystem>();
        chips->playOnAwake = false;
        gate->woodCutEffect = chips;
        return gate;
    }
    // A gate whose set-up rolled `value` from `base`: seeds are tried in turn, each gate set up in
    // a frame of its own, until one rolls it. The shared generator starts over at seed 1 after.
    // `setup` fills in what the scene would before the gate's set-up runs.
    Multiplier* RollGate(const std::string& name, Vector3 at, int base, int value,
                         MultiplierTypes type = MultiplierTypes::Static, Vector3 size = {4, 1.5f, 0.4f},
                         const std::function<void(Multiplier*)>& setup = {}) {
        for (uint64_t seed = 1; seed < 500; ++seed) {
            Random::InitState(seed);
            Ref<Multiplier> gate = MakeGate(name, at, base, type, size);
            if (setup) setup(gate.get());
            Frames(1);
            if (gate && gate->multiplyValue == value) {
                Random::InitState(1);
                return gate.get();
            }
            if (gate) Destroy(gate->gameObject());
            Frames(1);
        }
        ADD_FAILURE() << "no seed rolls " << value << " from " << base;
        return nullptr;
    }
    static std::vector<Transform*> Blades(Multiplier* gate) {
        std::vector<Transform*> out;
        for (Transform* t : gate->transform()->children())
            if (t->gameObject()->name.rfind("Blade", 0) == 0) out.push_back(t);
        return out;
    }

    // --- Obstacles ------------------------------------------------------------------------------

    Obstacle* MakeObstacle(const std::string& name, Vector3 at, int amount = 10) {
        GameObject* g = Make(name, at);
        auto* o = g->AddComponent<Obstacle>();
        o->amountToBurn = amount;
        o->myCollider = Box(g, {2, 1, 1}, true, {0, 0.5f, 0});
        o->remainingAmountToBurnText = Make("Count", at + Vector3(0, 1.5f, 0), g->transform())->AddComponent<TextLabel>();
        GameObject* smoke = Make("Smoke", at + Vector3(0, 1, 0), g->transform());
        smoke->AddComponent<ParticleSystem>();
        o->smokeEffect = smoke;
        return o;
    }

    static AnimatorState State(std::string name, std::string clip = "", std::string timeParameter = "") {
        AnimatorState st;
        st.name = std::move(name);
        st.clip = std::move(clip);
        st.timeParameter = std::move(timeParameter);
        return st;
    }
    static AnimationClip Clip(std::string name, float length, AnimatedProperty property, std::vector<AnimationKey> keys) {
        AnimationClip clip;
        clip.name = std::move(name);
        clip.length = length;
        AnimationTrack track;
        track.property = property;
        track.keys = std::move(keys);
        clip.tracks = {track};
        return clip;
    }
    // A transition from any state on a trigger.
    static AnimatorTransition OnTrigger(std::string to, std::string trigger) {
        AnimatorTransition t;
        t.from = "*";
        t.to = std::move(to);
        AnimatorCondition cond;
        cond.parameter = std::move(trigger);
        cond.mode = AnimatorConditionMode::Trigger;
        t.conditions = {cond};
        return t;
    }
    static AnimatorParameter Param(std::string name, AnimatorParameterType type) {
        AnimatorParameter p;
        p.name = std::move(name);
        p.type = type;
        return p;
    }

    // A wall's animator: "amount" bends it, "break" knocks it down.
    static std::shared_ptr<AnimatorController> WallController() {
        auto c = std::make_shared<AnimatorController>();
        c->parameters = {Param("amount", AnimatorParameterType::Float), Param("break", AnimatorParameterType::Trigger)};
        c->clips = {Clip("bend", 1.0f, AnimatedProperty::Rotation, {{0, {0, 0, 0}}, {1, {-20, 0, 0}}}),
                    Clip("fall", 0.5f, AnimatedProperty::Rotation, {{0, {-20, 0, 0}}, {0.5f, {-90, 0, 0}}})};
        c->states = {State("Bend", "bend", "amount"), State("Broken", "fall")};
        c->transitions = {OnTrigger("Broken", "break")};
        return c;
    }

    struct Wall {
        BreakableWood* wall;
        BoxCollider* volume;  // the wall's own box: the trigger that counts the logs
        BoxCollider* plank;   // holds logs back
        CapsuleCollider* post;
        GameObject* splinters;
        Transform* sign;      // the number's parent
        Animator* anim;
    };
    // A wall across the way at z = at.z: its counting volume reaches 2 m back up the track.
    Wall MakeWall(const std::string& name, Vector3 at, int number) {
        Wall w;
        GameObject* g = Make(name, at);
        w.volume = Box(g, {4, 1.5f, 2.2f}, true, {0, 0.75f, -1.0f});
        w.wall = g->AddComponent<BreakableWood>();
        w.wall->numberTobreak = number;
        w.anim = g->AddComponent<Animator>();
        w.anim->controller = WallController();
        GameObject* plank = Make("Plank", at + Vector3(0, 0.6f, 0.1f), g->transform());
        w.plank = Box(plank, {4, 1.2f, 0.2f}, false);
        GameObject* post = Make("Post", at + Vector3(-2.1f, 0.6f, 0.1f), g->transform());
        w.post = post->AddComponent<CapsuleCollider>();
        w.splinters = Make("Splinters", at + Vector3(0, 0.6f, 0), g->transform());
        w.splinters->SetActive(false);
        w.sign = Make("Sign", at + Vector3(0, 1.8f, 0), g->transform())->transform();
        w.wall->numberTobreakText = Make("Number", at + Vector3(0, 1.8f, 0), w.sign)->AddComponent<TextLabel>();
        w.wall->boxColliders = {w.plank};
        w.wall->capsuleColliders = {w.post};
        w.wall->breakEffects = {w.splinters};
        return w;
    }

    static std::shared_ptr<AnimatorController> PusherController() {
        auto c = std::make_shared<AnimatorController>();
        c->parameters = {Param("open", AnimatorParameterType::Trigger)};
        c->clips = {Clip("flap", 0.3f, AnimatedProperty::Scale, {{0, {1, 1, 1}}, {0.15f, {1, 1.4f, 1}}, {0.3f, {1, 1, 1}}})};
        c->states = {State("Idle"), State("Open", "flap")};
        c->transitions = {OnTrigger("Open", "open")};
        return c;
    }
    // A pusher pad whose up axis is `up`, throwing with `pow`.
    Pusher* MakePusher(const std::string& name, Vector3 at, Quaternion rotation, float pow) {
        GameObject* g = Make(name, at);
        g->transform()->setRotation(rotation);
        Box(g, {4, 0.6f, 0.6f}, true);
        auto* p = g->AddComponent<Pusher>();
        p->pow = pow;
        g->AddComponent<Animator>()->controller = PusherController();
        return p;
    }

    // Sets `g` travelling between markers at `markers` (children of "{name}Path", in order), as
    // the levels make a pit or a block cross the track.
    static Shuttle* MakeShuttle(GameObject* g, const std::vector<Vector3>& markers, float speed, float wait) {
        GameObject* path = Make(g->name + "Path", {});
        for (size_t i = 0; i < markers.size(); ++i) Make(std::string(1, char('A' + i)), markers[i], path->transform());
        auto* s = g->AddComponent<Shuttle>();
        s->speed = speed;
        s->waitingTime = wait;
        s->wayPointsParent = path->transform();
        return s;
    }

    DeadZone* MakeDeadZone(const std::string& name, Vector3 at, Vector3 size = {4, 1, 2}) {
        GameObject* g = Make(name, at);
        Box(g, size, true);
        return g->AddComponent<DeadZone>();
    }
};
