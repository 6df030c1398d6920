#pragma once
// Hands the drags that reach its object on to other components (`targets`), once the pointer
// has moved far enough from where it went down: `threshold` in a straight line,
// `thresholdHorizonal` across, `thresholdVertical` up or down (pixels; 0 leaves that test
// out). A drag that never gets so far reaches no target.

#include "platform/ui/EventInterfaces.h"
#include "platform/ui/UIBehaviour.h"

#include <vector>

class GameEngineOnDragPropagator : public UIBehaviour,
                                   public IBeginDragHandler,
                                   public IDragHandler,
                                   public IEndDragHandler {
 public:
  /// Components that handle the drag notifications (a scroll rect, a snap scroll view).
  std::vector<Ref<Component>> targets;
  float threshold = 0;
  float thresholdHorizonal = 0;
  float thresholdVertical = 0;
  /// The targets heard the beginning of the running drag.
  bool beginCalled = false;

  /// True unless one of the thresholds in use is not yet passed.
  bool ThresholdReached(const PointerEventData& e) const;

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

 private:
  void BeginTargets(PointerEventData& e);
  template <typename H>
  H* Handler(Component* target) const;
};
