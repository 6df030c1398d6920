/*
 * Loads TrueType and OpenType files through FreeType and packs their rendered glyphs into one
 * texture per font. Find returns a cached font, then tries the content assets, then the system
 * folder. The file is opened on the first call that needs it, and a failed attempt is not
 * repeated. GetGlyph sets the size, renders, packs and copies a glyph, then remembers it by size
 * and code point. When packing fails the atlas is cleared, which drops every remembered glyph and
 * raises the generation, so callers must compare generations before reusing old coordinates.
 */
#include "platform/render/Font.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/files/Files.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace {

FT_Library Library() {
  // Started once, on first use; after a failure the null stays and Open refuses every font.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) Log::Error("Font: FreeType cannot start");
    return l;
  }();
  return lib;
}

// The atlas starts small (a level's texts fit in it) and doubles when full.
constexpr int kAtlasStart = 256;
constexpr int kAtlasMax = 2048;

std::shared_ptr<Asset> LoadFont(const std::filesystem::path& file, const std::string&, std::string& error) {
  auto f = std::make_shared<Font>(file);
  // ok() opens the file, so an unreadable font is reported here and not at its first glyph.
  if (!f->ok()) {
    error = file.string() + ": not a font FreeType can read";
    return nullptr;
  }
  return f;
}

[[maybe_unused]] const int kFontLoader =
    RegisterAssetLoader(typeid(Font), AssetLoader{"fonts", {".ttf", ".otf"}, LoadFont});

}  // namespace

Font::Font(std::filesystem::path file) : file_(std::move(file)) {
  name = file_.stem().string();
  atlas_ = std::make_shared<Texture>();
  atlas_->wrapMode = TextureWrapMode::Clamp;
  atlas_->mipmaps = false;
  atlas_->name = name + "-Atlas";
  ClearAtlas(kAtlasStart);
}

Font::~Font() {
  // The face reads from bytes_, so it is closed here, before the members are destroyed.
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

std::filesystem::path Font::SystemFontFolder() { return "/usr/share/fonts/truetype/dejavu"; }

std::shared_ptr<Font> Font::Find(const std::string& fontName) {
  if (!Engine::HasCurrent()) return nullptr;
  Resources& r = Resources::Get();
  // Text asks for its font every frame: once found, a font is served from memory.
  if (auto cached = std::static_pointer_cast<Font>(r.Cached(typeid(Font), fontName))) return cached;
  std::string error;
  if (r.FindAsset("fonts", fontName, {".ttf", ".otf"}))
    return std::static_pointer_cast<Font>(r.LoadAsset(typeid(Font), fontName, error));
  if (auto cached = std::static_pointer_cast<Font>(r.LoadAsset(typeid(Font), fontName, error))) return cached;
  // The name becomes part of a path below: one holding a slash or ".." is turned away so that it
  // cannot lead out of the system folder.
  if (fontName.empty() || fontName.find('/') != std::string::npos || fontName.find("..") != std::string::npos)
    return nullptr;
  std::filesystem::path sys = SystemFontFolder() / (fontName + ".ttf");
  if (!Files::Exists(sys)) return nullptr;
  auto f = std::make_shared<Font>(sys);
  f->name = fontName;
  r.Add(typeid(Font), f);
  return f;
}

std::shared_ptr<Font> Font::Default() {
  auto f = Find("DejaVuSans");
  if (!f) Log::Warning("Font: the default font DejaVuSans is missing");
  return f;
}

bool Font::ok() { return Open(); }

bool Font::Open() {
  if (face_) return true;
  if (tried_) return false;
  // Set before the attempt, so a missing or broken file is read once and not again for each glyph
  // or metric asked for.
  tried_ = true;
  if (!Library() || !Files::ReadBytes(file_, bytes_) || bytes_.empty()) return false;
  FT_Face face = nullptr;
  // FreeType does not copy this memory: bytes_ must stay unchanged for as long as the face is
  // open.
  if (FT_New_Memory_Face(Library(), bytes_.data(), static_cast<FT_Long>(bytes_.size()), 0, &face) != 0) return false;
  face_ = face;
  return true;
}

bool Font::SetSize(int pixelSize) {
  if (!Open()) return false;
  pixelSize = std::clamp(pixelSize, 1, 512);
  // The face holds one size at a time, and calls for different sizes may alternate; this skips the
  // change when the size is already right.
  if (currentSize_ == pixelSize) return true;
  if (FT_Set_Pixel_Sizes(static_cast<FT_Face>(face_), 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
  currentSize_ = pixelSize;
  return true;
}

const Font::Metrics& Font::MetricsFor(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  auto it = metrics_.find(pixelSize);
  if (it != metrics_.end()) return it->second;
  Metrics m;
  if (SetSize(pixelSize)) {
    const FT_Size_Metrics& sm = static_cast<FT_Face>(face_)->size->metrics;
    // FreeType gives these in 1/64 pixel, so 1280 means 20 pixels. Its descender is negative below
    // the baseline, hence the sign change.
    m.ascender = static_cast<float>(sm.ascender) / 64.0f;
    m.descender = static_cast<float>(-sm.descender) / 64.0f;
    m.lineHeight = static_cast<float>(sm.height) / 64.0f;
  } else {
    // Without a readable face the layout still gets plausible numbers: size 20 gives 16, 4 and 24.
    m.ascender = static_cast<float>(pixelSize) * 0.8f;
    m.descender = static_cast<float>(pixelSize) * 0.2f;
    m.lineHeight = static_cast<float>(pixelSize) * 1.2f;
  }
  return metrics_[pixelSize] = m;
}

float Font::Ascender(int px) { return MetricsFor(px).ascender; }
float Font::Descender(int px) { return MetricsFor(px).descender; }
float Font::LineHeight(int px) { return MetricsFor(px).lineHeight; }

float Font::Kerning(char32_t left, char32_t right, int pixelSize) {
  if (!SetSize(pixelSize)) return 0;
  FT_Face face = static_cast<FT_Face>(face_);
  if (!FT_HAS_KERNING(face)) return 0;
  FT_Vector k{};
  FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &k);
  return static_cast<float>(k.x) / 64.0f;
}

void Font::ClearAtlas(int size) {
  // White with zero alpha: filtering at a glyph's edge then blends only coverage, not colour.
  atlas_->Resize(size, size, Color(1, 1, 1, 0));
  glyphs_.clear();
  shelfX_ = shelfY_ = 1;
  shelfH_ = 0;
  ++generation_;
}

bool Font::Pack(int w, int h, int& x, int& y) {
  const int size = atlas_->width();
  if (w + 2 > size || h + 2 > size) return false;
  // Glyphs stand in rows with one free pixel between them, so filtering does not pick up a
  // neighbour. A glyph 10 wide placed at x 1 moves the next one to x 12. A full row starts a new
  // one above its tallest glyph.
  if (shelfX_ + w + 1 > size) {
    shelfY_ += shelfH_ + 1;
    shelfX_ = 1;
    shelfH_ = 0;
  }
  if (shelfY_ + h + 1 > size) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

const Glyph* Font::GetGlyph(char32_t codepoint, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  // The size fills the upper 32 bits and the code point the lower, so each pair has its own key.
  const std::uint64_t key = (static_cast<std::uint64_t>(pixelSize) << 32) | codepoint;
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  if (!SetSize(pixelSize)) return nullptr;
  FT_Face face = static_cast<FT_Face>(face_);
  if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER) != 0 && FT_Load_Char(face, 0xFFFD, FT_LOAD_RENDER) != 0)
    return nullptr;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  Glyph g;
  g.advance = static_cast<float>(slot->advance.x) / 64.0f;
  g.width = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  // A blank such as a space takes no room in the atlas but is still remembered for its advance.
  if (g.width > 0 && g.height > 0) {
    int x = 0, y = 0;
    if (!Pack(g.width, g.height, x, y)) {
      // Full (or the glyph is larger than the atlas): grow to twice the size, up to the
      // largest, and start over (every text lays out again). The glyph bitmap in the slot
      // stays valid: FreeType keeps it until the next load.
      bool packed = false;
      do {
        ClearAtlas(std::min(atlas_->width() * 2, kAtlasMax));
        packed = Pack(g.width, g.height, x, y);
      } while (!packed && atlas_->width() < kAtlasMax);
      if (!packed) return nullptr;
    }
    // Fetched after packing, since growing the atlas resizes its pixels.
    auto& px = atlas_->mutablePixels();
    const int size = atlas_->width();
    // Bitmap rows run from the top; the atlas' row 0 is the bottom.
    for (int r = 0; r < g.height; ++r)
      for (int c = 0; c < g.width; ++c) {
        const int ay = y + (g.height - 1 - r);
        // Four bytes a pixel, of which only the fourth, alpha, is written.
        px[(static_cast<size_t>(ay) * static_cast<size_t>(size) + static_cast<size_t>(x + c)) * 4 + 3] =
            bm.buffer[r * bm.pitch + c];
      }
    atlas_->MarkChanged();
    const float s = static_cast<float>(size);
    g.uvMin = {static_cast<float>(x) / s, static_cast<float>(y) / s};
    g.uvMax = {static_cast<float>(x + g.width) / s, static_cast<float>(y + g.height) / s};
  }
  // The pointer holds until the next ClearAtlas, which a later GetGlyph may trigger.
  return &(glyphs_[key] = g);
}
