#include "platform/ui/VertexHelper.h"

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
