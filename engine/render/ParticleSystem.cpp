// ParticleSystem: control, the emission clock, the per-particle step and the quads for drawing.
//
//   Control     Play / Stop / Clear, on this system and the ones below it
//   Lifecycle   seeding on wake, play on activation, clear on deactivation, the late tick
//   Simulation  move and age the live particles, then emit what the clock owes
//   Emission    bursts and rate within a stretch of one loop; where new particles start
//   Reading     world-space quads
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderLists.h"

// ---------------------------------------------------------------------------------------------
// Control
// ---------------------------------------------------------------------------------------------

template <class F> void ParticleSystem::ForEachSystem(bool withChildren, F&& f) {
    f(*this);
    if (!withChildren || !gameObject()) return;
    // The check against this keeps the system from being handled twice should the query return it
    // as well.
    for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>())
        if (ps != this) f(*ps);
}

void ParticleSystem::Play(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& ps) { ps.PlaySelf(); });
}

void ParticleSystem::PlaySelf() {
    // Does nothing on a replay, so the random stream runs on instead of repeating the same
    // particles.
    Seed();
    run_.emitting = true;
    run_.clock = 0.0f;
    // Drops the fraction owed from an earlier run, which would bring the first particle out early.
    run_.rateCarry = 0.0f;
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForEachSystem(withChildren, [clear](ParticleSystem& ps) {
        ps.run_.emitting = false;
        if (clear) ps.run_.particles.clear();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& ps) { ps.run_.particles.clear(); });
}

// ---------------------------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------------------------

void ParticleSystem::Awake() { Seed(); }

namespace {
ParticleSeedNotes& Notes() { return RenderLists::Get().particleSeeds; }
std::vector<Ref<ParticleSystem>>& NotedSeeds() { return Notes().noted; }
}  // namespace

void ParticleSystem::NoteSeeds(bool on) {
    Notes().noting = on;
    // Turning noting off keeps the list, as SeedNotedAgain still has to walk it.
    if (on) NotedSeeds().clear();
}

size_t ParticleSystem::notedSeeds() { return NotedSeeds().size(); }

// Call this with noting switched off: Seed adds to the same list this loop walks.
void ParticleSystem::SeedNotedAgain() {
    for (const Ref<ParticleSystem>& ref : NotedSeeds()) {
        if (ParticleSystem* p = ref.get()) {
            p->run_.seeded = false;
            p->Seed();
        } else {
            // Two draws, as many as Seed takes, so the systems after a destroyed one still get
            // their own numbers.
            Random::NextBits();
            Random::NextBits();
        }
    }
    NotedSeeds().clear();
}

// Runs once per system. Awake, PlaySelf and Emit all call it, so a system told to emit before it
// wakes has its stream too. A fixed randomSeed goes through uint32_t, so negative seeds wrap and
// are as usable as positive ones.
void ParticleSystem::Seed() {
    if (run_.seeded) return;
    if (useAutoRandomSeed && Notes().noting) NotedSeeds().emplace_back(this);
    if (useAutoRandomSeed) run_.rng = (uint64_t{Random::NextBits()} << 32) | Random::NextBits();
    else run_.rng = 0x853c49e6748fea9bULL ^ (uint64_t{static_cast<uint32_t>(randomSeed)} * 0x9E3779B97F4A7C15ULL);
    run_.seeded = true;
}

namespace {
LiveList<ParticleSystem>& LiveSystems() { return RenderLists::Get().particles; }
}  // namespace

ParticleSystem::~ParticleSystem() {
    if (liveSlot.index >= 0) LiveSystems().Remove(liveSlot, &ParticleSystem::liveSlot);  // a listed one goes before the lists do
}
const std::vector<ParticleSystem*>& ParticleSystem::Live() { return LiveSystems().items(); }

void ParticleSystem::OnEnable() {
    LiveSystems().Add(this, liveSlot);
    if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    if (liveSlot.index >= 0) LiveSystems().Remove(liveSlot, &ParticleSystem::liveSlot);
    // A hidden effect shows nothing, and starts afresh when shown again.
    run_.emitting = false;
    run_.particles.clear();
}

void ParticleSystem::LateUpdate() { Simulate(Time::deltaTime()); }

// ---------------------------------------------------------------------------------------------
// Simulation
// ---------------------------------------------------------------------------------------------

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f) return;  // paused game, paused effects

    // Live particles first, so the ones born this step appear right at the emitter.
    Vector3 gravity{};
    if (gravityModifier != 0.0f && gameObject() && gameObject()->scene()) {
        gravity = gameObject()->scene()->settings.gravity * gravityModifier;
        // Local particles keep their velocity in the emitter's space, so the world's gravity has
        // to be turned into that space before it is added.
        if (simulationSpace == ParticleSimulationSpace::Local) gravity = transform()->InverseTransformDirection(gravity);
    }
    auto& ps = run_.particles;
    for (size_t i = 0; i < ps.size();) {
        Particle& p = ps[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, which avoids shifting the rest but changes their
            // order. The index stays put because the particle moved here has not had its step yet.
            p = ps.back();
            ps.pop_back();
            continue;
        }
        // Velocity changes before position, so gravity already counts in the first step: from
        // rest, -10 over 0.1 s gives a speed of -1 and a move of -0.1.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }

    // The emission clock, loop by loop (a long step may cross the end of a short loop).
    const float loop = std::max(duration, 0.01f);
    // With a loop of 1 s, the clock at 0.9 and a step of 0.25, the first pass covers 0.9 to 1.0
    // and the second 0 to 0.15. The lower bound on the loop length keeps a zero duration from
    // stalling this.
    float t = run_.clock, left = dt;
    while (run_.emitting && left > 0.0f) {
        float span = std::min(left, loop - t);
        EmitOver(t, t + span);
        t += span;
        left -= span;
        // The tolerance takes a clock that rounding left just short of the end as having reached
        // it.
        if (t >= loop - 1e-6f) {
            if (looping) t = 0.0f;
            else run_.emitting = false;  // a one-shot effect: its particles live out their time
        }
    }
    run_.clock = std::min(t, loop);
}

// ---------------------------------------------------------------------------------------------
// Emission
// ---------------------------------------------------------------------------------------------

void ParticleSystem::EmitOver(float from, float to) {
    for (const ParticleBurst& b : bursts)
        for (int c = 0; c < std::max(b.cycles, 1); ++c) {
            float at = b.time + static_cast<float>(c) * b.interval;
            // The start counts and the end does not, so a burst on the border of two steps fires
            // once. Time 0.5 with 3 cycles at 0.25 fires at 0.5, 0.75 and 1.0, given a loop longer
            // than 1 s.
            if (at >= from && at < to) Emit(b.count);
        }
    if (rateOverTime > 0.0f) {
        // At 10 per second and steps of 0.04 s the carry goes 0.4, 0.8, 1.2: the third step emits
        // one particle and keeps 0.2. Particles that Emit turns away at the maximum are not owed
        // later.
        run_.rateCarry += rateOverTime * (to - from);
        int n = static_cast<int>(run_.rateCarry);
        run_.rateCarry -= static_cast<float>(n);
        Emit(n);
    }
}

uint32_t ParticleSystem::NextRandom() {
    // PCG32: small, fast and the same on every machine.
    uint64_t old = run_.rng;
    // The state moves on here, while the result below is mixed from the old state, whose top five
    // bits choose the rotation.
    run_.rng = old * 6364136223846793005ULL + 1442695040888963407ULL;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // The mask matters when rot is 0: a shift by 32 is undefined for a 32-bit value, and the mask
    // makes it 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

void ParticleSystem::Emit(int count) {
    Seed();
    // With a maximum of 1000 and 990 alive, a request for 25 yields 10. A maximum lowered below
    // the live count gives a negative number and emits nothing.
    count = std::min(count, maxParticles - particleCount());
    if (count <= 0) return;
    const bool world = simulationSpace == ParticleSimulationSpace::World && transform();
    // Sideways speed per unit forward at the rim of the disc. At 45 degrees it is 1, so a particle
    // at the rim flies along (1, 0, 1) and one at the centre straight ahead. The clamp stops short
    // of 90 degrees, where the tangent has no bound.
    const float spread = std::tan(Mathf::Clamp(shapeAngle, 0.0f, 89.0f) * Mathf::Deg2Rad);
    for (int i = 0; i < count; ++i) {
        Vector3 at, dir;
        if (shape == ParticleShape::Cone) {
            float ux, uy;  // a point in the unit disc, evenly spread
            do {
                ux = RandomValue() * 2.0f - 1.0f;
                uy = RandomValue() * 2.0f - 1.0f;
            } while (ux * ux + uy * uy > 1.0f);
            at = Vector3{ux, uy, 0} * shapeRadius;
            dir = Vector3{ux * spread, uy * spread, 1.0f}.normalized();
        } else {
            // Points outside the unit ball are drawn again to keep directions even, and so are
            // those too near the centre to normalise reliably. The length is used for the position
            // before it is dropped from the direction.
            do {
                dir = Vector3{RandomValue() * 2 - 1, RandomValue() * 2 - 1, RandomValue() * 2 - 1};
            } while (dir.sqrMagnitude() > 1.0f || dir.sqrMagnitude() < 1e-6f);
            at = dir * shapeRadius;
            dir = dir.normalized();
        }
        // The order of the draws from here on is part of a fixed seed's look: adding or moving one
        // changes every later particle. RandomIn draws even for equal bounds, so turning a
        // constant into a range leaves the other values alone.
        Particle p;
        p.lifetime = std::max(RandomIn(startLifetime), 0.0f);
        p.velocity = dir * RandomIn(startSpeed);
        p.startSize = RandomIn(startSize);
        p.startColor = Color::Lerp(startColor.min, startColor.max, RandomValue());
        p.position = at;
        // Placed in the world once, at birth, so particles already out do not follow the emitter
        // when it moves.
        if (world) {
            p.position = transform()->TransformPoint(at);
            p.velocity = transform()->TransformDirection(p.velocity);
        }
        run_.particles.push_back(p);
    }
}

// ---------------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------------

void ParticleSystem::GetQuads(std::vector<ParticleQuad>& out) const {
    const bool local = simulationSpace == ParticleSimulationSpace::Local && transform();
    const Matrix4 toWorld = local ? transform()->localToWorldMatrix() : Matrix4{};
    const float* m = toWorld.m;
    // Kept as a difference from 1, so the factor runs from 1 at birth to the end value: with an
    // end of 0, a quarter of the way through life gives 0.75.
    const float sizeChange = sizeOverLifetimeEnd - 1.0f;
    const Color tintChange{colorOverLifetimeEnd.r - 1.0f, colorOverLifetimeEnd.g - 1.0f, colorOverLifetimeEnd.b - 1.0f,
                           colorOverLifetimeEnd.a - 1.0f};
    out.reserve(out.size() + run_.particles.size());
    for (const Particle& p : run_.particles) {
        // A lifetime of zero counts as fully aged, which avoids dividing by it.
        const float f = p.lifetime > 0.0f ? std::min(p.age / p.lifetime, 1.0f) : 1.0f;
        const Vector3 v = p.position;
        // The matrix is stored column by column, with the translation in elements 12 to 14.
        const Vector3 at = local ? Vector3{m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12],
                                           m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                                           m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]}
                                 : v;
        // Size is not scaled by the object's transform, even for local particles.
        out.push_back({at, p.startSize * (1.0f + sizeChange * f),
                       Color{p.startColor.r * (1.0f + tintChange.r * f), p.startColor.g * (1.0f + tintChange.g * f),
                             p.startColor.b * (1.0f + tintChange.b * f), p.startColor.a * (1.0f + tintChange.a * f)}});
    }
}
