#pragma once
// The trigger below a level: critters that fall onto it drop out of the world.

#include "platform/core/Component.h"

#include <memory>

class AudioClip;

class GroundPlane : public Component {
 public:
  /// The impact effect sits this far above the plane, world units, and lasts this long, seconds.
  static constexpr float kImpactLift = 0.001f;
  static constexpr float kImpactLifetime = 2;

  TemplateRef groundImpactTemplate;
  std::shared_ptr<AudioClip> audioClip;

  void Awake() override;
  void OnTriggerEnter(Collider* other) override;
};
