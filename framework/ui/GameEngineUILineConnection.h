#pragma once
// A line between two UI elements (`from` and `to`), `Width` wide in the graphic's colour,
// redrawn every frame so it follows them (the connector lines between level buttons). Where
// both ends carry an image, the line stops at the images' edges (half the smaller side of
// each). Nothing is drawn while either end is missing or switched off.
//
// The ends are taken in the line's own space from their world positions, so the line may sit
// anywhere in the canvas (inside scrolling content too).

#include "framework/ui/GameEngineUIShape.h"

#include <vector>

class GameEngineUILineConnection : public GameEngineUIShape {
 public:
  Ref<RectTransform> from;
  Ref<RectTransform> to;
  /// Canvas units.
  float Width = 3;
  /// The two ends as last drawn, in the line's own space.
  std::vector<Vector2> positions;

  /// Rebuild the line before the next frame is drawn (after a change of colour).
  void Redraw() { SetVerticesDirty(); }

  void OnEnable() override;
  void Update() override;
  void OnPopulateMesh(VertexHelper& vh) override;

 protected:
  /// Whether the `to` end counts as switched on.
  virtual bool ToIsActive(const RectTransform& end) const;
};
