#pragma once
// Base of everything the UI draws (images, texts, custom shapes). A graphic fills its
// triangles in OnPopulateMesh when something it shows has changed and hands the toolkit its
// texture; the toolkit keeps the triangles until the next change.
//
// Colours: `color` is the graphic's own colour (game code and scene data set it). Buttons and
// other controls tint it through CrossFadeColor, which changes a separate tint multiplied over
// it at drawing time and never writes `color`. Canvas groups above multiply the alpha.
// A graphic with `raycastTarget` receives touches inside its rectangle.

#include "platform/core/Math.h"
#include "platform/render/Texture.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/VertexHelper.h"

#include <cstdint>

class Canvas;

class Graphic : public UIBehaviour {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  /// The texture the triangles sample (null: white).
  virtual const Texture* mainTexture() const { return nullptr; }
  /// Fills `vh` with the graphic's triangles in its own space. The base draws its rectangle.
  virtual void OnPopulateMesh(VertexHelper& vh);
  /// True when the screen point hits this graphic (inside its rectangle by default).
  virtual bool Raycast(const Vector2& screenPoint) const;

  /// Rebuild the triangles before the next frame is drawn.
  void SetVerticesDirty() { ++geometryVersion_; }
  /// What the graphic needs for layout (its preferred size) changed: mark its layout.
  void SetLayoutDirty();
  void SetAllDirty() {
    SetVerticesDirty();
    SetLayoutDirty();
  }

  /// Fades the tint to `target` over `duration` seconds (unscaled time when `ignoreTimeScale`).
  void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale = true, bool useAlpha = true);
  /// Fades only the tint's alpha.
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale = true);
  /// The tint in force (white unless a control tints the graphic).
  const Color& tint() const { return tint_; }
  /// `color` times the tint.
  Color drawColor() const { return color * tint_; }

  Canvas* canvas() const;
  /// Advances a running cross-fade (the UI system calls it every frame).
  void UpdateTint(float dt, float unscaledDt);

  /// The triangles, rebuilt when they are out of date; `built` reports a rebuild. Without
  /// `detect` the fields are not compared first (the UI system did so this frame).
  const VertexHelper& Mesh(bool* built = nullptr, bool detect = true);
  /// Changes whenever the triangles change.
  std::uint64_t meshVersion() const { return meshVersion_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override { SetVerticesDirty(); }
  void OnTransformParentChanged() override;
  void DetectChanges() override;

 protected:
  /// Called every frame before Mesh(); derived graphics mark themselves dirty when what they
  /// show has changed (SetVerticesDirty, and SetLayoutDirty when their layout sizes change).
  virtual void CheckChanges() {}

 private:
  VertexHelper mesh_;
  std::uint64_t geometryVersion_ = 1, builtVersion_ = 0, meshVersion_ = 0;
  Color builtColor_;
  Color tint_ = Color::White();
  Color fadeFrom_ = Color::White(), fadeTo_ = Color::White();
  float fadeTime_ = 0, fadeDuration_ = 0;
  bool fadeUnscaled_ = true, fadeAlpha_ = true;
  mutable Ref<Canvas> canvas_;
};
