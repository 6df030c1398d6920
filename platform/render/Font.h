#pragma once
// A TrueType font rasterised with FreeType into a shared glyph atlas (one texture per font:
// white pixels whose alpha is the glyph's coverage, so any textured shader draws it tinted).
// Glyphs are rendered on first use at each pixel size. When the atlas is full it doubles
// (256, 512, 1024, 2048; at 2048 it stays) and is then cleared; `atlasGeneration()` changes so texts lay out again.
//
// Fonts are assets: "fonts/<Name>.ttf" in the content folders, then the system's DejaVu
// fonts by file name ("DejaVuSans", "DejaVuSans-Bold", "DejaVuSansMono", ...).

#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/render/Texture.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Glyph {
  /// Pen advance, pixels.
  float advance = 0;
  /// Bitmap size and offset from the pen position on the baseline (y up), pixels.
  int width = 0, height = 0;
  int left = 0, top = 0;
  /// Atlas coordinates of the bitmap.
  Vector2 uvMin{0}, uvMax{0};
};

class Font : public Asset {
 public:
  explicit Font(std::filesystem::path file);
  ~Font() override;

  /// The default UI font, DejaVu Sans.
  static std::shared_ptr<Font> Default();
  /// A font by asset name; the system DejaVu fonts are found without a content file.
  static std::shared_ptr<Font> Find(const std::string& name);
  /// Where the system fonts are looked for.
  static std::filesystem::path SystemFontFolder();

  /// The glyph of a code point at a pixel size (the replacement glyph when the font has none);
  /// null when the font cannot be read.
  const Glyph* GetGlyph(char32_t codepoint, int pixelSize);
  /// Kerning between two code points, pixels (0 without kerning data).
  float Kerning(char32_t left, char32_t right, int pixelSize);
  /// Line metrics at a pixel size: ascender (above the baseline), descender (below, positive)
  /// and the distance between baselines.
  float Ascender(int pixelSize);
  float Descender(int pixelSize);
  float LineHeight(int pixelSize);

  const std::shared_ptr<Texture>& atlas() const { return atlas_; }
  std::uint64_t atlasGeneration() const { return generation_; }
  bool ok();

 private:
  struct Metrics {
    float ascender = 0, descender = 0, lineHeight = 0;
  };
  bool Open();
  bool SetSize(int pixelSize);
  const Metrics& MetricsFor(int pixelSize);
  bool Pack(int w, int h, int& x, int& y);
  void ClearAtlas(int size);

  std::filesystem::path file_;
  std::vector<std::uint8_t> bytes_;
  void* face_ = nullptr;
  bool tried_ = false;
  int currentSize_ = 0;
  std::map<std::uint64_t, Glyph> glyphs_;
  std::map<int, Metrics> metrics_;
  std::shared_ptr<Texture> atlas_;
  std::uint64_t generation_ = 1;
  int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
};
