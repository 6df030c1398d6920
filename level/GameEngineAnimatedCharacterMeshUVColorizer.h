#pragma once
// Recolours the parts of an animated character's figure (skin, shirt, trousers, ...). The
// figure's texture is a colour atlas: part p owns the column from p × partsSizeNormalized
// to (p + 1) × partsSizeNormalized, colour row 0 is the top row (v from
// 1 − colorsSizeNormalized to 1) and row k lies k rows lower. The model's texture
// coordinates as loaded all lie in row 0.
//
// Two ways to change a colour:
// - Colorize moves the coordinates of one part on a per-figure copy of the mesh, by
//   1 − k × colorsSizeNormalized in v. With a texture that repeats in v this shows row k
//   (row 0 maps onto itself one unit higher), so the atlas must wrap, not clamp.
// - ModifyColor paints a part's cell of one colour row in the atlas itself; ApplyTexture
//   hands the painted pixels over to be uploaded.
//
// The atlas ModifyColor paints is `texture`, a plain pixel buffer: the renderer's material
// texture takes its place once the renderer exists (it then uploads the pixels whenever
// ApplyTexture has raised `appliedVersion`). Nothing here draws.

#include "platform/animation/SkinnedMeshRenderer.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameEngineAnimatedCharacterMeshUVColorizer : public Component {
 public:
  /// The pixels of an atlas texture: 8-bit RGBA, rows from the bottom (y = 0 is the row at
  /// v = 0, as texture coordinates and uploads count), so the top row of a picture file is
  /// y = height − 1.
  struct Pixels {
    Pixels() = default;
    Pixels(int w, int h, const Color& fill);
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  ///< width × height × 4 bytes, row y at y × width × 4
    /// Increases with every change of the pixels.
    std::uint64_t version = 0;
    /// The version ApplyTexture last handed over for upload.
    std::uint64_t appliedVersion = 0;

    /// The colour of pixel (x, y); clear outside the texture.
    Color GetPixel(int x, int y) const;
    /// Sets pixel (x, y) (channels rounded to 8 bits); nothing outside the texture.
    void SetPixel(int x, int y, const Color& c);
  };

  /// The figure whose mesh is recoloured.
  Ref<SkinnedMeshRenderer> meshRenderer;
  /// Part names; the index of a name is its column in the atlas.
  std::vector<std::string> parts;
  /// Width of one part's column, in texture coordinates (0..1).
  float partsSizeNormalized = 0.2f;
  /// Number of colour rows.
  std::int32_t colorsCount = 4;
  /// Height of one colour row, in texture coordinates (0..1).
  float colorsSizeNormalized = 0.2f;

  /// The per-figure copy whose coordinates Colorize changes (none until the first call).
  std::shared_ptr<Mesh> newMesh;
  /// The shared mesh as it came.
  std::shared_ptr<Mesh> originalMesh;
  /// The texture coordinates of `originalMesh` (empty until read).
  std::vector<Vector2> originalUvs;

  /// The atlas ModifyColor paints (see the note atop the class); none: nothing to paint.
  std::shared_ptr<Pixels> texture;

  /// Takes the renderer's shared mesh as the original (once), and gives the renderer a
  /// fresh copy of it: every colour choice made so far is undone.
  void CreateResetMesh();
  /// Shows part `part` in colour row `colorIndex`; nothing when either is out of range.
  void Colorize(int part, int colorIndex);
  /// The index of the first part with this name, or −1.
  int GetPartIndex(const std::string& part) const;
  /// Paints the cell of part `part` in colour row `colorIndex` of `texture` in `color`
  /// and, if `applyTexture`, hands the texture over for upload.
  void ModifyColor(int part, int colorIndex, const Color& color, bool applyTexture);
  /// Hands `texture` over for upload (raises its appliedVersion to its version).
  void ApplyTexture();

 private:
  bool InRange(int part, int colorIndex) const;
};
