#pragma once
// A picture for drawing: 8-bit RGBA pixels kept on the CPU (row 0 is the bottom row, so
// texture coordinate (0, 0) is the bottom left) and uploaded by the renderer when its version
// changes. Loaded by name from "textures/<Name>.png|.jpg"; an optional "textures/<Name>.json"
// beside it sets {"wrapMode": "Repeat"|"Clamp", "filterMode": "Point"|"Bilinear", "mipmaps": bool}.

#include "platform/core/Asset.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

enum class TextureWrapMode { Repeat = 0, Clamp = 1 };
enum class FilterMode { Point = 0, Bilinear = 1 };

template <>
struct EnumNames<TextureWrapMode> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, TextureWrapMode>> List() {
    return {{"Repeat", TextureWrapMode::Repeat}, {"Clamp", TextureWrapMode::Clamp}};
  }
};
template <>
struct EnumNames<FilterMode> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, FilterMode>> List() {
    return {{"Point", FilterMode::Point}, {"Bilinear", FilterMode::Bilinear}};
  }
};

class Texture : public Asset {
 public:
  Texture() = default;
  Texture(int width, int height, Color fill = Color::White());

  int width() const { return width_; }
  int height() const { return height_; }
  /// RGBA bytes, bottom row first.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  std::vector<std::uint8_t>& mutablePixels() { return pixels_; }

  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  FilterMode filterMode = FilterMode::Bilinear;
  bool mipmaps = true;

  /// Pixel (x, y) from the bottom left; clamped to the edges.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Color& c);
  /// Resizes (contents are lost) and fills.
  void Resize(int width, int height, Color fill = Color::Clear());
  /// Takes pixels whose rows run from the top (as decoded from a file).
  void SetPixelsTopDown(int width, int height, const std::vector<std::uint8_t>& rgba);

  /// Increases on every change, so the renderer knows to upload again.
  std::uint64_t version = 0;
  void MarkChanged() { ++version; }
  std::uint64_t uid() const { return uid_.value(); }

  /// Loads a PNG or JPEG file; null with `error` set on failure.
  static std::shared_ptr<Texture> LoadFile(const std::filesystem::path& file, std::string& error);
  /// A shared 4 x 4 white texture (drawn where a material or image has none).
  static std::shared_ptr<Texture> White();

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> pixels_;
  UniqueId uid_;
};
