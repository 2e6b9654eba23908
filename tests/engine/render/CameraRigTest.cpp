// The camera rig: which virtual camera has the view, how the view glides to a newly activated one,
// and the follow-offset body the game reads and writes every frame.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/CameraRig.h"
#include "engine/render/Transposer.h"
#include "engine/render/VirtualCamera.h"
#include "tests/support/EngineTest.h"

namespace {
// Steps the engine frame by frame and checks which virtual camera the rig takes as live and what
// position, rotation and field of view it puts out. The rig reacts when frames run, so the tests
// change cameras, targets or offsets first and call Frames before they read the result. Frame
// counts stand for time: with the blend time set to one second, 60 frames make a whole glide, and
// the frame that notices the switch comes on top of that.
class CameraRigTest : public EngineTest {
protected:
    CameraRig* rig = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        // The base SetUp has to run first, as the active scene is used here.
        Engine::Get().activeScene()->settings.cameraBlendTime = 1.0f;
        rig = GameObject::Create("Main Camera")->AddComponent<CameraRig>();
    }
    VirtualCamera* Cam(const char* name, Vector3 at, float fov = 60.0f, bool active = true) {
        GameObject* g = GameObject::Create(name);
        g->transform()->setPosition(at);
        auto* cam = g->AddComponent<VirtualCamera>();
        cam->fieldOfView = fov;
        // Applied last. No frame runs between creation and this call, so the rig does not get to
        // take a camera that is asked for as inactive.
        g->SetActive(active);
        return cam;
    }
};

TEST_F(CameraRigTest, BlendReachesTheNewCameraAtTheBlendTimeAndNotBefore) {
    VirtualCamera* track = Cam("CamPhase1", {0, 0, 0}, 60);
    VirtualCamera* item = Cam("CamPhase2", {10, 0, 0}, 40, false);
    Frames(1);
    EXPECT_EQ(rig->liveCamera(), track);
    EXPECT_EQ(rig->outputPosition(), (Vector3{0, 0, 0})) << "the first camera takes the view at once";

    track->gameObject()->SetActive(false);
    item->gameObject()->SetActive(true);
    Frames(1);  // the switch is seen in this frame's late tick: the blend starts here
    EXPECT_EQ(rig->liveCamera(), item);
    EXPECT_TRUE(rig->isBlending());
    EXPECT_NEAR(rig->outputPosition().x, 0.0f, 1e-4f);

    Frames(15);  // a quarter of the way in time; eased, so less than a quarter of the way there
    // Even motion would give 2.5 here, a quarter of 10, so the upper bound tells easing from a
    // straight line and the lower one shows that the view has moved.
    float x = rig->outputPosition().x;
    EXPECT_GT(x, 0.5f);
    EXPECT_LT(x, 2.5f);
    Frames(15);
    EXPECT_NEAR(rig->outputPosition().x, 5.0f, 0.01f) << "halfway in time is halfway there";
    // The field of view shares the same progress: halfway from 60 to 40.
    EXPECT_NEAR(rig->outputFieldOfView(), 50.0f, 0.01f);

    // The blend has run for 15 + 15 frames, and 29 more make 59 of 60. The view must still be
    // short of 10, and the next frame has to land on it exactly.
    Frames(29);  // one frame short of the blend time
    EXPECT_TRUE(rig->isBlending());
    EXPECT_LT(rig->outputPosition().x, 10.0f - 1e-4f);
    Frames(1);
    EXPECT_FALSE(rig->isBlending());
    EXPECT_EQ(rig->outputPosition(), (Vector3{10, 0, 0}));
    EXPECT_FLOAT_EQ(rig->outputFieldOfView(), 40.0f);
    EXPECT_EQ(rig->transform()->position(), (Vector3{10, 0, 0})) << "the rig's own object follows the view";
    EXPECT_EQ(CameraRig::Current(), rig);
}

TEST_F(CameraRigTest, PriorityFirstThenTheMostRecentlyActivated) {
    VirtualCamera* a = Cam("A", {1, 0, 0});
    VirtualCamera* b = Cam("B", {2, 0, 0});
    Frames(1);
    EXPECT_EQ(rig->liveCamera(), b);
    // Off and on again counts as a new activation, which puts a ahead of b while their priorities
    // are equal.
    a->gameObject()->SetActive(false);
    a->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_EQ(rig->liveCamera(), a);
    // Priority outranks recency: a was activated later, yet b wins until its component is
    // disabled.
    b->priority = 20;
    Frames(1);
    EXPECT_EQ(rig->liveCamera(), b);
    b->setEnabled(false);
    Frames(1);
    EXPECT_EQ(rig->liveCamera(), a);
}

TEST_F(CameraRigTest, SwitchesBeforeTheFirstFrameAreNotSeenAsAGlide) {
    // The level's set-up switches cameras in Start; the first view is the one it leaves live.
    VirtualCamera* one = Cam("CamPhase1", {0, 0, 0});
    VirtualCamera* two = Cam("CamPhase2", {10, 0, 0});
    // Both start active, and two, made later, would win. Turning it off leaves one as the sole
    // candidate, and as no frame has run there is no earlier view to glide from.
    two->gameObject()->SetActive(false);
    one->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_FALSE(rig->isBlending());
    EXPECT_EQ(rig->outputPosition(), (Vector3{0, 0, 0}));
}

TEST_F(CameraRigTest, BlendStandsStillAtTimeScaleZeroAndASecondSwitchGlidesOnFromWhereTheViewIs) {
    VirtualCamera* a = Cam("A", {0, 0, 0});
    VirtualCamera* b = Cam("B", {10, 0, 0}, 60, false);
    VirtualCamera* c = Cam("C", {0, 10, 0}, 60, false);
    Frames(1);
    b->gameObject()->SetActive(true);
    // One frame starts the blend and 30 run it, so mid is near x = 5, with half of the glide left
    // to freeze.
    Frames(31);
    Vector3 mid = rig->outputPosition();
    Time::setTimeScale(0);
    Frames(60);
    EXPECT_EQ(rig->outputPosition(), mid);
    // Has to be restored before the next switch, or the glide to c would stand still too.
    Time::setTimeScale(1);

    c->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_EQ(rig->liveCamera(), c);
    EXPECT_NEAR((rig->outputPosition() - mid).magnitude(), 0.0f, 1e-3f) << "no jump when the target changes mid-blend";
    Frames(60);
    EXPECT_EQ(rig->outputPosition(), (Vector3{0, 10, 0}));
    (void)a;
}

TEST_F(CameraRigTest, FollowOffsetBodyKeepsTheCameraOffsetFromItsTargetAndLookAtTurnsIt) {
    GameObject* ground = GameObject::Create("BottomGround");
    ground->transform()->setPosition({0, 5, 0});
    VirtualCamera* end = Cam("CamPhase3", {0, 0, 0});
    end->follow = ground->transform();
    end->lookAt = ground->transform();
    // GetTransposer() gives null until a Transposer sits on the camera's object.
    ASSERT_EQ(end->GetTransposer(), nullptr);
    auto* body = end->gameObject()->AddComponent<Transposer>();
    body->bindingMode = TransposerBinding::WorldSpace;
    body->followOffset = {0, 2, -10};
    ASSERT_EQ(end->GetTransposer(), body);

    Frames(1);
    // Target (0, 5, 0) plus offset (0, 2, -10); the camera's own position plays no part.
    EXPECT_EQ(rig->outputPosition(), (Vector3{0, 7, -10}));
    Vector3 facing = rig->outputRotation() * Vector3::forward();
    EXPECT_EQ(facing, (Vector3{0, -2, 10}.normalized())) << "turned to face the target";

    // The game eases the offset's z each frame, and the target rises as the tower grows.
    for (int i = 0; i < 10; ++i) {
        // After ten rounds the offset's z is -10 - 5 = -15 and the target's height is 5 + 1 = 6,
        // so the camera stands at y = 6 + 2 = 8.
        body->followOffset.z -= 0.5f;
        ground->transform()->Translate({0, 0.1f, 0});
        Frames(1);
    }
    EXPECT_EQ(rig->outputPosition(), (Vector3{0, 8, -15}));

    // Aiming above the target keeps the camera where it is and lowers the target on screen.
    end->lookAtOffset = {0, 2, 0};
    // The aim point is now 6 + 2 = 8 high, the same as the camera, which makes the view level.
    Frames(1);
    EXPECT_EQ(rig->outputPosition(), (Vector3{0, 8, -15}));
    EXPECT_EQ(rig->outputRotation() * Vector3::forward(), (Vector3{0, 0, 1})) << "level with the aim point";
}

TEST_F(CameraRigTest, TheOffsetTurnsWithTheTargetsHeadingByDefault) {
    GameObject* truck = GameObject::Create("Truck");
    truck->transform()->setRotation(Quaternion::Euler(20, 90, 0));  // tilted, and facing +x
    VirtualCamera* cam = Cam("Chase", {0, 0, 0});
    cam->follow = truck->transform();
    // bindingMode is left alone here. A heading of 90 degrees turns the offset's -10 along z into
    // -10 along x, while the 3 stays straight up.
    cam->gameObject()->AddComponent<Transposer>()->followOffset = {0, 3, -10};
    Frames(1);
    EXPECT_EQ(rig->outputPosition(), (Vector3{-10, 3, 0})) << "behind the truck, with the tilt ignored";
}

TEST_F(CameraRigTest, DampedBodyClosesTheGapOverItsDampingTime) {
    GameObject* target = GameObject::Create("Target");
    VirtualCamera* cam = Cam("Cam", {0, 0, 0});
    cam->follow = target->transform();
    auto* body = cam->gameObject()->AddComponent<Transposer>();
    body->bindingMode = TransposerBinding::WorldSpace;
    body->followOffset = {0, 0, -10};
    body->damping = 1.0f;
    // Without this frame the move below would be part of the first placement, which skips the
    // damping.
    Frames(1);
    EXPECT_EQ(rig->outputPosition(), (Vector3{0, 0, -10})) << "first placement is exact";
    target->transform()->setPosition({10, 0, 0});
    // With damping 1, about a hundredth of the gap is left after one second, and so about a tenth
    // after half a second: near 9 here, and 9.9 after the next 30 frames.
    Frames(30);
    float x = rig->outputPosition().x;
    EXPECT_GT(x, 8.0f);
    EXPECT_LT(x, 9.5f);
    Frames(30);
    EXPECT_NEAR(rig->outputPosition().x, 9.9f, 0.02f);
}
}  // namespace
