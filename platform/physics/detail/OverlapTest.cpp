/*
 * Answers whether a sphere, a box or a point meets a Bullet shape, without using the world or its
 * manifolds. Each query works in the frame of one of the two shapes and picks a test by shape
 * type: closed formulas for simple shapes, a walk over nearby triangles for meshes, and GJK for
 * other convex shapes. Touching counts as overlap for the sphere and box formulas, while the point
 * formulas need the point strictly inside.
 */
#include "platform/physics/detail/OverlapTest.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

namespace physics_detail {

namespace {

// GJK measures the gap between separate shapes and the EPA solver gives a negative distance when
// they overlap. No result counts as no overlap.
bool GjkOverlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  btGjkPairDetector gjk(&a, &b, &simplex, &epa);
  btGjkPairDetector::ClosestPointInput in;
  in.m_transformA = ta;
  in.m_transformB = tb;
  btPointCollector out;
  gjk.getClosestPoints(in, out, nullptr);
  return out.m_hasResult && out.m_distance <= 0;
}

/// Closest point to `p` on the segment a..b.
btVector3 ClosestOnSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
  btVector3 ab = b - a;
  btScalar len2 = ab.length2();
  // A segment without length, as in a capsule of zero half height, would divide by zero below.
  if (len2 <= 0) return a;
  // For a = (-1, 0, 0), b = (1, 0, 0) and p = (3, 1, 0) this is 8 / 4 = 2, clamped to 1, which
  // gives b.
  btScalar t = std::clamp((p - a).dot(ab) / len2, btScalar(0), btScalar(1));
  return a + ab * t;
}

/// Closest point to `p` on triangle a, b, c.
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
  // Finds which part of the triangle p lies nearest: the corners and edges are ruled out in turn,
  // and what remains is the face. The order matters, since each edge test relies on the corner
  // tests before it.
  btVector3 ab = b - a, ac = c - a, ap = p - a;
  btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  btVector3 bp = p - b;
  btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  // vc is the unscaled weight of corner c; zero or less puts p on or beyond edge ab. For a = (0,
  // 0, 0), b = (2, 0, 0), c = (0, 2, 0) and p = (1, -1, 3), d1 = 2, d3 = -2 and vc = -8, so the
  // answer is halfway along ab, (1, 0, 0).
  btScalar vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  btVector3 cp = p - c;
  btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  btScalar vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  btScalar va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // p projects into the face; dividing by the sum makes the three weights add up to 1.
  btScalar denom = 1 / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

/// Box at the origin with half sizes `h` against a triangle given in the box's frame
/// (separating axes: the box faces, the triangle's plane, the nine edge crossings).
bool BoxTriangle(const btVector3& h, const btVector3& v0, const btVector3& v1, const btVector3& v2) {
  for (int i = 0; i < 3; ++i) {
    btScalar lo = std::min({v0[i], v1[i], v2[i]}), hi = std::max({v0[i], v1[i], v2[i]});
    // With h.x = 1, a triangle spanning x from 1.5 to 3 is apart, while one starting at exactly 1
    // touches.
    if (lo > h[i] || hi < -h[i]) return false;
  }
  const btVector3 e[3] = {v1 - v0, v2 - v1, v0 - v2};
  btVector3 n = e[0].cross(e[1]);
  // r is the box's reach along n. n isn't normalised, but both sides of the comparison scale with
  // its length.
  btScalar r = h.x() * std::fabs(n.x()) + h.y() * std::fabs(n.y()) + h.z() * std::fabs(n.z());
  if (std::fabs(n.dot(v0)) > r) return false;
  const btVector3 axes[3] = {btVector3(1, 0, 0), btVector3(0, 1, 0), btVector3(0, 0, 1)};
  for (const auto& edge : e)
    for (const auto& u : axes) {
      btVector3 a = u.cross(edge);
      // An edge parallel to a box axis gives a cross product near zero, which is no usable
      // direction.
      if (a.length2() < btScalar(1e-12)) continue;
      btScalar p0 = a.dot(v0), p1 = a.dot(v1), p2 = a.dot(v2);
      btScalar rr = h.x() * std::fabs(a.x()) + h.y() * std::fabs(a.y()) + h.z() * std::fabs(a.z());
      if (std::min({p0, p1, p2}) > rr || std::max({p0, p1, p2}) < -rr) return false;
    }
  return true;
}

/// Two boxes: A at the origin (half sizes ea), B with basis `r` (columns: B's axes in A's
/// frame), centre `t` and half sizes eb.
bool BoxBox(const btVector3& ea, const btMatrix3x3& r, const btVector3& t, const btVector3& eb) {
  // Nearly parallel edges give cross axes close to zero, where rounding could report a false gap.
  // The small addition widens the boxes a little, so doubtful cases count as overlap.
  const btScalar eps = btScalar(1e-6);
  btScalar R[3][3], AbsR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = r[i][j];
      AbsR[i][j] = std::fabs(R[i][j]) + eps;
    }
  // A's own axes: unrotated boxes with half sizes 1 and 0.5 along x reach about 1.5 together, so
  // centres 1.6 apart are separate.
  for (int i = 0; i < 3; ++i) {
    btScalar ra = ea[i], rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
    if (std::fabs(t[i]) > ra + rb) return false;
  }
  // B's own axes, with the centre offset projected onto each.
  for (int j = 0; j < 3; ++j) {
    btScalar ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j], rb = eb[j];
    btScalar d = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (std::fabs(d) > ra + rb) return false;
  }
  // The nine crossings of A's axis i with B's axis j. Such an axis is at right angles to both
  // edges, so only the other two half sizes of each box count.
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      btScalar ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
      btScalar rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
      btScalar d = t[i2] * R[i1][j] - t[i1] * R[i2][j];
      if (std::fabs(d) > ra + rb) return false;
    }
  }
  return true;
}

/// Walks a mesh's triangles near an area until one passes the test.
template <typename Test>
class TriangleSearch : public btTriangleCallback {
 public:
  explicit TriangleSearch(Test test) : test_(test) {}
  void processTriangle(btVector3* tri, int, int) override {
    // This callback can't end the walk, so after the first match the remaining triangles skip the
    // test.
    if (!found && test_(tri[0], tri[1], tri[2])) found = true;
  }
  bool found = false;

 private:
  Test test_;
};

template <typename Test>
bool AnyTriangle(const btConcaveShape& mesh, const btVector3& lo, const btVector3& hi, Test test) {
  TriangleSearch<Test> search(test);
  mesh.processAllTriangles(&search, lo, hi);
  return search.found;
}

}  // namespace

bool SphereOverlapsShape(const btVector3& center, btScalar radius, const btCollisionShape& shape,
                         const btTransform& t) {
  // A move into the shape's frame keeps distances, so the radius needs no change.
  const btVector3 c = t.invXform(center);
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
      btScalar r = static_cast<const btSphereShape&>(shape).getRadius() + radius;
      // Squares are compared to avoid a root: radii 0.5 and 1 with centres 1.5 apart give 2.25 <=
      // 2.25, a touch.
      return c.length2() <= r * r;
    }
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      // The nearest point of the box. A centre inside is its own nearest point, so the distance is
      // zero and they overlap.
      btVector3 q(std::clamp(c.x(), -h.x(), h.x()), std::clamp(c.y(), -h.y(), h.y()), std::clamp(c.z(), -h.z(), h.z()));
      return (c - q).length2() <= radius * radius;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto& cap = static_cast<const btCapsuleShape&>(shape);
      btVector3 a(0, 0, 0);
      a[cap.getUpAxis()] = cap.getHalfHeight();
      // A capsule is the set of points within its radius of a segment, so adding the query's
      // radius leaves a point to segment distance.
      btScalar r = cap.getRadius() + radius;
      return (c - ClosestOnSegment(c, -a, a)).length2() <= r * r;
    }
    default:
      break;
  }
  if (shape.isConcave()) {
    btVector3 ext(radius, radius, radius);
    btScalar r2 = radius * radius;
    return AnyTriangle(static_cast<const btConcaveShape&>(shape), c - ext, c + ext,
                       [&](const btVector3& a, const btVector3& b, const btVector3& d) {
                         return (c - ClosestOnTriangle(c, a, b, d)).length2() <= r2;
                       });
  }
  if (shape.isConvex()) {
    btSphereShape query(radius);
    return GjkOverlap(query, btTransform(btQuaternion::getIdentity(), center), static_cast<const btConvexShape&>(shape),
                      t);
  }
  // Shapes neither concave nor convex, such as compounds, end here; a caller must test their
  // children one by one.
  return false;
}

bool BoxOverlapsShape(const btTransform& box, const btVector3& half, const btCollisionShape& shape,
                      const btTransform& t) {
  const btTransform local = t.inverseTimes(box);  // the query box in the shape's frame
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
      // The sphere's centre is the origin of the shape's frame, hence the zero vector.
      btVector3 c = local.invXform(btVector3(0, 0, 0));  // sphere centre in the box's frame
      btVector3 q(std::clamp(c.x(), -half.x(), half.x()), std::clamp(c.y(), -half.y(), half.y()),
                  std::clamp(c.z(), -half.z(), half.z()));
      btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
      return (c - q).length2() <= r * r;
    }
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 ea = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      // The shape is box A at the origin; the columns of the local basis are the query box's axes
      // in its frame, as BoxBox expects.
      return BoxBox(ea, local.getBasis(), local.getOrigin(), half);
    }
    default:
      break;
  }
  if (shape.isConcave()) {
    // The query box's bounds in the mesh's frame, then each nearby triangle in the box's frame.
    const btMatrix3x3& b = local.getBasis();
    // Absolute values give the half sizes of the upright box around the turned one: a unit half
    // size turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 along x.
    btVector3 ext(std::fabs(b[0][0]) * half.x() + std::fabs(b[0][1]) * half.y() + std::fabs(b[0][2]) * half.z(),
                  std::fabs(b[1][0]) * half.x() + std::fabs(b[1][1]) * half.y() + std::fabs(b[1][2]) * half.z(),
                  std::fabs(b[2][0]) * half.x() + std::fabs(b[2][1]) * half.y() + std::fabs(b[2][2]) * half.z());
    const btVector3& o = local.getOrigin();
    return AnyTriangle(static_cast<const btConcaveShape&>(shape), o - ext, o + ext,
                       [&](const btVector3& p0, const btVector3& p1, const btVector3& p2) {
                         return BoxTriangle(half, local.invXform(p0), local.invXform(p1), local.invXform(p2));
                       });
  }
  if (shape.isConvex()) {
    btBoxShape query(half);
    // Bullet takes the margin out of the half sizes, so it must stay below the thinnest one. A
    // smallest half size of 0.1 gives 0.02; from 0.2 upwards the cap of 0.04 holds.
    query.setMargin(std::min(btScalar(0.04), std::min({half.x(), half.y(), half.z()}) * btScalar(0.2)));
    return GjkOverlap(query, box, static_cast<const btConvexShape&>(shape), t);
  }
  return false;
}

// Unlike the overlap queries, the formulas here compare strictly, so a point on the surface is
// outside.
bool PointInsideShape(const btVector3& p, const btCollisionShape& shape, const btTransform& t) {
  const btVector3 c = t.invXform(p);
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
      btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
      return c.length2() < r * r;
    }
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      return std::fabs(c.x()) < h.x() && std::fabs(c.y()) < h.y() && std::fabs(c.z()) < h.z();
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto& cap = static_cast<const btCapsuleShape&>(shape);
      btVector3 a(0, 0, 0);
      a[cap.getUpAxis()] = cap.getHalfHeight();
      btScalar r = cap.getRadius();
      return (c - ClosestOnSegment(c, -a, a)).length2() < r * r;
    }
    default:
      break;
  }
  if (shape.isConvex()) {
    // GJK needs a shape, so a tiny sphere stands for the point; one up to about 0.0001 outside may
    // therefore count as inside.
    btSphereShape point(btScalar(1e-4));
    return GjkOverlap(point, btTransform(btQuaternion::getIdentity(), p), static_cast<const btConvexShape&>(shape), t);
  }
  // Triangle meshes end here too: they are surfaces, with no inside to be in.
  return false;
}

}  // namespace physics_detail
