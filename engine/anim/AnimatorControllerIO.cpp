// Reading and writing an animator controller in scene and template files (the format is shown in
// AnimatorController.h). Every problem is reported at its JSON pointer; a controller with any
// problem is left out as a whole, so an animator never runs half a state machine.
//
//   Helpers       keys, names, numbers, lists with the pointer following along
//   Parts         parameters, keys, tracks, events, clips, states, conditions, transitions
//   FieldTraits   the controller as a whole, then the name check
#include <algorithm>
#include <initializer_list>

#include "engine/anim/AnimatorController.h"

namespace {
using Ctx = ReadContext;

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

bool KnownKeys(const Json& j, Ctx& ctx, std::initializer_list<const char*> keys) {
    // Goes through the whole object instead of stopping at the first stranger, so one read reports
    // each unknown key. The Step makes the pointer name the key itself. `j` must already have
    // passed IsObject.
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }) != keys.end()) continue;
        Ctx::Step step(ctx, it.key());
        ctx.Report("unknown key '" + it.key() + "'");
        ok = false;
    }
    return ok;
}

// Each part reader calls this first and returns at once on false, because the key lookups that
// follow need an object. `what` is the expected shape, quoted in the report.
bool IsObject(const Json& j, Ctx& ctx, const char* what) {
    if (j.is_object()) return true;
    field_detail::ReportBadValue(ctx, what, j);
    return false;
}

// An optional member read with its field traits; absent leaves `out` at its default.
template <class T> bool Optional(const Json& j, const char* key, T& out, Ctx& ctx) {
    // The contains() test must come before j[key]: on a const Json, indexing a key that is not
    // there has no usable result. Absent counts as success, so the default set in the struct
    // stands.
    if (!j.contains(key)) return true;
    Ctx::Step step(ctx, key);
    return FieldTraits<T>::Read(j[key], out, ctx);
}

// A missing key is reported at the enclosing object, since there is no member to point at. An
// empty string is reported at the member itself, because the Step is in place by then.
bool Required(const Json& j, const char* key, std::string& out, Ctx& ctx) {
    if (!j.contains(key)) {
        ctx.Report(std::string("needs \"") + key + "\"");
        return false;
    }
    Ctx::Step step(ctx, key);
    if (!FieldTraits<std::string>::Read(j[key], out, ctx)) return false;
    if (out.empty()) {
        ctx.Report("must not be empty");
        return false;
    }
    return true;
}

// A list member: each item read by `item(json, index)`; absent is an empty list.
template <class T, class F> bool List(const Json& j, const char* key, std::vector<T>& out, Ctx& ctx, F&& item) {
    if (!j.contains(key)) return true;
    Ctx::Step step(ctx, key);
    const Json& a = j[key];
    // The comma runs the report first and then makes false the returned value.
    if (!a.is_array()) return field_detail::ReportBadValue(ctx, "a list", a), false;
    bool ok = true;
    for (size_t i = 0; i < a.size(); ++i) {
        Ctx::Step at(ctx, i);
        T value{};
        // A bad item is skipped and the loop goes on, so later items get their reports too. After
        // a failure the positions in `out` may no longer match the JSON indices; callers may rely
        // on them only when this returned true.
        if (item(a[i], value)) out.push_back(std::move(value));
        else ok = false;
    }
    return ok;
}

// Reader and writer share this table, so a name written here can be read back. The strings are
// part of the file format: changing one makes files that hold the old name fail to read. The same
// goes for ParameterTypes.
const EnumTable<AnimatedProperty>& PropertyNames() {
    static const EnumTable<AnimatedProperty> t{{"position", AnimatedProperty::Position},
                                               {"rotation", AnimatedProperty::Rotation},
                                               {"scale", AnimatedProperty::Scale},
                                               {"active", AnimatedProperty::Active}};
    return t;
}
const EnumTable<AnimatorParameterType>& ParameterTypes() {
    static const EnumTable<AnimatorParameterType> t{{"Trigger", AnimatorParameterType::Trigger},
                                                    {"Float", AnimatorParameterType::Float}};
    return t;
}

// ---------------------------------------------------------------------------------------------
// Parts
// ---------------------------------------------------------------------------------------------

bool ReadParameter(const Json& j, AnimatorParameter& p, Ctx& ctx) {
    // Once the value is known to be an object, the remaining checks are joined with `&=`, which
    // does not short-circuit. A bad name therefore does not hide a bad type or default.
    if (!IsObject(j, ctx, "{\"name\": ..., \"type\": \"Trigger\" or \"Float\"}")) return false;
    bool ok = KnownKeys(j, ctx, {"name", "type", "default"});
    ok &= Required(j, "name", p.name, ctx);
    if (j.contains("type")) {
        Ctx::Step step(ctx, "type");
        ok &= field_detail::ReadEnum(j["type"], p.type, ParameterTypes(), ctx);
    }
    ok &= Optional(j, "default", p.defaultValue, ctx);
    return ok;
}

// Reads a pair whose second half depends on the track's property. [0.5, true] on an active track
// stores x = 1, [0.5, 2] on a scale track stores (2, 2, 2), and other cases need whatever the
// Vector3 traits accept.
bool ReadKey(const Json& j, AnimatedProperty property, AnimationKey& k, Ctx& ctx) {
    // The tests run left to right, so j[0] is touched only once the pair is known to have two
    // items.
    if (!j.is_array() || j.size() != 2 || !j[0].is_number())
        return field_detail::ReportBadValue(ctx, "[time, value]", j), false;
    k.time = j[0].get<float>();
    // From here on, problems point at the value (index 1) and not at the pair.
    Ctx::Step step(ctx, size_t{1});
    const Json& v = j[1];
    if (property == AnimatedProperty::Active) {
        if (v.is_boolean()) k.value = Vector3{v.get<bool>() ? 1.0f : 0.0f, 0, 0};
        else return field_detail::ReportBadValue(ctx, "true or false", v), false;
        return true;
    }
    // One number is shorthand for uniform scale. WriteKey does not restore it: a key read as 2 is
    // written as [2, 2, 2].
    if (property == AnimatedProperty::Scale && v.is_number()) {
        float s = v.get<float>();
        k.value = Vector3{s, s, s};
        return true;
    }
    return FieldTraits<Vector3>::Read(v, k.value, ctx);
}

// The property has to be read before the keys, because ReadKey uses it to choose the form of each
// value. With a missing or unknown property the function returns early, and the keys are not
// judged against the wrong form.
bool ReadTrack(const Json& j, AnimationTrack& t, Ctx& ctx) {
    if (!IsObject(j, ctx, "{\"property\": ..., \"keys\": [...]}")) return false;
    bool ok = KnownKeys(j, ctx, {"path", "property", "stepped", "keys"});
    ok &= Optional(j, "path", t.path, ctx);
    if (!j.contains("property")) {
        ctx.Report("needs \"property\"");
        return false;
    }
    {
        Ctx::Step step(ctx, "property");
        if (!field_detail::ReadEnum(j["property"], t.property, PropertyNames(), ctx)) return false;
    }
    ok &= Optional(j, "stepped", t.stepped, ctx);
    ok &= List(j, "keys", t.keys, ctx, [&](const Json& k, AnimationKey& out) { return ReadKey(k, t.property, out, ctx); });
    // Runs only while `ok` holds, so index i in t.keys is also index i in the JSON, and only the
    // first key out of order is reported. Equal times pass: 0, 0.5, 0.5 is accepted, while 0, 0.5,
    // 0.25 is reported at keys/2.
    for (size_t i = 1; ok && i < t.keys.size(); ++i)
        if (t.keys[i].time < t.keys[i - 1].time) {
            Ctx::Step keys(ctx, "keys"), at(ctx, i);
            ctx.Report("keys must be in time order");
            ok = false;
        }
    return ok;
}

// An event is a method binding with a time placed beside its members. The time is taken out of a
// copy, so the MethodBinding traits see only what belongs to them. There is no KnownKeys call here
// because this function does not know the binding's keys.
bool ReadEvent(const Json& j, AnimationEvent& e, Ctx& ctx) {
    if (!IsObject(j, ctx, "{\"time\": ..., \"component\": ..., \"method\": ...}")) return false;
    bool ok = Optional(j, "time", e.time, ctx);
    Json call = j;
    call.erase("time");
    // The binding is read before `ok` is looked at, so a bad time does not hide problems in the
    // call.
    return FieldTraits<MethodBinding>::Read(call, e.call, ctx) && ok;
}

bool ReadClip(const Json& j, AnimationClip& c, Ctx& ctx) {
    if (!IsObject(j, ctx, "{\"name\": ..., \"length\": ..., \"tracks\": [...]}")) return false;
    bool ok = KnownKeys(j, ctx, {"name", "length", "loop", "tracks", "events"});
    ok &= Required(j, "name", c.name, ctx);
    ok &= Optional(j, "length", c.length, ctx);
    // Zero is allowed. The test stands outside Optional because the float traits know nothing of
    // this limit.
    if (c.length < 0.0f) {
        Ctx::Step step(ctx, "length");
        ctx.Report("must not be negative");
        ok = false;
    }
    ok &= Optional(j, "loop", c.loop, ctx);
    ok &= List(j, "tracks", c.tracks, ctx, [&](const Json& t, AnimationTrack& out) { return ReadTrack(t, out, ctx); });
    ok &= List(j, "events", c.events, ctx, [&](const Json& e, AnimationEvent& out) { return ReadEvent(e, out, ctx); });
    return ok;
}

// The clip and the time parameter are kept as plain names. Whether they refer to anything is not
// asked here, since the clips list is read after the states.
bool ReadState(const Json& j, AnimatorState& s, Ctx& ctx) {
    if (!IsObject(j, ctx, "{\"name\": ..., \"clip\": ...}")) return false;
    bool ok = KnownKeys(j, ctx, {"name", "clip", "speed", "timeParameter"});
    ok &= Required(j, "name", s.name, ctx);
    ok &= Optional(j, "clip", s.clip, ctx);
    ok &= Optional(j, "speed", s.speed, ctx);
    ok &= Optional(j, "timeParameter", s.timeParameter, ctx);
    return ok;
}

bool ReadCondition(const Json& j, AnimatorCondition& c, Ctx& ctx) {
    const char* shape = "{\"trigger\": name} or {\"parameter\": name, \"greater\" or \"less\": number}";
    if (!IsObject(j, ctx, shape)) return false;
    // The presence of "trigger" alone picks the form. The other keys then count as unknown, so
    // {"trigger": "jump", "less": 1} is reported at "less".
    if (j.contains("trigger")) {
        c.mode = AnimatorConditionMode::Trigger;
        // A single `&` evaluates both sides, so an unknown key and a bad trigger name are both
        // reported; `&&` could skip the second.
        return KnownKeys(j, ctx, {"trigger"}) & Required(j, "trigger", c.parameter, ctx);
    }
    bool ok = KnownKeys(j, ctx, {"parameter", "greater", "less"});
    ok &= Required(j, "parameter", c.parameter, ctx);
    // The two sides are equal when both keys are there or neither is. Exactly one comparison is
    // needed to settle the mode.
    if (j.contains("greater") == j.contains("less")) {
        ctx.Report(std::string("expected ") + shape);
        return false;
    }
    c.mode = j.contains("greater") ? AnimatorConditionMode::Greater : AnimatorConditionMode::Less;
    // The chosen key is known to exist by now, so Optional does read it and the threshold cannot
    // silently stay at its default.
    ok &= Optional(j, c.mode == AnimatorConditionMode::Greater ? "greater" : "less", c.threshold, ctx);
    return ok;
}

bool ReadTransition(const Json& j, AnimatorTransition& t, Ctx& ctx) {
    if (!IsObject(j, ctx, "{\"from\": ..., \"to\": ..., \"conditions\": [...]}")) return false;
    bool ok = KnownKeys(j, ctx, {"from", "to", "conditions", "exitTime"});
    ok &= Optional(j, "from", t.from, ctx);
    ok &= Required(j, "to", t.to, ctx);
    ok &= List(j, "conditions", t.conditions, ctx,
               [&](const Json& c, AnimatorCondition& out) { return ReadCondition(c, out, ctx); });
    // Presence is recorded apart from the value, so "exitTime": 0 is different from no exit time
    // at all. Write tests the same flag, not the number.
    if (j.contains("exitTime")) {
        t.hasExitTime = true;
        ok &= Optional(j, "exitTime", t.exitTime, ctx);
    }
    return ok;
}

// Undoes ReadKey: an active key holds 1 or 0 in x, and the 0.5 threshold turns that back into true
// or false. The other properties are written as three numbers.
Json WriteKey(const AnimationKey& k, AnimatedProperty p) {
    if (p == AnimatedProperty::Active) return Json::array({k.time, k.value.x > 0.5f});
    return Json::array({k.time, Json::array({k.value.x, k.value.y, k.value.z})});
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// FieldTraits
// ---------------------------------------------------------------------------------------------

bool FieldTraits<std::shared_ptr<const AnimatorController>>::Read(const Json& j,
                                                                  std::shared_ptr<const AnimatorController>& out,
                                                                  ReadContext& ctx) {
    // An explicit null is a valid "no controller", and Write produces null for an empty pointer,
    // so the two round-trip.
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!IsObject(j, ctx, "an animator controller {\"states\": [...], ...}")) return false;
    // Everything is read into a fresh object, and `out` is assigned only at the very end. A failed
    // read leaves the caller's pointer as it was.
    auto c = std::make_shared<AnimatorController>();
    bool ok = KnownKeys(j, ctx, {"parameters", "defaultState", "states", "transitions", "clips"});
    ok &= List(j, "parameters", c->parameters, ctx,
               [&](const Json& p, AnimatorParameter& o) { return ReadParameter(p, o, ctx); });
    ok &= Optional(j, "defaultState", c->defaultState, ctx);
    ok &= List(j, "states", c->states, ctx, [&](const Json& s, AnimatorState& o) { return ReadState(s, o, ctx); });
    ok &= List(j, "transitions", c->transitions, ctx,
               [&](const Json& t, AnimatorTransition& o) { return ReadTransition(t, o, ctx); });
    ok &= List(j, "clips", c->clips, ctx, [&](const Json& cl, AnimationClip& o) { return ReadClip(cl, o, ctx); });
    if (!ok) return false;  // names are only worth checking in a controller that read whole
    auto problems = c->Check();
    // Check gives pointers relative to the controller, so each is appended to where the controller
    // sits: base "/a" and problem "/b" are reported at "/a/b". The pointer is set directly, not
    // through a Step, so it must be put back to `base` before returning.
    const std::string base = ctx.pointer;
    for (auto& [pointer, what] : problems) {
        ctx.pointer = base + pointer;
        ctx.Report(what);
    }
    ctx.pointer = base;
    if (!problems.empty()) return false;
    // Handed over as a pointer to const: from here on, holders share the controller read-only.
    out = std::move(c);
    return true;
}

// Writes the format Read accepts, leaving out many members that hold their default. Each omitted
// value must equal the initial value of its struct field, or it would change on a round trip; a
// new default needs the matching test here changed too.
Json FieldTraits<std::shared_ptr<const AnimatorController>>::Write(const std::shared_ptr<const AnimatorController>& c,
                                                                   WriteContext& ctx) {
    if (!c) return nullptr;
    Json out = Json::object();
    Json params = Json::array();
    for (const AnimatorParameter& p : c->parameters) {
        Json jp{{"name", p.name}, {"type", field_detail::WriteEnum(p.type, ParameterTypes())}};
        // A default is written just for Float parameters, and only when it is not zero.
        if (p.type == AnimatorParameterType::Float && p.defaultValue != 0.0f) jp["default"] = p.defaultValue;
        params.push_back(std::move(jp));
    }
    out["parameters"] = std::move(params);
    if (!c->defaultState.empty()) out["defaultState"] = c->defaultState;
    Json states = Json::array();
    for (const AnimatorState& s : c->states) {
        Json js{{"name", s.name}};
        if (!s.clip.empty()) js["clip"] = s.clip;
        if (s.speed != 1.0f) js["speed"] = s.speed;
        if (!s.timeParameter.empty()) js["timeParameter"] = s.timeParameter;
        states.push_back(std::move(js));
    }
    out["states"] = std::move(states);
    Json transitions = Json::array();
    for (const AnimatorTransition& t : c->transitions) {
        Json jt = Json::object();
        if (!t.from.empty()) jt["from"] = t.from;
        jt["to"] = t.to;
        Json conds = Json::array();
        for (const AnimatorCondition& cond : t.conditions) {
            if (cond.mode == AnimatorConditionMode::Trigger) conds.push_back(Json{{"trigger", cond.parameter}});
            else
                conds.push_back(Json{{"parameter", cond.parameter},
                                     {cond.mode == AnimatorConditionMode::Greater ? "greater" : "less", cond.threshold}});
        }
        // An absent list reads back as an empty one, so nothing is lost by leaving it out. The
        // controller's own four lists are written even when empty.
        if (!conds.empty()) jt["conditions"] = std::move(conds);
        if (t.hasExitTime) jt["exitTime"] = t.exitTime;
        transitions.push_back(std::move(jt));
    }
    out["transitions"] = std::move(transitions);
    Json clips = Json::array();
    for (const AnimationClip& cl : c->clips) {
        // Length and loop are written whatever their values, so a clip does not depend on the
        // struct's defaults for them.
        Json jc{{"name", cl.name}, {"length", cl.length}, {"loop", cl.loop}};
        Json tracks = Json::array();
        for (const AnimationTrack& t : cl.tracks) {
            Json jt{{"path", t.path}, {"property", field_detail::WriteEnum(t.property, PropertyNames())}};
            if (t.stepped) jt["stepped"] = true;
            Json keys = Json::array();
            for (const AnimationKey& k : t.keys) keys.push_back(WriteKey(k, t.property));
            jt["keys"] = std::move(keys);
            tracks.push_back(std::move(jt));
        }
        jc["tracks"] = std::move(tracks);
        Json events = Json::array();
        for (const AnimationEvent& e : cl.events) {
            Json je{{"time", e.time}};
            Json call = FieldTraits<MethodBinding>::Write(e.call, ctx);
            // Lays the binding's members beside "time", the flat form that ReadEvent takes apart
            // again. A binding member called "time" would clash in both directions. If the binding
            // is not written as an object, the event keeps only its time.
            if (call.is_object())
                for (auto it = call.begin(); it != call.end(); ++it) je[it.key()] = it.value();
            events.push_back(std::move(je));
        }
        if (!events.empty()) jc["events"] = std::move(events);
        clips.push_back(std::move(jc));
    }
    out["clips"] = std::move(clips);
    return out;
}
