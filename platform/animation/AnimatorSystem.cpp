/*
 * Holds the registered animators and advances the enabled ones once per frame, by game or real
 * time. Each animator remembers its slot, so removal needs no search and leaves a null hole; the
 * next step closes the holes before it starts. Entries thus keep their places while callbacks add
 * or remove animators.
 */
#include "platform/animation/AnimatorSystem.h"

#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

#include <exception>

AnimatorSystem::~AnimatorSystem() {
  // Animators that outlive the system must not keep a pointer to it.
  for (Animator* a : animators_)
    if (a) a->system_ = nullptr;
}

void AnimatorSystem::Add(Animator* a) {
  a->system_ = this;
  a->slot_ = animators_.size();
  animators_.push_back(a);
}

void AnimatorSystem::Remove(Animator* a) {
  // Makes a second removal, or one of an animator never added, do nothing.
  if (a->system_ != this) return;
  if (a->slot_ < animators_.size() && animators_[a->slot_] == a) {
    animators_[a->slot_] = nullptr;
    ++holes_;
  }
  a->system_ = nullptr;
}

size_t AnimatorSystem::animatorCount() const { return animators_.size() - holes_; }

void AnimatorSystem::PrefetchTargetList(const Animator* a) {
  if (!a) return;
  const char* data = reinterpret_cast<const char*>(a->targets_.data());
  const size_t bytes = a->targets_.size() * sizeof(Animator::Target);
  for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(data + at);
}

void AnimatorSystem::PrefetchTargets(const Animator* a) {
  if (!a) return;
  for (const Animator::Target& t : a->targets_)
    if (t.valid) {
      t.widget.Prefetch();
      if (t.transform) t.transform->Prefetch();
    }
}

void AnimatorSystem::Animate() {
  // Packs in place and keeps the order: A, null, B becomes A, B, with B's slot now 1.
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
    // The objects an animator writes lie all over memory: while one animator works, what
    // the next ones will touch is loaded (their list of targets, then the targets).
    if (i + 3 < count) __builtin_prefetch(animators_[i + 3]);
    if (i + 2 < count) PrefetchTargetList(animators_[i + 2]);
    if (i + 1 < count) PrefetchTargets(animators_[i + 1]);
    // Read only now, as an earlier animator's callbacks may have emptied this slot.
    Animator* a = animators_[i];
    if (!a || !a->isActiveAndEnabled()) continue;
    const float dt = a->updateMode == AnimatorUpdateMode::UnscaledTime ? realDt : gameDt;
    // Skips game-time animators while time stands still; written this way, it rejects NaN too.
    if (!(dt > 0)) continue;
    // Caught per animator, so one failure does not stop the rest.
    try {
      a->Advance(dt);
    } catch (const std::exception& ex) {
      Log::Error("Animator: update failed: {}", ex.what());
    }
  }
}

[[maybe_unused]] static const int kAnimatorSystem = RegisterEngineSystem(
    "animation", 300, [](Engine& e) -> std::unique_ptr<EngineSystem> { return std::make_unique<AnimatorSystem>(e); });
