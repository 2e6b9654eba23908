// Layers and the collision matrix, and ray casts against layer masks.
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

using Layers = PhysicsTest;
using Raycasts = PhysicsTest;

// Two logs dropped from one spot can fall and rest inside each other as long as their layers are
// filtered against each other, while each still meets the floor on another layer. Changing the
// layer of bodies already lying there has to bring the pair back into contact, with nothing else
// moving them.
TEST_F(Layers, LogsOnALayerThatIgnoresItselfShareAPlaceUntilMoved) {
    // A gate's copies start where the cut log is, on a layer that does not collide with itself.
    scene().settings.SetLayersCollide(9, 9, false);
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* a = Log("A", {0, 0.5f, 0});
    GameObject* b = Log("B", {0, 0.5f, 0});
    a->setLayer(9);
    b->setLayer(9);
    Seconds(1.0f);
    const float together = Vector3::Distance(a->transform()->position(), b->transform()->position());
    EXPECT_LT(together, 0.02f);
    EXPECT_NEAR(Y(a), 0.15f, 0.01f) << "both still rest on the floor, layer 9 meets layer 0";
    // The test leaves layer 8 colliding with itself, so the coinciding logs are now in deep
    // contact and get pushed apart. Lying side by side they touch at two radii, 0.30 m, and the
    // 0.25 below leaves room for some overlap.
    a->setLayer(8);
    b->setLayer(8);
    Seconds(1.0f);
    EXPECT_GT(Vector3::Distance(a->transform()->position(), b->transform()->position()), 0.25f);
}

// The log crosses the wall's place and comes back, with the matrix changed between the two runs
// and neither object recreated, so the new setting has to reach a pair that the world already
// holds.
TEST_F(Layers, MatrixChangedDuringPlayTakesEffectAtTheNextStep) {
    scene().settings.gravity = Vector3::zero();
    GameObject* wall = Box("Wall", {2, 0, 0}, {0.2f, 2, 2});
    wall->setLayer(3);
    GameObject* logObj = Log("Log", {0, 0, 0});
    logObj->GetComponent<Rigidbody>()->setVelocity({2, 0, 0});
    scene().settings.SetLayersCollide(0, 3, false);
    Seconds(2.0f);
    EXPECT_GT(X(logObj), 3.0f) << "passed through the wall";
    logObj->GetComponent<Rigidbody>()->setVelocity({-2, 0, 0});
    scene().settings.SetLayersCollide(0, 3, true);
    Seconds(2.0f);
    // The wall's far face is at 2.1 and the log reaches 0.5 m from its centre along x, so it stops
    // near 2.6. Unhindered, two seconds at 2 m/s would take it back to about 0.
    EXPECT_GT(X(logObj), 2.5f) << "stopped by the wall on the way back";
}

// One cast from the origin along +x. With a null expected name the distance is not looked at.
struct RayCase {
    const char* name;
    int mask;
    float maxDistance;
    QueryTriggerInteraction triggers;
    const char* expected;  // null: no hit
    float distance;
};

TEST_F(Raycasts, HitOnlyTheMaskedLayers) {
    // Along +x from the origin: a trigger at 1, boxes at 2 (layer 0), 4 (layer 8), 6 (layer 9).
    GameObject* sensor = Trigger("Sensor", {1, 0, 0}, {0.2f, 1, 1});
    sensor->setLayer(8);
    Box("Near", {2, 0, 0}, {1, 1, 1});
    Box("Middle", {4, 0, 0}, {1, 1, 1})->setLayer(8);
    Box("Far", {6, 0, 0}, {1, 1, 1})->setLayer(9);
    // The cubes are 1 m wide, so a hit lies half a metre before the centre: 4 - 0.5 = 3.5 for
    // Middle, and 1 - 0.1 = 0.9 for the thin sensor. Sensor and Middle share layer 8, so the last
    // two rows differ in the trigger setting alone. The lengths 1.4 and 1.6 lie either side of the
    // near face at 1.5.
    const RayCase cases[] = {
        {"everything", Physics::kAllLayers, Physics::kInfinity, QueryTriggerInteraction::Ignore, "Near", 1.5f},
        {"not layer 0", ~1, Physics::kInfinity, QueryTriggerInteraction::Ignore, "Middle", 3.5f},
        {"layer 9 only", 1 << 9, Physics::kInfinity, QueryTriggerInteraction::Ignore, "Far", 5.5f},
        {"a layer nothing is on", 1 << 5, Physics::kInfinity, QueryTriggerInteraction::Ignore, nullptr, 0},
        {"too short", Physics::kAllLayers, 1.4f, QueryTriggerInteraction::Ignore, nullptr, 0},
        {"just long enough", Physics::kAllLayers, 1.6f, QueryTriggerInteraction::Ignore, "Near", 1.5f},
        {"triggers seen", 1 << 8, Physics::kInfinity, QueryTriggerInteraction::Collide, "Sensor", 0.9f},
        {"triggers ignored", 1 << 8, Physics::kInfinity, QueryTriggerInteraction::Ignore, "Middle", 3.5f},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        bool got = Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, c.maxDistance, c.mask, c.triggers);
        ASSERT_EQ(got, c.expected != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.collider->gameObject()->name, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 3e-3f);
        EXPECT_NEAR(hit.point.x, c.distance, 3e-3f);
        EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
        EXPECT_EQ(hit.rigidbody, nullptr);
        EXPECT_EQ(hit.transform(), hit.collider->transform());
    }
}

TEST_F(Raycasts, BodiesAndTheirChildCollidersReportTheBody) {
    scene().settings.gravity = Vector3::zero();
    GameObject* cart = GameObject::Create("Cart");
    cart->transform()->setPosition({0, 0, 5});
    auto* rb = cart->AddComponent<Rigidbody>();
    cart->AddComponent<BoxCollider>();
    GameObject* roof = Box("Roof", {0, 0, 0}, {2, 0.2f, 2}, cart->transform());
    // Box places its object in world space, so the roof is put over the cart here, through its
    // local position: world (0, 2, 5), with its top at 2.1.
    roof->transform()->setLocalPosition({0, 2, 0});
    // Made this frame, before any step: a query already sees them.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 5}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider, roof->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_EQ(hit.transform(), cart->transform());
    EXPECT_NEAR(hit.point.y, 2.1f, 3e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({-5, 0, 5}, Vector3::right(), hit));
    EXPECT_EQ(hit.collider, cart->GetComponent<BoxCollider>());

    rb->setVelocity({3, 0, 0});
    Seconds(1.0f);
    ASSERT_TRUE(Physics::Raycast({3, 10, 5}, Vector3::down(), hit)) << "found where the body has moved to";
    EXPECT_EQ(hit.rigidbody, rb);
    // After a second at 3 m/s the 2 m wide roof covers about x = 2 to 4, so the old place at x = 0
    // must be empty.
    EXPECT_FALSE(Physics::Raycast({0, 10, 5}, Vector3::down(), hit, Physics::kInfinity));
}

TEST_F(Raycasts, MissesWithoutAWorldOrDirection) {
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::down()));
    Box("Floor", {0, -1, 0}, {10, 1, 10});
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::zero()));
    // The direction need not have unit length, but a zero one has no heading and misses.
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, Vector3(0, -7, 0)));
}
