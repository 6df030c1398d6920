#pragma once
// How a surface is drawn: shader (lit or unlit), colour, main texture with offset and scale,
// vertex colours and transparency. Materials are shared assets loaded from
// "materials/<Name>.json" (see docs/rendering.md); a renderer's material() makes a copy of its
// own before anything is changed on it.

#include "platform/core/Asset.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"
#include "platform/render/Texture.h"

#include <memory>
#include <string>

/// Lit: the directional light, ambient, shadows and fog. Unlit: colour and texture only (fog
/// still applies unless switched off).
enum class ShaderKind { Lit = 0, Unlit = 1 };
/// Alpha: ordinary transparency. Additive: light adds up (flashes, sparks).
enum class BlendMode { Alpha = 0, Additive = 1 };

template <>
struct EnumNames<ShaderKind> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, ShaderKind>> List() {
    return {{"Lit", ShaderKind::Lit}, {"Unlit", ShaderKind::Unlit}};
  }
};
template <>
struct EnumNames<BlendMode> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, BlendMode>> List() {
    return {{"Alpha", BlendMode::Alpha}, {"Additive", BlendMode::Additive}};
  }
};

/// A colour from JSON: [r, g, b], [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa".
bool ReadColorValue(const nlohmann::json& v, Color& c);

class Material : public Asset {
 public:
  ShaderKind shader = ShaderKind::Lit;
  Color color = Color::White();
  std::shared_ptr<Texture> mainTexture;
  /// Texture coordinates are uv * mainTextureScale + mainTextureOffset.
  Vector2 mainTextureOffset{0, 0};
  Vector2 mainTextureScale{1, 1};
  /// Multiply by the mesh's vertex colours.
  bool vertexColors = false;
  /// Blended and drawn after the opaque objects, back to front.
  bool transparent = false;
  BlendMode blend = BlendMode::Alpha;
  /// Draws both faces of each triangle.
  bool doubleSided = false;
  /// Fog applies to this material.
  bool fog = true;
  /// Order among transparent materials (lower first); -1 keeps the distance order alone.
  int renderQueue = -1;

  /// Reads a material document; false with `error` set (the material keeps what it had read).
  bool ReadJson(const nlohmann::json& j, std::string& error);
  /// The lit white material drawn when a renderer has none.
  static std::shared_ptr<Material> Default();
  std::uint64_t uid() const { return uid_.value(); }

 private:
  UniqueId uid_;
};
