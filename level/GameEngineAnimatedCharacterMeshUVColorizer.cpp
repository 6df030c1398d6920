/*
 * Recolours one part of a skinned figure either by shifting mesh coordinates or by painting atlas
 * pixels. The two paths share only the range check and the cell sizes. Colorize works on a private
 * mesh copy, which it has CreateResetMesh build on first use, and compares against the saved
 * original coordinates. ModifyColor writes through SetPixel, which counts changes in a version,
 * and ApplyTexture then marks that version as handed over.
 */
#include "level/GameEngineAnimatedCharacterMeshUVColorizer.h"

#include "platform/core/Log.h"
#include "platform/core/Widget.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT(GameEngineAnimatedCharacterMeshUVColorizer) {
  using C = GameEngineAnimatedCharacterMeshUVColorizer;
  t.Field("meshRenderer", &C::meshRenderer);
  t.Field("parts", &C::parts);
  t.Field("partsSizeNormalized", &C::partsSizeNormalized);
  t.Field("colorsCount", &C::colorsCount);
  t.Field("colorsSizeNormalized", &C::colorsSizeNormalized);
  t.Operation("CreateResetMesh", &C::CreateResetMesh);
  t.Operation("Colorize", [](C& c, const Args& args) {
    int part = -1, colorIndex = -1;
    // The count is tested first, so neither argument is read unless there are exactly two.
    if (args.size() != 2 || !ValueCast::To<int>(args[0], part) || !ValueCast::To<int>(args[1], colorIndex)) {
      Log::Warning("GameEngineAnimatedCharacterMeshUVColorizer: Colorize takes a part and a colour index");
      return;
    }
    c.Colorize(part, colorIndex);
  });
  t.Operation("ApplyTexture", &C::ApplyTexture);
}

// --- Pixels -----------------------------------------------------------------------------------

GameEngineAnimatedCharacterMeshUVColorizer::Pixels::Pixels(int w, int h, const Color& fill)
    : width(std::max(w, 0)), height(std::max(h, 0)) {
  // The factors are widened before multiplying, so a large texture cannot overflow int; a negative
  // size has already become 0 and gives an empty buffer.
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) SetPixel(x, y, fill);
  // Filling went through SetPixel and raised the version; back at 0 it equals appliedVersion, so a
  // new texture counts as having nothing to hand over.
  version = 0;
}

Color GameEngineAnimatedCharacterMeshUVColorizer::Pixels::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
  const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void GameEngineAnimatedCharacterMeshUVColorizer::Pixels::SetPixel(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  // Clamping comes before narrowing, so 1.5 gives 255 instead of wrapping; 0.5 gives 127.5,
  // rounded to 128.
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(Math::Clamp01(v) * 255.0f)); };
  std::uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  p[0] = byte(c.r);
  p[1] = byte(c.g);
  p[2] = byte(c.b);
  p[3] = byte(c.a);
  ++version;
}

// --- Colorizer --------------------------------------------------------------------------------

bool GameEngineAnimatedCharacterMeshUVColorizer::InRange(int part, int colorIndex) const {
  return part >= 0 && part < static_cast<int>(parts.size()) && colorIndex >= 0 && colorIndex < colorsCount;
}

void GameEngineAnimatedCharacterMeshUVColorizer::CreateResetMesh() {
  // The original must be taken before the renderer receives the copy below. Later calls keep it,
  // so a reset never starts from already shifted coordinates.
  if (!originalMesh && meshRenderer) originalMesh = meshRenderer->sharedMesh;
  if (!originalMesh) {
    Log::Warning("GameEngineAnimatedCharacterMeshUVColorizer: \"{}\" has no mesh to colour",
                 widget() ? widget()->name : std::string());
    return;
  }
  if (originalUvs.empty()) originalUvs = originalMesh->uv;
  newMesh = std::make_shared<Mesh>(*originalMesh);
  newMesh->MarkChanged();
  if (meshRenderer) meshRenderer->sharedMesh = newMesh;
}

void GameEngineAnimatedCharacterMeshUVColorizer::Colorize(int part, int colorIndex) {
  if (!InRange(part, colorIndex)) return;
  if (!originalMesh) CreateResetMesh();
  if (!newMesh) return;
  // The loop below reads both lists with one index, so their lengths must match.
  if (newMesh->uv.size() != originalUvs.size()) {
    Log::Warning("GameEngineAnimatedCharacterMeshUVColorizer: mesh \"{}\" has {} texture coordinates, {} expected",
                 newMesh->name, newMesh->uv.size(), originalUvs.size());
    return;
  }

  // The part's cell in row 0. A coordinate on the left edge belongs to the cell, one on the
  // right edge to the next column; the top edge (v = 1) belongs to row 0.
  const float xMin = partsSizeNormalized * static_cast<float>(part);
  const float xMax = xMin + partsSizeNormalized;
  const float yMin = 1.0f - colorsSizeNormalized;
  const float yMax = 1.0f;
  // With rows of 0.2 and colour 2 the offset is 0.6: v 0.9 becomes 1.5, which wraps to 0.5, inside
  // row 2 (0.4 to 0.6).
  const Vector2 offset(0.0f, 1.0f - colorsSizeNormalized * static_cast<float>(colorIndex));

  // Every choice starts again from the coordinates as loaded, so the last one wins.
  std::vector<Vector2> uvs = newMesh->uv;
  for (size_t i = 0; i < uvs.size(); ++i) {
    const Vector2& o = originalUvs[i];
    // Membership is tested on the original coordinates, because shifted ones have left row 0.
    // Other parts keep the values already in the copy, and so their earlier colours.
    if (o.x >= xMin && o.x < xMax && o.y >= yMin && o.y <= yMax) uvs[i] = o + offset;
  }
  newMesh->uv = std::move(uvs);
  newMesh->MarkChanged();
}

int GameEngineAnimatedCharacterMeshUVColorizer::GetPartIndex(const std::string& part) const {
  // The match is exact, including case. The −1 for an unknown name can be passed on, as InRange
  // rejects it.
  auto it = std::find(parts.begin(), parts.end(), part);
  return it == parts.end() ? -1 : static_cast<int>(it - parts.begin());
}

void GameEngineAnimatedCharacterMeshUVColorizer::ModifyColor(int part, int colorIndex, const Color& color,
                                                             bool applyTexture) {
  if (!InRange(part, colorIndex)) return;
  if (!texture) {
    Log::Warning("GameEngineAnimatedCharacterMeshUVColorizer: \"{}\" has no texture to paint",
                 widget() ? widget()->name : std::string());
    return;
  }
  // Whole pixels per cell; rows count from the bottom, so colour row k ends ch × k pixels
  // below the top.
  const int w = texture->width, h = texture->height;
  // Sizes are truncated to whole pixels; a cell narrower or lower than one pixel becomes 0, and
  // the loops then paint nothing.
  const int cw = static_cast<int>(partsSizeNormalized * static_cast<float>(w));
  const int ch = static_cast<int>(colorsSizeNormalized * static_cast<float>(h));
  const int x0 = std::max(part * cw, 0), x1 = std::min(part * cw + cw - 1, w - 1);
  // Both ends are inclusive. With a height of 100 and rows of 0.2, colour 1 covers y 60 to 79.
  const int y0 = std::max(h - ch * (colorIndex + 1), 0), y1 = std::min(h - ch * colorIndex - 1, h - 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) texture->SetPixel(x, y, color);
  if (applyTexture) ApplyTexture();
}

void GameEngineAnimatedCharacterMeshUVColorizer::ApplyTexture() {
  // Several cells can be painted with applyTexture false and handed over by one call here.
  if (texture) texture->appliedVersion = texture->version;
}
