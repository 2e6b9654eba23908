// BuildManager: the building test scene's switchboard. Key 1 shows stage one; key 2 puts stage two
// in its place. It also holds the parent under which every printer head drops its balls.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/SharedInstance.h"
#include "engine/core/Transform.h"

class BuildManager : public ComponentBase<BuildManager>, public SharedInstance<BuildManager> {
public:
    Ref<Transform> buildParent;  // every printed ball goes under it
    Ref<GameObject> stage1;
    Ref<GameObject> stage2;

    void Awake() override;
    void Update() override;
};
