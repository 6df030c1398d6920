#pragma once
// A collider made of a mesh's triangles (all sub-meshes), or of their convex hull.
//
// A triangle mesh is one-sided: a body meets a triangle only from the side its normal
// (p1 − p0) × (p2 − p0) faces, and rays hit back faces only while Physics::queriesHitBackfaces
// is on. A one-way platform is thus a mesh with only its top faces. Non-convex meshes suit
// static or kinematic objects; on a moving (non-kinematic) body the convex hull is used.
//
// Replace the mesh with SetSharedMesh (or by assigning sharedMesh); changing the mesh in place
// is seen too, through Mesh::version. Ray casts and overlaps notice a new mesh at once.

#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"

#include <memory>

class MeshCollider : public Collider {
 public:
  /// The mesh collided with; null leaves the collider empty.
  std::shared_ptr<Mesh> sharedMesh;
  /// Use the convex hull of the vertices instead of the triangles.
  bool convex = false;

  void SetSharedMesh(std::shared_ptr<Mesh> mesh) { sharedMesh = std::move(mesh); }

  ShapeKind shapeKind() const override { return ShapeKind::Mesh; }
};
