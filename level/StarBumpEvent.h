#pragma once
// Target of the running star's bump animation event, at the moment the picture changes.

#include "platform/core/Component.h"

class Game;

class StarBumpEvent : public Component {
 public:
  Ref<Game> game;
  void ChangeImage();
  void Awake() override;
};
