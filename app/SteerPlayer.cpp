// `steer`: the built-in good player. It looks down the phase-one track the way a person does (the
// gates and what their signs say, the burning blocks and their counts, pits, pushers, walls, the
// moving gates' travel), picks the lane where a log brings the most logs to the stack, and drags
// truck 1 (or turns its arrow) there with one finger, watching the truck on screen until it sits
// over the lane. It touches for truck 2 as soon as truck 2 is ready.
//
//   Sight         what is on screen: the track's elements, what their signs and counts say
//   Gate watch    how each moving gate travels, to say where it will be when a log gets there
//   Lanes         how long logs take down the track (learnt by following them), and what one log
//                 shot down a lane brings to the stack
//   Steer player  the level from the first touch to truck 2: the truck or its arrow on screen,
//                 the lane chosen, and the hand (drags at a person's speed, feels how far a drag
//                 moves the truck, lifts and grips again at the screen's edge)
#include "app/SteerPlayer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/Finger.h"
#include "app/PlayerBase.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/TextLabel.h"
#include "game/GameEvents.h"

namespace {

// =============================================================================================
// Sight
// =============================================================================================

enum class Kind { Gate, Obstacle, Wall, Pit, Pusher };

struct Element {
    Kind kind;
    std::string name;
    float x = 0, z = 0;
    float halfWidth = 0;  // of what the log must meet, across the track
    float halfDepth = 0;  // along the track
    int number = 0;       // the gate's multiplier, the block's or wall's count
    bool moving = false;  // a gate in a groove
    float grooveLo = 0, grooveHi = 0;

    bool operator==(const Element&) const = default;
};

// "Gate3" is a gate, "GateFrame" is not.
bool NamedAs(const std::string& name, const char* prefix) {
    const size_t n = std::char_traits<char>::length(prefix);
    if (name.size() <= n || name.compare(0, n, prefix) != 0) return false;
    for (size_t i = n; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// A burnt block shrinks away and a broken wall's sign shrinks to nothing: what is gone is ignored.
bool ShrunkAway(const GameObject* g, const TextLabel* label) {
    if (std::fabs(g->transform()->lossyScale().x) < 0.05f) return true;
    return label && std::fabs(label->transform()->lossyScale().x) < 0.05f;
}

int NumberShown(const TextLabel* label) {
    if (!label) return 0;
    int v = 0;
    bool any = false;
    for (char c : label->text)
        if (std::isdigit(static_cast<unsigned char>(c))) {
            v = v * 10 + (c - '0');
            any = true;
        } else if (any) {
            break;
        }
    return v;
}

Vector3 HalfSizeOf(const GameObject* g) {
    const BoxCollider* box = g->GetComponent<BoxCollider>();
    if (!box) return {0.5f, 0.5f, 0.5f};
    const Vector3 size = box->size(), scale = g->transform()->lossyScale();
    return {0.5f * std::fabs(size.x * scale.x), 0.5f * std::fabs(size.y * scale.y), 0.5f * std::fabs(size.z * scale.z)};
}

// Reads one element off the track, or returns false where there is nothing to see (an object put
// away, a block burnt away, a wall broken).
// `label` is the sign it shows, if any.
bool See(Transform* t, Kind kind, bool moving, const TextLabel* label, Element& e) {
    GameObject* g = t->gameObject();
    if (!g->activeInHierarchy()) return false;
    if (kind != Kind::Gate && ShrunkAway(g, label)) return false;
    e = Element{};
    e.kind = kind;
    e.moving = moving;
    e.name = g->name;
    const Vector3 p = t->position();
    e.x = p.x;
    e.z = p.z;
    const Vector3 half = HalfSizeOf(g);
    e.halfWidth = half.x;
    e.halfDepth = half.z;
    if (kind == Kind::Gate || kind == Kind::Obstacle || kind == Kind::Wall) e.number = NumberShown(label);
    if (moving) {
        // The groove the posts slide in shows how far the gate travels.
        e.grooveLo = e.grooveHi = e.x;
        if (Transform* parent = t->parent())
            if (Transform* groove = parent->Find(e.name + "Groove")) {
                float reach = 0;
                for (Transform* c : groove->children()) reach = std::max(reach, std::fabs(c->lossyScale().x));
                const float gx = groove->position().x;
                const float travel = std::max(0.0f, reach * 0.5f - e.halfWidth);
                e.grooveLo = gx - travel;
                e.grooveHi = gx + travel;
            }
    }
    return true;
}

// Where on the level the player looks: the track's elements and the three things it watches,
// found once the level is laid out. The track is built when the level loads and never gains an
// element, so the player need not search the whole scene (hundreds of logs) on every frame; what
// changes (put away, burnt, broken, moved) is read from the objects each time.
class SceneIndex {
public:
    void Build() {
        *this = SceneIndex{};
        if (Scene* s = SceneManager::activeScene())
            for (Transform* root : s->rootObjects()) Walk(root, true);
        for (Transform* root : Engine::Get().persistentScene().rootObjects()) Walk(root, false);
    }

    // The elements in view, nearest the truck first.
    void LookAtTrack(std::vector<Element>& out) const {
        out.clear();
        Element e;
        for (const Spot& spot : spots_)
            if (Transform* t = spot.at.get(); t && See(t, spot.kind, spot.moving, Sign(spot), e)) out.push_back(e);
        std::sort(out.begin(), out.end(), [](const Element& a, const Element& b) { return a.z < b.z; });
    }

    // The first object of that role that is in play, in the scene's own order.
    GameObject* truck() const { return FirstLive(truck_); }
    GameObject* arrow() const { return FirstLive(arrow_); }
    GameObject* logs() const { return FirstLive(logs_); }

private:
    struct Spot {
        Ref<Transform> at;
        Kind kind;
        bool moving;
        std::vector<Ref<TextLabel>> labels;  // every label inside it, in the hierarchy's order
    };

    // The sign an element shows: its first label in play, as a look through its parts finds it.
    static const TextLabel* Sign(const Spot& spot) {
        for (const Ref<TextLabel>& r : spot.labels)
            if (const TextLabel* label = r.get(); label && label->gameObject()->activeInHierarchy()) return label;
        return nullptr;
    }

    static GameObject* FirstLive(const std::vector<Ref<GameObject>>& named) {
        for (const Ref<GameObject>& r : named)
            if (GameObject* g = r.get(); g && g->activeInHierarchy()) return g;
        return nullptr;
    }

    void Walk(Transform* t, bool onTrack) {
        GameObject* g = t->gameObject();
        const std::string& n = g->name;
        if (n == "Truck1") truck_.emplace_back(g);
        if (n == "Arrow1") arrow_.emplace_back(g);
        if (n == "Logs") logs_.emplace_back(g);
        static constexpr struct {
            const char* prefix;
            Kind kind;
            bool moving;
        } kNames[] = {{"Gate", Kind::Gate, false},         {"Moving", Kind::Gate, true},
                      {"Obstacle", Kind::Obstacle, false}, {"Wall", Kind::Wall, false},
                      {"Pit", Kind::Pit, false},           {"Pusher", Kind::Pusher, false}};
        for (const auto& k : kNames)
            if (onTrack && NamedAs(n, k.prefix)) {
                std::vector<Ref<TextLabel>> labels;
                for (TextLabel* label : g->GetComponentsInChildren<TextLabel>(true)) labels.emplace_back(label);
                spots_.push_back({Ref<Transform>(t), k.kind, k.moving, std::move(labels)});
                return;  // nothing of interest inside an element
            }
        for (Transform* c : t->children()) Walk(c, onTrack);
    }

    std::vector<Spot> spots_;
    std::vector<Ref<GameObject>> truck_, arrow_, logs_;
};

// =============================================================================================
// Gate watch
// =============================================================================================

// A moving gate travels from one end of its groove to the other, pauses at each end and stops for
// good where it cuts its first log. This is what a player learns from watching it.
struct GateWatch {
    float x = 0;
    double seenAt = -1;
    float speed = 0;      // world units per second while it moves
    int heading = 0;      // +1 right, -1 left, 0 not seen moving yet
    double stillSince = -1;
    double pause = 2.0;   // seconds it rests at an end
    bool everMoved = false;
    bool stopped = false;
    float lo = 0, hi = 0;

    bool AtEnd(float p) const { return std::fabs(p - lo) < 0.08f || std::fabs(p - hi) < 0.08f; }

    void See(const Element& e, double t) {
        if (seenAt < 0) {
            x = e.x;
            seenAt = t;
            lo = e.grooveLo;
            hi = e.grooveHi;
            stillSince = t;
            return;
        }
        const double dt = t - seenAt;
        if (dt <= 0) return;
        const float dx = e.x - x;
        if (std::fabs(dx) > 1e-4f) {
            const int h = dx > 0 ? 1 : -1;
            if (heading != 0 && h != heading) {
                // It turned: this is where its travel ends.
                if (heading > 0) hi = x;
                else lo = x;
            }
            if (everMoved && stillSince >= 0 && AtEnd(x)) pause = 0.5 * pause + 0.5 * (t - stillSince);
            heading = h;
            const float v = std::fabs(dx) / static_cast<float>(dt);
            speed = speed <= 0 ? v : 0.7f * speed + 0.3f * v;
            everMoved = true;
            stillSince = -1;
        } else if (stillSince < 0) {
            stillSince = seenAt;
            // Reaching an end, it pauses; stopping anywhere else means it has cut a log.
            if (!AtEnd(x)) stopped = true;
        }
        if (stillSince >= 0 && t - stillSince > pause + 0.6) stopped = true;
        x = e.x;
        seenAt = t;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }

    // Where the gate will stand `ahead` seconds from the last look.
    float Predict(double ahead) const {
        if (stopped || hi - lo < 0.05f) return x;
        float p = x;
        int dir = heading;
        double rest = 0;
        const float v = speed > 0 ? speed : 1.5f;
        if (stillSince >= 0) {
            rest = std::max(0.0, pause - (seenAt - stillSince));
            dir = std::fabs(p - lo) < std::fabs(p - hi) ? 1 : -1;
        } else if (dir == 0) {
            dir = 1;
        }
        double left = ahead;
        for (int guard = 0; guard < 16 && left > 0; ++guard) {
            if (rest > 0) {
                const double r = std::min(rest, left);
                rest -= r;
                left -= r;
                continue;
            }
            const float end = dir > 0 ? hi : lo;
            const double need = std::fabs(end - p) / v;
            if (need >= left) return p + dir * v * static_cast<float>(left);
            p = end;
            left -= need;
            rest = pause;
            dir = -dir;
        }
        return p;
    }
};

// =============================================================================================
// Lanes
// =============================================================================================

// How long a log takes from its shot to each metre down the track. A log first flies and lands,
// then rolls down the slope; the player times moving gates by this, and learns it by following
// the logs it shoots (the first log of each shot, before the gates copy it).
class LogWatch {
public:
    static constexpr int kMetres = 24;

    // Seconds from the shot until the log reaches z.
    double ArrivalAfterShot(float z) const {
        z = std::clamp(z, 0.0f, static_cast<float>(kMetres - 1));
        const int i = static_cast<int>(z);
        const float f = z - i;
        const double a = At(i), b = At(std::min(i + 1, kMetres - 1));
        return a + (b - a) * f;
    }

    // A log shot just now: the log parent's child that is new and still by the truck.
    void Shot(double t) { pendingShot_ = t; }

    void See(double t, GameObject* parent) {
        if (!parent) return;
        Transform* logs = parent->transform();
        if (pendingShot_ >= 0) {
            Transform* fresh = nullptr;
            float freshZ = 1e9f;
            for (Transform* c : logs->children()) {
                bool known = false;
                for (const Flight& f : flights_) known = known || f.log.get() == c;
                if (!known && c->position().z < freshZ) {
                    fresh = c;
                    freshZ = c->position().z;
                }
            }
            if (fresh) flights_.push_back({Ref<Transform>(fresh), pendingShot_, freshZ});
            pendingShot_ = -1;
        }
        for (size_t k = 0; k < flights_.size();) {
            Flight& f = flights_[k];
            Transform* log = f.log.get();
            const double age = t - f.shotAt;
            if (!log || age > 8.0 || f.lastZ >= kMetres - 1) {
                flights_.erase(flights_.begin() + static_cast<long>(k));
                continue;
            }
            const float z = log->position().z;
            for (int m = std::max(0, static_cast<int>(std::ceil(f.lastZ))); m <= std::min(z, kMetres - 1.0f); ++m) {
                if (m < f.lastZ) continue;
                // The moment it crossed metre m, between the last look and this one.
                learned_[m] = learned_[m] < 0 ? age : 0.7 * learned_[m] + 0.3 * age;
            }
            f.lastZ = std::max(f.lastZ, z + 1e-4f);
            ++k;
        }
    }

private:
    struct Flight {
        Ref<Transform> log;
        double shotAt;
        float lastZ;
    };
    // Before any log has been followed: it flies the first seven metres at about five metres a
    // second, then rolls at about four. Past the last metre seen, that pace from there.
    double At(int m) const {
        if (learned_[m] >= 0) return learned_[m];
        for (int k = m - 1; k >= 0; --k)
            if (learned_[k] >= 0) return learned_[k] + 0.24 * (m - k);
        return m <= 7 ? 0.19 * m - 0.04 : 1.29 + 0.24 * (m - 7);
    }
    double learned_[kMetres] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<Flight> flights_;
    double pendingShot_ = -1;
};

// A log meets what overlaps it across its length (half of it is 0.5); a lane counts on a little
// less, so the player aims well inside a gate rather than at its edge.
constexpr float kLogHalfLength = 0.3f;
// How far to either side of the lane its logs go, and how near a pit or a fire may take them. A
// truck that drives over a lane drops its logs straight into it; an arrow throws them there, and
// they land where they are thrown, but its copies then fly on sideways, so the arrow is held
// nearer the hazards rather than sending the copies over the rail.
struct Spread {
    float aim, hazard;
};
constexpr Spread kTruckSpread{0.3f, 0.6f}, kArrowSpread{0.2f, 0.3f};

// Logs going down the track side by side: a share of one shot's logs at one place across it.
struct Bunch {
    float x;
    float weight;
    float airborneUntil;  // thrown by a pusher: flies over pits up to this z
};

// Where logs may lie across the track: the rails hold them in.
constexpr float kRail = 2.5f;

// Spreads `weight` at x over a few places around it (weights 1:2:1), as logs jostle sideways.
void Jostle(std::vector<Bunch>& out, float x, float weight, float airborneUntil, float by) {
    out.push_back({std::clamp(x - by, -kRail, kRail), weight * 0.25f, airborneUntil});
    out.push_back({std::clamp(x, -kRail, kRail), weight * 0.5f, airborneUntil});
    out.push_back({std::clamp(x + by, -kRail, kRail), weight * 0.25f, airborneUntil});
}

// Logs at the stack from one log shot down lane x, when `shotsLeft` logs like it are still to come;
// `gateAt` gives each gate's x when it gets there. The log is followed as a handful of places across
// the track (its aim is never exact), each met or missed by what stands there.
struct LaneScratch {
    std::vector<Bunch> bunches, next;
};

template <class GateAt>
float LaneValue(float x, const std::vector<Element>& track, int shotsLeft, GateAt gateAt, LaneScratch& scratch,
                const Spread& spread) {
    std::vector<Bunch>& bunches = scratch.bunches;
    std::vector<Bunch>& next = scratch.next;
    bunches.clear();
    // Where the truck stands is not quite where its logs go: they leave a little to either side.
    Jostle(bunches, x, 1.0f, -1e9f, spread.aim);
    for (const Element& e : track) {
        // What takes logs away is feared over the whole log's length, and more: logs wander.
        const bool hazard = e.kind == Kind::Pit || e.kind == Kind::Obstacle;
        const float h = e.halfWidth + (hazard ? spread.hazard : kLogHalfLength);
        if (e.kind == Kind::Wall) {
            // The stream piles up against a wall until enough logs press on it at once; a stream
            // too thin to ever gather that many stays behind it.
            float arriving = 0;
            for (const Bunch& b : bunches) arriving += b.weight;
            if (arriving * std::max(shotsLeft, 1) < static_cast<float>(e.number)) return 0.0f;
            continue;
        }
        next.clear();
        // A fire burns its count of logs in all and then burns down: the shots still to come share
        // it (after a gate that multiplies them, it takes only the first few).
        float budget = static_cast<float>(e.number) / static_cast<float>(std::max(shotsLeft, 1));
        const float gx = e.kind == Kind::Gate ? gateAt(e) : e.x;
        for (const Bunch& b : bunches) {
            const bool meets = std::fabs(b.x - gx) < h;
            switch (e.kind) {
            case Kind::Gate:
                if (!meets) {
                    next.push_back(b);
                } else {
                    // The copies come out on the cut log and beside it, to its left, then spring apart.
                    const int v = std::max(e.number, 1);
                    for (int a = 0; a < v; ++a) {
                        const float off = a % 2 == 0 ? 0.0f : -(a + 1) * 0.15f;
                        Jostle(next, b.x + off, b.weight, b.airborneUntil, 0.45f);
                    }
                }
                break;
            case Kind::Obstacle: {
                const float burnt = meets ? std::min(b.weight, std::max(budget, 0.0f)) : 0.0f;
                budget -= burnt;
                next.push_back({b.x, b.weight - burnt, b.airborneUntil});
                break;
            }
            case Kind::Pit:
                if (!meets) {
                    next.push_back(b);
                } else if (e.z + e.halfDepth < b.airborneUntil) {
                    next.push_back(b);  // thrown over it
                }
                break;
            case Kind::Pusher:
                if (meets) next.push_back({b.x, b.weight, e.z + 3.5f});
                else next.push_back(b);
                break;
            case Kind::Wall:
                break;
            }
        }
        // Logs that lie together go on together: places a few centimetres apart are merged.
        std::sort(next.begin(), next.end(), [](const Bunch& a, const Bunch& b) {
            return a.x < b.x || (a.x == b.x && a.airborneUntil < b.airborneUntil);
        });
        bunches.clear();
        for (const Bunch& b : next) {
            if (b.weight < 1e-5f) continue;
            if (!bunches.empty() && std::fabs(bunches.back().x - b.x) < 0.05f &&
                bunches.back().airborneUntil == b.airborneUntil) {
                Bunch& m = bunches.back();
                const float w = m.weight + b.weight;
                m.x = (m.x * m.weight + b.x * b.weight) / w;
                m.weight = w;
            } else {
                bunches.push_back(b);
            }
        }
    }
    float total = 0;
    for (const Bunch& b : bunches) total += b.weight;
    return total;
}

// =============================================================================================
// Steer player
// =============================================================================================

class SteerPlayer : public Autoplay {
public:
    void OnTrace(const nlohmann::json& e) override {
        const std::string ev = e.value("ev", "");
        if (ev == EngineEvents::kSceneLoaded) {
            const double t = now_;
            *this = SteerPlayer{};
            now_ = sceneAt_ = t;
            stage_ = Stage::Menu;
        } else if (ev == GameEvents::kPhase) {
            const std::string v = e.value("value", "");
            if (v == "Second") {
                stage_ = Stage::WaitTruck2;
                secondAt_ = now_;
                finger_.Lift();
            } else if (v == "Third") {
                stage_ = Stage::Done;
                finger_.Lift();
            }
        } else if (ev == GameEvents::kShot) {
            const std::string phase = e.value("phase", "");
            if (phase == "First") {
                if (lastShot_ >= 0) shotGap_ = 0.7 * shotGap_ + 0.3 * (now_ - lastShot_);
                lastShot_ = now_;
                remaining_ = e.value("remaining", 0);
                flights_.Shot(now_);
                if (remaining_ == 0 && reach_.found()) {
                    lanes_.LastShot(reach_.Fraction(reach_.Control()));
                    lanes_.Steered(finger_.turns(), finger_.mostTurnsInASecond(), now_ - firstTouch_);
                }
            } else if (phase == "Second" && stage_ == Stage::WaitTruck2) {
                stage_ = Stage::Done;
                finger_.Lift();
            }
        } else if (ev == GameEvents::kState) {
            const std::string v = e.value("value", "");
            if (v == "Win" || v == "Lose") {
                stage_ = Stage::Done;
                finger_.Lift();
            }
        }
    }

    std::string Summary() const override { return lanes_.Summary(); }

    void Frame(double t) override {
        frameTime_ = std::clamp(t - now_, 1.0 / 240.0, 1.0 / 20.0);
        now_ = t;
        w_ = static_cast<float>(Input::screenWidth());
        h_ = static_cast<float>(Input::screenHeight());
        switch (stage_) {
        case Stage::Menu:
        case Stage::Steer:
            PlayFirstPhase(t);
            break;
        case Stage::WaitTruck2:
            // Truck 2 is ready two seconds after the hand-over; a touch too early does nothing, so
            // touch again now and then until it shoots.
            if (t >= secondAt_ + 2.02 && (!finger_.held() || t - pressedAt_ > 0.4)) {
                if (finger_.held()) {
                    finger_.Lift();
                } else {
                    finger_.Press({w_ * 0.5f, h_ * 0.35f});
                    pressedAt_ = t;
                }
            }
            break;
        case Stage::Done:
        case Stage::Idle:
            break;
        }
    }

private:
    enum class Stage { Idle, Menu, Steer, WaitTruck2, Done };

    // What the player controls in phase one: the truck's lane, or where the arrow points.
    struct Control {
        float laneX = 0;            // world x that the next log takes
        Vector3 at;                 // the world point the finger lines up with the target
    };

    bool SeeControl(Control& c, const std::vector<Element>& track) const {
        GameObject* truck = index_.truck();
        if (!truck) return false;
        c.at = truck->transform()->position();
        c.laneX = c.at.x;
        GameObject* arrow = index_.arrow();
        if (!arrow) return true;
        // The arrow is shown only where the player aims. Where it points is what it shows: from
        // its foot to the farthest of its parts (the head), carried on down the track to the
        // first thing on it that the logs should meet or miss.
        Transform* a = arrow->transform();
        const Vector3 foot = a->position();
        Vector3 tip = foot + a->forward();
        float far = 0;
        for (Transform* part : a->children()) {
            const float d = (part->position() - foot).magnitude();
            if (d > far) {
                far = d;
                tip = part->position();
            }
        }
        const Vector3 dir = tip - foot;
        float zRef = 8.0f;
        for (const Element& e : track)
            if (e.kind != Kind::Wall && e.z > foot.z + 1.0f) {
                zRef = e.z;
                break;
            }
        if (dir.z < 0.2f * std::fabs(dir.x) || dir.z <= 0) {
            // Turned right round to the side: its line never reaches the track ahead.
            c.at = {foot.x + (dir.x < 0 ? -10.0f : 10.0f), foot.y, zRef};
        } else {
            const float k = (zRef - foot.z) / dir.z;
            c.at = {foot.x + dir.x * k, foot.y + dir.y * k, zRef};
        }
        c.laneX = c.at.x;
        return true;
    }

    void PlayFirstPhase(double t) {
        Camera* cam = Camera::main();
        Control c;
        if (!cam) return;
        // The level is laid out by its first frame; the player looks it over again until the first
        // touch whenever something has come or gone.
        if (stage_ == Stage::Menu && Engine::Get().objectCount() != indexedObjects_) {
            index_.Build();
            indexedObjects_ = Engine::Get().objectCount();
        }
        std::vector<Element>& track = track_;
        index_.LookAtTrack(track);
        if (!SeeControl(c, track)) return;
        for (const Element& e : track)
            if (e.kind == Kind::Gate && e.moving) gates_[e.name].See(e, t);
        flights_.See(t, index_.logs());

        if (t >= nextPlan_) {
            nextPlan_ = t + 0.1;
            Plan(track, c, t);
        }

        if (stage_ == Stage::Menu) {
            // A moment to look at the track; then the first touch starts the level and its drag
            // already heads for the lane.
            if (t < sceneAt_ + 0.5) return;
            const float side = target_ > c.laneX ? 0.2f : (target_ < c.laneX ? 0.8f : 0.5f);
            finger_.Press({w_ * side, h_ * 0.35f});
            pressedAt_ = t;
            stage_ = Stage::Steer;
            firstTouch_ = t;
            ResetFeel(c, cam);
            return;
        }
        if (remaining_ == 0) {
            finger_.Lift();
            return;
        }
        if (reach_.found() || reach_.Find()) lanes_.See(reach_.Fraction(reach_.Control()), t);
        Drive(c, cam, t);
    }

    // Picks the lane for the next logs: the most logs at the stack, counting the shots spent on
    // the way there.
    void Plan(const std::vector<Element>& track, const Control& c, double t) {
        const double nextShot = lastShot_ >= 0 ? std::max(t, lastShot_ + shotGap_)
                                               : (firstTouch_ >= 0 ? firstTouch_ + 1.0 : t + 1.0);
        const int left = remaining_ < 0 ? 10 : std::max(remaining_, 1);
        // Without a moving gate a lane's worth does not depend on when the log goes: what was
        // worked out at the last look still holds while the track and the shots left are the same.
        const bool timeless = std::none_of(track.begin(), track.end(), [](const Element& e) { return e.moving; });
        if (!timeless || left != knownLeft_ || track != knownTrack_) {
            known_.clear();
            knownLeft_ = left;
            knownTrack_ = track;
        }
        auto valueAt = [&](float x, double shotTime) {
            if (timeless)
                if (auto it = known_.find(x); it != known_.end()) return it->second;
            const float v = LaneValue(x, track, left, [&](const Element& e) {
                if (!e.moving) return e.x;
                auto it = gates_.find(e.name);
                if (it == gates_.end()) return e.x;
                return it->second.Predict(shotTime + flights_.ArrivalAfterShot(e.z) - it->second.seenAt);
            }, scratch_, index_.arrow() ? kArrowSpread : kTruckSpread);
            if (timeless) known_.emplace(x, v);
            return v;
        };
        const float here = valueAt(c.laneX, nextShot);
        float best = -1, bestX = c.laneX, kept = -1;
        const float speed = std::max(laneSpeed_, 0.2f);
        auto scoreOf = [&](float x) {
            const double travel = std::fabs(x - c.laneX) / speed;
            const int lost = static_cast<int>(std::ceil(std::max(0.0, travel - (nextShot - t)) / shotGap_));
            const double when = nextShot + lost * shotGap_;
            const float v = valueAt(x, when);
            // Between lanes of equal worth: the nearer, and a stream kept off the rails (a gate's
            // copies fall to the left of the cut log).
            return v * std::max(0, left - lost) + here * std::min(lost, left) - 0.01f * std::fabs(x - c.laneX) -
                   0.01f * left * std::fabs(x - 0.3f);
        };
        for (float x = lo_; x <= hi_ + 1e-4f; x += 0.1f) {
            const float score = scoreOf(x);
            if (score > best + 1e-4f) {
                best = score;
                bestX = x;
            }
        }
        if (hasTarget_) kept = scoreOf(std::clamp(target_, lo_, hi_));
        // Keep to the lane chosen unless another is clearly better.
        if (!hasTarget_ || best > kept * 1.03f + 1e-3f) {
            target_ = bestX;
            hasTarget_ = true;
            targetScore_ = best;
        } else {
            target_ = std::clamp(target_, lo_, hi_);
            targetScore_ = kept;
        }
    }

    // ---------------------------------------------------------------------------------------------
    // Hand
    // ---------------------------------------------------------------------------------------------

    void ResetFeel(const Control& c, Camera* cam) {
        lastControlPx_ = cam->WorldToScreenPoint(c.at).x;
        lastLane_ = c.laneX;
        fingerTravel_ = 0;
        controlTravel_ = 0;
        laneTravel_ = 0;
        feelSince_ = now_;
    }

    void Drive(const Control& c, Camera* cam, double t) {
        const float controlPx = cam->WorldToScreenPoint(c.at).x;
        const Vector3 goal{target_, c.at.y, c.at.z};
        const float goalPx = cam->WorldToScreenPoint(goal).x;

        // How far the truck moves on screen for a pixel of finger: felt, not known.
        controlTravel_ += controlPx - lastControlPx_;
        laneTravel_ += c.laneX - lastLane_;
        lastControlPx_ = controlPx;
        lastLane_ = c.laneX;
        if (std::fabs(fingerTravel_) > 60.0f || (t - feelSince_ > 0.2 && std::fabs(fingerTravel_) > 4.0f)) {
            const float g = controlTravel_ / fingerTravel_;
            if (std::fabs(controlTravel_) < 0.5f) {
                // Pushed and nothing moved. Either it is at the end of its way, or the drag was
                // too quick for it (an arrow turned past its limit in one go springs back): go
                // gentler first, and only then take it for the end.
                if (gentle_ > 1.0f / 32) {
                    gentle_ *= 0.5f;
                } else if ((fingerTravel_ > 0) == (feel_ > 0)) {
                    hi_ = std::max(lo_, c.laneX - 0.02f);
                    gentle_ = 1.0f;
                } else {
                    lo_ = std::min(hi_, c.laneX + 0.02f);
                    gentle_ = 1.0f;
                }
            } else if (std::fabs(g) > 0.005f) {
                // A drag may move it the other way round: the feel keeps its sign.
                feel_ = (g > 0) == (feel_ > 0) ? 0.5f * feel_ + 0.5f * g : g;
                const double dt = t - feelSince_;
                if (dt > 0 && fullSpeed_) laneSpeed_ = 0.5f * laneSpeed_ + 0.5f * std::fabs(laneTravel_) / static_cast<float>(dt);
                gentle_ = std::min(1.0f, gentle_ * 1.25f);
            }
            fingerTravel_ = controlTravel_ = laneTravel_ = 0;
            feelSince_ = t;
            fullSpeed_ = true;
        }

        if (!finger_.held()) {
            // Grip again where there is room to drag the way the truck has to go.
            if (t - liftedAt_ < 0.05) return;
            const float side = (goalPx > controlPx) == (feel_ > 0) ? 0.15f : 0.85f;
            finger_.Press({w_ * side, h_ * 0.35f});
            pressedAt_ = t;
            ResetFeel(c, cam);
            return;
        }
        const float error = goalPx - controlPx;
        if (std::fabs(error) < 1.5f || std::fabs(target_ - c.laneX) < 0.03f) return;  // on the lane: hold still
        // At most one screen width in 0.3 s.
        const float maxStep = gentle_ * w_ / 0.3f * static_cast<float>(frameTime_);
        const float feel = feel_ > 0 ? std::max(feel_, 0.01f) : std::min(feel_, -0.01f);
        float step = std::clamp(0.6f * error / feel, -maxStep, maxStep);
        // A person does not twitch: once the finger has turned back, it keeps its way (or rests) a
        // moment before it turns again, whatever the moving gates seem to promise meanwhile.
        const int heading = step > 0 ? 1 : -1;
        if (heading != lastHeading_) {
            if (lastHeading_ != 0 && t - turnedAt_ < kTurnGap) return;
            if (lastHeading_ != 0) turnedAt_ = t;
            lastHeading_ = heading;
        }
        if (std::fabs(step) < maxStep || gentle_ < 1.0f) fullSpeed_ = false;
        Vector2 p = finger_.position();
        p.x += step;
        if (p.x < w_ * 0.05f || p.x > w_ * 0.95f) {
            finger_.Lift();
            liftedAt_ = t;
            return;
        }
        finger_.MoveTo(p);
        fingerTravel_ += step;
    }

    Finger finger_;
    ControlReach reach_;  // only to tell which lane it is in
    LaneLog lanes_;
    Stage stage_ = Stage::Idle;
    double now_ = 0, frameTime_ = 1.0 / 60.0, sceneAt_ = 0, secondAt_ = 0, pressedAt_ = -1, liftedAt_ = -1, firstTouch_ = -1;
    double lastShot_ = -1, shotGap_ = 0.5, nextPlan_ = 0;
    int remaining_ = -1;
    float w_ = 540, h_ = 960;
    std::map<std::string, GateWatch> gates_;
    LogWatch flights_;
    SceneIndex index_;
    size_t indexedObjects_ = 0;  // how many objects there were when the index was built
    std::vector<Element> track_;
    LaneScratch scratch_;
    std::map<float, float> known_;  // lane x → its worth, for knownTrack_ and knownLeft_
    std::vector<Element> knownTrack_;
    int knownLeft_ = -1;
    float target_ = 0, targetScore_ = 0;
    bool hasTarget_ = false;
    float lo_ = -2.5f, hi_ = 2.5f;  // the way the truck can go, narrowed where it is seen to stop
    // The feel of the drag.
    float feel_ = 1.0f, laneSpeed_ = 1.0f;
    float lastControlPx_ = 0, lastLane_ = 0, fingerTravel_ = 0, controlTravel_ = 0, laneTravel_ = 0;
    double feelSince_ = 0;
    bool fullSpeed_ = true;
    float gentle_ = 1.0f;  // share of the full drag speed the player allows itself
    int lastHeading_ = 0;  // the way the finger last moved: +1 right, -1 left
    double turnedAt_ = -1;
    static constexpr double kTurnGap = 0.4;  // seconds between two turns of the finger, at least
};

}  // namespace

std::unique_ptr<Autoplay> MakeSteerPlayer() { return std::make_unique<SteerPlayer>(); }
