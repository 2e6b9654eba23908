/*
 * Keeps lights in the shared RenderLists while they are enabled, so that Main() only has to take
 * the front entry, or null.
 */
#include "engine/render/Light.h"
#include "engine/render/RenderLists.h"

namespace {
LiveList<Light>& List() { return RenderLists::Get().lights; }
}  // namespace

Light::~Light() {
    if (liveSlot.index >= 0) List().Remove(liveSlot, &Light::liveSlot);  // a listed one goes before the lists do
}
void Light::OnEnable() { List().Add(this, liveSlot); }
void Light::OnDisable() { List().Remove(liveSlot, &Light::liveSlot); }
Light* Light::Main() { return List().items().empty() ? nullptr : List().items().front(); }
