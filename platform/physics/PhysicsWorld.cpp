// The physics world: its Bullet set-up, the collision rules Bullet asks during a step (which
// pairs meet, one-sided triangles, combined materials), the step itself, and the public
// operations that hand over to the parts in PhysicsWorldSync.cpp, PhysicsWorldJoints.cpp and
// PhysicsWorldQueries.cpp.
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Widget.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>

using namespace physics_detail;

namespace {

// Both are set by the constructor, so the world made last is the current one. NearCallback needs
// gImpl because Bullet calls it as a plain function with no pointer to the world.
PhysicsWorld* gCurrent = nullptr;
PhysicsWorld::Impl* gImpl = nullptr;

/// A mesh contact counts as a front contact when its normal leans this much towards the face.
constexpr btScalar kFrontFace = btScalar(1e-3);

}  // namespace

PhysicsWorld::Impl::Impl(Engine& e) : engine(e) {
  // The settings come first: BuildWorld reads gravity, iterations and the bounce threshold from
  // them, and a given time step must reach the clock before stepLength is taken from it.
  settings.Load(engine.resources());
  if (settings.fixedTimestep) engine.clock().fixedDeltaTime = *settings.fixedTimestep;
  stepLength = engine.clock().fixedDeltaTime;
  BuildWorld();
}

void PhysicsWorld::Impl::BuildWorld() {
  // The world goes before what it was made with.
  world.reset();
  solver.reset();
  broadphase.reset();
  dispatcher.reset();
  config.reset();
  // Runs at construction and again when an unloading scene leaves the world empty. Each part is
  // handed raw pointers to those made before it, so the order of creation matters.
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  dispatcher->setNearCallback(&Impl::NearCallback);
  boxCapsule.m_swapped = true;
  // Bullet looks algorithms up by the ordered pair of shape types, so capsule against box needs an
  // entry for either order.
  dispatcher->registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleBox);
  dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxCapsule);
  broadphase = std::make_unique<btDbvtBroadphase>();
  // The filter gets a pointer to the live settings, not a copy, so later layer changes need no new
  // filter.
  filter.settings = &settings;
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get(), *this);
  world->setGravity(ToBt(settings.gravity));
  // Bullet now refreshes the bounds of active objects only. Code that moves a body itself must
  // update its bounds, as ApplyInput does with updateSingleAabb.
  world->setForceUpdateAllAabbs(false);
  btContactSolverInfo& info = world->getSolverInfo();
  // The solver gets at least one iteration, whatever the settings hold.
  info.m_numIterations = std::max(1, settings.solverIterations);
  info.m_restitutionVelocityThreshold = settings.bounceThreshold;
  world->getDispatchInfo().m_useContinuous = true;
}

PhysicsWorld::Impl::~Impl() {
  // Constraints before bodies, bodies before shapes.
  for (auto& j : joints)
    if (j->constraint) {
      world->removeConstraint(j->constraint.get());
      j->constraint.reset();
    }
  for (auto& o : objects)
    if (o->inWorld) world->removeRigidBody(o->bt.get());
  // Colliders, bodies and joints may outlive the world, so their slot pointers are cleared before
  // the slots are destroyed.
  for (auto& s : colliders)
    if (s->collider) s->collider->slot_ = nullptr;
  for (auto& o : objects)
    if (o->rb) o->rb->slot_ = nullptr;
  for (auto& j : joints)
    if (j->joint) j->joint->slot_ = nullptr;
  objects.clear();
  joints.clear();
  world.reset();
  colliders.clear();
  graveyard.clear();
}

// ---------------------------------------------------------------------------------------
// Rules

bool PhysicsWorld::Impl::Interact(const ColliderSlot& a, const ColliderSlot& b) const {
  // Colliders of one body do not meet each other. Two colliders without an owner pass this test
  // and are turned away by the last lines.
  if (a.owner && a.owner == b.owner) return false;
  if (!settings.LayersCollide(a.layer, b.layer)) return false;
  // The two flags, kept up to date by SetIgnore, spare most pairs the set lookup.
  if (a.hasIgnores && b.hasIgnores && a.ref && b.ref &&
      ignores.count(MakeKey(a.ref.Raw()->InstanceId(), b.ref.Raw()->InstanceId())))
    return false;
  // A trigger needs a body on either side, and a kinematic one will do; a solid pair needs a
  // dynamic body. So a kinematic trigger meets a static wall, while a solid kinematic body does
  // not.
  if (a.isTrigger || b.isTrigger) return a.owner || b.owner;
  return (a.owner && a.owner->dynamic) || (b.owner && b.owner->dynamic);
}

PairVerdict PhysicsWorld::Impl::Verdict(const ObjectSlot& a, const ObjectSlot& b) const {
  // With one collider on either side, a single answer holds for the whole pair. Otherwise one
  // interacting combination is enough to let the pair through, and PostProcess then sorts its
  // contact points one by one. An object without colliders ends up Apart.
  if (a.colliders.size() == 1 && b.colliders.size() == 1)
    return Interact(*a.colliders[0], *b.colliders[0]) ? PairVerdict::Meet : PairVerdict::Apart;
  for (const ColliderSlot* x : a.colliders)
    for (const ColliderSlot* y : b.colliders)
      if (Interact(*x, *y)) return PairVerdict::PerPoint;
  return PairVerdict::Apart;
}

bool PhysicsWorld::Impl::SweepMayHit(const btCollisionObject& me, const btCollisionObject& other) const {
  const ObjectSlot* a = SlotOf(&me);
  const ObjectSlot* b = SlotOf(&other);
  // An object without a slot has no rules to ask, so the sweep may hit it.
  if (!a || !b) return true;
  if (a->bodyKey() == b->bodyKey()) return false;
  return Verdict(*a, *b) != PairVerdict::Apart;
}

bool PhysicsWorld::Impl::BackFace(const ObjectSlot& mesh, int triangle, const btVector3& towardsOther) const {
  const ColliderSlot* s = mesh.colliders.empty() ? nullptr : mesh.colliders[0];
  // Anything that is not a known triangle of a mesh is reported as not a back face, so its contact
  // is kept.
  if (!s || !s->mesh || triangle < 0 || triangle >= static_cast<int>(s->mesh->normals.size())) return false;
  btVector3 n = mesh.bt->getWorldTransform().getBasis() * s->mesh->normals[static_cast<size_t>(triangle)];
  // Scaling the threshold by the length lets callers pass a direction of any length: with length 2
  // the dot product must exceed 0.002. A direction lying in the triangle's plane gives 0 and
  // counts as the back.
  return n.dot(towardsOther) <= kFrontFace * towardsOther.length();
}

bool PhysicsWorld::Impl::PassesThrough(const btCollisionObject& hit, int triangle, const btVector3& motion) const {
  const ObjectSlot* o = SlotOf(&hit);
  // One-sidedness applies to concave meshes alone. For a floor facing up, motion (0, -1, 0) is
  // negated to (0, 1, 0), a front hit that stops the body; motion (0, 1, 0) from below passes
  // through.
  if (!o || !o->concaveMesh) return false;
  // The body comes from behind the face when it moves along the face's normal.
  return BackFace(*o, triangle, -motion);
}

void PhysicsWorld::Impl::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  Impl* self = gImpl;
  const ObjectSlot* a = SlotOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
  const ObjectSlot* b = SlotOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
  // If either object has no slot, the pair gets Bullet's ordinary handling without the rules here.
  const PairVerdict verdict = (self && a && b) ? self->Verdict(*a, *b) : PairVerdict::Meet;
  if (verdict == PairVerdict::Apart) {
    // Ignored now (a layer, an ignored pair, a kinematic body): drop what was touching.
    if (pair.m_algorithm && self) {
      self->manifolds.resize(0);
      // Manifolds persist between steps, so returning without clearing them would leave old
      // contact points for the solver and the tracker to find.
      pair.m_algorithm->getAllContactManifolds(self->manifolds);
      for (int i = 0; i < self->manifolds.size(); ++i) self->manifolds[i]->clearManifold();
    }
    return;
  }
  // Bullet finds the contacts first, creating the pair's algorithm if needed; PostProcess can then
  // remove or adjust the points before the solver runs.
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
  if (self && a && b && pair.m_algorithm) self->PostProcess(pair, verdict);
}

template <typename Visit>
void PhysicsWorld::Impl::ForEachContactPoint(btCollisionAlgorithm& algorithm, Visit&& visit) {
  // The list is a member reused by every walk, so a visitor must not start another walk or refill
  // it.
  manifolds.resize(0);
  algorithm.getAllContactManifolds(manifolds);
  for (int i = 0; i < manifolds.size(); ++i) {
    btPersistentManifold* m = manifolds[i];
    const ObjectSlot* o0 = SlotOf(m->getBody0());
    const ObjectSlot* o1 = SlotOf(m->getBody1());
    if (!o0 || !o1) continue;
    // Visitors may remove the current point, and Bullet fills the gap with the last one. Walking
    // backwards keeps that harmless: removing point 1 of 4 moves point 3 into its place, and point
    // 3 has already been visited.
    for (int j = m->getNumContacts() - 1; j >= 0; --j) {
      btManifoldPoint& p = m->getContactPoint(j);
      visit(ContactPointAt{*m, j, p, *o0, *o1, o0->ColliderAt(p.m_index0), o1->ColliderAt(p.m_index1)});
    }
  }
}

void PhysicsWorld::Impl::PostProcess(btBroadphasePair& pair, PairVerdict verdict) {
  ForEachContactPoint(*pair.m_algorithm, [&](const ContactPointAt& at) {
    const ColliderSlot* c0 = at.collider0;
    const ColliderSlot* c1 = at.collider1;
    // The verdict Meet has already settled the only collider pair, so Interact is asked again just
    // for PerPoint. A point that cannot be traced to a collider on both sides is dropped.
    if (!c0 || !c1 || (verdict == PairVerdict::PerPoint && !Interact(*c0, *c1))) {
      at.Remove();
      return;
    }
    // One-sided triangles: the normal points from body 1 to body 0.
    btManifoldPoint& p = at.point;
    // Seen from object 0, the other body lies against the normal, hence the minus sign; seen from
    // object 1 it lies along it.
    if ((at.object0.concaveMesh && BackFace(at.object0, p.m_index0, -p.m_normalWorldOnB)) ||
        (at.object1.concaveMesh && BackFace(at.object1, p.m_index1, p.m_normalWorldOnB))) {
      at.Remove();
      return;
    }
    // Replaces the values Bullet worked out for the two bodies as wholes, so every collider of a
    // compound body acts with its own material.
    p.m_combinedFriction = PhysicMaterial::Combine(c0->mat->dynamicFriction, c0->mat->frictionCombine,
                                                   c1->mat->dynamicFriction, c1->mat->frictionCombine);
    p.m_combinedRestitution = PhysicMaterial::Combine(c0->mat->bounciness, c0->mat->bounceCombine, c1->mat->bounciness,
                                                      c1->mat->bounceCombine);
  });
}

// ---------------------------------------------------------------------------------------
// The step

void PhysicsWorld::Impl::Step(float dt) {
  // The order matters. Sync brings objects up to date before input is applied to them, WriteBack
  // moves the transforms before the tracker dispatches its callbacks, and the graveyard is emptied
  // last, once the tracker is done. The counter rises first because FreeGraveyard compares against
  // it.
  ++step;
  stepLength = dt;
  Sync(true);
  ApplyInput();
  // With zero substeps Bullet advances by exactly one step of dt, without splitting or
  // interpolating it.
  world->stepSimulation(dt, 0, dt);
  WriteBack();
  CheckJointBreaks();
  tracker.Gather(*dispatcher, *this, settings.defaultContactOffset);
  tracker.Merge();
  tracker.Dispatch();
  FreeGraveyard();
}

void PhysicsWorld::Impl::ApplyInput() {
  for (auto& op : objects) {
    ObjectSlot* o = op.get();
    Rigidbody* rb = o->rb;
    if (o->kind != ObjectKind::Body || !rb || !o->inWorld) continue;
    btRigidBody* bt = o->bt.get();
    // Pending input lasts for one step. For a kinematic body it is discarded, not saved for when
    // the body becomes dynamic.
    if (rb->hasPendingForces_) {
      if (o->dynamic) {
        bt->applyCentralForce(ToBt(rb->pendingForce_));
        bt->applyTorque(ToBt(rb->pendingTorque_));
        bt->applyCentralImpulse(ToBt(rb->pendingImpulse_));
        bt->applyTorqueImpulse(ToBt(rb->pendingAngularImpulse_));
        // Setting the velocity directly bypasses the angular factor, so the change is multiplied
        // by it here; an axis with factor 0 gets no spin.
        bt->setAngularVelocity(bt->getAngularVelocity() + ToBt(rb->pendingAngularDeltaV_) * bt->getAngularFactor());
        bt->activate(true);
      }
      rb->pendingForce_ = rb->pendingTorque_ = rb->pendingImpulse_ = rb->pendingAngularImpulse_ =
          rb->pendingAngularDeltaV_ = Vector3(0, 0, 0);
      rb->hasPendingForces_ = false;
    }
    if (rb->hasMovePosition_ || rb->hasMoveRotation_) {
      // Bullet's pose is the object's pose times `principal`, so the inverse recovers the
      // object's. With a principal offset of (0, 1, 0) and no rotation, a move to (2, 0, 0) puts
      // the Bullet body at (2, 1, 0). Whichever of position and rotation was not requested stays
      // as it was.
      btTransform objectPose = bt->getWorldTransform() * o->principal.inverse();
      if (rb->hasMovePosition_) objectPose.setOrigin(ToBt(rb->movePosition_));
      if (rb->hasMoveRotation_) objectPose.setRotation(ToBt(rb->moveRotation_));
      btTransform pose = objectPose * o->principal;
      bt->setWorldTransform(pose);
      // A kinematic body keeps its old interpolation pose, since Bullet derives its velocity from
      // the difference between the two. For a dynamic body both are set, making the move a plain
      // jump.
      if (o->dynamic) bt->setInterpolationWorldTransform(pose);
      world->updateSingleAabb(bt);
      rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
      // Makes WriteBack copy the pose to the transform even for a kinematic body, which it would
      // otherwise skip.
      o->movedByCode = true;
      bt->activate(true);
    }
    // Handled after the forces, so a sleep request also cancels the velocity that this step's
    // impulses gave.
    if (rb->sleepRequest_ == 1 && o->dynamic) {
      bt->setLinearVelocity(btVector3(0, 0, 0));
      bt->setAngularVelocity(btVector3(0, 0, 0));
      bt->forceActivationState(ISLAND_SLEEPING);
    } else if (rb->sleepRequest_ == 2 && o->dynamic) {
      // forceActivationState would overwrite DISABLE_DEACTIVATION and let the body fall asleep
      // later, so that state is left alone.
      if (bt->getActivationState() != DISABLE_DEACTIVATION) bt->forceActivationState(ACTIVE_TAG);
      bt->activate(true);
    }
    rb->sleepRequest_ = 0;
    // Taken after the impulses and before the solver changes the velocity.
    o->preVelocity = bt->getLinearVelocity();
  }
}

void PhysicsWorld::Impl::WriteBack() {
  for (auto& op : objects) {
    ObjectSlot* o = op.get();
    if (o->kind != ObjectKind::Body || !o->inWorld || !o->rb) continue;
    btRigidBody* bt = o->bt.get();
    // A sleeping body that no code has moved keeps its transform, so it is skipped.
    bool moved = (o->dynamic && bt->isActive()) || o->movedByCode;
    o->movedByCode = false;
    if (!moved) continue;
    if (o->dynamic) {
      btScalar maxW = o->params.maxAngularVelocity;
      btVector3 w = bt->getAngularVelocity();
      // Scales the spin down and keeps its axis: a limit of 7 and a speed of 14 give a factor of
      // 0.5. The squared comparison avoids a square root for bodies within the limit.
      if (w.length2() > maxW * maxW) bt->setAngularVelocity(w * (maxW / w.length()));
    }
    btTransform objectPose = bt->getWorldTransform() * o->principal.inverse();
    Vector3 p = FromBt(objectPose.getOrigin());
    Quaternion q = FromBt(objectPose.getRotation());
    Transform& t = *o->transform;
    if (p != t.position()) t.SetPosition(p);
    if (q != t.rotation()) t.SetRotation(q);
    // The versions are read after the writes above, so the world's own change is recorded as
    // already synced for the body and its colliders.
    o->syncedVersion = t.version();
    for (ColliderSlot* s : o->colliders) s->syncedVersion = s->transform->version();
  }
  syncedChangeCount = ~0ull;  // the triggers and children that follow must catch up
}

void PhysicsWorld::Impl::FreeGraveyard() {
  // A slot marked with step 12 survives the clean-up at the end of step 12 and is freed at the end
  // of step 13, which leaves the tracker time to finish with it.
  std::erase_if(graveyard, [this](const std::unique_ptr<ColliderSlot>& s) { return s->removedAtStep < step; });
}

// ---------------------------------------------------------------------------------------
// Ignored pairs and scenes that unload

void PhysicsWorld::Impl::SetIgnore(Collider* a, Collider* b, bool ignore) {
  PairKey key = MakeKey(a->InstanceId(), b->InstanceId());
  if (ignore) {
    // An unchanged state returns early, which keeps duplicates out of the two ignoredWith_ lists.
    // The set and both lists must change together.
    if (!ignores.insert(key).second) return;
    a->ignoredWith_.push_back(b);
    b->ignoredWith_.push_back(a);
  } else {
    if (!ignores.erase(key)) return;
    std::erase(a->ignoredWith_, b);
    std::erase(b->ignoredWith_, a);
  }
  for (Collider* c : {a, b})
    if (c->slot_) {
      // Interact trusts this flag before it looks in the set, so it must follow the list. The
      // bodies are woken so that the pair is examined again.
      c->slot_->hasIgnores = !c->ignoredWith_.empty();
      if (c->slot_->owner && c->slot_->owner->inWorld) c->slot_->owner->bt->activate(true);
    }
  // Existing points go at once instead of waiting for the next step.
  if (ignore && a->slot_ && b->slot_) ClearContactsBetween(a->slot_, b->slot_);
}

void PhysicsWorld::Impl::ClearContactsBetween(ColliderSlot* a, ColliderSlot* b) {
  if (!a->object || !b->object || !a->object->inWorld || !b->object->inWorld) return;
  btBroadphasePair* pair = broadphase->getOverlappingPairCache()->findPair(a->object->bt->getBroadphaseHandle(),
                                                                           b->object->bt->getBroadphaseHandle());
  // No pair or no algorithm means the two objects have no contact points to remove.
  if (!pair || !pair->m_algorithm) return;
  ForEachContactPoint(*pair->m_algorithm, [&](const ContactPointAt& at) {
    // Other colliders of the same two bodies may still touch, so their points stay. Bullet may
    // hold the pair in either order.
    if ((at.collider0 == a && at.collider1 == b) || (at.collider0 == b && at.collider1 == a)) at.Remove();
  });
}

void PhysicsWorld::Impl::SceneUnloading(Scene& scene) {
  auto inScene = [&scene](const Widget* w) { return w && w->scene() == &scene; };
  // The leaving parts are gathered before they are removed, because removal changes the lists
  // being walked. Colliders go first, then joints, then bodies.
  std::vector<Collider*> leaving;
  for (auto& s : colliders)
    if (inScene(s->widget)) leaving.push_back(s->collider);
  for (Collider* c : leaving) RemoveCollider(c, true);
  std::vector<Joint*> leavingJoints;
  for (auto& j : joints)
    if (j->joint && inScene(j->joint->widget())) leavingJoints.push_back(j->joint);
  for (Joint* j : leavingJoints) RemoveJoint(j);
  std::vector<Rigidbody*> leavingBodies;
  for (auto& o : objects)
    if (o->rb && inScene(o->widget)) leavingBodies.push_back(o->rb);
  RemoveBodies(leavingBodies);
  // Drops tracked entries whose collider no longer exists as well as those of this scene.
  tracker.Forget([&](const ColliderSlot& s) { return !s.ref || inScene(s.widget); });
  // A world left empty starts afresh: what the scene before left in Bullet's pair cache
  // and trees would change the order of the next scene's contacts, and so its play.
  if (colliders.empty() && objects.empty() && joints.empty()) {
    graveyard.clear();
    // The rebuild reads the settings as they are now, not the file, so gravity set during play
    // carries over.
    BuildWorld();
  }
}

// ---------------------------------------------------------------------------------------
// PhysicsWorld

[[maybe_unused]] static const int kPhysicsSystem =
    RegisterEngineSystem("physics", 100, [](Engine& e) { return std::make_unique<PhysicsWorld>(e); });

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
  gCurrent = this;
  gImpl = impl_.get();
}

PhysicsWorld::~PhysicsWorld() {
  // A newer world may have taken over, and destroying an older one must not clear its pointers.
  // Impl is destroyed after this body, when gImpl no longer points to it.
  if (gCurrent == this) {
    gCurrent = nullptr;
    gImpl = nullptr;
  }
}

PhysicsWorld* PhysicsWorld::Current() { return gCurrent; }

const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }

void PhysicsWorld::SetGravity(const Vector3& g) {
  // One infinite or undefined component would spread into the velocities and positions of the
  // bodies, so the old gravity is kept.
  if (!IsFinite(g)) {
    Log::Warning("Physics: the gravity ({}, {}, {}) is not a number; ignored", g.x, g.y, g.z);
    return;
  }
  // Stored here as well as in Bullet, because BuildWorld takes gravity from the settings.
  impl_->settings.gravity = g;
  impl_->world->setGravity(ToBt(g));
  for (auto& o : impl_->objects)
    if (o->kind == ObjectKind::Body && o->dynamic && o->inWorld) o->bt->activate(true);
}

void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->settings.queriesHitTriggers = hit; }
void PhysicsWorld::SetQueriesHitBackfaces(bool hit) { impl_->settings.queriesHitBackfaces = hit; }

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Warning("Physics: layers {} and {} must lie in 0..31; ignored", a, b);
    return;
  }
  impl_->settings.SetLayersCollide(a, b, collide);
  // The mask names both layers: 3 and 8 give 8 + 256 = 264.
  impl_->RefilterLayers((1u << a) | (1u << b));
  // Sleeping pairs are re-examined once woken.
  for (auto& o : impl_->objects)
    if (o->kind == ObjectKind::Body && o->dynamic && o->inWorld) o->bt->activate(true);
}

void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }

void PhysicsWorld::SceneUnloading(Scene& scene) { impl_->SceneUnloading(scene); }

void PhysicsWorld::AddCollider(Collider* c) { impl_->AddCollider(c); }
void PhysicsWorld::RemoveCollider(Collider* c) { impl_->RemoveCollider(c, false); }

void PhysicsWorld::ForgetCollider(Collider* c) {
  impl_->RemoveCollider(c, false);
  // SetIgnore erases from c->ignoredWith_ while the loop runs, so the loop needs its own copy.
  // Ending every ignored pair also takes `c` out of its partners' lists, where it would be left as
  // a dangling pointer.
  std::vector<Collider*> partners = c->ignoredWith_;
  for (Collider* p : partners) impl_->SetIgnore(c, p, false);
}

void PhysicsWorld::AddBody(Rigidbody* rb) { impl_->AddBody(rb); }
void PhysicsWorld::RemoveBody(Rigidbody* rb) { impl_->RemoveBody(rb); }
void PhysicsWorld::AddJoint(Joint* j) { impl_->AddJoint(j); }
void PhysicsWorld::RemoveJoint(Joint* j) { impl_->RemoveJoint(j); }

void PhysicsWorld::SetIgnoreCollision(Collider* a, Collider* b, bool ignore) {
  // Impl::SetIgnore dereferences both pointers, and a collider paired with itself would be entered
  // in its own list.
  if (!a || !b || a == b) {
    Log::Warning("Physics: IgnoreCollision needs two different colliders");
    return;
  }
  impl_->SetIgnore(a, b, ignore);
}

bool PhysicsWorld::IgnoresCollision(const Collider* a, const Collider* b) const {
  if (!a || !b) return false;
  // Answered from the set of ids, so it works for colliders that have no slot in the world.
  return impl_->ignores.count(MakeKey(a->InstanceId(), b->InstanceId())) > 0;
}

void PhysicsWorld::Sync(bool full) { impl_->Sync(full); }

std::uint64_t PhysicsWorld::stepCount() const { return impl_->step; }

int PhysicsWorld::objectCount() const { return impl_->world->getNumCollisionObjects(); }

int PhysicsWorld::contactPairCount() const { return static_cast<int>(impl_->tracker.pairCount()); }

// Counts pairs whose bounds overlap, including those that do not touch, unlike the tracker's count
// above.
int PhysicsWorld::broadphasePairCount() const {
  return impl_->broadphase->getOverlappingPairCache()->getNumOverlappingPairs();
}
