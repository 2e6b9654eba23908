// Capsule against box in closed form.
//
//   Geometry    the segment's closest points to a solid box, and the push-out of one inside it
//   Contact     which point of the segment becomes the contact
//   Algorithm   the collision algorithm Bullet's dispatcher runs for each capsule-box pair
#include "engine/physics/CapsuleBoxCollision.h"

#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/CloseManifold.h"

// ---------------------------------------------------------------------------------------------
// Geometry (all in the box's own frame: centred, axis-aligned, the inner box's half extents e)
// ---------------------------------------------------------------------------------------------

namespace {

btVector3 Clamp(const btVector3& p, const btVector3& e) {
    return {std::clamp(p.x(), -e.x(), e.x()), std::clamp(p.y(), -e.y(), e.y()), std::clamp(p.z(), -e.z(), e.z())};
}

btScalar SquaredDistance(const btVector3& p, const btVector3& e) { return (p - Clamp(p, e)).length2(); }

// The closest point of the segment s + t d (t in 0..1) to the box. The squared distance is a
// convex function of t made of quadratic pieces between the parameters where the segment crosses
// a face's plane; each piece is minimised exactly. `flatEnd` is the other end of the stretch of
// equally close points when the minimum lies on a piece that does not change (a segment parallel
// to a face), else t itself.
struct Closest {
    btScalar t, flatEnd, squared;
};
Closest ClosestOnSegment(const btVector3& s, const btVector3& d, const btVector3& e) {
    btScalar cuts[8];
    int n = 0;
    cuts[n++] = 0;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (btScalar side : {-e[i], e[i]}) {
            const btScalar t = (side - s[i]) / d[i];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    cuts[n++] = 1;
    for (int i = 1; i < n; ++i)  // at most eight: an insertion sort
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    Closest best{0, 0, SIMD_INFINITY};
    for (int k = 0; k + 1 < n; ++k) {
        const btScalar t0 = cuts[k], t1 = cuts[k + 1];
        if (t1 <= t0) continue;
        // On this piece each coordinate is below, inside or above the box throughout.
        const btVector3 mid = s + d * (0.5f * (t0 + t1));
        btScalar slope = 0, offset = 0;
        for (int i = 0; i < 3; ++i) {
            if (mid[i] >= -e[i] && mid[i] <= e[i]) continue;
            const btScalar plane = mid[i] > e[i] ? e[i] : -e[i];
            slope += d[i] * d[i];
            offset += d[i] * (s[i] - plane);
        }
        const bool flat = slope <= btScalar(1e-12) * d.length2();
        const btScalar t = flat ? t0 : std::clamp(-offset / slope, t0, t1);
        const btScalar sq = SquaredDistance(s + d * t, e);
        // A flat piece wins a tie with the end of its neighbour: it holds the whole stretch.
        if (sq < best.squared || (flat && sq <= best.squared * btScalar(1.00001) + btScalar(1e-10))) best = {t, flat ? t1 : t, sq};
    }
    return best;
}

// A segment reaching into the box: the direction (from the box outwards) that takes it out with
// the least travel, over the box's faces and the segment crossed with the box's edges.
struct PushOut {
    btVector3 normal;
    btScalar reach;  // the box's extent along the normal
};
PushOut LeastOverlap(const btVector3& s, const btVector3& d, const btVector3& e) {
    PushOut best{btVector3(0, 1, 0), e.y()};
    btScalar bestTravel = SIMD_INFINITY;
    auto consider = [&](btVector3 axis, btScalar bias) {
        const btScalar len = axis.length();
        if (len < btScalar(1e-6)) return;
        axis /= len;
        const btScalar reach = e.x() * std::fabs(axis.x()) + e.y() * std::fabs(axis.y()) + e.z() * std::fabs(axis.z());
        const btScalar p0 = s.dot(axis), p1 = (s + d).dot(axis);
        // Out along +axis: the segment's lowest point must rise above the box; along -axis the
        // highest must sink below it.
        const btScalar up = reach - std::min(p0, p1), down = reach + std::max(p0, p1);
        if (up * bias < bestTravel) bestTravel = up * bias, best = {axis, reach};
        if (down * bias < bestTravel) bestTravel = down * bias, best = {-axis, reach};
    };
    const btVector3 dir = d.length2() > 0 ? d.normalized() : btVector3(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        btVector3 a(0, 0, 0);
        a[i] = 1;
        consider(a, 1);
        // Edge axes only when clearly better: a face is the steadier push for a resting log.
        consider(dir.cross(a), btScalar(1.05));
    }
    return best;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Contact
// ---------------------------------------------------------------------------------------------

bool CapsuleBoxContact(const btTransform& capsulePose, int axis, btScalar halfHeight, btScalar radius, const btTransform& boxPose,
                       const btVector3& innerHalfExtents, btScalar boxMargin, btScalar threshold, CapsuleBoxPoint& out) {
    const btTransform toBox = boxPose.inverse() * capsulePose;
    btVector3 along(0, 0, 0);
    along[axis] = halfHeight;
    const btVector3 s = toBox * -along;
    const btVector3 d = toBox * along - s;
    const btVector3& e = innerHalfExtents;
    // The segment meets the inner box: the two roundings add up.
    const btScalar rounding = radius + boxMargin;
    auto give = [&](const btVector3& normal, const btVector3& onInner, btScalar depth) {
        if (depth >= threshold) return false;
        out = {boxPose.getBasis() * normal, boxPose * (onInner + normal * boxMargin), depth};
        return true;
    };

    const Closest c = ClosestOnSegment(s, d, e);
    if (c.squared > btScalar(1e-12)) {
        // Apart, or the surfaces overlapping by less than the roundings. Along a face the middle
        // of the stretch of equally close points: the support of a log lying flat, with no twist.
        const btVector3 p = s + d * (0.5f * (c.t + c.flatEnd)), q = Clamp(p, e), v = p - q;
        const btScalar dist = v.length();
        if (dist <= btScalar(1e-6)) return false;
        return give(v / dist, q, dist - rounding);
    }

    // The segment itself touches or enters the inner box: out along the least overlap, from the
    // segment's deepest point (the middle of a segment lying along the face).
    const PushOut push = LeastOverlap(s, d, e);
    const btScalar p0 = s.dot(push.normal), p1 = (s + d).dot(push.normal);
    const btScalar t = std::fabs(p0 - p1) <= btScalar(0.01) ? btScalar(0.5) : (p0 < p1 ? btScalar(0) : btScalar(1));
    const btVector3 point = s + d * t;
    const btScalar p = point.dot(push.normal);
    return give(push.normal, point + push.normal * (push.reach - p), (p - push.reach) - rounding);
}

// ---------------------------------------------------------------------------------------------
// Algorithm
// ---------------------------------------------------------------------------------------------

namespace {

class CapsuleBoxAlgorithm : public CloseManifoldAlgorithm {
public:
    // The manifold is always capsule first, box second: the points are given on the box.
    CapsuleBoxAlgorithm(btPersistentManifold* shared, const btCollisionAlgorithmConstructionInfo& ci,
                        const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1, bool swapped)
        : CloseManifoldAlgorithm(shared, ci, body0, body1, (swapped ? body1 : body0)->getCollisionObject(),
                                 (swapped ? body0 : body1)->getCollisionObject()),
          swapped_(swapped) {}

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1, const btDispatcherInfo&,
                          btManifoldResult* result) override {
        if (!wanted()) return;
        const btCollisionObjectWrapper* capsuleWrap = swapped_ ? body1 : body0;
        const btCollisionObjectWrapper* boxWrap = swapped_ ? body0 : body1;
        const auto* capsule = static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
        const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
        const btCollisionObject* first = capsuleWrap->getCollisionObject();
        const btCollisionObject* second = boxWrap->getCollisionObject();
        CapsuleBoxPoint c;
        const bool hit = CapsuleBoxContact(capsuleWrap->getWorldTransform(), capsule->getUpAxis(), capsule->getHalfHeight(),
                                           capsule->getRadius(), boxWrap->getWorldTransform(), box->getHalfExtentsWithoutMargin(),
                                           box->getMargin(), Threshold(first, second, result), c);
        Report(first, second, result, hit, c.normalOnBox, c.pointOnBox, c.depth);
    }

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        explicit CreateFunc(bool swapped) { m_swapped = swapped; }
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override {
            void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
            return new (mem) CapsuleBoxAlgorithm(ci.m_manifold, ci, body0, body1, m_swapped);
        }
    };

private:
    bool swapped_;
};

}  // namespace

void RegisterCapsuleBoxCollision(btCollisionDispatcher& dispatcher) {
    static CapsuleBoxAlgorithm::CreateFunc capsuleFirst(false), boxFirst(true);
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleFirst);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxFirst);
}
