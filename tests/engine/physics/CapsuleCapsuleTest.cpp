// Log against log: the closed-form contact on a table of poses against the geometry worked out by
// hand and against Bullet's own convex test, and through a collision world, a manifold only while
// the two logs touch.
#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <cmath>

#include "engine/physics/CapsuleCapsuleCollision.h"

namespace {

constexpr btScalar kRadius = 0.15f, kHalfHeight = 0.35f;  // the log: 1 m long
constexpr btScalar kThreshold = 0.02f;

btTransform Yawed(btVector3 p, btScalar yawDeg) { return btTransform(btQuaternion(btVector3(0, 1, 0), yawDeg * SIMD_RADS_PER_DEG), p); }

// Bullet's answer for the same two logs: the signed distance between the surfaces and the normal
// on the second.
btPointCollector Gjk(const btTransform& a, const btTransform& b) {
    btCapsuleShapeX capsuleA(kRadius, 2 * kHalfHeight), capsuleB(kRadius, 2 * kHalfHeight);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(&capsuleA, &capsuleB, &simplex, &epa);
    btGjkPairDetector::ClosestPointInput in;
    in.m_transformA = a;
    in.m_transformB = b;
    in.m_maximumDistanceSquared = BT_LARGE_FLOAT;
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    return out;
}

struct Case {
    const char* name;
    btTransform a, b;
    bool touching;
    btScalar depth;      // expected distance between the surfaces
    btVector3 normal;    // expected, on B towards A; zero: any direction across A
};

}  // namespace

TEST(CapsuleCapsule, ContactOnATableOfPoses) {
    const btTransform at0 = btTransform::getIdentity();
    const Case cases[] = {
        {"crossing, 1 cm above", Yawed({0, 0.31f, 0}, 90), at0, true, 0.01f, {0, 1, 0}},
        {"crossing, sunk 3 cm", Yawed({0.1f, 0.27f, 0.05f}, 90), at0, true, -0.03f, {0, 1, 0}},
        {"side by side, 5 mm into each other", btTransform(btQuaternion::getIdentity(), {0.2f, 0, 0.295f}), at0, true, -0.005f,
         {0, 0, 1}},
        {"side by side, 5 cm apart", btTransform(btQuaternion::getIdentity(), {0, 0, 0.35f}), at0, false, 0, {0, 0, 0}},
        {"end to end, 1 cm apart", btTransform(btQuaternion::getIdentity(), {1.01f, 0, 0}), at0, true, 0.01f, {1, 0, 0}},
        {"end against the middle of the other", Yawed({0.1f, 0, 0.3f - 0.004f + kHalfHeight}, 90), at0, true, -0.004f, {0, 0, 1}},
        {"beyond the far end, skewed", Yawed({1.2f, 0.1f, 0.6f}, 30), at0, false, 0, {0, 0, 0}},
        {"axes crossing through each other", Yawed({0, 0, 0}, 90), at0, true, -0.3f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapsuleCapsulePoint p;
        const bool touching = CapsuleCapsuleContact(c.a, 0, kHalfHeight, kRadius, c.b, 0, kHalfHeight, kRadius, kThreshold, p);
        ASSERT_EQ(touching, c.touching);
        const btPointCollector bullet = Gjk(c.a, c.b);
        ASSERT_TRUE(bullet.m_hasResult);
        if (!touching) {
            EXPECT_GT(bullet.m_distance, kThreshold) << "Bullet's test keeps them apart too";
            continue;
        }
        EXPECT_NEAR(p.depth, c.depth, 1e-5f);
        // Bullet's EPA, for overlaps deeper than a few centimetres, is the less exact of the two.
        EXPECT_NEAR(p.depth, bullet.m_distance, std::fabs(c.depth) > 0.05f ? 5e-3f : 1e-3f) << "Bullet's own depth";
        if (!c.normal.isZero()) {
            EXPECT_GT(p.normalOnSecond.dot(bullet.m_normalOnBInWorld), 0.999f) << "Bullet's own normal";
        }
        EXPECT_NEAR(p.normalOnSecond.length(), 1.0f, 1e-5f);
        if (!c.normal.isZero()) {
            EXPECT_GT(p.normalOnSecond.dot(c.normal), 0.9999f);
        } else {
            EXPECT_NEAR(p.normalOnSecond.dot(c.a.getBasis().getColumn(0)), 0.0f, 1e-5f) << "across A";
        }
        // The point is on B's surface, and a depth and a radius along the normal from it is A's
        // segment.
        const btVector3 onB = c.b.inverse() * p.pointOnSecond;
        const btScalar alongB = std::fmax(std::fabs(onB.x()) - kHalfHeight, 0.0f);
        EXPECT_NEAR(std::sqrt(alongB * alongB + onB.y() * onB.y() + onB.z() * onB.z()), kRadius, 1e-5f);
        const btVector3 onA = c.a.inverse() * (p.pointOnSecond + p.normalOnSecond * (p.depth + kRadius));
        EXPECT_LE(std::fabs(onA.x()), kHalfHeight + 1e-5f);
        EXPECT_NEAR(onA.y(), 0.0f, 1e-5f);
        EXPECT_NEAR(onA.z(), 0.0f, 1e-5f);
    }
}

// Two parallel logs laid diagonally: their bounding boxes overlap whether or not they touch, so
// Bullet pairs them throughout; the pair has a manifold only from the step they touch until the
// step they part.
TEST(CapsuleCapsule, ManifoldOnlyWhileTheLogsTouch) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    RegisterCapsuleCapsuleCollision(dispatcher);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    btCapsuleShapeX shape(kRadius, 2 * kHalfHeight);
    btCollisionObject a, b;
    a.setCollisionShape(&shape);
    b.setCollisionShape(&shape);
    a.setWorldTransform(Yawed({0, 0, 0}, 45));
    world.addCollisionObject(&a);
    world.addCollisionObject(&b);
    const btVector3 across = btVector3(1, 0, 1).normalized();  // at right angles to both axes
    struct Step {
        const char* name;
        btScalar axesApart;
        int points;
    };
    const Step steps[] = {{"10 cm apart", 0.4f, 0}, {"touching", 0.295f, 1}, {"still touching", 0.296f, 1}, {"apart again", 0.4f, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        b.setWorldTransform(Yawed(across * s.axesApart, 45));
        world.performDiscreteCollisionDetection();
        EXPECT_EQ(world.getPairCache()->getNumOverlappingPairs(), 1);
        ASSERT_EQ(dispatcher.getNumManifolds(), s.points ? 1 : 0);
        if (s.points) {
            EXPECT_EQ(dispatcher.getManifoldByIndexInternal(0)->getNumContacts(), s.points);
            EXPECT_NEAR(dispatcher.getManifoldByIndexInternal(0)->getContactPoint(0).getDistance(), s.axesApart - 2 * kRadius, 1e-5f);
        }
    }
    world.removeCollisionObject(&a);
    world.removeCollisionObject(&b);
}
