#pragma once
// Base of the framework's custom UI graphics: a graphic that builds its own triangles (in
// derived classes), drawing `Sprite`'s texture (white without one). Knows its rectangle's
// corners relative to its pivot and the canvas scaler above it.

#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

#include <memory>

class CanvasScaler;

class GameEngineUIShape : public Graphic {
 public:
  /// Its texture is drawn (the sprite type is named from the global scope: the field has its name).
  std::shared_ptr<::Sprite> Sprite;
  /// The rectangle's corners relative to the pivot (canvas units), set by InitCorners.
  Vector2 BottomLeft{0};
  Vector2 UpRight{0};
  /// The canvas scaler among the parents, looked up when made or enabled.
  Ref<CanvasScaler> canvasScaler;

  /// Reference resolution over screen size per axis; (1, 1) without a canvas scaler.
  Vector2 ScreenScale() const;
  /// Sets BottomLeft and UpRight from the rectangle and its pivot.
  void InitCorners();

  /// The base shape draws nothing.
  void OnPopulateMesh(VertexHelper& vh) override;
  const Texture* mainTexture() const override;
  void Awake() override;
  void OnEnable() override;

 protected:
  void FindCanvasScaler();
};
