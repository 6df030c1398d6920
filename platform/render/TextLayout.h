#pragma once
// Lays text out in a box: UTF-8, line breaks ("\n"), word wrapping, alignment by a text
// anchor, line spacing. Shared by the UI text and the 3D text mesh. Output quads are in the
// caller's units (pixels times `unitsPerPixel`), y up, relative to the box's bottom left.

#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

#include <string>
#include <string_view>
#include <vector>

class Font;

enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8
};

template <>
struct EnumNames<TextAnchor> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, TextAnchor>> List() {
    return {{"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
            {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
            {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
            {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
            {"LowerRight", TextAnchor::LowerRight}};
  }
};

struct TextSettings {
  Font* font = nullptr;
  /// Raster size of the glyphs, pixels.
  int pixelSize = 14;
  /// Output units per raster pixel.
  float unitsPerPixel = 1;
  /// Multiplies the font's line height.
  float lineSpacing = 1;
  TextAnchor anchor = TextAnchor::UpperLeft;
  /// Box size in output units; lines wrap at its width when `wrap` is set.
  Vector2 box{0, 0};
  bool wrap = true;
  /// Lines that do not fit the box height are dropped.
  bool truncate = false;
};

struct GlyphQuad {
  Vector2 min{0}, max{0};
  Vector2 uvMin{0}, uvMax{0};
};

struct TextLayoutResult {
  std::vector<GlyphQuad> quads;
  int lineCount = 0;
  /// Width of the longest line and height of all lines, output units.
  Vector2 extent{0, 0};
};

class TextLayout {
 public:
  static void Layout(std::string_view utf8, const TextSettings& s, TextLayoutResult& out);
  /// Width and height the text needs without wrapping (or wrapped at `wrapWidth` when > 0).
  static Vector2 Measure(std::string_view utf8, TextSettings s, float wrapWidth = 0);
  static std::u32string DecodeUtf8(std::string_view utf8);
};
