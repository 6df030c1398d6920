/*
 * Enters a collider into the current physics world on enable, takes it out on disable, and finds
 * its body by walking up the parents.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Widget.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>

Collider::~Collider() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) {
    w->ForgetCollider(this);
  } else {
    // The ignore lists name each pair on both sides; without a world to clear them, the partners
    // would keep dangling pointers.
    for (Collider* p : ignoredWith_) std::erase(p->ignoredWith_, this);
  }
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!widget()) return nullptr;
  // Starts at the collider's own object; a disabled Rigidbody is passed over and the search goes
  // on upwards.
  for (const Transform* t = &widget()->transform(); t; t = t->parent())
    if (Rigidbody* rb = t->widget()->GetComponent<Rigidbody>(); rb && rb->enabled()) return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  if (PhysicsWorld* w = PhysicsWorld::Current()) return w->ColliderBounds(*this);
  return Bounds(widget() ? widget()->transform().position() : Vector3(0), Vector3(0));
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddCollider(this);
}

void Collider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveCollider(this);
}

REGISTER_COMPONENT(Collider) {
  t.Field("isTrigger", &Collider::isTrigger);
  t.Field("sharedMaterial", &Collider::sharedMaterial);
}
