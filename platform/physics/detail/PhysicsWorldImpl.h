#pragma once
// Internal: the physics world's state, shared by the files that make up PhysicsWorld:
// PhysicsWorld.cpp (the world, its collision rules and the step), PhysicsWorldSync.cpp
// (registration and keeping Bullet in step with the components), PhysicsWorldJoints.cpp and
// PhysicsWorldQueries.cpp (rays, overlaps, bounds). Includes Bullet; only those files include it.

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/BulletConvert.h"
#include "platform/physics/detail/CapsuleBoxAlgorithm.h"
#include "platform/physics/detail/ContactTracker.h"
#include "platform/physics/detail/DynamicsWorld.h"
#include "platform/physics/detail/WorldSlots.h"

// Bullet's constraint and ray-filter types beyond its common headers (joints, queries).
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Engine;
class Scene;
class Transform;
class Widget;

namespace physics_detail {

/// An unordered pair of instance ids (collision ignores).
struct PairKey {
  std::uint64_t a, b;
  bool operator==(const PairKey&) const = default;
};
struct PairKeyHash {
  size_t operator()(const PairKey& k) const { return std::hash<std::uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b); }
};
inline PairKey MakeKey(std::uint64_t x, std::uint64_t y) { return x < y ? PairKey{x, y} : PairKey{y, x}; }

inline btTransform PoseOf(const Transform& t) { return ToBt(t.position(), t.rotation()); }

/// Takes element `i` out of `list` by moving the last element into its place, and returns
/// it; the moved element's `index` field follows it.
template <typename Slot>
std::unique_ptr<Slot> SwapRemove(std::vector<std::unique_ptr<Slot>>& list, size_t i) {
  std::unique_ptr<Slot> removed = std::move(list[i]);
  if (i + 1 != list.size()) {
    list[i] = std::move(list.back());
    list[i]->index = i;
  }
  list.pop_back();
  return removed;
}

/// Whether any layer in `a` meets any layer in `b` (bit sets of layers).
inline bool LayerBitsMeet(const PhysicsSettings& settings, std::uint32_t a, std::uint32_t b) {
  for (std::uint32_t rest = a; rest; rest &= rest - 1)
    if (settings.layerCollisionMasks[static_cast<size_t>(std::countr_zero(rest))] & b) return true;
  return false;
}

/// Lets only pairs through that can meet: not two parts of one body, and not two objects
/// whose layers never collide (critters among themselves), so those never fill the pair
/// cache. A change of layer or of the layer matrix re-filters the pairs it concerns (see
/// Refilter). What changes often (ignored pairs, kinematic flags) is decided per step in the
/// near callback.
struct BroadphaseFilter : public btOverlapFilterCallback {
  const PhysicsSettings* settings = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // Every proxy's group holds at least its object's layers (see MirrorLayerBits).
    if (settings && !LayerBitsMeet(*settings, static_cast<std::uint32_t>(p0->m_collisionFilterGroup),
                                   static_cast<std::uint32_t>(p1->m_collisionFilterGroup)))
      return false;
    const ObjectSlot* a = SlotOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const ObjectSlot* b = SlotOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;
    if (a->colliders.empty() || b->colliders.empty()) return false;
    if (a->bodyKey() == b->bodyKey()) return false;
    return !settings || LayerBitsMeet(*settings, a->layerBits, b->layerBits);
  }
};

/// Whether two objects' colliders meet.
enum class PairVerdict {
  Apart,     ///< No collider pair meets: the pair is skipped.
  Meet,      ///< Every collider pair meets.
  PerPoint,  ///< Some pairs meet: each contact point is checked for its two colliders.
};

}  // namespace physics_detail

struct PhysicsWorld::Impl : public physics_detail::SweepRules, public physics_detail::PairRules {
  using ColliderSlot = physics_detail::ColliderSlot;
  using ObjectSlot = physics_detail::ObjectSlot;
  using JointSlot = physics_detail::JointSlot;
  explicit Impl(Engine& e);
  ~Impl() override;

  // Rules.
  bool Interact(const ColliderSlot& a, const ColliderSlot& b) const override;
  bool LayersMeet(const ColliderSlot& a, const ColliderSlot& b) const override {
    return settings.LayersCollide(a.layer, b.layer);
  }
  bool SweepMayHit(const btCollisionObject& me, const btCollisionObject& other) const override;
  bool PassesThrough(const btCollisionObject& hit, int triangle, const btVector3& motion) const override;
  physics_detail::PairVerdict Verdict(const ObjectSlot& a, const ObjectSlot& b) const;
  bool BackFace(const ObjectSlot& mesh, int triangle, const btVector3& towardsOther) const;
  void PostProcess(btBroadphasePair& pair, physics_detail::PairVerdict verdict);
  /// One contact point of a pair, with the objects and colliders (null when the point's shape
  /// index names none) it joins.
  struct ContactPointAt {
    btPersistentManifold& manifold;
    int index;
    btManifoldPoint& point;
    const ObjectSlot& object0;
    const ObjectSlot& object1;
    const ColliderSlot* collider0;
    const ColliderSlot* collider1;
    void Remove() const { manifold.removeContactPoint(index); }
  };
  /// Calls `visit(const ContactPointAt&)` for each contact point of a pair between two of the
  /// world's objects, last point first, so that `visit` may remove the point it is given.
  template <typename Visit>
  void ForEachContactPoint(btCollisionAlgorithm& algorithm, Visit&& visit);
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

  // Registration.
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c, bool silent);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  /// Removes many bodies (a scene's unload) with one look through the colliders for all.
  void RemoveBodies(std::span<Rigidbody* const> bodies);
  /// The colliders a body owns: in the world, and removed but not yet freed.
  struct OwnedColliders {
    std::vector<ColliderSlot*> live;
    std::vector<ColliderSlot*> freed;
  };
  void RemoveBody(ObjectSlot* o, const OwnedColliders& owned);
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
  /// Copies the object's layers into its broadphase proxy's group, for the broadphase's first test.
  void MirrorLayerBits(ObjectSlot* o);
  void Refilter(ObjectSlot* o);
  void RefilterLayers(std::uint32_t layers);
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
  /// Makes Bullet's world anew from the settings (at start, and once a scene leaves it empty).
  void BuildWorld();

  Engine& engine;
  PhysicsSettings settings;

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  physics_detail::CapsuleBoxAlgorithm::CreateFunc capsuleBox;
  physics_detail::CapsuleBoxAlgorithm::CreateFunc boxCapsule;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  physics_detail::BroadphaseFilter filter;
  std::unique_ptr<physics_detail::DynamicsWorld> world;
  btEmptyShape emptyShape;
  physics_detail::ContactTracker tracker;

  std::vector<std::unique_ptr<ColliderSlot>> colliders;
  std::vector<std::unique_ptr<ColliderSlot>> graveyard;
  std::vector<std::unique_ptr<ObjectSlot>> objects;
  std::vector<std::unique_ptr<JointSlot>> joints;
  std::vector<ColliderSlot*> meshColliders;
  std::unordered_map<const Widget*, ObjectSlot*> bodyByWidget;
  std::unordered_set<physics_detail::PairKey, physics_detail::PairKeyHash> ignores;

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
