/*
 * Builds sprites from image files or JSON descriptions and turns their pixel rectangles into
 * texture coordinates. The loader registered at the bottom chooses by extension: an image becomes
 * a sprite over the whole picture, while JSON first obtains its texture and then overrides the
 * defaults that Create set. A failed load returns null and leaves the reason in the error string.
 */
#include "platform/render/Sprite.h"

#include "platform/core/Resources.h"
#include "platform/files/Files.h"

#include <nlohmann/json.hpp>

Vector4 Sprite::uv() const {
  // Without a texture of positive size the full 0..1 range is returned, which also avoids dividing
  // by zero.
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return {0, 0, 1, 1};
  const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
  // A rectangle at (64, 0) of size 32 x 32 in a 128 x 64 texture gives (0.5, 0, 0.75, 0.5).
  return {rect.x / w, rect.y / h, rect.xMax() / w, rect.yMax() / h};
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector4 border) {
  auto s = std::make_shared<Sprite>();
  // A rectangle without area means the whole texture. This must come before the move below, which
  // empties the parameter.
  if (texture && (rect.width <= 0 || rect.height <= 0))
    rect = Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  s->texture = std::move(texture);
  s->rect = rect;
  s->border = border;
  if (s->texture) s->name = s->texture->name;
  return s;
}

namespace {

// Accepts only an array of exactly n numbers. On failure `out` may be partly written, so callers
// use it only after true.
bool Numbers(const nlohmann::json& v, size_t n, float* out) {
  if (!v.is_array() || v.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!v[i].is_number()) return false;
    out[i] = v[i].get<float>();
  }
  return true;
}

std::shared_ptr<Asset> LoadSprite(const std::filesystem::path& file, const std::string& name, std::string& error) {
  if (file.extension() != ".json") {
    auto tex = Texture::LoadFile(file, error);
    if (!tex) return nullptr;
    // Clamping keeps filtering at the picture's edge from blending in the opposite edge.
    tex->wrapMode = TextureWrapMode::Clamp;
    tex->mipmaps = false;
    return Sprite::Create(tex);
  }
  std::string text;
  if (!Files::ReadText(file, text)) {
    error = file.string() + ": cannot be read";
    return nullptr;
  }
  // With exceptions off, malformed text yields a discarded value, which the object test below
  // rejects too.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    error = file.string() + ": not a JSON object";
    return nullptr;
  }
  std::shared_ptr<Texture> tex;
  if (j.contains("texture")) {
    if (!j["texture"].is_string()) {
      error = file.string() + ": \"texture\" names a texture";
      return nullptr;
    }
    std::string e;
    tex = std::static_pointer_cast<Texture>(
        Resources::Get().LoadAsset(typeid(Texture), j["texture"].get<std::string>(), e));
    if (!tex) {
      error = file.string() + ": " + e;
      return nullptr;
    }
  } else {
    std::filesystem::path png = file;
    png.replace_extension(".png");
    tex = Texture::LoadFile(png, error);
    if (!tex) return nullptr;
    tex->wrapMode = TextureWrapMode::Clamp;
    tex->mipmaps = false;
  }
  // Create supplies the full-texture rectangle, so members absent from the JSON keep usable
  // defaults.
  auto s = Sprite::Create(tex);
  s->name = name;
  // A known member with a bad value falls through to the last branch just like an unknown one, so
  // "pixelsPerUnit": 0 fails the load.
  for (auto& [k, v] : j.items()) {
    float f[4];
    if (k == "texture") continue;
    if (k == "rect" && Numbers(v, 4, f))
      s->rect = Rect{f[0], f[1], f[2], f[3]};
    else if (k == "border" && Numbers(v, 4, f))
      s->border = Vector4(f[0], f[1], f[2], f[3]);
    else if (k == "pivot" && Numbers(v, 2, f))
      s->pivot = Vector2(f[0], f[1]);
    else if (k == "pixelsPerUnit" && v.is_number() && v.get<float>() > 0)
      s->pixelsPerUnit = v.get<float>();
    else {
      error = file.string() + ": unknown or bad member \"" + k + "\"";
      return nullptr;
    }
  }
  return s;
}

[[maybe_unused]] const int kSpriteLoader =
    RegisterAssetLoader(typeid(Sprite), AssetLoader{"sprites", {".json", ".png", ".jpg", ".jpeg"}, LoadSprite});

}  // namespace
