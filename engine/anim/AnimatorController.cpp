// AnimatorController: sampling a track, checking names, and the compiled form animators run on.
#include "engine/anim/AnimatorController.h"

#include <algorithm>

// Holds the controller's read-only side: sampling a track at a time, finding things by name,
// reporting names that lead nowhere, and building the index form that animators run on. Check and
// compiled look at the same references but treat a bad one differently: Check describes it, while
// compiled leaves it out or falls back, so a faulty controller still runs. The compiled form is
// built on the first call and kept for every later one.
Vector3 AnimationTrack::Sample(float time) const {
    if (keys.empty()) return {};
    // This test and the next leave only times strictly between the first and last key, so the
    // search below always has a key on both sides.
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The last key at or before `time`: keys are few, and sorted.
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const AnimationKey& k) { return t < k.time; });
    const AnimationKey& b = *after;
    const AnimationKey& a = *(after - 1);
    // The time comparison keeps the division below from ever seeing a zero or negative span.
    if (stepped || property == AnimatedProperty::Active || b.time <= a.time) return a.value;
    // With keys 1.2 at 0.25 and 1 at 0.5, time 0.3 is a fifth of the way and gives 1.16.
    return Vector3::LerpUnclamped(a.value, b.value, (time - a.time) / (b.time - a.time));
}

// Returns -1 when there is no match. With equal names the first wins, as in Animator::FindParam,
// so both agree on the slot.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {
bool IsAnyState(const std::string& from) { return from.empty() || from == "*"; }

int FindClip(const AnimatorController& c, const std::string& name) {
    for (size_t i = 0; i < c.clips.size(); ++i)
        if (c.clips[i].name == name) return static_cast<int>(i);
    return -1;
}
}  // namespace

std::vector<std::pair<std::string, std::string>> AnimatorController::Check() const {
    std::vector<std::pair<std::string, std::string>> out;
    // Builds pointers such as /states/1/clip, with indices counted from 0.
    auto at = [](const char* list, size_t i, const char* key) {
        return std::string("/") + list + "/" + std::to_string(i) + "/" + key;
    };
    for (size_t i = 0; i < states.size(); ++i) {
        const AnimatorState& s = states[i];
        if (!s.clip.empty() && FindClip(*this, s.clip) < 0)
            out.push_back({at("states", i, "clip"), "no clip named '" + s.clip + "'"});
        if (!s.timeParameter.empty()) {
            int p = FindParameter(s.timeParameter);
            if (p < 0 || parameters[p].type != AnimatorParameterType::Float)
                out.push_back({at("states", i, "timeParameter"), "no float parameter named '" + s.timeParameter + "'"});
        }
        // Only earlier states are compared, so the report lands on the later duplicate. A third
        // state of the same name is reported twice, once for each before it.
        for (size_t k = 0; k < i; ++k)
            if (states[k].name == s.name) out.push_back({at("states", i, "name"), "a second state named '" + s.name + "'"});
    }
    if (!defaultState.empty() && FindState(defaultState) < 0)
        out.push_back({"/defaultState", "no state named '" + defaultState + "'"});
    for (size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorTransition& t = transitions[i];
        if (!IsAnyState(t.from) && FindState(t.from) < 0)
            out.push_back({at("transitions", i, "from"), "no state named '" + t.from + "'"});
        if (FindState(t.to) < 0) out.push_back({at("transitions", i, "to"), "no state named '" + t.to + "'"});
        for (size_t k = 0; k < t.conditions.size(); ++k) {
            const AnimatorCondition& c = t.conditions[k];
            int p = FindParameter(c.parameter);
            bool wantTrigger = c.mode == AnimatorConditionMode::Trigger;
            // The kind must match as well as the name: a trigger condition on a float, or a
            // Greater or Less on a trigger, is reported too.
            if (p < 0 || (parameters[p].type == AnimatorParameterType::Trigger) != wantTrigger)
                out.push_back({at("transitions", i, "conditions") + "/" + std::to_string(k),
                               std::string("no ") + (wantTrigger ? "trigger" : "float") + " parameter named '" +
                                   c.parameter + "'"});
        }
    }
    return out;
}

const AnimatorController::Compiled& AnimatorController::compiled() const {
    if (compiled_) return *compiled_;
    auto c = std::make_shared<Compiled>();
    // Compiled states keep the indices of the source list; Animator uses one state number for
    // both.
    c->states.resize(states.size());
    for (size_t i = 0; i < states.size(); ++i) {
        // An unknown clip gives -1, the same as no clip, and the state then plays nothing.
        c->states[i].clip = states[i].clip.empty() ? -1 : FindClip(*this, states[i].clip);
        int p = states[i].timeParameter.empty() ? -1 : FindParameter(states[i].timeParameter);
        // When the name is unknown or belongs to a trigger, timeParameter stays -1 and the state
        // runs on time instead.
        if (p >= 0 && parameters[p].type == AnimatorParameterType::Float) c->states[i].timeParameter = p;
    }
    c->defaultState = defaultState.empty() ? (states.empty() ? -1 : 0) : FindState(defaultState);
    // An unknown default name falls back to the first state. Only a controller without states
    // keeps -1, and Step does nothing for it.
    if (c->defaultState < 0 && !states.empty()) c->defaultState = 0;

    // Returns false when the transition has to be dropped whole. Dropping just the bad condition
    // would make the transition easier to take than its data says.
    auto compile = [&](const AnimatorTransition& t, CompiledTransition& out) {
        out.to = FindState(t.to);
        if (out.to < 0) return false;
        out.fromAnyState = IsAnyState(t.from);
        out.hasTrigger = false;
        for (const AnimatorCondition& cond : t.conditions) {
            int p = FindParameter(cond.parameter);
            if (p < 0 || (parameters[p].type == AnimatorParameterType::Trigger) != (cond.mode == AnimatorConditionMode::Trigger))
                return false;  // a condition on nothing never holds: leave the transition out
            out.conditions.push_back({p, cond.mode, cond.threshold});
            out.hasTrigger |= cond.mode == AnimatorConditionMode::Trigger;
        }
        // Without the second part, a transition with no conditions would hold at once and its
        // state would be left before playing.
        out.waitsForExit = t.hasExitTime || t.conditions.empty();
        out.exitTime = t.exitTime;
        return true;
    };
    // From any state first, as they are the interruptions (a wall breaking mid-bend).
    for (const AnimatorTransition& t : transitions) {
        if (!IsAnyState(t.from)) continue;
        CompiledTransition ct;
        if (!compile(t, ct)) continue;
        // Each state gets its own copy, the target state included, which is why Step has to check
        // for re-entry. Step takes the first transition that holds, so list order is priority.
        for (auto& s : c->states) s.transitions.push_back(ct);
    }
    // A second pass puts a state's own transitions behind the any-state ones, in the order they
    // were declared.
    for (const AnimatorTransition& t : transitions) {
        if (IsAnyState(t.from)) continue;
        int from = FindState(t.from);
        CompiledTransition ct;
        if (from < 0 || !compile(t, ct)) continue;
        c->states[from].transitions.push_back(std::move(ct));
    }
    // Stored only once complete. The returned reference lasts as long as the controller keeps this
    // table.
    compiled_ = std::move(c);
    return *compiled_;
}
