#pragma once
// A tutorial hint: until the player selects `button`, all other buttons are blocked; then it
// releases a paused spawner and switches an object on.

#include "platform/core/Component.h"

class AbilityButton;
class Global;
class Spawner;

class HintAbilityButton : public Component {
 public:
  Ref<AbilityButton> button;
  Ref<Global> global;
  Ref<Widget> objectToActivate;
  Ref<Spawner> spawnerToUnPause;

  void Start() override;
  void Update() override;
};
