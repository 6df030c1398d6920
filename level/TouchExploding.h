#pragma once
// A breakable platform: carries one critter across and breaks when that critter steps off
// or a second critter touches it.

#include "platform/core/Component.h"

#include <memory>

class AudioClip;

class TouchExploding : public Component {
 public:
  /// Seconds the explosion effect lasts.
  static constexpr float kEffectLifetime = 5;

  TemplateRef templateExplosion;
  Ref<Widget> firstTouchCritter;
  std::shared_ptr<AudioClip> clipBreak;

  void Explode();

  void Awake() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnCollisionExit(const Collision& collision) override;

 private:
  /// Set by the first Explode: a platform breaks once, even if two contacts end in one step.
  bool exploded_ = false;
};
