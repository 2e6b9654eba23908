// FeedbackManager: the pop pool, the effects moved to each event, and the paced haptics.
#include "game/ui/FeedbackManager.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/audio/AudioManager.h"
#include "game/audio/HapticManager.h"
#include "game/flow/GameManager.h"
#include "game/tower/FinalTower.h"

namespace {
const Color kGain{1.0f, 0.86f, 0.2f, 1.0f};        // a gate's "+4": the gold of the coins
const Color kBonus{1.0f, 0.95f, 0.45f, 1.0f};
const Color kBuilt{1.0f, 1.0f, 1.0f, 1.0f};

void PlaySfx(GameSfx which, float volume = 1.0f) {
    if (AudioManager* audio = AudioManager::sharedInstance.get()) audio->PlayEffect(which, volume);
}
}  // namespace

void FeedbackManager::Awake() {
    ClaimSharedInstance();
    pops_.assign(popLabels.size(), Pop{});
    for (const Ref<TextLabel>& label : popLabels)
        if (label) label->gameObject()->SetActive(false);
    for (const Ref<TextLabel>& label : popShadows)
        if (label) label->gameObject()->SetActive(false);
}

// =============================================================================================
// Answers
// =============================================================================================

void FeedbackManager::GateCut(const Vector3& at, uint64_t gate, int made) {
    if (made <= 0) return;
    // A gate still showing its pop adds this cut to it and swells it again.
    for (size_t i = 0; i < pops_.size(); ++i) {
        Pop& p = pops_[i];
        if (p.age < 0.0f || p.owner != gate || p.age > kGatherTime) continue;
        p.amount += made;
        p.age = std::min(p.age, 0.08f);
        if (TextLabel* label = popLabels[i].get()) label->text = "+" + std::to_string(p.amount);
        if (TextLabel* dark = ShadowOf(i)) dark->text = "+" + std::to_string(p.amount);
        PlaySfx(GameSfx::Gate, 0.8f);
        return;
    }
    // Over the gate's sign (on its beam), climbing clear of it.
    if (Pop* p = StartPop(at + Vector3{0, 3.2f, 0}, "+" + std::to_string(made), kGain, 1.0f, gate)) p->amount = made;
    EmitAt(flash, at + Vector3{0, 1.0f, 0}, 1);
    PlaySfx(GameSfx::Gate);
}

void FeedbackManager::LogLostToFire(const Vector3& at) {
    EmitAt(smoke, at, 6);
    PlaySfx(GameSfx::Puff, 0.6f);
}

void FeedbackManager::LogLostToPit(const Vector3& at) {
    EmitAt(puff, at, 8);
    PlaySfx(GameSfx::Puff, 0.8f);
}

void FeedbackManager::WallBroken(const Vector3& at) {
    EmitAt(burst, at + Vector3{0, 0.7f, 0}, 60);
    EmitAt(flash, at + Vector3{0, 0.8f, 0}, 1);
    PlaySfx(GameSfx::Burst);
    Haptic(1);
}

// The block the player fed enough logs collapses in a gust of smoke.
void FeedbackManager::ObstacleBurntDown(const Vector3& at) {
    EmitAt(smoke, at + Vector3{0, 0.8f, 0}, 30);
    EmitAt(flash, at + Vector3{0, 0.8f, 0}, 1);
    PlaySfx(GameSfx::Burst, 0.7f);
    Haptic(1);
}

void FeedbackManager::BonusLineReached(const Vector3& at, const std::string& label) {
    StartPop(at + Vector3{0, 0.5f, 0}, label, kBonus, 1.2f);
    EmitAt(sparkle, at, 40);
    PlaySfx(GameSfx::Bonus);
}

void FeedbackManager::ItemFinished(const Vector3& at, const std::string& title) {
    if (!title.empty()) StartPop(at + Vector3{0, 2.2f, 0}, title, kBuilt, 1.0f);
    EmitAt(flash, at + Vector3{0, 1.2f, 0}, 1);
    for (const Ref<ParticleSystem>& c : confetti) EmitAt(c, at + Vector3{0, 0.5f, 0}, 35);
    PlaySfx(GameSfx::Item);
    Haptic(2);
}

void FeedbackManager::Won() {
    if (const Camera* camera = Camera::main()) {
        const Transform* eye = camera->transform();
        // Three cannons low in the view, left, middle and right, throw it up across the screen.
        const Vector3 front = eye->position() + eye->forward() * 8.0f - eye->up() * 3.0f;
        for (float side : {-2.5f, 0.0f, 2.5f}) {
            const Vector3 at = front + eye->right() * side;
            for (const Ref<ParticleSystem>& c : confetti) EmitAt(c, at, 24);
        }
    }
    GameManager* gm = GameManager::sharedInstance.get();
    if (FinalTower* tower = gm ? gm->finalTower.get() : nullptr)
        if (tower->skyBoxMat) {
            tower->skyBoxMat->SetColor("_Color1", daySkyTop);
            tower->skyBoxMat->SetColor("_Color2", daySkyBottom);
        }
    if (AudioManager* audio = AudioManager::sharedInstance.get()) audio->PlayWin();
    Haptic(2);
}

TextLabel* FeedbackManager::ShadowOf(size_t pop) const {
    return pop < popShadows.size() ? popShadows[pop].get() : nullptr;
}

int FeedbackManager::livePops() const {
    return static_cast<int>(std::count_if(pops_.begin(), pops_.end(), [](const Pop& p) { return p.age >= 0.0f; }));
}

// =============================================================================================
// Pops and effects
// =============================================================================================

FeedbackManager::Pop* FeedbackManager::StartPop(const Vector3& at, const std::string& text, Color color, float scale,
                                                uint64_t owner) {
    if (pops_.empty()) return nullptr;
    // The oldest pop gives way when all are showing: the newest event is the one to read.
    size_t slot = nextPop_ % pops_.size();
    for (size_t k = 0; k < pops_.size(); ++k) {
        const size_t i = (nextPop_ + k) % pops_.size();
        if (pops_[i].age < 0.0f) {
            slot = i;
            break;
        }
    }
    nextPop_ = slot + 1;
    TextLabel* label = popLabels[slot].get();
    if (!label) return nullptr;
    Pop& p = pops_[slot];
    p = Pop{};
    p.age = 0.0f;
    p.at = at;
    p.scale = scale;
    p.owner = owner;
    p.color = color;
    label->text = text;
    label->color = color;
    label->gameObject()->SetActive(true);
    if (TextLabel* dark = ShadowOf(slot)) {
        dark->text = text;
        dark->gameObject()->SetActive(true);
    }
    return &p;
}

void FeedbackManager::EmitAt(const Ref<ParticleSystem>& system, const Vector3& at, int count) {
    ParticleSystem* ps = system.get();
    if (!ps) return;
    ps->transform()->setPosition(at);
    ps->Emit(count);
}

void FeedbackManager::Haptic(int strength) {
    HapticManager* haptics = HapticManager::sharedInstance.get();
    if (!haptics) return;
    const double now = Time::time();
    if (lastHaptic_ >= 0.0 && now >= lastHaptic_ && now - lastHaptic_ < kHapticGap) return;
    lastHaptic_ = now;
    if (strength >= 2) haptics->PlayHeavyHaptic();
    else haptics->PlayMidHaptic();
}

// Each pop swells in past its size, settles, climbs and fades; it turns to face the camera, as a
// label over the game reads only from the front.
void FeedbackManager::LateUpdate() {
    const float dt = Time::deltaTime();
    const Camera* camera = Camera::main();
    for (size_t i = 0; i < pops_.size(); ++i) {
        Pop& p = pops_[i];
        if (p.age < 0.0f) continue;
        TextLabel* label = popLabels[i].get();
        if (!label) {
            p.age = -1.0f;
            continue;
        }
        p.age += dt;
        const float f = p.age / std::max(popLife, 0.05f);
        TextLabel* dark = ShadowOf(i);
        if (f >= 1.0f) {
            p.age = -1.0f;
            label->gameObject()->SetActive(false);
            if (dark) dark->gameObject()->SetActive(false);
            continue;
        }
        // 0 to 1.35 in the first eighth, back to 1 by the quarter, then steady.
        float swell = 1.0f;
        if (f < 0.125f) swell = 1.35f * (f / 0.125f);
        else if (f < 0.25f) swell = 1.35f - 0.35f * ((f - 0.125f) / 0.125f);
        Transform* t = label->transform();
        t->setPosition(p.at + Vector3{0, popRise * f, 0});
        t->setLocalScale(Vector3{1, 1, 1} * (p.scale * std::max(swell, 0.01f)));
        if (camera) {
            // Texts read from their -z side: the label's forward points away from the camera.
            const Vector3 away = t->position() - camera->transform()->position();
            if (away.sqrMagnitude() > 1e-6f) t->setRotation(Quaternion::LookRotation(away, Vector3::up()));
        }
        Color c = p.color;
        c.a = f < 0.6f ? 1.0f : 1.0f - (f - 0.6f) / 0.4f;
        label->color = c;
        if (dark) {
            Transform* d = dark->transform();
            const float s = 0.035f * p.scale * std::max(swell, 0.01f);
            // Behind the label as the camera sees it: further along its forward, down and right.
            d->setRotation(t->rotation());
            d->setLocalScale(t->localScale());
            d->setPosition(t->position() + t->forward() * 0.02f + (t->right() - t->up()) * s);
            dark->color = Color{0.1f, 0.07f, 0.04f, c.a * 0.75f};
        }
    }
}
