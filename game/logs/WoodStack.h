// WoodStack: a neat pile of logs laid ring upon ring on a set of slots (the stack's direct
// children). The first stack shows truck 1's supply and loses a log with every shot; the second
// gathers the logs that arrive down the track and is truck 2's supply afterwards.
//
// Slots fill in child order; when every slot of a ring holds a log, the next ring starts
// `heightStep` higher (RingSlots). The set-up build and later arrivals share the same two counters.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/logs/RingSlots.h"

class WoodPiece;
class BoxCollider;

class WoodStack : public ComponentBase<WoodStack>, public RingSlots {
public:
    float heightStep = 0.5f;                 // world y between two rings
    std::vector<Ref<Transform>> woodRefrences;  // the slots, collected when the stack is created
    std::vector<Ref<WoodPiece>> woodPieces;  // every log ever held, in order; never shrinks
    int initialNumber = 0;                   // logs built at set-up (the truck writes the first's)
    int currentWoodIndex = 0;                // next log to consume; counts down
    Ref<BoxCollider> myCollider;             // the trigger volume that catches arriving logs

    void InitialBuild();
    void SwitchOnCollider();
    void ConsumeWood();

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(Collider* other) override;

private:
    int caughtCount_ = 0;  // logs caught (not built) so far, for the trace
    int SlotCount() const { return static_cast<int>(woodRefrences.size()); }
};
