#pragma once
// A clip: keyframed curves that drive objects below an animator, and events that call
// operations by name at moments of the clip. Clips are assets, loaded by name from
// "animations/<Name>.json" or written inline in a controller (see docs/animation.md).
//
// A curve names an object by its path below the animator's object ("" is that object
// itself, "Panel/Title" a grandchild) and what it drives there: the local position,
// rotation or scale, the active flag, or a reflected field of one of its components (any
// float, integer, bool, vector or colour field, whole or one element of it). Paths are
// resolved when an animator binds, not here, so one clip serves many objects.

#include "platform/animation/AnimationCurve.h"
#include "platform/core/Asset.h"
#include "platform/core/Value.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

class AnimationFileReader;
class ComponentType;
class FieldInfo;

/// What a curve drives on its object.
enum class AnimatedProperty { Position, Rotation, Scale, Active, Field };

struct ClipCurve {
  std::string path;
  AnimatedProperty property = AnimatedProperty::Position;
  /// For fields: the component type looked for on the object, and its field.
  const ComponentType* componentType = nullptr;
  const FieldInfo* field = nullptr;
  /// First element of the field this curve drives (curve.components elements from there).
  int element = 0;
  AnimationCurve curve;
};

/// Calls `functionName` on the animator's object (every component that has the operation)
/// when the clip passes `normalizedTime`.
struct AnimationEvent {
  float normalizedTime = 0;  ///< 0..1 of the clip's length
  std::string functionName;
  Args args;  ///< empty, or one int, float or string
};

class AnimationClip : public Asset {
 public:
  /// Seconds; the last key's time unless the file gives it.
  float length = 0;
  /// Whether states playing this clip loop, unless the state says otherwise.
  bool loop = false;
  std::vector<ClipCurve> curves;
  /// Sorted by normalizedTime.
  std::vector<AnimationEvent> events;

  /// Builds a clip from its JSON document; throws LoadError naming the file and entry.
  static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& doc, AnimationFileReader& reader);
  /// The clip "animations/<name>.json" from the content folders; null with the reason
  /// logged when it is missing or broken.
  static std::shared_ptr<AnimationClip> Load(const std::string& name);
};
