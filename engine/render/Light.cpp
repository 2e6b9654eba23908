#include "engine/render/Light.h"

namespace {
// Never freed: objects still alive when the program exits unlist themselves from it.
LiveList<Light>& List() {
    static auto* list = new LiveList<Light>();
    return *list;
}
}  // namespace

Light::~Light() { List().Remove(liveSlot, &Light::liveSlot); }
void Light::OnEnable() { List().Add(this, liveSlot); }
void Light::OnDisable() { List().Remove(liveSlot, &Light::liveSlot); }
Light* Light::Main() { return List().items().empty() ? nullptr : List().items().front(); }
