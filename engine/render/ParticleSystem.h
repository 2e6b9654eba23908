// ParticleSystem: a burst or stream of small camera-facing quads (wood chips at a saw, fire on a
// log, confetti over a finished item). It simulates on scaled game time every late tick; the
// renderer reads the live particles' world positions, sizes and colours and draws them.
//
//   Settings      what a scene file sets (duration, looping, emission, start values, shape, ...)
//   Control       Play, Stop, Clear, and the state they leave
//   Reading       the live particles, for drawing and tests
//
// Play starts the emission clock from zero (bursts fire again) and keeps particles already alive;
// Stop ends emission and lets live particles finish their lifetime; Clear removes them at once.
// Play, Stop and Clear also reach the particle systems on active child objects, as the effect
// objects of the game are often built from several systems under one parent. Activating an
// object with playOnAwake set starts it; deactivating it stops it and clears its particles.
// Random start values come from a stream of the system's own, seeded once from the engine's
// shared generator when the system wakes, so a run with a fixed seed looks the same every time.
// A system with `useAutoRandomSeed` off seeds from its own `randomSeed` and draws nothing from the
// shared generator: effects added to a scene for show then leave the game's own draws (gate
// rolls, log timings) exactly as they were.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/LiveList.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// A value drawn between two bounds (both included) for every new particle; equal bounds give a
// constant.
struct FloatRange {
    float min = 0, max = 0;
    constexpr FloatRange() = default;
    constexpr FloatRange(float v) : min(v), max(v) {}
    constexpr FloatRange(float lo, float hi) : min(lo), max(hi) {}
};
struct ColorRange {
    Color min = Color::white(), max = Color::white();  // each particle gets a colour between the two
};

struct ParticleBurst {
    float time = 0;     // seconds after the start of each loop of the emission clock
    int count = 10;     // particles per burst
    int cycles = 1;     // how many times the burst repeats within a loop
    float interval = 0.01f;  // seconds between repeats
};

enum class ParticleSimulationSpace { Local, World };
// Where particles are born and which way they fly. A cone opens along the object's forward (+z)
// axis: particles start on a disc of `radius` and fly out within `angle` degrees of it. A sphere
// emits from inside a ball of `radius` in every direction.
enum class ParticleShape { Cone, Sphere };

struct Particle {
    Vector3 position;  // in the simulation space (world, or the emitter's local space)
    Vector3 velocity;  // units per second, in the same space
    float age = 0, lifetime = 1;
    float startSize = 1;
    Color startColor = Color::white();
};

// One particle as the renderer draws it.
struct ParticleQuad {
    Vector3 position;  // world
    float size;        // world units across
    Color color;
};

class ParticleSystem : public ComponentBase<ParticleSystem> {
public:
    // --- Settings -------------------------------------------------------------------------------
    float duration = 5.0f;  // s, one loop of the emission clock
    bool looping = true;
    bool playOnAwake = true;
    FloatRange startLifetime{5.0f};  // s
    FloatRange startSpeed{5.0f};     // units per second along the shape's direction
    FloatRange startSize{1.0f};      // world units
    ColorRange startColor;
    float gravityModifier = 0.0f;    // times the scene's gravity
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    int maxParticles = 1000;
    float rateOverTime = 10.0f;      // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25.0f;        // degrees (cone)
    float shapeRadius = 1.0f;        // world units
    // Over each particle's life its size and colour are scaled from the first to the second value
    // (end colour alpha 0 fades particles out).
    float sizeOverLifetimeEnd = 1.0f;
    Color colorOverLifetimeEnd = Color::white();
    bool useAutoRandomSeed = true;  // false: the stream starts from randomSeed
    int randomSeed = 0;

    // --- Control --------------------------------------------------------------------------------
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    // Emits `count` particles now, from where the emitter stands (whether or not it is playing):
    // one world-space system can answer events all over the level by moving between emits.
    void Emit(int count);
    // Emitting, or particles still alive.
    bool isPlaying() const { return run_.emitting || !run_.particles.empty(); }
    bool isEmitting() const { return run_.emitting; }
    bool isStopped() const { return !isPlaying(); }
    int particleCount() const { return static_cast<int>(run_.particles.size()); }
    float time() const { return run_.clock; }  // s into the current loop of the emission clock

    // Advances the simulation by `dt` seconds (the engine does this every late tick).
    void Simulate(float dt);

    // --- Reading --------------------------------------------------------------------------------
    const std::vector<Particle>& particles() const { return run_.particles; }
    // Appends every live particle in world space, with its size and colour at its age.
    void GetQuads(std::vector<ParticleQuad>& out) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    ~ParticleSystem() override;

    // A scene loaded before the generator is seeded for the run that plays it (a level loaded
    // once and forked for many runs) notes the systems that seed themselves from it; once it is
    // seeded they seed again, in the same order, and so draw what they would have drawn had the
    // load come after the seed. Systems destroyed since still take their draws.
    static void NoteSeeds(bool on);
    static size_t notedSeeds();
    static void SeedNotedAgain();

    // The systems that are live now (in no particular order), for drawing.
    static const std::vector<ParticleSystem*>& Live();
    LiveSlot liveSlot;

private:
    template <class F> void ForEachSystem(bool withChildren, F&& f);
    void PlaySelf();
    void Seed();
    void EmitOver(float from, float to);  // bursts and the rate within [from, to) of one loop
    uint32_t NextRandom();
    float RandomValue() { return static_cast<float>(NextRandom() >> 8) / 16777215.0f; }
    float RandomIn(FloatRange r) { return r.min + (r.max - r.min) * RandomValue(); }

    // What the system is doing right now. A copy (a template copied into the scene) gets a fresh
    // one: it starts without particles and with a random stream of its own.
    struct Run {
        std::vector<Particle> particles;
        float clock = 0.0f;
        float rateCarry = 0.0f;  // the fraction of a particle the rate still owes
        bool emitting = false;
        bool seeded = false;
        uint64_t rng = 0x853c49e6748fea9bULL;
        Run() = default;
        Run(const Run&) {}
    };
    Run run_;
};
