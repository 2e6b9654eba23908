// Tweens: values that glide to a target over a few seconds of game time (a label shrinking away,
// a title growing in, a counter turning yellow, a best score punched).
//
//   DOScale        a transform's local scale to a uniform value (or a vector) over a duration
//   DOPunchScale   a transform's local scale kicked out by a punch and swung back to where it was
//   DOColor        a text label's colour to a target over a duration
//   Tween          the handle each returns: ease, completion callback, kill
//
// Rules every tween follows:
// - Tweens step once a frame after routines and deferred calls (frame step 5) on scaled time, so
//   at time scale 0 nothing moves. A tween started before that point in a frame takes its first
//   step in the same frame; one started later (in a LateUpdate, say) starts in the next frame.
// - The start value is read at the first step, not at the call, so a caller may set the value
//   it grows from right after starting the tween.
// - One tween per target and property: a new scale tween (or punch) on a transform kills the one
//   already running there, and a new colour tween on a label kills the label's running one. The
//   killed tween stops where it stands and keeps the value it had reached; the new one starts
//   from there. Its completion callback is not called.
// - A tween keeps moving while its target's object is inactive (a panel's title can grow before
//   the panel is shown), and ends quietly, without its callback, once the target is destroyed.
// - The default easing is out-quad: quick at first, settling gently.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Math.h"

class Component;
class Transform;
class TextLabel;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InOutSine };

// The eased fraction for a linear fraction t in [0, 1] (0 maps to 0 and 1 to 1 for every ease).
float EaseValue(Ease ease, float t);

struct TweenState;

class Tween {
public:
    Tween() = default;
    // True until it completes, is killed, or loses its target.
    bool IsActive() const;
    // Stops it where it stands; with `complete`, sets the end value first (the callback runs too).
    void Kill(bool complete = false);
    Tween& SetEase(Ease ease);
    // Called once, after the step that reaches the end value.
    Tween& OnComplete(std::function<void()> call);
    // Seconds of game time it has run.
    float Elapsed() const;

private:
    friend struct TweenAccess;
    explicit Tween(std::shared_ptr<TweenState> s) : s_(std::move(s)) {}
    std::shared_ptr<TweenState> s_;
};

// Local scale to (endValue, endValue, endValue) over `duration` scaled seconds.
Tween DOScale(Transform* target, float endValue, float duration);
Tween DOScale(Transform* target, Vector3 endValue, float duration);
// Local scale pushed out by `punch` (added to the start scale at the peak), then swinging back and
// forth `vibrato` times with shrinking reach, ending exactly on the start scale after `duration`.
// `elasticity` in [0, 1] is how far each swing back passes the start scale (0: never passes it).
Tween DOPunchScale(Transform* target, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
// The label's colour to `endValue` over `duration` scaled seconds.
Tween DOColor(TextLabel* target, Color endValue, float duration);

// Kills every tween running on this transform or label (they keep their current values); returns
// how many there were. With `complete`, each jumps to its end value first.
int DOKill(const Component* target, bool complete = false);
// Tweens currently running (tests, the development overlay).
int ActiveTweenCount();
// The engine system that moves every tween at frame step 5 (idempotent; start-up installs it).
void InstallTweenSystem();
