#pragma once
// An exit with a trigger volume: takes critters in, counts them against its quota, shows how
// many it still needs, and closes one second after its quota is met.

#include "platform/core/Component.h"

class ParticleSystem;
class TextMesh;

class Goal : public Component {
 public:
  /// Seconds from the quota being met until the goal takes no more critters.
  static constexpr float kCloseDelay = 1;
  /// Seconds the bar's frame takes to shrink away when the goal closes.
  static constexpr float kFrameShrinkTime = 0.5f;

  /// The quota (summed by the level controller).
  int crittersRequired = 1;
  int crittersLeft = 0;
  Ref<TextMesh> textGoalCounter;
  bool closed = false;
  bool closing = false;
  Ref<ParticleSystem> particleSystemScore;
  float spriteMax = 1;
  Ref<Widget> spriteProgres;
  Ref<Widget> spriteProgresFrame;

  void CloseGoal();
  void GoalClosed();
  void UpdateCounter();
  void UpdateProgress();

  void Awake() override;
  void OnTriggerEnter(Collider* other) override;
};
