/*
 * Overrides the side-to-side mover's lowest range with 7 units.
 */
#include "game/scenery/MovingObject.h"

float MovingObject::lowestRange() const { return 7.0f; }
