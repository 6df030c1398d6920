#pragma once
// One piece of a bridge a critter builds: a solid step to stand on and a trigger around it.
// Critters coming from below pass through the step; critters at or above its underside meet
// it like any low step.

#include "platform/core/Component.h"

#include <vector>

class BoxCollider;
class Collider;

class Bridge : public Component {
 public:
  /// A critter whose feet are more than this below the box's underside passes through, units.
  static constexpr float kPassBelowMargin = 0.03f;

  /// A volume around the piece that critters pass through.
  Ref<Collider> colliderTrigger;
  /// The solid step critters stand on.
  Ref<BoxCollider> colliderBox;
  /// The box's y size times the piece's y scale, taken when the piece first runs.
  float colliderBoxHeight = 0;
  /// Critter body colliders that currently pass through the box.
  std::vector<Ref<Collider>> ignoredCritterColliders;

  bool IsCritterColliderIgnored(const Collider* collider) const;

  void Awake() override;
  void Start() override;
  void OnTriggerEnter(Collider* other) override;
};
