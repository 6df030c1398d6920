#pragma once
// Internal: Bullet's discrete dynamics world with our continuous collision detection. Bullet's
// own sweep works only for single convex shapes and knows nothing of ignored pairs, layers
// or one-sided triangles; this one sweeps the centre of mass of any body and asks the
// physics world which objects may stop it.

#include <btBulletDynamicsCommon.h>

namespace physics_detail {

/// What the sweep asks of the physics world.
class SweepRules {
 public:
  virtual ~SweepRules() = default;
  /// Whether `other` may stop the moving body `me`.
  virtual bool SweepMayHit(const btCollisionObject& me, const btCollisionObject& other) const = 0;
  /// Whether a motion along `motion` passes through triangle `triangle` of `hit` (its back).
  virtual bool PassesThrough(const btCollisionObject& hit, int triangle, const btVector3& motion) const = 0;
};

class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config, const SweepRules& rules)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), rules_(rules) {}

 protected:
  void integrateTransforms(btScalar timeStep) override;
  /// Bullet's speculative contacts bypass our contact filtering; the sweep above replaces them.
  void createPredictiveContacts(btScalar) override { releasePredictiveContacts(); }

 private:
  const SweepRules& rules_;
};

}  // namespace physics_detail
