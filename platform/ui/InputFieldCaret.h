#pragma once
// The caret of an input field: a thin bar drawn over the field's text, on the text's own
// object. The input field adds it when it is first typed into and moves it; it takes no
// touches.

#include "platform/ui/Graphic.h"

class InputFieldCaret : public Graphic {
 public:
  InputFieldCaret() { raycastTarget = false; }
  /// Where the bar is, in the text rectangle's space; hidden when `visible` is off.
  void Show(const Rect& bar, bool visible);
  bool shown() const { return visible_; }
  const Rect& bar() const { return bar_; }

  void OnPopulateMesh(VertexHelper& vh) override;
  bool Raycast(const Vector2&) const override { return false; }

 private:
  Rect bar_;
  bool visible_ = false;
};
