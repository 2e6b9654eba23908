/*
 * Turns a target's pose into a camera position, without keeping state between calls.
 */
#include "engine/render/Transposer.h"

#include <cmath>

Vector3 Transposer::DesiredPosition(Vector3 targetPosition, Quaternion targetRotation) const {
    switch (bindingMode) {
        case TransposerBinding::WorldSpace: return targetPosition + followOffset;
        case TransposerBinding::LockToTarget: return targetPosition + targetRotation * followOffset;
        case TransposerBinding::LockToTargetWithWorldUp: {
            Vector3 fwd = targetRotation * Vector3::forward();
            fwd.y = 0;
            // Heading from the flattened forward: (1, 0, 0) gives 90 degrees. A target facing
            // straight up or down has none, so yaw falls back to 0.
            float yaw = fwd.sqrMagnitude() > 1e-8f ? std::atan2(fwd.x, fwd.z) * Mathf::Rad2Deg : 0.0f;
            return targetPosition + Quaternion::AngleAxis(yaw, Vector3::up()) * followOffset;
        }
    }
    return targetPosition + followOffset;
}
