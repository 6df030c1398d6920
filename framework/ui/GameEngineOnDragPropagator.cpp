/*
 * Filters a drag through distance tests before handing it to a list of components. Each drag event
 * is measured afresh from the press position, so the targets' begin call may come from a later
 * move event. `beginCalled` ties the three handlers together: it gives the targets one begin per
 * drag, and an end only after a begin.
 */
#include "framework/ui/GameEngineOnDragPropagator.h"

#include "platform/core/Log.h"
#include "platform/core/Widget.h"

#include <cmath>

REGISTER_COMPONENT(GameEngineOnDragPropagator) {
  t.Base<UIBehaviour>();
  t.Field("targets", &GameEngineOnDragPropagator::targets);
  t.Field("threshold", &GameEngineOnDragPropagator::threshold);
  t.Field("thresholdHorizonal", &GameEngineOnDragPropagator::thresholdHorizonal);
  t.Field("thresholdVertical", &GameEngineOnDragPropagator::thresholdVertical);
  t.Field("beginCalled", &GameEngineOnDragPropagator::beginCalled);
}

// All tests in use must pass together. With only `threshold` = 10, a move of (6, 8) has length 10
// and passes; (6, 7) does not.
bool GameEngineOnDragPropagator::ThresholdReached(const PointerEventData& e) const {
  const Vector2 moved = e.position - e.pressPosition;
  if (thresholdHorizonal > 0 && std::fabs(moved.x) < thresholdHorizonal) return false;
  if (thresholdVertical > 0 && std::fabs(moved.y) < thresholdVertical) return false;
  if (threshold > 0 && glm::length(moved) < threshold) return false;
  return true;
}

template <typename H>
H* GameEngineOnDragPropagator::Handler(Component* target) const {
  if (!target) return nullptr;
  H* h = dynamic_cast<H*>(target);
  if (!h)
    Log::Warning("GameEngineOnDragPropagator: target {} of {} does not handle the drag", target->TypeName(),
                 widget()->Path());
  return h;
}

void GameEngineOnDragPropagator::BeginTargets(PointerEventData& e) {
  beginCalled = true;
  for (const Ref<Component>& t : targets)
    if (auto* h = Handler<IBeginDragHandler>(t.Get())) h->OnBeginDrag(e);
}

void GameEngineOnDragPropagator::OnBeginDrag(PointerEventData& e) {
  if (ThresholdReached(e)) BeginTargets(e);
}

void GameEngineOnDragPropagator::OnDrag(PointerEventData& e) {
  // Moving back inside the threshold pauses the forwarding without ending the drag for the
  // targets.
  if (!ThresholdReached(e)) return;
  if (!beginCalled) BeginTargets(e);
  for (const Ref<Component>& t : targets)
    if (auto* h = Handler<IDragHandler>(t.Get())) h->OnDrag(e);
}

void GameEngineOnDragPropagator::OnEndDrag(PointerEventData& e) {
  if (beginCalled)
    for (const Ref<Component>& t : targets)
      if (auto* h = Handler<IEndDragHandler>(t.Get())) h->OnEndDrag(e);
  // Cleared even when nothing was forwarded, so the next drag starts afresh.
  beginCalled = false;
}
