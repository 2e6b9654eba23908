// The SSE solver passes against Bullet's own: the same small pile of logs stepped in two worlds,
// one with each solver, ends bit for bit alike (a pile is chaotic: one rounding apart and the
// poses part within a few dozen steps).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/SolverRows.h"

namespace {

struct Pile {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btBoxShape floorShape{btVector3(3, 0.5f, 3)};
    btCapsuleShapeX logShape{0.15f, 0.7f};
    btCollisionObject floor;
    std::vector<std::unique_ptr<btRigidBody>> logs;

    explicit Pile(bool sse) {
        solver = sse ? std::make_unique<SseContactSolver>() : std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, solver.get(), &config);
        floor.setCollisionShape(&floorShape);
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        floor.setFriction(0.6f);
        floor.setRollingFriction(0.01f);
        world->addCollisionObject(&floor);
        btVector3 inertia;
        logShape.calculateLocalInertia(1, inertia);
        // Three crossed layers, each log tilted a little, one of them spinning: friction rows at
        // their limits and between them, contacts pushing and letting go, rolling friction on the
        // floor.
        for (int i = 0; i < 18; ++i) {
            const int layer = i / 6, k = i % 6;
            btQuaternion q(btVector3(0, 1, 0), (layer % 2 ? SIMD_HALF_PI : 0) + 0.05f * k);
            q *= btQuaternion(btVector3(1, 0, 0), 0.1f * (k - 3));
            const btVector3 p = layer % 2 ? btVector3(-1.0f + 0.4f * k, 0.3f + 0.35f * layer, 0.1f)
                                          : btVector3(0.1f, 0.3f + 0.35f * layer, -1.0f + 0.4f * k);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &logShape, inertia);
            info.m_startWorldTransform = btTransform(q, p);
            info.m_friction = 0.6f;
            info.m_rollingFriction = 0.01f;
            logs.push_back(std::make_unique<btRigidBody>(info));
            if (i == 7) logs.back()->setAngularVelocity(btVector3(0, 6, 0));
            world->addRigidBody(logs.back().get());
        }
    }
    ~Pile() {
        for (auto& l : logs) world->removeRigidBody(l.get());
        world->removeCollisionObject(&floor);
    }
};

bool Same(const btVector3& a, const btVector3& b) { return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(float)) == 0; }

}  // namespace

TEST(SolverRows, SsePassesStepAPileBitForBitAsBulletsOwn) {
    Pile reference(false), sse(true);
    int contacts = 0;
    for (int step = 0; step < 150; ++step) {
        reference.world->stepSimulation(0.02f, 0, 0.02f);
        sse.world->stepSimulation(0.02f, 0, 0.02f);
        for (int i = 0; i < reference.dispatcher.getNumManifolds(); ++i)
            contacts += reference.dispatcher.getManifoldByIndexInternal(i)->getNumContacts();
    }
    EXPECT_GT(contacts, 1000) << "the logs met";
    for (size_t i = 0; i < reference.logs.size(); ++i) {
        SCOPED_TRACE(i);
        const btTransform& a = reference.logs[i]->getWorldTransform();
        const btTransform& b = sse.logs[i]->getWorldTransform();
        EXPECT_TRUE(Same(a.getOrigin(), b.getOrigin()));
        for (int r = 0; r < 3; ++r) EXPECT_TRUE(Same(a.getBasis()[r], b.getBasis()[r]));
        EXPECT_TRUE(Same(reference.logs[i]->getLinearVelocity(), sse.logs[i]->getLinearVelocity()));
        EXPECT_TRUE(Same(reference.logs[i]->getAngularVelocity(), sse.logs[i]->getAngularVelocity()));
    }
}
