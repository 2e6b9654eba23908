// Tweens as the screens and the track use them: labels shrinking away, titles growing in, the best
// score punched, the height turning yellow. All on scaled game time, stepped at frame step 5.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Tween.h"
#include "tests/support/EngineTest.h"

namespace {
// Starts tweens on freshly made objects, steps the engine by whole frames and compares the scale,
// the colour or the tween's handle with the value worked out for that moment. A frame is 1/60 s at
// time scale 1, so Frames(60) plays a one-second tween to its end and Frames(30) stops halfway. A
// tween made through DOScale, DOPunchScale or DOColor moves only as frames pass, and the returned
// Tween tells whether it is still running. End values are compared exactly, values on the way with
// a tolerance.
class TweenTest : public EngineTest {
protected:
    Transform* Object(const char* name = "Counter", Vector3 scale = Vector3::one()) {
        Transform* t = GameObject::Create(name)->transform();
        t->setLocalScale(scale);
        return t;
    }
};

TEST_F(TweenTest, ScaleReachesItsValueAtTheDurationEasingOut) {
    Transform* t = Object();
    int completed = 0;
    // No ease is set, so this also pins the default, out-quad: 1 - (1 - 0.5)^2 = 0.75 of the way
    // at half time, which leaves a scale of 0.25.
    DOScale(t, 0.0f, 1.0f).OnComplete([&] { ++completed; });
    Frames(30);
    float half = t->localScale().x;
    EXPECT_NEAR(half, 0.25f, 1e-3f) << "out-quad: three quarters of the way at half time";
    EXPECT_EQ(t->localScale(), (Vector3{half, half, half}));
    // Frame 59 is the last before the end. The scale left is (1/60)^2, about 0.0003: tiny, but not
    // zero, and the callback has not run.
    Frames(29);
    EXPECT_GT(t->localScale().x, 0.0f);
    EXPECT_EQ(completed, 0);
    Frames(1);
    EXPECT_EQ(t->localScale(), Vector3::zero());
    EXPECT_EQ(completed, 1);
    // Further frames must not call the callback again.
    Frames(10);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(ActiveTweenCount(), 0);
}

TEST_F(TweenTest, ScaleTweenDoesNotMoveAtTimeScaleZero) {
    Transform* t = Object("Logo", {0.2f, 0.2f, 0.2f});
    Time::setTimeScale(0);
    Tween tw = DOScale(t, 1.0f, 1.0f);
    // Two seconds of frames, twice the duration, but none of them adds game time.
    Frames(120);
    EXPECT_EQ(t->localScale(), (Vector3{0.2f, 0.2f, 0.2f}));
    EXPECT_TRUE(tw.IsActive());
    Time::setTimeScale(2);
    // 30 frames * 2/60 s make the full second.
    Frames(30);
    EXPECT_EQ(t->localScale(), Vector3::one()) << "twice as fast at time scale 2";
    EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenTest, PunchPeaksAtTheStrengthAndReturnsToTheStartScale) {
    Transform* t = Object("BestPanel", {1.2f, 1.2f, 1.2f});
    DOPunchScale(t, {1.05f, 1.05f, 1.05f}, 1.0f, 10, 1.0f);
    // Both starting values lie outside what the punch should reach, so the first frame replaces
    // them.
    float highest = 0, lowest = 10;
    // Stops one frame short of the end, since frame 60 puts the start scale back and is checked on
    // its own.
    for (int i = 0; i < 59; ++i) {
        Frames(1);
        highest = std::max(highest, t->localScale().x);
        lowest = std::min(lowest, t->localScale().x);
    }
    EXPECT_NEAR(highest, 1.2f + 1.05f, 0.05f) << "the punch is added to the start scale at its peak";
    EXPECT_LT(lowest, 1.2f - 0.5f) << "elasticity 1 swings back well past the start";
    Frames(1);
    EXPECT_EQ(t->localScale(), (Vector3{1.2f, 1.2f, 1.2f}));
    EXPECT_EQ(ActiveTweenCount(), 0);
}

TEST_F(TweenTest, PunchWithoutElasticityNeverDipsBelowTheStart) {
    Transform* t = Object();
    DOPunchScale(t, {0.5f, 0.5f, 0.5f}, 0.5f, 6, 0.0f);
    // The punch lasts 30 frames; the other ten check that the scale rests at the start afterwards.
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        EXPECT_GE(t->localScale().x, 1.0f - 1e-5f);
    }
    EXPECT_EQ(t->localScale(), Vector3::one());
}

TEST_F(TweenTest, NewTweenOnTheSameTargetKillsTheOldOneWhereItStands) {
    Transform* t = Object();
    bool oldDone = false;
    Tween first = DOScale(t, 0.0f, 1.0f).OnComplete([&] { oldDone = true; });
    Frames(30);
    const float reached = t->localScale().x;
    Tween second = DOScale(t, 2.0f, 1.0f).SetEase(Ease::Linear);
    EXPECT_FALSE(first.IsActive());
    EXPECT_EQ(t->localScale().x, reached) << "the killed tween keeps its value";
    Frames(30);
    // From 0.25 towards 2 in a straight line, half the time gives 0.25 + 1.75 * 0.5 = 1.125.
    EXPECT_NEAR(t->localScale().x, reached + (2.0f - reached) * 0.5f, 1e-3f) << "the new one starts from there";
    Frames(30);
    EXPECT_EQ(t->localScale(), (Vector3{2, 2, 2}));
    // Being replaced is not completing: the first callback stays silent even past the time it
    // would have ended.
    EXPECT_FALSE(oldDone);

    // A punch takes over a scale tween the same way; a colour tween is another property.
    auto* label = t->gameObject()->AddComponent<TextLabel>();
    Tween grow = DOScale(t, 3.0f, 1.0f);
    Tween colour = DOColor(label, Color::red(), 1.0f);
    DOPunchScale(t, Vector3::one(), 0.5f);
    EXPECT_FALSE(grow.IsActive());
    EXPECT_TRUE(colour.IsActive());
}

TEST_F(TweenTest, TextColourReachesItsTarget) {
    auto* height = GameObject::Create("Height")->AddComponent<TextLabel>();
    height->color = Color::white();
    const Color yellow(1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f);
    DOColor(height, yellow, 1.0f);
    Frames(30);
    // Blue has the longest way to go, from 1 to 4/255, so it shows the easing best: about 0.262 at
    // half time. Red does not change at all.
    EXPECT_NEAR(height->color.b, 1.0f - 0.75f * (1.0f - 4.0f / 255.0f), 1e-3f);
    Frames(30);
    EXPECT_EQ(height->color, yellow);
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenQuietly) {
    Transform* t = Object();
    bool done = false;
    Tween tw = DOScale(t, 0.0f, 1.0f).OnComplete([&] { done = true; });
    Frames(10);
    Destroy(t->gameObject());
    // Long enough to pass the tween's planned end, where a tween still running would have called
    // back.
    Frames(60);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_FALSE(done);
    EXPECT_EQ(ActiveTweenCount(), 0);
    // A null target still gives back a handle that can be asked.
    EXPECT_FALSE(DOScale(nullptr, 1.0f, 1.0f).IsActive()) << "no target, no tween";
}

TEST_F(TweenTest, TweenRunsOnAnInactiveObject) {
    // The win panel's title grows while the panel is still hidden.
    Transform* t = Object("WinLogo", {0, 0, 0});
    t->gameObject()->SetActive(false);
    DOScale(t, 1.0f, 0.5f);
    Frames(30);
    EXPECT_EQ(t->localScale(), Vector3::one());
}

TEST_F(TweenTest, StartValueIsReadAtTheFirstStep) {
    Transform* t = Object("Button", {5, 5, 5});
    DOScale(t, 1.0f, 1.0f).SetEase(Ease::Linear);
    t->setLocalScale({0, 0, 0});  // set right after starting: the tween grows from here
    Frames(30);
    // Halfway from 0 to 1. Had the start been read when DOScale was called, the way from 5 to 1
    // would stand at 3 here.
    EXPECT_NEAR(t->localScale().x, 0.5f, 1e-3f);
}

// Started in Update, a tween moves in the same frame; started in LateUpdate, from the next one.
class Starter : public ComponentBase<Starter> {
public:
    bool late = false;
    Tween tween;
    void Update() override {
        // An empty Tween is not active, so the first call starts one. The check then keeps later
        // frames from replacing it with a new tween that begins again at zero.
        if (!late && !tween.IsActive()) tween = DOScale(transform(), 2.0f, 1.0f);
    }
    void LateUpdate() override {
        if (late && !tween.IsActive()) tween = DOScale(transform(), 2.0f, 1.0f);
    }
};

TEST_F(TweenTest, TweensStepAfterUpdateAndBeforeLateUpdate) {
    for (bool late : {false, true}) {
        SCOPED_TRACE(late ? "LateUpdate" : "Update");
        auto* s = Object()->gameObject()->AddComponent<Starter>();
        // Has to be set before the first frame, which already picks the method that starts the
        // tween.
        s->late = late;
        Frames(1);  // Start, then the tween is made in Update or in LateUpdate of this frame
        // A tween made in Update gets this frame's step of 1/60 s. One made in LateUpdate has
        // missed it and stands at 0.
        EXPECT_NEAR(s->tween.Elapsed(), late ? 0.0f : 1.0f / 60.0f, 1e-5f);
        Destroy(s->gameObject());
        Frames(1);
    }
}

TEST_F(TweenTest, KillCanCompleteAndEaseShapesEveryCurve) {
    Transform* t = Object();
    int done = 0;
    Tween tw = DOScale(t, 4.0f, 1.0f).OnComplete([&] { ++done; });
    Frames(5);
    // With true, the kill jumps to the end value and runs the callback at once, though only 5 of
    // 60 frames have passed. The result is the number of tweens ended.
    EXPECT_EQ(DOKill(t, true), 1);
    EXPECT_EQ(t->localScale(), (Vector3{4, 4, 4}));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(tw.IsActive());

    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                   Ease::InOutCubic, Ease::InOutSine}) {
        EXPECT_FLOAT_EQ(EaseValue(e, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(EaseValue(e, 1.0f), 1.0f);
        float prev = 0;
        for (int i = 1; i <= 20; ++i) {
            float v = EaseValue(e, i / 20.0f);
            // The small slack is for float rounding. An ease that overshoots and comes back, added
            // to the list above, would fail here.
            EXPECT_GE(v, prev - 1e-6f) << "every ease only moves forward";
            prev = v;
        }
    }
}
}  // namespace
