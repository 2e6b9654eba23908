// The component registry: what scene and template files may say about each component class.
// One registration per class, next to the class, listing its factory, its fields (read from and
// written back to JSON) and the methods that controls and animation events may call:
//
//   void RegisterPhysicsComponents(ComponentRegistry& r) {
//       r.Add<Rigidbody>("Rigidbody")
//           .Field("mass", &Rigidbody::mass)
//           .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setKinematic)
//           .Enum("mode", &Rigidbody::mode, {{"Discrete", Mode::Discrete}, {"Continuous", Mode::Continuous}});
//   }
//
// Sections:
//   Json, contexts   the JSON type and what a field reader or writer may ask of the loader
//   FieldTraits      how each C++ field type reads and writes (bool ... vectors, refs, assets)
//   MethodBinding    a stored call of a component method with an optional argument
//   ComponentType    one registered class; ComponentClass<T> is the builder Add<T> returns
//   ComponentRegistry
//   Module hooks     RegisterEngineComponents and the per-module functions it calls
//
// Execution order is not registered: it comes from the class (static kExecutionOrder).
// A field type of your own reads and writes once you specialise FieldTraits<YourType>.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene_io/AssetCatalogue.h"

class ComponentType;
class ComponentRegistry;

// =============================================================================================
// Json, contexts
// =============================================================================================

// Keys keep their file order, so problems are reported and files written in reading order.
using Json = nlohmann::ordered_json;

// What reading a field may ask of the loader. Every Report goes to the file being read, at
// `pointer` (a JSON pointer such as /objects/3/components/0/Rigidbody/mass).
class ReadContext {
public:
    virtual ~ReadContext() = default;
    std::string pointer;

    virtual void Report(const std::string& what) = 0;
    // The object a path names ("Truck/LogParent", from a root of the file). Reports a missing
    // or ambiguous path and returns null.
    virtual GameObject* FindObject(const std::string& path) = 0;
    // The root of a stored template, loaded on first use. Reports unknown names and cycles.
    virtual GameObject* FindTemplate(const std::string& name) = 0;
    // The object whose field is being read (method bindings default to it).
    virtual GameObject* Self() = 0;
    virtual std::shared_ptr<const ComponentType> FindType(const std::string& name) = 0;
    // True when the asset exists; reports an unknown kind or name otherwise.
    virtual bool CheckAsset(const std::string& kind, const std::string& name) = 0;
    // True when a scene of that name exists; reports otherwise.
    virtual bool CheckScene(const std::string& name) = 0;

    // Reads `j[key]` style children with the pointer following along. A level steps through
    // every field it holds, so a step only appends to the pointer and cuts it back after; code
    // that sets the pointer outright inside a step puts it back before the step ends.
    struct Step {
        Step(ReadContext& c, const std::string& token) : ctx(c), saved(c.pointer.size()) {
            c.pointer.push_back('/');
            AppendEscaped(c.pointer, token);
        }
        Step(ReadContext& c, size_t index) : ctx(c), saved(c.pointer.size()) {
            c.pointer.push_back('/');
            c.pointer.append(std::to_string(index));
        }
        ~Step() { ctx.pointer.resize(saved); }
        ReadContext& ctx;
        size_t saved;
    };
    static std::string Escape(const std::string& token);  // '~' -> "~0", '/' -> "~1"
    static void AppendEscaped(std::string& out, const std::string& token);
};

// What writing a field back to JSON may ask.
class WriteContext {
public:
    virtual ~WriteContext() = default;
    // The path of an object inside the tree being written; empty when it lies outside.
    virtual std::string PathOf(const GameObject* object) = 0;
    // The template name when `object` is the root of a stored template; empty otherwise.
    virtual std::string TemplateNameOf(const GameObject* object) = 0;
    // The path relative to Self() that the file used for `object`, when it still leads there.
    virtual std::string RelativePathOf(const GameObject*) { return {}; }
    virtual const ComponentType* TypeOf(const Component* component) = 0;
    virtual GameObject* Self() = 0;
};

// =============================================================================================
// FieldTraits
// =============================================================================================

// Read(json, out, ctx) -> false after reporting what is wrong (out is left as it was);
// Write(value, ctx) -> json.
template <class T, class = void> struct FieldTraits;  // no traits: the type cannot be a field

// Enumerations read and write by name. Either pass the names to .Enum(...) or specialise this:
//   template <> struct EnumNames<MultiplierTypes> {
//       static std::vector<std::pair<std::string, MultiplierTypes>> Get() { return {{"Static", ...}}; }
//   };
template <class E> struct EnumNames;
template <class E> using EnumTable = std::vector<std::pair<std::string, E>>;

namespace field_detail {
std::string KindOf(const Json& j);  // "a number", "a string", ... for messages
bool ReadFloats(const Json& j, float* out, size_t n, ReadContext& ctx, const char* what);
bool ReadQuaternion(const Json& j, Quaternion& out, ReadContext& ctx);
bool ReadColor(const Json& j, Color& out, ReadContext& ctx);
// The object a reference names: "Path", {"object": "Path"} or {"template": "Name"}; null JSON is a
// null reference (sets isNull). Reports problems.
GameObject* ReadObjectRef(const Json& j, ReadContext& ctx, bool& isNull);
// {"object": "Path", "component": "Type"} (a template may stand for the object).
Component* ReadComponentRef(const Json& j, ReadContext& ctx, bool& isNull);
Json WriteObjectRef(const GameObject* g, WriteContext& ctx);
Json WriteComponentRef(const Component* c, WriteContext& ctx);
void ReportBadValue(ReadContext& ctx, const char* expected, const Json& got);
template <class N> std::string NumberText(N n) {
    if constexpr (std::is_integral_v<N>) return std::to_string(+n);
    else return Json(n).dump();
}
void ReportNotOneOf(ReadContext& ctx, const std::vector<std::string>& names, const Json& got);

template <class E> bool ReadEnum(const Json& j, E& out, const EnumTable<E>& table, ReadContext& ctx) {
    if (j.is_string()) {
        for (auto& [name, value] : table)
            if (name == j.get_ref<const std::string&>()) {
                out = value;
                return true;
            }
    }
    std::vector<std::string> names;
    for (auto& [name, value] : table) names.push_back(name);
    ReportNotOneOf(ctx, names, j);
    return false;
}
template <class E> Json WriteEnum(E v, const EnumTable<E>& table) {
    for (auto& [name, value] : table)
        if (value == v) return name;
    return static_cast<int64_t>(v);
}
}  // namespace field_detail

template <> struct FieldTraits<bool> {
    static bool Read(const Json& j, bool& out, ReadContext& ctx) {
        if (!j.is_boolean()) return field_detail::ReportBadValue(ctx, "true or false", j), false;
        out = j.get<bool>();
        return true;
    }
    static Json Write(bool v, WriteContext&) { return v; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(const Json& j, T& out, ReadContext& ctx) {
        if (!j.is_number_integer()) return field_detail::ReportBadValue(ctx, "a whole number", j), false;
        // Out-of-range numbers are refused, never wrapped or clamped without a word.
        using Limits = std::numeric_limits<T>;
        const bool fits = j.is_number_unsigned()
                              ? j.get<uint64_t>() <= static_cast<uint64_t>(Limits::max())
                              : j.get<int64_t>() >= static_cast<int64_t>(Limits::min()) &&
                                    (j.get<int64_t>() < 0 || static_cast<uint64_t>(j.get<int64_t>()) <= static_cast<uint64_t>(Limits::max()));
        if (!fits) {
            ctx.Report("expected a whole number from " + std::to_string(+Limits::min()) + " to " +
                       std::to_string(+Limits::max()) + ", got " + j.dump());
            return false;
        }
        out = j.is_number_unsigned() ? static_cast<T>(j.get<uint64_t>()) : static_cast<T>(j.get<int64_t>());
        return true;
    }
    static Json Write(T v, WriteContext&) { return v; }
};

template <class T> struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Read(const Json& j, T& out, ReadContext& ctx) {
        if (!j.is_number()) return field_detail::ReportBadValue(ctx, "a number", j), false;
        const double v = j.get<double>();
        if (!(std::abs(v) <= static_cast<double>(std::numeric_limits<T>::max()))) {
            ctx.Report("the number " + j.dump() + " is too large");
            return false;
        }
        out = static_cast<T>(v);
        return true;
    }
    static Json Write(T v, WriteContext&) { return v; }
};

template <> struct FieldTraits<std::string> {
    static bool Read(const Json& j, std::string& out, ReadContext& ctx) {
        if (!j.is_string()) return field_detail::ReportBadValue(ctx, "a string", j), false;
        out = j.get<std::string>();
        return true;
    }
    static Json Write(const std::string& v, WriteContext&) { return v; }
};

template <class E> struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Read(const Json& j, E& out, ReadContext& ctx) {
        return field_detail::ReadEnum(j, out, EnumTable<E>(EnumNames<E>::Get()), ctx);
    }
    static Json Write(E v, WriteContext&) { return field_detail::WriteEnum(v, EnumTable<E>(EnumNames<E>::Get())); }
};

template <> struct FieldTraits<Vector2> {
    static bool Read(const Json& j, Vector2& out, ReadContext& ctx) {
        float f[2];
        if (!field_detail::ReadFloats(j, f, 2, ctx, "[x, y]")) return false;
        out = {f[0], f[1]};
        return true;
    }
    static Json Write(Vector2 v, WriteContext&) { return Json::array({v.x, v.y}); }
};

template <> struct FieldTraits<Vector3> {
    static bool Read(const Json& j, Vector3& out, ReadContext& ctx) {
        float f[3];
        if (!field_detail::ReadFloats(j, f, 3, ctx, "[x, y, z]")) return false;
        out = {f[0], f[1], f[2]};
        return true;
    }
    static Json Write(Vector3 v, WriteContext&) { return Json::array({v.x, v.y, v.z}); }
};

// [x, y, z] Euler degrees (z, then x, then y) or [x, y, z, w] as a quaternion.
template <> struct FieldTraits<Quaternion> {
    static bool Read(const Json& j, Quaternion& out, ReadContext& ctx) { return field_detail::ReadQuaternion(j, out, ctx); }
    static Json Write(Quaternion q, WriteContext&) { return Json::array({q.x, q.y, q.z, q.w}); }
};

// [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <> struct FieldTraits<Color> {
    static bool Read(const Json& j, Color& out, ReadContext& ctx) { return field_detail::ReadColor(j, out, ctx); }
    static Json Write(Color c, WriteContext&) { return Json::array({c.r, c.g, c.b, c.a}); }
};

template <class T> struct FieldTraits<std::vector<T>> {
    static bool Read(const Json& j, std::vector<T>& out, ReadContext& ctx) {
        if (!j.is_array()) return field_detail::ReportBadValue(ctx, "a list", j), false;
        std::vector<T> items(j.size());
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Step step(ctx, i);
            T item{};
            if (FieldTraits<T>::Read(j[i], item, ctx)) items[i] = std::move(item);
            else ok = false;
        }
        if (ok) out = std::move(items);
        return ok;
    }
    static Json Write(const std::vector<T>& v, WriteContext& ctx) {
        Json a = Json::array();
        for (const T& item : v) a.push_back(FieldTraits<T>::Write(item, ctx));
        return a;
    }
};

// References to scene objects (by path), to components on them, and to stored templates.
//   "Truck/LogParent"                              an object (or its transform, or its T)
//   {"object": "Truck", "component": "Animator"}   a component (needed for Ref<Component>)
//   {"template": "Log"}                            the root of a stored template
//   null                                           no reference
template <class T> struct FieldTraits<Ref<T>> {
    static bool Read(const Json& j, Ref<T>& out, ReadContext& ctx) {
        bool isNull = false;
        if constexpr (std::is_same_v<T, GameObject>) {
            GameObject* g = field_detail::ReadObjectRef(j, ctx, isNull);
            if (!g && !isNull) return false;
            out = g;
        } else if constexpr (std::is_same_v<T, Component>) {
            Component* c = field_detail::ReadComponentRef(j, ctx, isNull);
            if (!c && !isNull) return false;
            out = c;
        } else {
            if (j.is_object() && j.contains("component")) {
                Component* c = field_detail::ReadComponentRef(j, ctx, isNull);
                if (!c) return false;
                T* t = dynamic_cast<T*>(c);
                if (!t) {
                    ctx.Report("the component named is not of the type this field holds");
                    return false;
                }
                out = t;
                return true;
            }
            GameObject* g = field_detail::ReadObjectRef(j, ctx, isNull);
            if (!g && !isNull) return false;
            if (isNull) {
                out = nullptr;
                return true;
            }
            T* t = g->GetComponent<T>();
            if (!t) {
                ctx.Report("object '" + g->name + "' has no component of the type this field holds");
                return false;
            }
            out = t;
        }
        return true;
    }
    static Json Write(const Ref<T>& r, WriteContext& ctx) {
        T* t = r.get();
        if (!t) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) return field_detail::WriteObjectRef(t, ctx);
        else if constexpr (std::is_same_v<T, Component>) return field_detail::WriteComponentRef(t, ctx);
        else {
            // The plain object form reads back as the first T on the object: keep it when it is.
            GameObject* g = t->gameObject();
            if (g && g->template GetComponent<T>() == t) return field_detail::WriteObjectRef(g, ctx);
            return field_detail::WriteComponentRef(t, ctx);
        }
    }
};

// Assets by name: "Wood" (checked against the asset catalogue); null or "" for none.
template <class Kind> struct FieldTraits<AssetRef<Kind>> {
    static bool Read(const Json& j, AssetRef<Kind>& out, ReadContext& ctx) {
        if (j.is_null()) {
            out.name.clear();
            return true;
        }
        if (!j.is_string()) return field_detail::ReportBadValue(ctx, "an asset name", j), false;
        const std::string& name = j.get_ref<const std::string&>();
        if (!name.empty() && !ctx.CheckAsset(AssetRef<Kind>::kind(), name)) return false;
        out.name = name;
        return true;
    }
    static Json Write(const AssetRef<Kind>& a, WriteContext&) { return a.name.empty() ? Json(nullptr) : Json(a.name); }
};

// A string that names a scene ("Level1"); the validator checks that the scene exists.
struct SceneName {
    std::string name;
    SceneName() = default;
    SceneName(std::string n) : name(std::move(n)) {}
    operator const std::string&() const { return name; }
    bool operator==(const SceneName&) const = default;
};
template <> struct FieldTraits<SceneName> {
    static bool Read(const Json& j, SceneName& out, ReadContext& ctx) {
        if (!j.is_string()) return field_detail::ReportBadValue(ctx, "a scene name", j), false;
        if (!ctx.CheckScene(j.get<std::string>())) return false;
        out.name = j.get<std::string>();
        return true;
    }
    static Json Write(const SceneName& s, WriteContext&) { return s.name; }
};

// =============================================================================================
// MethodBinding
// =============================================================================================

// The argument a binding passes: none, or one bool, int, float or string.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string>;

struct MethodInfo {
    enum class Arg { None, Bool, Int, Float, String };
    std::string name;
    Arg arg = Arg::None;
    std::function<void(Component&, const MethodArg&)> call;
};

// A control's click or an animation event: which method of which component to call, and with
// what. In files: {"object": "Canvas", "component": "UIManager", "method": "DelayedWin", "arg": 2.5}
// ("object" defaults to the object holding the field; "arg" to 0 / false / "" when the method
// takes one).
struct MethodBinding {
    Ref<GameObject> target;
    std::shared_ptr<const ComponentType> type;
    std::string method;
    MethodArg arg;

    explicit operator bool() const { return type && !method.empty(); }
    // Calls the method on the first component of the type on `target`. False (and nothing called)
    // when the target is gone or carries no such component.
    bool Invoke() const { return InvokeOn(target.get()); }
    // The same call on another object (animation events run on the animator's own object).
    bool InvokeOn(GameObject* object) const;
    bool operator==(const MethodBinding& o) const;
};

template <> struct FieldTraits<MethodBinding> {
    static bool Read(const Json& j, MethodBinding& out, ReadContext& ctx);
    static Json Write(const MethodBinding& b, WriteContext& ctx);
};

// =============================================================================================
// ComponentType
// =============================================================================================

struct FieldInfo {
    std::string name;
    // `object` is the T* of the registered class (see ComponentType::Self).
    std::function<bool(void* object, const Json&, ReadContext&)> read;
    std::function<Json(const void* object, WriteContext&)> write;
};

class ComponentType {
public:
    const std::string& name() const { return name_; }
    std::type_index type() const { return type_; }
    // Data records (level records and the like) are registered here too; they are not components.
    bool isComponent() const { return isComponent_; }
    // Adds a fresh instance to `object` (null for classes that cannot be added, such as Transform).
    Component* AddTo(GameObject& object) const { return add_ ? add_(object) : nullptr; }
    bool CanAdd() const { return static_cast<bool>(add_); }
    // The first component of this class on the object, or null.
    Component* FindOn(const GameObject& object) const { return find_(object); }
    bool Is(const Component& c) const { return is_(c); }
    void* Self(Component& c) const { return self_(c); }
    const void* Self(const Component& c) const { return self_(const_cast<Component&>(c)); }
    std::shared_ptr<void> MakeRecord() const { return make_ ? make_() : nullptr; }

    const std::vector<FieldInfo>& fields() const { return fields_; }
    const FieldInfo* FindField(const std::string& name) const;
    const std::vector<MethodInfo>& methods() const { return methods_; }
    const MethodInfo* FindMethod(const std::string& name) const;
    // Data records: the content folder their files live in (content/<folder>/<name>.json).
    const std::string& folder() const { return folder_; }

private:
    template <class T> friend class ComponentClass;
    friend class ComponentRegistry;
    std::string name_;
    std::type_index type_ = std::type_index(typeid(void));
    bool isComponent_ = true;
    std::function<Component*(GameObject&)> add_;
    std::function<Component*(const GameObject&)> find_;
    std::function<bool(const Component&)> is_;
    std::function<void*(Component&)> self_;
    std::function<std::shared_ptr<void>()> make_;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
    std::string folder_;
};

namespace field_detail {
template <class A> constexpr MethodInfo::Arg ArgKindOf() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>) return MethodInfo::Arg::Bool;
    else if constexpr (std::is_same_v<D, int>) return MethodInfo::Arg::Int;
    else if constexpr (std::is_same_v<D, float>) return MethodInfo::Arg::Float;
    else if constexpr (std::is_same_v<D, std::string>) return MethodInfo::Arg::String;
    else static_assert(sizeof(A) == 0, "a bindable method takes no argument or one bool, int, float or string");
}
}  // namespace field_detail

// The builder Add<T> returns: one short line per field, in the class's own order.
template <class T> class ComponentClass {
public:
    explicit ComponentClass(ComponentType& type) : type_(type) {}

    // A plain public field (of T or of one of its bases).
    template <class C, class M> ComponentClass& Field(std::string name, M C::*field) {
        static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
        FieldInfo f;
        f.name = std::move(name);
        f.read = [field](void* o, const Json& j, ReadContext& ctx) {
            M value = static_cast<T*>(o)->*field;
            if (!FieldTraits<M>::Read(j, value, ctx)) return false;
            static_cast<T*>(o)->*field = std::move(value);
            return true;
        };
        f.write = [field](const void* o, WriteContext& ctx) {
            return Json(FieldTraits<M>::Write(static_cast<const T*>(o)->*field, ctx));
        };
        type_.fields_.push_back(std::move(f));
        return *this;
    }

    // A number field that only makes sense from LO to HI: a count the game allocates for (logs,
    // particles) is capped at what it can hold, and anything outside is reported with its pointer.
    template <class C, class M> ComponentClass& Field(std::string name, M C::*field, M lo, M hi) {
        static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
        static_assert(std::is_arithmetic_v<M>, "a range is for number fields");
        Field(std::move(name), field);
        auto read = std::move(type_.fields_.back().read);
        type_.fields_.back().read = [field, lo, hi, read](void* o, const Json& j, ReadContext& ctx) {
            M value{};
            if (!FieldTraits<M>::Read(j, value, ctx)) return false;
            if (value < lo || value > hi) {
                const bool noLow = lo == std::numeric_limits<M>::lowest();
                ctx.Report((noLow ? "expected at most " + field_detail::NumberText(hi)
                                  : "expected " + field_detail::NumberText(lo) + " to " + field_detail::NumberText(hi)) +
                           ", got " + j.dump());
                return false;
            }
            return read(o, j, ctx);
        };
        return *this;
    }

    // A value behind a getter and a setter (the setter does what setting it must do).
    template <class C1, class R, class C2, class P>
    ComponentClass& Property(std::string name, R (C1::*get)() const, void (C2::*set)(P)) {
        static_assert(std::is_base_of_v<C1, T> && std::is_base_of_v<C2, T>, "the property belongs to another class");
        using V = std::decay_t<R>;
        FieldInfo f;
        f.name = std::move(name);
        f.read = [get, set](void* o, const Json& j, ReadContext& ctx) {
            T* t = static_cast<T*>(o);
            V value = (t->*get)();
            if (!FieldTraits<V>::Read(j, value, ctx)) return false;
            (t->*set)(std::move(value));
            return true;
        };
        f.write = [get](const void* o, WriteContext& ctx) {
            return Json(FieldTraits<V>::Write((static_cast<const T*>(o)->*get)(), ctx));
        };
        type_.fields_.push_back(std::move(f));
        return *this;
    }
    // A field that is set through a setter and read back from a public member.
    template <class C1, class M, class C2, class P>
    ComponentClass& Property(std::string name, M C1::*field, void (C2::*set)(P)) {
        static_assert(std::is_base_of_v<C1, T> && std::is_base_of_v<C2, T>, "the property belongs to another class");
        FieldInfo f;
        f.name = std::move(name);
        f.read = [field, set](void* o, const Json& j, ReadContext& ctx) {
            T* t = static_cast<T*>(o);
            M value = t->*field;
            if (!FieldTraits<M>::Read(j, value, ctx)) return false;
            (t->*set)(std::move(value));
            return true;
        };
        f.write = [field](const void* o, WriteContext& ctx) {
            return Json(FieldTraits<M>::Write(static_cast<const T*>(o)->*field, ctx));
        };
        type_.fields_.push_back(std::move(f));
        return *this;
    }

    // A string field that names a scene (checked by the validator).
    template <class C> ComponentClass& SceneNameField(std::string name, std::string C::*field) {
        static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
        FieldInfo f;
        f.name = std::move(name);
        f.read = [field](void* o, const Json& j, ReadContext& ctx) {
            SceneName value;
            if (!FieldTraits<SceneName>::Read(j, value, ctx)) return false;
            static_cast<T*>(o)->*field = std::move(value.name);
            return true;
        };
        f.write = [field](const void* o, WriteContext&) { return Json(static_cast<const T*>(o)->*field); };
        type_.fields_.push_back(std::move(f));
        return *this;
    }

    // An enumeration field with its names given here.
    template <class C, class E> ComponentClass& Enum(std::string name, E C::*field, EnumTable<E> names) {
        static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
        static_assert(std::is_enum_v<E>, "Enum() is for enumeration fields");
        auto table = std::make_shared<const EnumTable<E>>(std::move(names));
        FieldInfo f;
        f.name = std::move(name);
        f.read = [field, table](void* o, const Json& j, ReadContext& ctx) {
            return field_detail::ReadEnum(j, static_cast<T*>(o)->*field, *table, ctx);
        };
        f.write = [field, table](const void* o, WriteContext&) {
            return field_detail::WriteEnum(static_cast<const T*>(o)->*field, *table);
        };
        type_.fields_.push_back(std::move(f));
        return *this;
    }

    // A method a control or an animation event may call: void() or void(one argument).
    template <class C> ComponentClass& Method(std::string name, void (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>, "the method belongs to another class");
        MethodInfo m;
        m.name = std::move(name);
        m.call = [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); };
        type_.methods_.push_back(std::move(m));
        return *this;
    }
    template <class C, class A> ComponentClass& Method(std::string name, void (C::*fn)(A)) {
        static_assert(std::is_base_of_v<C, T>, "the method belongs to another class");
        using D = std::decay_t<A>;
        MethodInfo m;
        m.name = std::move(name);
        m.arg = field_detail::ArgKindOf<A>();
        m.call = [fn](Component& c, const MethodArg& arg) {
            const D* v = std::get_if<D>(&arg);
            (static_cast<T&>(c).*fn)(v ? *v : D{});
        };
        type_.methods_.push_back(std::move(m));
        return *this;
    }

    ComponentType& type() { return type_; }

private:
    ComponentType& type_;
};

// =============================================================================================
// ComponentRegistry
// =============================================================================================

class ComponentRegistry {
public:
    // The registry the game and the app use (engine components, then the game's).
    static ComponentRegistry& Default();

    ComponentRegistry();  // knows Transform (to name it in references), nothing else

    // Registers a component class under the name files use. Registering a name again replaces
    // the earlier registration.
    template <class T> ComponentClass<T> Add(const std::string& name) {
        static_assert(std::is_base_of_v<Component, T>, "Add<T> is for components; use AddData<T> for records");
        auto type = NewType(name, std::type_index(typeid(T)));
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            type->add_ = [](GameObject& g) -> Component* { return g.AddComponent<T>(); };
        type->find_ = [](const GameObject& g) -> Component* { return g.GetComponent<T>(); };
        type->is_ = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        type->self_ = [](Component& c) -> void* { return static_cast<T*>(&c); };
        return ComponentClass<T>(*type);
    }

    // Registers a data record class: files content/<folder>/<name>.json hold one record each, and
    // fields AssetRef<T> name them. T names its asset kind (static kAssetKind), which is also the
    // record's kind in the asset catalogue.
    template <class T> ComponentClass<T> AddData(const std::string& name, const std::string& folder) {
        auto type = NewType(name, std::type_index(typeid(T)));
        type->isComponent_ = false;
        type->folder_ = folder;
        type->find_ = [](const GameObject&) -> Component* { return nullptr; };
        type->is_ = [](const Component&) { return false; };
        type->self_ = [](Component&) -> void* { return nullptr; };
        type->make_ = []() -> std::shared_ptr<void> { return std::make_shared<T>(); };
        dataKinds_[AssetKindOf<T>::name()] = type;
        return ComponentClass<T>(*type);
    }

    const ComponentType* Find(const std::string& name) const;
    std::shared_ptr<const ComponentType> FindShared(const std::string& name) const;
    // The registered class of a component (its most derived registered class).
    const ComponentType* TypeOf(const Component& c) const;
    std::vector<std::string> Names() const;
    const std::map<std::string, std::shared_ptr<ComponentType>>& dataKinds() const { return dataKinds_; }

    // Forgets everything but Transform (tests).
    void Clear();

private:
    std::shared_ptr<ComponentType> NewType(const std::string& name, std::type_index type);
    std::map<std::string, std::shared_ptr<ComponentType>> byName_;
    std::map<std::type_index, std::shared_ptr<ComponentType>> byType_;
    std::map<std::string, std::shared_ptr<ComponentType>> dataKinds_;
};

// =============================================================================================
// Module hooks
// =============================================================================================

// Every engine module that has components registers them in one function of its own:
void RegisterPhysicsComponents(ComponentRegistry& r);  // engine/physics
void RegisterAnimComponents(ComponentRegistry& r);     // engine/anim
void RegisterRenderComponents(ComponentRegistry& r);   // engine/render
void RegisterUiComponents(ComponentRegistry& r);       // engine/ui
void RegisterAudioComponents(ComponentRegistry& r);    // engine/audio
// All of the above, in that order, and the level records (LevelCatalogue.h). Defined in engine/all
// (library engine_all), not in this module,
// so the loader depends on no physics or rendering. The app calls it, then the game's
// RegisterGameComponents, on ComponentRegistry::Default().
void RegisterEngineComponents(ComponentRegistry& r);
