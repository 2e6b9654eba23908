// The closed-form capsule-box contacts against Bullet's general convex test (GJK, EPA inside) on a
// table of poses, the two orders of a pair through the dispatcher, and a log resting on the track.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/CapsuleBoxCollision.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace {

constexpr btScalar kRadius = 0.15f, kHalfHeight = 0.35f;  // the log: 1 m long
constexpr btScalar kThreshold = 0.02f;                    // Bullet's contact breaking threshold

btTransform PoseDeg(btVector3 p, btScalar yaw, btScalar pitch, btScalar roll) {
    btQuaternion q;
    q.setEulerZYX(roll * SIMD_RADS_PER_DEG, yaw * SIMD_RADS_PER_DEG, pitch * SIMD_RADS_PER_DEG);
    return btTransform(q, p);
}

// The capsule with one end at `end` and its axis running from there along `axis`.
btTransform EndAt(btVector3 end, btVector3 axis) {
    axis.normalize();
    return btTransform(shortestArcQuat(btVector3(1, 0, 0), axis), end + axis * kHalfHeight);
}

// The margin BoxCollider gives a box: Bullet's, thinner for thin boxes.
void AsBoxCollider(btBoxShape& box, const btVector3& half) {
    if (box.getMargin() > 0.5f * half.minAxis()) box.setMargin(0.5f * half.minAxis());
}

// Bullet's answer: the signed distance between the surfaces, the normal on the box and the point.
btPointCollector Gjk(const btTransform& capsulePose, const btTransform& boxPose, const btVector3& half) {
    btCapsuleShapeX capsule(kRadius, 2 * kHalfHeight);
    btBoxShape box(half);
    AsBoxCollider(box, half);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(&capsule, &box, &simplex, &epa);
    btGjkPairDetector::ClosestPointInput in;
    in.m_transformA = capsulePose;
    in.m_transformB = boxPose;
    in.m_maximumDistanceSquared = BT_LARGE_FLOAT;
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    return out;
}

struct Pose {
    const char* name;
    btTransform capsule, box;
    btVector3 half;
    btScalar depthTolerance;  // EPA, Bullet's test for deep overlaps, is the less exact
    bool touching;            // closer than the contact threshold
    bool flat = false;        // lying along a face: the contact at the middle
};

}  // namespace

TEST(CapsuleBox, AgreesWithBulletsConvexTestOnATableOfPoses) {
    const btVector3 floor(2, 0.5f, 2), rail(0.1f, 0.3f, 3), wall(3, 0.3f, 0.1f), plank(0.5f, 0.05f, 0.5f);
    const btTransform at0 = btTransform::getIdentity();
    const Pose poses[] = {
        {"lying flat, 1 cm above the floor", PoseDeg({0, 0.66f, 0}, 0, 0, 0), at0, floor, 1e-3f, true, true},
        {"lying flat, sunk 5 mm", PoseDeg({0.3f, 0.645f, -1}, 0, 0, 0), at0, floor, 1e-3f, true, true},
        {"flat and turned about y", PoseDeg({-0.5f, 0.648f, 0.4f}, 35, 0, 0), at0, floor, 1e-3f, true, true},
        {"rolled about its own axis", PoseDeg({0, 0.649f, 0}, 0, 70, 0), at0, floor, 1e-3f, true, true},
        {"one end down, tilted 20 degrees", PoseDeg({0, 0.5f + 0.15f + 0.35f * std::sin(0.349f) - 0.004f, 0}, 0, 0, 20), at0,
         floor, 1e-3f, true},
        {"standing on its end", PoseDeg({1, 0.5f + 0.5f - 0.01f, 1}, 0, 0, 90), at0, floor, 1e-3f, true},
        {"against the side of the box", PoseDeg({0, 0.2f, 2.0f + 0.15f - 0.003f}, 0, 0, 0), at0, floor, 1e-3f, true, true},
        {"across a thin rail", PoseDeg({0, 0.3f + 0.15f - 0.002f, 0.5f}, 0, 0, 0), at0, rail, 1e-3f, true, true},
        {"on a ramp of 15 degrees", PoseDeg({0, 0.5f / std::cos(0.2618f) + 0.149f, 0}, 0, 0, 0), PoseDeg({0, 0, 0}, 0, 15, 0),
         floor, 2e-3f, true},
        {"over an edge, diagonally", PoseDeg({2.05f, 0.62f, 0}, 0, 0, 45), at0, floor, 1e-3f, true},
        {"end near a corner", EndAt({2.08f, 0.58f, 2.08f}, {1, 1, 0.5f}), at0, floor, 1e-3f, true},
        {"lying along the edge of a thin wall", PoseDeg({0, 0.3f + 0.15f - 0.002f, 0.1f}, 0, 0, 0), at0, wall, 1e-3f, true},
        {"on a thin plank", PoseDeg({0.1f, 0.05f + 0.15f, 0.1f}, 10, 0, 0), at0, plank, 2e-3f, true, true},
        {"apart by 5 cm", PoseDeg({0, 0.7f, 0}, 0, 0, 0), at0, floor, 1e-3f, false},
        {"well clear to the side", PoseDeg({5, 0.5f, 0}, 0, 0, 0), at0, floor, 1e-3f, false},
        {"sunk 12 cm, the segment still outside", PoseDeg({0, 0.53f, 0.5f}, 0, 0, 0), at0, floor, 2e-3f, true, true},
        {"segment inside the box, near the top", PoseDeg({0, 0.45f, 0}, 20, 0, 0), at0, floor, 5e-3f, true, true},
        {"segment inside, tilted", PoseDeg({0, 0.4f, 0.3f}, 0, 0, 10), at0, floor, 5e-3f, true},
    };
    for (const Pose& p : poses) {
        SCOPED_TRACE(p.name);
        const btPointCollector gjk = Gjk(p.capsule, p.box, p.half);
        ASSERT_TRUE(gjk.m_hasResult);
        CapsuleBoxPoint c;
        btBoxShape box(p.half);
        AsBoxCollider(box, p.half);
        const bool touching = CapsuleBoxContact(p.capsule, 0, kHalfHeight, kRadius, p.box, box.getHalfExtentsWithoutMargin(),
                                                box.getMargin(), kThreshold, c);
        ASSERT_EQ(touching, p.touching);
        if (!touching) {
            EXPECT_GT(gjk.m_distance, kThreshold);
            continue;
        }
        EXPECT_NEAR(c.depth, gjk.m_distance, p.depthTolerance);
        EXPECT_GT(c.normalOnBox.dot(gjk.m_normalOnBInWorld), 0.999f);
        EXPECT_NEAR(c.normalOnBox.length(), 1.0f, 1e-4f);
        // The point lies on the box's rounded surface, the margin out from the inner box, and a
        // radius plus the depth along the normal from there lies on the capsule's segment.
        const btVector3 onBox = p.box.inverse() * c.pointOnBox;
        const btVector3& inner = box.getHalfExtentsWithoutMargin();
        const btVector3 nearest(std::clamp(onBox.x(), -inner.x(), inner.x()), std::clamp(onBox.y(), -inner.y(), inner.y()),
                                std::clamp(onBox.z(), -inner.z(), inner.z()));
        EXPECT_NEAR((onBox - nearest).length(), box.getMargin(), 1e-4f);
        const btVector3 onSegment = p.capsule.inverse() * (c.pointOnBox + c.normalOnBox * (c.depth + kRadius));
        EXPECT_LE(std::fabs(onSegment.x()), kHalfHeight + 1e-4f);
        EXPECT_NEAR(onSegment.y(), 0.0f, 2e-4f);
        EXPECT_NEAR(onSegment.z(), 0.0f, 2e-4f);
        if (p.flat) {
            EXPECT_NEAR(onSegment.x(), 0.0f, 1e-4f) << "a log lying along a face is held at its middle";
        }
    }
}

// Through the dispatcher, the pair in either order fills a manifold that holds the capsule first
// and the box second, with the normal pointing from the box to the capsule.
TEST(CapsuleBox, DispatcherRunsItForEitherOrderOfThePair) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    RegisterCapsuleBoxCollision(dispatcher);
    btCapsuleShapeX capsule(kRadius, 2 * kHalfHeight);
    btBoxShape box(btVector3(2, 0.5f, 2));
    btCollisionObject capsuleObject, boxObject;
    capsuleObject.setCollisionShape(&capsule);
    capsuleObject.setWorldTransform(PoseDeg({0, 0.64f, 0}, 0, 0, 0));
    boxObject.setCollisionShape(&box);
    for (bool capsuleFirst : {true, false}) {
        SCOPED_TRACE(capsuleFirst ? "capsule first" : "box first");
        btCollisionObjectWrapper cw(nullptr, &capsule, &capsuleObject, capsuleObject.getWorldTransform(), -1, -1);
        btCollisionObjectWrapper bw(nullptr, &box, &boxObject, boxObject.getWorldTransform(), -1, -1);
        const btCollisionObjectWrapper* w0 = capsuleFirst ? &cw : &bw;
        const btCollisionObjectWrapper* w1 = capsuleFirst ? &bw : &cw;
        btCollisionAlgorithm* algorithm = dispatcher.findAlgorithm(w0, w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        ASSERT_NE(algorithm, nullptr);
        btManifoldResult result(w0, w1);
        btDispatcherInfo info;
        algorithm->processCollision(w0, w1, info, &result);
        btManifoldArray manifolds;
        algorithm->getAllContactManifolds(manifolds);
        ASSERT_EQ(manifolds.size(), 1);
        const btPersistentManifold* m = manifolds[0];
        EXPECT_EQ(m->getBody0(), &capsuleObject);
        ASSERT_EQ(m->getNumContacts(), 1);
        const btManifoldPoint& pt = m->getContactPoint(0);
        EXPECT_NEAR(pt.getDistance(), -0.01f, 1e-4f);
        EXPECT_NEAR(pt.m_normalWorldOnB.y(), 1.0f, 1e-5f);
        EXPECT_NEAR(pt.getPositionWorldOnB().y(), 0.5f, 1e-5f);
        EXPECT_NEAR(pt.getPositionWorldOnA().y(), 0.49f, 1e-4f);
        EXPECT_NEAR(pt.getPositionWorldOnA().x(), 0.0f, 1e-4f);
        algorithm->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(algorithm);
    }
}

using CapsuleBoxWorld = PhysicsTest;

// In the world: a log dropped on a tilted board rolls down it and along the floor below into a
// wall, where it comes to rest on the floor and against the wall, and falls asleep.
TEST_F(CapsuleBoxWorld, LogRollsDownABoardAndRestsAgainstAWall) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    Box("Wall", {0, 0.5f, 3.5f}, {10, 1, 1});  // its face at z = 3
    GameObject* board = Box("Board", {0, 0.6f, 0}, {3, 0.1f, 2});
    board->transform()->setRotation(Quaternion::Euler(12, 0, 0));  // falls away towards +z
    GameObject* log = Log("Log", {0, 1.2f, -0.2f});
    Seconds(5.0f);
    EXPECT_NEAR(log->transform()->position().z, 3.0f - 0.15f, 0.01f);
    EXPECT_NEAR(log->transform()->position().y, 0.15f, 0.01f);
    EXPECT_NEAR(log->transform()->position().x, 0.0f, 0.05f);
    EXPECT_LT(log->GetComponent<Rigidbody>()->velocity().magnitude(), 0.05f);
    Seconds(3.0f);
    EXPECT_TRUE(log->GetComponent<Rigidbody>()->IsSleeping());
}
