/*
 * Derives an element's world extents and centre from its footprint box, with fallbacks when it has
 * none, and names its effect.
 */
#include "game/track/TrackElement.h"

#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/ui/TextLabel.h"

Vector3 TrackElement::HalfSize() const {
    const BoxCollider* box = footprint.get();
    if (!box) return {0.5f, 0.5f, 0.5f};
    const Vector3 size = box->size(), scale = box->transform()->lossyScale();
    // Measured along the box's own axes, without its rotation; fabs keeps a mirrored scale
    // positive: size 2 at scale -3 gives 3.
    return {0.5f * std::fabs(size.x * scale.x), 0.5f * std::fabs(size.y * scale.y), 0.5f * std::fabs(size.z * scale.z)};
}

Vector3 TrackElement::Centre() const {
    const BoxCollider* box = footprint.get();
    return box ? box->transform()->TransformPoint(box->center()) : transform()->position();
}

const char* TrackElement::EffectName(TrackEffect e) {
    switch (e) {
    case TrackEffect::Multiply: return "Multiply";
    case TrackEffect::Burn: return "Burn";
    case TrackEffect::Block: return "Block";
    case TrackEffect::Remove: return "Remove";
    case TrackEffect::Push: return "Push";
    }
    // Reached only by a value outside the enum.
    return "?";
}
