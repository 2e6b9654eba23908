/*
 * Turns the object every frame; without a main camera it keeps its rotation.
 */
#include "game/scenery/LookAtCamera.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

void LookAtCamera::Update() {
    if (Camera* cam = Camera::main()) transform()->LookAt(cam->transform()->position(), Vector3::up());
}
