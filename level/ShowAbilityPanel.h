#pragma once
// Fades the ability panel in once this object is active (for levels that start with the
// panel hidden).

#include "platform/core/Component.h"

class CanvasGroup;
class Global;

class ShowAbilityPanel : public Component {
 public:
  Ref<Global> global;
  Ref<CanvasGroup> abilityPanelGroup;
  Ref<Widget> objectToActivate;

  void Start() override;
  void Update() override;
};
