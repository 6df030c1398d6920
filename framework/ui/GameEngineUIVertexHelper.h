#pragma once
// Triangle building for the framework's custom UI graphics: vertices, index patterns (strips,
// fans, quads) and the shapes the graphics draw (a band along a path, a filled arc, a ring
// segment). The Draw operations clear the helper first, so each makes the whole mesh.

#include "platform/core/Math.h"
#include "platform/ui/VertexHelper.h"

#include <vector>

class GameEngineUIVertexHelper {
 public:
  /// A UI vertex at (x, y, 0) with texture coordinate `uv` and the colour as 8-bit RGBA.
  static UIVertex Vertex(const Vector2& position, const Vector2& uv, const Color& color);

  /// `total` strip triangles over vertices 0..: (i, i+1, i+2) for even i, (i, i+2, i+1) for
  /// odd i, so all keep one winding.
  static std::vector<int> TringleStrip(int total);
  /// `total` fan triangles around vertex 0: (0, j+2, j+1).
  static std::vector<int> TringleFan(int total);
  /// `total` quads of four vertices each (bottom left, top left, top right, bottom right):
  /// triangles (4k, 4k+1, 4k+2) and (4k+2, 4k+3, 4k).
  static std::vector<int> TringleQuad(int total);

  /// A band `width` wide along the path, on its left side seen along the path: two vertices
  /// per point, texture u alternating 1 / 0 along it and v 0 on the path, 1 on the far edge.
  static void DrawLine(VertexHelper& vh, const std::vector<Vector2>& positions, float width, const Color& color);
  /// A filled arc around `position` from angle `from` to `to` (radians) in `steps` segments.
  static void DrawArc(VertexHelper& vh, const Vector2& position, const Vector2& radius, float from, float to, int steps,
                      const Color& color);
  /// A ring segment: the arc's rim, `width` thick inwards.
  static void DrawCone(VertexHelper& vh, const Vector2& position, const Vector2& radius, float width, float from,
                       float to, int steps, const Color& color);
};
