/*
 * Turns live scene objects back into the JSON form that scene and template files use. Both public
 * writes first record their roots, then walk each tree depth first, writing components before
 * children. Fields write themselves through this writer and can ask it how to name another object:
 * by path inside the tree, by template name, or relative to the object being written. Those
 * answers depend on the recorded roots and the current object, so the roots must be set before any
 * object is written.
 */
#include "engine/scene_io/SceneWriter.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene_io/SceneLibrary.h"

Json SceneWriter::WriteTemplate(const GameObject* root) {
    roots_ = {root};
    return WriteObject(root);
}

Json SceneWriter::WriteScene(const std::vector<GameObject*>& roots, const SceneSettings& settings) {
    roots_.assign(roots.begin(), roots.end());
    Json out = Json::object();
    out["settings"] = WriteSettings(settings);
    Json objects = Json::array();
    for (const GameObject* g : roots) objects.push_back(WriteObject(g));
    out["objects"] = std::move(objects);
    return out;
}

Json SceneWriter::WriteSettings(const SceneSettings& s) {
    Json out = Json::object();
    out["gravity"] = Json::array({s.gravity.x, s.gravity.y, s.gravity.z});
    out["fixedDeltaTime"] = s.fixedDeltaTime;
    out["cameraBlendTime"] = s.cameraBlendTime;
    Json pairs = Json::array();
    // Starting b at a visits each unordered pair once, a layer with itself included: layers 3 and
    // 5 give [3,5], never [5,3] as well.
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b)
            if (!s.LayersCollide(a, b)) pairs.push_back(Json::array({a, b}));
    if (!pairs.empty()) out["ignoreLayerCollisions"] = std::move(pairs);
    return out;
}

Json SceneWriter::WriteFields(const Component& c) {
    Json fields = Json::object();
    const ComponentType* type = registry_.TypeOf(c);
    if (!type) return fields;
    // The current object is what RelativePathOf starts from; the previous one is put back
    // afterwards, so a nested call doesn't disturb an outer one.
    GameObject* saved = self_;
    self_ = c.gameObject();
    if (!c.enabled()) fields["enabled"] = false;
    const void* self = type->Self(c);
    for (const FieldInfo& f : type->fields()) fields[f.name] = f.write(self, *this);
    self_ = saved;
    return fields;
}

// Tag, layer and active are written only when they differ from "Untagged", 0 and true. The object
// must not be null.
Json SceneWriter::WriteObject(const GameObject* g) {
    Json out = Json::object();
    out["name"] = g->name;
    if (g->tag != "Untagged") out["tag"] = g->tag;
    if (g->layer() != 0) out["layer"] = g->layer();
    if (!g->activeSelf()) out["active"] = false;
    const Transform* t = g->transform();
    Quaternion q = t->localRotation();
    Vector3 p = t->localPosition(), s = t->localScale();
    out["transform"] = Json{{"position", Json::array({p.x, p.y, p.z})},
                            {"rotation", Json::array({q.x, q.y, q.z, q.w})},
                            {"scale", Json::array({s.x, s.y, s.z})}};
    Json comps = Json::array();
    for (auto& c : g->components()) {
        // The transform already has its own key above, so it is not repeated as a component.
        if (c.get() == t || c->IsDestroying()) continue;
        const ComponentType* type = registry_.TypeOf(*c);
        if (!type || !type->CanAdd()) {
            skipped.push_back(PathOf(g) + ": " + typeid(*c).name());
            continue;
        }
        // One single-key object per component in an array keeps their order and allows two of the
        // same type.
        comps.push_back(Json{{type->name(), WriteFields(*c)}});
    }
    if (!comps.empty()) out["components"] = std::move(comps);
    Json children = Json::array();
    for (Transform* ch : t->children())
        if (!ch->gameObject()->IsDestroying()) children.push_back(WriteObject(ch->gameObject()));
    if (!children.empty()) out["children"] = std::move(children);
    return out;
}

// Climbs from the object to the nearest written root, then joins the names in reverse: Hook under
// Arm under root Crane gives "Crane/Arm/Hook". Null, or an object outside the written trees, gives
// an empty string.
std::string SceneWriter::PathOf(const GameObject* object) {
    std::vector<const GameObject*> chain;
    for (const Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
        chain.push_back(t->gameObject());
        if (std::find(roots_.begin(), roots_.end(), t->gameObject()) != roots_.end()) {
            std::string path;
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += (path.empty() ? "" : "/") + (*it)->name;
            return path;
        }
    }
    return {};
}

std::string SceneWriter::TemplateNameOf(const GameObject* object) {
    // The tree being written is named by path even when it is itself a stored template.
    if (!templates_ || !PathOf(object).empty()) return {};
    return templates_->TemplateNameOf(object);
}

// Replays the stored form from the current object and keeps it only if it ends at the target. From
// Crane/Arm, "../Hook" steps up to Crane, then down to its one child named Hook.
std::string SceneWriter::RelativePathOf(const GameObject* object) {
    if (!templates_ || !self_) return {};
    std::string relative = templates_->RelativePathOf(self_, object);
    if (relative.empty()) return {};
    // Only while the form still leads there inside what is written (names may have changed).
    const GameObject* at = self_;
    size_t start = 0;
    while (at && start <= relative.size()) {
        size_t end = relative.find('/', start);
        std::string name = relative.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (name == "..") {
            // Tested before stepping up, so a written root's own parent is never reached.
            if (std::find(roots_.begin(), roots_.end(), at) != roots_.end()) return {};  // out of the tree
            at = at->transform()->parent() ? at->transform()->parent()->gameObject() : nullptr;
        } else if (!name.empty() && name != ".") {
            const GameObject* next = nullptr;
            for (Transform* c : at->transform()->children())
                if (c->gameObject()->name == name) {
                    if (next) return {};  // ambiguous now
                    next = c->gameObject();
                }
            at = next;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return at == object ? relative : std::string{};
}
