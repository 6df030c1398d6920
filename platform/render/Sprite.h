#pragma once
// A picture for the UI: a texture, the rectangle of it that the sprite shows (pixels from the
// bottom left), a pivot and a border for nine-slice drawing (left, bottom, right, top, pixels).
//
// Loaded by name from "sprites/<Name>.png" (the whole picture) or "sprites/<Name>.json":
//   {"texture": "Atlas", "rect": [x, y, w, h], "border": [l, b, r, t], "pivot": [0.5, 0.5],
//    "pixelsPerUnit": 100}
// where "texture" names a texture asset and defaults to "sprites/<Name>.png" beside the file.

#include "platform/core/Asset.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"

#include <memory>

class Sprite : public Asset {
 public:
  std::shared_ptr<Texture> texture;
  /// Part of the texture, pixels from the bottom left.
  Rect rect;
  /// 0..1 within the rectangle.
  Vector2 pivot{0.5f, 0.5f};
  /// Nine-slice border in pixels: left, bottom, right, top.
  Vector4 border{0, 0, 0, 0};
  float pixelsPerUnit = 100;

  /// Texture coordinates of the rectangle: (uMin, vMin, uMax, vMax).
  Vector4 uv() const;
  bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }

  /// A sprite over a whole texture, or over `rect` of it.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect = {},
                                        Vector4 border = {0, 0, 0, 0});
};
