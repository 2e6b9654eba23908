// The order texts and particles are drawn in: where each stands in a walk of the drawn scenes
// (the persistent scene's roots, then the active scene's, each last to first, an object before its
// children, children last to first, components in their order). It decides which of two
// overlapping ones shows on top, and stays what it always was.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

// The component's place in that walk; empty when it is in neither scene.
std::vector<uint32_t> TreeOrder(const Component* c);

// The live ones of a list that are drawn, in tree order (`keyed` is scratch kept by the caller).
template <class T>
void InTreeOrder(const std::vector<T*>& live, std::vector<const T*>& out, std::vector<std::pair<std::vector<uint32_t>, const T*>>& keyed) {
    keyed.clear();
    for (const T* c : live) {
        if (!c->enabled() || c->IsDestroying() || !c->gameObject()->activeInHierarchy()) continue;
        std::vector<uint32_t> key = TreeOrder(c);
        if (!key.empty()) keyed.emplace_back(std::move(key), c);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.clear();
    for (const auto& k : keyed) out.push_back(k.second);
}
