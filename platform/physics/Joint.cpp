/*
 * Hands a joint to the current physics world on enable and takes it back on disable or
 * destruction; without a world these do nothing.
 */
#include "platform/physics/Joint.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

Joint::~Joint() {
  // A slot still set means the world may still refer to this joint, so it must be removed before
  // the memory goes.
  if (slot_)
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveJoint(this);
}

void Joint::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddJoint(this);
}

void Joint::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveJoint(this);
}

REGISTER_COMPONENT(Joint) {
  t.Field("connectedBody", &Joint::connectedBody);
  t.Field("anchor", &Joint::anchor);
  t.Field("axis", &Joint::axis);
  t.Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor);
  t.Field("connectedAnchor", &Joint::connectedAnchor);
  t.Field("breakForce", &Joint::breakForce);
  t.Field("enableCollision", &Joint::enableCollision);
}
