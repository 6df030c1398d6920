/*
 * Appends shapes to two growing lists, the vertices and the indices that join them into triangles.
 * A shape notes the vertex count first, pushes its vertices, then counts its indices from that
 * base, so several shapes can share one mesh. Lines and ring segments are joined as strips, arcs
 * as fans and rectangles as quads. Vertices already added must keep their positions in the list,
 * because the stored indices refer to them by position.
 */
#include "platform/ui/VertexHelper.h"

#include <algorithm>
#include <cmath>

void VertexHelper::PopulateUIVertex(UIVertex& v, int i) const {
  if (i >= 0 && i < currentVertCount()) v = vertices_[static_cast<size_t>(i)];
}

void VertexHelper::SetUIVertex(const UIVertex& v, int i) {
  if (i >= 0 && i < currentVertCount()) vertices_[static_cast<size_t>(i)] = v;
}

void VertexHelper::AddUIVertexQuad(const UIVertex quad[4]) {
  const int base = currentVertCount();
  for (int i = 0; i < 4; ++i) vertices_.push_back(quad[i]);
  AddTriangle(base, base + 1, base + 2);
  AddTriangle(base + 2, base + 3, base);
}

void VertexHelper::AddRect(const Vector2& min, const Vector2& max, const Vector4& uv, const Color& color) {
  UIVertex q[4] = {{Vector3(min.x, min.y, 0), color, Vector2(uv.x, uv.y)},
                   {Vector3(min.x, max.y, 0), color, Vector2(uv.x, uv.w)},
                   {Vector3(max.x, max.y, 0), color, Vector2(uv.z, uv.w)},
                   {Vector3(max.x, min.y, 0), color, Vector2(uv.z, uv.y)}};
  AddUIVertexQuad(q);
}

void VertexHelper::AddUIVertexStream(const std::vector<UIVertex>& vertices, const std::vector<int>& indices) {
  const int base = currentVertCount();
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  for (int i : indices)
    if (i >= 0 && i < static_cast<int>(vertices.size())) indices_.push_back(static_cast<std::uint32_t>(base + i));
  indices_.resize(indices_.size() - indices_.size() % 3);  // whole triangles only
}

// Uses the vertices `first` to `first + count + 1`. With first 4 and count 3 it adds (4,5,6),
// (5,7,6) and (6,7,8); without the swap on odd triangles every second one would face the other
// way.
void VertexHelper::AddTriangleStrip(int first, int count) {
  for (int i = 0; i < count; ++i) {
    const int a = first + i;
    if (i % 2 == 0)
      AddTriangle(a, a + 1, a + 2);
    else
      AddTriangle(a, a + 2, a + 1);
  }
}

void VertexHelper::AddTriangleFan(int centre, int count) {
  for (int j = 0; j < count; ++j) AddTriangle(centre, centre + j + 2, centre + j + 1);
}

void VertexHelper::AddLine(const std::vector<Vector2>& path, float width, const Color& color) {
  const int n = static_cast<int>(path.size());
  if (n < 2) return;
  const int first = currentVertCount();
  for (int i = 0; i < n; ++i) {
    // Clamping makes an end point its own neighbour; a point between takes the direction from the
    // one before it to the one after. For the path (0,0), (10,0) with width 2 the normal is (0,1),
    // so the far edge runs from (0,2) to (10,2).
    const Vector2 prev = path[static_cast<size_t>(std::max(i - 1, 0))];
    const Vector2 next = path[static_cast<size_t>(std::min(i + 1, n - 1))];
    Vector2 d = next - prev;
    const float len = glm::length(d);
    // When both neighbours coincide the normal stays zero instead of dividing by zero, and the
    // band narrows to nothing at that point.
    const Vector2 normal = len > 0 ? Vector2(-d.y, d.x) / len : Vector2(0);
    const float u = i % 2 == 0 ? 1.0f : 0.0f;
    AddVert(Vector3(path[static_cast<size_t>(i)], 0), color, {u, 0});
    AddVert(Vector3(path[static_cast<size_t>(i)] + normal * width, 0), color, {u, 1});
  }
  AddTriangleStrip(first, 2 * n - 2);
}

void VertexHelper::AddArc(const Vector2& centre, const Vector2& radius, float from, float to, int steps,
                          const Color& color) {
  if (steps < 1) return;
  const int first = currentVertCount();
  AddVert(Vector3(centre, 0), color, {0.5f, 0.5f});
  for (int i = 0; i <= steps; ++i) {
    const float a = from + (to - from) / static_cast<float>(steps) * static_cast<float>(i);
    const float c = std::cos(a), s = std::sin(a);
    AddVert(Vector3(centre + Vector2(radius.x * c, radius.y * s), 0), color, Vector2(c, s) * 0.5f + Vector2(0.5f));
  }
  AddTriangleFan(first, steps);
}

void VertexHelper::AddCone(const Vector2& centre, const Vector2& radius, float width, float from, float to, int steps,
                           const Color& color) {
  if (steps < 1) return;
  const int first = currentVertCount();
  const Vector2 inner = glm::max(radius - Vector2(width), Vector2(0));
  for (int i = 0; i <= steps; ++i) {
    const float a = from + (to - from) / static_cast<float>(steps) * static_cast<float>(i);
    const float c = std::cos(a), s = std::sin(a);
    AddVert(Vector3(centre + Vector2(radius.x * c, radius.y * s), 0), color, Vector2(c, s) * 0.5f + Vector2(0.5f));
    // Keeps the texture undistorted across the ring: with radius 10 and width 4 the inner radius
    // is 6, k is 0.6, and the inner vertex at angle 0 gets u = 0.8.
    const Vector2 k(radius.x > 0 ? inner.x / radius.x : 0, radius.y > 0 ? inner.y / radius.y : 0);
    AddVert(Vector3(centre + Vector2(inner.x * c, inner.y * s), 0), color,
            Vector2(c * k.x, s * k.y) * 0.5f + Vector2(0.5f));
  }
  AddTriangleStrip(first, 2 * steps);
}
