// What the players see of the track, how they watch a moving gate and follow their logs, and what
// one log brings down a lane (PlayerSight.h says what each part is for).
#include "app/PlayerSight.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "game/track/TrackElement.h"

namespace sight {

namespace {

// A burnt block shrinks away and a broken wall's sign shrinks to nothing: what is gone is ignored.
bool ShrunkAway(const GameObject* g, const TextLabel* label) {
    if (std::fabs(g->transform()->lossyScale().x) < 0.05f) return true;
    return label && std::fabs(label->transform()->lossyScale().x) < 0.05f;
}

Vector3 HalfSizeOf(const GameObject* g, const BoxCollider* footprint) {
    const BoxCollider* box = footprint ? footprint : g->GetComponent<BoxCollider>();
    if (!box) return {0.5f, 0.5f, 0.5f};
    const Vector3 size = box->size(), scale = box->transform()->lossyScale();
    return {0.5f * std::fabs(size.x * scale.x), 0.5f * std::fabs(size.y * scale.y), 0.5f * std::fabs(size.z * scale.z)};
}

// Spreads `weight` at x over a few places around it (weights 1:2:1), as logs jostle sideways.
void Jostle(std::vector<Bunch>& out, float x, float weight, float airborneUntil, float by) {
    out.push_back({std::clamp(x - by, -kRail, kRail), weight * 0.25f, airborneUntil});
    out.push_back({std::clamp(x, -kRail, kRail), weight * 0.5f, airborneUntil});
    out.push_back({std::clamp(x + by, -kRail, kRail), weight * 0.25f, airborneUntil});
}

}  // namespace

// =============================================================================================
// Sight
// =============================================================================================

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

bool See(Transform* t, Kind kind, bool moving, const TextLabel* label, Element& e, const Marks& marks) {
    GameObject* g = t->gameObject();
    if (!g->activeInHierarchy()) return false;
    if (kind != Kind::Gate && ShrunkAway(g, label)) return false;
    e = Element{};
    e.kind = kind;
    e.moving = moving;
    e.name = g->name;
    const Vector3 p = t->position();
    e.x = p.x;
    e.y = p.y;
    e.z = p.z;
    const Vector3 half = HalfSizeOf(g, marks.footprint);
    e.halfWidth = half.x;
    e.halfDepth = half.z;
    if (kind == Kind::Gate || kind == Kind::Obstacle || kind == Kind::Wall) e.number = NumberShown(label);
    if (const TextLabel* cap = marks.cutsLeft; cap && cap->gameObject()->activeInHierarchy())
        for (char c : cap->text)
            if (std::isdigit(static_cast<unsigned char>(c))) {
                e.cutsLeft = NumberShown(cap);
                break;
            }
    if (const Transform* path = marks.path) {
        // A pit or a fire on its way across the track, between its markers; the rails it runs on
        // show that way on screen when they are drawn.
        e.moving = true;
        e.endsShown = marks.drawn;
        e.grooveLo = e.grooveHi = e.x;
        bool first = true;
        for (const Transform* marker : path->children()) {
            const float mx = marker->position().x;
            e.grooveLo = first ? mx : std::min(e.grooveLo, mx);
            e.grooveHi = first ? mx : std::max(e.grooveHi, mx);
            first = false;
        }
    } else if (moving) {
        e.endsShown = true;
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

void SceneIndex::Build() {
    *this = SceneIndex{};
    if (Scene* s = SceneManager::activeScene())
        for (Transform* root : s->rootObjects()) Walk(root, true);
    for (Transform* root : Engine::Get().persistentScene().rootObjects()) Walk(root, false);
    // A pit or a fire that travels has its markers beside it ({name}Path), and the rails it runs on
    // ({name}Groove).
    for (Spot& spot : spots_) {
        // A capped gate's plate of cuts left, under its sign.
        if (spot.kind == Kind::Gate)
            for (const Ref<TextLabel>& r : spot.labels)
                if (TextLabel* label = r.get(); label && label->gameObject()->name == "Cap")
                    if (Transform* plate = label->transform()->parent(); plate && plate->gameObject()->name == "CapSign")
                        spot.cutsLeft = r;
        if (spot.kind != Kind::Pit && spot.kind != Kind::Obstacle) continue;
        Transform* t = spot.at.get();
        Transform* parent = t ? t->parent() : nullptr;
        if (!parent) continue;
        const std::string& name = t->gameObject()->name;
        if (Transform* path = parent->Find(name + "Path"); path && !path->children().empty()) {
            spot.path = Ref<Transform>(path);
            spot.drawn = parent->Find(name + "Groove") != nullptr;
        }
    }
}

void SceneIndex::LookAtTrack(std::vector<Element>& out) const {
    out.clear();
    Element e;
    for (const Spot& spot : spots_)
        if (Transform* t = spot.at.get();
            t && See(t, spot.kind, spot.moving, Sign(spot), e,
                     {spot.path.get(), spot.drawn, spot.cutsLeft.get(), spot.footprint.get()}))
            out.push_back(e);
    std::sort(out.begin(), out.end(), [](const Element& a, const Element& b) { return a.z < b.z; });
}

Transform* SceneIndex::Live(const std::string& name) const {
    for (const Spot& spot : spots_)
        if (Transform* t = spot.at.get(); t && t->gameObject()->name == name && t->gameObject()->activeInHierarchy())
            return t;
    return nullptr;
}

// The sign an element shows: its first label in play, as a look through its parts finds it.
const TextLabel* SceneIndex::Sign(const Spot& spot) {
    for (const Ref<TextLabel>& r : spot.labels)
        if (const TextLabel* label = r.get(); label && label->gameObject()->activeInHierarchy()) return label;
    return nullptr;
}

GameObject* SceneIndex::FirstLive(const std::vector<Ref<GameObject>>& named) {
    for (const Ref<GameObject>& r : named)
        if (GameObject* g = r.get(); g && g->activeInHierarchy()) return g;
    return nullptr;
}

void SceneIndex::Walk(Transform* t, bool onTrack) {
    GameObject* g = t->gameObject();
    const std::string& n = g->name;
    if (n == "Truck1") truck_.emplace_back(g);
    if (n == "Arrow1") arrow_.emplace_back(g);
    if (n == "Logs") logs_.emplace_back(g);
    // An element of the track says what it is (its TrackElement): the player knows it by what it
    // does to a log, not by its name, so an element of a kind new to it is seen as the gate, fire,
    // wall, pit or springboard it acts as. Its sign comes first among its labels.
    if (const TrackElement* te = onTrack ? g->GetComponent<TrackElement>() : nullptr) {
        static constexpr Kind kByEffect[] = {Kind::Gate, Kind::Obstacle, Kind::Wall, Kind::Pit, Kind::Pusher};
        const Kind kind = kByEffect[static_cast<int>(te->effect)];
        std::vector<Ref<TextLabel>> labels;
        if (te->shown) labels.emplace_back(te->shown.get());
        for (TextLabel* label : g->GetComponentsInChildren<TextLabel>(true))
            if (label != te->shown.get()) labels.emplace_back(label);
        Spot spot{Ref<Transform>(t), kind, kind == Kind::Gate && te->moves(), std::move(labels), {}, false, {}, te->footprint};
        if (kind != Kind::Gate && te->moves()) spot.path = te->run;
        spots_.push_back(std::move(spot));
        return;  // nothing of interest inside an element
    }
    for (Transform* c : t->children()) Walk(c, onTrack);
}

// Where an arrow on screen points: from its foot to the farthest of its parts (the head), carried
// on down the track to the first thing on it that the logs should meet or miss. The arrow is shown
// only where the player aims, so this is what aiming shows.
Vector3 AimedAt(GameObject* arrow, const std::vector<Element>& track) {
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
    // Turned right round to the side: its line never reaches the track ahead.
    if (dir.z < 0.2f * std::fabs(dir.x) || dir.z <= 0) return {foot.x + (dir.x < 0 ? -10.0f : 10.0f), foot.y, zRef};
    const float k = (zRef - foot.z) / dir.z;
    return {foot.x + dir.x * k, foot.y + dir.y * k, zRef};
}

// =============================================================================================
// Travel watch
// =============================================================================================

bool TravelWatch::AtEnd(float p) const { return std::fabs(p - lo) < 0.08f || std::fabs(p - hi) < 0.08f; }

void TravelWatch::See(const Element& e, double t) {
    if (seenAt < 0) {
        x = e.x;
        seenAt = t;
        stopsAtCut = e.kind == Kind::Gate;
        if (!stopsAtCut && !paceKnown) pause = kHazardRestGuess;
        halfWidth = e.halfWidth;
        lo = hi = e.x;
        if (e.moving && (e.endsShown || knowsEnds)) {
            lo = e.grooveLo;
            hi = e.grooveHi;
            loKnown = hiKnown = true;
        }
        stillSince = t;
        return;
    }
    const double dt = t - seenAt;
    if (dt <= 0) return;
    const float dx = e.x - x;
    // A pit or a fire moves on the physics step, and a frame may fall between two steps: it has
    // not stopped for that.
    if (!stopsAtCut && std::fabs(dx) <= 1e-4f && stillSince < 0 && dt < kStepless) return;
    if (std::fabs(dx) > 1e-4f) {
        const int h = dx > 0 ? 1 : -1;
        if (heading != 0 && h != heading) {
            // It turned: this is where its travel ends.
            if (heading > 0) {
                hi = x;
                hiKnown = true;
            } else {
                lo = x;
                loKnown = true;
            }
        } else if (!everMoved && stillSince >= 0 && t - stillSince > 0.3) {
            // It rested where it was first seen, and now sets off: that was one end.
            if (h > 0) {
                lo = x;
                loKnown = true;
            } else {
                hi = x;
                hiKnown = true;
            }
        }
        if (!paceKnown && everMoved && stillSince >= 0 && AtEnd(x)) {
            // A gate's pause is guessed from the first; a pit's or a fire's rest is what was seen.
            // It set off between the last look and this one: as far back as it has come since.
            const double rested = stopsAtCut ? t - stillSince : t - std::fabs(dx) / std::max(speed, 0.1f) - stillSince;
            pause = stopsAtCut || restsSeen > 0 ? 0.5 * pause + 0.5 * rested : rested;
            ++restsSeen;
        }
        if (h != heading || stillSince >= 0) {
            legX = e.x;
            legAt = t;
        }
        heading = h;
        if (stopsAtCut) {
            const float v = std::fabs(dx) / static_cast<float>(dt);
            speed = speed <= 0 ? v : 0.7f * speed + 0.3f * v;
        } else if (!paceKnown && t - legAt > timedOver) {
            // Timed over the longest stretch of one leg seen: from one look to the next it moves a
            // step or none, so a short stretch is a poor clock.
            speed = std::fabs(e.x - legX) / static_cast<float>(t - legAt);
            timedOver = t - legAt;
        } else if (!paceKnown && speed <= 0) {
            speed = std::fabs(dx) / static_cast<float>(dt);
        }
        everMoved = true;
        stillSince = -1;
    } else if (stillSince < 0) {
        stillSince = seenAt;
        // Reaching an end, it pauses; a gate stopping anywhere else has cut a log.
        if (stopsAtCut && !AtEnd(x)) stopped = true;
    }
    if (stopsAtCut && stillSince >= 0 && t - stillSince > pause + 0.6) stopped = true;
    x = e.x;
    seenAt = t;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
}

float TravelWatch::Predict(double ahead) const {
    if (stopped) return x;
    // Never seen to move, and no way drawn for it: it stays.
    if (loKnown && hiKnown ? hi - lo < 0.05f : !everMoved) return x;
    // An end not yet seen: it goes on to the rail.
    const float lowEnd = loKnown ? lo : std::min(lo, -kRail + halfWidth);
    const float highEnd = hiKnown ? hi : std::max(hi, kRail - halfWidth);
    float p = x;
    int dir = heading;
    double rest = 0;
    const float v = speed > 0 ? speed : 1.5f;
    if (stillSince >= 0) {
        const double rested = seenAt - stillSince;
        rest = std::max(0.0, pause - rested);
        // Resting longer than a rest was guessed to last, and never seen to end one: it may well
        // rest as long again.
        if (!stopsAtCut && !paceKnown && restsSeen == 0 && rested > pause) rest = rested;
        dir = std::fabs(p - lowEnd) < std::fabs(p - highEnd) ? 1 : -1;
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
        const float end = dir > 0 ? highEnd : lowEnd;
        const double need = std::fabs(end - p) / v;
        if (need >= left) return p + dir * v * static_cast<float>(left);
        p = end;
        left -= need;
        rest = pause;
        dir = -dir;
    }
    return p;
}

// =============================================================================================
// Lanes
// =============================================================================================

double LogWatch::ArrivalAfterShot(float z) const {
    z = std::clamp(z, 0.0f, static_cast<float>(kMetres - 1));
    const int i = static_cast<int>(z);
    const float f = z - i;
    const double a = At(i), b = At(std::min(i + 1, kMetres - 1));
    return a + (b - a) * f;
}

void LogWatch::See(double t, GameObject* parent) {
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
        if (fresh) flights_.push_back({Ref<Transform>(fresh), pendingShot_, freshZ, pendingAim_});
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
            if (m == kAimProbe) {
                const float off = log->position().x - f.aimedX;
                aimOffset_ = seenAim_ ? 0.7f * aimOffset_ + 0.3f * off : off;
                seenAim_ = true;
            }
        }
        f.lastZ = std::max(f.lastZ, z + 1e-4f);
        ++k;
    }
}

// Before any log has been followed: it flies the first seven metres at about five metres a
// second, then rolls at about four. Past the last metre seen, that pace from there.
double LogWatch::At(int m) const {
    if (learned_[m] >= 0) return learned_[m];
    for (int k = m - 1; k >= 0; --k)
        if (learned_[k] >= 0) return learned_[k] + 0.24 * (m - k);
    return m <= 7 ? 0.19 * m - 0.04 : 1.29 + 0.24 * (m - 7);
}

float LaneValue(float x, const std::vector<Element>& track, int shotsLeft, PlaceAt placeAt, LaneScratch& scratch,
                const Spread& spread) {
    std::vector<Bunch>& bunches = scratch.bunches;
    std::vector<Bunch>& next = scratch.next;
    bunches.clear();
    // Where the truck stands is not quite where its logs go: they leave a little to either side.
    Jostle(bunches, x, 1.0f, -1e9f, spread.aim);
    for (const Element& e : track) {
        // What takes logs away is feared over the whole log's length, and more: logs wander.
        const bool hazard = e.kind == Kind::Pit || e.kind == Kind::Obstacle;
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
        // A capped gate cuts as many logs as its plate says and then lets them through whole: the
        // shots still to come share those cuts, as they share a fire.
        float cuts = static_cast<float>(e.cutsLeft) / static_cast<float>(std::max(shotsLeft, 1));
        const Place at = placeAt(e);
        const float gx = at.x;
        const bool travels = e.moving || at.sweep > 0;
        const float h = e.halfWidth + (!hazard ? kLogHalfLength : travels ? spread.movingHazard + at.sweep : spread.hazard);
        for (const Bunch& b : bunches) {
            const bool meets = std::fabs(b.x - gx) < h;
            switch (e.kind) {
            case Kind::Gate:
                if (!meets) {
                    next.push_back(b);
                } else {
                    float cut = b.weight;
                    if (e.cutsLeft >= 0) {
                        cut = std::min(b.weight, std::max(cuts, 0.0f));
                        cuts -= cut;
                        if (b.weight - cut > 0) next.push_back({b.x, b.weight - cut, b.airborneUntil});
                    }
                    // The copies come out on the cut log and beside it, to its left, then spring apart.
                    const int v = std::max(e.number, 1);
                    for (int a = 0; a < v; ++a) {
                        const float off = a % 2 == 0 ? 0.0f : -(a + 1) * 0.15f;
                        Jostle(next, b.x + off, cut, b.airborneUntil, 0.45f);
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

Place Foresee(const TravelWatch& watch, const Element& e, double shotTime, const LogWatch& flights) {
    const float x = watch.Predict(shotTime + flights.ArrivalAfterShot(e.z) - watch.seenAt);
    if (e.kind == Kind::Gate) return {x, 0.0f};
    // A log is lost the moment it touches the pit or the fire, from its near edge to its far one.
    const float in = watch.Predict(shotTime + flights.ArrivalAfterShot(e.z - e.halfDepth) - watch.seenAt);
    const float out = watch.Predict(shotTime + flights.ArrivalAfterShot(e.z + e.halfDepth) - watch.seenAt);
    return {x, std::max(std::fabs(in - x), std::fabs(out - x))};
}

}  // namespace sight
