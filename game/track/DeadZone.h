// DeadZone: a volume that removes every log entering it, whatever state the log is in.
#pragma once

#include "engine/core/Component.h"

class Collider;

class DeadZone : public ComponentBase<DeadZone> {
public:
    void OnTriggerEnter(Collider* other) override;
};
