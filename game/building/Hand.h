// Hand: the hand that glides over an item's reference points while the item builds itself (the
// item's hand-driven build moves it), and that closes its fingers and goes away when the build
// ends or is stopped. It comes from an object template the item copies (Item::handTemplate).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Animator;

class Hand : public ComponentBase<Hand> {
public:
    Ref<Animator> anim;      // found on the hand's own object before the first frame tick
    float handSpeed = 0.0f;  // world units per second the build moves the hand at

    void Start() override;

    // Plays the closing animation (trigger "stop") and removes the hand one second later. A hand
    // without an animator stays as it is.
    void CloseHand();
};
