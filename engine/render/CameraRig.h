// CameraRig: the camera brain. It sits on the scene's main camera, hands the view to the live
// virtual camera and, when the live camera changes, blends the view from where it was to the new
// camera over the scene's camera blend time (eased in and out, on scaled game time). The renderer
// draws from the rig's output pose; the rig also moves its own object there.
//
// The live camera is the highest-priority active virtual camera, the most recently activated one
// among equals. The first camera to go live (on the rig's first late tick) takes the view at once; a change of camera in the
// middle of a blend blends on from wherever the view has got to.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/VirtualCamera.h"

class CameraRig : public ComponentBase<CameraRig> {
public:
    // The rig the renderer draws from: the most recently enabled one still live, or null.
    static CameraRig* Current();

    CameraPose output() const { return output_; }
    Vector3 outputPosition() const { return output_.position; }
    Quaternion outputRotation() const { return output_.rotation; }
    float outputFieldOfView() const { return output_.fieldOfView; }

    VirtualCamera* liveCamera() const { return live_.get(); }
    bool isBlending() const { return blending_; }
    float blendDuration() const { return blendDuration_; }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Refresh(float dt);

    CameraPose output_;
    CameraPose blendFrom_;
    Ref<VirtualCamera> live_;
    float blendElapsed_ = 0.0f, blendDuration_ = 0.0f;
    bool blending_ = false;
    bool hasOutput_ = false;
};
