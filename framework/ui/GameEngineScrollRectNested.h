#pragma once
// A scroll rect inside another that passes drags across its own direction on: a list that
// scrolls only horizontally hands a mainly vertical drag to the scroll rects above it (and
// the other way round), so the enclosing list scrolls instead.

#include "platform/ui/ScrollRect.h"

class GameEngineScrollRectNested : public ScrollRect {
 public:
  /// The running drag goes to the ancestors instead of this scroll rect.
  bool routeToParent = false;

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
};
