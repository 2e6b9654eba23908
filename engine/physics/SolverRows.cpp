// SSE passes for Bullet's sequential impulse solver.
//
//   Vectors   Bullet's vectors as SSE registers (the fourth lane never reaches a result)
//   Rows      the general row (limits on both sides) and the contact row (a push only)
//   Pass      one pass over the contacts, friction and rolling friction, in Bullet's order
#include "engine/physics/SolverRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>

// ---------------------------------------------------------------------------------------------
// Vectors
// ---------------------------------------------------------------------------------------------

namespace {

// btVector3 is four floats (not always on a 16-byte boundary inside the solver's pools).
inline __m128 Load(const btVector3& v) { return _mm_loadu_ps(v.m_floats); }

// x*x' + y*y' + z*z', summed left to right as btVector3::dot does.
inline float Dot3(__m128 a, __m128 b) {
    const __m128 p = _mm_mul_ps(a, b);
    __m128 s = _mm_add_ss(p, _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)));
    s = _mm_add_ss(s, _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 2, 2)));
    return _mm_cvtss_f32(s);
}

// btSolverBody::internalApplyImpulse: the linear part (component * impulse) * factor, the angular
// part component * (impulse * factor), each added to the body's velocity change; the fourth lane
// of the sums is left as it was.
inline void Apply(btSolverBody& body, __m128 linearComponent, __m128 angularComponent, float impulse) {
    if (!body.m_originalBody) return;
    const __m128 keepW = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 i = _mm_set1_ps(impulse);
    const __m128 lin = _mm_mul_ps(_mm_mul_ps(linearComponent, i), Load(body.m_linearFactor));
    const __m128 ang = _mm_mul_ps(angularComponent, _mm_mul_ps(i, Load(body.m_angularFactor)));
    _mm_storeu_ps(body.m_deltaLinearVelocity.m_floats, _mm_add_ps(Load(body.m_deltaLinearVelocity), _mm_and_ps(lin, keepW)));
    _mm_storeu_ps(body.m_deltaAngularVelocity.m_floats, _mm_add_ps(Load(body.m_deltaAngularVelocity), _mm_and_ps(ang, keepW)));
}

// ---------------------------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------------------------

// The impulse the row still asks for, before its limits.
inline float Wanted(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    float delta = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
    const float va = Dot3(Load(c.m_contactNormal1), Load(a.m_deltaLinearVelocity)) +
                     Dot3(Load(c.m_relpos1CrossNormal), Load(a.m_deltaAngularVelocity));
    const float vb = Dot3(Load(c.m_contactNormal2), Load(b.m_deltaLinearVelocity)) +
                     Dot3(Load(c.m_relpos2CrossNormal), Load(b.m_deltaAngularVelocity));
    delta -= va * c.m_jacDiagABInv;
    delta -= vb * c.m_jacDiagABInv;
    return delta;
}

// Applies the impulse; the row's residual as Bullet counts it.
inline btScalar Push(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c, float delta) {
    Apply(a, _mm_mul_ps(Load(c.m_contactNormal1), Load(a.m_invMass)), Load(c.m_angularComponentA), delta);
    Apply(b, _mm_mul_ps(Load(c.m_contactNormal2), Load(b.m_invMass)), Load(c.m_angularComponentB), delta);
    return static_cast<btScalar>(delta * (1. / c.m_jacDiagABInv));
}

// One row: its impulse kept between the row's limits (a contact's push has only the lower one,
// as in Bullet's own lower-limit row), then applied.
template <bool kUpperLimit> inline btScalar Row(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    float delta = Wanted(a, b, c);
    const float sum = btScalar(c.m_appliedImpulse) + delta;
    if (sum < c.m_lowerLimit) {
        delta = c.m_lowerLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_lowerLimit;
    } else if (kUpperLimit && sum > c.m_upperLimit) {
        delta = c.m_upperLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_upperLimit;
    } else {
        c.m_appliedImpulse = sum;
    }
    return Push(a, b, c, delta);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pass
// ---------------------------------------------------------------------------------------------

btScalar SseContactSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                                btPersistentManifold** manifolds, int numManifolds, btTypedConstraint** constraints,
                                                int numConstraints, const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    const int plain = SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS;
    if (numConstraints > 0 || m_tmpSolverNonContactConstraintPool.size() > 0 || (info.m_solverMode & plain) ||
        !(info.m_solverMode & SOLVER_SIMD))
        return btSequentialImpulseConstraintSolver::solveSingleIteration(iteration, bodies, numBodies, manifolds, numManifolds,
                                                                         constraints, numConstraints, info, debugDrawer);
    btScalar residual2 = 0;
    if (iteration >= info.m_numIterations) return residual2;
    // The pushes first, then friction and rolling friction bounded by the push of their contact.
    for (int j = 0; j < m_tmpSolverContactConstraintPool.size(); ++j) {
        const btSolverConstraint& c = m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]];
        const btScalar r = Row<false>(m_tmpSolverBodyPool[c.m_solverBodyIdA], m_tmpSolverBodyPool[c.m_solverBodyIdB], c);
        residual2 = btMax(residual2, r * r);
    }
    for (int j = 0; j < m_tmpSolverContactFrictionConstraintPool.size(); ++j) {
        btSolverConstraint& c = m_tmpSolverContactFrictionConstraintPool[m_orderFrictionConstraintPool[j]];
        const btScalar total = m_tmpSolverContactConstraintPool[c.m_frictionIndex].m_appliedImpulse;
        if (total > btScalar(0)) {
            c.m_lowerLimit = -(c.m_friction * total);
            c.m_upperLimit = c.m_friction * total;
            const btScalar r = Row<true>(m_tmpSolverBodyPool[c.m_solverBodyIdA], m_tmpSolverBodyPool[c.m_solverBodyIdB], c);
            residual2 = btMax(residual2, r * r);
        }
    }
    for (int j = 0; j < m_tmpSolverContactRollingFrictionConstraintPool.size(); ++j) {
        btSolverConstraint& c = m_tmpSolverContactRollingFrictionConstraintPool[j];
        const btScalar total = m_tmpSolverContactConstraintPool[c.m_frictionIndex].m_appliedImpulse;
        if (total > btScalar(0)) {
            btScalar magnitude = c.m_friction * total;
            if (magnitude > c.m_friction) magnitude = c.m_friction;
            c.m_lowerLimit = -magnitude;
            c.m_upperLimit = magnitude;
            const btScalar r = Row<true>(m_tmpSolverBodyPool[c.m_solverBodyIdA], m_tmpSolverBodyPool[c.m_solverBodyIdB], c);
            residual2 = btMax(residual2, r * r);
        }
    }
    return residual2;
}

#else

btScalar SseContactSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                                btPersistentManifold** manifolds, int numManifolds, btTypedConstraint** constraints,
                                                int numConstraints, const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    return btSequentialImpulseConstraintSolver::solveSingleIteration(iteration, bodies, numBodies, manifolds, numManifolds, constraints,
                                                                     numConstraints, info, debugDrawer);
}

#endif
