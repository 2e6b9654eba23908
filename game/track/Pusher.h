// Pusher: a pad on the track that throws each log entering it along the pad's up axis, once in the
// log's life (a log already thrown passes every pusher untouched).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Animator;
class Collider;

class Pusher : public ComponentBase<Pusher> {
public:
    float pow = 0.0f;  // length of the impulse given to a log

    void Start() override;
    void OnTriggerEnter(Collider* other) override;

private:
    Ref<Animator> anim;
};
