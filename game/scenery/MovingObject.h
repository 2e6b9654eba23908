// MovingObject: a prop swinging from side to side (a balloon, a boat), at least 7 units either way.
#pragma once

#include "game/scenery/SideToSideMover.h"

class MovingObject : public ComponentBase<MovingObject, SideToSideMover> {
public:
    MovingObject() = default;

protected:
    float lowestRange() const override;
};
