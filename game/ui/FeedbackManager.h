// FeedbackManager: the answer the level gives to each thing the player made happen. A gate's cut
// pops its gain over the gate ("+4") with a flash and its own sound; a log lost to fire or a pit
// leaves a puff and a short sound; a wall breaking bursts; a bonus line reached pops its label;
// a finished item, and the win, celebrate with confetti, sound and a firm haptic.
//
//   Fields     the pooled pop labels and the world-space effects the scene gives it
//   Answers    one call per event, made by the part where the event happens
//   Engine     LateUpdate moves the pops (rise, swell, fade) and turns them to the camera
//
// It only shows and sounds: nothing here touches a log, a collider or the shared random stream
// (the scene's effects seed themselves), so play is the same with or without it. Every effect is
// one world-space particle system that moves to the event and emits there, and the pops are a
// fixed pool, so a frame with hundreds of logs costs a few particles more, not objects. The pops
// of one gate gather: a stream of logs through an X5 shows one growing "+36", not a cloud of "+4".
// Haptics it adds are paced (kHapticGap): never more than a few a second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SharedInstance.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/TextLabel.h"

class FeedbackManager : public ComponentBase<FeedbackManager>, public SharedInstance<FeedbackManager> {
public:
    static constexpr float kHapticGap = 0.3f;   // s between two haptics asked for here
    static constexpr float kGatherTime = 0.45f;  // s a gate's pop keeps gathering further cuts

    // --- Fields ---------------------------------------------------------------------------------
    std::vector<Ref<TextLabel>> popLabels;  // world-space labels, hidden until used (round robin)
    // A dark copy of each pop, drawn just behind it and a little down and right, so a gold "+4"
    // reads over a green sign, a white wall or the sky alike. May be shorter, or empty.
    std::vector<Ref<TextLabel>> popShadows;
    Ref<ParticleSystem> flash;       // one bright soft spot
    Ref<ParticleSystem> puff;        // dust where a log drops into a pit or off the track
    Ref<ParticleSystem> smoke;       // dark smoke where a log catches fire
    Ref<ParticleSystem> burst;       // planks and dust of a wall giving way
    Ref<ParticleSystem> sparkle;     // gold sparks of a bonus line
    std::vector<Ref<ParticleSystem>> confetti;  // the celebration: several colours, emitted together
    float popLife = 0.9f;            // s a pop shows
    float popRise = 1.4f;            // world units it climbs over its life
    // The win's sky: the tower's sky turns from its evening back to a bright day.
    Color daySkyTop{0.36f, 0.66f, 0.91f, 1.0f};
    Color daySkyBottom{0.8f, 0.92f, 1.0f, 1.0f};

    void Awake() override;
    void LateUpdate() override;

    // --- Answers --------------------------------------------------------------------------------
    // `gate` identifies the gate (its object's handle) so its pops gather; `made` new logs.
    void GateCut(const Vector3& at, uint64_t gate, int made);
    void LogLostToFire(const Vector3& at);
    void LogLostToPit(const Vector3& at);
    void WallBroken(const Vector3& at);
    void ObstacleBurntDown(const Vector3& at);
    void BonusLineReached(const Vector3& at, const std::string& label);
    void ItemFinished(const Vector3& at, const std::string& title);
    // The win: confetti in front of the camera, the win sound, a firm haptic.
    void Won();

    // Pops showing now (tests and the frame benchmark read it).
    int livePops() const;

private:
    struct Pop {
        float age = -1.0f;  // below 0: free
        Vector3 at;
        float scale = 1.0f;
        uint64_t owner = 0;
        int amount = 0;
        Color color = Color::white();
    };
    std::vector<Pop> pops_;
    size_t nextPop_ = 0;
    double lastHaptic_ = -1.0;

    Pop* StartPop(const Vector3& at, const std::string& text, Color color, float scale, uint64_t owner = 0);
    void EmitAt(const Ref<ParticleSystem>& system, const Vector3& at, int count);
    void Haptic(int strength);  // 1 medium, 2 heavy
    TextLabel* ShadowOf(size_t pop) const;
};
