/*
 * Keeps enabled skyboxes in a shared list, whose front item is the one in use.
 */
#include "engine/render/Skybox.h"
#include "engine/render/RenderLists.h"

namespace {
LiveList<Skybox>& List() { return RenderLists::Get().skyboxes; }
}  // namespace

Skybox::~Skybox() {
    // Removal here covers a skybox destroyed while still listed, which would otherwise leave a
    // dangling pointer.
    if (liveSlot.index >= 0) List().Remove(liveSlot, &Skybox::liveSlot);  // a listed one goes before the lists do
}
void Skybox::OnEnable() { List().Add(this, liveSlot); }
void Skybox::OnDisable() { List().Remove(liveSlot, &Skybox::liveSlot); }
Skybox* Skybox::Main() { return List().items().empty() ? nullptr : List().items().front(); }
MaterialPtr Skybox::drawnMaterial() const { return material ? material : Materials::Find("Sky"); }
