/*
 * Chooses the main camera and turns poses and fields of view into matrices, screen points and
 * rays. The three view getters ask DrivingRig first, so whatever is built on them follows the rig
 * while it has a live virtual camera, and the camera's own transform and fieldOfView otherwise.
 * The projection and both screen-to-world conversions share FieldOfViewFor, which keeps picking in
 * step with what is drawn.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/render/CameraRig.h"
#include "engine/render/RenderLists.h"

namespace {
LiveList<Camera>& List() { return RenderLists::Get().cameras; }
}  // namespace

Camera::~Camera() {
    if (liveSlot.index >= 0) List().Remove(liveSlot, &Camera::liveSlot);  // a listed one goes before the lists do
}
void Camera::OnEnable() { List().Add(this, liveSlot); }
void Camera::OnDisable() { List().Remove(liveSlot, &Camera::liveSlot); }
const std::vector<Camera*>& Camera::Live() { return List().items(); }

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : List().items()) {
        // A camera being destroyed is passed over even when it carries the tag; if no other is
        // live the result is null.
        if (c->IsDestroying()) continue;
        if (c->gameObject()->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

namespace {
// The rig drives the main camera once it has a live virtual camera to take the view from.
const CameraRig* DrivingRig(const Camera* c) {
    const CameraRig* rig = CameraRig::Current();
    return (rig && rig->liveCamera() && c == Camera::main()) ? rig : nullptr;
}
}  // namespace

Vector3 Camera::viewPosition() const {
    const CameraRig* rig = DrivingRig(this);
    return rig ? rig->outputPosition() : transform()->position();
}
Quaternion Camera::viewRotation() const {
    const CameraRig* rig = DrivingRig(this);
    return rig ? rig->outputRotation() : transform()->rotation();
}
float Camera::viewFieldOfView() const {
    const CameraRig* rig = DrivingRig(this);
    return rig ? rig->outputFieldOfView() : fieldOfView;
}

float Camera::FieldOfViewFor(float aspect) const {
    const float fov = viewFieldOfView();
    // A zero or negative aspect cannot be divided by below, so it gets the unwidened angle.
    if (aspect <= 0 || aspect >= kDesignAspect) return fov;
    // Keep the horizontal extent the scene was framed for.
    float halfTan = std::tan(fov * 0.5f * Mathf::Deg2Rad) * kDesignAspect / aspect;
    // For 60 degrees at aspect 0.45, the half tangent 0.577 grows by 0.5625 / 0.45 = 1.25 to
    // 0.722, which gives about 71.6 degrees.
    return 2.0f * std::atan(halfTan) * Mathf::Rad2Deg;
}

Matrix4 ViewMatrixFromPose(Vector3 p, Quaternion q) {
    Vector3 r = q * Vector3::right(), u = q * Vector3::up(), f = q * Vector3::forward();
    Matrix4 v;
    // Rows: right, up, -forward (GL looks down -z), then the translation.
    float m[16] = {r.x, u.x, -f.x, 0, r.y, u.y, -f.y, 0, r.z, u.z, -f.z, 0,
                   -Vector3::Dot(r, p), -Vector3::Dot(u, p), Vector3::Dot(f, p), 1};
    // The array runs column by column, so each of its first three groups of four holds one
    // component of all three axes. The translation makes a point at p land on the eye's origin;
    // its last dot product keeps a plus sign because the forward row is already negated.
    for (int i = 0; i < 16; ++i) v.m[i] = m[i];
    return v;
}

Matrix4 Camera::worldToCameraMatrix() const { return ViewMatrixFromPose(viewPosition(), viewRotation()); }

Matrix4 Camera::projectionMatrix(float aspect) const {
    return Matrix4::Perspective(FieldOfViewFor(aspect), aspect, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const float w = static_cast<float>(Input::screenWidth()), h = static_cast<float>(Input::screenHeight());
    Matrix4 view = worldToCameraMatrix(), proj = projectionMatrix(w / h);
    Vector3 eye = view.MultiplyPoint(world);
    // Clip coordinates of the eye-space point by hand (MultiplyPoint drops w).
    const float* m = proj.m;
    float cx = m[0] * eye.x + m[4] * eye.y + m[8] * eye.z + m[12];
    float cy = m[1] * eye.x + m[5] * eye.y + m[9] * eye.z + m[13];
    float cw = m[3] * eye.x + m[7] * eye.y + m[11] * eye.z + m[15];
    // Keeps the divide finite for points level with the camera. Points behind it still get an x
    // and y, so callers must check that the returned z is positive before using them.
    if (std::fabs(cw) < 1e-6f) cw = 1e-6f;
    return {(cx / cw * 0.5f + 0.5f) * w, (cy / cw * 0.5f + 0.5f) * h, -eye.z};
}

Ray Camera::ScreenPointToRay(Vector2 s) const {
    const float w = static_cast<float>(Input::screenWidth()), h = static_cast<float>(Input::screenHeight());
    float aspect = w / h;
    float tanY = std::tan(FieldOfViewFor(aspect) * 0.5f * Mathf::Deg2Rad);
    // Pixels become -1..1 across the screen: on a width of 1080, x = 540 gives 0 and x = 1080
    // gives 1.
    float nx = (s.x / w) * 2.0f - 1.0f, ny = (s.y / h) * 2.0f - 1.0f;
    // The pose's forward is +z, unlike the eye space of the view matrix, so the point lies one
    // unit ahead, where tanY is half the height of the view.
    Vector3 local{nx * tanY * aspect, ny * tanY, 1.0f};
    return {viewPosition(), (viewRotation() * local).normalized()};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    const float w = static_cast<float>(Input::screenWidth()), h = static_cast<float>(Input::screenHeight());
    float aspect = w / h;
    float tanY = std::tan(FieldOfViewFor(aspect) * 0.5f * Mathf::Deg2Rad);
    float nx = (s.x / w) * 2.0f - 1.0f, ny = (s.y / h) * 2.0f - 1.0f;
    // All three parts scale with s.z, so it is a depth along the forward axis and not a length
    // along the ray, matching the z of WorldToScreenPoint. At 60 degrees and depth 10 the top edge
    // is 5.77 units up.
    Vector3 local{nx * tanY * aspect * s.z, ny * tanY * s.z, s.z};
    return viewPosition() + viewRotation() * local;
}
