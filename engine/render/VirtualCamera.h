// VirtualCamera: one way of looking at the level (the track camera, the item camera, the tower
// camera). It does not draw; the camera rig hands the view to the live virtual camera and blends
// between them. Activating a virtual camera's object makes it the newest candidate for the view.
//
// Each frame (driven by the rig) it places itself: its body (a Transposer on the same object, if
// any) puts it at the follow offset from `follow`; then it turns to face `lookAt` (moved by `lookAtOffset`), if set. Without
// a body it stays where it stands; without a look-at target it keeps its own rotation.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class Transform;
class Transposer;

// Where a camera is, which way it looks and how wide.
struct CameraPose {
    Vector3 position;
    Quaternion rotation;
    float fieldOfView = 60.0f;  // vertical, degrees
};

class VirtualCamera : public ComponentBase<VirtualCamera> {
public:
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    // World units added to the look-at target's position before turning to it: aiming above a
    // target puts it below the middle of the screen.
    Vector3 lookAtOffset{0, 0, 0};
    // Among the active virtual cameras the highest priority is live; equal priorities go to the
    // one activated most recently.
    int priority = 10;
    float fieldOfView = 60.0f;  // vertical, degrees

    // The follow-offset body on this camera's object, or null.
    Transposer* GetTransposer() const;
    // The pose it took on its last update.
    CameraPose State() const;
    // Places the camera for this frame (once a frame, however often it is asked).
    CameraPose UpdateCameraState(float dt);
    // Larger for later activations.
    uint64_t activationSequence() const { return activation_; }

    // Every virtual camera that is live now (active object, enabled), in activation order.
    static std::vector<VirtualCamera*> ActiveCameras();

    void OnEnable() override;
    void OnDisable() override;

private:
    uint64_t activation_ = 0;
    int64_t updatedFrame_ = -1;
    bool snap_ = true;  // the first placement after activation ignores damping
};
