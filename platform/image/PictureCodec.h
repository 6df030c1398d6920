#pragma once
// PNG and JPEG in and out of memory (stb_image; libpng writes PNG and reads it where reading may
// be called off, stb_image_write writes JPEG). Decoding takes any PNG or
// JPEG (grey, RGB or RGBA) and gives an RGBA picture; pictures whose header announces more
// than kMaxSide pixels on a side or kMaxPixels in all are refused before anything is
// allocated, so a small hostile file cannot claim gigabytes.

#include "platform/image/Picture.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class PictureCodec {
 public:
  /// Longest side that decodes, pixels.
  static constexpr int kMaxSide = 16384;
  /// Most pixels that decode.
  static constexpr std::int64_t kMaxPixels = 64ll << 20;
  /// Quality of EncodeJpeg when none is given (1..100).
  static constexpr int kDefaultJpegQuality = 75;

  /// The picture in PNG or JPEG bytes; none (with `error` set when given) for anything else.
  static std::optional<Picture> Decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
  /// The same, for work that may be called off: a PNG is read a few rows at a time and the
  /// reading ends (none, `error` "stopped") as soon as `stop` answers true. The pixels are
  /// those Decode gives.
  static std::optional<Picture> Decode(std::span<const std::uint8_t> bytes, std::string* error,
                                       const std::function<bool()>& stop);
  /// How hard a PNG writer works at a small file.
  enum class PngEffort {
    /// Small files, for pictures that leave the game (screenshots, shared pictures).
    Small,
    /// About five times faster and a third larger, for the game's own caches.
    Fast,
  };

  /// PNG bytes; empty for an empty picture or when encoding fails. RGB24 pictures are
  /// written without alpha.
  static std::vector<std::uint8_t> EncodePng(const Picture& picture, PngEffort effort = PngEffort::Small);
  /// JPEG bytes (no alpha); empty for an empty picture or when encoding fails.
  static std::vector<std::uint8_t> EncodeJpeg(const Picture& picture, int quality = kDefaultJpegQuality);
};
