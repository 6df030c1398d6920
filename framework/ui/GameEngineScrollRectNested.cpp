/*
 * Chooses once per drag, at its beginning, whether this scroll rect or its ancestors receive it.
 * `routeToParent` holds that choice, so the moves and the end go to the same receiver as the
 * beginning.
 */
#include "framework/ui/GameEngineScrollRectNested.h"

#include "platform/ui/ExecuteEvents.h"

#include <cmath>

REGISTER_COMPONENT(GameEngineScrollRectNested) {
  t.Base<ScrollRect>();
  t.Field("routeToParent", &GameEngineScrollRectNested::routeToParent);
}

void GameEngineScrollRectNested::OnInitializePotentialDrag(PointerEventData& e) {
  // The direction is not known yet, so both the ancestors and this scroll rect prepare for the
  // drag.
  ExecuteEvents::ExecuteAncestors<IInitializePotentialDragHandler>(
      widget(), [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
  ScrollRect::OnInitializePotentialDrag(e);
}

void GameEngineScrollRectNested::OnBeginDrag(PointerEventData& e) {
  const Vector2 moved = e.position - e.pressPosition;
  const float dx = std::fabs(moved.x), dy = std::fabs(moved.y);
  // With only `horizontal` on, a move of (3, 12) goes to the ancestors. An exact diagonal stays
  // here, as both comparisons are strict.
  routeToParent = (!horizontal && dx > dy) || (!vertical && dy > dx);
  if (routeToParent)
    ExecuteEvents::ExecuteAncestors<IBeginDragHandler>(widget(), [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
  else
    ScrollRect::OnBeginDrag(e);
}

void GameEngineScrollRectNested::OnDrag(PointerEventData& e) {
  if (routeToParent)
    ExecuteEvents::ExecuteAncestors<IDragHandler>(widget(), [&](IDragHandler& h) { h.OnDrag(e); });
  else
    ScrollRect::OnDrag(e);
}

void GameEngineScrollRectNested::OnEndDrag(PointerEventData& e) {
  if (routeToParent)
    ExecuteEvents::ExecuteAncestors<IEndDragHandler>(widget(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
  else
    ScrollRect::OnEndDrag(e);
  routeToParent = false;
}
