/*
 * Marks the bar's mesh for a rebuild only when its place or visibility changes, so the field can
 * call Show repeatedly while blinking.
 */
#include "platform/ui/InputFieldCaret.h"

REGISTER_COMPONENT(InputFieldCaret) { t.Base<Graphic>(); }

void InputFieldCaret::Show(const Rect& bar, bool visible) {
  if (bar == bar_ && visible == visible_) return;
  bar_ = bar;
  visible_ = visible;
  SetVerticesDirty();
}

void InputFieldCaret::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  if (!visible_ || bar_.width <= 0 || bar_.height <= 0) return;
  vh.AddRect({bar_.x, bar_.y}, {bar_.xMax(), bar_.yMax()}, {0, 0, 1, 1}, color);
}
