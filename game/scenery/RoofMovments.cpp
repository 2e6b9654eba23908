#include "game/scenery/RoofMovments.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

void RoofMovments::Update() {
    Transform* t = transform();
    // The ends are tested in world x while the sweep runs along the carrier's own right axis: for
    // an unrotated carrier the two agree.
    const float x = t->position().x;
    if (x > maxX && movingright) {
        dir = -1.0f;
        t->setPosition(t->position() + Vector3(0, 0, stepAmount));
        movingright = false;
    } else if (x < minX && !movingright) {
        dir = 1.0f;
        t->setPosition(t->position() + Vector3(0, 0, stepAmount));
        movingright = true;
    }
    t->Translate(Vector3::right() * (moveSpeed * dir * Time::deltaTime()), Space::Self);
}
