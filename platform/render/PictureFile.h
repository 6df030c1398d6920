#pragma once
// PNG and JPEG pictures in and out of memory (stb_image / stb_image_write).
// Pixels are 8-bit RGBA; rows run from the top of the picture down, as in the files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class PictureFile {
 public:
  /// Decodes PNG or JPEG bytes; false with `error` set when they are no picture.
  static bool Decode(const std::vector<std::uint8_t>& bytes, int& width, int& height, std::vector<std::uint8_t>& rgba,
                     std::string& error);
  static bool Load(const std::filesystem::path& file, int& width, int& height, std::vector<std::uint8_t>& rgba,
                   std::string& error);
  /// Encodes RGBA pixels (top row first) as PNG.
  static bool EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba, std::vector<std::uint8_t>& out);
  /// Writes a PNG file atomically; false when it cannot be written.
  static bool SavePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba);
};
