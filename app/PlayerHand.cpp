#include "app/PlayerHand.h"

#include <algorithm>
#include <cmath>

void PlayerHand::Press(Vector2 at, float control, double t) {
    finger_.Press(at);
    lastControl_ = control;
    fingerTravel_ = controlTravel_ = 0;
    feelSince_ = t;
}

void PlayerHand::Lift(double t) {
    if (!finger_.held()) return;
    finger_.Lift();
    liftedAt_ = t;
}

void PlayerHand::Feel(float control, double t) {
    controlTravel_ += control - lastControl_;
    lastControl_ = control;
    if (std::fabs(fingerTravel_) < 30.0f && !(t - feelSince_ > 0.2 && std::fabs(fingerTravel_) > 4.0f)) return;
    // Pushed and nothing moved: at the end of its way (or the drag not yet past the touch's
    // threshold). That tells nothing about the feel.
    if (learn_ && std::fabs(controlTravel_) > 1e-3f * std::fabs(fingerTravel_) + 1e-5f) {
        const float g = controlTravel_ / fingerTravel_;
        // A drag may move it the other way round: the feel keeps its sign until shown otherwise.
        feel_ = (g > 0) == (feel_ > 0) ? 0.5f * feel_ + 0.5f * g : g;
    }
    fingerTravel_ = controlTravel_ = 0;
    feelSince_ = t;
}

void PlayerHand::Drive(float control, float goal, float tolerance, double t, double frameTime, float maxSpeed,
                       float width, float height) {
    if (!finger_.held()) {
        // Grip again where there is room to drag the way the control has to go.
        if (std::fabs(goal - control) <= tolerance || t - liftedAt_ < 0.05) return;
        const bool rightwards = (goal > control) == (feel_ > 0);
        Press({width * (rightwards ? 0.15f : 0.85f), height * 0.35f}, control, t);
        return;
    }
    Feel(control, t);
    const float error = goal - control;
    // There: hold still, and let a small slip be (a person corrects it only once it shows).
    if (std::fabs(error) <= (settled_ ? 3.0f : 1.0f) * tolerance) {
        settled_ = true;
        return;
    }
    settled_ = false;
    const float maxStep = maxSpeed * static_cast<float>(frameTime);
    const float feel = feel_ > 0 ? std::max(feel_, 1e-4f) : std::min(feel_, -1e-4f);
    const float step = std::clamp(0.6f * error / feel, -maxStep, maxStep);
    // Once the finger has turned back it keeps its way (or rests) a moment before turning again.
    const int heading = step > 0 ? 1 : -1;
    if (heading != heading_) {
        if (heading_ != 0 && t - turnedAt_ < kTurnGap) return;
        if (heading_ != 0) turnedAt_ = t;
        heading_ = heading;
    }
    Vector2 p = finger_.position();
    p.x += step;
    if (p.x < width * 0.05f || p.x > width * 0.95f) {
        Lift(t);
        return;
    }
    finger_.MoveTo(p);
    fingerTravel_ += step;
    travel_ += step;
}
