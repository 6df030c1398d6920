/*
 * Builds vertices and triangle index lists for custom UI graphics, and draws whole shapes through
 * the toolkit's helper. The index functions only count: the caller must supply matching vertices
 * in the expected order. The Draw functions pass their colour through Vertex first, so shapes and
 * hand-made vertices get the same rounded colour.
 */
#include "framework/ui/GameEngineUIVertexHelper.h"

#include <cmath>

namespace {

// Clamps to 0..1, then snaps to the nearest of 256 steps: 0.5 becomes 128 / 255, about 0.502.
float To8Bit(float c) { return std::round(Math::Clamp01(c) * 255.0f) / 255.0f; }

}  // namespace

UIVertex GameEngineUIVertexHelper::Vertex(const Vector2& position, const Vector2& uv, const Color& color) {
  UIVertex v;
  v.position = Vector3(position, 0);
  v.uv0 = uv;
  v.color = Color(To8Bit(color.r), To8Bit(color.g), To8Bit(color.b), To8Bit(color.a));
  return v;
}

// Needs total + 2 vertices. Three triangles give 0 1 2, 1 3 2, 2 3 4; the swap on odd i keeps the
// winding.
std::vector<int> GameEngineUIVertexHelper::TringleStrip(int total) {
  std::vector<int> out;
  for (int i = 0; i < total; ++i) {
    if (i % 2 == 0)
      out.insert(out.end(), {i, i + 1, i + 2});
    else
      out.insert(out.end(), {i, i + 2, i + 1});
  }
  return out;
}

// Also needs total + 2 vertices: two triangles give 0 2 1 and 0 3 2.
std::vector<int> GameEngineUIVertexHelper::TringleFan(int total) {
  std::vector<int> out;
  for (int j = 0; j < total; ++j) out.insert(out.end(), {0, j + 2, j + 1});
  return out;
}

std::vector<int> GameEngineUIVertexHelper::TringleQuad(int total) {
  std::vector<int> out;
  for (int k = 0; k < total; ++k) {
    // Quads share no vertices, so the second one (k = 1) starts at 4 and gives 4 5 6, 6 7 4.
    const int b = 4 * k;
    out.insert(out.end(), {b, b + 1, b + 2, b + 2, b + 3, b});
  }
  return out;
}

// The shapes are the toolkit's (VertexHelper::AddLine, AddArc, AddCone build exactly these
// vertices and index patterns), in the 8-bit colour of Vertex.

void GameEngineUIVertexHelper::DrawLine(VertexHelper& vh, const std::vector<Vector2>& positions, float width,
                                        const Color& color) {
  vh.Clear();
  vh.AddLine(positions, width, Vertex({0, 0}, {0, 0}, color).color);
}

void GameEngineUIVertexHelper::DrawArc(VertexHelper& vh, const Vector2& position, const Vector2& radius, float from,
                                       float to, int steps, const Color& color) {
  vh.Clear();
  vh.AddArc(position, radius, from, to, steps, Vertex({0, 0}, {0, 0}, color).color);
}

void GameEngineUIVertexHelper::DrawCone(VertexHelper& vh, const Vector2& position, const Vector2& radius, float width,
                                        float from, float to, int steps, const Color& color) {
  vh.Clear();
  vh.AddCone(position, radius, width, from, to, steps, Vertex({0, 0}, {0, 0}, color).color);
}
