/*
 * Combines the enabled canvas groups on a widget and its ancestors into one alpha or one yes/no
 * answer. The three queries share a single upward walk and differ only in what they accumulate.
 * Nothing is cached, so a changed field counts at the next call.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/Widget.h"

REGISTER_COMPONENT(CanvasGroup) {
  t.Base<UIBehaviour>();
  t.Field("alpha", &CanvasGroup::alpha);
  t.Field("interactable", &CanvasGroup::interactable);
  t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

namespace {
/// Walks the groups from `w` up; `visit` returns false to stop.
template <typename F>
void ForGroups(const Widget* w, F&& visit) {
  for (const Transform* t = w ? &w->transform() : nullptr; t; t = t->parent()) {
    for (const auto& c : t->widget()->components()) {
      auto* g = dynamic_cast<CanvasGroup*>(c.get());
      if (!g || !g->enabled() || c->IsDestroyed()) continue;
      // The group that sets ignoreParentGroups is itself still counted, since it is visited before
      // the walk stops.
      if (!visit(*g) || g->ignoreParentGroups) return;
    }
  }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const Widget* w) {
  float a = 1;
  ForGroups(w, [&](const CanvasGroup& g) {
    // Two groups of 0.5 give 0.25; with no group the result stays 1.
    a *= g.alpha;
    return true;
  });
  return a;
}

bool CanvasGroup::AllowsInteraction(const Widget* w) {
  bool ok = true;
  ForGroups(w, [&](const CanvasGroup& g) {
    ok = ok && g.interactable;
    return ok;
  });
  return ok;
}

bool CanvasGroup::AllowsRaycasts(const Widget* w) {
  bool ok = true;
  ForGroups(w, [&](const CanvasGroup& g) {
    ok = ok && g.blocksRaycasts;
    return ok;
  });
  return ok;
}
