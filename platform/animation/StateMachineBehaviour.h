#pragma once
// A hook attached to a state of an animator controller: told when the state is entered,
// at every animator update while it runs, and when it is left. Controller files attach
// behaviours to states by class name; each animator gets its own instances, which live as
// long as the animator keeps its controller.
//
//   class BombThrowBehaviour : public StateMachineBehaviour {
//     void OnStateUpdate(Animator& a, const AnimatorStateInfo& info, int layer) override;
//   };
//   REGISTER_STATE_BEHAVIOUR(BombThrowBehaviour);
//
// The calls run inside the engine's animation step. During a cross-fade both states get
// their updates; the entered state's OnStateEnter comes when the fade starts, the left
// state's OnStateExit when it ends. The update in which a state is entered or left brings
// only OnStateEnter or OnStateExit.

#include "platform/animation/AnimatorStateInfo.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Animator;

class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*stateInfo*/, int /*layerIndex*/) {}
  virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*stateInfo*/, int /*layerIndex*/) {}
  virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*stateInfo*/, int /*layerIndex*/) {}

  /// The registered class name of this behaviour.
  const std::string& behaviourName() const { return name_; }

  /// Registers a behaviour class under `name` (from a static initialiser).
  static int Register(std::string name, std::function<std::unique_ptr<StateMachineBehaviour>()> make);
  static bool Exists(std::string_view name);
  /// A new instance of the class, or null when no class has that name.
  static std::unique_ptr<StateMachineBehaviour> Create(std::string_view name);
  static std::vector<std::string> RegisteredNames();

 private:
  std::string name_;
};

#define REGISTER_STATE_BEHAVIOUR(T)                       \
  [[maybe_unused]] static const int kStateBehaviour_##T = \
      StateMachineBehaviour::Register(#T, [] { return std::unique_ptr<StateMachineBehaviour>(new T()); })
