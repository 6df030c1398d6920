/*
 * Builds a mesh of textured quads for a string, one quad per glyph, and does so lazily. Both
 * mesh() and GetGeometry() call Rebuild(), which compares the public fields with the copies kept
 * from the last build and returns early when they match. Callers can therefore change fields
 * freely, and the next request for geometry picks the changes up. The font's atlas generation is
 * part of that comparison, because the quads hold texture coordinates into the atlas.
 */
#include "platform/render/TextMesh.h"

#include <algorithm>

REGISTER_COMPONENT(TextMesh) {
  t.Base<Renderer>();
  t.Field("text", &TextMesh::text);
  t.Field("font", &TextMesh::font);
  t.Field("fontSize", &TextMesh::fontSize);
  t.Field("characterSize", &TextMesh::characterSize);
  t.Field("lineSpacing", &TextMesh::lineSpacing);
  t.Field("anchor", &TextMesh::anchor);
  t.Field("alignment", &TextMesh::alignment);
  t.Field("color", &TextMesh::color);
  t.Operation("SetText", &TextMesh::SetText);
}

void TextMesh::Awake() {
  castShadows = false;
  receiveShadows = false;
  mesh_.name = "TextMesh";
  mesh_.subMeshes.resize(1);
}

const Mesh& TextMesh::mesh() {
  Rebuild();
  return mesh_;
}

void TextMesh::Rebuild() {
  if (!font) font = Font::Default();
  Font* f = font.get();
  // Read before the layout below, which may itself change the generation; the two values are
  // compared at the end.
  const std::uint64_t gen = f ? f->atlasGeneration() : 0;
  // The test for material_ forces the first build even when all fields still equal the initial
  // built values.
  if (text == builtText_ && f == builtFont_ && gen == builtGeneration_ && fontSize == builtSize_ &&
      characterSize == builtChar_ && lineSpacing == builtSpacing_ && anchor == builtAnchor_ &&
      alignment == builtAlign_ && color == builtColor_ && material_)
    return;
  builtText_ = text;
  builtFont_ = f;
  builtSize_ = fontSize;
  builtChar_ = characterSize;
  builtSpacing_ = lineSpacing;
  builtAnchor_ = anchor;
  builtAlign_ = alignment;
  builtColor_ = color;
  mesh_.vertices.clear();
  mesh_.colors.clear();
  mesh_.uv.clear();
  mesh_.normals.clear();
  // Drops the old indices but keeps one submesh, which the glyph loop writes to.
  mesh_.subMeshes.assign(1, {});
  if (!material_) {
    material_ = std::make_shared<Material>();
    material_->name = "TextMesh";
    material_->shader = ShaderKind::Unlit;
    material_->transparent = true;
    material_->vertexColors = true;
    material_->doubleSided = true;
  }
  if (!f) {
    // Without a font the generation compared above is 0 too, so later calls return early instead
    // of clearing again.
    builtGeneration_ = 0;
    mesh_.MarkChanged();
    return;
  }
  material_->mainTexture = f->atlas();
  // Only fills an empty list, so a material assigned from outside stays in use.
  if (sharedMaterials.empty()) sharedMaterials.push_back(material_);

  // Lay the lines out unbounded, then place the block by the anchor around the origin.
  TextSettings s;
  s.font = f;
  s.pixelSize = std::max(1, fontSize);
  const float lineH = f->LineHeight(s.pixelSize);
  // Makes one line characterSize units high whatever the raster size: with a line height of 60
  // pixels and characterSize 1, a pixel is 1/60 unit. The lower bound of 1 prevents a division by
  // zero.
  s.unitsPerPixel = characterSize / std::max(1.0f, lineH);
  s.lineSpacing = lineSpacing;
  s.wrap = false;
  const Vector2 extent = TextLayout::Measure(text, s);
  // With the box as wide as the longest line, the alignment only shifts the shorter lines.
  s.box = extent;
  s.anchor = static_cast<TextAnchor>(static_cast<int>(alignment));  // upper row, chosen column
  TextLayoutResult r;
  TextLayout::Layout(text, s, r);
  const int a = static_cast<int>(anchor);
  // The anchor value splits into a column (a % 3) and a row (a / 3, from the top). UpperLeft (0)
  // gives (0, -height), so the block hangs below the origin; MiddleCenter (4) gives minus half of
  // both sizes.
  const Vector2 origin(-extent.x * 0.5f * static_cast<float>(a % 3), -extent.y * 0.5f * static_cast<float>(2 - a / 3));
  auto& tri = mesh_.subMeshes[0];
  for (const GlyphQuad& q : r.quads) {
    const auto b = static_cast<std::uint32_t>(mesh_.vertices.size());
    Vector2 lo = q.min + origin, hi = q.max + origin;
    mesh_.vertices.insert(mesh_.vertices.end(), {Vector3(lo.x, lo.y, 0), Vector3(hi.x, lo.y, 0), Vector3(hi.x, hi.y, 0),
                                                 Vector3(lo.x, hi.y, 0)});
    mesh_.uv.insert(mesh_.uv.end(), {q.uvMin, Vector2(q.uvMax.x, q.uvMin.y), q.uvMax, Vector2(q.uvMin.x, q.uvMax.y)});
    mesh_.colors.insert(mesh_.colors.end(), 4, color);
    mesh_.normals.insert(mesh_.normals.end(), 4, Vector3(0, 0, -1));
    // This winding makes the triangles face -z, in agreement with the normals. The second glyph
    // has b = 4 and adds 4, 6, 5 and 4, 7, 6.
    tri.insert(tri.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
  }
  // Glyphs rendered now may have started the atlas over: then lay out again next time.
  builtGeneration_ = f->atlasGeneration() == gen ? gen : 0;
  mesh_.MarkChanged();
}

bool TextMesh::GetGeometry(RenderGeometry& out) {
  Rebuild();
  if (mesh_.vertices.empty()) return false;
  out.mesh = &mesh_;
  return true;
}
