// Particle systems as the game's effects use them: played and stopped by game code, shown and
// hidden with their objects, simulated on scaled time, the same on every run with a fixed seed.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "tests/support/EngineTest.h"

namespace {
// Runs particle systems through the engine's frame loop and checks what they leave behind: the
// live count, the emitting, playing and stopped states, the particles' own values and the quads
// made for drawing. A test takes a system from Stream, changes its fields before Play, advances
// time with Step or Frames and then reads the result. The suite at the end is a plain TEST without
// the fixture, so it installs the engine's systems itself and resets the engine on both sides of
// its work.
class ParticleSystemTest : public EngineTest {
protected:
    // A plain stream: 50 a second, each living a second, not started by itself.
    ParticleSystem* Stream(const char* name = "Sparks", Transform* parent = nullptr) {
        auto* ps = GameObject::Create(name, parent)->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        // With a one-second lifetime this settles at about 50 live particles; before the first
        // second is over the count is simply the time times 50.
        ps->rateOverTime = 50;
        ps->startLifetime = 1.0f;
        ps->startSpeed = 2.0f;
        return ps;
    }
};

TEST_F(ParticleSystemTest, StoppedSystemEmitsNoMoreAndItsParticlesDieOut) {
    ParticleSystem* ps = Stream();
    ps->Play();
    Step(0.5);
    const int live = ps->particleCount();
    // Half a second at 50 a second gives 25; the tolerance of one covers where the frame
    // boundaries fall.
    EXPECT_NEAR(live, 25, 1);
    ps->Stop();
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "its particles are still on screen";
    int before = live;
    // The oldest particles are half a second old at Stop and the youngest have nearly a whole
    // second left. The forty frames must end before those youngest die, and the half second after
    // the loop must outlast them.
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        EXPECT_LE(ps->particleCount(), before);
        before = ps->particleCount();
    }
    EXPECT_GT(ps->particleCount(), 0) << "particles live out their lifetime";
    Step(0.5);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleSystemTest, StopWithClearAndClearRemoveParticlesAtOnce) {
    ParticleSystem* ps = Stream();
    ps->Play();
    Step(0.5);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isEmitting()) << "Clear leaves emission running";
    Step(0.2);
    // Unlike the plain Stop in the test above, this form drops the live particles as well, so the
    // system counts as stopped at once instead of waiting for lifetimes to run out.
    ps->Stop(true, true);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleSystemTest, OneShotBurstEndsWithItsDurationAndPlayFiresItAgain) {
    ParticleSystem* ps = Stream();
    ps->rateOverTime = 0;
    ps->looping = false;
    ps->duration = 1.0f;
    // The first burst dies at 0.5 and the second at 0.25 + 0.5 = 0.75, both before the duration
    // ends at 1.0. The count can thus reach zero while the system still has time to run.
    ps->startLifetime = 0.5f;
    ps->bursts = {{0.0f, 20}, {0.25f, 5}};
    ps->Play();
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 20);
    // Just past 0.3 the second burst has fired and the first is not yet 0.5 old, so both are alive
    // together: 20 + 5.
    Step(0.3);
    EXPECT_EQ(ps->particleCount(), 25);
    Step(0.5);
    EXPECT_EQ(ps->particleCount(), 0);
    Step(1.0);
    EXPECT_FALSE(ps->isEmitting()) << "a one-shot stops by itself";
    EXPECT_TRUE(ps->isStopped());

    // Playing a finished system starts its time from zero again, so the burst at 0 fires afresh,
    // while the one at 0.25 is still to come.
    ps->Play();
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 20);
}

TEST_F(ParticleSystemTest, LoopingBurstRepeatsEveryLoopAndTheCapHolds) {
    ParticleSystem* ps = Stream();
    ps->rateOverTime = 0;
    ps->duration = 0.5f;
    // Far longer than the 2.2 seconds simulated, so nothing dies and the count is a tally of what
    // was emitted.
    ps->startLifetime = 10.0f;
    ps->bursts = {{0.0f, 10, 2, 0.1f}};  // two bursts of ten at 0 and 0.1 in every loop
    ps->Play();
    Step(1.2);  // loops starting at 0, 0.5 and 1.0
    // Three loops of two bursts of ten; the last burst comes at 1.0 + 0.1, just inside the 1.2
    // seconds.
    EXPECT_EQ(ps->particleCount(), 60);
    ps->maxParticles = 65;
    Step(1.0);
    // The burst at 1.5 would bring 60 to 70. It is cut to the five that fit, not dropped whole.
    EXPECT_EQ(ps->particleCount(), 65);
}

TEST_F(ParticleSystemTest, NothingMovesAtTimeScaleZero) {
    ParticleSystem* ps = Stream();
    ps->Play();
    Step(0.3);
    std::vector<ParticleQuad> before, after;
    ps->GetQuads(before);
    Time::setTimeScale(0);
    Step(1.0);
    ps->GetQuads(after);
    // A running second would have emitted more particles and changed the size; stopping here also
    // keeps the loop's index valid for both lists.
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i].position, after[i].position);
}

TEST_F(ParticleSystemTest, GravityPullsAndTheSimulationSpaceDecidesWhetherParticlesFollowTheEmitter) {
    for (auto space : {ParticleSimulationSpace::World, ParticleSimulationSpace::Local}) {
        SCOPED_TRACE(space == ParticleSimulationSpace::World ? "world" : "local");
        ParticleSystem* ps = Stream();
        ps->simulationSpace = space;
        ps->rateOverTime = 0;
        ps->startSpeed = 0.0f;
        ps->shapeRadius = 0.0f;
        ps->gravityModifier = 1.0f;
        ps->bursts = {{0.0f, 1}};
        ps->Play();
        // One frame lets the burst emit its particle, so that the half second after it is all
        // falling time.
        Frames(1);
        Step(0.5);
        ASSERT_EQ(ps->particleCount(), 1);
        EXPECT_NEAR(ps->particles()[0].velocity.y, -9.81f * 0.5f, 0.05f);
        std::vector<ParticleQuad> q;
        ps->GetQuads(q);
        // From rest, half a second of fall covers 0.5 * 9.81 * 0.25, about 1.23 units. The wide
        // bounds leave room for the error of stepping frame by frame.
        float fallen = -q[0].position.y;
        EXPECT_GT(fallen, 1.0f);
        EXPECT_LT(fallen, 1.5f);

        // No frame runs between this move and the next GetQuads, so a local particle's shift comes
        // from applying the emitter's transform when quads are made, not from simulation.
        ps->transform()->setPosition({5, 0, 0});
        q.clear();
        ps->GetQuads(q);
        EXPECT_NEAR(q[0].position.x, space == ParticleSimulationSpace::World ? 0.0f : 5.0f, 1e-4f);
        Destroy(ps->gameObject());
        Frames(1);
    }
}

TEST_F(ParticleSystemTest, StartValuesStayWithinTheirRanges) {
    ParticleSystem* ps = Stream();
    ps->rateOverTime = 0;
    ps->bursts = {{0.0f, 200}};
    // Kept above the burst of 200, so that the cap cannot cut it.
    ps->maxParticles = 500;
    ps->startSize = {0.2f, 0.4f};
    ps->startSpeed = {1.0f, 3.0f};
    // The two ends differ in green alone, so red and blue must come out exact whatever point
    // between them is drawn.
    ps->startColor.min = Color(1, 0, 0);
    ps->startColor.max = Color(1, 1, 0);
    ps->shapeAngle = 30.0f;
    ps->Play();
    Frames(1);
    ASSERT_EQ(ps->particleCount(), 200);
    // Velocity z over speed is the cosine of the angle to forward; inside a 30 degree cone it is
    // at least 0.866.
    float cosLimit = std::cos(30.0f * Mathf::Deg2Rad) - 1e-4f;
    for (const Particle& p : ps->particles()) {
        EXPECT_GE(p.startSize, 0.2f);
        EXPECT_LE(p.startSize, 0.4f);
        float speed = p.velocity.magnitude();
        EXPECT_GE(speed, 1.0f - 1e-4f);
        EXPECT_LE(speed, 3.0f + 1e-4f);
        EXPECT_GE(p.velocity.z / speed, cosLimit) << "inside the cone around forward";
        EXPECT_FLOAT_EQ(p.startColor.r, 1.0f);
        EXPECT_FLOAT_EQ(p.startColor.b, 0.0f);
    }
}

TEST_F(ParticleSystemTest, SameSeedSameParticles) {
    auto run = [this](uint64_t seed) {
        Engine::Get().ResetForTests();
        // Seeding follows the reset and comes before the system is made, so each run's draws start
        // from the same point.
        Random::InitState(seed);
        ParticleSystem* ps = Stream();
        ps->Play();
        Step(0.5);
        std::vector<ParticleQuad> q;
        ps->GetQuads(q);
        return q;
    };
    auto a = run(7), b = run(7), c = run(8);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
    ASSERT_FALSE(c.empty());
    EXPECT_NE(a[0].position, c[0].position);
}

TEST_F(ParticleSystemTest, ActivationPlaysAndDeactivationClearsAndPlayReachesChildren) {
    GameObject* confetti = GameObject::Create("Confetti");
    auto* own = confetti->AddComponent<ParticleSystem>();
    own->playOnAwake = false;
    ParticleSystem* child = Stream("Stars", confetti->transform());
    child->playOnAwake = true;
    // The flag was set after the component was added, so turning the object off and on is what
    // starts the child here.
    confetti->SetActive(false);
    confetti->SetActive(true);
    EXPECT_TRUE(child->isEmitting()) << "shown again, a play-on-awake effect starts";
    EXPECT_FALSE(own->isEmitting());
    Step(0.2);
    EXPECT_GT(child->particleCount(), 0);
    confetti->SetActive(false);
    EXPECT_EQ(child->particleCount(), 0);
    EXPECT_FALSE(child->isEmitting());

    confetti->SetActive(true);
    // Reactivation has started the child by itself; it must be stopped first, or its emitting
    // would prove nothing about Play on the parent.
    child->Stop();
    own->Play();
    EXPECT_TRUE(own->isEmitting());
    EXPECT_TRUE(child->isEmitting());
    own->Stop();
    EXPECT_FALSE(child->isEmitting());
    own->Play(false);
    EXPECT_FALSE(child->isEmitting());
}

TEST_F(ParticleSystemTest, QuadsFadeAndShrinkOverALifetime) {
    ParticleSystem* ps = Stream();
    ps->rateOverTime = 0;
    ps->bursts = {{0.0f, 1}};
    ps->startSize = 2.0f;
    ps->sizeOverLifetimeEnd = 0.0f;
    ps->colorOverLifetimeEnd = Color(1, 1, 1, 0);
    ps->Play();
    // Just over half of the one-second life has passed, so size 2 shrinking to 0 is near 1 and
    // alpha is near 0.5.
    Frames(1);
    Step(0.5);
    std::vector<ParticleQuad> q;
    ps->GetQuads(q);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].size, 1.0f, 0.05f);
    EXPECT_NEAR(q[0].color.a, 0.5f, 0.05f);
}
}  // namespace

namespace {
// An effect with a seed of its own wakes without a draw from the shared generator (so adding one
// to a scene leaves every other draw where it was) and looks the same every time; Emit bursts
// where the emitter stands, playing or not.
TEST(ParticleSystemSeed, AnOwnSeedLeavesTheSharedStreamAloneAndRepeatsItself) {
    InstallEngineSystems();  // the render lists keep the live particle systems
    Engine::Get().ResetForTests();
    auto make = [](float x) {
        // The batch stays open until the lambda returns, so the seed fields are set before it
        // closes.
        Engine::AwakeBatch batch;
        auto* ps = GameObject::Create("Puff")->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->simulationSpace = ParticleSimulationSpace::World;
        ps->shape = ParticleShape::Sphere;
        ps->useAutoRandomSeed = false;
        ps->randomSeed = 5;
        ps->transform()->setPosition({x, 0, 0});
        return ps;
    };
    Random::InitState(3);
    ParticleSystem* a = make(10);
    ParticleSystem* b = make(-10);
    // Had either system drawn from the shared generator, this value would not be the first one
    // after seeding with 3, which the reseed below reads again.
    const uint32_t next = Random::NextBits();
    Random::InitState(3);
    EXPECT_EQ(next, Random::NextBits());
    a->Emit(4);
    b->Emit(4);
    ASSERT_EQ(a->particleCount(), 4);
    EXPECT_FALSE(a->isEmitting()) << "an emit does not start the system";
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(a->particles()[i].position.x, 10.0f, 1.01f);
        EXPECT_TRUE(a->particles()[i].velocity == b->particles()[i].velocity) << "one seed, one look";
    }
    Engine::Get().ResetForTests();
}
}  // namespace
