// The main camera: which one it is, and how world points meet screen pixels (x right, y up,
// z forward in the world; pixels from the bottom left), including the widening on tall screens.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/render/VirtualCamera.h"
#include "tests/support/EngineTest.h"

namespace {
// Checks how the main camera is chosen, how it projects points in both directions, and where its
// view comes from. The fixture sets a 540 by 960 screen, which is 9:16 with its centre at (270,
// 480), and the camera starts at the origin facing +z, so expected sides and depths can be read
// off the world points. Once a rig on the camera's object has a live virtual camera, the view is
// taken from that one.
class CameraTest : public EngineTest {
protected:
    Camera* cam = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        Input::SetScreenSize(540, 960);
        GameObject* g = GameObject::Create("Main Camera");
        g->tag = "MainCamera";
        cam = g->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, MainCameraIsTheTaggedOneElseTheFirst) {
    GameObject* other = GameObject::Create("Other");
    auto* second = other->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);
    cam->gameObject()->tag = "Untagged";
    EXPECT_NE(Camera::main(), nullptr);
    // A camera drops out when its component is disabled or its object is inactive. With both gone
    // main() gives null, so callers must be ready for it.
    cam->setEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    second->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

struct ScreenCase {
    Vector3 world;
    float x, y;  // expected pixel side: -1 left/below the centre, 0 at it, 1 right/above
};
class WorldToScreen : public CameraTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(WorldToScreen, RightIsRightAndUpIsUp) {
    Vector3 s = cam->WorldToScreenPoint(GetParam().world);
    // Within half a pixel counts as the centre; beyond that only the side is told, not the
    // distance. World (2, 0, 10) lands right of 270 and gives 1, while its height stays at 480 and
    // gives 0.
    auto side = [](float v, float mid) { return std::fabs(v - mid) < 0.5f ? 0.0f : (v > mid ? 1.0f : -1.0f); };
    EXPECT_EQ(side(s.x, 270), GetParam().x) << s.x;
    EXPECT_EQ(side(s.y, 480), GetParam().y) << s.y;
    EXPECT_NEAR(s.z, GetParam().world.z, 1e-4f) << "z is the distance in front";
}
INSTANTIATE_TEST_SUITE_P(Points, WorldToScreen,
                         ::testing::Values(ScreenCase{{0, 0, 10}, 0, 0}, ScreenCase{{2, 0, 10}, 1, 0},
                                           ScreenCase{{-2, 0, 10}, -1, 0}, ScreenCase{{0, 2, 10}, 0, 1},
                                           ScreenCase{{0, -2, 10}, 0, -1}));

TEST_F(CameraTest, TurnedCameraSeesWhatItFaces) {
    cam->transform()->setEulerAngles({0, 90, 0});  // now looking along +x
    Vector3 s = cam->WorldToScreenPoint({10, 0, 0});
    EXPECT_NEAR(s.x, 270, 0.5f);
    // Depth runs along the camera's facing: the point's world z is 0, but it lies 10 ahead.
    EXPECT_NEAR(s.z, 10, 1e-4f);
    Vector3 right = cam->WorldToScreenPoint({10, 0, -3});  // the camera's right is now world -z
    EXPECT_GT(right.x, 270);
}

TEST_F(CameraTest, ScreenRayPassesThroughThePointSeenThere) {
    cam->transform()->setPosition({1, 5, -8});
    cam->transform()->setEulerAngles({25, 10, 0});
    Vector3 p{2.5f, 0.5f, 6};
    Vector3 s = cam->WorldToScreenPoint(p);
    Ray ray = cam->ScreenPointToRay({s.x, s.y});
    // The nearest point to p on the ray's line. The dot product is a distance along it only if
    // direction has unit length, so the check relies on that too.
    Vector3 closest = ray.origin + ray.direction * Vector3::Dot(p - ray.origin, ray.direction);
    EXPECT_LT((closest - p).magnitude(), 1e-3f);
    // s.z carries the depth, which is what turns a pixel back into one point instead of a whole
    // ray.
    EXPECT_LT((cam->ScreenToWorldPoint(s) - p).magnitude(), 1e-3f);
}

TEST_F(CameraTest, TallerScreensWidenTheViewSoTheSidesStay) {
    cam->fieldOfView = 60;
    EXPECT_FLOAT_EQ(cam->FieldOfViewFor(9.0f / 16.0f), 60);
    EXPECT_FLOAT_EQ(cam->FieldOfViewFor(16.0f / 9.0f), 60) << "wider screens keep the vertical view";
    // tan(30 degrees) * 9/16 is about 0.325; divided by 9/19.5 that is 0.704, a half-angle near
    // 35.1 degrees, so tall is about 70.3.
    float tall = cam->FieldOfViewFor(9.0f / 19.5f);
    EXPECT_GT(tall, 60);
    // The horizontal half-angle is the one of the 9:16 screen.
    float h916 = std::atan(std::tan(30 * Mathf::Deg2Rad) * 9.0f / 16.0f);
    float hTall = std::atan(std::tan(tall * 0.5f * Mathf::Deg2Rad) * 9.0f / 19.5f);
    EXPECT_NEAR(h916, hTall, 1e-5f);
}

TEST_F(CameraTest, RigWithALiveVirtualCameraDrivesTheView) {
    cam->transform()->setPosition({0, 0, 0});
    EXPECT_EQ(cam->viewPosition(), Vector3::zero()) << "without a rig the camera's own transform";
    cam->gameObject()->AddComponent<CameraRig>();
    GameObject* v = GameObject::Create("CamPhase1");
    v->transform()->setPosition({3, 4, 5});
    v->transform()->setEulerAngles({0, 90, 0});
    v->AddComponent<VirtualCamera>()->fieldOfView = 40;
    // The rig needs a frame to pick up the virtual camera. Its 40 degrees then come through
    // unchanged below, as 9:16 calls for no widening.
    Frames(1);
    EXPECT_EQ(cam->viewPosition(), (Vector3{3, 4, 5}));
    EXPECT_EQ(cam->viewRotation(), Quaternion::Euler(0, 90, 0));
    EXPECT_FLOAT_EQ(cam->FieldOfViewFor(9.0f / 16.0f), 40);
}
}  // namespace
