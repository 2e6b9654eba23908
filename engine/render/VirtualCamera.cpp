/*
 * Moves and turns virtual cameras after their targets and reports the resulting pose. Enabling
 * lists a camera and arms a snap; each update places it through its Transposer, then aims it.
 */
#include "engine/render/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderLists.h"
#include "engine/render/Transposer.h"

namespace {
std::vector<Ref<VirtualCamera>>& Live() { return RenderLists::Get().virtualCameras; }
}  // namespace

Transposer* VirtualCamera::GetTransposer() const { return GetComponent<Transposer>(); }

void VirtualCamera::OnEnable() {
    // The shared counter only grows here, so a camera enabled later holds a higher number.
    activation_ = ++RenderLists::Get().virtualCameraActivations;
    snap_ = true;
    Live().push_back(this);
}

void VirtualCamera::OnDisable() {
    std::erase_if(Live(), [this](const Ref<VirtualCamera>& r) { return !r || r.get() == this; });
}

std::vector<VirtualCamera*> VirtualCamera::ActiveCameras() {
    std::erase_if(Live(), [](const Ref<VirtualCamera>& r) { return !r; });
    std::vector<VirtualCamera*> out;
    out.reserve(Live().size());
    for (auto& r : Live())
        if (r->isActiveAndEnabled()) out.push_back(r.get());
    return out;
}

CameraPose VirtualCamera::State() const {
    CameraPose p;
    if (Transform* t = transform()) {
        p.position = t->position();
        p.rotation = t->rotation();
    }
    p.fieldOfView = fieldOfView;
    return p;
}

CameraPose VirtualCamera::UpdateCameraState(float dt) {
    Transform* self = transform();
    // A second call in the same frame returns the pose unchanged; otherwise damping would be
    // applied twice.
    if (!self || updatedFrame_ == Time::frameCount()) return State();
    updatedFrame_ = Time::frameCount();

    Transposer* body = GetTransposer();
    if (body && body->isActiveAndEnabled() && follow) {
        Vector3 want = body->DesiredPosition(follow->position(), follow->rotation());
        Vector3 at = want;
        // The first update after enabling jumps straight to the wanted position. Later, with
        // damping 1 and dt 0.5, k is 1 - 0.01^0.5 = 0.9.
        if (!snap_ && body->damping > 0.0f) {
            // Closes 99% of the gap in `damping` seconds, whatever the frame rate.
            float k = 1.0f - std::pow(0.01f, dt / body->damping);
            Vector3 now = self->position();
            at = now + (want - now) * k;
        }
        self->setPosition(at);
    }
    if (lookAt) {
        // Aiming follows the move, so the direction starts from the new position. When the two
        // points nearly coincide there is no direction, and the rotation stays.
        Vector3 to = lookAt->position() + lookAtOffset - self->position();
        if (to.sqrMagnitude() > 1e-8f) self->setRotation(Quaternion::LookRotation(to, Vector3::up()));
    }
    snap_ = false;
    return State();
}
