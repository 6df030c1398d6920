/*
 * Checks a raw RGBA buffer, encodes it as a PNG in memory and hands the bytes to the storage
 * code's atomic write, stopping with false at the first step that fails.
 */
#include "framework/monetization/GameEngineSharing.h"

#include "framework/data/GameEngineStorage.h"
#include "platform/core/Log.h"
#include "platform/files/Paths.h"
#include "platform/image/Picture.h"
#include "platform/image/PictureCodec.h"

#include <string>

REGISTER_COMPONENT(GameEngineSharing) {}

std::filesystem::path GameEngineSharing::ShareImagePath() { return Paths::TemporaryCache() / "shareImage.png"; }

void GameEngineSharing::ShareText(const std::string&, const std::string&) {}

bool GameEngineSharing::ShareTexture2D(const std::string&, const std::string&, int width, int height,
                                       std::span<const std::uint8_t> rgba) {
  // The sizes are widened to size_t before multiplying, so the product is not limited to the range
  // of int; 100 x 50 pixels need exactly 20000 bytes, no more and no fewer.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    Log::Warning("GameEngineSharing: the picture to share is malformed");
    return false;
  }
  std::vector<std::uint8_t> png =
      PictureCodec::EncodePng(Picture::FromRgba(width, height, std::vector<std::uint8_t>(rgba.begin(), rgba.end())));
  if (png.empty()) {
    Log::Warning("GameEngineSharing: the picture could not be encoded");
    return false;
  }
  return GameEngineStorage::WriteToFileAtomically(
      ShareImagePath(), std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}
