#include "game/scenery/CenterRotator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"

void CenterRotator::Start() { yawAtLastCheck_ = transform()->eulerAngles().y; }

void CenterRotator::Update() {
    Transform* t = transform();
    const float turn = rotatSpeed * Time::deltaTime();
    t->Rotate(Vector3::up(), turn, Space::Self);

    // A full turn ends once the heading passes 359 degrees. A frame's step can also carry it
    // straight from below 359 past 360 (at 60 frames a second and 60 degrees a second the
    // headings are whole degrees), so a forward wrap since the last check counts as well.
    const float yaw = t->eulerAngles().y;
    float moved = yaw - yawAtLastCheck_;
    if (moved > 180.0f) moved -= 360.0f;
    if (moved < -180.0f) moved += 360.0f;
    const bool wrappedForward = moved > 0.0f && yaw < yawAtLastCheck_;
    if (yaw > 359.0f || wrappedForward) {
        t->setPosition(t->position() + Vector3(0, stepAmount, 0));
        t->setRotation(Quaternion::identity());
    }
    yawAtLastCheck_ = t->eulerAngles().y;

    if (Input::GetKey("a")) t->Rotate(Vector3::up(), -turn, Space::Self);
    if (Input::GetKey("d")) t->Rotate(Vector3::up(), turn, Space::Self);
    if (Input::GetKeyDown("w")) t->setPosition(t->position() + Vector3(0, 1, 0));
    if (Input::GetKeyDown("s")) t->setPosition(t->position() + Vector3(0, -1, 0));
}
