/*
 * Marks the layout for a rebuild when the component is switched on or off, or when one of its
 * values differs from the last snapshot. The fields are public and written directly, so
 * DetectChanges compares them with last_ instead of relying on setters.
 */
#include "platform/ui/LayoutElement.h"

#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"

REGISTER_COMPONENT(LayoutElement) {
  t.Base<UIBehaviour>();
  t.Field("ignoreLayout", &LayoutElement::ignoreLayout);
  t.Field("minWidth", &LayoutElement::minWidth);
  t.Field("minHeight", &LayoutElement::minHeight);
  t.Field("preferredWidth", &LayoutElement::preferredWidth);
  t.Field("preferredHeight", &LayoutElement::preferredHeight);
  t.Field("flexibleWidth", &LayoutElement::flexibleWidth);
  t.Field("flexibleHeight", &LayoutElement::flexibleHeight);
  t.Field("layoutPriority", &LayoutElement::layoutPriority);
}

LayoutElement::Values LayoutElement::Current() const {
  return {ignoreLayout,
          {minWidth, minHeight, preferredWidth, preferredHeight, flexibleWidth, flexibleHeight},
          layoutPriority};
}

void LayoutElement::SetDirty() {
  if (RectTransform* rt = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void LayoutElement::OnEnable() {
  // Taken here so that the next DetectChanges does not mark the layout again for the same values.
  last_ = Current();
  SetDirty();
}

void LayoutElement::OnDisable() { SetDirty(); }

void LayoutElement::DetectChanges() {
  Values v = Current();
  if (v == last_) return;
  last_ = v;
  SetDirty();
}
