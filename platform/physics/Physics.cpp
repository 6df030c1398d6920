/*
 * Static front to the current PhysicsWorld: each call looks the world up afresh and passes its
 * arguments on. Without a world, setters do nothing, settings read as fixed defaults and queries
 * find nothing, so callers need no check of their own. The overlap queries rest on the world
 * returning the number of colliders found even when the span given is too small to hold them.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

namespace {

PhysicsWorld* World() { return PhysicsWorld::Current(); }

}  // namespace

Vector3 Physics::gravity() {
  PhysicsWorld* w = World();
  // The fallback applies only while no world exists; with one, its settings decide.
  return w ? w->settings().gravity : Vector3(0, -9.81f, 0);
}

// Without a world the value is dropped, not kept for a later one.
void Physics::SetGravity(const Vector3& g) {
  if (PhysicsWorld* w = World()) w->SetGravity(g);
}

bool Physics::queriesHitTriggers() {
  PhysicsWorld* w = World();
  return w ? w->settings().queriesHitTriggers : true;
}

void Physics::SetQueriesHitTriggers(bool hit) {
  if (PhysicsWorld* w = World()) w->SetQueriesHitTriggers(hit);
}

bool Physics::queriesHitBackfaces() {
  PhysicsWorld* w = World();
  return w ? w->settings().queriesHitBackfaces : false;
}

void Physics::SetQueriesHitBackfaces(bool hit) {
  if (PhysicsWorld* w = World()) w->SetQueriesHitBackfaces(hit);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  PhysicsWorld* w = World();
  // The null hit asks for a yes or no without details.
  return w && w->Raycast(origin, direction, maxDistance, layerMask, triggers, nullptr);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
  // Cleared first, so a miss or a missing world never leaves the caller with the data of an
  // earlier hit.
  hit = RaycastHit{};
  PhysicsWorld* w = World();
  return w && w->Raycast(origin, direction, maxDistance, layerMask, triggers, &hit);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> hits;
  if (PhysicsWorld* w = World()) w->RaycastAll(origin, direction, maxDistance, layerMask, triggers, hits);
  return hits;
}

int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                             float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = World();
  if (!w) return 0;
  // Kept between calls on each thread, so its capacity is reused once it has grown.
  thread_local std::vector<RaycastHit> hits;
  w->RaycastAll(origin, direction, maxDistance, layerMask, triggers, hits);
  // Hits beyond the span are dropped: 5 hits and room for 3 copy the first 3 and return 3.
  size_t n = std::min(hits.size(), results.size());
  for (size_t i = 0; i < n; ++i) results[i] = hits[i];
  return static_cast<int>(n);
}

bool Physics::CheckSphere(const Vector3& position, float radius, int layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = World();
  // The empty span receives no colliders; only whether the count is above 0 matters.
  return w && w->OverlapSphere(position, radius, layerMask, triggers, {}, true) > 0;
}

bool Physics::CheckBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation, int layerMask,
                       QueryTriggerInteraction triggers) {
  PhysicsWorld* w = World();
  return w && w->OverlapBox(center, halfExtents, orientation, layerMask, triggers, {}, true) > 0;
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  PhysicsWorld* w = World();
  if (!w) return out;
  // The first pass has an empty span and only counts; the second fills a vector of just that size.
  // Both must get the same arguments, or the size would not fit the result.
  int n = w->OverlapSphere(position, radius, layerMask, triggers, {}, false);
  out.resize(static_cast<size_t>(n));
  w->OverlapSphere(position, radius, layerMask, triggers, out, false);
  return out;
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask,
                                           QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  PhysicsWorld* w = World();
  if (!w) return out;
  // Counts first and fills second, as in OverlapSphere.
  int n = w->OverlapBox(center, halfExtents, orientation, layerMask, triggers, {}, false);
  out.resize(static_cast<size_t>(n));
  w->OverlapBox(center, halfExtents, orientation, layerMask, triggers, out, false);
  return out;
}

int Physics::OverlapSphereNonAlloc(const Vector3& position, float radius, std::span<Collider*> results, int layerMask,
                                   QueryTriggerInteraction triggers) {
  PhysicsWorld* w = World();
  if (!w) return 0;
  int n = w->OverlapSphere(position, radius, layerMask, triggers, results, false);
  // The world's count can exceed the span. With 7 found and room for 4, the caller gets 4, the
  // number of entries it may read.
  return std::min(n, static_cast<int>(results.size()));
}

int Physics::OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, std::span<Collider*> results,
                                const Quaternion& orientation, int layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = World();
  if (!w) return 0;
  // Here the span comes before the orientation in the public signature but after the mask and
  // triggers in the world's call.
  int n = w->OverlapBox(center, halfExtents, orientation, layerMask, triggers, results, false);
  return std::min(n, static_cast<int>(results.size()));
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (PhysicsWorld* w = World()) w->SetIgnoreCollision(a, b, ignore);
}

bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) {
  PhysicsWorld* w = World();
  // Without a world no pair counts as ignored.
  return w && w->IgnoresCollision(a, b);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  // The world stores whether two layers collide, the opposite of ignoring, so the flag is turned
  // round here and again in GetIgnoreLayerCollision.
  if (PhysicsWorld* w = World()) w->SetLayersCollide(layer1, layer2, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  // Only layers 0 to 31 exist; any other number reads as not ignored and never reaches the
  // settings.
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
  PhysicsWorld* w = World();
  return w && !w->settings().LayersCollide(layer1, layer2);
}

void Physics::SyncTransforms() {
  // Brings changed shape fields into the world now instead of before the next step.
  if (PhysicsWorld* w = World()) w->Sync(true);
}
