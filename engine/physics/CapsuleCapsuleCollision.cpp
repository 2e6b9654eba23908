// Capsule against capsule in closed form.
//
//   Contact     the closest points of the two segments
//   Algorithm   the collision algorithm Bullet's dispatcher runs for each capsule pair
#include "engine/physics/CapsuleCapsuleCollision.h"

#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>

#include "engine/physics/CloseManifold.h"

// ---------------------------------------------------------------------------------------------
// Contact
// ---------------------------------------------------------------------------------------------

bool CapsuleCapsuleContact(const btTransform& poseA, int axisA, btScalar halfHeightA, btScalar radiusA, const btTransform& poseB,
                           int axisB, btScalar halfHeightB, btScalar radiusB, btScalar threshold, CapsuleCapsulePoint& out) {
    // Segment A is cA + s dA (|s| <= hA), segment B is cB + t dB (|t| <= hB), both directions of
    // unit length: the point of each closest to the other, clamped to the segments.
    const btVector3 between = poseB.getOrigin() - poseA.getOrigin();
    // Most pairs in a pile are two logs whose boxes overlap while their centres are too far apart
    // for any two points to meet (with a hair to spare for rounding).
    const btScalar reach = halfHeightA + halfHeightB + radiusA + radiusB + threshold;
    if (between.length2() > reach * reach * btScalar(1.0001) + btScalar(1e-6)) return false;
    const btVector3 dA = poseA.getBasis().getColumn(axisA), dB = poseB.getBasis().getColumn(axisB);
    const btScalar ab = dA.dot(dB), aw = dA.dot(between), bw = dB.dot(between);
    const btScalar sine2 = 1 - ab * ab;
    // Parallel segments: any pair of facing points will do; the middle of A.
    btScalar s = sine2 == 0 ? btScalar(0) : std::clamp((aw - bw * ab) / sine2, -halfHeightA, halfHeightA);
    btScalar t = s * ab - bw;
    if (t < -halfHeightB || t > halfHeightB) {
        t = std::clamp(t, -halfHeightB, halfHeightB);
        s = std::clamp(t * ab + aw, -halfHeightA, halfHeightA);
    }
    const btVector3 offsetB = dB * t;
    const btVector3 apart = between - dA * s + offsetB;  // from A's point to B's point
    const btScalar length2 = apart.length2();
    const btScalar depth = btSqrt(length2) - radiusA - radiusB;
    if (!(depth < threshold)) return false;
    btVector3 normal;
    if (length2 <= SIMD_EPSILON * SIMD_EPSILON) {
        btVector3 other;  // the axes cross: any direction across A
        btPlaneSpace1(dA, normal, other);
    } else {
        normal = apart * -btRecipSqrt(length2);
    }
    out = {normal, poseB.getOrigin() + offsetB + normal * radiusB, depth};
    return true;
}

// ---------------------------------------------------------------------------------------------
// Algorithm
// ---------------------------------------------------------------------------------------------

namespace {

class CapsuleCapsuleAlgorithm : public CloseManifoldAlgorithm {
public:
    CapsuleCapsuleAlgorithm(btPersistentManifold* shared, const btCollisionAlgorithmConstructionInfo& ci,
                            const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1)
        : CloseManifoldAlgorithm(shared, ci, body0, body1, body0->getCollisionObject(), body1->getCollisionObject()) {}

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1, const btDispatcherInfo&,
                          btManifoldResult* result) override {
        if (!wanted()) return;
        const auto* a = static_cast<const btCapsuleShape*>(body0->getCollisionShape());
        const auto* b = static_cast<const btCapsuleShape*>(body1->getCollisionShape());
        const btCollisionObject* first = body0->getCollisionObject();
        const btCollisionObject* second = body1->getCollisionObject();
        CapsuleCapsulePoint c;
        const bool hit = CapsuleCapsuleContact(body0->getWorldTransform(), a->getUpAxis(), a->getHalfHeight(), a->getRadius(),
                                               body1->getWorldTransform(), b->getUpAxis(), b->getHalfHeight(), b->getRadius(),
                                               Threshold(first, second, result), c);
        Report(first, second, result, hit, c.normalOnSecond, c.pointOnSecond, c.depth);
    }

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override {
            void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleCapsuleAlgorithm));
            return new (mem) CapsuleCapsuleAlgorithm(ci.m_manifold, ci, body0, body1);
        }
    };
};

}  // namespace

void RegisterCapsuleCapsuleCollision(btCollisionDispatcher& dispatcher) {
    static CapsuleCapsuleAlgorithm::CreateFunc create;
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &create);
}
