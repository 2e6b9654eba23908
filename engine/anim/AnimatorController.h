// AnimatorController: the data behind an animator, as scene and template files give it. A few
// named parameters (triggers and floats), keyframed clips, the states that play them and the
// transitions between states.
//
//   Clips        tracks of keys on the object or a named child (position, rotation, scale,
//                active flag), and events that call a component method at a time in the clip
//   States       a clip played at a speed, or posed by a float parameter (0 = start, 1 = end)
//   Transitions  from a state (or from any state) to another, on triggers, float conditions and
//                the time played
//   Compiled     names resolved to indices once, for the animators that share the controller
//
// One controller is shared by every copy of a template (every log has the same one), so an
// animator never writes to it; each animator keeps its own state and parameter values.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene_io/ComponentRegistry.h"

// --- Clips -----------------------------------------------------------------------------------

enum class AnimatedProperty {
    Position,  // local position
    Rotation,  // local rotation as Euler degrees (so a key may turn more than half a circle)
    Scale,     // local scale
    Active,    // the object's active flag (x > 0.5 is on); always held from key to key
};

struct AnimationKey {
    float time = 0;  // seconds into the clip
    Vector3 value;
};

struct AnimationTrack {
    std::string path;  // "" is the animator's own object; else a child path like "Lid/Hinge"
    AnimatedProperty property = AnimatedProperty::Position;
    bool stepped = false;  // hold each key until the next one instead of gliding between them
    std::vector<AnimationKey> keys;  // in time order

    // The value at `time` seconds: the first key before it, the last key after it.
    Vector3 Sample(float time) const;
};

// Calls `call` (a method of a component on the animator's own object) when the clip's time
// passes `time`.
struct AnimationEvent {
    float time = 0;
    MethodBinding call;
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = false;    // a clip that does not loop holds its last pose
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;
};

// --- States and transitions ------------------------------------------------------------------

enum class AnimatorParameterType { Trigger, Float };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0.0f;  // floats only
};

enum class AnimatorConditionMode { Trigger, Greater, Less };

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::Trigger;
    float threshold = 0.0f;  // Greater / Less
};

struct AnimatorState {
    std::string name;
    std::string clip;           // "" plays nothing (the object keeps its pose)
    float speed = 1.0f;         // clip seconds per second of game time
    std::string timeParameter;  // when set, this float poses the clip (0 start, 1 end) and time stands
};

struct AnimatorTransition {
    // "" or "*": from any state. Such a transition re-enters the state already playing only when
    // one of its conditions is a trigger (a float condition that keeps holding would otherwise
    // restart the clip every frame).
    std::string from;
    std::string to;
    // Every condition must hold. The triggers among them are used up when the transition fires.
    std::vector<AnimatorCondition> conditions;
    // When set, the transition also waits until the state has played `exitTime` of its clip (1 =
    // to the end). A transition without conditions always waits for its exit time.
    bool hasExitTime = false;
    float exitTime = 1.0f;
};

struct AnimatorController {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // "" is the first state

    // What refers to something that is not there: (JSON pointer below the controller, what).
    std::vector<std::pair<std::string, std::string>> Check() const;

    // --- Compiled ------------------------------------------------------------------------------
    struct CompiledCondition {
        int parameter;
        AnimatorConditionMode mode;
        float threshold;
    };
    struct CompiledTransition {
        int to;
        bool fromAnyState;
        bool hasTrigger;
        std::vector<CompiledCondition> conditions;
        bool waitsForExit;
        float exitTime;
    };
    struct CompiledState {
        int clip = -1;            // index into clips, or -1
        int timeParameter = -1;   // index into parameters, or -1
        std::vector<CompiledTransition> transitions;  // any-state ones first, then its own
    };
    struct Compiled {
        std::vector<CompiledState> states;
        int defaultState = -1;
    };
    // Built on first use and kept (the controller must not change after that). Parts that name
    // something missing are left out.
    const Compiled& compiled() const;
    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;

private:
    mutable std::shared_ptr<const Compiled> compiled_;
};

// In scene and template files a controller sits inline in an animator's "controller" field:
//
//   {"parameters": [{"name": "build", "type": "Trigger"}, {"name": "amount", "type": "Float", "default": 0}],
//    "defaultState": "Idle",
//    "states": [{"name": "Idle"}, {"name": "Build", "clip": "build", "speed": 1},
//               {"name": "Bend", "clip": "bend", "timeParameter": "amount"}],
//    "transitions": [{"from": "Idle", "to": "Build", "conditions": [{"trigger": "build"}]},
//                    {"from": "*", "to": "Bend", "conditions": [{"parameter": "amount", "greater": 0.1}]},
//                    {"from": "Build", "to": "Idle", "exitTime": 1}],
//    "clips": [{"name": "build", "length": 0.5, "loop": false,
//               "tracks": [{"path": "", "property": "scale", "keys": [[0, 1], [0.25, 1.2], [0.5, 1]]},
//                          {"path": "Glow", "property": "active", "keys": [[0, true], [0.5, false]]}],
//               "events": [{"time": 0.5, "component": "WoodPiece", "method": "DisableAnimator"}]}]}
//
// Keys are [time, value]; a value is [x, y, z], a number for a uniform scale, or true / false for
// the active flag. "property" is one of position, rotation, scale, active. An event is a method
// binding (component, method, optional arg) plus its time; it calls the method on the animator's
// own object. Only "name" is needed in a state, parameter and clip; the rest have the defaults
// of the structs above.
template <> struct FieldTraits<std::shared_ptr<const AnimatorController>> {
    static bool Read(const Json& j, std::shared_ptr<const AnimatorController>& out, ReadContext& ctx);
    static Json Write(const std::shared_ptr<const AnimatorController>& c, WriteContext& ctx);
};
