#pragma once
// A light particle effect made of UI objects: copies of `templateParticle` placed under a
// parent, each flung with a random speed, turn and fall (GameEngineUIParticle), ticked every
// frame until they are gone. The particles are run-time state, not scene data.

#include "framework/ui/GameEngineUIParticle.h"
#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"

#include <vector>

class GameEngineUIParticleEffect : public Component {
 public:
  std::vector<GameEngineUIParticle> activeParticles;
  /// The template each particle is copied from.
  TemplateRef templateParticle;

  /// Adds `cntParticles` particles under `parent` with speeds, turns and falls drawn from the
  /// ranges (both ends included) and the given scale change; nothing without a template.
  void createCustomEffect(int cntParticles, Transform* parent, float minSpeedX, float maxSpeedX, float minSpeedY,
                          float maxSpeedY, float minRotationX, float maxRotationX, float minRotationY,
                          float maxRotationY, float minRotationZ, float maxRotationZ, float minGravity,
                          float maxGravity, float scaleChangeX, float scaleChangeY);
  /// A burst that flies apart, spins and falls while it stretches.
  void createExplodeAndFallDownEffect(int cntParticles, Transform* parent);

  void Update() override;
};
