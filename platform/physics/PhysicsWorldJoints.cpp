// Joints: hinge, character (cone-twist) and fixed joints built as Bullet constraints between
// two bodies (or a body and the world) once both are in the world, rebuilt when a body is, and
// broken by the solver's impulse threshold.
#include "platform/core/Widget.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>

using namespace physics_detail;

namespace {

/// A rotation whose z axis is `z` (hinges turn about their frame's z).
btMatrix3x3 BasisWithZ(const btVector3& z) {
  // btPlaneSpace1 needs a unit z and gives x and y that complete a right-handed set. The matrix
  // constructor takes rows, so the three axes are spread to land in its columns.
  btVector3 x, y;
  btPlaneSpace1(z, x, y);
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

/// A rotation with x along `x` and z along `swing` (made perpendicular to x).
btMatrix3x3 BasisWithXZ(const btVector3& x, const btVector3& swing) {
  btVector3 z = swing - x * swing.dot(x);
  // A swing axis within about 0.0001 of parallel to x leaves nothing to normalize, so a
  // perpendicular picked by btPlaneSpace1 takes its place.
  if (z.length2() < btScalar(1e-8)) {
    btVector3 y;
    btPlaneSpace1(x, y, z);
  }
  z.normalize();
  btVector3 y = z.cross(x);
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

// A zero, tiny, infinite or NaN vector gives the fallback: NaN fails the length comparison,
// infinity fails isfinite.
btVector3 NormalizedOr(const Vector3& v, const btVector3& fallback) {
  btVector3 b = ToBt(v);
  btScalar len = b.length();
  return len > btScalar(1e-6) && std::isfinite(len) ? b / len : fallback;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Registration

void PhysicsWorld::Impl::AddJoint(Joint* jt) {
  // slot_ doubles as the registered mark, so adding twice does nothing. The constraint itself is
  // built later, when ProcessDirty sees jointsDirty.
  if (jt->slot_) return;
  auto j = std::make_unique<JointSlot>();
  j->joint = jt;
  j->ref.Reset(jt);
  j->index = joints.size();
  jt->slot_ = j.get();
  joints.push_back(std::move(j));
  jointsDirty = true;
}

void PhysicsWorld::Impl::RemoveJoint(Joint* jt) {
  JointSlot* j = jt->slot_;
  if (!j) return;
  jt->slot_ = nullptr;
  // Detaching comes first: Bullet and both bodies' joint lists hold raw pointers that must be gone
  // before the slot is freed.
  DetachJoint(j);
  SwapRemove(joints, j->index);
}

// ---------------------------------------------------------------------------------------
// Joints

void PhysicsWorld::Impl::DetachJoint(JointSlot* j) {
  if (j->constraint) {
    world->removeConstraint(j->constraint.get());
    j->constraint.reset();
  }
  if (j->a) std::erase(j->a->joints, j);
  if (j->b) std::erase(j->b->joints, j);
  // framesKnown stays set, so a rebuilt joint keeps the frames of its first forming and not those
  // of the pose it is rebuilt in.
  j->a = j->b = nullptr;
  j->dirty = true;
}

void PhysicsWorld::Impl::RemoveJointsOf(ObjectSlot* o) {
  // Works on a copy, because DetachJoint erases from o->joints during the loop.
  std::vector<JointSlot*> list = o->joints;
  for (JointSlot* j : list) DetachJoint(j);
  o->joints.clear();
  if (!list.empty()) jointsDirty = true;
}

// The flag is cleared even if some joints cannot be built yet. They wait until a new joint or a
// rebuilt body sets it again.
void PhysicsWorld::Impl::RebuildJoints() {
  jointsDirty = false;
  for (auto& j : joints)
    if (!j->constraint && j->joint && j->ref) BuildJoint(j.get());
}

// Returns false, with nothing changed, while either body is unregistered or out of the world, or
// when both ends are the same body. Without a connected body the joint holds to the world.
bool PhysicsWorld::Impl::BuildJoint(JointSlot* j) {
  Joint* jt = j->joint;
  auto ita = bodyByWidget.find(jt->widget());
  if (ita == bodyByWidget.end()) return false;
  ObjectSlot* a = ita->second;
  ObjectSlot* b = nullptr;
  if (Rigidbody* other = jt->connectedBody.Get()) {
    b = other->slot_;
    if (!b || b == a) return false;
  }
  if (!a->inWorld || (b && !b->inWorld)) return false;

  // The joint's frame in each object's frame, fixed when the joint first forms.
  if (!j->framesKnown) {
    const Transform& ta = *a->transform;
    btTransform poseA = PoseOf(ta);
    btVector3 axis = NormalizedOr(jt->axis, btVector3(1, 0, 0));
    btMatrix3x3 basis = btMatrix3x3::getIdentity();
    switch (jt->kind()) {
      case Joint::Kind::Hinge:
        basis = BasisWithZ(axis);
        break;
      case Joint::Kind::Character:
        basis = BasisWithXZ(axis, NormalizedOr(static_cast<CharacterJoint*>(jt)->swingAxis, btVector3(0, 1, 0)));
        break;
      case Joint::Kind::Fixed:
        break;
    }
    // Bullet poses carry no scale, so it goes into the anchor: an anchor at y 0.5 on an object
    // scaled by 2 sits at y 1.
    j->frameA = btTransform(basis, ToBt(jt->anchor * ta.lossyScale()));
    btTransform worldFrame = poseA * j->frameA;
    if (b) {
      const Transform& tb = *b->transform;
      btTransform poseB = PoseOf(tb);
      Vector3 sb = tb.lossyScale();
      if (jt->autoConfigureConnectedAnchor) {
        // The second frame is placed where the first one is now, so the joint starts without
        // error. The anchor is written back unscaled, with 0 on an axis whose scale is 0.
        j->frameB = poseB.inverseTimes(worldFrame);
        Vector3 o = FromBt(j->frameB.getOrigin());
        jt->connectedAnchor =
            Vector3(sb.x != 0 ? o.x / sb.x : 0, sb.y != 0 ? o.y / sb.y : 0, sb.z != 0 ? o.z / sb.z : 0);
      } else {
        // Just the position comes from the component; the rotation still follows the current
        // poses, so the pose at forming is the joint's zero angle.
        j->frameB = btTransform(poseB.getBasis().transpose() * worldFrame.getBasis(), ToBt(jt->connectedAnchor * sb));
      }
    } else {
      if (jt->autoConfigureConnectedAnchor) {
        j->frameB = worldFrame;
        jt->connectedAnchor = FromBt(worldFrame.getOrigin());
      } else {
        j->frameB = btTransform(worldFrame.getBasis(), ToBt(jt->connectedAnchor));
      }
    }
    j->framesKnown = true;
  }

  btRigidBody& ra = *a->bt;
  btRigidBody& rb = b ? *b->bt : btTypedConstraint::getFixedBody();
  // Bullet's body origin is the centre of mass, offset from the transform by principal. Converting
  // at each build lets frameA and frameB outlive a change of colliders that moves that centre.
  btTransform fa = a->principal.inverseTimes(j->frameA);
  btTransform fb = b ? b->principal.inverseTimes(j->frameB) : j->frameB;
  std::unique_ptr<btTypedConstraint> c;
  switch (jt->kind()) {
    case Joint::Kind::Hinge: {
      auto* hj = static_cast<HingeJoint*>(jt);
      auto hinge = std::make_unique<btHingeConstraint>(ra, rb, fa, fb);
      if (hj->useLimits) {
        // Bullet measures the connected frame against this one; ours is this body against
        // the connected one.
        float lo = std::min(hj->limits.min, hj->limits.max), hi = std::max(hj->limits.min, hj->limits.max);
        // The measuring direction is opposite, so the limits swap and change sign: -30 to 90
        // degrees becomes -90 to 30.
        hinge->setLimit(-hi * Math::kDeg2Rad, -lo * Math::kDeg2Rad);
      }
      c = std::move(hinge);
      break;
    }
    case Joint::Kind::Character: {
      auto* cj = static_cast<CharacterJoint*>(jt);
      // For limits of -20 and 70 the middle is 25, so the frame turns by -25 degrees and the twist
      // range below is 45 to each side.
      float lo = std::min(cj->lowTwistLimit.limit, cj->highTwistLimit.limit);
      float hi = std::max(cj->lowTwistLimit.limit, cj->highTwistLimit.limit);
      // Bullet's twist range is symmetric: turn this side's frame to the middle of ours.
      btTransform centred = fa;
      centred.setBasis(fa.getBasis() *
                       btMatrix3x3(btQuaternion(btVector3(1, 0, 0), -(lo + hi) * 0.5f * Math::kDeg2Rad)));
      auto cone = std::make_unique<btConeTwistConstraint>(ra, rb, centred, fb);
      cone->setLimit(std::max(0.0f, cj->swing1Limit.limit) * Math::kDeg2Rad,
                     std::max(0.0f, cj->swing2Limit.limit) * Math::kDeg2Rad, (hi - lo) * 0.5f * Math::kDeg2Rad);
      c = std::move(cone);
      break;
    }
    case Joint::Kind::Fixed:
      c = std::make_unique<btFixedConstraint>(ra, rb, fa, fb);
      break;
  }
  // Bullet compares impulses, so the force is multiplied by the step length: 100 over a 0.02
  // second step breaks at 2. An infinite force leaves Bullet's own unbreakable default.
  if (std::isfinite(jt->breakForce))
    c->setBreakingImpulseThreshold(std::max(0.0f, jt->breakForce) * static_cast<float>(stepLength));
  world->addConstraint(c.get(), !jt->enableCollision);
  j->constraint = std::move(c);
  j->a = a;
  j->b = b;
  a->joints.push_back(j);
  if (b) b->joints.push_back(j);
  j->dirty = false;
  // A sleeping body would not react to the new constraint.
  ra.activate(true);
  if (b) rb.activate(true);
  return true;
}

// Bullet disables a constraint whose impulse passes its threshold, so a disabled one here means a
// break. It leaves the world before the message goes out, and the message carries the breakForce
// setting, not the measured load.
void PhysicsWorld::Impl::CheckJointBreaks() {
  for (size_t i = 0; i < joints.size(); ++i) {
    JointSlot* j = joints[i].get();
    if (!j->constraint || j->constraint->isEnabled()) continue;
    Joint* jt = j->ref.Get();
    DetachJoint(j);
    if (!jt) continue;
    float force = jt->breakForce;
    jt->widget()->SendMessage("OnJointBreak", {force});
    Destroy(jt);
  }
}
