#pragma once
// The physics system: one Bullet world for every running scene (the active scene and the
// objects kept across loads), so objects kept across a load meet the new level's objects.
// Game code uses Physics and the components; this class is the engine's side.
//
// Each physics step: apply component changes and moved transforms, apply forces, step Bullet,
// write the bodies' poses back to their transforms, then deliver contact and trigger
// callbacks. When a scene unloads, its colliders and bodies leave the world without callbacks.

#include "platform/core/Bounds.h"
#include "platform/core/EngineSystem.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/QueryTriggerInteraction.h"
#include "platform/physics/RaycastHit.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class Collider;
class Engine;
class Joint;
class Rigidbody;

class PhysicsWorld : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The running engine's physics world; null when no engine runs.
  static PhysicsWorld* Current();

  const PhysicsSettings& settings() const;
  void SetGravity(const Vector3& g);
  void SetQueriesHitTriggers(bool hit);
  void SetQueriesHitBackfaces(bool hit);
  void SetLayersCollide(int a, int b, bool collide);

  // EngineSystem.
  void FixedStep(float dt) override;
  void SceneUnloading(Scene& scene) override;

  // Components register themselves while enabled.
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  /// A collider is being freed: forget what refers to it.
  void ForgetCollider(Collider* c);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  void AddJoint(Joint* j);
  void RemoveJoint(Joint* j);

  // Queries (see Physics).
  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
               QueryTriggerInteraction triggers, RaycastHit* hit);
  /// Every collider's nearest hit, nearest first, into `out` (cleared first).
  void RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                  QueryTriggerInteraction triggers, std::vector<RaycastHit>& out);
  /// Overlapping colliders in creation order; with `any`, stops at the first. Returns the
  /// number found (all of them, whatever `out` holds); `out` receives the first out.size().
  int OverlapSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction triggers,
                    std::span<Collider*> out, bool any);
  int OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation, int layerMask,
                 QueryTriggerInteraction triggers, std::span<Collider*> out, bool any);
  /// A collider's world bounds (empty while it is not in the world).
  Bounds ColliderBounds(const Collider& c);

  void SetIgnoreCollision(Collider* a, Collider* b, bool ignore);
  bool IgnoresCollision(const Collider* a, const Collider* b) const;

  /// Applies pending changes. `full` also reads every component's fields (done before each
  /// step); otherwise only moved transforms, new or removed components and replaced meshes.
  void Sync(bool full);

  // Figures for tests and benchmarks.
  std::uint64_t stepCount() const;
  /// Bullet objects in the world.
  int objectCount() const;
  /// Collider pairs touching after the last step.
  int contactPairCount() const;
  /// Object pairs the broadphase keeps for the narrow phase (their bounds overlap and their
  /// layers may meet).
  int broadphasePairCount() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
