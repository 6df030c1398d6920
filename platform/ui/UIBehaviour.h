#pragma once
// Base of the UI components: hooks the UI system calls when something around a component
// changes, so derived components (graphics, selectables, layout groups) can react.

#include "platform/core/Component.h"

class RectTransform;

class UIBehaviour : public Component {
 public:
  /// Active object and enabled component.
  bool IsActive() const { return isActiveAndEnabled(); }
  /// The size of the object's rectangle changed (after the layout pass).
  virtual void OnRectTransformDimensionsChange() {}
  /// An ancestor's canvas group changed what it allows (alpha, interactable, blocks touches).
  virtual void OnCanvasGroupChanged() {}
  /// The object's RectTransform (null when it has none).
  RectTransform* rectTransform() const;

 private:
  mutable Ref<RectTransform> rect_;
};
