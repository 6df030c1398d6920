/*
 * Animates an object's local scale. Play() records the starting scale and resets the clock, then
 * Update() advances the clock each frame, turns it into a progress value, eases it through
 * Evaluate() and writes the chosen axes. ScaleTo() and ScaleX() set the fields up from code and
 * then call Play().
 */
#include "platform/render/TweenScale.h"

#include "platform/core/Time.h"
#include "platform/core/Widget.h"

#include <cmath>

REGISTER_COMPONENT(TweenScale) {
  t.Field("to", &TweenScale::to);
  t.Field("useFrom", &TweenScale::useFrom);
  t.Field("from", &TweenScale::from);
  t.Field("duration", &TweenScale::duration);
  t.Field("delay", &TweenScale::delay);
  t.Field("ease", &TweenScale::ease);
  t.Field("loop", &TweenScale::loop);
  t.Field("ignoreTimeScale", &TweenScale::ignoreTimeScale);
  t.Field("playOnStart", &TweenScale::playOnStart);
  t.Field("affectX", &TweenScale::affectX);
  t.Field("affectY", &TweenScale::affectY);
  t.Field("affectZ", &TweenScale::affectZ);
  t.Operation("Play", &TweenScale::Play);
  t.Operation("Stop", &TweenScale::Stop);
}

// The input is clamped to 0 to 1, but the result may leave that range: EaseOutBack at 0.5 gives
// about 1.088, so the scale overshoots its target before settling.
float TweenScale::Evaluate(EaseType e, float t) {
  t = Math::Clamp01(t);
  switch (e) {
    case EaseType::Linear:
      return t;
    case EaseType::EaseInQuad:
      return t * t;
    case EaseType::EaseOutQuad:
      return t * (2 - t);
    case EaseType::EaseInOutQuad:
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case EaseType::EaseOutBack: {
      const float s = 1.70158f;
      const float u = t - 1;
      return u * u * ((s + 1) * u + s) + 1;
    }
    // Four parabolas of equal curvature. Each later branch shifts t to the middle of its arc and
    // adds the arc's lowest value; the last one reaches 1 at t = 1.
    case EaseType::EaseOutBounce: {
      if (t < 1 / 2.75f) return 7.5625f * t * t;
      if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
      }
      if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
      }
      t -= 2.625f / 2.75f;
      return 7.5625f * t * t + 0.984375f;
    }
  }
  return t;
}

void TweenScale::Start() {
  // A tween already started from code is left running rather than restarted.
  if (playOnStart && !playing_) Play();
}

void TweenScale::Play() {
  start_ = useFrom ? from : transform()->localScale();
  elapsed_ = 0;
  playing_ = true;
}

void TweenScale::Update() {
  if (!playing_) return;
  elapsed_ += ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
  float t = elapsed_ - delay;
  // Nothing is written during the delay, so even `from` becomes visible only once it is over.
  if (t < 0) return;
  // Avoids dividing by zero; a duration of 0 finishes on the first update with time past the
  // delay.
  const float d = std::max(duration, 1e-6f);
  float k = t / d;
  bool done = false;
  if (loop == LoopType::Loop) {
    k = std::fmod(k, 1.0f);
  } else if (loop == LoopType::PingPong) {
    // Progress runs up to 1 and back: 1.25 becomes 0.75. Neither looping mode sets done, so they
    // run until Stop().
    k = std::fmod(k, 2.0f);
    if (k > 1) k = 2 - k;
  } else if (k >= 1) {
    k = 1;
    done = true;
  }
  const float e = Evaluate(ease, k);
  // Starts from the current scale, so axes that are switched off keep what other code gave them.
  Vector3 s = transform()->localScale();
  Vector3 v = start_ + (to - start_) * e;
  if (affectX) s.x = v.x;
  if (affectY) s.y = v.y;
  if (affectZ) s.z = v.z;
  transform()->SetLocalScale(s);
  if (done) {
    // Cleared before the callback, so that a Play() made inside it takes effect. The callback is
    // copied because it may replace onComplete while it runs.
    playing_ = false;
    if (onComplete) {
      auto f = onComplete;
      f();
    }
  }
}

// Reuses an existing component so that two tweens do not compete for one scale. Its onComplete and
// ignoreTimeScale are kept from earlier use. useFrom must be cleared before Play(), which reads
// it.
TweenScale* TweenScale::ScaleTo(Widget* w, const Vector3& target, float seconds, EaseType e) {
  if (!w) return nullptr;
  TweenScale* t = w->GetComponent<TweenScale>();
  if (!t) t = w->AddComponent<TweenScale>();
  t->to = target;
  t->duration = seconds;
  t->ease = e;
  t->delay = 0;
  t->loop = LoopType::None;
  t->useFrom = false;
  t->affectX = t->affectY = t->affectZ = true;
  t->Play();
  return t;
}

TweenScale* TweenScale::ScaleX(Widget* w, float x, float seconds, EaseType e) {
  if (!w) return nullptr;
  Vector3 s = w->transform().localScale();
  TweenScale* t = ScaleTo(w, {x, s.y, s.z}, seconds, e);
  // Play() has written no scale yet, so switching the axes off here is early enough.
  t->affectY = t->affectZ = false;
  return t;
}
