#pragma once
// Puts its object at a fixed place among its siblings when it is made: place `index` from
// the first, or with `fromEnd` from the last (0 the last).

#include "platform/core/Component.h"

class GameEngineSetSiblingIndex : public Component {
 public:
  int index = 0;
  bool fromEnd = false;

  void Awake() override;
};
