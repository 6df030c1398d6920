#pragma once
// A spinning saw blade: it turns at 270° per second of game time (clockwise seen from the
// camera) and sounds a cut when a critter touches it, at most once every 0.1 s. The cut itself
// is the "Finish" tag on its collider.

#include "platform/core/Component.h"

class AudioSource;

class Sawblade : public Component {
 public:
  /// Degrees per second about the blade's z axis.
  static constexpr float kSpinSpeed = -270;
  /// The shortest time between two cut sounds, seconds.
  static constexpr float kSoundInterval = 0.1f;

  /// This frame's turn, Euler degrees.
  Vector3 rotator{0, 0, 0};
  Ref<AudioSource> bladedAudio;
  float timeSinceLastBladedSound = 0;

  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;
};
