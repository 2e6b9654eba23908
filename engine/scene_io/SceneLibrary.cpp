// Reading scene, template and record files.
//
//   FileBuilder      one file's two passes: objects and components, then fields
//   Settings         the scene-wide block
//   SceneLibrary     files, the scene manager hook-up, the template store, records, layers
#include "engine/scene_io/SceneLibrary.h"

#include <cstdio>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/Quote.h"
#include "engine/platform/AtomicFile.h"
#include "engine/scene_io/QuickJson.h"

namespace fs = std::filesystem;

namespace {
// Never throws: a name too long for the file system, or any other error, is "no such file".
bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Where the text nests arrays and objects deeper than LIMIT: the line and column of the bracket
// that goes too deep, or nothing. Strings and comments are skipped as the parser skips them.
std::optional<std::pair<size_t, size_t>> TooDeep(std::string_view text, int limit) {
    int depth = 0;
    size_t line = 1, lineStart = 0;
    auto newline = [&](size_t at) {
        ++line;
        lineStart = at + 1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            newline(i);
        } else if (c == '"') {
            // Leaves `i` on the closing quote, or at the end of the text when the string never
            // closes, so brackets inside strings are not counted.
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\') ++i;
                if (i < text.size() && text[i] == '\n') newline(i);
            }
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = std::min(text.find("*/", i + 2), text.size());
            // The jump below passes over these characters, so their line breaks have to be counted
            // here or later positions would be too low.
            for (size_t k = i; k < end; ++k)
                if (text[k] == '\n') newline(k);
            // Lands on the closing '/', which the loop's own ++i then passes.
            i = end == text.size() ? end : end + 1;
        } else if (c == '[' || c == '{') {
            // The check follows the increment, so exactly `limit` open brackets are allowed and
            // the next one is the one returned.
            if (++depth > limit) return std::make_pair(line, i - lineStart + 1);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}
}  // namespace

// One line whatever the file held: names quoted in `what` may carry any bytes.
std::string LoadProblem::ToString() const {
    // A position in the text, when there is one, wins over the place in the document: a syntax
    // error prints as FILE:3:5: WHAT, a wrong value as FILE: /objects/0/name: WHAT.
    if (line > 0) return EscapeControl(file) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + EscapeControl(what);
    return EscapeControl(file) + ": " + EscapeControl(pointer.empty() ? "/" : pointer) + ": " + EscapeControl(what);
}

// ---------------------------------------------------------------------------------------------
// FileBuilder
// ---------------------------------------------------------------------------------------------

class FileBuilder : public ReadContext {
public:
    // Keeps references to the library and the scene, so both must outlive the builder. One builder
    // serves one document: BuildObject for each root, then ApplyFields, then Finish.
    FileBuilder(SceneLibrary& lib, std::string file, Scene& scene) : lib_(lib), file_(std::move(file)), scene_(scene) {}

    // In file order. Object paths start from these, so a path can reach just what this document
    // built.
    std::vector<GameObject*> roots;
    std::string defaultRootName = "GameObject";
    std::function<void(GameObject*)> onRoot;  // told of each root as soon as it exists
    // Filled during pass one when the caller passes a map; the map belongs to the caller.
    std::unordered_map<const GameObject*, std::string>* pointers = nullptr;  // object -> its pointer

    // Pass one: the object at `pointer` (with its children), under `parent` or as a root.
    GameObject* BuildObject(const Json& j, Transform* parent);
    // Pass two: every field of every component the file mentioned.
    void ApplyFields();
    // Drops the helper object that root template copies pass through.
    void Finish() {
        // Has to wait until the root copies have been detached from the helper, which BuildOne
        // does right after making each one.
        if (holder_) Destroy(holder_);
        holder_ = nullptr;
    }
    void ApplySettings(const Json& j, SceneSettings& s);
    int layerOf(const Json& j);  // -1 after reporting

    // ReadContext
    void Report(const std::string& what) override { lib_.Report({file_, pointer, what}); }
    GameObject* FindObject(const std::string& path) override;
    GameObject* FindRelative(const std::string& path);
    GameObject* FindTemplate(const std::string& name) override;
    // Null except while ApplyFields is working through a component.
    GameObject* Self() override { return self_; }
    std::shared_ptr<const ComponentType> FindType(const std::string& name) override {
        return lib_.registry().FindShared(name);
    }
    // Both checks report the problem themselves at the current pointer, so a caller that gets
    // false need not report it again.
    bool CheckAsset(const std::string& kind, const std::string& name) override;
    bool CheckScene(const std::string& name) override {
        if (lib_.SceneExists(name)) return true;
        Report("unknown scene '" + name + "'");
        return false;
    }

private:
    // A component made in pass one whose fields wait for pass two. `fields` points into the parsed
    // document, so the document must stay alive and unchanged until ApplyFields is done. `pointer`
    // is a copy, because the builder's own moves on.
    struct Pending {
        GameObject* object;
        Component* component;
        const ComponentType* type;
        const Json* fields;
        std::string pointer;
    };
    // One object without its children (and before it is switched off, which waits for them).
    GameObject* BuildOne(const Json& j, Transform* parent);
    // Kept apart from BuildOne so that BuildObject can call it once the children exist.
    void SetActive(const Json& j, GameObject* g);
    void BuildTransform(const Json& j, Transform* t);
    void BuildComponents(const Json& j, GameObject* g, bool instance);
    // Made on first need: a file whose roots copy no template, or that builds into the active
    // scene, never creates the helper.
    GameObject* Holder() {
        if (!holder_) holder_ = GameObject::Create("(loading)", scene_);
        return holder_;
    }

    SceneLibrary& lib_;
    std::string file_;
    Scene& scene_;
    std::vector<Pending> pending_;
    GameObject* self_ = nullptr;
    GameObject* holder_ = nullptr;
    // Several roots may share a name; keeping them all lets FindObject count them and refuse an
    // ambiguous path instead of picking one.
    std::unordered_multimap<std::string, GameObject*> rootIndex_;
    // The index is built once, at the first absolute path looked up. Roots added or renamed after
    // that would not be found, which is why lookups belong to pass two.
    bool indexed_ = false;
    bool instancing_ = true;  // pass one copies templates; pass two only refers to them
};

namespace {
// The names along an object path; empty parts ("a//b", a leading or trailing '/') are skipped.
std::vector<std::string_view> PathParts(std::string_view path) {
    // The parts are views into `path`, so the caller's string must outlive them. "a//b/" gives "a"
    // and "b"; "/" and the empty path give no parts.
    std::vector<std::string_view> parts;
    for (size_t at = 0; at <= path.size();) {
        const size_t end = std::min(path.find('/', at), path.size());
        if (end > at) parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// The first child of `parent` named `name`, and how many are.
std::pair<GameObject*, size_t> ChildNamed(const GameObject* parent, std::string_view name) {
    // Counts to the end instead of stopping at the first match, so callers can tell a missing
    // child (0) from an ambiguous one (2 or more). Direct children are searched, not deeper ones.
    GameObject* first = nullptr;
    size_t count = 0;
    for (Transform* c : parent->transform()->children())
        if (c->gameObject()->name == name && count++ == 0) first = c->gameObject();
    return {first, count};
}

bool IsOneOf(const std::string& key, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (key == k) return true;
    return false;
}
}  // namespace

// Settles the name first, then makes the object (a template copy or a new one), then lays the
// file's tag, layer, transform and components over it, so that the file's values win over the
// template's. Returns null just when `j` is not an object; other problems are reported and the
// object is still built.
GameObject* FileBuilder::BuildOne(const Json& j, Transform* parent) {
    if (!j.is_object()) {
        field_detail::ReportBadValue(*this, "an object", j);
        return nullptr;
    }
    // One pass over the keys finds every part (a level has thousands of objects; looking each
    // part up by name would walk the keys again for each).
    const Json *nameJ = nullptr, *tagJ = nullptr, *layerJ = nullptr, *transformJ = nullptr, *componentsJ = nullptr,
               *templateJ = nullptr;
    // The pointers stay null for keys the file leaves out. "active" and "children" are let through
    // here because BuildObject deals with them.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "name") nameJ = &*it;
        else if (key == "tag") tagJ = &*it;
        else if (key == "layer") layerJ = &*it;
        else if (key == "transform") transformJ = &*it;
        else if (key == "components") componentsJ = &*it;
        else if (key == "template") templateJ = &*it;
        else if (!IsOneOf(key, {"active", "children"})) {
            Step step(*this, key);
            Report("unknown key '" + key + "'");
        }
    }

    std::string name;
    bool named = false;
    // `named` stays false when the name is missing or is not text, and the object then falls back
    // to the template's name or a default one.
    if (nameJ) {
        Step step(*this, "name");
        named = FieldTraits<std::string>::Read(*nameJ, name, *this);
    }

    GameObject* g = nullptr;
    bool instance = false;
    if (templateJ) {
        Step step(*this, "template");
        std::string templateName;
        if (FieldTraits<std::string>::Read(*templateJ, templateName, *this)) {
            if (!named) name = templateName;
            if (GameObject* original = FindTemplate(templateName)) {
                if (!named) name = original->name;
                if (parent) {
                    g = Instantiate(original, parent);
                } else if (&scene_ == Engine::Get().activeScene()) {
                    g = Instantiate(original);
                } else {
                    // Copies land in the active scene unless given a parent: pass through a
                    // helper in the target scene, then stand on their own.
                    g = Instantiate(original, Holder()->transform());
                    g->transform()->SetParent(nullptr, false);
                }
                // Tells BuildComponents to look for the copy's own components before adding new
                // ones.
                instance = true;
            }
        }
    }
    // Also reached when the template could not be found: a plain object takes its place, so the
    // children and components listed with it are still built and paths through it still resolve.
    if (!g) {
        if (name.empty() && !named) name = parent ? "GameObject" : defaultRootName;
        g = parent ? GameObject::Create(name, parent) : GameObject::Create(name, scene_);
    }
    // Copies were made without being given this name; for objects created just above it changes
    // nothing.
    g->name = name;
    // No Step is open at this point, so `pointer` is the object's own and not that of one of its
    // parts.
    if (pointers) (*pointers)[g] = pointer;
    if (!parent) {
        // Comes before the components and children: through onRoot a template is stored while the
        // rest of it is still being built, which lets its own fields name it.
        roots.push_back(g);
        if (onRoot) onRoot(g);
    }

    if (tagJ) {
        Step step(*this, "tag");
        FieldTraits<std::string>::Read(*tagJ, g->tag, *this);
    }
    if (layerJ) {
        Step step(*this, "layer");
        // A layer that was refused comes back as -1 and leaves the object on the layer it already
        // has.
        int layer = layerOf(*layerJ);
        if (layer >= 0) g->setLayer(layer);
    }
    if (transformJ) {
        Step step(*this, "transform");
        BuildTransform(*transformJ, g->transform());
    }
    if (componentsJ) {
        Step step(*this, "components");
        BuildComponents(*componentsJ, g, instance);
    }
    return g;
}

// With no "active" key, or a value that is not a boolean, the object keeps the state it was
// created or copied with.
void FileBuilder::SetActive(const Json& j, GameObject* g) {
    if (!j.contains("active")) return;
    Step step(*this, "active");
    bool active = true;
    if (FieldTraits<bool>::Read(j["active"], active, *this)) g->SetActive(active);
}

// Children are built with a stack of their own rather than by recursion, so a deep file costs
// memory in proportion to its depth and never the program's stack; past kMaxObjectDepth the
// deeper objects are left out with one problem.
GameObject* FileBuilder::BuildObject(const Json& j, Transform* parent) {
    // An object whose children are still being built. The stack holds the path from the top object
    // down to the current one, and `next` is the index of the child to build next.
    struct Open {
        const Json* object;
        const Json* children;  // null when it has none (or they are not a list)
        GameObject* g;
        size_t next = 0;
        std::string pointer;   // the object's own pointer
    };
    // The loop rewrites `pointer` by hand for each child, so the caller's value is kept here and
    // put back at the end.
    const std::string entry = pointer;
    std::vector<Open> stack;
    // Must be called while `pointer` still names the object just built, because that value is
    // stored for its children and for its "active" key. A "children" value that is not a list is
    // reported and treated as none.
    auto open = [&](const Json& object, GameObject* g) {
        const Json* children = nullptr;
        if (object.is_object() && object.contains("children")) {
            Step step(*this, "children");
            const Json& ch = object["children"];
            if (!ch.is_array()) field_detail::ReportBadValue(*this, "a list of objects", ch);
            else children = &ch;
        }
        stack.push_back({&object, children, g, 0, pointer});
    };
    GameObject* top = BuildOne(j, parent);
    if (!top) return nullptr;
    open(j, top);
    while (!stack.empty()) {
        // A reference into the vector: open() may move the elements when it pushes, so `at` must
        // not be used after that call.
        Open& at = stack.back();
        if (at.children && at.next < at.children->size()) {
            // Advanced before the child is built, so an entry that is refused is passed over
            // rather than tried again.
            const size_t i = at.next++;
            pointer = at.pointer + "/children/" + std::to_string(i);
            // The stack size is the depth of the object being worked on, the top one counting as
            // 1. An object at exactly kMaxObjectDepth is therefore built, and its children are
            // refused.
            if (stack.size() >= SceneLibrary::kMaxObjectDepth) {
                Report("objects are nested more than " + std::to_string(SceneLibrary::kMaxObjectDepth) +
                       " deep; this one and its children are left out");
                // Skips the remaining siblings too, so a long list at this depth gives one problem
                // and not one for each entry.
                at.next = at.children->size();
                continue;
            }
            const Json& child = (*at.children)[i];
            GameObject* parentObject = at.g;
            if (GameObject* g = BuildOne(child, parentObject->transform())) open(child, g);
            continue;
        }
        // Reached when the object's children are done. The pointer goes back to the object itself
        // so that a bad "active" is reported there and not at its last child. Inner objects are
        // switched before the ones around them.
        pointer = at.pointer;
        SetActive(*at.object, at.g);
        stack.pop_back();
    }
    pointer = entry;
    return top;
}

// Takes a number or a name. 2 is layer 2 and "UI" is looked up among the layer names, while 2.0 is
// neither an integer nor text and is refused.
int FileBuilder::layerOf(const Json& j) {
    if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        if (v >= 0 && v <= 31) return static_cast<int>(v);
        Report("a layer is 0 to 31, got " + j.dump());
        return -1;
    }
    if (j.is_string()) {
        if (auto l = lib_.LayerByName(j.get<std::string>())) return *l;
        Report("unknown layer '" + j.get<std::string>() + "'");
        return -1;
    }
    field_detail::ReportBadValue(*this, "a layer number 0 to 31 or a layer name", j);
    return -1;
}

// Values are local to the parent. Parts that are not listed, or that cannot be read, stay as they
// are, so a template copy given just a "position" keeps the rotation and scale it was copied with.
void FileBuilder::BuildTransform(const Json& j, Transform* t) {
    if (!j.is_object()) {
        field_detail::ReportBadValue(*this, "{\"position\", \"rotation\", \"scale\"}", j);
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        Step step(*this, it.key());
        if (it.key() == "position") {
            Vector3 p;
            if (FieldTraits<Vector3>::Read(*it, p, *this)) t->setLocalPosition(p);
        } else if (it.key() == "rotation") {
            Quaternion q;
            if (FieldTraits<Quaternion>::Read(*it, q, *this)) t->setLocalRotation(q);
        } else if (it.key() == "scale") {
            Vector3 s;
            if (FieldTraits<Vector3>::Read(*it, s, *this)) t->setLocalScale(s);
        } else {
            Report("unknown key '" + it.key() + "' in a transform (position, rotation, scale)");
        }
    }
}

// Pass one for components: finds or adds each one and queues its fields. No field is read here,
// since it may name an object or component further down the file. A bad entry is reported and the
// others still count.
void FileBuilder::BuildComponents(const Json& j, GameObject* g, bool instance) {
    if (!j.is_array()) {
        field_detail::ReportBadValue(*this, "a list of components", j);
        return;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        Step item(*this, i);
        const Json& c = j[i];
        if (!c.is_object() || c.size() != 1) {
            Report(c.is_object() ? "a component is written {\"Type\": {fields}}, one type to an entry"
                                 : "a component is written {\"Type\": {fields}}, got " + field_detail::KindOf(c));
            continue;
        }
        const std::string& typeName = c.begin().key();
        Step step(*this, typeName);
        // The registry also holds data types such as level records; those cannot sit on an object
        // and are reported like an unknown type.
        const ComponentType* type = lib_.registry().Find(typeName);
        if (!type || !type->isComponent()) {
            Report("unknown component '" + typeName + "'");
            continue;
        }
        const Json& fields = c.begin().value();
        if (!fields.is_object()) {
            field_detail::ReportBadValue(*this, "an object of field values", fields);
            continue;
        }
        // On a template copy a listed component changes the copy's own; elsewhere it is added.
        Component* comp = instance ? type->FindOn(*g) : nullptr;
        // Nothing of this type was found on a copy, or the object is not a copy, in which case two
        // entries of one type ask for two components.
        if (!comp) {
            if (!type->CanAdd()) {
                Report(typeName == "Transform" ? "every object has its transform: set it with \"transform\""
                                               : typeName + " cannot be added from a file");
                continue;
            }
            comp = type->AddTo(*g);
        }
        // `pointer` now ends in the type's name, so problems found in pass two still point at the
        // right component.
        pending_.push_back({g, comp, type, &fields, pointer});
    }
}

// Runs after the last BuildObject, when every object and component of the file exists, so a field
// may refer to something written after it. A bad field is reported and the rest are still applied.
void FileBuilder::ApplyFields() {
    // From here on FindTemplate serves references and no longer copies, so a template may be
    // handed out while it is still being built.
    instancing_ = false;
    // Reading a field can load another template, but that load runs in a builder of its own with
    // its own queue, so this list does not change underneath the loop.
    for (const Pending& p : pending_) {
        // Set for each component: relative paths start from this object, and field readers ask for
        // it through Self().
        self_ = p.object;
        pointer = p.pointer;
        void* self = p.type->Self(*p.component);
        for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
            Step step(*this, it.key());
            // Handled ahead of the field table because it belongs to the component itself; a
            // type's own field called "enabled" would not be reached from a file.
            if (it.key() == "enabled") {
                bool on = true;
                if (FieldTraits<bool>::Read(*it, on, *this)) p.component->setEnabled(on);
                continue;
            }
            const FieldInfo* f = p.type->FindField(it.key());
            if (!f) {
                Report(p.type->name() + " has no field '" + it.key() + "'");
                continue;
            }
            // The reader gets the builder as its context, and through it comes back to FindObject,
            // FindTemplate and the checks.
            f->read(self, *it, *this);
        }
    }
    // The entries point into the document, which the caller may drop once this returns.
    pending_.clear();
    self_ = nullptr;
    pointer.clear();
}

namespace {
// The slash matters: "../Gate" is relative, while "..Gate" and ".Gate" are taken as names of root
// objects.
bool IsRelativePath(const std::string& path) {
    return path == "." || path == ".." || path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0;
}
}  // namespace

// "./Child", "../Gate0/Collider": from the object holding the field, "." itself and ".." its
// parent; the names after them go down as in a path from a root.
GameObject* FileBuilder::FindRelative(const std::string& path) {
    // Walks from self_ one part at a time. From a Gate1 beside Gate0, "../Gate0/Collider" goes up
    // to their parent, down to Gate0, then to its Collider. Missing and ambiguous names are
    // reported and give null.
    GameObject* at = self_;
    if (!at) {
        Report("a relative path ('" + path + "') needs an object to start from");
        return nullptr;
    }
    for (std::string_view name : PathParts(path)) {
        // "." and ".." are understood anywhere in the path, not just at its start.
        if (name == ".") continue;
        if (name == "..") {
            Transform* up = at->transform()->parent();
            if (!up) {
                Report("no object at path '" + path + "': '" + at->name + "' has no parent in this file");
                return nullptr;
            }
            at = up->gameObject();
            continue;
        }
        const auto [child, count] = ChildNamed(at, name);
        if (count == 0) {
            Report("no object at path '" + path + "': '" + at->name + "' has no child '" + std::string(name) + "'");
            return nullptr;
        }
        if (count > 1) {
            Report("ambiguous path '" + path + "': '" + at->name + "' has " + std::to_string(count) +
                   " children named '" + std::string(name) + "'");
            return nullptr;
        }
        at = child;
    }
    // Reached when the whole path resolved. The note lets RelativePathOf give back the path as it
    // was written in the file.
    lib_.NoteRelative(self_, at, path);
    return at;
}

GameObject* FileBuilder::FindObject(const std::string& path) {
    if (IsRelativePath(path)) return FindRelative(path);
    if (!indexed_) {
        // Done on first use because pass two is when paths are looked up and the list of roots is
        // complete by then.
        for (GameObject* r : roots) rootIndex_.emplace(r->name, r);
        indexed_ = true;
    }
    // Views into `path`, which outlives them here.
    const std::vector<std::string_view> parts = PathParts(path);
    if (parts.empty()) {
        Report("an object path cannot be empty");
        return nullptr;
    }
    GameObject* at = nullptr;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string name(parts[i]);
        size_t count = 0;
        GameObject* next = nullptr;
        if (i == 0) {
            // The first part is matched against the roots; later parts go down through the
            // children. The distance is the number of roots sharing the name, and the entry taken
            // is used just when that number is 1.
            auto [b, e] = rootIndex_.equal_range(name);
            count = static_cast<size_t>(std::distance(b, e));
            if (count) next = b->second;
        } else {
            std::tie(next, count) = ChildNamed(at, name);
        }
        if (count == 0) {
            // Rebuilds the part of the path that did resolve: for "A/B/C" with no C it reads
            // "A/B". For a missing root it stays empty and is left out of the message.
            std::string walked;
            for (size_t k = 0; k < i; ++k) walked += (k ? "/" : "") + std::string(parts[k]);
            Report("no object at path '" + path + "'" + (i ? ": '" + walked + "' has no child '" + name + "'" : ""));
            return nullptr;
        }
        if (count > 1) {
            Report("ambiguous path '" + path + "': " +
                   (i ? "'" + at->name + "' has " + std::to_string(count) + " children named '" + name + "'"
                      : std::to_string(count) + " root objects are named '" + name + "'"));
            return nullptr;
        }
        at = next;
    }
    return at;
}

// Serves pass one, which copies the result, and pass two, which stores a reference to it. Each way
// of failing is reported here at the place that named the template, and gives null.
GameObject* FileBuilder::FindTemplate(const std::string& name) {
    auto& loading = lib_.loading_;
    bool beingBuilt = std::find(loading.begin(), loading.end(), name) != loading.end();
    auto stored = lib_.templates_.find(name);
    // Null when the template was never loaded, when it failed before, or when its objects have
    // since been destroyed.
    GameObject* existing = stored != lib_.templates_.end() && !stored->second.failed ? stored->second.root.get() : nullptr;
    // A reference to a template that is still being built is fine (a template may name itself);
    // a copy of it inside itself never ends.
    if (existing && !(instancing_ && beingBuilt)) return existing;
    // Has to come before the load below, which would otherwise start the same template over again
    // without end.
    if (beingBuilt) {
        std::string chain;
        // Starts at the repeated name and not at the outermost template: with X, A, B loading and
        // A asked for again, the message reads "A -> B -> A".
        for (auto it = std::find(loading.begin(), loading.end(), name); it != loading.end(); ++it) chain += *it + " -> ";
        Report("template cycle: " + chain + name);
        return nullptr;
    }
    if (std::string why = SceneLibrary::CheckContentName(name); !why.empty()) {
        Report("template " + Quoted(name) + ": " + why);
        return nullptr;
    }
    // Counts the templates being loaded at this moment. Every level runs a builder inside the one
    // before it, so the limit bounds how deep those calls go.
    if (loading.size() >= SceneLibrary::kMaxTemplateNesting) {
        Report("templates copied inside one another more than " + std::to_string(SceneLibrary::kMaxTemplateNesting) +
               " deep (at " + Quoted(name) + ")");
        return nullptr;
    }
    // Checked here so that a missing file is reported as an unknown template at the reference
    // itself, apart from one that exists but cannot be read.
    if (!IsRegularFile(lib_.TemplatePath(name))) {
        Report("unknown template " + Quoted(name));
        return nullptr;
    }
    // Loads the file in a builder of its own. A template that failed earlier gives null without
    // being read again, and is still reported at this reference.
    GameObject* t = lib_.Template(name);
    if (!t) Report("template " + Quoted(name) + " cannot be read");
    return t;
}

bool FileBuilder::CheckAsset(const std::string& kind, const std::string& name) {
    // The kind is checked first, so a field asking for a kind nobody registered is not mistaken
    // for a misspelt asset name.
    if (!lib_.assets().HasKind(kind)) {
        Report("no asset kind '" + kind + "' is known (for '" + name + "')");
        return false;
    }
    if (lib_.assets().Has(kind, name)) return true;
    Report("unknown " + kind + " '" + name + "'");
    return false;
}

// ---------------------------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------------------------

void FileBuilder::ApplySettings(const Json& j, SceneSettings& s) {
    if (!j.is_object()) {
        field_detail::ReportBadValue(*this, "an object of scene settings", j);
        return;
    }
    // Settings the file does not list, or that are refused, keep the value already in `s`. An
    // unknown key does not stop the others.
    for (auto it = j.begin(); it != j.end(); ++it) {
        Step step(*this, it.key());
        const std::string& key = it.key();
        if (key == "gravity") {
            FieldTraits<Vector3>::Read(*it, s.gravity, *this);
        } else if (key == "fixedDeltaTime") {
            float v = 0;
            if (!FieldTraits<float>::Read(*it, v, *this)) continue;
            // The range is open at 0 and closed at 1: 0.02 and 1 are taken, 0 and 1.5 are refused
            // and the old step stays.
            if (v <= 0.0f || v > 1.0f) Report("the fixed step lies above 0 and at most 1 second, got " + it->dump());
            else s.fixedDeltaTime = v;
        } else if (key == "cameraBlendTime") {
            float v = 0;
            if (!FieldTraits<float>::Read(*it, v, *this)) continue;
            // Zero is allowed here, unlike for the fixed step.
            if (v < 0.0f) Report("a blend time cannot be negative, got " + it->dump());
            else s.cameraBlendTime = v;
        } else if (key == "ignoreLayerCollisions") {
            if (!it->is_array()) {
                field_detail::ReportBadValue(*this, "a list of layer pairs", *it);
                continue;
            }
            for (size_t i = 0; i < it->size(); ++i) {
                Step item(*this, i);
                const Json& pair = (*it)[i];
                if (!pair.is_array() || pair.size() != 2) {
                    field_detail::ReportBadValue(*this, "a pair of layers [a, b]", pair);
                    continue;
                }
                // Both layers are looked up even if the first is bad, so one load reports both
                // mistakes.
                int a, b;
                {
                    // The inner blocks end each Step before the next begins; otherwise the second
                    // layer's place would be written beneath the first one's.
                    Step s0(*this, size_t{0});
                    a = layerOf(pair[0]);
                }
                {
                    Step s1(*this, size_t{1});
                    b = layerOf(pair[1]);
                }
                // A pair with either layer refused (-1) is dropped whole.
                if (a >= 0 && b >= 0) s.SetLayersCollide(a, b, false);
            }
        } else {
            Report("unknown scene setting '" + key +
                   "' (gravity, fixedDeltaTime, cameraBlendTime, ignoreLayerCollisions)");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// SceneLibrary
// ---------------------------------------------------------------------------------------------

SceneLibrary& SceneLibrary::Default() {
    // Created on the first call and kept until the program exits.
    static SceneLibrary library;
    return library;
}

SceneLibrary::SceneLibrary(ComponentRegistry& registry, AssetCatalogue& assets)
    : registry_(registry), assets_(assets) {
    // Layer 3 has no name here, nor do those from 6 up; files can still give them by number.
    layerNames_ = {{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};
}

SceneLibrary::~SceneLibrary() {
    // The kinds' callbacks hold `this`, so the catalogue must not keep them past the library's
    // life.
    for (const std::string& kind : recordKinds_) assets_.RemoveKind(kind);
}

// With a reporter set, problems go to it and not to the log.
void SceneLibrary::Report(const LoadProblem& p) const {
    if (reporter_) reporter_(p);
    else Debug::LogError(p.ToString());
}

void SceneLibrary::SetContentDir(const std::string& dir) {
    contentDir_ = dir;
    assets_.SetContentDir(dir);
    // Adds a kind for each data type the registry holds at this moment, so record types have to be
    // registered before this call.
    for (auto& [kind, type] : registry_.dataKinds()) {
        // The copies captured below keep the type alive for as long as the catalogue keeps the
        // callbacks.
        std::shared_ptr<const ComponentType> t = type;
        recordKinds_.push_back(kind);
        // The first callback tells whether a record exists and checks the name before it touches
        // the disk; the second loads it. Both work out the path when called, from the content
        // folder set at that time.
        assets_.AddKind(
            kind, t->type(),
            [this, t](const std::string& name) { return CheckContentName(name).empty() && IsRegularFile(RecordPath(*t, name)); },
            [this, t](const std::string& name) { return LoadRecord(*t, name, RecordPath(*t, name)); });
    }
}

std::string JsonNestingProblem(std::string_view text) {
    auto at = TooDeep(text, kMaxJsonNesting);
    if (!at) return {};
    return "line " + std::to_string(at->first) + ", column " + std::to_string(at->second) +
           ": arrays and objects nested more than " + std::to_string(kMaxJsonNesting) + " deep";
}

// Returns why the name is refused, or an empty string when it can be used. Callers test for empty
// before they build a path from a name found in content.
std::string SceneLibrary::CheckContentName(const std::string& name) {
    if (name.empty()) return "a name cannot be empty";
    // Bytes, not characters: a letter outside ASCII counts as two or more.
    if (name.size() > kMaxNameBytes)
        return "a name is at most " + std::to_string(kMaxNameBytes) + " bytes, this one " + std::to_string(name.size());
    if (name == "." || name == "..") return "a name cannot be '.' or '..'";
    // Read as unsigned because a plain char may be signed: the bytes of non-ASCII letters would
    // then be negative and be refused below as control characters.
    for (unsigned char c : name) {
        // A name is a file in its content folder, never a path out of it.
        if (c == '/' || c == '\\') return "a name cannot hold a path separator";
        if (c < 0x20 || c == 0x7f) return "a name cannot hold control characters";
    }
    return {};
}

// These three path builders just put the path together; they check neither the name nor whether
// the file exists.
std::string SceneLibrary::ScenePath(const std::string& name) const {
    return (fs::path(contentDir_) / "scenes" / (name + ".json")).string();
}

std::string SceneLibrary::TemplatePath(const std::string& name) const {
    return (fs::path(contentDir_) / "templates" / (name + ".json")).string();
}

// The folder comes from the record's type: a LevelSOS named Level1 is CONTENT/levels/Level1.json.
std::string SceneLibrary::RecordPath(const ComponentType& type, const std::string& name) const {
    return (fs::path(contentDir_) / type.folder() / (name + ".json")).string();
}

std::optional<Json> SceneLibrary::ReadJson(const std::string& path) {
    // Cleared first, so that after a failure it describes this read and not an earlier one.
    lastReadProblem_.reset();
    FileRead read = ReadWholeFile(path, kMaxFileBytes);
    if (!read) {
        // "PATH: cannot open: No such file..." -> "cannot be read (cannot open: No such file...)"
        std::string why = read.error.rfind(path + ": ", 0) == 0 ? read.error.substr(path.size() + 2) : read.error;
        // The path is stored as the problem's file, so it is cut from the reason or it would be
        // printed twice.
        lastReadProblem_ = LoadProblem{path, "", "cannot be read (" + why + ")"};
        Report(*lastReadProblem_);
        return std::nullopt;
    }
    // The text is a view into the bytes just read; the resulting document holds its own copies and
    // outlives them.
    return ParseJson({reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()}, path);
}

std::optional<Json> SceneLibrary::ParseJson(std::string_view text, const std::string& file) {
    // ReadJson already limits what it reads; this check covers text that is handed in directly.
    if (text.size() > kMaxFileBytes) {
        lastReadProblem_ = LoadProblem{file, "", "is " + std::to_string(text.size()) + " bytes, more than the " +
                                                      std::to_string(kMaxFileBytes) + " a content file may hold"};
        Report(*lastReadProblem_);
        return std::nullopt;
    }
    // Nearly every file is well formed: read quickly, and only what that refuses the slow way,
    // which checks the nesting before it parses and says where a file goes wrong.
    if (std::optional<Json> quick = ParseJsonQuickly(text)) return quick;
    if (std::string deep = JsonNestingProblem(text); !deep.empty()) {
        lastReadProblem_ = LoadProblem{file, "", "not valid JSON: " + deep};
        Report(*lastReadProblem_);
        return std::nullopt;
    }
    try {
        // No callback, errors thrown as exceptions, and comments skipped, so a file with comments
        // is accepted here although the quick reader may refuse it.
        return Json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const Json::exception& e) {
        // Parse errors, and numbers too large for a double (1e400), which the parser refuses
        // with another kind of error.
        std::string what = e.what();
        LoadProblem p{file, "", ""};
        // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
        int line = 0, column = 0;
        // Both numbers must be found. For the message above line becomes 3, column 5, and the text
        // is cut to what follows the next ": ", here "syntax error ...", because ToString prints
        // the position itself.
        if (auto at = what.find(" at line "); at != std::string::npos &&
                                              std::sscanf(what.c_str() + at, " at line %d, column %d", &line, &column) == 2) {
            p.line = line;
            p.column = column;
            if (auto colon = what.find(": ", at); colon != std::string::npos) what = what.substr(colon + 2);
        } else if (auto colon = what.find("] "); colon != std::string::npos) {
            // Without a position just the bracketed error id is dropped. The line then stays unset
            // and ToString prints the problem at "/".
            what = what.substr(colon + 2);
        }
        p.what = "not valid JSON: " + what;
        lastReadProblem_ = p;
        Report(p);
        return std::nullopt;
    }
}

// Makes every scene file known to the scene manager and returns the names in order. No file is
// opened yet; that happens when a scene is loaded.
std::vector<std::string> SceneLibrary::RegisterScenes() {
    std::vector<std::string> names;
    std::error_code ec;
    fs::path dir = fs::path(contentDir_) / "scenes";
    // With the error code, a missing or unreadable folder gives an empty list and not an
    // exception. "Level1.json" becomes the scene "Level1".
    for (auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    // The file system lists files in no set order; sorting makes the result the same everywhere.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // The document read by `prepare` (possibly a frame ahead, for a background load) is used
        // by the next `build` and then dropped, so a reload reads the file afresh.
        // A file that fails is reported once per load, by whichever of the two read it.
        auto doc = std::make_shared<std::optional<Json>>();
        // Kept apart from `doc` because an empty `doc` alone could mean "not read yet" or "read
        // and failed". Both callbacks share the two through the pointers.
        auto read = std::make_shared<bool>(false);
        SceneSource src;
        src.prepare = [this, name, doc, read] {
            // Calling prepare again before a build does nothing.
            if (!*read) {
                *doc = ReadJson(ScenePath(name));
                *read = true;
                if (!*doc) NoteUnreadable("scene");
            }
        };
        src.build = [this, name, doc, read](Scene& scene) {
            // Covers a build that had no prepare before it.
            if (!*read) {
                *doc = ReadJson(ScenePath(name));
                if (!*doc) NoteUnreadable("scene");
            }
            // After a failed read the scene is left without objects; the problem has been reported
            // already.
            if (*doc) BuildScene(**doc, ScenePath(name), scene);
            // The builder is finished with its pointers into the document by now, so it can be
            // dropped.
            doc->reset();
            *read = false;
        };
        // The callbacks hold `this`, so the library has to outlive any load of the scenes
        // registered here.
        SceneManager::Register(name, std::move(src));
    }
    return names;
}

std::optional<SceneLibrary::Unreadable> SceneLibrary::TakeUnreadable() {
    std::optional<Unreadable> p;
    // Swapping empties the stored problem, so each one is handed out once.
    p.swap(unreadable_);
    return p;
}

bool SceneLibrary::SceneExists(const std::string& name) const {
    // A scene registered from code needs no file; any other must have a usable name and a file in
    // the scenes folder.
    return SceneManager::Has(name) || (CheckContentName(name).empty() && IsRegularFile(ScenePath(name)));
}

// Builds what it can: each problem is reported and the rest goes on. Returns the roots in file
// order, or none when the document is not an object.
std::vector<GameObject*> SceneLibrary::BuildScene(const Json& doc, const std::string& file, Scene& scene,
                                                  std::unordered_map<const GameObject*, std::string>* pointers) {
    FileBuilder b(*this, file, scene);
    b.pointers = pointers;
    if (!doc.is_object()) {
        field_detail::ReportBadValue(b, "a scene {\"settings\": ..., \"objects\": [...]}", doc);
        return {};
    }
    // Lasts until the function returns, and so spans both passes and the removal of the helper
    // object.
    Engine::AwakeBatch batch;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "settings" && it.key() != "objects") {
            ReadContext::Step step(b, it.key());
            b.Report("unknown key '" + it.key() + "' (a scene has \"settings\" and \"objects\")");
        }
    // Looked up by key, so the settings are in place before the first object is built, wherever
    // the file puts them.
    if (doc.contains("settings")) {
        ReadContext::Step step(b, "settings");
        b.ApplySettings(doc["settings"], scene.settings);
    }
    if (doc.contains("objects")) {
        ReadContext::Step step(b, "objects");
        const Json& objects = doc["objects"];
        if (!objects.is_array()) field_detail::ReportBadValue(b, "a list of objects", objects);
        else
            for (size_t i = 0; i < objects.size(); ++i) {
                // Gives each object its index, as in /objects/4, which BuildObject extends for the
                // children.
                ReadContext::Step item(b, i);
                b.BuildObject(objects[i], nullptr);
            }
    }
    // Called with all the Steps above closed and all roots built, so fields in the first object
    // can name the last.
    b.ApplyFields();
    b.Finish();
    return b.roots;
}

// Reads and builds at once, without the scene manager. False means the file could not be read or
// parsed; problems inside a readable scene are reported and still give true.
bool SceneLibrary::BuildSceneFile(const std::string& name, Scene& scene) {
    std::string path = ScenePath(name);
    auto doc = ReadJson(path);
    if (!doc) return false;
    BuildScene(*doc, path, scene);
    return true;
}

// Returns the stored template or loads it on first use. The library keeps the object; callers copy
// it or refer to it.
GameObject* SceneLibrary::Template(const std::string& name) {
    auto it = templates_.find(name);
    if (it != templates_.end()) {
        // A failure is remembered, so a broken template named by a hundred objects is read and
        // reported from here once. ClearCache or AddTemplate lifts the mark.
        if (it->second.failed) return nullptr;
        if (GameObject* g = it->second.root.get()) return g;
        // Its objects went with an engine reset: read it again.
    }
    if (std::string why = CheckContentName(name); !why.empty()) {
        Report({contentDir_ + "/templates", "", "template " + Quoted(name) + ": " + why});
        templates_[name].failed = true;
        return nullptr;
    }
    std::string path = TemplatePath(name);
    if (!IsRegularFile(path)) {
        Report({path, "", "unknown template " + Quoted(name)});
        templates_[name].failed = true;
        return nullptr;
    }
    auto doc = ReadJson(path);
    if (!doc) {
        NoteUnreadable("template");
        templates_[name].failed = true;
        return nullptr;
    }
    // The document lives until this call returns, which is long enough because both passes finish
    // inside it.
    return LoadTemplate(name, &*doc, path);
}

// Puts a template in from a document already in memory, replacing any of that name. It needs no
// file on disk, since FindTemplate looks at stored templates first.
GameObject* SceneLibrary::AddTemplate(const std::string& name, const Json& doc, const std::string& file) {
    auto it = templates_.find(name);
    if (it != templates_.end()) {
        if (GameObject* old = it->second.root.get()) Destroy(old);
        // Removes a remembered failure as well, so a corrected document gets a fresh start.
        templates_.erase(it);
    }
    return LoadTemplate(name, &doc, file);
}

GameObject* SceneLibrary::LoadTemplate(const std::string& name, const Json* doc, const std::string& file) {
    // Templates are built into a scene of their own, apart from the running one.
    FileBuilder b(*this, file, Engine::Get().templateScene());
    b.defaultRootName = name;
    if (!doc->is_object()) {
        field_detail::ReportBadValue(b, "a template object {\"name\": ..., \"components\": [...]}", *doc);
        templates_[name].failed = true;
        return nullptr;
    }
    // Marks the template as being built through both passes; FindTemplate reads this list to
    // detect a template that copies itself.
    loading_.push_back(name);
    // Stored as soon as the root exists, so the template (and templates it copies) may refer to it.
    b.onRoot = [this, name](GameObject* root) { templates_[name] = StoredTemplate{root, false}; };
    // The document was checked to be an object, so the root is made and onRoot has stored it by
    // the time this returns.
    GameObject* root = b.BuildObject(*doc, nullptr);
    b.ApplyFields();
    b.Finish();
    // Nothing returns between the push and this line, so the entry removed is this template's own;
    // nested loads have already taken theirs off.
    loading_.pop_back();
    return root;
}

// Matches the stored roots themselves: a child inside a template, or a copy of one, gives an empty
// name.
std::string SceneLibrary::TemplateNameOf(const GameObject* object) const {
    if (!object) return {};
    for (auto& [name, t] : templates_)
        if (t.root.get() == object) return name;
    return {};
}

// Failures are forgotten along with the objects, so the next use reads each file again.
void SceneLibrary::ClearCache() {
    for (auto& [name, t] : templates_)
        if (GameObject* g = t.root.get()) Destroy(g);
    templates_.clear();
    assets_.ClearCache();
}

namespace {
// Records stand outside any scene: they may name templates, assets and scenes, never objects.
class RecordContext : public ReadContext {
public:
    RecordContext(SceneLibrary& lib, std::string file) : lib_(lib), file_(std::move(file)) {}
    void Report(const std::string& what) override { lib_.Report({file_, pointer, what}); }
    GameObject* FindObject(const std::string& path) override {
        Report("a record cannot refer to scene objects ('" + path + "')");
        return nullptr;
    }
    GameObject* FindTemplate(const std::string& name) override {
        GameObject* t = lib_.Template(name);
        if (!t) Report("unknown template '" + name + "'");
        return t;
    }
    // With no holding object, a field reader that asks for one gets null.
    GameObject* Self() override { return nullptr; }
    std::shared_ptr<const ComponentType> FindType(const std::string& name) override {
        return lib_.registry().FindShared(name);
    }
    // Reports in the record's own file, at the field that named the asset.
    bool CheckAsset(const std::string& kind, const std::string& name) override {
        if (!lib_.assets().HasKind(kind)) Report("no asset kind '" + kind + "' is known (for '" + name + "')");
        else if (!lib_.assets().Has(kind, name)) Report("unknown " + kind + " '" + name + "'");
        else return true;
        return false;
    }
    bool CheckScene(const std::string& name) override {
        if (lib_.SceneExists(name)) return true;
        Report("unknown scene '" + name + "'");
        return false;
    }

private:
    SceneLibrary& lib_;
    std::string file_;
};
}  // namespace

// Null when the file cannot be read or is not an object. A bad or unknown field is reported and
// the record is still returned, with that field as MakeRecord left it.
std::shared_ptr<void> SceneLibrary::LoadRecord(const ComponentType& type, const std::string& name,
                                               const std::string& file) {
    (void)name;
    auto doc = ReadJson(file);
    if (!doc) {
        NoteUnreadable("record");
        return nullptr;
    }
    RecordContext ctx(*this, file);
    if (!doc->is_object()) {
        field_detail::ReportBadValue(ctx, "an object of field values", *doc);
        return nullptr;
    }
    std::shared_ptr<void> record = type.MakeRecord();
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        ReadContext::Step step(ctx, it.key());
        // For a level file {"sceneName": "Level1"} this finds the registered field and its reader
        // fills sceneName; any other key is reported.
        const FieldInfo* f = type.FindField(it.key());
        if (!f) ctx.Report(type.name() + " has no field '" + it.key() + "'");
        else f->read(record.get(), *it, ctx);
    }
    return record;
}

// Holds one note for each pair of holder and target. The size at which old notes are dropped grows
// with how many survived: 64 at first, and 264 after a sweep that kept 100, so sweeps stay rare as
// the list grows.
void SceneLibrary::NoteRelative(const GameObject* holder, const GameObject* target, const std::string& path) {
    // Notes of objects long gone are dropped now and then, so reloading scenes does not pile them up.
    if (relativeRefs_.size() >= 2 * relativeRefsKept_ + 64) {
        // A note is useless once either end is gone, since no living pair can match it.
        std::erase_if(relativeRefs_, [](const RelativeRef& r) { return !r.holder.get() || !r.target.get(); });
        relativeRefsKept_ = relativeRefs_.size();
    }
    for (RelativeRef& r : relativeRefs_)
        if (r.holder.get() == holder && r.target.get() == target) {
            // When the same pair is noted again, the latest spelling of the path wins.
            r.path = path;
            return;
        }
    // The casts serve the stored handles, which take non-const pointers; nothing is changed
    // through them here.
    relativeRefs_.push_back({const_cast<GameObject*>(holder), const_cast<GameObject*>(target), path});
}

std::string SceneLibrary::RelativePathOf(const GameObject* holder, const GameObject* target) const {
    // Notes of destroyed objects give null from get(), so without this check a null argument could
    // match one of them.
    if (!holder || !target) return {};
    for (const RelativeRef& r : relativeRefs_)
        if (r.holder.get() == holder && r.target.get() == target) return r.path;
    return {};
}

std::optional<int> SceneLibrary::LayerByName(const std::string& name) const {
    // An exact comparison, upper and lower case included: "water" does not find "Water".
    for (auto& [layer, n] : layerNames_)
        if (n == name) return layer;
    return std::nullopt;
}
