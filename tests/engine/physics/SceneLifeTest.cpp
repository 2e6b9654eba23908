// Worlds come and go with their scenes; bodies kept across loads go on moving.
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

using Worlds = PhysicsTest;

namespace {
// Registers a builder that LoadScene runs later, so the lambda captures the numbers by copy;
// references would dangle once this function returns. The log starts at y = 5, well above the
// floor's top at 0.5, which leaves it in free fall during the short runs below.
void RegisterLevel(const std::string& name, float gravityY, float fixedStep) {
    SceneManager::Register(name, {nullptr, [=](Scene& s) {
                                      s.settings.gravity = {0, gravityY, 0};
                                      s.settings.fixedDeltaTime = fixedStep;
                                      GameObject* floor = GameObject::Create("Floor", s);
                                      floor->AddComponent<BoxCollider>()->setSize({10, 1, 10});
                                      GameObject* log = GameObject::Create("Log", s);
                                      log->transform()->setPosition({0, 5, 0});
                                      log->AddComponent<Rigidbody>();
                                      log->AddComponent<CapsuleCollider>()->setDirection(0);
                                  }});
}
}  // namespace

TEST_F(Worlds, EachSceneHasItsGravityAndStepAndUnloadingDropsItsWorld) {
    // The registry is reached through static calls and is not part of the fixture, so it is
    // cleared at both ends to keep levels from leaking between tests.
    SceneManager::ClearForTests();
    RegisterLevel("Moon", -1.6f, 0.01f);
    RegisterLevel("Earth", -9.81f, 0.02f);
    ASSERT_TRUE(SceneManager::LoadScene("Moon"));
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
    GameObject* log = GameObject::Find("Log");
    Steps(25);  // 0.5 s
    // Frames last 0.02 s whatever the scene's step, so 25 of them make 0.5 s, or 50 fixed steps of
    // 0.01 s on the Moon. The log has then fallen about 0.2 m and is still clear of the floor.
    EXPECT_NEAR(log->GetComponent<Rigidbody>()->velocity().y, -1.6f * 0.5f, 0.02f);

    // Carried over: the kept log moves on in the next scene, under the next scene's world.
    DontDestroyOnLoad(log);
    ASSERT_TRUE(SceneManager::LoadScene("Earth"));
    // The new scene's world counts its own log and not the kept one, which is counted in the
    // persistent scene's world instead.
    EXPECT_EQ(Engine::Get().activeScene()->FindExtension<PhysicsWorld>()->bodyCount(), 1u);
    auto* kept = Engine::Get().persistentScene().FindExtension<PhysicsWorld>();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->bodyCount(), 1u);
    const float before = Y(log);
    Steps(10);
    EXPECT_LT(Y(log), before);
    // The collider must still be tied to its body after the move from one world to the other.
    EXPECT_NE(log->GetComponent<CapsuleCollider>()->attachedRigidbody(), nullptr);
    SceneManager::ClearForTests();
}

TEST_F(Worlds, UnloadingWhileLogsAreInsideVolumesReportsNothing) {
    SceneManager::ClearForTests();
    SceneManager::Register("Yard", {nullptr, [](Scene& s) {
                                        GameObject* gate = GameObject::Create("Gate", s);
                                        gate->AddComponent<BoxCollider>()->setIsTrigger(true);
                                        GameObject* log = GameObject::Create("Log", s);
                                        log->AddComponent<Rigidbody>()->setUseGravity(false);
                                        log->AddComponent<CapsuleCollider>();
                                    }});
    ASSERT_TRUE(SceneManager::LoadScene("Yard"));
    // From here on the name log means the fixture's list of reports; inside the builder above it
    // is the capsule's object.
    Record(GameObject::Find("Gate"));
    Steps(3);
    ASSERT_EQ(log.size(), 1u);
    // Loading the same level again drops the old gate while its log is still inside. The old
    // recorder writes to the fixture's list, which outlives the scene, so a late exit would show
    // up there.
    ASSERT_TRUE(SceneManager::LoadScene("Yard"));
    Steps(3);
    EXPECT_EQ(log.size(), 1u) << "no exit from the old scene; the new gate has no recorder";
    SceneManager::ClearForTests();
}
