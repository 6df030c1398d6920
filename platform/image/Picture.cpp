/*
 * Builds pictures and reads, writes and converts their pixels. The constructor, FromRgba, SetPixel
 * and ConvertedTo each hold alpha at 255 for RGB24, while bytes written through mutablePixels or
 * row bypass that. Sizes and buffer are set together, which keeps the offsets from row inside the
 * buffer.
 */
#include "platform/image/Picture.h"

#include <algorithm>

Picture::Picture(int width, int height, Rgba32 fill, PictureFormat format)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format) {
  // One side of 0 clears both, so 5 x 0 is stored as 0 x 0.
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  if (format_ == PictureFormat::RGB24) fill.a = 255;
  pixels_.resize(pixelCount() * kBytesPerPixel);
  // resize has already zeroed the bytes; an RGB24 fill has alpha 255 by now and so never stops
  // here.
  if (fill == Rgba32{}) return;
  for (std::size_t i = 0; i < pixels_.size(); i += kBytesPerPixel) {
    pixels_[i] = fill.r;
    pixels_[i + 1] = fill.g;
    pixels_[i + 2] = fill.b;
    pixels_[i + 3] = fill.a;
  }
}

Picture Picture::FromRgba(int width, int height, std::vector<std::uint8_t> rgba, PictureFormat format) {
  Picture p;
  if (width <= 0 || height <= 0) return p;
  // Multiplied as size_t, since the product of two large int sides could overflow.
  if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel) return p;
  p.width_ = width;
  p.height_ = height;
  p.format_ = format;
  p.pixels_ = std::move(rgba);
  if (format == PictureFormat::RGB24)
    for (std::size_t i = 3; i < p.pixels_.size(); i += kBytesPerPixel) p.pixels_[i] = 255;
  return p;
}

Rgba32 Picture::GetPixel(int x, int y) const {
  if (empty()) return {};
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * kBytesPerPixel;
  return {p[0], p[1], p[2], p[3]};
}

void Picture::SetPixel(int x, int y, Rgba32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (format_ == PictureFormat::RGB24) c.a = 255;
  std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * kBytesPerPixel;
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

Picture Picture::ConvertedTo(PictureFormat format) const {
  Picture copy = *this;
  copy.format_ = format;
  if (format == PictureFormat::RGB24)
    for (std::size_t i = 3; i < copy.pixels_.size(); i += kBytesPerPixel) copy.pixels_[i] = 255;
  return copy;
}
