#include "platform/render/PictureFile.h"

#include "platform/files/Files.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <string_view>

bool PictureFile::Decode(const std::vector<std::uint8_t>& bytes, int& width, int& height,
                         std::vector<std::uint8_t>& rgba, std::string& error) {
  if (bytes.empty() || bytes.size() > 0x7fffffff) {
    error = "empty or too large";
    return false;
  }
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    error = why ? why : "not a picture";
    return false;
  }
  width = w;
  height = h;
  rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  return true;
}

bool PictureFile::Load(const std::filesystem::path& file, int& width, int& height, std::vector<std::uint8_t>& rgba,
                       std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!Files::ReadBytes(file, bytes)) {
    error = file.string() + ": cannot be read";
    return false;
  }
  if (!Decode(bytes, width, height, rgba, error)) {
    error = file.string() + ": " + error;
    return false;
  }
  return true;
}

namespace {
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  auto* p = static_cast<std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}
}  // namespace

bool PictureFile::EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba,
                            std::vector<std::uint8_t>& out) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return false;
  out.clear();
  return stbi_write_png_to_func(AppendBytes, &out, width, height, 4, rgba.data(), width * 4) != 0;
}

bool PictureFile::SavePng(const std::filesystem::path& file, int width, int height,
                          const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> png;
  if (!EncodePng(width, height, rgba, png)) return false;
  if (file.has_parent_path()) Files::CreateFolders(file.parent_path());
  return Files::WriteAtomically(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}
