#pragma once
// A picture kept on the CPU: 8-bit RGBA pixels, rows from the top of the picture down (as in
// PNG and JPEG files). Pictures are plain values: copying one copies its pixels. Decoding,
// encoding and scaling live in PictureCodec and PictureScaler; the renderer turns a picture
// into a texture when it draws one.
//
// `format` says which channels matter: an RGB24 picture still stores four bytes per pixel,
// with alpha held at 255, and encodes without an alpha channel.

#include <cstddef>
#include <cstdint>
#include <vector>

enum class PictureFormat { RGBA32 = 0, RGB24 = 1 };

/// One pixel, 8 bits per channel.
struct Rgba32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba32&) const = default;
};

class Picture {
 public:
  /// Bytes per stored pixel, whatever the format.
  static constexpr int kBytesPerPixel = 4;

  /// An empty picture (0 x 0).
  Picture() = default;
  /// A picture of `width` x `height` pixels filled with `fill` (sizes below 0 count as 0).
  Picture(int width, int height, Rgba32 fill = {}, PictureFormat format = PictureFormat::RGBA32);
  /// Takes `rgba` (width x height x 4 bytes, top row first); empty when the size does not match.
  static Picture FromRgba(int width, int height, std::vector<std::uint8_t> rgba,
                          PictureFormat format = PictureFormat::RGBA32);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  PictureFormat format() const { return format_; }
  std::size_t pixelCount() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }

  /// RGBA bytes, top row first.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  std::vector<std::uint8_t>& mutablePixels() { return pixels_; }
  std::uint8_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_ * kBytesPerPixel; }
  const std::uint8_t* row(int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * width_ * kBytesPerPixel;
  }

  /// Pixel (x, y) from the top left; coordinates are clamped to the picture (none: all 0).
  Rgba32 GetPixel(int x, int y) const;
  /// Ignored outside the picture.
  void SetPixel(int x, int y, Rgba32 c);

  /// A copy in `format`: converting to RGB24 sets every alpha to 255.
  Picture ConvertedTo(PictureFormat format) const;

  bool operator==(const Picture&) const = default;

 private:
  int width_ = 0, height_ = 0;
  PictureFormat format_ = PictureFormat::RGBA32;
  std::vector<std::uint8_t> pixels_;
};
