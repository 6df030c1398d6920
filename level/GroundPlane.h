#pragma once
// The trigger below a level: critters that fall onto it drop out of the world.

#include "platform/core/Component.h"

#include <memory>

class AudioClip;

class GroundPlane : public Component {
 public:
  TemplateRef groundImpactTemplate;
  std::shared_ptr<AudioClip> audioClip;

  void OnTriggerEnter(Collider* other) override;
};
