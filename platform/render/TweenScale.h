#pragma once
// Scales an object over time, from its scale when the tween starts (or `from`) to `to`, with
// an easing curve; on game time unless `ignoreTimeScale`. Axes can be left alone (a bar that
// shrinks only in x). TweenScale::ScaleTo starts one from code:
//
//   TweenScale::ScaleTo(bar, {0, 1, 1}, 0.5f)->affectY = false;   // or TweenScale::ScaleX(bar, 0, 0.5f)

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

#include <functional>

enum class EaseType {
  Linear = 0,
  EaseInQuad = 1,
  EaseOutQuad = 2,
  EaseInOutQuad = 3,
  EaseOutBack = 4,
  EaseOutBounce = 5
};
enum class LoopType { None = 0, Loop = 1, PingPong = 2 };

template <>
struct EnumNames<EaseType> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, EaseType>> List() {
    return {{"Linear", EaseType::Linear},           {"EaseInQuad", EaseType::EaseInQuad},
            {"EaseOutQuad", EaseType::EaseOutQuad}, {"EaseInOutQuad", EaseType::EaseInOutQuad},
            {"EaseOutBack", EaseType::EaseOutBack}, {"EaseOutBounce", EaseType::EaseOutBounce}};
  }
};
template <>
struct EnumNames<LoopType> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, LoopType>> List() {
    return {{"None", LoopType::None}, {"Loop", LoopType::Loop}, {"PingPong", LoopType::PingPong}};
  }
};

class TweenScale : public Component {
 public:
  Vector3 to{1, 1, 1};
  /// Start from `from` instead of the scale the object has when the tween starts.
  bool useFrom = false;
  Vector3 from{1, 1, 1};
  /// Seconds.
  float duration = 1;
  float delay = 0;
  EaseType ease = EaseType::Linear;
  LoopType loop = LoopType::None;
  bool ignoreTimeScale = false;
  bool playOnStart = false;
  bool affectX = true, affectY = true, affectZ = true;
  /// Called once when a tween without looping ends.
  std::function<void()> onComplete;

  /// Starts (again) from the current scale or `from`.
  void Play();
  void Stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }

  /// Starts a tween on `w` (reusing its TweenScale) towards `target` over `seconds`.
  static TweenScale* ScaleTo(Widget* w, const Vector3& target, float seconds, EaseType ease = EaseType::Linear);
  /// Tweens only the x scale.
  static TweenScale* ScaleX(Widget* w, float x, float seconds, EaseType ease = EaseType::Linear);
  static float Evaluate(EaseType e, float t);

  void Start() override;
  void Update() override;

 private:
  Vector3 start_{1, 1, 1};
  float elapsed_ = 0;
  bool playing_ = false;
};
