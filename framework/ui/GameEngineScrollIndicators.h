#pragma once
// Page indicator dots: one child of `content` per page, the current page's dot in
// `colorSelected`, the others in `colorNotSelected`. Dots are copied from the first child as
// pages are added; with a single page (or none) every dot is hidden.

#include "platform/core/Math.h"
#include "platform/ui/UIBehaviour.h"

class GameEngineScrollIndicators : public UIBehaviour {
 public:
  /// Holds the dots (its own rect transform when not set).
  Ref<RectTransform> content;
  /// Pages shown while designing the menu; not read when the game runs.
  int simulatePages = 4;
  Color colorSelected = Color::White();
  Color colorNotSelected = Color::White();

  /// Shows `count` dots with dot `page` selected (copying the first dot as needed).
  void SetPage(int page, int count);

  void Awake() override;
};
