// What the players that look at the track see of it: its elements (gates and what their signs say,
// burning blocks and their counts, walls, pits, pushers, the travel of moving gates, pits and
// fires), how a moving element goes as watched, how long logs take down the track, and what one
// log shot down a lane brings to the stack. `steer` looks at all of it; the `human` players at what
// is on screen.
//
//   Sight         the track's elements, what their signs and counts say
//   Travel watch  how each moving element travels, to say where it will be when a log gets there
//   Lanes         how long logs take down the track (learnt by following them), and what one log
//                 shot down a lane brings to the stack
#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/TextLabel.h"

class BoxCollider;

namespace sight {

// =============================================================================================
// Sight
// =============================================================================================

enum class Kind { Gate, Obstacle, Wall, Pit, Pusher };

struct Element {
    Kind kind;
    std::string name;
    float x = 0, y = 0, z = 0;
    float halfWidth = 0;  // of what the log must meet, across the track
    float halfDepth = 0;  // along the track
    int number = 0;       // the gate's multiplier, the block's or wall's count
    bool moving = false;  // a gate in a groove, a pit or a fire on a path across the track
    float grooveLo = 0, grooveHi = 0;  // the ends of its travel (its centre's x)
    bool endsShown = false;  // those ends are drawn on the track (a gate's groove, a path's rail)
    int cutsLeft = -1;       // a capped gate's cuts still to make, as the plate under its sign shows

    bool operator==(const Element&) const = default;
};

// The number a sign shows: its first run of digits, 0 where it shows none.
int NumberShown(const TextLabel* label);

// What an element shows besides its sign: the markers of a pit's or a fire's way across the track
// and whether the rails it runs on are drawn, a capped gate's plate of cuts left.
struct Marks {
    const Transform* path = nullptr;
    bool drawn = false;
    const TextLabel* cutsLeft = nullptr;
    const BoxCollider* footprint = nullptr;  // where a log meets it (else the object's first box)
};

// Reads one element off the track, or returns false where there is nothing to see (an object put
// away, a block burnt away, a wall broken).
// `label` is the sign it shows, if any.
bool See(Transform* t, Kind kind, bool moving, const TextLabel* label, Element& e, const Marks& marks = {});

// Where on the level the player looks: the track's elements and the three things it watches,
// found once the level is laid out. The track is built when the level loads and never gains an
// element, so the player need not search the whole scene (hundreds of logs) on every frame; what
// changes (put away, burnt, broken, moved) is read from the objects each time.
class SceneIndex {
public:
    void Build();

    // The elements in view, nearest the truck first.
    void LookAtTrack(std::vector<Element>& out) const;

    // The element of that name in play, or null.
    Transform* Live(const std::string& name) const;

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
        Ref<Transform> path;                 // a travelling pit's or fire's markers
        bool drawn = false;                  // its rails are drawn
        Ref<TextLabel> cutsLeft;             // a capped gate's plate
        Ref<BoxCollider> footprint;          // where a log meets it, as its description says
    };

    static const TextLabel* Sign(const Spot& spot);
    static GameObject* FirstLive(const std::vector<Ref<GameObject>>& named);
    void Walk(Transform* t, bool onTrack);

    std::vector<Spot> spots_;
    std::vector<Ref<GameObject>> truck_, arrow_, logs_;
};

// Where an arrow on screen points: from its foot to the farthest of its parts (the head), carried
// on down the track to the first thing on it that the logs should meet or miss. The arrow is shown
// only where the player aims, so this is what aiming shows.
Vector3 AimedAt(GameObject* arrow, const std::vector<Element>& track);

// =============================================================================================
// Travel watch
// =============================================================================================

// A moving element travels from one end of its way to the other and back, resting at each end: a
// gate in its groove until it cuts its first log (then it stays where it is), a pit or a fire for
// as long as it is there. This is what a player learns from watching it: its pace, where it turns,
// how long it rests. An end it has neither seen drawn nor seen it turn at is taken to be the rail.
struct TravelWatch {
    float x = 0;
    double seenAt = -1;
    float speed = 0;      // world units per second while it moves
    int heading = 0;      // +1 right, -1 left, 0 not seen moving yet
    double stillSince = -1;
    double pause = 2.0;   // seconds it rests at an end
    bool everMoved = false;
    bool stopped = false;
    bool stopsAtCut = true;  // a gate; a pit or a fire never stops
    bool knowsEnds = false;  // takes the ends of the way as the track lays them out, drawn or not
    float lo = 0, hi = 0;
    bool loKnown = false, hiKnown = false;
    float halfWidth = 0;
    float legX = 0;        // where and when it was first seen on the way it is going
    double legAt = -1;
    double timedOver = 0;  // the longest stretch its speed was timed over
    bool paceKnown = false;  // speed and pause are read, not watched
    int restsSeen = 0;

    // The longest a look may come after the last without the pit or the fire seen to move, and
    // it still be on its way (the physics step, with room).
    static constexpr double kStepless = 0.035;
    // A pit's or a fire's rest at each end, before one has been seen: a short one.
    static constexpr double kHazardRestGuess = 0.5;

    bool AtEnd(float p) const;
    void See(const Element& e, double t);
    // Where it will stand `ahead` seconds from the last look.
    float Predict(double ahead) const;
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
    double ArrivalAfterShot(float z) const;

    // A log shot just now: the log parent's child that is new and still by the truck. `aimedX`: the
    // lane the player meant it for.
    void Shot(double t, float aimedX = 0) {
        pendingShot_ = t;
        pendingAim_ = aimedX;
    }

    // How far to the right of the lane meant the logs have been seen to come down the first rows
    // (an arrow's throw is not quite its line: the logs fly on, bounce and roll). 0 before any.
    float AimOffset() const { return aimOffset_; }

    void See(double t, GameObject* parent);

private:
    struct Flight {
        Ref<Transform> log;
        double shotAt;
        float lastZ;
        float aimedX;
    };
    static constexpr int kAimProbe = 7;  // the metre where the logs land, the first row
    double At(int m) const;
    double learned_[kMetres] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<Flight> flights_;
    double pendingShot_ = -1;
    float pendingAim_ = 0, aimOffset_ = 0;
    bool seenAim_ = false;
};

// A log meets what overlaps it across its length (half of it is 0.5); a lane counts on a little
// less, so the player aims well inside a gate rather than at its edge.
constexpr float kLogHalfLength = 0.3f;
// How far to either side of the lane its logs go, and how near a pit or a fire may take them. A
// truck that drives over a lane drops its logs straight into it; an arrow throws them there, and
// they land where they are thrown, but its copies then fly on sideways, so the arrow is held
// nearer the hazards rather than sending the copies over the rail. A pit or a fire on the move is
// feared over the way it sweeps while the log goes by, and past that only by a log's half length:
// a wider berth would close a lane for most of its run.
struct Spread {
    float aim, hazard, movingHazard;
};
constexpr Spread kTruckSpread{0.3f, 0.6f, 0.5f}, kArrowSpread{0.2f, 0.3f, 0.3f};

// Logs going down the track side by side: a share of one shot's logs at one place across it.
struct Bunch {
    float x;
    float weight;
    float airborneUntil;  // thrown by a pusher: flies over pits up to this z
};

// Where logs may lie across the track: the rails hold them in.
constexpr float kRail = 2.5f;

// Where an element stands across the track when the log gets to it, and how far it sweeps to
// either side of that while the log goes over it (a pit or a fire that moves on as the log rolls by).
struct Place {
    float x;
    float sweep = 0;
};

// The caller's way of telling where each element will be (a watch, or the place as seen): a
// reference to it, asked for each element the log meets but a wall.
class PlaceAt {
public:
    template <class F>
    PlaceAt(const F& f) : fn_(&f), call_([](const void* fn, const Element& e) { return (*static_cast<const F*>(fn))(e); }) {}
    Place operator()(const Element& e) const { return call_(fn_, e); }

private:
    const void* fn_;
    Place (*call_)(const void*, const Element&);
};

// Logs at the stack from one log shot down lane x, when `shotsLeft` logs like it are still to come;
// `placeAt` tells where each element will be when the log gets there. The log is followed as a
// handful of places across the track (its aim is never exact), each met or missed by what stands
// there.
struct LaneScratch {
    std::vector<Bunch> bunches, next;
};

float LaneValue(float x, const std::vector<Element>& track, int shotsLeft, PlaceAt placeAt, LaneScratch& scratch,
                const Spread& spread);

// Where a watched element will be when a log shot at `shotTime` gets to it, and, for a pit or a
// fire, how far it moves on to either side while the log goes over it.
Place Foresee(const TravelWatch& watch, const Element& e, double shotTime, const LogWatch& flights);

// The same, remembered for one look: every place across the track is valued for the same few shot
// times, and each element foreseen once for each.
class Foreseen {
public:
    void Clear() { known_.clear(); }
    Place At(const TravelWatch& watch, const Element& e, double shotTime, const LogWatch& flights) {
        for (const Known& k : known_)
            if (k.e == &e && k.shotTime == shotTime) return k.place;
        known_.push_back({&e, shotTime, Foresee(watch, e, shotTime, flights)});
        return known_.back().place;
    }

private:
    struct Known {
        const Element* e;
        double shotTime;
        Place place;
    };
    std::vector<Known> known_;
};

}  // namespace sight
