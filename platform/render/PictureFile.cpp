/*
 * Moves pictures between disk and memory: loading reads the whole file, decodes it and hands over
 * size and pixels, while saving encodes first and touches the disk only once there is a PNG to
 * write.
 */
#include "platform/render/PictureFile.h"

#include "platform/files/Files.h"
#include "platform/image/Picture.h"
#include "platform/image/PictureCodec.h"

#include <string_view>

bool PictureFile::Load(const std::filesystem::path& file, int& width, int& height, std::vector<std::uint8_t>& rgba,
                       std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!Files::ReadBytes(file, bytes)) {
    error = file.string() + ": cannot be read";
    return false;
  }
  std::string why;
  std::optional<Picture> picture = PictureCodec::Decode(bytes, &why);
  if (!picture) {
    error = file.string() + ": " + why;
    return false;
  }
  // Assigned only after decoding has succeeded, so a failed load leaves the caller's size and
  // pixels as they were.
  width = picture->width();
  height = picture->height();
  rgba = std::move(picture->mutablePixels());
  return true;
}

bool PictureFile::SavePng(const std::filesystem::path& file, int width, int height,
                          const std::vector<std::uint8_t>& rgba) {
  // Widening before the product keeps large sizes from overflowing int; 2 x 3 pixels need exactly
  // 24 bytes.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return false;
  std::vector<std::uint8_t> png = PictureCodec::EncodePng(Picture::FromRgba(width, height, rgba));
  if (png.empty()) return false;
  if (file.has_parent_path()) Files::CreateFolders(file.parent_path());
  return Files::WriteAtomically(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}
