/*
 * Lists enabled lines in the shared RenderLists, where Live() hands out the list itself, and gives
 * bounds-checked access to a line's points.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/RenderLists.h"

namespace {
LiveList<LineRenderer>& List() { return RenderLists::Get().lines; }
}  // namespace

LineRenderer::~LineRenderer() {
    if (liveSlot.index >= 0) List().Remove(liveSlot, &LineRenderer::liveSlot);  // a listed one goes before the lists do
}
void LineRenderer::OnEnable() { List().Add(this, liveSlot); }
void LineRenderer::OnDisable() { List().Remove(liveSlot, &LineRenderer::liveSlot); }
const std::vector<LineRenderer*>& LineRenderer::Live() { return List().items(); }

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index >= 0 && index < positionCount()) points[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    return (index >= 0 && index < positionCount()) ? points[static_cast<size_t>(index)] : Vector3::zero();
}

// Returns a copy in both cases, so the caller may change it without touching the line. Local
// points go through the object's transform on each call; nothing is cached, so a moved object
// needs no update.
std::vector<Vector3> LineRenderer::WorldPoints() const {
    if (useWorldSpace) return points;
    std::vector<Vector3> out;
    out.reserve(points.size());
    const Transform* t = transform();
    for (Vector3 p : points) out.push_back(t->TransformPoint(p));
    return out;
}
