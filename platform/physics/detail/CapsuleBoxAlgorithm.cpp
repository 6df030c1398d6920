#include "platform/physics/detail/CapsuleBoxAlgorithm.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <algorithm>
#include <cmath>

namespace physics_detail {

namespace {

btVector3 Clamp(const btVector3& p, const btVector3& h) {
  return btVector3(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()),
                   std::clamp(p.z(), -h.z(), h.z()));
}

/// The parameter t in [0, 1] of the point of segment a + t·d nearest the box [-h, h], and its
/// squared distance. The distance is piecewise quadratic between the points where the
/// segment crosses a face plane; each piece is minimised exactly.
btScalar ClosestOnSegmentToBox(const btVector3& a, const btVector3& d, const btVector3& h, btScalar& bestT) {
  btScalar ts[8];
  int n = 0;
  ts[n++] = 0;
  ts[n++] = 1;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(d[i]) > btScalar(1e-12))
      for (btScalar s : {btScalar(-1), btScalar(1)}) {
        btScalar t = (s * h[i] - a[i]) / d[i];
        if (t > 0 && t < 1) ts[n++] = t;
      }
  for (int i = 1; i < n; ++i)  // at most eight: insertion sort
    for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j) std::swap(ts[j], ts[j - 1]);
  btScalar best = BT_LARGE_FLOAT;
  bestT = 0;
  for (int k = 0; k + 1 < n; ++k) {
    const btScalar t0 = ts[k], t1 = ts[k + 1];
    const btVector3 mid = a + d * ((t0 + t1) * btScalar(0.5));
    // On this piece each axis is either inside the slab or held at one face.
    btScalar num = 0, den = 0;
    for (int i = 0; i < 3; ++i) {
      btScalar c = mid[i] > h[i] ? h[i] : mid[i] < -h[i] ? -h[i] : mid[i];
      if (c == mid[i]) continue;
      num += d[i] * (c - a[i]);
      den += d[i] * d[i];
    }
    btScalar t = den > 0 ? std::clamp(num / den, t0, t1) : t0;
    btVector3 p = a + d * t;
    btScalar f = (p - Clamp(p, h)).length2();
    if (f < best) {
      best = f;
      bestT = t;
    }
  }
  return best;
}

}  // namespace

CapsuleBoxAlgorithm::CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                         const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                         bool swapped)
    : btActivatingCollisionAlgorithm(ci, body0, body1), swapped_(swapped) {
  const btCollisionObjectWrapper* capsule = swapped_ ? body1 : body0;
  const btCollisionObjectWrapper* box = swapped_ ? body0 : body1;
  if (m_dispatcher->needsCollision(capsule->getCollisionObject(), box->getCollisionObject())) {
    manifold_ = m_dispatcher->getNewManifold(capsule->getCollisionObject(), box->getCollisionObject());
    ownManifold_ = true;
  }
}

CapsuleBoxAlgorithm::~CapsuleBoxAlgorithm() {
  if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
}

void CapsuleBoxAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                           const btDispatcherInfo&, btManifoldResult* result) {
  if (!manifold_) return;
  const btCollisionObjectWrapper* capsuleWrap = swapped_ ? body1 : body0;
  const btCollisionObjectWrapper* boxWrap = swapped_ ? body0 : body1;
  auto* capsule = static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
  auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
  result->setPersistentManifold(manifold_);

  // The capsule's core segment in the box's frame.
  const btTransform& tb = boxWrap->getWorldTransform();
  const btTransform& tc = capsuleWrap->getWorldTransform();
  btVector3 axis(0, 0, 0);
  axis[capsule->getUpAxis()] = capsule->getHalfHeight();
  const btVector3 a = tb.invXform(tc(-axis));
  const btVector3 b = tb.invXform(tc(axis));
  const btVector3 d = b - a;
  const btVector3 h = box->getHalfExtentsWithMargin();
  const btScalar r = capsule->getRadius();
  const btScalar reach = manifold_->getContactBreakingThreshold();
  const btMatrix3x3& basis = tb.getBasis();

  auto report = [&](const btVector3& normal, const btVector3& onBox, btScalar depth) {
    // The normal points from the box to the capsule, the point lies on the box.
    result->addContactPoint(basis * normal, tb(onBox), depth);
  };

  btScalar t = 0;
  const btScalar dist2 = ClosestOnSegmentToBox(a, d, h, t);
  if (dist2 > btScalar(1e-12)) {
    const btScalar dist = std::sqrt(dist2);
    if (dist - r > reach) {
      // Apart: points of earlier steps must not linger (a stale point keeps pushing).
      if (ownManifold_ && manifold_->getNumContacts()) result->refreshContactPoints();
      return;
    }
    const btVector3 q = a + d * t;
    const btVector3 c = Clamp(q, h);
    const btVector3 n = (q - c) / dist;
    report(n, c, dist - r);
    // The ends of the segment against the same face rest on it too.
    for (btScalar te : {btScalar(0), btScalar(1)}) {
      if (std::fabs(te - t) < btScalar(1e-3)) continue;
      const btVector3 e = a + d * te;
      const btVector3 ce = Clamp(e, h);
      const btScalar de = (e - ce).length();
      if (de < btScalar(1e-6) || de - r > reach) continue;
      const btVector3 ne = (e - ce) / de;
      if (ne.dot(n) > btScalar(0.98)) report(ne, ce, de - r);
    }
  } else {
    // The segment reaches into the box: leave through the face needing the shortest move.
    btScalar bestMove = BT_LARGE_FLOAT;
    btVector3 bestNormal(0, 1, 0), bestPoint = a;
    for (int i = 0; i < 3; ++i)
      for (btScalar s : {btScalar(-1), btScalar(1)}) {
        const btVector3& deep = s * a[i] < s * b[i] ? a : b;
        const btScalar move = h[i] - s * deep[i];
        if (move < bestMove) {
          bestMove = move;
          bestNormal.setZero();
          bestNormal[i] = s;
          bestPoint = deep;
        }
      }
    const btVector3 onBox = bestPoint + bestNormal * bestMove;
    report(bestNormal, onBox, -(bestMove + r));
  }
  if (ownManifold_ && manifold_->getNumContacts()) result->refreshContactPoints();
}

}  // namespace physics_detail
