#pragma once
// A 3D text label (countdowns over a critter's head, counters on spawners): text laid out with
// FreeType in the object's x/y plane, readable from the camera (facing -z), drawn unlit and
// blended with the font's atlas. `characterSize` is the height of one line in world units;
// `fontSize` is the raster size in pixels (sharper when larger). The anchor places the text
// block around the object's position; `alignment` aligns the lines within it.

#include "platform/core/FieldCodec.h"
#include "platform/render/Font.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextLayout.h"

#include <memory>
#include <string>

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

template <>
struct EnumNames<TextAlignment> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, TextAlignment>> List() {
    return {{"Left", TextAlignment::Left}, {"Center", TextAlignment::Center}, {"Right", TextAlignment::Right}};
  }
};

class TextMesh : public Renderer {
 public:
  std::string text;
  std::shared_ptr<Font> font;
  int fontSize = 48;
  float characterSize = 1;
  float lineSpacing = 1;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  TextAlignment alignment = TextAlignment::Center;
  Color color = Color::White();

  void SetText(std::string t) { text = std::move(t); }
  /// The laid-out mesh (rebuilt when the text or its settings change).
  const Mesh& mesh();

  void Awake() override;
  bool GetGeometry(RenderGeometry& out) override;

 private:
  void Rebuild();
  Mesh mesh_;
  std::shared_ptr<Material> material_;
  std::string builtText_;
  const Font* builtFont_ = nullptr;
  std::uint64_t builtGeneration_ = 0;
  int builtSize_ = 0;
  float builtChar_ = 0, builtSpacing_ = 0;
  TextAnchor builtAnchor_ = TextAnchor::MiddleCenter;
  TextAlignment builtAlign_ = TextAlignment::Center;
  Color builtColor_;
};
