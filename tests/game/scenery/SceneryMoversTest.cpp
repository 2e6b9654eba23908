// Scenery movers: the set-up randomisation (each copy on its own), the swing between its bounds,
// travel, spinning, facing the camera, and how all of them follow the time scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/scenery/Cloud.h"
#include "game/scenery/LookAtCamera.h"
#include "game/scenery/MovingForward.h"
#include "game/scenery/MovingObject.h"
#include "game/scenery/Rotator.h"
#include "tests/support/EngineTest.h"

namespace {
// Places scenery movers in an otherwise bare scene, steps it frame by frame and compares positions
// and turns with what speed and time predict. Mover creates an object at a local position and
// attaches the component under test. The first frame runs the set-up, which picks random speeds
// and the swing's centre, so tests set their inputs before it and read the picked values after it.
// A frame lasts 1/60 s at normal time scale, which is where the divisions by 60 come from.
template <class T> T* Mover(const char* name, Vector3 at, Transform* parent = nullptr) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform()->setLocalPosition(at);
    return g->AddComponent<T>();
}
}  // namespace

class SceneryMovers : public EngineTest {};

// Many copies with the defaults: every pick lies in its range, both moves start towards +x, and
// the copies do not share one speed (they would move in step).
TEST_F(SceneryMovers, SideToSideMoversPickTheirOwnSpeedAndSwingWithinTheirBounds) {
    struct Case {
        const char* kind;
        float lowestRange;
    };
    // The second number is the smallest half-width the kind may pick; 8 is the upper limit for
    // both.
    for (Case c : {Case{"Cloud", 4.0f}, Case{"MovingObject", 7.0f}}) {
        SCOPED_TRACE(c.kind);
        ResetEngine();
        std::vector<SideToSideMover*> movers;
        for (int i = 0; i < 40; ++i) {
            Vector3 at(3.0f, 10.0f, float(i));
            // The cast gives both branches of the conditional a common pointer type; the
            // MovingObject pointer then converts by itself.
            movers.push_back(std::string(c.kind) == "Cloud" ? static_cast<SideToSideMover*>(Mover<Cloud>("c", at))
                                                            : Mover<MovingObject>("m", at));
        }
        // This one frame does the set-up and the first step, so the centre is still the starting x
        // of 3 while the position has already moved past it.
        Frames(1);
        std::set<float> speeds;
        for (SideToSideMover* m : movers) {
            EXPECT_GE(m->speed, 2.0f);
            EXPECT_LE(m->speed, 5.0f);
            EXPECT_GE(m->range, c.lowestRange);
            EXPECT_LE(m->range, 8.0f);
            EXPECT_FLOAT_EQ(m->centerPointX, 3.0f);
            EXPECT_GT(m->transform()->position().x, 3.0f) << "first moves towards +x";
            speeds.insert(m->speed);
        }
        // A speed shared by the copies would leave one entry in the set; asking for more than 30
        // of 40 leaves room for chance ties.
        EXPECT_GT(speeds.size(), 30u);
    }
}

TEST_F(SceneryMovers, ACloudSwingsBetweenItsCentreMinusAndPlusItsHalfWidth) {
    Cloud* cloud = Mover<Cloud>("Cloud", {-2, 12, 40});
    Frames(1);
    const float lo = cloud->centerPointX - cloud->range, hi = cloud->centerPointX + cloud->range;
    const float step = cloud->speed / 60.0f;
    float minX = 1e9f, maxX = -1e9f;
    int turns = 0;
    bool wasRight = cloud->dirRight;
    // Thirty seconds are enough for the slowest, widest cloud: at speed 2 and half-width 8 it
    // turns after 4 s and then every 8 s, at 4, 12, 20 and 28 s, which makes the four turns asked
    // for below.
    for (int i = 0; i < 60 * 30; ++i) {
        Frames(1);
        float x = cloud->transform()->position().x;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        // Counts a turn when the direction flag differs from the last one seen, then remembers the
        // new one.
        if (cloud->dirRight != wasRight) ++turns, wasRight = cloud->dirRight;
        EXPECT_FLOAT_EQ(cloud->transform()->position().y, 12.0f);
    }
    EXPECT_GE(turns, 4);
    // It reaches each end and passes it by at most one frame's step.
    EXPECT_GE(maxX, hi - 1e-3f);
    EXPECT_LE(maxX, hi + step + 1e-3f);
    EXPECT_LE(minX, lo + 1e-3f);
    EXPECT_GE(minX, lo - step - 1e-3f);
}

// The bounds are in the parent's space: a cloud under a moved parent swings about its local start.
TEST_F(SceneryMovers, TheSwingIsMeasuredInLocalX) {
    GameObject* sky = GameObject::Create("Sky");
    // The parent puts the cloud at world x 101, so a centre of 1 can only come from its local
    // position.
    sky->transform()->setPosition({100, 0, 0});
    Cloud* cloud = Mover<Cloud>("Cloud", {1, 0, 0}, sky->transform());
    Frames(1);
    EXPECT_FLOAT_EQ(cloud->centerPointX, 1.0f);
    float maxLocal = -1e9f;
    // Ten seconds cover the first trip to the right end, which takes at most 8 / 2 = 4 s.
    for (int i = 0; i < 60 * 10; ++i) {
        Frames(1);
        maxLocal = std::max(maxLocal, cloud->transform()->localPosition().x);
    }
    EXPECT_LE(maxLocal, 1.0f + cloud->range + cloud->speed / 60.0f + 1e-3f);
    EXPECT_GE(maxLocal, 1.0f + cloud->range - 1e-3f);
}

TEST_F(SceneryMovers, AForwardMoverMayStandStillOrTravelBackwards) {
    std::vector<MovingForward*> birds;
    for (int i = 0; i < 200; ++i) {
        MovingForward* b = Mover<MovingForward>("Bird", {0, 0, 0});
        b->moveDirection = {0, 0, 2};
        // The authored 3 does not survive set-up as it stands: afterwards each bird has its own
        // speed between -2 and 3.
        b->speed = 3.0f;
        birds.push_back(b);
    }
    Frames(1);
    int backwards = 0;
    for (MovingForward* b : birds) {
        EXPECT_GE(b->speed, -2.0f);
        EXPECT_LE(b->speed, 3.0f);
        if (b->speed < 0) ++backwards;
    }
    // An even pick between -2 and 3 would send about 80 of 200 backwards; the wide limits only
    // rule out a lopsided one.
    EXPECT_GT(backwards, 50);
    EXPECT_LT(backwards, 150);
    MovingForward* b = birds[0];
    const Vector3 before = b->transform()->position();
    Frames(60);
    // The direction is not normalised: its length of 2 doubles the distance, so one second covers
    // twice the speed.
    EXPECT_NEAR(b->transform()->position().z - before.z, 2.0f * b->speed, 1e-3f);
    EXPECT_NEAR(b->transform()->position().x, 0.0f, 1e-5f);
}

TEST_F(SceneryMovers, ARotatorTurnsOnlyWhileActiveAboutTheAxesItIsToldTo) {
    // A prop tilted a quarter turn about z: its own y axis is the world's -x.
    auto make = [](bool self) {
        GameObject* g = GameObject::Create(self ? "Own" : "World");
        g->transform()->setRotation(Quaternion::Euler(0, 0, 90));
        Rotator* r = g->AddComponent<Rotator>();
        r->rotateVector = {0, 45, 0};
        r->speed = 2.0f;
        r->selfRotation = self;
        return r;
    };
    Rotator* own = make(true);
    Rotator* world = make(false);
    // 45 degrees times speed 2 is 90 degrees per second.
    Frames(60);  // one second: 90 degrees
    // A turn multiplied on the right is about the prop's own axes, one on the left about the
    // world's; the tilted start makes the two results differ.
    EXPECT_EQ(own->transform()->rotation(), Quaternion::Euler(0, 0, 90) * Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(world->transform()->rotation(), Quaternion::Euler(0, 90, 0) * Quaternion::Euler(0, 0, 90));

    own->isActive = false;
    // Taken as a copy, so it still holds the old rotation when the rotator runs again.
    const Quaternion held = own->transform()->rotation();
    Frames(30);
    EXPECT_EQ(own->transform()->rotation(), held);
    own->isActive = true;
    Frames(1);
    EXPECT_NE(own->transform()->rotation(), held);
}

TEST_F(SceneryMovers, ASignTurnsToFaceTheMainCameraUpright) {
    GameObject* cam = GameObject::Create("Main Camera");
    // The tag is what makes this the main camera; the sign is given no reference to it.
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    cam->transform()->setPosition({10, 5, 0});
    GameObject* sign = GameObject::Create("Sign");
    sign->AddComponent<LookAtCamera>();
    Frames(1);
    Vector3 f = sign->transform()->forward();
    // The sign stands at the origin, so the direction to the camera is the camera's own position,
    // normalised. It pitches up towards the camera but does not roll.
    EXPECT_EQ(f, Vector3(10, 5, 0).normalized());
    EXPECT_NEAR(sign->transform()->right().y, 0.0f, 1e-5f) << "kept upright";
    // Moving the camera after the first look shows that the sign follows it and does not aim just
    // once.
    cam->transform()->setPosition({0, 0, -8});
    Frames(1);
    EXPECT_EQ(sign->transform()->forward(), Vector3(0, 0, -1));
}

TEST_F(SceneryMovers, LookAtCameraWithoutACameraLeavesTheObjectAsItIs) {
    GameObject* sign = GameObject::Create("Sign");
    sign->transform()->setRotation(Quaternion::Euler(0, 30, 0));
    sign->AddComponent<LookAtCamera>();
    Frames(3);
    EXPECT_EQ(sign->transform()->rotation(), Quaternion::Euler(0, 30, 0));
}

// Paused, the movers stand still; at time scale 3 they cover three times the ground.
TEST_F(SceneryMovers, MoversFollowTheTimeScale) {
    Cloud* cloud = Mover<Cloud>("Cloud", {0, 0, 0});
    cloud->range = 100.0f;  // far ends: no turn in this test
    MovingForward* bird = Mover<MovingForward>("Bird", {0, 0, 0});
    bird->moveDirection = {0, 1, 0};
    bird->speed = 10.0f;
    Rotator* mill = Mover<Rotator>("Mill", {0, 0, 0});
    mill->rotateVector = {0, 0, 10};
    mill->speed = 1.0f;
    Frames(1);
    // Each mover works along its own axis, so one number apiece describes it: x for the cloud, y
    // for the bird, the z angle for the mill.
    auto snapshot = [&] {
        return std::make_tuple(cloud->transform()->position().x, bird->transform()->position().y,
                               mill->transform()->eulerAngles().z);
    };
    // The baseline comes after the set-up frame, since the speeds used below are the picked ones
    // and not those written above.
    auto [c0, b0, m0] = snapshot();
    Time::setTimeScale(0.0f);
    Frames(30);
    auto [c1, b1, m1] = snapshot();
    // Exact equality holds because a time scale of zero gives steps of no length.
    EXPECT_EQ(c1, c0);
    EXPECT_EQ(b1, b0);
    EXPECT_EQ(m1, m0);
    Time::setTimeScale(3.0f);
    // Ten frames at scale 3 are 10 * 3 / 60 = 0.5 s of game time, so the mill at 10 degrees per
    // second turns 5. Its angle stays far below 360 and the plain difference is valid.
    Frames(10);
    auto [c2, b2, m2] = snapshot();
    EXPECT_NEAR(c2 - c1, cloud->speed * 0.5f, 1e-3f);
    EXPECT_NEAR(b2 - b1, bird->speed * 0.5f, 1e-3f);
    EXPECT_NEAR(m2 - m1, 5.0f, 1e-2f);
}
