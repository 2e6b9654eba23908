// Transposer: the follow-offset body of a virtual camera. Put on the same object as the
// VirtualCamera, it keeps the camera at `followOffset` from the camera's follow target. Game code
// reads and writes the offset every frame (the end camera eases back as the tower grows).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// How the offset is read: along the world axes; in the target's frame turned only about the world
// up axis (the target's tilt and roll do not swing the camera); or fully in the target's frame.
enum class TransposerBinding { WorldSpace, LockToTargetWithWorldUp, LockToTarget };

class Transposer : public ComponentBase<Transposer> {
public:
    Vector3 followOffset{0, 0, -10};
    TransposerBinding bindingMode = TransposerBinding::LockToTargetWithWorldUp;
    // Seconds the camera takes to close most (99%) of the gap to where the offset puts it;
    // 0 keeps it exactly there every frame.
    float damping = 0.0f;

    // Where the offset puts the camera for a target at this pose.
    Vector3 DesiredPosition(Vector3 targetPosition, Quaternion targetRotation) const;
};
