#pragma once
// Internal: exact overlap tests of a query sphere or box against one Bullet shape, for
// Physics::Overlap* and Check*. Common pairs are solved directly; the rest use GJK.

#include <btBulletCollisionCommon.h>

namespace physics_detail {

/// Whether the sphere (world centre, radius) overlaps `shape` placed at `t`.
bool SphereOverlapsShape(const btVector3& center, btScalar radius, const btCollisionShape& shape, const btTransform& t);
/// Whether the box (world placement, half sizes) overlaps `shape` placed at `t`.
bool BoxOverlapsShape(const btTransform& box, const btVector3& half, const btCollisionShape& shape,
                      const btTransform& t);
/// Whether `p` lies inside the convex `shape` placed at `t` (false for meshes).
bool PointInsideShape(const btVector3& p, const btCollisionShape& shape, const btTransform& t);

}  // namespace physics_detail
