// Keeping Bullet in step with the components: colliders, bodies and their fields are
// registered, queued when they change, and placed into Bullet objects (a body's compound, or a
// follower of its own) before each step and before each query.
#include "platform/core/Log.h"
#include "platform/core/Widget.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"
#include "platform/physics/detail/ShapeFactory.h"

#include <algorithm>
#include <cmath>

using namespace physics_detail;

namespace {

// An out-of-range layer becomes 0, not the nearest valid one: 40 gives 0, not 31. This keeps the
// shifts by layer defined.
int ClampLayer(int layer) { return layer >= 0 && layer < 32 ? layer : 0; }

/// Bullet damps by (1 − d)^dt per step; this gives the factor max(0, 1 − drag·dt) per step.
btScalar DampingFor(float drag, double dt) {
  // Negative or NaN drag, or a step length that is not positive, means no damping.
  if (!(drag > 0) || !(dt > 0)) return 0;
  double f = 1.0 - drag * dt;
  // Drag strong enough to stop the body within one step: 60 at 0.02 seconds gives a factor of
  // -0.2, so damping is total.
  if (f <= 0) return 1;
  // Solves (1 - d)^dt = f for d. Drag 1 at 0.02 seconds gives f = 0.98; 0.98 to the power 50 is
  // about 0.364, so d is about 0.636.
  return static_cast<btScalar>(std::clamp(1.0 - std::pow(f, 1.0 / dt), 0.0, 1.0));
}

// A frozen axis gets factor 0 and a free one 1; ApplyBodySettings hands these to Bullet and also
// multiplies the current velocities by them.
btVector3 LinearFactor(RigidbodyConstraints c) {
  return btVector3(HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                   HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                   HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0 : 1);
}
btVector3 AngularFactor(RigidbodyConstraints c) {
  return btVector3(HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                   HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                   HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1);
}

std::string NameOf(const Component* c) { return c && c->widget() ? c->widget()->name : std::string(); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Registration

void PhysicsWorld::Impl::AddCollider(Collider* c) {
  // Without a widget there is no transform to follow, so nothing is registered and slot_ stays
  // null.
  if (c->slot_ || !c->widget()) return;
  auto s = std::make_unique<ColliderSlot>();
  // Ids rise with registration and are never reordered; Resolve sorts a body's parts by them.
  s->id = nextColliderId++;
  s->collider = c;
  s->ref.Reset(c);
  s->widget = c->widget();
  s->transform = &c->widget()->transform();
  // Copies of the component's values, which CheckFields later compares with the live ones to find
  // changes.
  s->isTrigger = c->isTrigger;
  s->layer = ClampLayer(s->widget->layer);
  s->material = c->sharedMaterial;
  s->mat = s->material ? s->material.get() : &PhysicMaterial::Default();
  s->hasIgnores = !c->ignoredWith_.empty();
  s->index = colliders.size();
  c->slot_ = s.get();
  // Kept in a list of their own so that a query can look for replaced meshes without walking every
  // collider.
  if (c->shapeKind() == Collider::ShapeKind::Mesh) meshColliders.push_back(s.get());
  ColliderSlot* raw = s.get();
  colliders.push_back(std::move(s));
  // Nothing reaches Bullet yet: the shape and its place are made by Resolve at the next sync.
  Queue(raw);
}

void PhysicsWorld::Impl::RemoveCollider(Collider* c, bool silent) {
  ColliderSlot* s = c->slot_;
  if (!s) return;
  c->slot_ = nullptr;
  // Detach runs while the slot is still complete: it destroys the collider's follower or takes its
  // body out of the world, so Bullet no longer uses the shape.
  Detach(s);
  s->collider = nullptr;
  s->removedAtStep = silent ? 0 : step;
  // Both lists hold raw pointers and must drop the slot before it leaves `colliders`.
  std::erase(dirtyColliders, s);
  std::erase(meshColliders, s);
  // Contact records may still point at it: it is freed after the next step.
  graveyard.push_back(SwapRemove(colliders, s->index));
}

void PhysicsWorld::Impl::AddBody(Rigidbody* rb) {
  if (rb->slot_ || !rb->widget()) return;
  // One body per widget, since bodyByWidget has room for one. The second keeps a null slot_, so
  // removing it later does nothing.
  if (bodyByWidget.count(rb->widget())) {
    Log::Warning("Rigidbody: \"{}\" already has a Rigidbody; the second one is ignored", NameOf(rb));
    return;
  }
  auto o = std::make_unique<ObjectSlot>();
  o->kind = ObjectKind::Body;
  o->rb = rb;
  o->rbRef.Reset(rb);
  o->widget = rb->widget();
  o->transform = &rb->widget()->transform();
  // Placeholder mass, shape and inertia; RebuildBody sets the real ones before the body enters the
  // world.
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &emptyShape, btVector3(1, 1, 1));
  o->bt = std::make_unique<btRigidBody>(info);
  o->bt->setUserPointer(o.get());
  o->index = objects.size();
  rb->slot_ = o.get();
  bodyByWidget[o->widget] = o.get();
  ObjectSlot* raw = o.get();
  objects.push_back(std::move(o));
  ReadBodyParams(raw, true);
  // Colliders on this widget or below it may now belong to the new body, so all of them look for
  // their owner again.
  resolveAll = true;
  Queue(raw);
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody* rb) {
  ObjectSlot* o = rb->slot_;
  if (!o) return;
  OwnedColliders owned;
  for (auto& s : colliders)
    if (s->owner == o) owned.live.push_back(s.get());
  // Removed colliders awaiting their release can still name this body as owner; they are gathered
  // so that the pointer can be cleared.
  for (auto& s : graveyard)
    if (s->owner == o) owned.freed.push_back(s.get());
  RemoveBody(o, owned);
}

void PhysicsWorld::Impl::RemoveBodies(std::span<Rigidbody* const> bodies) {
  // One pass over the colliders finds what each leaving body owns; the bodies then go in the
  // order given, as they would one by one.
  std::unordered_map<const ObjectSlot*, OwnedColliders> owned;
  for (Rigidbody* rb : bodies)
    if (rb->slot_) owned.try_emplace(rb->slot_);
  if (owned.empty()) return;
  for (auto& s : colliders)
    if (auto it = s->owner ? owned.find(s->owner) : owned.end(); it != owned.end()) it->second.live.push_back(s.get());
  for (auto& s : graveyard)
    if (auto it = s->owner ? owned.find(s->owner) : owned.end(); it != owned.end()) it->second.freed.push_back(s.get());
  // slot_ is read again because RemoveBody nulls it, so a body listed twice is removed once.
  for (Rigidbody* rb : bodies)
    if (ObjectSlot* o = rb->slot_) RemoveBody(o, owned[o]);
}

void PhysicsWorld::Impl::RemoveBody(ObjectSlot* o, const OwnedColliders& owned) {
  Rigidbody* rb = o->rb;
  // Goes first, while o->rb and o->colliders are intact: leaving the world stores the velocities
  // in the component and wakes the neighbours.
  RemoveFromWorld(o);
  // Its colliders become static (or join a body above) at the next sync.
  for (ColliderSlot* s : owned.live) {
    // A trigger or triangle mesh of the body lives in a follower of its own, tied to this body; it
    // is destroyed too and made anew at the next sync.
    if (s->object && s->object != o) DestroyObject(s->object);
    s->object = s->object == o ? nullptr : s->object;
    s->owner = nullptr;
    s->bodyRef.Reset();
  }
  for (ColliderSlot* s : owned.freed) s->owner = nullptr;
  o->colliders.clear();
  // From here FindOwner no longer finds this body, so its colliders can go to a body higher up.
  bodyByWidget.erase(o->widget);
  rb->slot_ = nullptr;
  o->rb = nullptr;
  // Frees the slot: o must not be used after this.
  DestroyObject(o);
  resolveAll = true;
}

// ---------------------------------------------------------------------------------------
// Keeping the world in step

void PhysicsWorld::Impl::Queue(ColliderSlot* s) {
  // Set even when the slot is already listed; `queued` just keeps it from being listed twice.
  s->needsResolve = true;
  if (s->queued) return;
  s->queued = true;
  dirtyColliders.push_back(s);
}

void PhysicsWorld::Impl::Queue(ObjectSlot* o) {
  // ProcessDirty clears `queued` before it works on an object, so a change made during that work
  // can queue it again.
  o->dirty = true;
  if (o->queued) return;
  o->queued = true;
  dirtyObjects.push_back(o);
}

void PhysicsWorld::Impl::Sync(bool full) {
  // A call made while a sync is running returns at once, since the lists being walked must not be
  // processed twice.
  if (inSync) return;
  inSync = true;
  if (full)
    CheckFields();
  else
    CheckMeshes();
  // While no transform has changed since the last sync, a query skips the walk over all objects,
  // so a run of queries in a quiet scene stays cheap.
  if (full || Transform::changeCount() != syncedChangeCount) SyncPoses();
  // The checks above mostly just queue work; shapes, bodies and joints are rebuilt here, after
  // everything is known.
  ProcessDirty();
  syncedChangeCount = Transform::changeCount();
  inSync = false;
}

void PhysicsWorld::Impl::CheckFields() {
  for (auto& sp : colliders) {
    ColliderSlot* s = sp.get();
    Collider* c = s->collider;
    if (c->isTrigger != s->isTrigger) {
      s->isTrigger = c->isTrigger;
      Queue(s);
    }
    int layer = ClampLayer(s->widget->layer);
    if (layer != s->layer) {
      s->layer = layer;
      // A new layer needs no new shape: the object's bits are recomputed first, because Refilter
      // judges pairs by them.
      if (s->object) {
        UpdateLayerBits(s->object);
        Refilter(s->object);
      }
      if (s->owner && s->owner->inWorld) s->owner->bt->activate(true);  // re-examine its contacts
    }
    // The slot points at the new material at once; nothing in Bullet is rebuilt for it.
    if (c->sharedMaterial != s->material) {
      s->material = c->sharedMaterial;
      s->mat = s->material ? s->material.get() : &PhysicMaterial::Default();
    }
    if (!ShapeFactory::FieldsMatch(*c, s->params)) Queue(s);
  }
  for (auto& op : objects) {
    ObjectSlot* o = op.get();
    if (o->kind != ObjectKind::Body || !o->rb) continue;
    // ReadBodyParams overwrites o->params, so the old values are kept for comparison.
    BodyParams before = o->params;
    ReadBodyParams(o, true);
    if (o->params == before) continue;
    // Mass and kinematic state affect the inertia and Bullet's object flags, which need a rebuild.
    // Other settings are applied in place, without leaving the world or breaking joints apart.
    if (o->params.isKinematic != before.isKinematic || o->params.mass != before.mass) {
      // The shape may change too (triangle meshes become hulls on moving bodies).
      for (auto& s : colliders)
        if (s->owner == o) Queue(s.get());
      Queue(o);
    } else {
      ApplyBodySettings(o);
    }
  }
}

// The light check for queries: other changed fields of a mesh collider are found here too, but
// those of other colliders wait for a full sync.
void PhysicsWorld::Impl::CheckMeshes() {
  for (ColliderSlot* s : meshColliders)
    if (!ShapeFactory::FieldsMatch(*s->collider, s->params)) Queue(s);
}

void PhysicsWorld::Impl::SyncPoses() {
  // The flag is worked out again during the walk and stays set while at least one collider has no
  // object.
  if (anyUnplaced) {
    // Colliders out of the world come back when their object grows or changes.
    anyUnplaced = false;
    for (auto& s : colliders)
      if (!s->object) {
        anyUnplaced = true;
        // Resolve stored the version at which placing failed, so a collider is tried again only
        // once its transform has changed.
        if (s->transform->version() != s->syncedVersion) {
          s->syncedVersion = s->transform->version();
          Queue(s.get());
        }
      }
  }
  for (auto& op : objects) {
    ObjectSlot* o = op.get();
    if (o->kind == ObjectKind::Follower) {
      ColliderSlot* s = o->colliders[0];
      const std::uint64_t v = s->transform->version();
      if (v == o->syncedVersion) continue;
      // Shapes are built for one scale, so a new pose alone is not enough. The version is left
      // unsynced; Resolve makes a new follower that records it.
      if (s->transform->lossyScale() != s->params.scale) {
        Queue(s);  // rebuilt with the new scale
        continue;
      }
      // For a follower, principal is the shape's offset from the transform.
      btTransform pose = PoseOf(*s->transform) * o->principal;
      if (!o->kinematicFollower) MakeKinematicFollower(o);
      o->bt->setWorldTransform(pose);
      if (o->inWorld) {
        // The bounds must move with the pose, or queries before the next step would look for it in
        // the old place.
        world->updateSingleAabb(o->bt.get());
        WakeAround(o);
      }
      o->syncedVersion = s->syncedVersion = v;
      continue;
    }
    // A body: its own transform, then children's colliders that may have moved relative to it.
    // One without colliders outside Bullet (a ragdoll's bone at rest) has nothing to follow;
    // it takes its pose when it joins.
    if (!o->rb || (!o->inWorld && o->colliders.empty())) continue;
    const std::uint64_t v = o->transform->version();
    if (v != o->syncedVersion) {
      bool rebuilt = false;
      // Just the colliders on the body's own widget are checked here; those on children have
      // transforms and versions of their own and are handled below.
      for (ColliderSlot* s : o->colliders)
        if (s->widget == o->widget && s->transform->lossyScale() != s->params.scale) {
          Queue(s);
          rebuilt = true;
        }
      if (!rebuilt && o->inWorld) {
        btTransform pose = PoseOf(*o->transform) * o->principal;
        o->bt->setWorldTransform(pose);
        // A dynamic body is moved outright: its interpolation pose goes along, and it wakes so
        // that it can fall or settle in the new place. A kinematic one wakes the bodies around it
        // instead.
        if (o->dynamic) {
          o->bt->setInterpolationWorldTransform(pose);
          o->bt->activate(true);
        } else {
          WakeAround(o);
        }
        world->updateSingleAabb(o->bt.get());
      }
      o->syncedVersion = v;
    }
    for (ColliderSlot* s : o->colliders) {
      // These share the body's transform, so they cannot move relative to it.
      if (s->widget == o->widget) {
        s->syncedVersion = o->syncedVersion;
        continue;
      }
      const std::uint64_t cv = s->transform->version();
      if (cv == s->syncedVersion) continue;
      s->syncedVersion = cv;
      if (s->transform->lossyScale() != s->params.scale) {
        Queue(s);
        continue;
      }
      // Rebuild only when it moved relative to the body (not when the body carried it).
      btTransform local = PoseOf(*o->transform).inverseTimes(PoseOf(*s->transform));
      const btScalar eps = btScalar(1e-5);
      btVector3 dp = local.getOrigin() - s->localPose.getOrigin();
      // Opposite quaternions mean the same rotation, hence fabs. The dot is 1 for equal rotations,
      // and the tolerance of 0.00001 lets through a turn of about half a degree.
      btScalar dq = std::fabs(local.getRotation().dot(s->localPose.getRotation()));
      if (dp.length2() > eps * eps || dq < 1 - eps) Queue(o);
    }
  }
}

// Order matters: colliders choose their objects, objects are then rebuilt and enter the world, and
// joints come last because they need both bodies in it.
void PhysicsWorld::Impl::ProcessDirty() {
  if (resolveAll) {
    resolveAll = false;
    for (auto& s : colliders) Queue(s.get());
  }
  // Resolving may queue objects; rebuilding objects never queues colliders.
  for (size_t i = 0; i < dirtyColliders.size(); ++i) {
    // An entry may have been resolved or queued more than once, so needsResolve decides whether
    // work remains.
    ColliderSlot* s = dirtyColliders[i];
    s->queued = false;
    if (s->collider && s->needsResolve) Resolve(s);
  }
  dirtyColliders.clear();
  for (size_t i = 0; i < dirtyObjects.size(); ++i) {
    ObjectSlot* o = dirtyObjects[i];
    o->queued = false;
    if (!o->dirty) continue;
    o->dirty = false;
    if (o->kind == ObjectKind::Follower)
      RebuildFollower(o);
    else
      RebuildBody(o);
  }
  dirtyObjects.clear();
  // Rebuilding a body detaches its joints and sets jointsDirty, so they are restored within the
  // same sync.
  if (jointsDirty) RebuildJoints();
}

// The nearest body wins, starting at the collider's own widget: with bodies on a car and on its
// door, a handle under the door belongs to the door.
ObjectSlot* PhysicsWorld::Impl::FindOwner(const ColliderSlot& s) const {
  for (const Transform* t = s.transform; t; t = t->parent())
    if (auto it = bodyByWidget.find(t->widget()); it != bodyByWidget.end()) return it->second;
  return nullptr;
}

void PhysicsWorld::Impl::Resolve(ColliderSlot* s) {
  s->needsResolve = false;
  Collider* c = s->collider;
  ObjectSlot* owner = FindOwner(*s);
  // Triangle meshes are kept on static colliders, triggers and kinematic bodies; on a dynamic body
  // a convex hull is asked for instead.
  const bool concaveAllowed = !owner || c->isTrigger || owner->params.isKinematic;

  // The shape for the current values and scale.
  ShapeParams p = ShapeFactory::Params(*c, s->transform->lossyScale(), concaveAllowed);
  bool shapeChanged = !(p == s->params) || s->shapeDirty;
  if (shapeChanged) {
    // Needs changed parameters, so a rebuild caused by shapeDirty alone does not repeat the
    // warning.
    if (c->shapeKind() == Collider::ShapeKind::Mesh && !c->isTrigger && !concaveAllowed && p.mesh &&
        !static_cast<MeshCollider*>(c)->convex && !(p == s->params))
      Log::Warning("MeshCollider: \"{}\" is on a moving body; its convex hull is used instead of its triangles",
                   NameOf(c));
    s->params = p;
    s->shapeDirty = false;
    std::string warning;
    // The old shape may still be a child of a compound: detach before replacing it.
    ObjectSlot* holder = s->object;
    // This also clears s->object, so the collider is placed from the start below.
    if (holder) Detach(s);
    // A failed build leaves valid false, and the collider then stays out of the world.
    s->valid = ShapeFactory::Build(*s, warning);
    if (!warning.empty()) Log::Warning("{}", warning);
  }
  s->isTrigger = c->isTrigger;
  if (owner != s->owner) {
    s->owner = owner;
    s->bodyRef.Reset(owner ? owner->rb : nullptr);
  }

  // Where it belongs: nowhere, a follower of its own, or a part of its body.
  enum class Place { None, Follower, Child } want = Place::None;
  // A solid convex collider under a body becomes part of it. Triggers and triangle meshes get a
  // separate object, as does anything without a body.
  if (s->valid) want = (s->isTrigger || !owner || s->concave()) ? Place::Follower : Place::Child;
  ObjectSlot* o = s->object;
  if (o) {
    // A follower also has to be attached to the same body: one made as static is replaced when its
    // widget gains a body.
    bool same = (want == Place::Follower && o->kind == ObjectKind::Follower && o->attachedBody == owner) ||
                (want == Place::Child && o == owner);
    if (same) {
      // Turning a trigger on or off changes just the follower's flags, so the object stays and is
      // rebuilt.
      if (o->kind == ObjectKind::Follower && o->allTriggers != s->isTrigger) Queue(o);
      return;
    }
    Detach(s);
  }
  if (want == Place::None) {
    // Tells SyncPoses to watch for a change of the transform, such as a scale that is no longer
    // unusable.
    anyUnplaced = true;
    s->syncedVersion = s->transform->version();
  } else if (want == Place::Follower) {
    CreateFollower(s, owner);
  } else if (want == Place::Child) {
    auto& list = owner->colliders;
    // Keeps the parts ordered by id whatever order they were resolved in, so child indices and the
    // computed mass do not depend on it.
    list.insert(std::upper_bound(list.begin(), list.end(), s,
                                 [](const ColliderSlot* x, const ColliderSlot* y) { return x->id < y->id; }),
                s);
    s->object = owner;
    Queue(owner);
  }
}

void PhysicsWorld::Impl::Detach(ColliderSlot* s) {
  ObjectSlot* o = s->object;
  if (!o) return;
  s->object = nullptr;
  if (o->kind == ObjectKind::Follower) {
    // Frees the follower, so o is gone after this line.
    DestroyObject(o);
  } else {
    // Bullet must not touch the part's shape again: the body waits out of the world for its
    // rebuild at the next sync.
    std::erase(o->colliders, s);
    RemoveFromWorld(o);
    // The body points at the compound, so it gets the empty shape before the compound is freed.
    o->bt->setCollisionShape(&emptyShape);
    o->compound.reset();
    Queue(o);
  }
}

void PhysicsWorld::Impl::CreateFollower(ColliderSlot* s, ObjectSlot* attached) {
  auto o = std::make_unique<ObjectSlot>();
  o->kind = ObjectKind::Follower;
  o->colliders.push_back(s);
  o->widget = s->widget;
  o->transform = s->transform;
  o->attachedBody = attached;
  // Mass 0 makes the object immovable for the solver, whether it ends up static or kinematic.
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s->shape.get(), btVector3(0, 0, 0));
  o->bt = std::make_unique<btRigidBody>(info);
  // SlotOf finds the slot through this pointer in callbacks and queries.
  o->bt->setUserPointer(o.get());
  // Followers of a body move with it from the start; static ones turn kinematic once moved.
  o->kinematicFollower = attached != nullptr;
  o->index = objects.size();
  s->object = o.get();
  ObjectSlot* raw = o.get();
  objects.push_back(std::move(o));
  // It enters the world in RebuildFollower, once its flags and pose are set.
  Queue(raw);
}

void PhysicsWorld::Impl::DestroyObject(ObjectSlot* o) {
  RemoveFromWorld(o);
  for (ColliderSlot* s : o->colliders)
    if (s->object == o) s->object = nullptr;
  // A queued object may be destroyed before its turn; its raw pointer must not stay in the list
  // when SwapRemove frees it.
  std::erase(dirtyObjects, o);
  SwapRemove(objects, o->index);
}

void PhysicsWorld::Impl::AddToWorld(ObjectSlot* o) {
  if (o->inWorld) return;
  // Group 1 is a placeholder. The broadphase handle exists only after this call, so the real layer
  // bits are written by MirrorLayerBits below.
  world->addRigidBody(o->bt.get(), 1, -1);
  o->inWorld = true;
  MirrorLayerBits(o);
}

void PhysicsWorld::Impl::MirrorLayerBits(ObjectSlot* o) {
  // The proxy's group holds the object's layers, never none (Bullet's own group checks pass
  // any group against our all-layers masks), so the broadphase can turn away most pairs and
  // query candidates without reaching into the object.
  if (btBroadphaseProxy* proxy = o->inWorld ? o->bt->getBroadphaseHandle() : nullptr)
    proxy->m_collisionFilterGroup = static_cast<int>(o->layerBits ? o->layerBits : 1u);
}

void PhysicsWorld::Impl::RemoveFromWorld(ObjectSlot* o) {
  if (!o->inWorld) return;
  // Must run while inWorld is still true, or it does nothing; sleeping bodies resting on this one
  // need to notice that it is gone.
  WakeAround(o);
  if (o->kind == ObjectKind::Body) {
    // Constraints refer to the body, so they leave the world before it does.
    RemoveJointsOf(o);
    // Out of the world the component keeps the motion.
    if (o->rb && o->dynamic) {
      // RebuildBody reads these back, which carries the motion over a change of shape.
      o->rb->velocity_ = FromBt(o->bt->getLinearVelocity());
      o->rb->angularVelocity_ = FromBt(o->bt->getAngularVelocity());
    }
  }
  world->removeRigidBody(o->bt.get());
  o->inWorld = false;
}

void PhysicsWorld::Impl::UpdateLayerBits(ObjectSlot* o) {
  o->layerBits = 0;
  // An object without colliders does not count as all triggers, and its layer bits are 0.
  // Colliders on layers 0 and 3 give the bits 9.
  o->allTriggers = !o->colliders.empty();
  for (const ColliderSlot* s : o->colliders) {
    o->layerBits |= 1u << s->layer;
    o->allTriggers = o->allTriggers && s->isTrigger;
  }
  MirrorLayerBits(o);
}

namespace {

/// Drops the cached pairs `concerns` picks whose layers no longer meet (their contacts end
/// with them).
template <typename Concerns>
void DropPairs(btOverlappingPairCache& cache, btDispatcher& dispatcher, const BroadphaseFilter& filter,
               Concerns concerns) {
  struct Drop : btOverlapCallback {
    const BroadphaseFilter* filter;
    Concerns* concerns;
    bool processOverlap(btBroadphasePair& pair) override {
      // Returning true makes the cache remove the pair. The concern test runs first, so unrelated
      // pairs skip the filter.
      return (*concerns)(pair) && !filter->needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
    }
  } drop;
  drop.filter = &filter;
  drop.concerns = &concerns;
  cache.processAllOverlappingPairs(&drop, &dispatcher);
}

/// Offers the cache a pair of `proxy` with every object whose bounds overlap it; the cache
/// keeps each pair once and asks the filter itself.
void AddPairs(btBroadphaseInterface& broadphase, btBroadphaseProxy* proxy) {
  struct Add : btBroadphaseAabbCallback {
    btBroadphaseProxy* proxy;
    btOverlappingPairCache* cache;
    bool process(const btBroadphaseProxy* other) override {
      if (other != proxy) cache->addOverlappingPair(proxy, const_cast<btBroadphaseProxy*>(other));
      return true;
    }
  } add;
  add.proxy = proxy;
  add.cache = broadphase.getOverlappingPairCache();
  broadphase.aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, add);
}

}  // namespace

// A layer change can both end and allow collisions, so pairs are dropped and then added. Objects
// that already overlap need the second part, as the broadphase makes pairs when bounds begin to
// overlap.
void PhysicsWorld::Impl::Refilter(ObjectSlot* o) {
  btBroadphaseProxy* proxy = o->inWorld ? o->bt->getBroadphaseHandle() : nullptr;
  if (!proxy) return;
  DropPairs(*broadphase->getOverlappingPairCache(), *dispatcher, filter,
            [proxy](const btBroadphasePair& p) { return p.m_pProxy0 == proxy || p.m_pProxy1 == proxy; });
  AddPairs(*broadphase, proxy);
}

// `layers` is a bit mask. All pairs that touch those layers are judged again in one pass, then
// each object on them offers its overlaps to the cache.
void PhysicsWorld::Impl::RefilterLayers(std::uint32_t layers) {
  DropPairs(*broadphase->getOverlappingPairCache(), *dispatcher, filter, [layers](const btBroadphasePair& p) {
    const ObjectSlot* a = SlotOf(static_cast<btCollisionObject*>(p.m_pProxy0->m_clientObject));
    const ObjectSlot* b = SlotOf(static_cast<btCollisionObject*>(p.m_pProxy1->m_clientObject));
    return (a && (a->layerBits & layers)) || (b && (b->layerBits & layers));
  });
  for (auto& o : objects)
    if (o->inWorld && (o->layerBits & layers) && o->bt->getBroadphaseHandle())
      AddPairs(*broadphase, o->bt->getBroadphaseHandle());
}

void PhysicsWorld::Impl::RebuildFollower(ObjectSlot* o) {
  ColliderSlot* s = o->colliders[0];
  // Shape and flags change below, and Bullet reads the flags when an object is added, so it leaves
  // first and returns at the end.
  RemoveFromWorld(o);
  o->principal = s->offset;
  o->concaveMesh = s->concave();
  UpdateLayerBits(o);
  btRigidBody* bt = o->bt.get();
  bt->setCollisionShape(s->shape.get());
  int flags = bt->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
  flags |= o->kinematicFollower ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  // Contacts are still found for a trigger, but they push nothing.
  if (s->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  bt->setCollisionFlags(flags);
  btTransform pose = PoseOf(*s->transform) * o->principal;
  bt->setWorldTransform(pose);
  bt->setInterpolationWorldTransform(pose);
  bt->setLinearVelocity(btVector3(0, 0, 0));
  bt->setAngularVelocity(btVector3(0, 0, 0));
  o->syncedVersion = s->syncedVersion = s->transform->version();
  AddToWorld(o);
  // A kinematic object is moved from outside, so it must not fall asleep between moves.
  if (o->kinematicFollower) bt->forceActivationState(DISABLE_DEACTIVATION);
  // Runs after the object is in the world, to wake bodies that now touch it.
  WakeAround(o);
}

void PhysicsWorld::Impl::MakeKinematicFollower(ObjectSlot* o) {
  o->kinematicFollower = true;
  // Out of the world the flag is enough: RebuildFollower turns it into Bullet's flags.
  if (!o->inWorld) return;
  // Bullet sorts static and moving objects apart when they are added: add it again.
  world->removeRigidBody(o->bt.get());
  // RemoveFromWorld is not used here, as it would wake the neighbours at the old pose; SyncPoses
  // wakes those at the new one.
  o->inWorld = false;
  btRigidBody* bt = o->bt.get();
  bt->setCollisionFlags((bt->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                        btCollisionObject::CF_KINEMATIC_OBJECT);
  AddToWorld(o);
  bt->forceActivationState(DISABLE_DEACTIVATION);
}

void PhysicsWorld::Impl::ReadBodyParams(ObjectSlot* o, bool warn) {
  Rigidbody* rb = o->rb;
  // Starts from the last accepted values, so a bad mass falls back to the previous good one.
  BodyParams p = o->params;
  if (std::isfinite(rb->mass) && rb->mass > 0) {
    p.mass = rb->mass;
  } else if (warn && (!o->paramsValid || rb->mass != o->params.mass)) {
    Log::Warning("Rigidbody: the mass {} of \"{}\" must be positive; {} is used", rb->mass, NameOf(rb), p.mass);
    // Writing the used mass back to the component keeps the warning from repeating at the next
    // step.
    rb->mass = p.mass;
  }
  p.drag = std::isfinite(rb->drag) ? std::max(0.0f, rb->drag) : 0.0f;
  p.angularDrag = std::isfinite(rb->angularDrag) ? std::max(0.0f, rb->angularDrag) : 0.0f;
  p.useGravity = rb->useGravity;
  p.isKinematic = rb->isKinematic;
  p.constraints = rb->constraints & RigidbodyConstraints::FreezeAll;
  p.cdm = rb->collisionDetectionMode;
  p.sleepThreshold = std::isfinite(rb->sleepThreshold) ? rb->sleepThreshold : 0.0f;
  p.maxAngularVelocity = std::isfinite(rb->maxAngularVelocity) ? std::max(0.0f, rb->maxAngularVelocity) : 7.0f;
  // Damping depends on the step length, so it is stored with the parameters that ApplyBodySettings
  // reads.
  p.stepLength = stepLength;
  o->params = p;
  o->paramsValid = true;
}

void PhysicsWorld::Impl::ApplyBodySettings(ObjectSlot* o) {
  const BodyParams& p = o->params;
  btRigidBody* bt = o->bt.get();
  bt->setDamping(DampingFor(p.drag, p.stepLength), DampingFor(p.angularDrag, p.stepLength));
  if (p.useGravity) {
    bt->setFlags(bt->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    bt->setGravity(world->getGravity());
  } else {
    // Without this flag Bullet would give the body the world's gravity again when it is added.
    bt->setFlags(bt->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    bt->setGravity(btVector3(0, 0, 0));
  }
  btVector3 lf = LinearFactor(p.constraints), af = AngularFactor(p.constraints);
  bt->setLinearFactor(lf);
  bt->setAngularFactor(af);
  // The factors scale what the solver adds later; motion already present along a frozen axis has
  // to be removed here.
  bt->setLinearVelocity(bt->getLinearVelocity() * lf);
  bt->setAngularVelocity(bt->getAngularVelocity() * af);
  if (p.cdm != CollisionDetectionMode::Discrete && o->dynamic && !o->colliders.empty()) {
    // Sweep a sphere that fits inside the shape once the body moves more than half of it.
    btVector3 lo, hi;
    bt->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 ext = (hi - lo) * btScalar(0.5);
    // For a cube of size 1 the smallest half extent is 0.5: sweeping starts at a move of 0.25 per
    // step, with a sphere of radius 0.4. The floor of 0.001 keeps flat shapes from turning the
    // sweep off.
    btScalar r = std::max(std::min({ext.x(), ext.y(), ext.z()}), btScalar(1e-3));
    bt->setCcdMotionThreshold(r * btScalar(0.5));
    bt->setCcdSweptSphereRadius(r * btScalar(0.8));
  } else {
    // A threshold of 0 turns continuous detection off.
    bt->setCcdMotionThreshold(0);
  }
  if (!o->dynamic) {
    bt->forceActivationState(DISABLE_DEACTIVATION);
  } else if (p.sleepThreshold <= 0) {
    bt->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // Undoes an earlier ban on sleeping and nothing else, so a body that is asleep stays asleep
    // when its settings change.
    if (bt->getActivationState() == DISABLE_DEACTIVATION) bt->forceActivationState(ACTIVE_TAG);
    // The threshold is energy per unit of mass, v * v / 2, while Bullet wants speeds: 0.005 gives
    // 0.1.
    btScalar v = std::sqrt(btScalar(2) * p.sleepThreshold);
    bt->setSleepingThresholds(v, v);
  }
}

void PhysicsWorld::Impl::RebuildBody(ObjectSlot* o) {
  Rigidbody* rb = o->rb;
  if (!rb) return;
  btRigidBody* bt = o->bt.get();
  // Keep the motion across the rebuild (taken out of the world, the component holds it).
  RemoveFromWorld(o);
  // Read after the removal, which has just stored the current velocities of a dynamic body.
  btVector3 lin = ToBt(rb->velocity_), ang = ToBt(rb->angularVelocity_);
  ReadBodyParams(o, false);
  const BodyParams& p = o->params;
  o->dynamic = !p.isKinematic;

  // The parts: each collider's frame relative to the body's object, times its centre.
  const btTransform bodyPose = PoseOf(*o->transform);
  std::vector<btTransform> parts;
  parts.reserve(o->colliders.size());
  for (ColliderSlot* s : o->colliders) {
    // A collider on the body's own widget gets an exact identity, free of rounding. The frame is
    // kept in localPose, where SyncPoses compares it to find parts that moved.
    s->localPose = s->widget == o->widget ? btTransform::getIdentity() : bodyPose.inverseTimes(PoseOf(*s->transform));
    s->syncedVersion = s->transform->version();
    parts.push_back(s->localPose * s->offset);
  }
  o->compound.reset();
  btVector3 inertia(0, 0, 0);
  const btScalar mass = p.mass;
  if (o->colliders.empty()) {
    o->principal.setIdentity();
    bt->setCollisionShape(&emptyShape);
    // With no shape to work from, a small inertia is made up from the mass. Bullet takes zero to
    // mean that the body cannot turn.
    inertia.setValue(mass * btScalar(0.1), mass * btScalar(0.1), mass * btScalar(0.1));
  } else if (o->colliders.size() == 1) {
    // With one part no compound is needed: the body's origin is put at the shape's own frame.
    o->principal = parts[0];
    bt->setCollisionShape(o->colliders[0]->shape.get());
    o->colliders[0]->shape->calculateLocalInertia(mass, inertia);
  } else {
    // Several parts: a compound about the centre of mass, mass shared by volume.
    auto compound = std::make_unique<btCompoundShape>(o->colliders.size() > 8);
    std::vector<btScalar> masses;
    btScalar volume = 0;
    for (ColliderSlot* s : o->colliders) volume += s->volume;
    for (size_t i = 0; i < o->colliders.size(); ++i) {
      compound->addChildShape(parts[i], o->colliders[i]->shape.get());
      // A mass of 10 over volumes of 1 and 3 is shared as 2.5 and 7.5. If the volumes add up to
      // nothing, the parts share it equally.
      masses.push_back(volume > 0 ? mass * o->colliders[i]->volume / volume
                                  : mass / static_cast<btScalar>(o->colliders.size()));
    }
    // Gives the centre of mass and main axes as principal. The parts are then moved by its
    // inverse, because Bullet takes a body's origin as its centre of mass.
    compound->calculatePrincipalAxisTransform(masses.data(), o->principal, inertia);
    for (size_t i = 0; i < o->colliders.size(); ++i)
      compound->updateChildTransform(static_cast<int>(i), o->principal.inverseTimes(parts[i]), false);
    // The updates above skip the bounds, so they are computed once for all parts.
    compound->recalculateLocalAabb();
    o->compound = std::move(compound);
    bt->setCollisionShape(o->compound.get());
  }

  int flags = bt->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (o->dynamic) {
    bt->setMassProps(mass, inertia);
  } else {
    bt->setMassProps(0, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  }
  // Set after setMassProps, which marks a body of mass 0 as static; the flags gathered earlier
  // replace that mark.
  bt->setCollisionFlags(flags);
  bt->updateInertiaTensor();
  btTransform pose = bodyPose * o->principal;
  bt->setWorldTransform(pose);
  bt->setInterpolationWorldTransform(pose);
  o->syncedVersion = o->transform->version();
  UpdateLayerBits(o);
  o->allTriggers = false;
  // A kinematic body goes where its transform says, so it keeps no velocity of its own.
  bt->setLinearVelocity(o->dynamic ? lin : btVector3(0, 0, 0));
  bt->setAngularVelocity(o->dynamic ? ang : btVector3(0, 0, 0));
  bt->setInterpolationLinearVelocity(bt->getLinearVelocity());
  bt->setInterpolationAngularVelocity(bt->getAngularVelocity());
  bt->clearForces();

  // A kinematic body without colliders touches nothing: keep it out of the world.
  if (!o->colliders.empty() || o->dynamic) {
    AddToWorld(o);
    // Comes after o->dynamic, the shape and the velocities are set, since sweeping, sleeping and
    // frozen axes are worked out from them.
    ApplyBodySettings(o);
    bt->activate(true);
  }
  jointsDirty = true;
}

void PhysicsWorld::Impl::WakeAround(const ObjectSlot* o) {
  // An object out of the world or without colliders touches nothing, so there is nobody to wake.
  if (!o->inWorld || o->colliders.empty()) return;
  struct Waker : btBroadphaseAabbCallback {
    const ObjectSlot* self;
    bool process(const btBroadphaseProxy* proxy) override {
      ObjectSlot* x = SlotOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
      if (x && x != self && x->kind == ObjectKind::Body && x->dynamic && x->inWorld) x->bt->activate(true);
      return true;
    }
  } waker;
  waker.self = o;
  btVector3 lo, hi;
  o->bt->getCollisionShape()->getAabb(o->bt->getWorldTransform(), lo, hi);
  // Resting bodies may touch without their bounds overlapping, so the search box is widened by
  // 0.05 on every side.
  btVector3 margin(btScalar(0.05), btScalar(0.05), btScalar(0.05));
  broadphase->aabbTest(lo - margin, hi + margin, waker);
}
