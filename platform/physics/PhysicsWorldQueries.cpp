// Queries: ray casts and sphere and box overlaps against the colliders in the world (layers,
// triggers and back faces honoured), and a collider's world bounds. Each brings the world in
// step with the components first.
#include "platform/core/Widget.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/OverlapTest.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>

using namespace physics_detail;

namespace {

/// Rays longer than this are cut (Bullet needs an end point).
constexpr float kMaxRayLength = 1e5f;

/// Collects ray hits per collider, honouring layers, triggers and ray origins inside shapes.
class RayCollector : public btCollisionWorld::RayResultCallback {
 public:
  // The mask is held unsigned so that the bit of layer 31 tests like the others.
  RayCollector(const btVector3& from, const btVector3& to, int mask, bool triggers, bool closest)
      : from_(from), to_(to), mask_(static_cast<std::uint32_t>(mask)), triggers_(triggers), closest_(closest) {}

  // A cheap test for the whole object. A compound can mix layers, so addSingleResult checks again
  // for the collider that was hit.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const ObjectSlot* o = SlotOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!o || !(o->layerBits & mask_)) return false;
    return triggers_ || !o->allTriggers;
  }

  // Returning m_closestHitFraction unchanged rejects a hit without shortening the ray, so
  // colliders behind it can still be found.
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
    // A hit at the very start of the ray on a solid shape may mean that the ray begins inside it;
    // such a collider is not reported. Meshes of triangles have no inside and skip the test.
    if (!s->concave() && r.m_hitFraction <= btScalar(1e-6)) {
      // ChildWorld takes the collider's place in o->colliders, which is also the order in which
      // RebuildBody adds the compound's children.
      size_t child =
          o->compound
              ? static_cast<size_t>(std::find(o->colliders.begin(), o->colliders.end(), s) - o->colliders.begin())
              : 0;
      if (PointInsideShape(from_, *s->shape, o->ChildWorld(child))) return m_closestHitFraction;
    }
    // Bullet says which frame the normal is in; a local one is turned by the object's rotation.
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
    // For a closest query this shortens the ray, so Bullet can pass over farther shapes. Otherwise
    // the fraction stays at its start value and hits along the full length are collected.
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
  // Bad input leaves `out` empty without syncing. An infinite maxDistance is accepted and cut to
  // kMaxRayLength below.
  if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance) || !(maxDistance > 0)) return;
  float len = glm::length(direction);
  if (!(len > 1e-12f)) return;
  // Transforms may have moved since the last step, so their new poses are applied before the ray
  // is cast.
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
  // A mesh can report several triangles. The hits are sorted, so the first one met for a collider
  // is its nearest and later ones are skipped.
  for (const auto& h : hits) {
    bool seen = false;
    for (const auto& r : out) seen = seen || r.collider == h.slot->collider;
    if (seen) continue;
    RaycastHit r;
    r.point = FromBt(from.lerp(to, h.fraction));
    r.normal = FromBt(h.normal);
    // The direction was normalized, so its length does not matter: a fraction of 0.25 on a ray of
    // 200 gives a distance of 50.
    r.distance = h.fraction * distance;
    r.collider = h.slot->collider;
    r.triangleIndex = h.triangle;
    out.push_back(r);
    if (closest) break;
  }
}

// Works in two passes: the broadphase collects objects whose bounds meet the box lo to hi, then
// `test` decides exactly for each of their colliders. The candidates and found lists belong to the
// Impl and are reused, so `test` must not start another overlap query.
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
      // The proxy's group holds at least its object's layers (see MirrorLayerBits).
      if (!(static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask)) return true;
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
      // The object passed if one of its colliders had a wanted layer; here each collider must pass
      // for itself.
      if (!(mask & (1u << s->layer)) || (s->isTrigger && !withTriggers) || !s->shape) continue;
      if (!test(*s->shape, o->ChildWorld(i))) continue;
      if (any) {
        // This returns before the sort, so the collider given is the first one met, not the
        // oldest. An empty span still gets the count 1.
        if (!out.empty()) out[0] = s->collider;
        return 1;
      }
      found.push_back(s);
    }
  // The broadphase yields objects in no useful order; sorting by instance id makes the result
  // repeatable.
  std::sort(found.begin(), found.end(), [](const ColliderSlot* x, const ColliderSlot* y) {
    return x->ref.Raw()->InstanceId() < y->ref.Raw()->InstanceId();
  });
  // With 12 found and room for 8, the 8 oldest are written and 12 is returned, which tells the
  // caller that the span was too small.
  const size_t n = std::min(found.size(), out.size());
  for (size_t i = 0; i < n; ++i) out[i] = found[i]->collider;
  return static_cast<int>(found.size());
}

// ---------------------------------------------------------------------------------------
// PhysicsWorld's queries

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                           QueryTriggerInteraction triggers, RaycastHit* hit) {
  // rayHits is kept between calls to reuse its memory; a closest query leaves at most one entry in
  // it.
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
  // Written as a negated comparison so that NaN is refused too. A radius of 0 is allowed and tests
  // a point.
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
  // The search bounds must hold the turned box: half extents of 1 turned 45 degrees about y need
  // about 1.41 in x and z, and still 1 in y.
  btTransformAabb(half, 0, box, lo, hi);
  return impl_->Overlap(
      lo, hi, layerMask, triggers, out, any,
      [&](const btCollisionShape& shape, const btTransform& t) { return BoxOverlapsShape(box, half, shape, t); });
}

Bounds PhysicsWorld::ColliderBounds(const Collider& c) {
  impl_->Sync(false);
  const ColliderSlot* s = c.slot_;
  // The answer for a collider without a shape or object: a box of zero size at its widget's
  // position, or at the origin without a widget.
  Bounds b(c.widget() ? c.widget()->transform().position() : Vector3(0), Vector3(0));
  if (!s || !s->object || !s->shape) return b;
  const ObjectSlot* o = s->object;
  size_t child = static_cast<size_t>(std::find(o->colliders.begin(), o->colliders.end(), s) - o->colliders.begin());
  btVector3 lo, hi;
  // The bounds come from the shape at its current world pose, with the same child index rule as in
  // RayCollector.
  s->shape->getAabb(o->ChildWorld(child), lo, hi);
  b.SetMinMax(FromBt(lo), FromBt(hi));
  return b;
}
