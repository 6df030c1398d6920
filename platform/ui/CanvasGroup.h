#pragma once
// Fades and switches a whole UI subtree: the alpha multiplies every graphic below it, and
// `interactable` / `blocksRaycasts` switch off the controls and touches below it. Groups nest:
// the values of all groups above an element combine (alphas multiply, the switches must all be
// on) up to a group with `ignoreParentGroups`.

#include "platform/ui/UIBehaviour.h"

class Widget;

class CanvasGroup : public UIBehaviour {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  /// What the groups at and above `w` allow.
  static float EffectiveAlpha(const Widget* w);
  static bool AllowsInteraction(const Widget* w);
  static bool AllowsRaycasts(const Widget* w);
};
