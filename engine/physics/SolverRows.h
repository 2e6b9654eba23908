// Bullet's sequential impulse solver with its passes over the contact rows (the push along each
// normal, then friction and rolling friction between their limits) written with SSE. The Bullet
// of Linux distributions is built without its SSE rows, so every pass runs the plain reference
// rows, a good part of each physics step in a pile of logs. These do the same arithmetic in the
// same order, so a step comes out the same to the last bit; worlds with joints, or a solver mode
// the engine does not use, take Bullet's own pass.
#pragma once

#include <btBulletDynamicsCommon.h>

class SseContactSolver : public btSequentialImpulseConstraintSolver {
protected:
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                  int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;
};
