#pragma once
// The banner placeholder: about ten times a second it moves itself to the last place among
// its siblings, so it is drawn above everything else of its canvas.

#include "platform/core/Component.h"

class GameEngineBannerCanvas : public Component {
 public:
  /// Seconds until the next move to the front.
  float updateTime = 0;
  void Update() override;
};

/// Marks UI areas next to the banner; it has no behaviour.
class GameEngineBannerAffectedArea : public Component {};
