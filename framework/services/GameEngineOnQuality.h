#pragma once
// Base of components that adapt to the graphics quality: when its object is made it makes
// sure the quality service exists and calls OnQuality once with the renderer's current
// preset. The base does nothing with it.

#include "framework/services/QualityLevel.h"
#include "platform/core/Component.h"

class GameEngineOnQuality : public Component {
 public:
  void Awake() override;
  /// Called once when the object is made, with the preset in force.
  virtual void OnQuality(QualityLevel qualityLevel);
};
