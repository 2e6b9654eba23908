// A pair's contact manifold kept only while the pair has contact points.
//
// Bullet's own algorithms give every pair of overlapping bounding boxes a manifold for as long as
// the boxes overlap. A log's box is far larger than the log (a tilted log fills most of it), so in a
// pile four pairs in five never touch, yet each empty manifold is visited every step by the island
// builder and the solver's setup: in a bin of a thousand logs, 22,000 manifolds for 4,500 with
// points. Here the manifold is taken from the dispatcher's pool when the first point is found and
// given back once the last point has left, which is when the pair would have nothing to solve
// anyway. A manifold handed down by a compound shape belongs to it and is only filled.
#pragma once

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>

class CloseManifoldAlgorithm : public btActivatingCollisionAlgorithm {
public:
    // `first` and `second` are the objects in the order the manifold keeps them.
    CloseManifoldAlgorithm(btPersistentManifold* shared, const btCollisionAlgorithmConstructionInfo& ci,
                           const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1, const btCollisionObject* first,
                           const btCollisionObject* second)
        : btActivatingCollisionAlgorithm(ci, body0, body1), manifold_(shared), shared_(shared != nullptr) {
        wanted_ = shared_ || m_dispatcher->needsCollision(first, second);
    }
    ~CloseManifoldAlgorithm() override {
        if (!shared_ && manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
        return 1;  // no continuous detection, as for Bullet's own convex pairs without a swept sphere
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (manifold_ && !shared_) manifolds.push_back(manifold_);
    }

protected:
    bool wanted() const { return wanted_; }

    // The distance under which the two surfaces make a contact point: the manifold's, also before
    // there is one (the dispatcher's rule for new manifolds).
    // The shapes stay as they are while the pair lasts (the engine takes a body out of the world
    // to change its shape), so the figure is worked out once: it asks each shape for its bounds.
    btScalar Threshold(const btCollisionObject* first, const btCollisionObject* second, const btManifoldResult* result) {
        if (manifold_) return manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
        if (breaking_ < 0) {
            breaking_ = gContactBreakingThreshold;
            auto* d = static_cast<btCollisionDispatcher*>(m_dispatcher);
            if (d->getDispatcherFlags() & btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD)
                breaking_ = btMin(first->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                                  second->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold));
        }
        return breaking_ + result->m_closestPointDistanceThreshold;
    }

    // One step's outcome: the new point if there is one, then the manifold's old points checked
    // against the poses; an own manifold left empty goes back to the pool.
    void Report(const btCollisionObject* first, const btCollisionObject* second, btManifoldResult* result, bool hit,
                const btVector3& normalOnSecond, const btVector3& pointOnSecond, btScalar depth) {
        if (!manifold_) {
            if (!hit) return;
            manifold_ = m_dispatcher->getNewManifold(first, second);
        }
        result->setPersistentManifold(manifold_);
        if (hit) result->addContactPoint(normalOnSecond, pointOnSecond, depth);
        if (shared_) return;
        if (manifold_->getNumContacts()) result->refreshContactPoints();
        if (!manifold_->getNumContacts()) {
            result->setPersistentManifold(nullptr);
            m_dispatcher->releaseManifold(manifold_);
            manifold_ = nullptr;
        }
    }

private:
    btPersistentManifold* manifold_;
    bool shared_;
    bool wanted_ = false;
    btScalar breaking_ = -1;
};
