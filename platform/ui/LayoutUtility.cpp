/*
 * Answers size queries by scanning the components of one object and merging what its enabled
 * layout elements report. The public queries differ in the getter they pass and share one merging
 * routine; nothing is cached, and no layout pass is started.
 */
#include "platform/ui/LayoutUtility.h"

#include "platform/core/Widget.h"
#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIBehaviour.h"

#include <algorithm>
#include <climits>

// One scan settles the contest whatever the component order. Reports of 50 at priority 0, then -1,
// 30 and 40 at priority 1 give 50, 50, 30 and finally 40. A null rect gives 0, not the fallback.
float LayoutUtility::GetLayoutProperty(const RectTransform* rect, float (*property)(const ILayoutElement&),
                                       float fallback) {
  if (!rect) return 0;
  float value = fallback;
  int maxPriority = INT_MIN;
  for (const auto& c : rect->widget()->components()) {
    const UIBehaviour* ub = UIBehaviour::From(c.get());
    if (!ub || ub->IsDestroyed() || !ub->isActiveAndEnabled()) continue;
    const ILayoutElement* e = ub->layoutElement();
    if (!e) continue;
    const int priority = e->GetLayoutPriority();
    if (priority < maxPriority) continue;
    const float v = property(*e);
    // Skipped before maxPriority is raised, so an unset value at a high priority does not hide a
    // set one below it.
    if (v < 0) continue;
    if (priority > maxPriority) {
      value = v;
      maxPriority = priority;
    } else if (v > value) {
      value = v;
    }
  }
  return value;
}

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
  return axis == 0 ? GetLayoutProperty(
                         rect, [](const ILayoutElement& e) { return e.GetMinWidth(); }, 0)
                   : GetLayoutProperty(
                         rect, [](const ILayoutElement& e) { return e.GetMinHeight(); }, 0);
}

// Minimum and preferred are resolved separately and may come from different components. A minimum
// of 80 with a preferred size of 50 gives 80.
float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
  if (axis == 0)
    return std::max(GetLayoutProperty(
                        rect, [](const ILayoutElement& e) { return e.GetMinWidth(); }, 0),
                    GetLayoutProperty(
                        rect, [](const ILayoutElement& e) { return e.GetPreferredWidth(); }, 0));
  return std::max(GetLayoutProperty(
                      rect, [](const ILayoutElement& e) { return e.GetMinHeight(); }, 0),
                  GetLayoutProperty(
                      rect, [](const ILayoutElement& e) { return e.GetPreferredHeight(); }, 0));
}

// Unset means 0, and the result is not compared with the minimum or preferred size.
float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
  return axis == 0 ? GetLayoutProperty(
                         rect, [](const ILayoutElement& e) { return e.GetFlexibleWidth(); }, 0)
                   : GetLayoutProperty(
                         rect, [](const ILayoutElement& e) { return e.GetFlexibleHeight(); }, 0);
}
