#include "engine/render/Skybox.h"

namespace {
// Never freed: objects still alive when the program exits unlist themselves from it.
LiveList<Skybox>& List() {
    static auto* list = new LiveList<Skybox>();
    return *list;
}
}  // namespace

Skybox::~Skybox() { List().Remove(liveSlot, &Skybox::liveSlot); }
void Skybox::OnEnable() { List().Add(this, liveSlot); }
void Skybox::OnDisable() { List().Remove(liveSlot, &Skybox::liveSlot); }
Skybox* Skybox::Main() { return List().items().empty() ? nullptr : List().items().front(); }
MaterialPtr Skybox::drawnMaterial() const { return material ? material : Materials::Find("Sky"); }
