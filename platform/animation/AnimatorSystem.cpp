#include "platform/animation/AnimatorSystem.h"

#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <exception>

AnimatorSystem::~AnimatorSystem() {
  for (Animator* a : animators_)
    if (a) a->system_ = nullptr;
}

void AnimatorSystem::Add(Animator* a) {
  a->system_ = this;
  a->slot_ = animators_.size();
  animators_.push_back(a);
}

void AnimatorSystem::Remove(Animator* a) {
  if (a->system_ != this) return;
  if (a->slot_ < animators_.size() && animators_[a->slot_] == a) {
    animators_[a->slot_] = nullptr;
    ++holes_;
  }
  a->system_ = nullptr;
}

size_t AnimatorSystem::animatorCount() const { return animators_.size() - holes_; }

void AnimatorSystem::Animate() {
  if (holes_) {
    size_t n = 0;
    for (Animator* a : animators_)
      if (a) {
        a->slot_ = n;
        animators_[n++] = a;
      }
    animators_.resize(n);
    holes_ = 0;
  }
  const Clock& clock = engine_.clock();
  const float gameDt = static_cast<float>(clock.frameDeltaTime);
  const float realDt = static_cast<float>(clock.unscaledDeltaTime);
  // Animators enabled during the step join in the next frame.
  const size_t count = animators_.size();
  for (size_t i = 0; i < count; ++i) {
    Animator* a = animators_[i];
    if (!a || !a->isActiveAndEnabled()) continue;
    const float dt = a->updateMode == AnimatorUpdateMode::UnscaledTime ? realDt : gameDt;
    if (!(dt > 0)) continue;
    try {
      a->Advance(dt);
    } catch (const std::exception& ex) {
      Log::Error("Animator: update failed: {}", ex.what());
    }
  }
}

[[maybe_unused]] static const int kAnimatorSystem = RegisterEngineSystem(
    "animation", 300, [](Engine& e) -> std::unique_ptr<EngineSystem> { return std::make_unique<AnimatorSystem>(e); });
