#pragma once
// Fades a canvas group out by itself: its animator is switched off, the alpha drops by the
// frame time every frame, and below 0.05 the group's object is switched off. Used for an
// overlay that should go once the scene is up.

#include "platform/core/Component.h"

class CanvasGroup;

class HideCanvas : public Component {
 public:
  /// The group that fades; set per object.
  Ref<CanvasGroup> canvasGroup;

  void Start() override;
  void Update() override;
};
