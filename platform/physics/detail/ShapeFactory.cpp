/*
 * Converts a collider component's fields into a Bullet collision shape in two stages. Params
 * copies the fields into a plain ShapeParams record, FieldsMatch compares a collider with such a
 * record to notice edits, and Build works from the record stored in the slot, never from the
 * component. Build first rejects bad data, then an unusable scale, and only then creates the
 * shape, its offset and its volume. Scale is baked into the dimensions and vertices, so a new
 * scale needs new params and another Build.
 */
#include "platform/physics/detail/ShapeFactory.h"

#include "platform/core/Widget.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/detail/BulletConvert.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace physics_detail {

namespace {

constexpr float kPi = 3.14159265358979f;

std::string Name(const ColliderSlot& s) { return s.widget ? s.widget->name : std::string(); }

std::string Vec(const Vector3& v) { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

}  // namespace

// Fills only the fields its kind uses and leaves the rest at their defaults, so the defaulted ==
// on two records of one kind is not disturbed by unrelated values. The downcasts rely on
// shapeKind() naming the collider's real class.
ShapeParams ShapeFactory::Params(const Collider& c, const Vector3& scale, bool concaveAllowed) {
  ShapeParams p;
  p.kind = c.shapeKind();
  p.scale = scale;
  switch (p.kind) {
    case Collider::ShapeKind::Box: {
      auto& b = static_cast<const BoxCollider&>(c);
      p.center = b.center;
      p.size = b.size;
      break;
    }
    case Collider::ShapeKind::Sphere: {
      auto& s = static_cast<const SphereCollider&>(c);
      p.center = s.center;
      p.radius = s.radius;
      break;
    }
    case Collider::ShapeKind::Capsule: {
      auto& k = static_cast<const CapsuleCollider&>(c);
      p.center = k.center;
      p.radius = k.radius;
      p.height = k.height;
      p.direction = k.direction;
      break;
    }
    case Collider::ShapeKind::Mesh: {
      auto& m = static_cast<const MeshCollider&>(c);
      // A raw pointer that doesn't keep the mesh alive; Build dereferences it, so the mesh must
      // still exist then. The version beside it reveals edits made to the same mesh object.
      p.mesh = m.sharedMesh.get();
      p.meshVersion = p.mesh ? p.mesh->version : 0;
      p.convex = m.convex;
      p.concave = !m.convex && concaveAllowed;
      break;
    }
  }
  return p;
}

// Leaves out concave as well as scale, because concave depends on the owner body and not on the
// collider's fields alone.
bool ShapeFactory::FieldsMatch(const Collider& c, const ShapeParams& p) {
  if (c.shapeKind() != p.kind) return false;
  switch (p.kind) {
    case Collider::ShapeKind::Box: {
      auto& b = static_cast<const BoxCollider&>(c);
      return b.center == p.center && b.size == p.size;
    }
    case Collider::ShapeKind::Sphere: {
      auto& s = static_cast<const SphereCollider&>(c);
      return s.center == p.center && s.radius == p.radius;
    }
    case Collider::ShapeKind::Capsule: {
      auto& k = static_cast<const CapsuleCollider&>(c);
      return k.center == p.center && k.radius == p.radius && k.height == p.height && k.direction == p.direction;
    }
    case Collider::ShapeKind::Mesh: {
      auto& m = static_cast<const MeshCollider&>(c);
      const Mesh* mesh = m.sharedMesh.get();
      // p.mesh is only compared, never dereferenced; the version is read through the collider's
      // own pointer, and only when there is a mesh.
      return mesh == p.mesh && (!mesh || mesh->version == p.meshVersion) && m.convex == p.convex;
    }
  }
  return false;
}

// Every false return leaves the slot with no shape, no mesh data, an identity offset and zero
// volume. The warning is written only for bad data, so after a missing mesh or an unusable scale
// it still holds whatever the caller passed in.
bool ShapeFactory::Build(ColliderSlot& slot, std::string& warning) {
  // The shape goes before the mesh data, since a triangle mesh shape holds pointers into it.
  slot.shape.reset();
  slot.mesh.reset();
  slot.offset.setIdentity();
  slot.volume = 0;
  const ShapeParams& p = slot.params;
  const Vector3& s = p.scale;

  // Bad data first (so it is reported even at scale 0), then the scale.
  switch (p.kind) {
    case Collider::ShapeKind::Box:
      if (!IsFinite(p.size) || !(p.size.x > 0 && p.size.y > 0 && p.size.z > 0)) {
        warning = fmt::format("BoxCollider: the size {} of \"{}\" must be positive; the collider is ignored",
                              Vec(p.size), Name(slot));
        return false;
      }
      break;
    case Collider::ShapeKind::Sphere:
      // Written as !(radius > 0) so that NaN, which fails every comparison, is rejected too.
      if (!(p.radius > 0) || !std::isfinite(p.radius)) {
        warning = fmt::format("SphereCollider: the radius {} of \"{}\" must be positive; the collider is ignored",
                              p.radius, Name(slot));
        return false;
      }
      break;
    case Collider::ShapeKind::Capsule:
      // Height may be 0: the cylinder part then vanishes and the capsule becomes a sphere.
      if (!(p.radius > 0) || !std::isfinite(p.radius) || !(p.height >= 0) || !std::isfinite(p.height)) {
        warning = fmt::format(
            "CapsuleCollider: the radius {} and height {} of \"{}\" must be positive; the collider is ignored",
            p.radius, p.height, Name(slot));
        return false;
      }
      if (p.direction < 0 || p.direction > 2) {
        warning = fmt::format("CapsuleCollider: the direction {} of \"{}\" must be 0, 1 or 2; the collider is ignored",
                              p.direction, Name(slot));
        return false;
      }
      break;
    case Collider::ShapeKind::Mesh: {
      if (!p.mesh) return false;  // no mesh yet: empty, not an error
      std::string why;
      if (!p.mesh->IsValid(&why)) {
        warning = fmt::format("MeshCollider: the mesh \"{}\" of \"{}\" is broken ({}); the collider is ignored",
                              p.mesh->name, Name(slot), why);
        return false;
      }
      size_t triangles = 0;
      for (const auto& sub : p.mesh->subMeshes) triangles += sub.size() / 3;
      if (triangles == 0 || p.mesh->vertices.empty()) {
        warning = fmt::format("MeshCollider: the mesh \"{}\" of \"{}\" has no triangles; the collider is ignored",
                              p.mesh->name, Name(slot));
        return false;
      }
      for (const auto& v : p.mesh->vertices)
        if (!IsFinite(v)) {
          warning = fmt::format(
              "MeshCollider: the mesh \"{}\" of \"{}\" has a vertex that is not a number; the "
              "collider is ignored",
              p.mesh->name, Name(slot));
          return false;
        }
      break;
    }
  }
  // Negative scales pass; the code below takes absolute values or handles the mirroring.
  if (!IsFinite(s) || s.x == 0 || s.y == 0 || s.z == 0) return false;

  const btVector3 centre = ToBt(p.center * s);
  switch (p.kind) {
    case Collider::ShapeKind::Box: {
      btVector3 half = ToBt(glm::abs(p.size * s) * 0.5f);
      auto box = std::make_unique<btBoxShape>(half);
      // The margin lies inside the box; keep it well below the smallest half size.
      btScalar minHalf = std::min({half.x(), half.y(), half.z()});
      // A smallest half size of 0.1 gives a margin of 0.02; from 0.2 upwards the margin stays at
      // 0.04.
      box->setMargin(std::min(btScalar(0.04), minHalf * btScalar(0.2)));
      slot.shape = std::move(box);
      slot.offset.setOrigin(centre);
      slot.volume = 8 * half.x() * half.y() * half.z();
      return true;
    }
    case Collider::ShapeKind::Sphere: {
      // A sphere can't be stretched, so the largest axis wins: radius 0.5 at scale (1, 2, -3)
      // gives 1.5.
      float r = p.radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
      slot.shape = std::make_unique<btSphereShape>(r);
      slot.offset.setOrigin(centre);
      slot.volume = 4.0f / 3.0f * kPi * r * r * r;
      return true;
    }
    case Collider::ShapeKind::Capsule: {
      int d = p.direction;
      float axisScale = std::fabs(s[d]);
      float sideScale = d == 0 ? MaxAbs(s.y, s.z) : d == 1 ? MaxAbs(s.x, s.z) : MaxAbs(s.x, s.y);
      float r = p.radius * sideScale;
      // The collider's height includes both caps, while Bullet wants only the cylinder between
      // them. Height 2, radius 0.5 along y at scale (1, 3, 2) gives r = 1 and a cylinder of 6 - 2
      // = 4. The clamp covers caps that are taller than the whole height.
      float cylinder = std::max(0.0f, p.height * axisScale - 2 * r);
      if (d == 0)
        slot.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (d == 1)
        slot.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      else
        slot.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      slot.offset.setOrigin(centre);
      slot.volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
      return true;
    }
    case Collider::ShapeKind::Mesh: {
      auto data = std::make_unique<MeshShapeData>();
      const Mesh& m = *p.mesh;
      data->vertices.reserve(m.vertices.size() * 3);
      btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
      for (const auto& v : m.vertices) {
        btVector3 w = ToBt(v * s);
        data->vertices.insert(data->vertices.end(), {w.x(), w.y(), w.z()});
        lo.setMin(w);
        hi.setMax(w);
      }
      btVector3 extent = hi - lo;
      // The volume of the bounding box, not of the mesh itself. The floor on each extent keeps
      // flat meshes above zero: a 10 by 10 plane counts as 0.1.
      slot.volume = std::max(extent.x(), btScalar(1e-3)) * std::max(extent.y(), btScalar(1e-3)) *
                    std::max(extent.z(), btScalar(1e-3));
      // Also taken by a non-convex mesh where a concave one isn't allowed. Only vertices are
      // stored on this path; indices and normals stay empty.
      if (!p.concave) {
        // The stride must be given, because the vertices are packed as three scalars while
        // Bullet's default stride is that of btVector3, which has four.
        auto hull = std::make_unique<btConvexHullShape>(data->vertices.data(), static_cast<int>(m.vertices.size()),
                                                        static_cast<int>(3 * sizeof(btScalar)));
        hull->setMargin(btScalar(0.005));
        hull->optimizeConvexHull();
        // The cached bounds date from the constructor, before the margin and the points changed.
        hull->recalcLocalAabb();
        slot.shape = std::move(hull);
        slot.mesh = std::move(data);
        return true;
      }
      // A mirroring scale turns the triangles inside out; swap two corners to keep the faces
      // pointing the way they did.
      const bool mirrored = s.x * s.y * s.z < 0;
      for (const auto& sub : m.subMeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
          int a = static_cast<int>(sub[i]), b = static_cast<int>(sub[i + 1]), c = static_cast<int>(sub[i + 2]);
          if (mirrored) std::swap(b, c);
          data->indices.insert(data->indices.end(), {a, b, c});
          auto at = [&](int k) {
            return btVector3(data->vertices[3 * k], data->vertices[3 * k + 1], data->vertices[3 * k + 2]);
          };
          // Uses the swapped corners, so normal and winding agree. Corners (0,0,0), (1,0,0),
          // (0,1,0) face +z; at scale (-1, 1, 1) they would face -z, and the swap restores +z.
          btVector3 n = (at(b) - at(a)).cross(at(c) - at(a));
          btScalar len = n.length();
          // A degenerate triangle gets a zero normal instead of being skipped, so that normals
          // stay parallel to the triangles in indices.
          data->normals.push_back(len > btScalar(1e-12) ? n / len : btVector3(0, 0, 0));
        }
      // Bullet keeps these pointers and copies nothing, so the vectors must be complete here and
      // must not grow afterwards.
      btIndexedMesh part;
      part.m_numTriangles = static_cast<int>(data->indices.size() / 3);
      part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data->indices.data());
      part.m_triangleIndexStride = 3 * sizeof(int);
      part.m_numVertices = static_cast<int>(m.vertices.size());
      part.m_vertexBase = reinterpret_cast<const unsigned char*>(data->vertices.data());
      part.m_vertexStride = 3 * sizeof(btScalar);
      part.m_indexType = PHY_INTEGER;
      // Matches btScalar as float, Bullet's single-precision setting.
      part.m_vertexType = PHY_FLOAT;
      data->array = std::make_unique<btTriangleIndexVertexArray>();
      data->array->addIndexedMesh(part, PHY_INTEGER);
      // The constructor builds its bounding volume tree from the array at once, so the part must
      // already be added.
      slot.shape = std::make_unique<btBvhTriangleMeshShape>(data->array.get(), true);
      // Moving the unique_ptr leaves the data at its address, so the pointers held by the shape
      // stay valid.
      slot.mesh = std::move(data);
      return true;
    }
  }
  return false;
}

}  // namespace physics_detail
