// Cloud: a cloud drifting from side to side across the sky, at least 4 units either way.
#pragma once

#include "game/scenery/SideToSideMover.h"

class Cloud : public ComponentBase<Cloud, SideToSideMover> {
public:
    Cloud() = default;

protected:
    float lowestRange() const override;
};
