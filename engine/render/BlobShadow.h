// BlobShadow: a soft dark patch on the ground under its object, the shadow a casual game shows
// under trucks, logs and track pieces. It lies flat, `drop` below the object's position, turned
// with the object's heading (not its roll or pitch: a rolling log's shadow does not spin), and
// is drawn over whatever surface is there (a gentle slope included), under everything else that
// stands on it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/LiveList.h"

class BlobShadow : public ComponentBase<BlobShadow> {
public:
    // World units whatever the object's scale: across (the object's x) and along (its heading).
    Vector2 size{1, 1};
    float drop = 0.0f;      // how far below the object's position the ground is, world units
    float strength = 0.45f; // darkness at the middle, 0..1

    BlobShadow() = default;
    ~BlobShadow() override;
    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<BlobShadow*>& Live();

    LiveSlot liveSlot;
};
