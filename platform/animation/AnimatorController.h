#pragma once
// An animator controller: the state machine an Animator runs, as a shared asset loaded by
// name from "animators/<Name>.json" (format in docs/animation.md).
//
// Parameters (float, int, bool, trigger) drive transitions between the states of each
// layer. Every layer has its own current state, starting at its entry state; a state plays
// a clip at a speed, looping or not, and carries state behaviours by class name.
// Transitions leave a state (or any state) when all their conditions hold and, if they
// have one, once the exit time is reached; they cross-fade over a duration.
//
// Loading checks everything that can be checked without a scene: unknown states in
// transitions, conditions on missing parameters or of the wrong kind, unknown behaviour
// classes, clips that do not load. The controller also lists every distinct property its
// clips animate (`bindings`), so each animator resolves them once against its own objects.

#include "platform/animation/AnimationClip.h"
#include "platform/core/Asset.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AnimationFileReader;

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  int parameter = 0;  ///< index into the controller's parameters
  float threshold = 0;
};

struct AnimatorStateTransition {
  /// Index of the destination state in the layer.
  int destination = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  /// Normalized time of the source state from which the transition may leave.
  float exitTime = 1;
  /// Cross-fade length: seconds, or a fraction of the source state's length when
  /// hasFixedDuration is false.
  float duration = 0;
  bool hasFixedDuration = true;
  /// Normalized time at which the destination starts.
  float offset = 0;
  /// For transitions from any state: whether it may restart the state it leads to.
  bool canTransitionToSelf = false;
};

struct AnimatorState {
  std::string name;
  int nameHash = 0;      ///< Animator::StringToHash(name)
  int fullPathHash = 0;  ///< hash of "<layer name>.<name>"
  std::string tag;
  std::shared_ptr<AnimationClip> clip;  ///< may be null: the state animates nothing
  float speed = 1;
  bool loop = false;
  std::vector<AnimatorStateTransition> transitions;
  /// Class names of the state behaviours, made per animator.
  std::vector<std::string> behaviours;
  /// For each curve of the clip, its index in the controller's bindings.
  std::vector<int> curveBinding;

  /// Seconds of one pass at speed 1; a state without a clip (or with a single pose)
  /// counts as 1 s so that its normalized time still moves.
  float length() const { return clip && clip->length > 0 ? clip->length : 1.0f; }
};

struct AnimatorControllerLayer {
  std::string name;
  float defaultWeight = 1;
  int entryState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorStateTransition> anyStateTransitions;
};

/// One distinct animated property: what a set of curves drives on one object.
struct AnimatedBinding {
  std::string path;
  AnimatedProperty property = AnimatedProperty::Position;
  const ComponentType* componentType = nullptr;
  const FieldInfo* field = nullptr;
  int element = 0;
  int count = 1;   ///< floats
  int offset = 0;  ///< first float in an animator's value buffer
  bool rotation = false;
};

class AnimatorController : public Asset {
 public:
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorControllerLayer> layers;
  std::vector<AnimatedBinding> bindings;
  /// Floats needed to hold one value of every binding.
  int valueCount = 0;

  /// Index of the parameter, or -1.
  int FindParameter(std::string_view name) const;
  /// Index of the state in the layer, or -1.
  int FindState(int layer, std::string_view name) const;

  /// Builds a controller from its JSON document; throws LoadError naming the file and entry.
  static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& doc, AnimationFileReader& reader);
  /// The controller "animators/<name>.json"; null with the reason logged when it is
  /// missing or broken.
  static std::shared_ptr<AnimatorController> Load(const std::string& name);
};
