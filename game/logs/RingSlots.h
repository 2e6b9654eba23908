// RingSlots: how a log stack and the final tower lay their logs. A pile lies on a set of slots,
// ring upon ring: each log takes the next slot of the current ring, and once every slot of the ring
// holds a log the next ring starts one ring height higher.
#pragma once

#include "engine/core/Math.h"

struct RingSlots {
    int heightCounter = 0;     // rings completed so far: the ring being filled stands this many rings up
    int ringCounterIndex = 0;  // slot of the next log within the ring

    // Whether slot ringCounterIndex exists in a ring of SLOTS slots. A scene file may set the
    // counter to anything; a pile whose counter lies outside its ring takes no more logs.
    bool HasSlot(int slots) const { return ringCounterIndex >= 0 && ringCounterIndex < slots; }

    // Where the next log lies: SLOT (the world position of slot ringCounterIndex) raised by
    // heightCounter rings of RINGHEIGHT world units each.
    Vector3 RingPosition(Vector3 slot, float ringHeight) const {
        return slot + Vector3(0, ringHeight * static_cast<float>(heightCounter), 0);
    }

    // On past the slot just taken, in rings of SLOTS slots. True when that log completed its ring.
    bool AdvanceSlot(int slots) {
        ringCounterIndex += 1;
        if (ringCounterIndex < slots) return false;
        ringCounterIndex = 0;
        heightCounter += 1;
        return true;
    }
};
