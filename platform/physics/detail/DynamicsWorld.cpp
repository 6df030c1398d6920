/*
 * Moves the active dynamic bodies to their predicted places at the end of a step, stopping fast
 * ones at the first obstacle in their way. A body whose motion exceeds its threshold is swept as a
 * sphere through the world. SweepCallback drops the hits that should not stop it, asking
 * SweepRules about objects and single triangles, and the nearest hit left shortens the body's
 * motion.
 */
#include "platform/physics/detail/DynamicsWorld.h"

namespace physics_detail {

namespace {

/// The nearest hit of a body's sweep that should stop it.
class SweepCallback : public btCollisionWorld::ClosestConvexResultCallback {
 public:
  SweepCallback(const btCollisionObject& me, const btVector3& from, const btVector3& to, const SweepRules& rules,
                btScalar allowedPenetration)
      : ClosestConvexResultCallback(from, to),
        me_(me),
        motion_(to - from),
        rules_(rules),
        allowedPenetration_(allowedPenetration) {}

  // Turns away whole objects before the costlier shape test: the body itself, those without
  // contact response, and those the rules exclude.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (other == &me_ || !other->hasContactResponse()) return false;
    return rules_.SweepMayHit(me_, *other);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const btCollisionObject* hit = r.m_hitCollisionObject;
    // Returning 1 without calling the base class leaves the closest hit as it was, so the hit is
    // ignored.
    if (hit == &me_ || !hit->hasContactResponse()) return 1;
    // The motion is in world space, so a local normal is rotated first. With an allowed
    // penetration of 0.04 and an upward normal, a motion that falls 0.03 is ignored and one that
    // falls 0.5 can stop the body.
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : hit->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Moving along or away from the surface: no impact (and no sticking to the floor).
    if (n.dot(motion_) >= -allowedPenetration_) return 1;
    // Only hits with shape info name a triangle whose side can be checked.
    if (r.m_localShapeInfo && rules_.PassesThrough(*hit, r.m_localShapeInfo->m_triangleIndex, motion_)) return 1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }

 private:
  const btCollisionObject& me_;
  btVector3 motion_;
  const SweepRules& rules_;
  btScalar allowedPenetration_;
};

}  // namespace

void DynamicsWorld::integrateTransforms(btScalar timeStep) {
  btTransform predicted;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    body->setHitFraction(1);
    if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
    body->predictIntegratedTransform(timeStep, predicted);
    const btVector3& from = body->getWorldTransform().getOrigin();
    btScalar motion2 = (predicted.getOrigin() - from).length2();
    // Both sides are squared lengths, which avoids a root; a threshold of zero turns the sweep off
    // for this body.
    if (getDispatchInfo().m_useContinuous && body->getCcdSquareMotionThreshold() > 0 &&
        body->getCcdSquareMotionThreshold() < motion2) {
      // Sweep a sphere about the centre of mass along the step's motion, keeping the rotation.
      btSphereShape sphere(body->getCcdSweptSphereRadius());
      btTransform to = predicted;
      to.setBasis(body->getWorldTransform().getBasis());
      SweepCallback sweep(*body, from, to.getOrigin(), rules_, getDispatchInfo().m_allowedCcdPenetration);
      convexSweepTest(&sphere, body->getWorldTransform(), to, sweep);
      if (sweep.hasHit() && sweep.m_closestHitFraction < 1) {
        body->setHitFraction(sweep.m_closestHitFraction);
        // Predicts again over the shortened time, so the rotation is cut as well: a hit at 0.25 of
        // a 1/60 s step moves the body for 1/240 s. The velocity stays as it was.
        body->predictIntegratedTransform(timeStep * body->getHitFraction(), predicted);
        body->setHitFraction(0);
      }
    }
    body->proceedToTransform(predicted);
  }
}

}  // namespace physics_detail
