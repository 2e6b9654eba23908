// LogItemBuildingPiece: a decoration piece of an item that flies by itself to its place, plays its
// build animation on arrival and, when that animation says so, freezes and turns white. Scene
// content (animation events) may also remove it after a while.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"

class Animator;
class MeshRenderer;

class LogItemBuildingPiece : public ComponentBase<LogItemBuildingPiece> {
public:
    float speed = 0.0f;            // world units per second
    Vector3 destination{0, 0, 0};  // world position it flies to
    bool isreachedDestination = false;  // arrived; it never moves again
    Ref<MeshRenderer> ball;        // shows whiteMaterial once the animation is over
    Ref<Animator> anim;            // trigger "build" on arrival
    MaterialPtr whiteMaterial;

    void Update() override;

    // For animation events.
    void DestryAfterTime(float amount);
    void DisableAnimator();
};
