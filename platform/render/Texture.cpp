/*
 * Keeps a picture as RGBA bytes with the bottom row first, and loads it from image files. The
 * registered loader at the end calls LoadFile(), which decodes the file and flips its rows, and
 * then applies the optional settings file. The methods here that change pixels end in
 * MarkChanged(), which raises the version the renderer watches; code that writes through
 * mutablePixels() has to call it itself.
 */
#include "platform/render/Texture.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/files/Files.h"
#include "platform/render/PictureFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(Math::Clamp01(v) * 255.0f)); }
}  // namespace

Texture::Texture(int width, int height, Color fill) { Resize(width, height, fill); }

void Texture::Resize(int width, int height, Color fill) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // Widened before multiplying, so that large sizes do not overflow int.
  const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
  pixels_.resize(n);
  // The first pixel, then what is filled copied after itself (a few large copies).
  const std::uint8_t c[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  if (n > 0) std::memcpy(pixels_.data(), c, 4);
  // The filled part doubles each round: a 4 x 4 texture has 64 bytes and takes copies of 4, 8, 16
  // and 32. A copy is never longer than the filled part, so source and target do not overlap, as
  // memcpy requires.
  for (size_t done = 4; done < n; done *= 2)
    std::memcpy(pixels_.data() + done, pixels_.data(), std::min(done, n - done));
  MarkChanged();
}

Color Texture::GetPixel(int x, int y) const {
  // An empty texture has no edge to clamp to, and the clamp below needs an upper bound of at least
  // 0.
  if (width_ <= 0 || height_ <= 0) return Color::Clear();
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, const Color& c) {
  // Unlike GetPixel(), a position outside is ignored rather than clamped, so drawing past the
  // border does not smear the edge pixels.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
  MarkChanged();
}

// The caller must pass sizes that are not negative and at least width * height * 4 bytes. Rows are
// copied in reverse: with height 3, row 0 here comes from source row 2.
void Texture::SetPixelsTopDown(int width, int height, const std::vector<std::uint8_t>& rgba) {
  width_ = width;
  height_ = height;
  const size_t row = static_cast<size_t>(width) * 4;
  pixels_.resize(row * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(height - 1 - y)), row,
                pixels_.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)));
  MarkChanged();
}

// Leaves the wrap, filter and mipmap settings at their defaults; only the registered loader reads
// the settings file.
std::shared_ptr<Texture> Texture::LoadFile(const std::filesystem::path& file, std::string& error) {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  if (!PictureFile::Load(file, w, h, rgba, error)) return nullptr;
  auto t = std::make_shared<Texture>();
  t->SetPixelsTopDown(w, h, rgba);
  t->name = file.stem().string();
  return t;
}

std::shared_ptr<Texture> Texture::White() {
  // Built on the first call and then shared by every caller, so a change to it shows wherever it
  // is drawn.
  static std::shared_ptr<Texture> white = [] {
    auto t = std::make_shared<Texture>(4, 4, Color::White());
    t->name = "White";
    t->mipmaps = false;
    return t;
  }();
  return white;
}

namespace {

/// Reads the optional settings file beside a texture.
void ReadTextureSettings(const std::filesystem::path& picture, Texture& t) {
  std::filesystem::path side = picture;
  side.replace_extension(".json");
  // The settings file is optional, so its absence is not reported.
  if (!Files::Exists(side)) return;
  std::string text;
  if (!Files::ReadText(side, text)) return;
  // With exceptions turned off, malformed text yields a discarded value. That is not an object
  // either, so the check below covers both cases.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    Log::Warning("Texture: {}: not a JSON object", side.string());
    return;
  }
  for (auto& [k, v] : j.items()) {
    // A known key with a value of the wrong type falls through to the warning. Any string other
    // than the one tested for selects the default mode.
    if (k == "wrapMode" && v.is_string())
      t.wrapMode = v.get<std::string>() == "Clamp" ? TextureWrapMode::Clamp : TextureWrapMode::Repeat;
    else if (k == "filterMode" && v.is_string())
      t.filterMode = v.get<std::string>() == "Point" ? FilterMode::Point : FilterMode::Bilinear;
    else if (k == "mipmaps" && v.is_boolean())
      t.mipmaps = v.get<bool>();
    else
      Log::Warning("Texture: {}: unknown or bad setting \"{}\"", side.string(), k);
  }
}

// Initialising this constant registers the loader at program start; the value itself is not
// needed.
[[maybe_unused]] const int kTextureLoader =
    RegisterAssetLoader(typeid(Texture), AssetLoader{"textures",
                                                     {".png", ".jpg", ".jpeg"},
                                                     [](const std::filesystem::path& file, const std::string&,
                                                        std::string& error) -> std::shared_ptr<Asset> {
                                                       auto t = Texture::LoadFile(file, error);
                                                       if (t) ReadTextureSettings(file, *t);
                                                       return t;
                                                     }});

}  // namespace
