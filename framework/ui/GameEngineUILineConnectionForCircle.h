#pragma once
// A line connection whose `to` end counts as switched on by its own active flag alone, so
// it still draws while a parent of that end is off (ends on a circle that is hidden as a
// whole for a moment).

#include "framework/ui/GameEngineUILineConnection.h"

class GameEngineUILineConnectionForCircle : public GameEngineUILineConnection {
 protected:
  bool ToIsActive(const RectTransform& end) const override;
};
