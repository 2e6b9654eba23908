/*
 * Picks the live virtual camera and works out the pose the view is drawn from. LateUpdate runs
 * Refresh, which updates the active virtual cameras, chooses among them, starts or advances a
 * blend, then writes output_ and moves the rig's own object there. Enabled rigs sit in a shared
 * list in the order they were enabled, and Current searches it from the back.
 */
#include "engine/render/CameraRig.h"

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderLists.h"

namespace {
std::vector<Ref<CameraRig>>& Rigs() { return RenderLists::Get().rigs; }

// Slow out of the old view, slow into the new one.
float EaseInOut(float t) {
    t = Mathf::Clamp01(t);
    // A quarter of the time gives a weight of 0.16 and half gives 0.5; the slope is zero at both
    // ends.
    return t * t * (3.0f - 2.0f * t);
}

CameraPose Blend(const CameraPose& a, const CameraPose& b, float t) {
    return {Vector3::LerpUnclamped(a.position, b.position, t), Quaternion::Slerp(a.rotation, b.rotation, t),
            Mathf::LerpUnclamped(a.fieldOfView, b.fieldOfView, t)};
}
}  // namespace

CameraRig* CameraRig::Current() {
    auto& rigs = Rigs();
    // Refs that have gone null are dropped first, because the loop below dereferences what is
    // left.
    std::erase_if(rigs, [](const Ref<CameraRig>& r) { return !r; });
    for (auto it = rigs.rbegin(); it != rigs.rend(); ++it)
        if ((*it)->isActiveAndEnabled()) return it->get();
    return nullptr;
}

void CameraRig::OnEnable() {
    Rigs().push_back(this);
    // Gives the output a sensible position and rotation until a virtual camera goes live. A rig
    // enabled again later keeps its last output.
    if (!hasOutput_ && transform()) {
        output_.position = transform()->position();
        output_.rotation = transform()->rotation();
    }
}

void CameraRig::OnDisable() {
    std::erase_if(Rigs(), [this](const Ref<CameraRig>& r) { return !r || r.get() == this; });
}

void CameraRig::LateUpdate() { Refresh(Time::deltaTime()); }

void CameraRig::Refresh(float dt) {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* cam : VirtualCamera::ActiveCameras()) {
        cam->UpdateCameraState(dt);
        if (!best || cam->priority > best->priority ||
            (cam->priority == best->priority && cam->activationSequence() > best->activationSequence()))
            best = cam;
    }

    if (best && best != live_.get()) {
        float blend = 0.0f;
        if (Scene* scene = Engine::Get().activeScene()) blend = scene->settings.cameraBlendTime;
        // The first camera of a level takes the view at once: the set-ups before the first frame
        // may switch cameras freely without the player seeing a glide.
        if (hasOutput_ && blend > 0.0f) {
            // Starting from the current output, not the old camera's pose, lets a change in
            // mid-blend carry on without a jump. Time is not added in this call, so the first
            // blended frame still shows the old view.
            blendFrom_ = output_;
            blendElapsed_ = 0.0f;
            blendDuration_ = blend;
            blending_ = true;
        } else {
            blending_ = false;  // the first camera, or no blend time: a cut
        }
        live_ = best;
    } else if (blending_ && dt > 0.0f) {
        blendElapsed_ += dt;
    }

    // With no usable live camera, output_ keeps the last pose.
    if (VirtualCamera* cam = live_.get(); cam && cam->isActiveAndEnabled()) {
        CameraPose target = cam->State();
        // The small slack ends the blend when the summed frame times fall just short of the
        // duration.
        if (blending_ && blendElapsed_ >= blendDuration_ - 1e-4f) blending_ = false;
        output_ = blending_ ? Blend(blendFrom_, target, EaseInOut(blendElapsed_ / blendDuration_)) : target;
        hasOutput_ = true;
    }
    if (hasOutput_ && transform()) transform()->SetPositionAndRotation(output_.position, output_.rotation);
}
