/*
 * Overrides the side-to-side mover's lowest range with 4 units.
 */
#include "game/scenery/Cloud.h"

float Cloud::lowestRange() const { return 4.0f; }
