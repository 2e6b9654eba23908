// Tweens: the handle, the stepping system (one per engine, installed by the first tween), the
// punch curve and the easing functions.
//
//   Easing        EaseValue
//   State         what one tween holds
//   System        the list of running tweens, stepped at frame step 5
//   Punch         the swing curve of DOPunchScale
//   Public calls  DOScale, DOPunchScale, DOColor, DOKill, the handle's methods
#include "engine/ui/Tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/TextLabel.h"

// ---------------------------------------------------------------------------------------------
// Easing
// ---------------------------------------------------------------------------------------------

float EaseValue(Ease ease, float t) {
    t = Mathf::Clamp01(t);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = 1.0f - t;
            return 1.0f - 4.0f * u * u * u;
        }
        case Ease::InOutSine: return 0.5f - 0.5f * std::cos(Mathf::PI * t);
    }
    return t;
}

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

enum class TweenProperty { Scale, TextColor };
enum class TweenKind { To, Punch };

struct TweenState {
    TweenProperty property = TweenProperty::Scale;
    TweenKind kind = TweenKind::To;
    Ref<Transform> transform;
    Ref<TextLabel> label;
    Vector3 fromScale, toScale;  // for a punch, toScale is the punch itself
    Color fromColor, toColor;
    int vibrato = 10;
    float elasticity = 1.0f;
    float duration = 0.0f;
    float elapsed = 0.0f;
    Ease ease = Ease::OutQuad;
    bool started = false;
    bool alive = true;
    std::function<void()> onComplete;

    Handle targetHandle() const { return property == TweenProperty::Scale ? transform.handle() : label.handle(); }
    bool HasTarget() const { return property == TweenProperty::Scale ? bool(transform) : bool(label); }
    void Begin();
    void Apply(float linearT);
};

namespace {
float PunchOffset(float t, int vibrato, float elasticity);
}

void TweenState::Begin() {
    if (property == TweenProperty::Scale) fromScale = transform->localScale();
    else fromColor = label->color;
    started = true;
}

void TweenState::Apply(float linearT) {
    if (property == TweenProperty::TextColor) {
        label->color = Color::Lerp(fromColor, toColor, EaseValue(ease, linearT));
        return;
    }
    if (kind == TweenKind::Punch) {
        transform->setLocalScale(linearT >= 1.0f ? fromScale : fromScale + toScale * PunchOffset(linearT, vibrato, elasticity));
        return;
    }
    float e = EaseValue(ease, linearT);
    transform->setLocalScale(linearT >= 1.0f ? toScale : Vector3::LerpUnclamped(fromScale, toScale, e));
}

// ---------------------------------------------------------------------------------------------
// System
// ---------------------------------------------------------------------------------------------

namespace {
class TweenSystem : public EngineSystem {
public:
    static TweenSystem& Get() { return static_cast<TweenSystem&>(Engine::Get().Installed(SystemSlot::Tweens)); }
    SystemSlot slot() const override { return SystemSlot::Tweens; }

    void Add(std::shared_ptr<TweenState> t) {
        // One tween per target and property: the newcomer takes over from where the old one stands.
        Handle h = t->targetHandle();
        auto displace = [&](std::vector<std::shared_ptr<TweenState>>& list) {
            for (auto& o : list)
                if (o->alive && o->property == t->property && o->targetHandle() == h) o->alive = false;
        };
        displace(active_);
        displace(pending_);
        (stepping_ ? pending_ : active_).push_back(std::move(t));
    }

    int Kill(Handle h, bool complete) {
        int n = 0;
        auto kill = [&](std::vector<std::shared_ptr<TweenState>>& list) {
            for (size_t i = 0; i < list.size(); ++i) {
                std::shared_ptr<TweenState> o = list[i];
                if (!o->alive || o->targetHandle() != h) continue;
                ++n;
                Finish(*o, complete);
            }
        };
        kill(active_);
        kill(pending_);
        return n;
    }

    static void Finish(TweenState& t, bool complete) {
        t.alive = false;
        if (!complete || !t.HasTarget()) return;
        if (!t.started) t.Begin();
        t.Apply(1.0f);
        if (t.onComplete) {
            auto call = std::move(t.onComplete);
            call();
        }
    }

    int Count() const {
        int n = 0;
        for (auto& t : active_) n += t->alive;
        for (auto& t : pending_) n += t->alive;
        return n;
    }

    void OnAfterRoutines() override {
        const float dt = Time::deltaTime();
        stepping_ = true;
        for (size_t i = 0; i < active_.size(); ++i) {
            std::shared_ptr<TweenState> t = active_[i];  // a callback may add to the list
            if (!t->alive) continue;
            if (!t->HasTarget()) {  // its object is gone: end quietly
                t->alive = false;
                continue;
            }
            if (!t->started) t->Begin();
            t->elapsed += dt;
            // Frame deltas summed in floats can fall a hair short of the duration; that hair
            // must not cost a whole extra frame.
            float f = t->elapsed + 1e-5f >= t->duration ? 1.0f : t->elapsed / t->duration;
            t->Apply(f);
            if (f >= 1.0f) {
                t->alive = false;
                if (t->onComplete) {
                    auto call = std::move(t->onComplete);
                    call();
                }
            }
        }
        stepping_ = false;
        std::erase_if(active_, [](const std::shared_ptr<TweenState>& t) { return !t->alive; });
        for (auto& t : pending_)
            if (t->alive) active_.push_back(std::move(t));
        pending_.clear();
    }

    void OnEngineReset() override {
        active_.clear();
        pending_.clear();
        stepping_ = false;
    }

private:
    std::vector<std::shared_ptr<TweenState>> active_, pending_;
    bool stepping_ = false;
};

// ---------------------------------------------------------------------------------------------
// Punch
// ---------------------------------------------------------------------------------------------

// The punch as a fraction of its strength at linear time t: out to the full punch, then `vibrato`
// swings whose reach falls off evenly to nothing. Each swing eases in and out, so the scale
// turns smoothly at every extreme; swings back past the start reach `elasticity` of the way.
float PunchOffset(float t, int vibrato, float elasticity) {
    const int swings = std::max(vibrato, 1);
    const int segments = swings + 1;  // out to each extreme in turn, then home
    float pos = Mathf::Clamp01(t) * static_cast<float>(segments);
    int seg = std::min(static_cast<int>(pos), segments - 1);
    float local = pos - static_cast<float>(seg);
    auto extreme = [&](int k) -> float {  // k = 0 is the start, 1..swings the extremes, then home
        if (k <= 0 || k > swings) return 0.0f;
        float reach = 1.0f - static_cast<float>(k - 1) / static_cast<float>(swings);
        return (k % 2 == 1) ? reach : -reach * Mathf::Clamp01(elasticity);
    };
    float a = extreme(seg), b = extreme(seg + 1);
    return a + (b - a) * EaseValue(Ease::InOutSine, local);
}

std::shared_ptr<TweenState> NewScaleTween(Transform* target, float duration) {
    auto s = std::make_shared<TweenState>();
    s->property = TweenProperty::Scale;
    s->transform = target;
    s->duration = std::max(duration, 0.0f);
    return s;
}

Tween Start(std::shared_ptr<TweenState> s);
}  // namespace

// ---------------------------------------------------------------------------------------------
// Public calls
// ---------------------------------------------------------------------------------------------

struct TweenAccess {
    static Tween Make(std::shared_ptr<TweenState> s) { return Tween(std::move(s)); }
    static const std::shared_ptr<TweenState>& State(const Tween& t) { return t.s_; }
};

namespace {
Tween Start(std::shared_ptr<TweenState> s) {
    if (!s->HasTarget()) return {};  // nothing to move: an empty handle, inactive from the start
    TweenSystem::Get().Add(s);
    return TweenAccess::Make(std::move(s));
}
}  // namespace

Tween DOScale(Transform* target, float endValue, float duration) {
    return DOScale(target, Vector3{endValue, endValue, endValue}, duration);
}

Tween DOScale(Transform* target, Vector3 endValue, float duration) {
    auto s = NewScaleTween(target, duration);
    s->toScale = endValue;
    return Start(std::move(s));
}

Tween DOPunchScale(Transform* target, Vector3 punch, float duration, int vibrato, float elasticity) {
    auto s = NewScaleTween(target, duration);
    s->kind = TweenKind::Punch;
    s->toScale = punch;
    s->vibrato = vibrato;
    s->elasticity = elasticity;
    s->ease = Ease::Linear;  // the swing curve has its own shape
    return Start(std::move(s));
}

Tween DOColor(TextLabel* target, Color endValue, float duration) {
    auto s = std::make_shared<TweenState>();
    s->property = TweenProperty::TextColor;
    s->label = target;
    s->toColor = endValue;
    s->duration = std::max(duration, 0.0f);
    return Start(std::move(s));
}

void InstallTweenSystem() { Engine::Get().Install<TweenSystem>(); }

int DOKill(const Component* target, bool complete) {
    if (!target) return 0;
    auto* sys = Engine::Get().FindSystem<TweenSystem>();
    return sys ? sys->Kill(target->handle(), complete) : 0;
}

int ActiveTweenCount() {
    auto* sys = Engine::Get().FindSystem<TweenSystem>();
    return sys ? sys->Count() : 0;
}

bool Tween::IsActive() const { return s_ && s_->alive && s_->HasTarget(); }

void Tween::Kill(bool complete) {
    if (s_ && s_->alive) TweenSystem::Finish(*s_, complete);
}

Tween& Tween::SetEase(Ease ease) {
    if (s_ && s_->kind == TweenKind::To) s_->ease = ease;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> call) {
    if (s_) s_->onComplete = std::move(call);
    return *this;
}

float Tween::Elapsed() const { return s_ ? s_->elapsed : 0.0f; }
