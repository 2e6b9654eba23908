// DeadZone: a volume that removes every log entering it, whatever state the log is in. A zone
// tagged "Pit" is a gap in the track the player steers around; the others catch logs thrown off
// the track. The trace tells the two apart (`log_lost`).
#pragma once

#include "engine/core/Component.h"

class Collider;

class DeadZone : public ComponentBase<DeadZone> {
public:
    static constexpr const char* kPitTag = "Pit";
    void OnTriggerEnter(Collider* other) override;
};
