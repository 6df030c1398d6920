#pragma once
// Triangle mesh data on the CPU: what renderers draw, skinning deforms and mesh colliders
// collide with. Sub-meshes are index lists drawn with their own material.

#include "platform/core/Asset.h"
#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

/// Up to four bones influencing one vertex; weights add up to 1.
struct BoneWeight {
  std::array<int, 4> bone{0, 0, 0, 0};
  std::array<float, 4> weight{0, 0, 0, 0};
};

/// A number unique to one object for the whole run; copies get a new one. Caches of uploaded
/// data key on it, so a new object at the address of a freed one is never mistaken for it.
class UniqueId {
 public:
  UniqueId();
  UniqueId(const UniqueId&) : UniqueId() {}
  UniqueId& operator=(const UniqueId&) { return *this; }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_;
};

class Mesh : public Asset {
 public:
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;  // empty or one per vertex
  std::vector<Color> colors;     // empty or one per vertex
  std::vector<Vector2> uv;       // empty or one per vertex
  /// Triangle index lists, three per triangle; sub-mesh i uses material i.
  std::vector<std::vector<std::uint32_t>> subMeshes;
  /// Skinning: one weight record per vertex, and the inverse bind pose of each bone.
  std::vector<BoneWeight> boneWeights;
  std::vector<Matrix4> bindPoses;

  /// Increases on every change, so renderers and colliders know to refresh their copies.
  std::uint64_t version = 0;
  void MarkChanged() { ++version; }
  /// Identity for caches of uploaded copies.
  std::uint64_t uid() const { return uid_.value(); }

  int subMeshCount() const { return static_cast<int>(subMeshes.size()); }
  /// All sub-meshes' triangles in one list.
  std::vector<std::uint32_t> AllTriangles() const;
  /// Smooth normals from the triangles (area-weighted).
  void RecalculateNormals();
  /// Axis-aligned bounds of the vertices (min, max); zero when empty.
  std::pair<Vector3, Vector3> Bounds() const;
  /// True when every index is in range and lists hold whole triangles.
  bool IsValid(std::string* why = nullptr) const;

 private:
  UniqueId uid_;
};
