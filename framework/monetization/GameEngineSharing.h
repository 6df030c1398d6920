#pragma once
// Native sharing. No share sheet exists on the platforms this game is built for: sharing a
// picture only writes it as "shareImage.png" to the temporary cache folder (replacing an
// earlier one), where a share sheet would pick it up.

#include "framework/core/GameEngineSingleton.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

class GameEngineSharing : public GameEngineSingleton<GameEngineSharing> {
 public:
  static inline const TemplateAttribute templateAttribute{};

  bool IsSupported() const { return false; }
  void ShareText(const std::string& subject, const std::string& text);
  /// Writes the picture (`width` x `height` pixels, RGBA, 8 bits each, top row first) as PNG
  /// to shareImage.png; false when the picture is malformed or cannot be written.
  bool ShareTexture2D(const std::string& subject, const std::string& text, int width, int height,
                      std::span<const std::uint8_t> rgba);

  static std::filesystem::path ShareImagePath();
};
