// One finger on the screen, as the built-in players hold it: pressed, dragged and lifted through
// the same pointer events a touch screen gives, at most one move a frame.
#pragma once

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"

class Finger {
public:
    bool held() const { return held_; }
    Vector2 position() const { return at_; }

    // How often a drag has turned back across the screen (left to right or back) while held.
    int turns() const { return turns_; }
    int mostTurnsInASecond() const { return burst_; }

    void Press(Vector2 at) {
        if (held_) Lift();
        Input::QueuePointer({PointerPhase::Down, at});
        held_ = true;
        at_ = at;
        heading_ = 0;
    }
    void MoveTo(Vector2 at) {
        if (!held_) return;
        Input::QueuePointer({PointerPhase::Move, at});
        if (const float dx = at.x - at_.x; std::fabs(dx) > 0.01f) {
            const int h = dx > 0 ? 1 : -1;
            if (heading_ != 0 && h != heading_) {
                ++turns_;
                // The most turns within one second: a burst of them is a twitch no person makes.
                const double t = Time::unscaledTime();
                recent_[turns_ % kRecent] = t;
                int within = 0;
                for (double r : recent_) within += r >= 0 && t - r < 1.0 ? 1 : 0;
                if (within > burst_) burst_ = within;
            }
            heading_ = h;
        }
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
    int heading_ = 0, turns_ = 0, burst_ = 0;
    static constexpr int kRecent = 16;
    double recent_[kRecent] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};
