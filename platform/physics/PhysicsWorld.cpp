#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Widget.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/CapsuleBoxAlgorithm.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/DynamicsWorld.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/OverlapTest.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeFactory.h"
#include "platform/physics/WorldSlots.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

using namespace physics_detail;

namespace {

PhysicsWorld* gCurrent = nullptr;
PhysicsWorld::Impl* gImpl = nullptr;

/// Rays longer than this are cut (Bullet needs an end point).
constexpr float kMaxRayLength = 1e5f;
/// A mesh contact counts as a front contact when its normal leans this much towards the face.
constexpr btScalar kFrontFace = btScalar(1e-3);

int ClampLayer(int layer) { return layer >= 0 && layer < 32 ? layer : 0; }

struct PairKey {
  std::uint64_t a, b;
  bool operator==(const PairKey&) const = default;
};
struct PairKeyHash {
  size_t operator()(const PairKey& k) const { return std::hash<std::uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b); }
};
PairKey MakeKey(std::uint64_t x, std::uint64_t y) { return x < y ? PairKey{x, y} : PairKey{y, x}; }

/// Bullet damps by (1 − d)^dt per step; this gives the factor max(0, 1 − drag·dt) per step.
btScalar DampingFor(float drag, double dt) {
  if (!(drag > 0) || !(dt > 0)) return 0;
  double f = 1.0 - drag * dt;
  if (f <= 0) return 1;
  return static_cast<btScalar>(std::clamp(1.0 - std::pow(f, 1.0 / dt), 0.0, 1.0));
}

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

btTransform PoseOf(const Transform& t) { return ToBt(t.position(), t.rotation()); }

std::string NameOf(const Component* c) { return c && c->widget() ? c->widget()->name : std::string(); }

/// A rotation whose z axis is `z` (hinges turn about their frame's z).
btMatrix3x3 BasisWithZ(const btVector3& z) {
  btVector3 x, y;
  btPlaneSpace1(z, x, y);
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

/// A rotation with x along `x` and z along `swing` (made perpendicular to x).
btMatrix3x3 BasisWithXZ(const btVector3& x, const btVector3& swing) {
  btVector3 z = swing - x * swing.dot(x);
  if (z.length2() < btScalar(1e-8)) {
    btVector3 y;
    btPlaneSpace1(x, y, z);
  }
  z.normalize();
  btVector3 y = z.cross(x);
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

btVector3 NormalizedOr(const Vector3& v, const btVector3& fallback) {
  btVector3 b = ToBt(v);
  btScalar len = b.length();
  return len > btScalar(1e-6) && std::isfinite(len) ? b / len : fallback;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The world's state

/// Lets only pairs through that can ever meet: not two parts of one body, not two static
/// colliders. Everything that can change (layers, ignores, kinematic flags) is decided per
/// step in the near callback, so a change never needs the broadphase pairs rebuilt.
struct BroadphaseFilter : public btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const ObjectSlot* a = SlotOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const ObjectSlot* b = SlotOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;
    if (a->colliders.empty() || b->colliders.empty()) return false;
    return a->bodyKey() != b->bodyKey();
  }
};

struct PhysicsWorld::Impl : public SweepRules, public PairRules {
  explicit Impl(Engine& e);
  ~Impl() override;

  // Rules.
  bool Interact(const ColliderSlot& a, const ColliderSlot& b) const override;
  bool LayersMeet(const ColliderSlot& a, const ColliderSlot& b) const override {
    return settings.LayersCollide(a.layer, b.layer);
  }
  bool SweepMayHit(const btCollisionObject& me, const btCollisionObject& other) const override;
  bool PassesThrough(const btCollisionObject& hit, int triangle, const btVector3& motion) const override;
  /// 0: the objects do not meet; 1: every collider pair meets; 2: check each contact point.
  int PairVerdict(const ObjectSlot& a, const ObjectSlot& b) const;
  bool BackFace(const ObjectSlot& mesh, int triangle, const btVector3& towardsOther) const;
  void PostProcess(btBroadphasePair& pair, int verdict);
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

  // Registration.
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c, bool silent);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  void AddJoint(Joint* j);
  void RemoveJoint(Joint* j);

  // Keeping the world in step with the components.
  void Queue(ColliderSlot* s);
  void Queue(ObjectSlot* o);
  void Sync(bool full);
  void CheckFields();
  void CheckMeshes();
  void SyncPoses();
  void ProcessDirty();
  ObjectSlot* FindOwner(const ColliderSlot& s) const;
  void Resolve(ColliderSlot* s);
  void Detach(ColliderSlot* s);
  void CreateFollower(ColliderSlot* s, ObjectSlot* attached);
  void DestroyObject(ObjectSlot* o);
  void RebuildFollower(ObjectSlot* o);
  void RebuildBody(ObjectSlot* o);
  void ReadBodyParams(ObjectSlot* o, bool warn);
  void ApplyBodySettings(ObjectSlot* o);
  void MakeKinematicFollower(ObjectSlot* o);
  void AddToWorld(ObjectSlot* o);
  void RemoveFromWorld(ObjectSlot* o);
  void WakeAround(const ObjectSlot* o);
  void UpdateLayerBits(ObjectSlot* o);
  void RemoveJointsOf(ObjectSlot* o);
  void DetachJoint(JointSlot* j);
  void RebuildJoints();
  bool BuildJoint(JointSlot* j);

  // The step.
  void Step(float dt);
  void ApplyInput();
  void WriteBack();
  void CheckJointBreaks();
  void FreeGraveyard();

  // Queries.
  bool HitTriggers(QueryTriggerInteraction q) const {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && settings.queriesHitTriggers);
  }
  void RayTest(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
               QueryTriggerInteraction triggers, bool closest, std::vector<RaycastHit>& out);
  template <typename Test>
  int Overlap(const btVector3& lo, const btVector3& hi, int layerMask, QueryTriggerInteraction triggers,
              std::span<Collider*> out, bool any, Test test);

  void SetIgnore(Collider* a, Collider* b, bool ignore);
  void ClearContactsBetween(ColliderSlot* a, ColliderSlot* b);
  void SceneUnloading(Scene& scene);

  Engine& engine;
  PhysicsSettings settings;

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  CapsuleBoxAlgorithm::CreateFunc capsuleBox;
  CapsuleBoxAlgorithm::CreateFunc boxCapsule;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  BroadphaseFilter filter;
  std::unique_ptr<DynamicsWorld> world;
  btEmptyShape emptyShape;
  ContactTracker tracker;

  std::vector<std::unique_ptr<ColliderSlot>> colliders;
  std::vector<std::unique_ptr<ColliderSlot>> graveyard;
  std::vector<std::unique_ptr<ObjectSlot>> objects;
  std::vector<std::unique_ptr<JointSlot>> joints;
  std::vector<ColliderSlot*> meshColliders;
  std::unordered_map<const Widget*, ObjectSlot*> bodyByWidget;
  std::unordered_set<PairKey, PairKeyHash> ignores;

  std::vector<ColliderSlot*> dirtyColliders;
  std::vector<ObjectSlot*> dirtyObjects;
  bool resolveAll = false;
  bool jointsDirty = false;
  bool anyUnplaced = false;  // some collider is out of the world (zero scale, bad data): watch it
  bool inSync = false;
  std::uint32_t nextColliderId = 1;
  std::uint64_t step = 0;
  std::uint64_t syncedChangeCount = ~0ull;
  double stepLength = 0.02;

  // Scratch buffers, kept to avoid allocating per query.
  btManifoldArray manifolds;
  std::vector<ObjectSlot*> candidates;
  std::vector<ColliderSlot*> found;
  std::vector<RaycastHit> rayHits;
  std::vector<std::uint64_t> rayIds;
};

PhysicsWorld::Impl::Impl(Engine& e) : engine(e) {
  settings.Load(engine.resources());
  if (settings.fixedTimestep) engine.clock().fixedDeltaTime = *settings.fixedTimestep;
  stepLength = engine.clock().fixedDeltaTime;

  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  dispatcher->setNearCallback(&Impl::NearCallback);
  boxCapsule.m_swapped = true;
  dispatcher->registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleBox);
  dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxCapsule);
  broadphase = std::make_unique<btDbvtBroadphase>();
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get(), *this);
  world->setGravity(ToBt(settings.gravity));
  world->setForceUpdateAllAabbs(false);
  btContactSolverInfo& info = world->getSolverInfo();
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
  if (a.owner && a.owner == b.owner) return false;
  if (!settings.LayersCollide(a.layer, b.layer)) return false;
  if (a.hasIgnores && b.hasIgnores && a.ref && b.ref &&
      ignores.count(MakeKey(a.ref.Raw()->InstanceId(), b.ref.Raw()->InstanceId())))
    return false;
  if (a.isTrigger || b.isTrigger) return a.owner || b.owner;
  return (a.owner && a.owner->dynamic) || (b.owner && b.owner->dynamic);
}

int PhysicsWorld::Impl::PairVerdict(const ObjectSlot& a, const ObjectSlot& b) const {
  if (a.colliders.size() == 1 && b.colliders.size() == 1) return Interact(*a.colliders[0], *b.colliders[0]) ? 1 : 0;
  for (const ColliderSlot* x : a.colliders)
    for (const ColliderSlot* y : b.colliders)
      if (Interact(*x, *y)) return 2;
  return 0;
}

bool PhysicsWorld::Impl::SweepMayHit(const btCollisionObject& me, const btCollisionObject& other) const {
  const ObjectSlot* a = SlotOf(&me);
  const ObjectSlot* b = SlotOf(&other);
  if (!a || !b) return true;
  if (a->bodyKey() == b->bodyKey()) return false;
  return PairVerdict(*a, *b) != 0;
}

bool PhysicsWorld::Impl::BackFace(const ObjectSlot& mesh, int triangle, const btVector3& towardsOther) const {
  const ColliderSlot* s = mesh.colliders.empty() ? nullptr : mesh.colliders[0];
  if (!s || !s->mesh || triangle < 0 || triangle >= static_cast<int>(s->mesh->normals.size())) return false;
  btVector3 n = mesh.bt->getWorldTransform().getBasis() * s->mesh->normals[static_cast<size_t>(triangle)];
  return n.dot(towardsOther) <= kFrontFace * towardsOther.length();
}

bool PhysicsWorld::Impl::PassesThrough(const btCollisionObject& hit, int triangle, const btVector3& motion) const {
  const ObjectSlot* o = SlotOf(&hit);
  if (!o || !o->concaveMesh) return false;
  // The body comes from behind the face when it moves along the face's normal.
  return BackFace(*o, triangle, -motion);
}

void PhysicsWorld::Impl::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  Impl* self = gImpl;
  const ObjectSlot* a = SlotOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
  const ObjectSlot* b = SlotOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
  int verdict = (self && a && b) ? self->PairVerdict(*a, *b) : 1;
  if (verdict == 0) {
    // Ignored now (a layer, an ignored pair, a kinematic body): drop what was touching.
    if (pair.m_algorithm && self) {
      self->manifolds.resize(0);
      pair.m_algorithm->getAllContactManifolds(self->manifolds);
      for (int i = 0; i < self->manifolds.size(); ++i) self->manifolds[i]->clearManifold();
    }
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
  if (self && a && b && pair.m_algorithm) self->PostProcess(pair, verdict);
}

void PhysicsWorld::Impl::PostProcess(btBroadphasePair& pair, int verdict) {
  manifolds.resize(0);
  pair.m_algorithm->getAllContactManifolds(manifolds);
  for (int i = 0; i < manifolds.size(); ++i) {
    btPersistentManifold* m = manifolds[i];
    const ObjectSlot* o0 = SlotOf(m->getBody0());
    const ObjectSlot* o1 = SlotOf(m->getBody1());
    if (!o0 || !o1) continue;
    for (int j = m->getNumContacts() - 1; j >= 0; --j) {
      btManifoldPoint& p = m->getContactPoint(j);
      const ColliderSlot* c0 = o0->ColliderAt(p.m_index0);
      const ColliderSlot* c1 = o1->ColliderAt(p.m_index1);
      if (!c0 || !c1 || (verdict == 2 && !Interact(*c0, *c1))) {
        m->removeContactPoint(j);
        continue;
      }
      // One-sided triangles: the normal points from body 1 to body 0.
      if ((o0->concaveMesh && BackFace(*o0, p.m_index0, -p.m_normalWorldOnB)) ||
          (o1->concaveMesh && BackFace(*o1, p.m_index1, p.m_normalWorldOnB))) {
        m->removeContactPoint(j);
        continue;
      }
      p.m_combinedFriction = PhysicMaterial::Combine(c0->mat->dynamicFriction, c0->mat->frictionCombine,
                                                     c1->mat->dynamicFriction, c1->mat->frictionCombine);
      p.m_combinedRestitution = PhysicMaterial::Combine(c0->mat->bounciness, c0->mat->bounceCombine,
                                                        c1->mat->bounciness, c1->mat->bounceCombine);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Registration

void PhysicsWorld::Impl::AddCollider(Collider* c) {
  if (c->slot_ || !c->widget()) return;
  auto s = std::make_unique<ColliderSlot>();
  s->id = nextColliderId++;
  s->collider = c;
  s->ref.Reset(c);
  s->widget = c->widget();
  s->transform = &c->widget()->transform();
  s->isTrigger = c->isTrigger;
  s->layer = ClampLayer(s->widget->layer);
  s->material = c->sharedMaterial;
  s->mat = s->material ? s->material.get() : &PhysicMaterial::Default();
  s->hasIgnores = !c->ignoredWith_.empty();
  s->index = colliders.size();
  c->slot_ = s.get();
  if (c->shapeKind() == Collider::ShapeKind::Mesh) meshColliders.push_back(s.get());
  ColliderSlot* raw = s.get();
  colliders.push_back(std::move(s));
  Queue(raw);
}

void PhysicsWorld::Impl::RemoveCollider(Collider* c, bool silent) {
  ColliderSlot* s = c->slot_;
  if (!s) return;
  c->slot_ = nullptr;
  Detach(s);
  s->collider = nullptr;
  s->removedAtStep = silent ? 0 : step;
  std::erase(dirtyColliders, s);
  std::erase(meshColliders, s);
  size_t i = s->index;
  std::unique_ptr<ColliderSlot> owned = std::move(colliders[i]);
  if (i + 1 != colliders.size()) {
    colliders[i] = std::move(colliders.back());
    colliders[i]->index = i;
  }
  colliders.pop_back();
  graveyard.push_back(std::move(owned));
}

void PhysicsWorld::Impl::AddBody(Rigidbody* rb) {
  if (rb->slot_ || !rb->widget()) return;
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
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &emptyShape, btVector3(1, 1, 1));
  o->bt = std::make_unique<btRigidBody>(info);
  o->bt->setUserPointer(o.get());
  o->index = objects.size();
  rb->slot_ = o.get();
  bodyByWidget[o->widget] = o.get();
  ObjectSlot* raw = o.get();
  objects.push_back(std::move(o));
  ReadBodyParams(raw, true);
  resolveAll = true;
  Queue(raw);
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody* rb) {
  ObjectSlot* o = rb->slot_;
  if (!o) return;
  RemoveFromWorld(o);
  // Its colliders become static (or join a body above) at the next sync.
  for (auto& s : colliders)
    if (s->owner == o) {
      if (s->object && s->object != o) DestroyObject(s->object);
      s->object = s->object == o ? nullptr : s->object;
      s->owner = nullptr;
      s->bodyRef.Reset();
    }
  for (auto& s : graveyard)
    if (s->owner == o) s->owner = nullptr;
  o->colliders.clear();
  bodyByWidget.erase(o->widget);
  rb->slot_ = nullptr;
  o->rb = nullptr;
  DestroyObject(o);
  resolveAll = true;
}

void PhysicsWorld::Impl::AddJoint(Joint* jt) {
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
  DetachJoint(j);
  size_t i = j->index;
  if (i + 1 != joints.size()) {
    joints[i] = std::move(joints.back());
    joints[i]->index = i;
  }
  joints.pop_back();
}

// ---------------------------------------------------------------------------------------
// Keeping the world in step

void PhysicsWorld::Impl::Queue(ColliderSlot* s) {
  s->needsResolve = true;
  if (s->queued) return;
  s->queued = true;
  dirtyColliders.push_back(s);
}

void PhysicsWorld::Impl::Queue(ObjectSlot* o) {
  o->dirty = true;
  if (o->queued) return;
  o->queued = true;
  dirtyObjects.push_back(o);
}

void PhysicsWorld::Impl::Sync(bool full) {
  if (inSync) return;
  inSync = true;
  if (full)
    CheckFields();
  else
    CheckMeshes();
  if (full || Transform::changeCount() != syncedChangeCount) SyncPoses();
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
      if (s->object) UpdateLayerBits(s->object);
      if (s->owner && s->owner->inWorld) s->owner->bt->activate(true);  // re-examine its contacts
    }
    if (c->sharedMaterial != s->material) {
      s->material = c->sharedMaterial;
      s->mat = s->material ? s->material.get() : &PhysicMaterial::Default();
    }
    if (!ShapeFactory::FieldsMatch(*c, s->params)) Queue(s);
  }
  for (auto& op : objects) {
    ObjectSlot* o = op.get();
    if (o->kind != ObjectKind::Body || !o->rb) continue;
    BodyParams before = o->params;
    ReadBodyParams(o, true);
    if (o->params == before) continue;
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

void PhysicsWorld::Impl::CheckMeshes() {
  for (ColliderSlot* s : meshColliders)
    if (!ShapeFactory::FieldsMatch(*s->collider, s->params)) Queue(s);
}

void PhysicsWorld::Impl::SyncPoses() {
  if (anyUnplaced) {
    // Colliders out of the world come back when their object grows or changes.
    anyUnplaced = false;
    for (auto& s : colliders)
      if (!s->object) {
        anyUnplaced = true;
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
      if (s->transform->lossyScale() != s->params.scale) {
        Queue(s);  // rebuilt with the new scale
        continue;
      }
      btTransform pose = PoseOf(*s->transform) * o->principal;
      if (!o->kinematicFollower) MakeKinematicFollower(o);
      o->bt->setWorldTransform(pose);
      if (o->inWorld) {
        world->updateSingleAabb(o->bt.get());
        WakeAround(o);
      }
      o->syncedVersion = s->syncedVersion = v;
      continue;
    }
    // A body: its own transform, then children's colliders that may have moved relative to it.
    if (!o->rb) continue;
    const std::uint64_t v = o->transform->version();
    if (v != o->syncedVersion) {
      bool rebuilt = false;
      for (ColliderSlot* s : o->colliders)
        if (s->widget == o->widget && s->transform->lossyScale() != s->params.scale) {
          Queue(s);
          rebuilt = true;
        }
      if (!rebuilt && o->inWorld) {
        btTransform pose = PoseOf(*o->transform) * o->principal;
        o->bt->setWorldTransform(pose);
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
      btScalar dq = std::fabs(local.getRotation().dot(s->localPose.getRotation()));
      if (dp.length2() > eps * eps || dq < 1 - eps) Queue(o);
    }
  }
}

void PhysicsWorld::Impl::ProcessDirty() {
  if (resolveAll) {
    resolveAll = false;
    for (auto& s : colliders) Queue(s.get());
  }
  // Resolving may queue objects; rebuilding objects never queues colliders.
  for (size_t i = 0; i < dirtyColliders.size(); ++i) {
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
  if (jointsDirty) RebuildJoints();
}

ObjectSlot* PhysicsWorld::Impl::FindOwner(const ColliderSlot& s) const {
  for (const Transform* t = s.transform; t; t = t->parent())
    if (auto it = bodyByWidget.find(t->widget()); it != bodyByWidget.end()) return it->second;
  return nullptr;
}

void PhysicsWorld::Impl::Resolve(ColliderSlot* s) {
  s->needsResolve = false;
  Collider* c = s->collider;
  ObjectSlot* owner = FindOwner(*s);
  const bool concaveAllowed = !owner || c->isTrigger || owner->params.isKinematic;

  // The shape for the current values and scale.
  ShapeParams p = ShapeFactory::Params(*c, s->transform->lossyScale(), concaveAllowed);
  bool shapeChanged = !(p == s->params) || s->shapeDirty;
  if (shapeChanged) {
    if (c->shapeKind() == Collider::ShapeKind::Mesh && !c->isTrigger && !concaveAllowed && p.mesh &&
        !static_cast<MeshCollider*>(c)->convex && !(p == s->params))
      Log::Warning("MeshCollider: \"{}\" is on a moving body; its convex hull is used instead of its triangles",
                   NameOf(c));
    s->params = p;
    s->shapeDirty = false;
    std::string warning;
    // The old shape may still be a child of a compound: detach before replacing it.
    ObjectSlot* holder = s->object;
    if (holder) Detach(s);
    s->valid = ShapeFactory::Build(*s, warning);
    if (!warning.empty()) Log::Warning(warning);
  }
  s->isTrigger = c->isTrigger;
  if (owner != s->owner) {
    s->owner = owner;
    s->bodyRef.Reset(owner ? owner->rb : nullptr);
  }

  // Where it belongs: nowhere, a follower of its own, or a part of its body.
  enum class Place { None, Follower, Child } want = Place::None;
  if (s->valid) want = (s->isTrigger || !owner || s->concave()) ? Place::Follower : Place::Child;
  ObjectSlot* o = s->object;
  if (o) {
    bool same = (want == Place::Follower && o->kind == ObjectKind::Follower && o->attachedBody == owner) ||
                (want == Place::Child && o == owner);
    if (same) {
      if (o->kind == ObjectKind::Follower && o->allTriggers != s->isTrigger) Queue(o);
      return;
    }
    Detach(s);
  }
  if (want == Place::None) {
    anyUnplaced = true;
    s->syncedVersion = s->transform->version();
  } else if (want == Place::Follower) {
    CreateFollower(s, owner);
  } else if (want == Place::Child) {
    auto& list = owner->colliders;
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
    DestroyObject(o);
  } else {
    // Bullet must not touch the part's shape again: the body waits out of the world for its
    // rebuild at the next sync.
    std::erase(o->colliders, s);
    RemoveFromWorld(o);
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
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s->shape.get(), btVector3(0, 0, 0));
  o->bt = std::make_unique<btRigidBody>(info);
  o->bt->setUserPointer(o.get());
  // Followers of a body move with it from the start; static ones turn kinematic once moved.
  o->kinematicFollower = attached != nullptr;
  o->index = objects.size();
  s->object = o.get();
  ObjectSlot* raw = o.get();
  objects.push_back(std::move(o));
  Queue(raw);
}

void PhysicsWorld::Impl::DestroyObject(ObjectSlot* o) {
  RemoveFromWorld(o);
  for (ColliderSlot* s : o->colliders)
    if (s->object == o) s->object = nullptr;
  std::erase(dirtyObjects, o);
  size_t i = o->index;
  if (i + 1 != objects.size()) {
    objects[i] = std::move(objects.back());
    objects[i]->index = i;
  }
  objects.pop_back();
}

void PhysicsWorld::Impl::AddToWorld(ObjectSlot* o) {
  if (o->inWorld) return;
  world->addRigidBody(o->bt.get(), 1, -1);
  o->inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(ObjectSlot* o) {
  if (!o->inWorld) return;
  WakeAround(o);
  if (o->kind == ObjectKind::Body) {
    RemoveJointsOf(o);
    // Out of the world the component keeps the motion.
    if (o->rb && o->dynamic) {
      o->rb->velocity_ = FromBt(o->bt->getLinearVelocity());
      o->rb->angularVelocity_ = FromBt(o->bt->getAngularVelocity());
    }
  }
  world->removeRigidBody(o->bt.get());
  o->inWorld = false;
}

void PhysicsWorld::Impl::UpdateLayerBits(ObjectSlot* o) {
  o->layerBits = 0;
  o->allTriggers = !o->colliders.empty();
  for (const ColliderSlot* s : o->colliders) {
    o->layerBits |= 1u << s->layer;
    o->allTriggers = o->allTriggers && s->isTrigger;
  }
}

void PhysicsWorld::Impl::RebuildFollower(ObjectSlot* o) {
  ColliderSlot* s = o->colliders[0];
  RemoveFromWorld(o);
  o->principal = s->offset;
  o->concaveMesh = s->concave();
  UpdateLayerBits(o);
  btRigidBody* bt = o->bt.get();
  bt->setCollisionShape(s->shape.get());
  int flags = bt->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
  flags |= o->kinematicFollower ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (s->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  bt->setCollisionFlags(flags);
  btTransform pose = PoseOf(*s->transform) * o->principal;
  bt->setWorldTransform(pose);
  bt->setInterpolationWorldTransform(pose);
  bt->setLinearVelocity(btVector3(0, 0, 0));
  bt->setAngularVelocity(btVector3(0, 0, 0));
  o->syncedVersion = s->syncedVersion = s->transform->version();
  AddToWorld(o);
  if (o->kinematicFollower) bt->forceActivationState(DISABLE_DEACTIVATION);
  WakeAround(o);
}

void PhysicsWorld::Impl::MakeKinematicFollower(ObjectSlot* o) {
  o->kinematicFollower = true;
  if (!o->inWorld) return;
  // Bullet sorts static and moving objects apart when they are added: add it again.
  world->removeRigidBody(o->bt.get());
  o->inWorld = false;
  btRigidBody* bt = o->bt.get();
  bt->setCollisionFlags((bt->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                        btCollisionObject::CF_KINEMATIC_OBJECT);
  AddToWorld(o);
  bt->forceActivationState(DISABLE_DEACTIVATION);
}

void PhysicsWorld::Impl::ReadBodyParams(ObjectSlot* o, bool warn) {
  Rigidbody* rb = o->rb;
  BodyParams p = o->params;
  if (std::isfinite(rb->mass) && rb->mass > 0) {
    p.mass = rb->mass;
  } else if (warn && (!o->paramsValid || rb->mass != o->params.mass)) {
    Log::Warning("Rigidbody: the mass {} of \"{}\" must be positive; {} is used", rb->mass, NameOf(rb), p.mass);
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
    bt->setFlags(bt->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    bt->setGravity(btVector3(0, 0, 0));
  }
  btVector3 lf = LinearFactor(p.constraints), af = AngularFactor(p.constraints);
  bt->setLinearFactor(lf);
  bt->setAngularFactor(af);
  bt->setLinearVelocity(bt->getLinearVelocity() * lf);
  bt->setAngularVelocity(bt->getAngularVelocity() * af);
  if (p.cdm != CollisionDetectionMode::Discrete && o->dynamic && !o->colliders.empty()) {
    // Sweep a sphere that fits inside the shape once the body moves more than half of it.
    btVector3 lo, hi;
    bt->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 ext = (hi - lo) * btScalar(0.5);
    btScalar r = std::max(std::min({ext.x(), ext.y(), ext.z()}), btScalar(1e-3));
    bt->setCcdMotionThreshold(r * btScalar(0.5));
    bt->setCcdSweptSphereRadius(r * btScalar(0.8));
  } else {
    bt->setCcdMotionThreshold(0);
  }
  if (!o->dynamic) {
    bt->forceActivationState(DISABLE_DEACTIVATION);
  } else if (p.sleepThreshold <= 0) {
    bt->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    if (bt->getActivationState() == DISABLE_DEACTIVATION) bt->forceActivationState(ACTIVE_TAG);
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
  btVector3 lin = ToBt(rb->velocity_), ang = ToBt(rb->angularVelocity_);
  ReadBodyParams(o, false);
  const BodyParams& p = o->params;
  o->dynamic = !p.isKinematic;

  // The parts: each collider's frame relative to the body's object, times its centre.
  const btTransform bodyPose = PoseOf(*o->transform);
  std::vector<btTransform> parts;
  parts.reserve(o->colliders.size());
  for (ColliderSlot* s : o->colliders) {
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
    inertia.setValue(mass * btScalar(0.1), mass * btScalar(0.1), mass * btScalar(0.1));
  } else if (o->colliders.size() == 1) {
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
      masses.push_back(volume > 0 ? mass * o->colliders[i]->volume / volume
                                  : mass / static_cast<btScalar>(o->colliders.size()));
    }
    compound->calculatePrincipalAxisTransform(masses.data(), o->principal, inertia);
    for (size_t i = 0; i < o->colliders.size(); ++i)
      compound->updateChildTransform(static_cast<int>(i), o->principal.inverseTimes(parts[i]), false);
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
  bt->setCollisionFlags(flags);
  bt->updateInertiaTensor();
  btTransform pose = bodyPose * o->principal;
  bt->setWorldTransform(pose);
  bt->setInterpolationWorldTransform(pose);
  o->syncedVersion = o->transform->version();
  UpdateLayerBits(o);
  o->allTriggers = false;
  bt->setLinearVelocity(o->dynamic ? lin : btVector3(0, 0, 0));
  bt->setAngularVelocity(o->dynamic ? ang : btVector3(0, 0, 0));
  bt->setInterpolationLinearVelocity(bt->getLinearVelocity());
  bt->setInterpolationAngularVelocity(bt->getAngularVelocity());
  bt->clearForces();

  // A kinematic body without colliders touches nothing: keep it out of the world.
  if (!o->colliders.empty() || o->dynamic) {
    AddToWorld(o);
    ApplyBodySettings(o);
    bt->activate(true);
  }
  jointsDirty = true;
}

void PhysicsWorld::Impl::WakeAround(const ObjectSlot* o) {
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
  btVector3 margin(btScalar(0.05), btScalar(0.05), btScalar(0.05));
  broadphase->aabbTest(lo - margin, hi + margin, waker);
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
  j->a = j->b = nullptr;
  j->dirty = true;
}

void PhysicsWorld::Impl::RemoveJointsOf(ObjectSlot* o) {
  std::vector<JointSlot*> list = o->joints;
  for (JointSlot* j : list) DetachJoint(j);
  o->joints.clear();
  if (!list.empty()) jointsDirty = true;
}

void PhysicsWorld::Impl::RebuildJoints() {
  jointsDirty = false;
  for (auto& j : joints)
    if (!j->constraint && j->joint && j->ref) BuildJoint(j.get());
}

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
    j->frameA = btTransform(basis, ToBt(jt->anchor * ta.lossyScale()));
    btTransform worldFrame = poseA * j->frameA;
    if (b) {
      const Transform& tb = *b->transform;
      btTransform poseB = PoseOf(tb);
      Vector3 sb = tb.lossyScale();
      if (jt->autoConfigureConnectedAnchor) {
        j->frameB = poseB.inverseTimes(worldFrame);
        Vector3 o = FromBt(j->frameB.getOrigin());
        jt->connectedAnchor =
            Vector3(sb.x != 0 ? o.x / sb.x : 0, sb.y != 0 ? o.y / sb.y : 0, sb.z != 0 ? o.z / sb.z : 0);
      } else {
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
        hinge->setLimit(-hi * Math::kDeg2Rad, -lo * Math::kDeg2Rad);
      }
      c = std::move(hinge);
      break;
    }
    case Joint::Kind::Character: {
      auto* cj = static_cast<CharacterJoint*>(jt);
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
  if (std::isfinite(jt->breakForce))
    c->setBreakingImpulseThreshold(std::max(0.0f, jt->breakForce) * static_cast<float>(stepLength));
  world->addConstraint(c.get(), !jt->enableCollision);
  j->constraint = std::move(c);
  j->a = a;
  j->b = b;
  a->joints.push_back(j);
  if (b) b->joints.push_back(j);
  j->dirty = false;
  ra.activate(true);
  if (b) rb.activate(true);
  return true;
}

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

// ---------------------------------------------------------------------------------------
// The step

void PhysicsWorld::Impl::Step(float dt) {
  ++step;
  stepLength = dt;
  Sync(true);
  ApplyInput();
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
    if (rb->hasPendingForces_) {
      if (o->dynamic) {
        bt->applyCentralForce(ToBt(rb->pendingForce_));
        bt->applyTorque(ToBt(rb->pendingTorque_));
        bt->applyCentralImpulse(ToBt(rb->pendingImpulse_));
        bt->applyTorqueImpulse(ToBt(rb->pendingAngularImpulse_));
        bt->setAngularVelocity(bt->getAngularVelocity() + ToBt(rb->pendingAngularDeltaV_) * bt->getAngularFactor());
        bt->activate(true);
      }
      rb->pendingForce_ = rb->pendingTorque_ = rb->pendingImpulse_ = rb->pendingAngularImpulse_ =
          rb->pendingAngularDeltaV_ = Vector3(0, 0, 0);
      rb->hasPendingForces_ = false;
    }
    if (rb->hasMovePosition_ || rb->hasMoveRotation_) {
      btTransform objectPose = bt->getWorldTransform() * o->principal.inverse();
      if (rb->hasMovePosition_) objectPose.setOrigin(ToBt(rb->movePosition_));
      if (rb->hasMoveRotation_) objectPose.setRotation(ToBt(rb->moveRotation_));
      btTransform pose = objectPose * o->principal;
      bt->setWorldTransform(pose);
      if (o->dynamic) bt->setInterpolationWorldTransform(pose);
      world->updateSingleAabb(bt);
      rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
      o->movedByCode = true;
      bt->activate(true);
    }
    if (rb->sleepRequest_ == 1 && o->dynamic) {
      bt->setLinearVelocity(btVector3(0, 0, 0));
      bt->setAngularVelocity(btVector3(0, 0, 0));
      bt->forceActivationState(ISLAND_SLEEPING);
    } else if (rb->sleepRequest_ == 2 && o->dynamic) {
      if (bt->getActivationState() != DISABLE_DEACTIVATION) bt->forceActivationState(ACTIVE_TAG);
      bt->activate(true);
    }
    rb->sleepRequest_ = 0;
    o->preVelocity = bt->getLinearVelocity();
  }
}

void PhysicsWorld::Impl::WriteBack() {
  for (auto& op : objects) {
    ObjectSlot* o = op.get();
    if (o->kind != ObjectKind::Body || !o->inWorld || !o->rb) continue;
    btRigidBody* bt = o->bt.get();
    bool moved = (o->dynamic && bt->isActive()) || o->movedByCode;
    o->movedByCode = false;
    if (!moved) continue;
    if (o->dynamic) {
      btScalar maxW = o->params.maxAngularVelocity;
      btVector3 w = bt->getAngularVelocity();
      if (w.length2() > maxW * maxW) bt->setAngularVelocity(w * (maxW / w.length()));
    }
    btTransform objectPose = bt->getWorldTransform() * o->principal.inverse();
    Vector3 p = FromBt(objectPose.getOrigin());
    Quaternion q = FromBt(objectPose.getRotation());
    Transform& t = *o->transform;
    if (p != t.position()) t.SetPosition(p);
    if (q != t.rotation()) t.SetRotation(q);
    o->syncedVersion = t.version();
    for (ColliderSlot* s : o->colliders) s->syncedVersion = s->transform->version();
  }
  syncedChangeCount = ~0ull;  // the triggers and children that follow must catch up
}

void PhysicsWorld::Impl::FreeGraveyard() {
  std::erase_if(graveyard, [this](const std::unique_ptr<ColliderSlot>& s) { return s->removedAtStep < step; });
}

// ---------------------------------------------------------------------------------------
// Queries

namespace {

/// Collects ray hits per collider, honouring layers, triggers and ray origins inside shapes.
class RayCollector : public btCollisionWorld::RayResultCallback {
 public:
  RayCollector(const btVector3& from, const btVector3& to, int mask, bool triggers, bool closest)
      : from_(from), to_(to), mask_(static_cast<std::uint32_t>(mask)), triggers_(triggers), closest_(closest) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const ObjectSlot* o = SlotOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!o || !(o->layerBits & mask_)) return false;
    return triggers_ || !o->allTriggers;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const ObjectSlot* o = SlotOf(r.m_collisionObject);
    if (!o) return m_closestHitFraction;
    int part = -1, triangle = -1;
    if (r.m_localShapeInfo) {
      part = r.m_localShapeInfo->m_shapePart;
      triangle = r.m_localShapeInfo->m_triangleIndex;
    }
    // Compound children report their index as the triangle; meshes report the triangle.
    const ColliderSlot* s = o->compound ? o->ColliderAt(part == -1 ? triangle : -1) : o->ColliderAt(-1);
    if (!s || !s->collider || !(mask_ & (1u << s->layer)) || (s->isTrigger && !triggers_)) return m_closestHitFraction;
    if (!s->concave() && r.m_hitFraction <= btScalar(1e-6)) {
      size_t child =
          o->compound
              ? static_cast<size_t>(std::find(o->colliders.begin(), o->colliders.end(), s) - o->colliders.begin())
              : 0;
      if (PointInsideShape(from_, *s->shape, o->ChildWorld(child))) return m_closestHitFraction;
    }
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() > 0) n.normalize();
    Hit h;
    h.slot = s;
    h.fraction = r.m_hitFraction;
    h.normal = n;
    h.triangle = s->concave() ? triangle : -1;
    hits.push_back(h);
    m_collisionObject = r.m_collisionObject;
    if (closest_) m_closestHitFraction = r.m_hitFraction;
    return m_closestHitFraction;
  }

  struct Hit {
    const ColliderSlot* slot;
    btScalar fraction;
    btVector3 normal;
    int triangle;
  };
  std::vector<Hit> hits;

 private:
  btVector3 from_, to_;
  std::uint32_t mask_;
  bool triggers_;
  bool closest_;
};

}  // namespace

void PhysicsWorld::Impl::RayTest(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                                 QueryTriggerInteraction triggers, bool closest, std::vector<RaycastHit>& out) {
  out.clear();
  if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance) || !(maxDistance > 0)) return;
  float len = glm::length(direction);
  if (!(len > 1e-12f)) return;
  Sync(false);
  const float distance = std::min(maxDistance, kMaxRayLength);
  const btVector3 from = ToBt(origin), to = ToBt(origin + direction / len * distance);
  RayCollector cb(from, to, layerMask, HitTriggers(triggers), closest);
  cb.m_flags = settings.queriesHitBackfaces ? 0u : static_cast<unsigned>(btTriangleRaycastCallback::kF_FilterBackfaces);
  world->rayTest(from, to, cb);
  // The nearest hit of each collider, nearest first (ties: older collider first).
  auto& hits = cb.hits;
  std::sort(hits.begin(), hits.end(), [](const RayCollector::Hit& x, const RayCollector::Hit& y) {
    if (x.fraction != y.fraction) return x.fraction < y.fraction;
    return x.slot->ref.Raw()->InstanceId() < y.slot->ref.Raw()->InstanceId();
  });
  for (const auto& h : hits) {
    bool seen = false;
    for (const auto& r : out) seen = seen || r.collider == h.slot->collider;
    if (seen) continue;
    RaycastHit r;
    r.point = FromBt(from.lerp(to, h.fraction));
    r.normal = FromBt(h.normal);
    r.distance = h.fraction * distance;
    r.collider = h.slot->collider;
    r.triangleIndex = h.triangle;
    out.push_back(r);
    if (closest) break;
  }
}

template <typename Test>
int PhysicsWorld::Impl::Overlap(const btVector3& lo, const btVector3& hi, int layerMask,
                                QueryTriggerInteraction triggers, std::span<Collider*> out, bool any, Test test) {
  Sync(false);
  const std::uint32_t mask = static_cast<std::uint32_t>(layerMask);
  const bool withTriggers = HitTriggers(triggers);
  struct Collect : btBroadphaseAabbCallback {
    std::vector<ObjectSlot*>* list;
    std::uint32_t mask;
    bool triggers;
    bool process(const btBroadphaseProxy* proxy) override {
      ObjectSlot* o = SlotOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
      if (o && (o->layerBits & mask) && (triggers || !o->allTriggers)) list->push_back(o);
      return true;
    }
  } collect;
  candidates.clear();
  collect.list = &candidates;
  collect.mask = mask;
  collect.triggers = withTriggers;
  broadphase->aabbTest(lo, hi, collect);
  found.clear();
  for (ObjectSlot* o : candidates)
    for (size_t i = 0; i < o->colliders.size(); ++i) {
      ColliderSlot* s = o->colliders[i];
      if (!(mask & (1u << s->layer)) || (s->isTrigger && !withTriggers) || !s->shape) continue;
      if (!test(*s->shape, o->ChildWorld(i))) continue;
      if (any) {
        if (!out.empty()) out[0] = s->collider;
        return 1;
      }
      found.push_back(s);
    }
  std::sort(found.begin(), found.end(), [](const ColliderSlot* x, const ColliderSlot* y) {
    return x->ref.Raw()->InstanceId() < y->ref.Raw()->InstanceId();
  });
  const size_t n = std::min(found.size(), out.size());
  for (size_t i = 0; i < n; ++i) out[i] = found[i]->collider;
  return static_cast<int>(found.size());
}

void PhysicsWorld::Impl::SetIgnore(Collider* a, Collider* b, bool ignore) {
  PairKey key = MakeKey(a->InstanceId(), b->InstanceId());
  if (ignore) {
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
      c->slot_->hasIgnores = !c->ignoredWith_.empty();
      if (c->slot_->owner && c->slot_->owner->inWorld) c->slot_->owner->bt->activate(true);
    }
  if (ignore && a->slot_ && b->slot_) ClearContactsBetween(a->slot_, b->slot_);
}

void PhysicsWorld::Impl::ClearContactsBetween(ColliderSlot* a, ColliderSlot* b) {
  if (!a->object || !b->object || !a->object->inWorld || !b->object->inWorld) return;
  btBroadphasePair* pair = broadphase->getOverlappingPairCache()->findPair(a->object->bt->getBroadphaseHandle(),
                                                                           b->object->bt->getBroadphaseHandle());
  if (!pair || !pair->m_algorithm) return;
  manifolds.resize(0);
  pair->m_algorithm->getAllContactManifolds(manifolds);
  for (int i = 0; i < manifolds.size(); ++i) {
    btPersistentManifold* m = manifolds[i];
    const ObjectSlot* o0 = SlotOf(m->getBody0());
    const ObjectSlot* o1 = SlotOf(m->getBody1());
    if (!o0 || !o1) continue;
    for (int j = m->getNumContacts() - 1; j >= 0; --j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      const ColliderSlot* c0 = o0->ColliderAt(p.m_index0);
      const ColliderSlot* c1 = o1->ColliderAt(p.m_index1);
      if ((c0 == a && c1 == b) || (c0 == b && c1 == a)) m->removeContactPoint(j);
    }
  }
}

void PhysicsWorld::Impl::SceneUnloading(Scene& scene) {
  auto inScene = [&scene](const Widget* w) { return w && w->scene() == &scene; };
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
  for (Rigidbody* rb : leavingBodies) RemoveBody(rb);
  tracker.Forget([&](const ColliderSlot& s) { return !s.ref || inScene(s.widget); });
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
  if (gCurrent == this) {
    gCurrent = nullptr;
    gImpl = nullptr;
  }
}

PhysicsWorld* PhysicsWorld::Current() { return gCurrent; }

const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }

void PhysicsWorld::SetGravity(const Vector3& g) {
  if (!IsFinite(g)) {
    Log::Warning("Physics: the gravity ({}, {}, {}) is not a number; ignored", g.x, g.y, g.z);
    return;
  }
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
  std::vector<Collider*> partners = c->ignoredWith_;
  for (Collider* p : partners) impl_->SetIgnore(c, p, false);
}

void PhysicsWorld::AddBody(Rigidbody* rb) { impl_->AddBody(rb); }
void PhysicsWorld::RemoveBody(Rigidbody* rb) { impl_->RemoveBody(rb); }
void PhysicsWorld::AddJoint(Joint* j) { impl_->AddJoint(j); }
void PhysicsWorld::RemoveJoint(Joint* j) { impl_->RemoveJoint(j); }

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                           QueryTriggerInteraction triggers, RaycastHit* hit) {
  impl_->RayTest(origin, direction, maxDistance, layerMask, triggers, true, impl_->rayHits);
  if (impl_->rayHits.empty()) return false;
  if (hit) *hit = impl_->rayHits.front();
  return true;
}

void PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                              QueryTriggerInteraction triggers, std::vector<RaycastHit>& out) {
  impl_->RayTest(origin, direction, maxDistance, layerMask, triggers, false, out);
}

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction triggers,
                                std::span<Collider*> out, bool any) {
  if (!IsFinite(center) || !(radius >= 0) || !std::isfinite(radius)) return 0;
  const btVector3 c = ToBt(center);
  const btVector3 ext(radius, radius, radius);
  return impl_->Overlap(
      c - ext, c + ext, layerMask, triggers, out, any,
      [&](const btCollisionShape& shape, const btTransform& t) { return SphereOverlapsShape(c, radius, shape, t); });
}

int PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                             int layerMask, QueryTriggerInteraction triggers, std::span<Collider*> out, bool any) {
  if (!IsFinite(center) || !IsFinite(halfExtents) || !IsFinite(orientation)) return 0;
  if (halfExtents.x < 0 || halfExtents.y < 0 || halfExtents.z < 0) return 0;
  const btTransform box(ToBt(glm::normalize(orientation)), ToBt(center));
  const btVector3 half = ToBt(halfExtents);
  btVector3 lo, hi;
  btTransformAabb(half, 0, box, lo, hi);
  return impl_->Overlap(
      lo, hi, layerMask, triggers, out, any,
      [&](const btCollisionShape& shape, const btTransform& t) { return BoxOverlapsShape(box, half, shape, t); });
}

Bounds PhysicsWorld::ColliderBounds(const Collider& c) {
  impl_->Sync(false);
  const ColliderSlot* s = c.slot_;
  Bounds b(c.widget() ? c.widget()->transform().position() : Vector3(0), Vector3(0));
  if (!s || !s->object || !s->shape) return b;
  const ObjectSlot* o = s->object;
  size_t child = static_cast<size_t>(std::find(o->colliders.begin(), o->colliders.end(), s) - o->colliders.begin());
  btVector3 lo, hi;
  s->shape->getAabb(o->ChildWorld(child), lo, hi);
  b.SetMinMax(FromBt(lo), FromBt(hi));
  return b;
}

void PhysicsWorld::SetIgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || a == b) {
    Log::Warning("Physics: IgnoreCollision needs two different colliders");
    return;
  }
  impl_->SetIgnore(a, b, ignore);
}

bool PhysicsWorld::IgnoresCollision(const Collider* a, const Collider* b) const {
  if (!a || !b) return false;
  return impl_->ignores.count(MakeKey(a->InstanceId(), b->InstanceId())) > 0;
}

void PhysicsWorld::Sync(bool full) { impl_->Sync(full); }

std::uint64_t PhysicsWorld::stepCount() const { return impl_->step; }

int PhysicsWorld::objectCount() const { return impl_->world->getNumCollisionObjects(); }

int PhysicsWorld::contactPairCount() const { return static_cast<int>(impl_->tracker.pairCount()); }
