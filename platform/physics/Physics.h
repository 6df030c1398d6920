#pragma once
// Game-facing access to the physics world: ray casts, overlap tests, collision ignoring,
// layers and the global settings. Layer masks are ints with one bit per layer (bit n =
// layer n). Every query first brings the world up to date with moved, scaled, added or
// removed colliders.
//
// Results are ordered: RaycastAll by distance, overlaps by the colliders' creation order.

#include "platform/core/Math.h"
#include "platform/physics/QueryTriggerInteraction.h"
#include "platform/physics/RaycastHit.h"

#include <limits>
#include <span>
#include <vector>

class Collider;

class Physics {
 public:
  /// Mask with every layer.
  static constexpr int AllLayers = -1;
  /// Layer 2, left out of ray casts by default.
  static constexpr int IgnoreRaycastLayer = 1 << 2;
  /// Every layer but "Ignore Raycast".
  static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // Settings (start from content/physics.json).
  /// Units per second squared; default (0, −9.81, 0).
  static Vector3 gravity();
  static void SetGravity(const Vector3& g);
  /// Whether queries with QueryTriggerInteraction::UseGlobal report triggers (default true).
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);
  /// Whether rays hit the back faces of mesh triangles (default false).
  static bool queriesHitBackfaces();
  static void SetQueriesHitBackfaces(bool hit);

  // Ray casts. A ray does not hit a collider it starts inside of (meshes excepted).
  /// True when the ray from `origin` along `direction` (any length) hits something within
  /// `maxDistance` units.
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// As above, filling `hit` with the nearest hit.
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Every collider the ray hits (its nearest hit each), nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// RaycastAll into a caller's buffer: the nearest results.size() hits; returns their count.
  static int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                             float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Overlap tests (a negative radius or size finds nothing).
  /// Whether any collider overlaps the sphere.
  static bool CheckSphere(const Vector3& position, float radius, int layerMask = AllLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Whether any collider overlaps the box (half sizes `halfExtents`, turned by `orientation`).
  static bool CheckBox(const Vector3& center, const Vector3& halfExtents,
                       const Quaternion& orientation = Math::Identity(), int layerMask = AllLayers,
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, int layerMask = AllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation = Math::Identity(), int layerMask = AllLayers,
                                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// The colliders overlapping the sphere, into `results` (the first results.size() of them);
  /// returns how many were written. Allocates nothing.
  static int OverlapSphereNonAlloc(const Vector3& position, float radius, std::span<Collider*> results,
                                   int layerMask = AllLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static int OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, std::span<Collider*> results,
                                const Quaternion& orientation = Math::Identity(), int layerMask = AllLayers,
                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Collision filtering.
  /// Stops (or resumes) collisions and triggers between two colliders; contacts between them
  /// end at once. Kept while both colliders exist.
  static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
  static bool GetIgnoreCollision(const Collider* a, const Collider* b);
  /// Stops (or resumes) collisions, triggers and contacts between two layers (0..31).
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);

  /// Applies every pending change of colliders, bodies and transforms to the world now.
  static void SyncTransforms();
};
