#pragma once
// The triangles a UI graphic hands the toolkit: vertices in the graphic's own space (pivot at
// the origin, canvas units) with colour and texture coordinates, and triangle indices.
// Custom graphics fill one in OnPopulateMesh.

#include "platform/render/RenderFrame.h"

#include <cstdint>
#include <vector>

class VertexHelper {
 public:
  void Clear() {
    vertices_.clear();
    indices_.clear();
  }
  int currentVertCount() const { return static_cast<int>(vertices_.size()); }
  int currentIndexCount() const { return static_cast<int>(indices_.size()); }
  void AddVert(const Vector3& position, const Color& color, const Vector2& uv0) { vertices_.push_back({position, color, uv0}); }
  void AddVert(const UIVertex& v) { vertices_.push_back(v); }
  void AddTriangle(int a, int b, int c) {
    indices_.insert(indices_.end(), {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(c)});
  }
  /// Four vertices (bottom left, top left, top right, bottom right) as two triangles.
  void AddUIVertexQuad(const UIVertex quad[4]);
  /// A rectangle with texture coordinates spanning `uv` (uMin, vMin, uMax, vMax).
  void AddRect(const Vector2& min, const Vector2& max, const Vector4& uv, const Color& color);

  const std::vector<UIVertex>& vertices() const { return vertices_; }
  std::vector<UIVertex>& vertices() { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }

 private:
  std::vector<UIVertex> vertices_;
  std::vector<std::uint32_t> indices_;
};
