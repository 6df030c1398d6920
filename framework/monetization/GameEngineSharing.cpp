#include "framework/monetization/GameEngineSharing.h"

#include "framework/data/GameEngineStorage.h"
#include "platform/core/Log.h"
#include "platform/files/Paths.h"

#include <stb_image_write.h>

#include <string>

REGISTER_COMPONENT(GameEngineSharing) {}

std::filesystem::path GameEngineSharing::ShareImagePath() { return Paths::TemporaryCache() / "shareImage.png"; }

void GameEngineSharing::ShareText(const std::string&, const std::string&) {}

bool GameEngineSharing::ShareTexture2D(const std::string&, const std::string&, int width, int height,
                                       std::span<const std::uint8_t> rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    Log::Warning("GameEngineSharing: the picture to share is malformed");
    return false;
  }
  std::string png;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) {
    Log::Warning("GameEngineSharing: the picture could not be encoded");
    return false;
  }
  return GameEngineStorage::WriteToFileAtomically(ShareImagePath(), png);
}
