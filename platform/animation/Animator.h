#pragma once
// Runs an animator controller on an object: the parameters, the current state of every
// layer, cross-fades, state behaviours and animation events, and writes the sampled clips
// to the objects below it. The engine's animation step updates every enabled animator once
// per frame, after Update, delayed calls and routines and before LateUpdate.
//
// Switching the component off (SetEnabled(false)) freezes it: state, time and parameters
// are kept and it stays initialised, so a menu can stop its animator once open and start it
// again to close. Deactivating its object instead resets it to the entry states with the
// parameters' defaults (unless keepAnimatorStateOnDisable), as a menu that was closed and
// switched off starts over when shown again.
//
// Play and CrossFade take effect at the animator's next update. A state writes only the
// properties its clip animates; a property nobody animates keeps whatever value code gives
// it. During a cross-fade properties of both states blend by the fade's progress (one that
// only the new state animates blends from its value when the fade began). Higher layers
// override lower ones by their weight (layer 0 always weighs 1).
//
// What it deliberately does not do: blend trees, sub-state machines, additive layers, root
// motion, culling.

#include "platform/animation/AnimatorController.h"
#include "platform/animation/AnimatorStateInfo.h"
#include "platform/animation/StateMachineBehaviour.h"
#include "platform/core/Component.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AnimatorSystem;
class Transform;

enum class AnimatorUpdateMode {
  Normal = 0,        ///< game time: scaled by the time scale, frozen at 0
  UnscaledTime = 2,  ///< real time: menus and overlays that run while the game is paused
};

template <>
struct EnumNames<AnimatorUpdateMode> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, AnimatorUpdateMode>> List() {
    return {{"Normal", AnimatorUpdateMode::Normal}, {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}};
  }
};

class Animator : public Component {
 public:
  /// Default normalized time of Play and CrossFade: keep the time of a state that already
  /// plays, start others from 0.
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  Animator();
  ~Animator() override;

  // Settings (scene data).
  /// The state machine; changing it (here or with SetRuntimeAnimatorController) starts the
  /// new one from its entry states at the next update.
  std::shared_ptr<AnimatorController> runtimeAnimatorController;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  /// Multiplies the speed of every state.
  float speed = 1;
  /// Keep state and parameters when the object is deactivated.
  bool keepAnimatorStateOnDisable = false;

  void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller);
  /// Bound to its objects and ready to run (stays true while the component is switched
  /// off; false while its object is inactive or without a controller).
  bool isInitialized() const;

  // Parameters. An unknown name or one of another kind logs a warning and changes nothing
  // (getters answer false / 0).
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  // States.
  /// Switches `layer` (-1: the first layer that has the state) to `state` at
  /// `normalizedTime`. An unknown state logs a warning and changes nothing.
  void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
  /// Cross-fades to `state` over `normalizedTransitionDuration` times the current state's
  /// length, starting it at `normalizedTimeOffset` (default 0). Fading to the state that
  /// already plays, or is being faded to, does nothing.
  void CrossFade(std::string_view state, float normalizedTransitionDuration, int layer = -1,
                 float normalizedTimeOffset = kKeepTime);
  /// As CrossFade, with the duration and the offset in seconds.
  void CrossFadeInFixedTime(std::string_view state, float fixedTransitionDuration, int layer = -1,
                            float fixedTimeOffset = 0);
  /// The state `layer` plays (the one being left during a cross-fade).
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  /// The state a cross-fade leads to; empty when the layer is not fading.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  bool HasState(int layer, std::string_view state) const;

  // Layers.
  int layerCount() const;
  std::string GetLayerName(int layer) const;
  /// -1 when there is no such layer.
  int GetLayerIndex(std::string_view name) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);

  /// Resolves the clips' paths again against the objects below it (after the tree changed)
  /// and starts over from the entry states with the parameters' defaults.
  void Rebind();
  /// Advances by `deltaTime` seconds now (the engine calls this once per frame).
  void Advance(float deltaTime);

  /// The first behaviour of class T on any state, or null.
  template <typename T>
  T* GetBehaviour() const;

  /// Same hash as AnimatorStateInfo::shortNameHash.
  static int StringToHash(std::string_view name) { return AnimatorStringHash(name); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AnimatorSystem;

  struct Param {
    float f = 0;
    int i = 0;
    bool b = false;
  };
  enum class RequestKind { None, Play, CrossFade };
  struct Request {
    RequestKind kind = RequestKind::None;
    int state = -1;
    float time = kKeepTime;  ///< normalized
    float duration = 0;      ///< seconds, or normalized when durationNormalized
    bool durationNormalized = false;
    float offsetSeconds = -1;  ///< CrossFadeInFixedTime's offset
  };
  struct Layer {
    int current = 0;
    double time = 0;  ///< normalized, whole passes included, not clamped
    int next = -1;    ///< destination of a cross-fade, -1 when not fading
    double nextTime = 0;
    float fadeElapsed = 0, fadeDuration = 0;
    float weight = 1;
    bool pendingEnter = true;  ///< the current state still needs its OnStateEnter
    bool currentFresh = true;  ///< events at the current state's start time still fire
    bool nextFresh = true;
    bool curEntered = false, nextEntered = false;  ///< entered during the running update
    /// A state left by a transition in this update: its last pose still shows under the
    /// new state's, so a clip that ends in a transition ends on its last key.
    int left = -1;
    double leftTime = 0;
    Request request;
    std::vector<float> fadeFrom;  ///< property values when the fade began
    /// Behaviour instances per state.
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;
  };
  /// One resolved binding.
  struct Target {
    Transform* transform = nullptr;
    Ref<Widget> widget;
    Ref<Component> component;
    bool valid = false;
  };

  bool PrepareNow();
  void ResetState();
  void Bind();
  const AnimatorControllerParameter* FindParam(std::string_view name, AnimatorControllerParameterType type,
                                               const char* what) const;
  Param* ParamFor(std::string_view name, AnimatorControllerParameterType type, const char* what);
  int ResolveLayer(std::string_view state, int layer, const char* what, int& stateIndex) const;
  /// Stores `request` for the layer holding `state` (`what` names the call in warnings).
  void QueueRequest(std::string_view state, int layer, const char* what, Request request);
  AnimatorStateInfo InfoFor(int layer, int state, double time) const;
  double StateSpeed(const AnimatorState& s) const;

  // One update of one layer; false when a callback replaced or destroyed the animator.
  bool UpdateLayer(int li, float dt);
  bool ApplyRequest(int li);
  bool EnterState(int li, int state, double time);
  bool ExitState(int li, int state, double time);
  bool UpdateState(int li, int state, double time);
  bool FinishFade(int li);
  bool StartFade(int li, int state, double offset, float seconds);
  const AnimatorStateTransition* FindTransition(int li, double prev, double now) const;
  bool ConditionsHold(const AnimatorStateTransition& t) const;
  bool FireEvents(int li, int state, double from, double to, bool inclusive);
  bool CallBehaviours(int li, int state, double time, int hook);
  bool Alive(const Ref<Animator>& self, std::uint64_t generation) const { return self && generation_ == generation; }

  // Pose.
  void ApplyPose();
  void EvaluateLayer(int li);
  void ReadCurrent(int binding, float* out) const;
  void WriteTarget(int binding, const float* v);

  std::shared_ptr<AnimatorController> controller_;  // what the runtime state below belongs to
  std::vector<Param> params_;
  std::vector<Layer> layers_;
  std::vector<Target> targets_;
  bool bound_ = false;
  std::uint64_t generation_ = 0;
  // Layers (with their behaviours) replaced while an update ran: a behaviour may be the
  // one that changed the controller, so they are freed after the update.
  std::vector<std::vector<Layer>> retired_;
  int updating_ = 0;
  std::vector<std::string> warnedEvents_;

  // Pose buffers (one value per binding) and stamps saying which are set.
  std::vector<float> values_, layerValues_;
  std::vector<std::uint32_t> frameMark_, layerMark_;
  std::vector<int> frameTouched_, layerTouched_;
  std::uint32_t stamp_ = 0;

  AnimatorSystem* system_ = nullptr;
  size_t slot_ = 0;
};

template <typename T>
T* Animator::GetBehaviour() const {
  for (const Layer& l : layers_)
    for (const auto& list : l.behaviours)
      for (const auto& b : list)
        if (auto p = dynamic_cast<T*>(b.get())) return p;
  return nullptr;
}
