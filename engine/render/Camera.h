// Camera: the view the game is drawn from. The main camera is the first live camera on an object
// tagged "MainCamera", else the first live camera. When a virtual camera rig drives the view, the
// camera takes the rig's blended pose each frame; otherwise it draws from its own transform.
//
// The field of view is vertical, for the portrait screen the scenes are made for (9:16). On a
// screen narrower than that the view widens so the sides of the track stay in sight.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/LiveList.h"

enum class CameraClearFlags { Skybox, SolidColor };

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public ComponentBase<Camera> {
public:
    static constexpr float kDesignAspect = 9.0f / 16.0f;

    float fieldOfView = 60.0f;   // degrees, vertical at the design aspect
    float nearClipPlane = 0.3f;  // world units
    float farClipPlane = 1000.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor = Color::FromBytes(49, 77, 121);

    Camera() = default;
    ~Camera() override;

    static Camera* main();

    // The pose drawn from: the rig's blended pose when a rig drives this camera, else the transform.
    Vector3 viewPosition() const;
    Quaternion viewRotation() const;
    float viewFieldOfView() const;  // the rig's when it drives the camera, else fieldOfView

    // Vertical field of view actually used on a screen of this aspect (width / height).
    float FieldOfViewFor(float aspect) const;
    // World to GL eye space: x right, y up, looking down -z (the engine's z forward is mirrored).
    Matrix4 worldToCameraMatrix() const;
    Matrix4 projectionMatrix(float aspect) const;

    // Screen points are pixels with the origin at the bottom left (as Input gives them), for the
    // screen size Input knows. WorldToScreenPoint's z is the distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Ray ScreenPointToRay(Vector2 screen) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;  // z: distance in front of the camera

    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<Camera*>& Live();

    LiveSlot liveSlot;
};

// Builds the view matrix for a pose: used by the camera and by anything that draws from a pose.
Matrix4 ViewMatrixFromPose(Vector3 position, Quaternion rotation);
