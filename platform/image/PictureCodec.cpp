#include "platform/image/PictureCodec.h"

#include <png.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <climits>
#include <memory>

namespace {

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

/// The picture's pixels with `channels` bytes per pixel (3 drops alpha).
std::vector<std::uint8_t> Packed(const Picture& picture, int channels) {
  if (channels == Picture::kBytesPerPixel) return picture.pixels();
  std::vector<std::uint8_t> out(picture.pixelCount() * static_cast<std::size_t>(channels));
  const std::uint8_t* src = picture.pixels().data();
  for (std::size_t i = 0, n = picture.pixelCount(); i < n; ++i)
    for (int c = 0; c < channels; ++c) out[i * channels + c] = src[i * Picture::kBytesPerPixel + c];
  return out;
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::optional<Picture> PictureCodec::Decode(std::span<const std::uint8_t> bytes, std::string* error) {
  if (bytes.empty()) {
    SetError(error, "no bytes");
    return std::nullopt;
  }
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    SetError(error, "too many bytes");
    return std::nullopt;
  }
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &n)) {
    const char* why = stbi_failure_reason();
    SetError(error, std::string("not a PNG or JPEG picture") + (why ? std::string(" (") + why + ")" : ""));
    return std::nullopt;
  }
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || static_cast<std::int64_t>(w) * h > kMaxPixels) {
    SetError(error, "picture too large (" + std::to_string(w) + " x " + std::to_string(h) + ")");
    return std::nullopt;
  }
  unsigned char* data = stbi_load_from_memory(bytes.data(), length, &w, &h, &n, Picture::kBytesPerPixel);
  if (!data) {
    const char* why = stbi_failure_reason();
    SetError(error, std::string("picture does not decode") + (why ? std::string(" (") + why + ")" : ""));
    return std::nullopt;
  }
  std::vector<std::uint8_t> rgba(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return Picture::FromRgba(w, h, std::move(rgba));
}

std::vector<std::uint8_t> PictureCodec::EncodePng(const Picture& picture, PngEffort effort) {
  std::vector<std::uint8_t> out;
  if (picture.empty()) return out;
  // libpng's own writer, from the picture's RGBA rows as they are.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width());
  image.height = static_cast<png_uint_32>(picture.height());
  image.format = PNG_FORMAT_RGBA;
  if (effort == PngEffort::Fast) image.flags |= PNG_IMAGE_FLAG_FAST;
  const std::vector<std::uint8_t>* rows = &picture.pixels();
  std::vector<std::uint8_t> packed;
  if (picture.format() == PictureFormat::RGB24) {
    image.format = PNG_FORMAT_RGB;
    packed = Packed(picture, 3);
    rows = &packed;
  }
  // One pass into room for the largest file these rows can make (left uncleared: only what
  // is written is copied out).
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::unique_ptr<std::uint8_t[]> room(new std::uint8_t[size]);
  const bool written = png_image_write_to_memory(&image, room.get(), &size, 0, rows->data(), 0, nullptr);
  png_image_free(&image);
  if (written) out.assign(room.get(), room.get() + size);
  return out;
}

std::vector<std::uint8_t> PictureCodec::EncodeJpeg(const Picture& picture, int quality) {
  std::vector<std::uint8_t> out;
  if (picture.empty()) return out;
  std::vector<std::uint8_t> packed = Packed(picture, 3);
  if (quality < 1) quality = 1;
  if (quality > 100) quality = 100;
  if (!stbi_write_jpg_to_func(Append, &out, picture.width(), picture.height(), 3, packed.data(), quality)) out.clear();
  return out;
}
