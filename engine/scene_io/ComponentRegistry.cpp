// The registry's lookups and the field readers that are not templates.
//
//   Registry          names and types
//   Messages          how a wrong value is described
//   Values            vectors, rotations, colours
//   References        objects, components, templates
//   Method bindings
#include "engine/scene_io/ComponentRegistry.h"

#include <cstdio>

#include "engine/core/Transform.h"

// ---------------------------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------------------------

ComponentRegistry& ComponentRegistry::Default() {
    // A function-local static: the registry is built on the first call, whichever module asks
    // first, and its constructor has already put Transform in it.
    static ComponentRegistry registry;
    return registry;
}

// Goes through Clear() so that a new registry and a cleared one start in the same state, with
// Transform known.
ComponentRegistry::ComponentRegistry() { Clear(); }

// Drops the registry's hold on each type. A type that someone else shares, such as one held by a
// MethodBinding, lives on; a raw pointer from Find() or TypeOf() does not keep its type alive.
void ComponentRegistry::Clear() {
    byName_.clear();
    byType_.clear();
    dataKinds_.clear();
    // Transform is every object's first component: files set it through "transform", and
    // references may name it, but nobody adds one.
    auto t = NewType("Transform", std::type_index(typeid(Transform)));
    // add_ stays unset here, so CanAdd() is false and AddTo() returns null for Transform, while
    // references can still find it through find_.
    t->find_ = [](const GameObject& g) -> Component* { return g.transform(); };
    t->is_ = [](const Component& c) { return dynamic_cast<const Transform*>(&c) != nullptr; };
    // The cast to the exact class comes before the conversion to void*. Field readers cast the
    // void* straight back to that class, so handing out the Component address instead would break
    // any class whose Component base is not at offset zero.
    t->self_ = [](Component& c) -> void* { return static_cast<Transform*>(&c); };
}

// Makes an empty type and enters it under both its name and its C++ class. The caller fills in
// find_, is_ and self_ afterwards; FindOn(), Is() and Self() call them unchecked, so they must be
// set before the type is used.
std::shared_ptr<ComponentType> ComponentRegistry::NewType(const std::string& name, std::type_index type) {
    auto t = std::make_shared<ComponentType>();
    t->name_ = name;
    t->type_ = type;
    // When a name moves from one class to another, the old class's entry must go first, or
    // TypeOf() would still return the replaced registration. This has to run before byName_[name]
    // is overwritten, since the old type is reached through it. For the same class the entry is
    // simply put back below.
    if (auto old = byName_.find(name); old != byName_.end()) byType_.erase(old->second->type_);
    byName_[name] = t;
    byType_[type] = t;
    return t;
}

// The pointer is borrowed from the registry and is good only while the registration stands. Use
// FindShared() to keep a type past a Clear() or a replacement.
const ComponentType* ComponentRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

std::shared_ptr<const ComponentType> ComponentRegistry::FindShared(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::TypeOf(const Component& c) const {
    // typeid on a reference to a polymorphic object gives its run-time class, so an exact
    // registration wins before any base class is tried.
    auto it = byType_.find(std::type_index(typeid(c)));
    if (it != byType_.end()) return it->second.get();
    // An unregistered subclass: the registered class it derives from, if exactly one fits best.
    for (auto& [name, t] : byName_)
        if (t->isComponent() && t->Is(c)) return t.get();
    return nullptr;
}

// The names come out sorted, as the map keeps them, and include Transform and the data records.
std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [name, t] : byName_) out.push_back(name);
    return out;
}

// The first field of that name wins. The pointer leads into the fields_ vector, so adding another
// field to the type can invalidate it.
const FieldInfo* ComponentType::FindField(const std::string& name) const {
    for (auto& f : fields_)
        if (f.name == name) return &f;
    return nullptr;
}

const MethodInfo* ComponentType::FindMethod(const std::string& name) const {
    for (auto& m : methods_)
        if (m.name == name) return &m;
    return nullptr;
}

std::string ReadContext::Escape(const std::string& token) {
    std::string out;
    AppendEscaped(out, token);
    return out;
}

// Appends to `out` and keeps what is already there, which lets Step extend its pointer in place.
void ReadContext::AppendEscaped(std::string& out, const std::string& token) {
    // Every field of a level passes here: a plain loop beats find_first_of's search per byte.
    bool plain = true;
    for (char c : token)
        if (c == '~' || c == '/') {
            plain = false;
            break;
        }
    if (plain) {
        out.append(token);
        return;
    }
    // One pass over the original characters, so a '~' written as part of an escape is not escaped
    // again: "a/b~c" becomes "a~1b~0c".
    for (char c : token) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
}

// ---------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------

namespace field_detail {

// Numbers and booleans are shown by value, a list by its length ([1, 2] gives "a list of 2"),
// while strings and objects are named by kind only.
std::string KindOf(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "the number " + j.dump();
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return j.empty() ? "an empty list" : "a list of " + std::to_string(j.size());
        case Json::value_t::object: return "an object";
        default: return "an unreadable value";
    }
}

void ReportBadValue(ReadContext& ctx, const char* expected, const Json& got) {
    ctx.Report(std::string("expected ") + expected + ", got " + KindOf(got));
}

// A string is quoted as written so that a misspelt name shows up, for example: expected one of
// Discrete, Continuous, got "Fast". Other values are described by KindOf().
void ReportNotOneOf(ReadContext& ctx, const std::vector<std::string>& names, const Json& got) {
    std::string text = "expected one of ";
    for (size_t i = 0; i < names.size(); ++i) text.append(i ? ", " : "").append(names[i]);
    text.append(", got ").append(got.is_string() ? got.dump() : KindOf(got));
    ctx.Report(text);
}

// ---------------------------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------------------------

bool ReadFloats(const Json& j, float* out, size_t n, ReadContext& ctx, const char* what) {
    // The length is checked before any element is looked at, and `out` is filled only after every
    // element has proved to be a number, so a failed read leaves it alone.
    bool ok = j.is_array() && j.size() == n;
    if (ok)
        for (size_t i = 0; i < n; ++i) ok = ok && j[i].is_number();
    if (!ok) {
        ReportBadValue(ctx, what, j);
        return false;
    }
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(j[i].get<double>());
    return true;
}

bool ReadQuaternion(const Json& j, Quaternion& out, ReadContext& ctx) {
    // The length chooses the meaning: three numbers are Euler degrees, four are a quaternion.
    bool numbers = j.is_array() && (j.size() == 3 || j.size() == 4);
    if (numbers)
        for (auto& v : j) numbers = numbers && v.is_number();
    if (!numbers) {
        ReportBadValue(ctx, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]", j);
        return false;
    }
    auto f = [&](size_t i) { return static_cast<float>(j[i].get<double>()); };
    if (j.size() == 3) {
        out = Quaternion::Euler(f(0), f(1), f(2));
        return true;
    }
    Quaternion q{f(0), f(1), f(2), f(3)};
    // The dot product is the squared length, so this refuses anything shorter than about 0.0001,
    // which has no usable direction to normalise.
    if (Quaternion::Dot(q, q) < 1e-8f) {
        ctx.Report("a rotation quaternion cannot be all zeros");
        return false;
    }
    // Written values are already unit length: keep them bit for bit so files round-trip.
    float n = Quaternion::Dot(q, q);
    // The tolerance is on the squared length. [0, 0, 0, 2] has 4 and is scaled to [0, 0, 0, 1]; a
    // value within a millionth of 1 is taken unchanged.
    out = std::fabs(n - 1.0f) < 1e-6f ? q : q.normalized();
    return true;
}

namespace {
// Gives 0 to 15, in either letter case, or -1 for any other character; ReadColor uses the -1 to
// validate the text before it converts anything.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool ReadColor(const Json& j, Color& out, ReadContext& ctx) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // The size test comes first, so s[0] is not read from an empty string.
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        for (size_t i = 1; ok && i < s.size(); ++i) ok = HexDigit(s[i]) >= 0;
        if (!ok) {
            ctx.Report("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
            return false;
        }
        // Two digits make one byte, high digit first. In "#FF8000", byte(1) is 15 * 16 + 15 = 255,
        // byte(3) is 8 * 16 + 0 = 128 and byte(5) is 0. The check above has ruled out -1 from
        // HexDigit().
        auto byte = [&](size_t at) { return HexDigit(s[at]) * 16 + HexDigit(s[at + 1]); };
        out = Color::FromBytes(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 255);
        return true;
    }
    bool numbers = j.is_array() && (j.size() == 3 || j.size() == 4);
    if (numbers)
        for (auto& v : j) numbers = numbers && v.is_number();
    if (!numbers) {
        ReportBadValue(ctx, "a colour [r, g, b, a] in 0..1 or \"#RRGGBB\"", j);
        return false;
    }
    // Alpha starts at 1, so [r, g, b] reads as an opaque colour.
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        c[i] = static_cast<float>(j[i].get<double>());
        if (c[i] < 0.0f || c[i] > 1.0f) {
            // Moves the pointer onto the offending component, so the report names its index and
            // not just the colour.
            ReadContext::Step step(ctx, i);
            ctx.Report("colour components lie in 0..1, got " + j[i].dump());
            return false;
        }
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// ---------------------------------------------------------------------------------------------
// References
// ---------------------------------------------------------------------------------------------

namespace {
// Checks that an object form has only the keys it may have.
bool OnlyKeys(const Json& j, std::initializer_list<const char*> keys, ReadContext& ctx) {
    // Carries on after an unknown key, so one read reports all of them, each at its own pointer.
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known = known || it.key() == k;
        if (!known) {
            ReadContext::Step step(ctx, it.key());
            ctx.Report("unknown key '" + it.key() + "' in a reference");
            ok = false;
        }
    }
    return ok;
}

// Returns null after a problem. Both callers make sure beforehand that exactly one of the two keys
// is present, so the final return is only a fallback.
GameObject* ReadTarget(const Json& j, ReadContext& ctx) {
    // j is an object holding "object" or "template".
    if (j.contains("template")) {
        ReadContext::Step step(ctx, "template");
        const Json& t = j["template"];
        if (!t.is_string()) return ReportBadValue(ctx, "a template name", t), nullptr;
        return ctx.FindTemplate(t.get<std::string>());
    }
    if (j.contains("object")) {
        ReadContext::Step step(ctx, "object");
        const Json& o = j["object"];
        if (!o.is_string()) return ReportBadValue(ctx, "an object path", o), nullptr;
        return ctx.FindObject(o.get<std::string>());
    }
    return nullptr;
}
}  // namespace

// A null result has two meanings, and `isNull` tells them apart: true for a JSON null, a valid
// empty reference; false when the reference could not be resolved.
GameObject* ReadObjectRef(const Json& j, ReadContext& ctx, bool& isNull) {
    isNull = j.is_null();
    if (isNull) return nullptr;
    if (j.is_string()) return ctx.FindObject(j.get<std::string>());
    if (j.is_object()) {
        if (!OnlyKeys(j, {"object", "template"}, ctx)) return nullptr;
        // Equal answers mean both keys or neither, so {} is refused here as well as an object
        // holding both.
        if (j.contains("object") == j.contains("template")) {
            ctx.Report("a reference names either an \"object\" or a \"template\"");
            return nullptr;
        }
        return ReadTarget(j, ctx);
    }
    ReportBadValue(ctx, "an object path, {\"template\": name} or null", j);
    return nullptr;
}

Component* ReadComponentRef(const Json& j, ReadContext& ctx, bool& isNull) {
    isNull = j.is_null();
    if (isNull) return nullptr;
    if (!j.is_object() || !j.contains("component")) {
        ReportBadValue(ctx, "{\"object\": path, \"component\": type} or null", j);
        return nullptr;
    }
    if (!OnlyKeys(j, {"object", "template", "component"}, ctx)) return nullptr;
    if (j.contains("object") && j.contains("template")) {
        ctx.Report("a reference names either an \"object\" or a \"template\"");
        return nullptr;
    }
    std::shared_ptr<const ComponentType> type;
    {
        ReadContext::Step step(ctx, "component");
        const Json& c = j["component"];
        if (!c.is_string()) return ReportBadValue(ctx, "a component type name", c), nullptr;
        type = ctx.FindType(c.get<std::string>());
        // Data records share the registry with components, so a known name is not enough: it must
        // also be a component.
        if (!type || !type->isComponent()) {
            ctx.Report("unknown component '" + c.get<std::string>() + "'");
            return nullptr;
        }
    }
    // With neither key given, the component is looked for on the object whose field is being read.
    GameObject* g = (j.contains("object") || j.contains("template")) ? ReadTarget(j, ctx) : ctx.Self();
    if (!g) return nullptr;
    Component* found = type->FindOn(*g);
    if (!found) ctx.Report("object '" + g->name + "' has no " + type->name());
    return found;
}

// Tries the template name first, then a path. A path relative to Self() is preferred when the
// context has one, but only for an object that lies inside the tree being written.
Json WriteObjectRef(const GameObject* g, WriteContext& ctx) {
    std::string t = ctx.TemplateNameOf(g);
    if (!t.empty()) return Json{{"template", t}};
    std::string path = ctx.PathOf(g);
    if (path.empty()) return nullptr;  // outside what is written: it cannot be named in the file
    if (std::string relative = ctx.RelativePathOf(g); !relative.empty()) return relative;
    return path;
}

Json WriteComponentRef(const Component* c, WriteContext& ctx) {
    const ComponentType* type = ctx.TypeOf(c);
    if (!type) return nullptr;
    Json target = WriteObjectRef(c->gameObject(), ctx);
    if (target.is_null()) return nullptr;
    // A component reference needs the object form, so a plain path is wrapped: "Truck" becomes
    // {"object": "Truck"} before "component" is added. A template target is already an object and
    // takes the key directly.
    Json out = target.is_string() ? Json{{"object", target}} : target;
    out["component"] = type->name();
    return out;
}

}  // namespace field_detail

// ---------------------------------------------------------------------------------------------
// Method bindings
// ---------------------------------------------------------------------------------------------

bool MethodBinding::InvokeOn(GameObject* object) const {
    if (!object || !type) return false;
    // The method is looked up by name at each call; a MethodInfo pointer is not stored, as it
    // would point into the type's vector.
    const MethodInfo* m = type->FindMethod(method);
    Component* c = type->FindOn(*object);
    if (!m || !c) return false;
    m->call(*c, arg);
    return true;
}

bool MethodBinding::operator==(const MethodBinding& o) const {
    // Types are compared by address, so bindings made before and after a class was registered
    // again are not equal, even with the same names.
    return target == o.target && type == o.type && method == o.method && arg == o.arg;
}

// Some problems only clear `ok` and let reading go on, so that more can be reported in one pass;
// those that leave nothing to continue with return at once. `out` is assigned only at the end,
// when all is well.
bool FieldTraits<MethodBinding>::Read(const Json& j, MethodBinding& out, ReadContext& ctx) {
    using field_detail::ReportBadValue;
    if (j.is_null()) {
        out = MethodBinding{};
        return true;
    }
    if (!j.is_object()) return ReportBadValue(ctx, "{\"component\": type, \"method\": name}", j), false;
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "object" && it.key() != "component" && it.key() != "method" && it.key() != "arg") {
            ReadContext::Step step(ctx, it.key());
            ctx.Report("unknown key '" + it.key() + "' in a method call");
            ok = false;
        }
    if (!j.contains("component") || !j.contains("method")) {
        ctx.Report("a method call needs \"component\" and \"method\"");
        return false;
    }
    MethodBinding b;
    GameObject* target = ctx.Self();
    if (j.contains("object")) {
        ReadContext::Step step(ctx, "object");
        bool isNull = false;
        target = field_detail::ReadObjectRef(j["object"], ctx, isNull);
        if (!target) return false;
    }
    b.target = target;
    std::shared_ptr<const ComponentType> type;
    {
        ReadContext::Step step(ctx, "component");
        const Json& c = j["component"];
        if (!c.is_string()) return ReportBadValue(ctx, "a component type name", c), false;
        type = ctx.FindType(c.get<std::string>());
        if (!type || !type->isComponent()) {
            ctx.Report("unknown component '" + c.get<std::string>() + "'");
            return false;
        }
        // Does not return: the type is known, so the method and argument can still be checked and
        // reported.
        if (target && !type->FindOn(*target)) {
            ctx.Report("object '" + target->name + "' has no " + type->name());
            ok = false;
        }
    }
    const MethodInfo* m = nullptr;
    {
        ReadContext::Step step(ctx, "method");
        const Json& mj = j["method"];
        if (!mj.is_string()) return ReportBadValue(ctx, "a method name", mj), false;
        m = type->FindMethod(mj.get<std::string>());
        if (!m) {
            ctx.Report(type->name() + " has no method '" + mj.get<std::string>() + "' that files may call");
            return false;
        }
        b.method = m->name;
    }
    {
        ReadContext::Step step(ctx, "arg");
        // Null here means the key is missing, and the argument then takes its default. An explicit
        // "arg": null is a value like any other and goes through the checks below.
        const Json* a = j.contains("arg") ? &j["arg"] : nullptr;
        // The method's declared argument decides how the JSON is read. Each case stores a variable
        // of exactly that type, because the call wrapper picks the variant's alternative by type
        // and falls back to a default value on a mismatch.
        switch (m->arg) {
            case MethodInfo::Arg::None:
                if (a) {
                    ctx.Report(m->name + " takes no argument");
                    return false;
                }
                break;
            case MethodInfo::Arg::Bool: {
                bool v = false;
                if (a && !FieldTraits<bool>::Read(*a, v, ctx)) return false;
                b.arg = v;
                break;
            }
            // A fraction such as 2.5 is refused here rather than cut to 2.
            case MethodInfo::Arg::Int: {
                int v = 0;
                if (a && !FieldTraits<int>::Read(*a, v, ctx)) return false;
                b.arg = v;
                break;
            }
            // A whole number is accepted too: 2 is stored as the float 2.
            case MethodInfo::Arg::Float: {
                float v = 0;
                if (a && !FieldTraits<float>::Read(*a, v, ctx)) return false;
                b.arg = v;
                break;
            }
            case MethodInfo::Arg::String: {
                std::string v;
                if (a && !FieldTraits<std::string>::Read(*a, v, ctx)) return false;
                b.arg = v;
                break;
            }
        }
    }
    // Reports collected along the way take effect here, before anything reaches `out`.
    if (!ok) return false;
    b.type = std::move(type);  // shared: the binding stays callable whatever happens to the registry
    out = std::move(b);
    return true;
}

Json FieldTraits<MethodBinding>::Write(const MethodBinding& b, WriteContext& ctx) {
    // An empty binding is written as null, which Read() turns back into an empty binding.
    if (!b) return nullptr;
    Json out = Json::object();
    GameObject* target = b.target.get();
    // The object holding the field is left out, since Read() falls back to Self() when "object" is
    // missing.
    if (target && target != ctx.Self()) out["object"] = field_detail::WriteObjectRef(target, ctx);
    out["component"] = b.type->name();
    out["method"] = b.method;
    // Writes whichever value the variant holds in its own JSON type. A method without an argument
    // holds monostate and gets no "arg" key, which Read() would refuse for it.
    std::visit(
        [&](auto&& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (!std::is_same_v<V, std::monostate>) out["arg"] = v;
        },
        b.arg);
    return out;
}
