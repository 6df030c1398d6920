#pragma once
// The triangles a UI graphic hands the toolkit: vertices in the graphic's own space (pivot at
// the origin, canvas units) with colour and texture coordinates, and triangle indices.
// Custom graphics derive from Graphic and fill one in OnPopulateMesh (a graphic may leave it
// empty: it draws nothing and still takes touches). Besides rectangles the helper builds the
// shapes custom graphics draw most: bands along a path (lines), filled arcs and ring
// segments (cones), and the strip and fan index patterns they use.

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
  void AddVert(const Vector3& position, const Color& color, const Vector2& uv0) {
    vertices_.push_back({position, color, uv0});
  }
  void AddVert(const UIVertex& v) { vertices_.push_back(v); }
  void AddTriangle(int a, int b, int c) {
    indices_.insert(indices_.end(),
                    {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(c)});
  }
  /// Reads and replaces vertex `i` (ignored when out of range).
  void PopulateUIVertex(UIVertex& v, int i) const;
  void SetUIVertex(const UIVertex& v, int i);
  /// Four vertices (bottom left, top left, top right, bottom right) as two triangles.
  void AddUIVertexQuad(const UIVertex quad[4]);
  /// A rectangle with texture coordinates spanning `uv` (uMin, vMin, uMax, vMax).
  void AddRect(const Vector2& min, const Vector2& max, const Vector4& uv, const Color& color);
  /// Vertices and indices (relative to the first vertex added) as they are.
  void AddUIVertexStream(const std::vector<UIVertex>& vertices, const std::vector<int>& indices);

  /// `count` triangles over the vertices from `first` as a strip: triangle i is
  /// (i, i+1, i+2), every other one turned round so all keep one winding.
  void AddTriangleStrip(int first, int count);
  /// `count` triangles fanning out from vertex `centre` over the vertices after it:
  /// triangle j is (centre, centre+j+2, centre+j+1).
  void AddTriangleFan(int centre, int count);

  /// A band `width` wide along the path, on its left side (seen along the path), two
  /// vertices per point; texture v runs 0 on the path to 1 on the far edge.
  void AddLine(const std::vector<Vector2>& path, float width, const Color& color);
  /// A filled arc (pie slice) around `centre` with radii `radius` from angle `from` to `to`
  /// (radians, counter-clockwise from +x) in `steps` segments: a centre vertex and
  /// steps + 1 rim vertices, fanned; texture coordinates map the unit circle onto 0..1.
  void AddArc(const Vector2& centre, const Vector2& radius, float from, float to, int steps, const Color& color);
  /// A ring segment (cone): the arc's rim `width` thick inwards, as a strip of 2 * steps
  /// triangles.
  void AddCone(const Vector2& centre, const Vector2& radius, float width, float from, float to, int steps,
               const Color& color);

  const std::vector<UIVertex>& vertices() const { return vertices_; }
  std::vector<UIVertex>& vertices() { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }

 private:
  std::vector<UIVertex> vertices_;
  std::vector<std::uint32_t> indices_;
};
