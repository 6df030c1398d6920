/*
 * Keeps one entry per rect transform with the bits a component drives and mirrors them in the
 * rect's drivenProperties; Clear undoes both.
 */
#include "platform/ui/DrivenRectTransformTracker.h"

#include "platform/ui/RectTransform.h"

void DrivenRectTransformTracker::Add(const Component*, RectTransform* rect, int properties) {
  if (!rect) return;
  for (auto& [r, p] : entries_)
    if (r.Get() == rect) {
      // Bits of a repeated rect merge: DrivenSizeDeltaX (128) and then DrivenSizeDeltaY (256) give
      // 384.
      p |= properties;
      rect->drivenProperties |= properties;
      return;
    }
  entries_.emplace_back(rect, properties);
  rect->drivenProperties |= properties;
}

void DrivenRectTransformTracker::Clear() {
  for (auto& [r, p] : entries_)
    if (RectTransform* rt = r.Get()) rt->drivenProperties &= ~p;
  entries_.clear();
}

int DrivenRectTransformTracker::PropertiesOf(const RectTransform* rect) const {
  for (const auto& [r, p] : entries_)
    if (r.Get() == rect) return p;
  return 0;
}
