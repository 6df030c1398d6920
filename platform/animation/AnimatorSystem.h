#pragma once
// The engine's animation step: advances every enabled animator once per frame, after
// Update, delayed calls and routines and before LateUpdate, by game time or by unscaled
// time as each animator's update mode says. A frame without time (time scale 0 for a
// game-time animator) leaves the animator untouched.

#include "platform/core/EngineSystem.h"

#include <cstddef>
#include <vector>

class Animator;

class AnimatorSystem : public EngineSystem {
 public:
  explicit AnimatorSystem(Engine& engine) : engine_(engine) {}
  ~AnimatorSystem() override;

  void Animate() override;

  /// Enabled animators known to the step.
  size_t animatorCount() const;

 private:
  friend class Animator;
  void Add(Animator* a);
  void Remove(Animator* a);
  static void PrefetchTargetList(const Animator* a);
  static void PrefetchTargets(const Animator* a);

  Engine& engine_;
  std::vector<Animator*> animators_;  // null where one left; compacted before each step
  size_t holes_ = 0;
};
