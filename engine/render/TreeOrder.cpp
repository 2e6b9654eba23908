/*
 * Builds a component's sort key by climbing from its object to the scene root, one number per
 * level, then reversing it so that comparing keys weighs the outermost level first.
 */
#include "engine/render/TreeOrder.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

std::vector<uint32_t> TreeOrder(const Component* c) {
    // An object's component index and its children's positions compete in the same key slot; this
    // offset sorts its own components ahead of its children's.
    constexpr uint32_t kChild = 1u << 20;  // below this, component indices; from it, children
    std::vector<uint32_t> key;
    const GameObject* g = c->gameObject();
    const auto& comps = g->components();
    uint32_t ci = 0;
    while (ci < comps.size() && comps[ci].get() != c) ++ci;
    key.push_back(ci);
    const Transform* t = g->transform();
    for (const Transform* up = t->parent(); up; t = up, up = up->parent()) {
        const auto& siblings = up->children();
        const auto at = std::find(siblings.begin(), siblings.end(), t);
        // Counted from the end: of three children the first gets kChild + 2, the last kChild + 0.
        key.push_back(kChild + static_cast<uint32_t>(siblings.end() - at - 1));
    }
    Engine& e = Engine::Get();
    // The climb has left t at the root.
    const Scene* scene = t->gameObject()->scene();
    const uint32_t rank = scene == &e.persistentScene() ? 0 : scene == e.activeScene() ? 1 : 2;
    if (rank == 2) return {};
    const auto& roots = scene->rootObjects();
    const auto at = std::find(roots.begin(), roots.end(), t);
    if (at == roots.end()) return {};
    key.push_back(static_cast<uint32_t>(roots.end() - at - 1));
    key.push_back(rank);
    std::reverse(key.begin(), key.end());
    return key;
}
