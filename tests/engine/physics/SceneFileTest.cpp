// Bodies and colliders written in a scene file, read through the component registry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/scene_io/SceneLibrary.h"
#include "tests/engine/physics/PhysicsFixture.h"

using SceneFiles = PhysicsTest;

// The scene text goes through the same component registry that a scene file would use, then the
// loaded objects are stepped and checked for behaviour as well as for stored values.
TEST_F(SceneFiles, ABinOfLogsFromAFileBehavesAsBuiltInCode) {
    ComponentRegistry registry;
    RegisterPhysicsComponents(registry);
    SceneLibrary library(registry);
    std::vector<std::string> problems;
    library.SetReporter([&](const LoadProblem& p) { problems.push_back(p.ToString()); });
    Json doc = Json::parse(R"({
      "settings": {"gravity": [0, -9.81, 0], "ignoreLayerCollisions": [[9, 9]]},
      "objects": [
        {"name": "Floor", "transform": {"position": [0, -0.5, 0]},
         "components": [{"BoxCollider": {"size": [10, 1, 10]}}]},
        {"name": "Gate", "transform": {"position": [0, 0.5, 0]},
         "components": [{"BoxCollider": {"size": [2, 1, 2], "isTrigger": true}}]},
        {"name": "Off", "components": [{"BoxCollider": {"size": [1, 1, 1], "enabled": false}}]},
        {"name": "Log", "layer": 9, "transform": {"position": [0, 2, 0]},
         "components": [{"Rigidbody": {"mass": 2, "drag": 0.5, "angularDrag": 1, "constraints": 0}},
                        {"CapsuleCollider": {"radius": 0.2, "height": 1.2, "direction": 0, "center": [0, 0, 0]}}]},
        {"name": "Twin", "layer": 9, "transform": {"position": [0, 2, 0]},
         "components": [{"Rigidbody": {"useGravity": true, "isKinematic": false}},
                        {"CapsuleCollider": {"radius": 0.2, "height": 1.2, "direction": 0}}]}
      ]})");
    library.BuildScene(doc, "inline", scene());
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // messages themselves.
    ASSERT_EQ(problems, std::vector<std::string>{});
    GameObject* logObj = GameObject::Find("Log");
    ASSERT_NE(logObj, nullptr);
    auto* rb = logObj->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->mass(), 2.0f);
    EXPECT_FLOAT_EQ(rb->drag(), 0.5f);
    auto* capsule = logObj->GetComponent<CapsuleCollider>();
    EXPECT_FLOAT_EQ(capsule->radius(), 0.2f);
    EXPECT_EQ(capsule->direction(), 0);
    EXPECT_TRUE(GameObject::Find("Gate")->GetComponent<Collider>()->isTrigger());

    // The recorder is added before the first step so that no entry is missed. The logs carry none,
    // hence the lines from the gate's side alone.
    Record(GameObject::Find("Gate"));
    Seconds(2.0f);
    EXPECT_NEAR(Y(logObj), 0.2f, 0.02f) << "fell through the volume onto the floor";
    // The two have different drag and may fall at different speeds, but along the same vertical
    // line, so they are compared once both have come to rest.
    EXPECT_LT(Vector3::Distance(logObj->transform()->position(), GameObject::Find("Twin")->transform()->position()), 0.05f)
        << "layer 9 ignores layer 9, as the file says";
    // Either log may be reported first. No exit is expected: the gate reaches from y = 0 to 1 and
    // the logs come to rest inside it at 0.2.
    EXPECT_THAT(log, ::testing::UnorderedElementsAre("Gate enter Log", "Gate enter Twin"));
    EXPECT_FALSE(Physics::Raycast({0, 3, 0}, Vector3::down(), 2.4f, 1 << 0, QueryTriggerInteraction::Ignore))
        << "the disabled collider is not in the world";
}
