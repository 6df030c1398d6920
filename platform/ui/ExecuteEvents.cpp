/*
 * Climbs the parent links from `w` itself; a null `w` gives false.
 */
#include "platform/ui/ExecuteEvents.h"

bool ExecuteEvents::IsAncestorOrSelf(const Widget* a, const Widget* w) {
  for (const Transform* t = w ? &w->transform() : nullptr; t; t = t->parent())
    if (t->widget() == a) return true;
  return false;
}
