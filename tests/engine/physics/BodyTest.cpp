// Bodies on real Bullet: falling and resting, impulses and forces, kinematic bodies, removal,
// scale, compound shapes, gravity and sleeping.
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

using Body = PhysicsTest;

// Runs bodies in a real physics world and checks positions, velocities and ray hits against values
// worked out by hand. The tests build floors, logs and other objects through fixture helpers,
// advance by steps or seconds, then read results from the transform or the body. Changes flow both
// ways: simulation moves the transform, and moving or scaling the transform must reach the
// simulation. Several tests act before the first step or between steps, since components may be
// changed, removed or copied at those moments.
TEST_F(Body, CapsuleFallsOntoBoxAndRests) {
    Box("Floor", {0, 0, 0}, {10, 1, 10});  // top at y = 0.5
    GameObject* log = Log("Log", {0, 3, 0}, 0.25f, 1.0f);
    // The log has 2.25 m to fall, which takes about 0.68 s, so at 0.3 s it is still in the air.
    Seconds(0.3f);
    EXPECT_LT(Y(log), 3.0f) << "the pose is written back to the transform";
    Seconds(3.0f);
    EXPECT_NEAR(Y(log), 0.75f, 0.02f);  // lying on its side: the floor's top plus the radius
    EXPECT_NEAR(X(log), 0.0f, 0.05f);
    EXPECT_LT(log->GetComponent<Rigidbody>()->velocity().magnitude(), 0.05f);
    Seconds(3.0f);
    EXPECT_TRUE(log->GetComponent<Rigidbody>()->IsSleeping());
}

// The meaning of push depends on the mode: a force, an acceleration, an impulse or a change of
// velocity. Only the first and third are divided by mass, and only the first two are multiplied by
// the step length.
struct ForceCase {
    const char* name;
    ForceMode mode;
    float mass;
    Vector3 push;
    Vector3 velocityAfterOneStep;
};

TEST_F(Body, ForceModesChangeVelocityAsTheirUnitsSay) {
    const ForceCase cases[] = {
        {"impulse J on m gives J/m", ForceMode::Impulse, 2.0f, {3, 0, 0}, {1.5f, 0, 0}},
        {"impulse on a heavy body", ForceMode::Impulse, 50.0f, {0, 10, -5}, {0, 0.2f, -0.1f}},
        {"velocity change ignores mass", ForceMode::VelocityChange, 7.0f, {0, 0, 2}, {0, 0, 2}},
        {"force acts over one step", ForceMode::Force, 2.0f, {100, 0, 0}, {100.0f / 2.0f * kStep, 0, 0}},
        {"acceleration ignores mass", ForceMode::Acceleration, 9.0f, {0, 50, 0}, {0, 50.0f * kStep, 0}},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting gives every case a new world, so no velocity carries over; the step length is
        // set again because the expected values are built from it.
        Engine::Get().ResetForTests();
        Time::setFixedDeltaTime(kStep);
        auto* rb = Floating(Log("Log", {0, 0, 0}))->GetComponent<Rigidbody>();
        rb->setMass(c.mass);
        rb->setAngularDrag(0);
        rb->AddForce(c.push, c.mode);
        Steps(1);
        Vector3 v = rb->velocity();
        EXPECT_NEAR(v.x, c.velocityAfterOneStep.x, 1e-4f);
        EXPECT_NEAR(v.y, c.velocityAfterOneStep.y, 1e-4f);
        EXPECT_NEAR(v.z, c.velocityAfterOneStep.z, 1e-4f);
        Steps(1);  // a force lasts one step; a second step keeps the velocity
        EXPECT_NEAR((rb->velocity() - v).magnitude(), 0.0f, 1e-4f);
    }
}

TEST_F(Body, ImpulseBeforeTheFirstStepIsKept) {
    // The launcher shoots a log in the frame it is made, before the body has met the world.
    GameObject* log = Floating(Log("Log", {0, 0, 0}));
    log->GetComponent<Rigidbody>()->AddForce({0, 0, 4}, ForceMode::Impulse);
    // Read before any step has run: the impulse must show in the velocity at once, 4 on a mass of
    // 1 giving 4 m/s.
    EXPECT_NEAR(log->GetComponent<Rigidbody>()->velocity().z, 4.0f, 1e-5f);
    Seconds(1.0f);
    EXPECT_NEAR(log->transform()->position().z, 4.0f, 0.05f);
}

TEST_F(Body, DragSlowsAsDragTimesStepPerStep) {
    auto* rb = Floating(Log("Log", {0, 0, 0}))->GetComponent<Rigidbody>();
    rb->setDrag(5.0f);
    rb->setVelocity({10, 0, 0});
    Steps(10);
    // Each step multiplies the velocity by 1 - drag * step. With a step of 0.02 s that factor
    // would be 0.9, leaving about 3.49 of the 10 after ten steps.
    EXPECT_NEAR(rb->velocity().x, 10.0f * std::pow(1.0f - 5.0f * kStep, 10.0f), 0.01f);
}

TEST_F(Body, KinematicBodyIgnoresForcesAndFollowsItsTransform) {
    GameObject* paddle = Box("Paddle", {0, 0.5f, 0}, {0.2f, 1, 2});
    auto* rb = paddle->AddComponent<Rigidbody>();
    rb->setIsKinematic(true);
    Box("Floor", {0, 0, 0}, {20, 0.1f, 20});
    // The floor's top is at 0.05 and the crate's half height is 0.25, so it starts exactly at rest
    // height, clear of the paddle.
    GameObject* crate = Box("Crate", {1.0f, 0.3f, 0}, {0.5f, 0.5f, 0.5f});
    crate->AddComponent<Rigidbody>();
    Seconds(0.5f);

    rb->AddForce({0, 1000, 0}, ForceMode::Impulse);
    rb->AddForce({1000, 0, 0});
    rb->setVelocity({5, 5, 5});
    Seconds(0.5f);
    // Compared exactly, since not even a rounding-sized drift is allowed for a kinematic body.
    EXPECT_EQ(paddle->transform()->position(), Vector3(0, 0.5f, 0)) << "gravity and forces move it not";

    // Swept through the crate by its transform, it pushes the crate along.
    for (int i = 1; i <= 50; ++i) {
        // Moves 4 cm per step, reaching x = 2 after 50 steps, so the crate is pushed and not
        // jumped over.
        paddle->transform()->setPosition({i * 0.04f, 0.5f, 0});
        Steps(1);
    }
    EXPECT_EQ(paddle->transform()->position(), Vector3(2.0f, 0.5f, 0));
    // The paddle's front face ends at 2.0 + 0.1, and the crate's centre has to be beyond it.
    EXPECT_GT(X(crate), 2.1f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({2.0f, 3, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider->gameObject(), paddle) << "the world has the paddle where its transform is; hit "
                                                  << hit.collider->gameObject()->name << " at " << hit.point.x << ","
                                                  << hit.point.y << " crate " << X(crate) << "," << Y(crate);
}

TEST_F(Body, MovingTheTransformOfABodyTeleportsIt) {
    GameObject* log = Floating(Log("Log", {0, 0, 0}));
    auto* rb = log->GetComponent<Rigidbody>();
    rb->setVelocity({1, 0, 0});
    Steps(5);
    log->transform()->setPosition({10, 2, 0});
    Steps(1);
    // The distance covered in the five earlier steps is discarded: one step at 1 m/s from x = 10
    // gives 10 plus one step length.
    EXPECT_NEAR(X(log), 10.0f + kStep, 1e-4f) << "moved from the new place, velocity kept";
    EXPECT_NEAR(Y(log), 2.0f, 1e-5f);
}

TEST_F(Body, DestroyImmediateLeavesAPlainTransformAndStaticCollider) {
    Box("Floor", {0, 0, 0}, {10, 1, 10});
    GameObject* log = Log("Log", {0, 2, 0}, 0.25f);
    Seconds(2.0f);
    const Vector3 rested = log->transform()->position();
    DestroyImmediate(log->GetComponent<Rigidbody>());
    EXPECT_EQ(log->GetComponent<Rigidbody>(), nullptr);
    Seconds(1.0f);
    EXPECT_EQ(log->transform()->position(), rested) << "the object stays where its body was";
    // The floor and the log's collider are still there, so colliders without a rigidbody do not
    // count as bodies.
    EXPECT_EQ(world().bodyCount(), 0u);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(rested + Vector3(0, 2, 0), Vector3::down(), hit));
    EXPECT_EQ(hit.collider, log->GetComponent<CapsuleCollider>()) << "its collider is scenery now";
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.point.y, rested.y + 0.25f, 3e-3f);
}

TEST_F(Body, StackRemovalOfBodyAndColliderAtOnce) {
    // A stack freezes a caught log by removing its body and collider in one go.
    GameObject* log = Log("Log", {0, 2, 0});
    // Lets the body and collider enter the world first, so that the removal has something to take
    // out.
    Steps(3);
    DestroyImmediate(log->GetComponent<Rigidbody>());
    DestroyImmediate(log->GetComponent<CapsuleCollider>());
    const Vector3 at = log->transform()->position();
    Seconds(1.0f);
    EXPECT_EQ(log->transform()->position(), at);
    // The ray starts 2 m above the log's place and ends 2 m below it, so a leftover shape would be
    // hit.
    EXPECT_FALSE(Physics::Raycast(at + Vector3(0, 2, 0), Vector3::down(), 4.0f));
}

TEST_F(Body, ScaleOfTheTransformAppliesToShapes) {
    GameObject* floor = Box("Floor", {0, 0, 0}, {1, 1, 1});
    // The unit box has a half height of 0.5, which the scale of 2 doubles.
    floor->transform()->setLocalScale({10, 2, 10});  // top at y = 1
    GameObject* log = Log("Log", {0, 3, 0}, 0.25f);
    log->transform()->setLocalScale({1, 2, 2});  // radius 0.5 across the axis
    Seconds(3.0f);
    // Floor top 1 plus scaled radius 0.25 * 2 gives 1.5; without scaling the log would rest at
    // 0.75.
    EXPECT_NEAR(Y(log), 1.5f, 0.03f);
}

TEST_F(Body, ScalingAStaticColliderReshapesIt) {
    GameObject* wall = Box("Wall", {0, 0, 0}, {1, 1, 1});
    // The collider is in the world at full size before it is scaled, so the later ray tests a
    // change to an existing shape.
    Steps(1);
    EXPECT_TRUE(Physics::Raycast({0, 3, 0}, Vector3::down(), 5.0f));
    wall->transform()->setLocalScale({0.1f, 0.1f, 0.1f});
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 3, 0}, Vector3::down(), hit, 5.0f));
    EXPECT_NEAR(hit.point.y, 0.05f, 3e-3f);  // Bullet's ray test is good to a few millimetres
}

TEST_F(Body, CollidersOnChildrenMoveWithTheBody) {
    Box("Floor", {0, 0, 0}, {10, 1, 10});
    GameObject* cart = GameObject::Create("Cart");
    cart->transform()->setPosition({0, 3, 0});
    cart->AddComponent<Rigidbody>();
    // Two feet below the cart's origin, one to each side: the cart rests on them.
    Box("FootL", {-1, 2.5f, 0}, {0.4f, 1, 0.4f}, cart->transform());
    Box("FootR", {1, 2.5f, 0}, {0.4f, 1, 0.4f}, cart->transform());
    // Sets the feet again in world space, putting them at y = 2.5 regardless of how the helper
    // treats a parent.
    cart->transform()->GetChild(0)->setPosition({-1, 2.5f, 0});
    cart->transform()->GetChild(1)->setPosition({1, 2.5f, 0});
    Seconds(3.0f);
    // A foot's bottom is at 2.5 - 0.5 = 2, one below the origin at 3. On the floor's top at 0.5,
    // the cart's origin settles at 1.5 and the feet's centres at 1.
    EXPECT_NEAR(Y(cart), 0.5f + 1.0f, 0.03f);  // feet reach 1 below the origin
    auto feet = cart->GetComponentsInChildren<BoxCollider>();
    ASSERT_EQ(feet.size(), 2u);
    // The feet have no body of their own; the lookup has to find the one on their parent.
    EXPECT_EQ(feet[0]->attachedRigidbody(), cart->GetComponent<Rigidbody>());
    EXPECT_NEAR(feet[1]->transform()->position().y, 1.0f, 0.03f);
}

TEST_F(Body, SceneGravityAndUseGravity) {
    scene().settings.gravity = {0, -2, 0};
    auto* falling = Log("Falling", {0, 0, 0})->GetComponent<Rigidbody>();
    auto* floating = Log("Floating", {5, 0, 0})->GetComponent<Rigidbody>();
    floating->setUseGravity(false);
    Seconds(1.0f);
    EXPECT_NEAR(falling->velocity().y, -2.0f, 0.01f);
    EXPECT_NEAR(floating->velocity().y, 0.0f, 1e-6f);
    floating->setUseGravity(true);
    Seconds(0.5f);
    // Gravity starts to act when switched on, not retroactively: half a second at -2 gives -1.
    EXPECT_NEAR(floating->velocity().y, -1.0f, 0.01f);
}

TEST_F(Body, ConstraintsFreezeAxes) {
    auto* rb = Log("Log", {0, 0, 0})->GetComponent<Rigidbody>();
    // Leaves x and z movement free. Gravity would otherwise drop the log by nearly 5 m in the
    // second below, and the spin would turn it.
    rb->setConstraints(kFreezePositionY | kFreezeRotation);
    rb->setVelocity({1, 0, 0});
    rb->setAngularVelocity({0, 0, 3});
    Seconds(1.0f);
    EXPECT_NEAR(Y(rb->gameObject()), 0.0f, 1e-6f);
    EXPECT_NEAR(X(rb->gameObject()), 1.0f, 0.01f);
    EXPECT_EQ(rb->transform()->rotation(), Quaternion::identity());
}

TEST_F(Body, RestingLogSleepsUnderExtraWeightAndWakesOnImpulse) {
    Box("Floor", {0, 0, 0}, {10, 1, 10});
    GameObject* log = Log("Log", {0, 1, 0});
    auto* rb = log->GetComponent<Rigidbody>();
    for (int i = 0; i < 250; ++i) {
        // A steady force must not keep resetting the sleep timer, or a resting log that is pushed
        // down every step would never sleep.
        rb->AddForce({0, -3, 0});  // the log's extra weight, every frame
        Steps(1);
    }
    EXPECT_TRUE(rb->IsSleeping());
    rb->AddForce({0, 2, 0}, ForceMode::Impulse);
    EXPECT_FALSE(rb->IsSleeping());
    Steps(5);
    // The log rests at 0.5 + 0.15 = 0.65, so passing 0.66 means that the impulse really lifted it.
    EXPECT_GT(Y(log), 0.66f);
}

// Logs meet logs without rolling friction (only the floor has it): three of them, as the game's
// logs turning only about their length, still settle into a pile of two and one on top, at rest.
TEST_F(Body, ThreeLogsPileTwoAndOneAndComeToRest) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    // The lower two start just touching, 0.3 apart. Resting on both, the top one would sit
    // sqrt(0.3² - 0.15²) = 0.26 higher, at 0.41, so it starts 1 cm above contact.
    GameObject* logs[] = {Log("Left", {0, 0.15f, -0.15f}), Log("Right", {0, 0.15f, 0.15f}), Log("Top", {0.05f, 0.42f, 0})};
    // Rotation stays free about x, the axis along which the logs lie, so they can roll but not
    // swing round or tip.
    for (GameObject* g : logs)
        g->GetComponent<Rigidbody>()->setConstraints(kFreezeRotationY | kFreezeRotationZ);
    Seconds(4.0f);
    const float spread = logs[1]->transform()->position().z - logs[0]->transform()->position().z;
    EXPECT_GT(spread, 0.3f);
    EXPECT_LT(spread, 0.55f) << "the lower two hold the top one up instead of rolling apart";
    EXPECT_NEAR(Y(logs[0]), 0.15f, 0.01f);
    // The wider the lower two spread, the lower the top one sinks: at 0.44 apart it is still about
    // 0.2 above them, and at 0.6 it would drop between them.
    EXPECT_GT(Y(logs[2]), 0.15f + 0.2f);
    for (GameObject* g : logs) EXPECT_LT(g->GetComponent<Rigidbody>()->velocity().magnitude(), 0.05f) << g->name;
}

TEST_F(Body, KinematicSwitchesBothWays) {
    // The item takes a log: gravity off and kinematic; later it gives it back to physics.
    GameObject* log = Log("Log", {0, 5, 0});
    auto* rb = log->GetComponent<Rigidbody>();
    Seconds(0.5f);
    rb->setUseGravity(false);
    rb->setIsKinematic(true);
    Steps(1);
    // Taken after one step in kinematic mode, so the height compared below no longer includes the
    // fall.
    const float held = Y(log);
    Seconds(1.0f);
    EXPECT_EQ(Y(log), held);
    EXPECT_EQ(rb->velocity(), Vector3::zero());
    rb->setUseGravity(true);
    rb->setIsKinematic(false);
    Seconds(0.5f);
    // Had the speed of the first half second survived the kinematic phase, this would be near -9.8
    // and not -4.9.
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.5f, 0.1f) << "falls from rest";
}

TEST_F(Body, TemplatesNeverMakeBodiesAndTheirCopiesDo) {
    GameObject* stored = GameObject::Create("LogTemplate", Engine::Get().templateScene());
    stored->AddComponent<Rigidbody>();
    stored->AddComponent<CapsuleCollider>()->setDirection(0);
    // Looks the world up without creating it: adding a body and a collider to a stored template
    // must not bring one into being.
    EXPECT_EQ(Engine::Get().templateScene().FindExtension<PhysicsWorld>(), nullptr);

    GameObject* a = Instantiate(stored, Vector3{0, 10, 0}, Quaternion::identity());
    GameObject* b = Instantiate(stored, Vector3{5, 10, 0}, Quaternion::identity());
    a->GetComponent<Rigidbody>()->AddForce({0, 0, 3}, ForceMode::Impulse);
    Seconds(1.0f);
    // Two copies, two bodies; the stored original adds none.
    EXPECT_EQ(world().bodyCount(), 2u);
    EXPECT_NEAR(Y(a), 10.0f - 0.5f * 9.81f, 0.1f);
    EXPECT_NEAR(a->transform()->position().z, 3.0f, 0.05f);
    // The push given to the first copy must not reach the second through anything they share.
    EXPECT_NEAR(b->transform()->position().z, 0.0f, 1e-5f);
    EXPECT_EQ(stored->transform()->position(), Vector3::zero());
}

// Logs of one size share one Bullet shape; a log of another size, or one resized, has its own and
// rests on its own radius.
TEST_F(Body, CollidersOfOneSizeShareAShape) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* a = Log("A", {-3, 1, 0});
    GameObject* b = Log("B", {0, 1, 0});
    GameObject* thick = Log("Thick", {3, 1, 0}, 0.3f);
    Steps(1);
    // Finds the Bullet object belonging to a game object's body. The user index is tested before
    // the cast, because the user pointer is read as a PhysicsBody only for objects marked as
    // bodies. Gives null when there is no match, which the first assertion rules out for a.
    auto shapeOf = [&](GameObject* g) -> const btCollisionShape* {
        const btCollisionObjectArray& objects = world().bullet().getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i)
            if (objects[i]->getUserIndex() == kPhysicsBodyObject && static_cast<PhysicsBody*>(objects[i]->getUserPointer())->object == g)
                return objects[i]->getCollisionShape();
        return nullptr;
    };
    ASSERT_NE(shapeOf(a), nullptr);
    // Compares addresses: equal sizes must give the same shape object, not merely an equal one.
    EXPECT_EQ(shapeOf(a), shapeOf(b));
    EXPECT_NE(shapeOf(a), shapeOf(thick));
    // Resizing must move b to another shape instead of changing the one it shares with a, which
    // would make a rest at the wrong height.
    b->GetComponent<CapsuleCollider>()->setRadius(0.3f);
    Seconds(2.0f);
    EXPECT_EQ(shapeOf(b), shapeOf(thick));
    EXPECT_NE(shapeOf(a), shapeOf(b));
    EXPECT_NEAR(a->transform()->position().y, 0.15f, 0.01f);
    EXPECT_NEAR(b->transform()->position().y, 0.3f, 0.01f);
}
