/*
 * Gives custom UI graphics their measurements: corners around the pivot, the reference-to-screen
 * ratio and the sprite's texture. The canvas scaler is looked up in Awake and again in OnEnable,
 * so a value loaded from scene data is replaced. A mesh rebuild empties the mesh and refreshes the
 * corners.
 */
#include "framework/ui/GameEngineUIShape.h"

#include "platform/core/Widget.h"
#include "platform/render/Screen.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"

REGISTER_COMPONENT(GameEngineUIShape) {
  t.Base<Graphic>();
  t.Field("Sprite", &GameEngineUIShape::Sprite);
  t.Field("BottomLeft", &GameEngineUIShape::BottomLeft);
  t.Field("UpRight", &GameEngineUIShape::UpRight);
  t.Field("canvasScaler", &GameEngineUIShape::canvasScaler);
}

void GameEngineUIShape::FindCanvasScaler() { canvasScaler = widget()->GetComponentInParent<CanvasScaler>(); }

void GameEngineUIShape::Awake() { FindCanvasScaler(); }

void GameEngineUIShape::OnEnable() {
  Graphic::OnEnable();
  FindCanvasScaler();
}

Vector2 GameEngineUIShape::ScreenScale() const {
  const CanvasScaler* scaler = canvasScaler.Get();
  const int w = Screen::width(), h = Screen::height();
  // Also keeps the division below away from a zero screen size. A 1920 x 1080 reference on a 960 x
  // 540 screen gives (2, 2).
  if (!scaler || w <= 0 || h <= 0) return {1, 1};
  return {scaler->referenceResolution.x / static_cast<float>(w), scaler->referenceResolution.y / static_cast<float>(h)};
}

void GameEngineUIShape::InitCorners() {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  const Vector2 size = rt->size();
  // Size 200 x 100 with pivot (0.5, 0.5) gives corners (-100, -50) and (100, 50).
  BottomLeft = {(0 - rt->pivot.x) * size.x, (0 - rt->pivot.y) * size.y};
  UpRight = {(1 - rt->pivot.x) * size.x, (1 - rt->pivot.y) * size.y};
}

void GameEngineUIShape::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  InitCorners();
}

const Texture* GameEngineUIShape::mainTexture() const { return Sprite ? Sprite->texture.get() : nullptr; }
