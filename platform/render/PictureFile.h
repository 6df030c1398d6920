#pragma once
// Picture files for textures and screenshots: PNG or JPEG read from a file, PNG written to one.
// The bytes go through PictureCodec, the one PNG and JPEG codec of the engine, so a texture
// file meets the same size limits as a downloaded picture. Pixels are 8-bit RGBA; rows run
// from the top of the picture down, as in the files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class PictureFile {
 public:
  /// Reads and decodes a PNG or JPEG file; false with `error` (naming the file) when it
  /// cannot be read, is no picture or is too large.
  static bool Load(const std::filesystem::path& file, int& width, int& height, std::vector<std::uint8_t>& rgba,
                   std::string& error);
  /// Writes RGBA pixels (top row first, width x height x 4 bytes) as a PNG file, atomically;
  /// false when the pixels do not fit the size or the file cannot be written.
  static bool SavePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba);
};
