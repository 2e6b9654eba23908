// One finger on the screen, as the built-in players hold it: pressed, dragged and lifted through
// the same pointer events a touch screen gives, at most one move a frame.
#pragma once

#include "engine/core/Math.h"
#include "engine/platform/Input.h"

class Finger {
public:
    bool held() const { return held_; }
    Vector2 position() const { return at_; }

    void Press(Vector2 at) {
        if (held_) Lift();
        Input::QueuePointer({PointerPhase::Down, at});
        held_ = true;
        at_ = at;
    }
    void MoveTo(Vector2 at) {
        if (!held_) return;
        Input::QueuePointer({PointerPhase::Move, at});
        at_ = at;
    }
    void Lift() {
        if (!held_) return;
        Input::QueuePointer({PointerPhase::Up, at_});
        held_ = false;
    }

private:
    bool held_ = false;
    Vector2 at_;
};
